/*
 * Drives the program's windows from tests as an operator would, with key presses, mouse clicks and
 * menu actions, and reads back what the lists and printed files show. Windows that open in the
 * middle of a step are handled by callbacks given to whenShown beforehand, so the callback has to
 * be registered before the action that opens the window. settle runs after actions, before their
 * result is read. A failed ASSERT leaves only the helper it stands in, and the calling test goes
 * on.
 */
#include "Operator.h"

#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "platform/report/SharedPrinter.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "reports/PreviewWindow.h"
#include "shell/Windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace fund::e2e {

void fillAll(QWidget* form, const std::vector<std::pair<const char*, QString>>& fields) {
    for (const auto& [field, text] : fields) {
        fill(form, field, text);
    }
}

// Space toggles, so a check box must start unticked: one already ticked would be cleared and fail
// the last check.
void tick(QWidget* form, const char* label) {
    auto* box = form->findChild<QAbstractButton*>(QString::fromUtf8(label));
    ASSERT_NE(box, nullptr) << label;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked()) << label;
}

void pickDistrict(QWidget* form, const char* field, const QString& district) {
    auto* entry = form->findChild<ui::EntryField*>(QString::fromUtf8(field));
    ASSERT_NE(entry, nullptr) << field;
    bool listed = false;
    // Registered before the focus moves, because entering the field is what opens the list. The
    // callback writes to a local by reference, so it has to run before this function returns.
    whenShown(QStringLiteral("BrowseRegion"), [&listed, district](QWidget* list) {
        listed = true;
        activate(list);
        auto* window = static_cast<engines::BrowseWindow*>(list);
        QTest::keyClick(window->listBox(), Qt::Key_Home);
        settle();
        // A district on the third row takes two Down presses; one more than twenty rows below the
        // first is not reached and fails the next check.
        for (int i = 0; i < 20 && highlighted(window) != district.toStdString(); ++i) {
            QTest::keyClick(window->listBox(), Qt::Key_Down);
            settle();
        }
        EXPECT_EQ(highlighted(window), district.toStdString());
        QTest::mouseClick(window->findChild<ui::PushButton*>(QStringLiteral("SELECT:2")), Qt::LeftButton);
    });
    entry->setFocus();
    settle();
    EXPECT_TRUE(listed) << field;
    activate(form); // back from the list, as a window manager gives the form the focus again
    EXPECT_EQ(entry->text().trimmed(), district);
}

void showTab(QWidget* form, int number) {
    auto* sheet = form->findChild<ui::Sheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->selectTab(number);
    settle();
}

std::vector<std::string> rows(engines::BrowseWindow* window, int columns) {
    std::vector<std::string> out;
    const ui::ListBox* list = window->listBox();
    // List rows count from 1 and columns from 0. Only the page the engine holds now is read, two
    // columns giving "a|b".
    for (int row = 1; row <= window->engine().page().count(); ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            line += (column > 0 ? "|" : "") + list->cellText(row, column).trimmed().toStdString();
        }
        out.push_back(line);
    }
    return out;
}

// Empty when no row is highlighted.
std::string highlighted(engines::BrowseWindow* window, int column) {
    const int row = window->listBox()->highlightedRow();
    return row > 0 ? window->listBox()->cellText(row, column).trimmed().toStdString() : std::string();
}

// The printer is shared, so the PDF output and file name stay set for later print jobs.
void printTo(const QString& file) {
    QPrinter& printer = report::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

QString pdfText(const QString& file) {
    QProcess process;
    // The final "-" sends the text to standard output; if the tool cannot start, the result is
    // empty.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void printNextPreview() {
    whenShown(QStringLiteral("PREVIEW:WINDOW"), [](QWidget* preview) {
        settle();
        static_cast<reports::PreviewWindow*>(preview)->print();
    });
}

// Null when no child window is active or the active one holds no list of that name.
engines::BrowseWindow* openFromMenu(shell::MainFrame& frame, shell::FrameItem item, const QString& name) {
    QAction* action = frame.action(item);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    settle();
    engines::BrowseWindow* found = nullptr;
    // the newest window of that kind: the active one
    if (QMdiSubWindow* active = frame.mdiArea()->activeSubWindow()) {
        found = active->findChild<engines::BrowseWindow*>(name);
    }
    return found;
}

} // namespace fund::e2e

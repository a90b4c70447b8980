// The change log and the queue history leave the program as the other lists do: printed
// through the preview under the window's filter, and saved to a spreadsheet.

#include "ReportFixture.h"
#include "TempDir.h"
#include "engines/BrowseWindow.h"
#include "journal/QueueHistoryWindow.h"
#include "office/FileChooser.h"
#include "platform/ui/PushButton.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace fund::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the Qt event loop for about 100 ms, in ten short waits, so that work queued by a click or a
// close is done before the test looks at the result.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(10);
    }
}

// The label is the button's object name, by which findChild looks. A missing button ends only this
// helper, not the calling test, though the failure is recorded.
void click(QWidget* window, const char* label) {
    auto* button = window->findChild<ui::PushButton*>(QString::fromUtf8(label));
    ASSERT_NE(button, nullptr) << label;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A saved .csv's lines, without its byte-order mark.
Lines csvLines(const fs::path& file) {
    const std::string text = readBytes(file);
    Lines out;
    std::size_t from = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Cuts at each CRLF and steps over both characters. Blank lines are kept as empty strings;
    // text after the last CRLF is not returned.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        out.push_back(text.substr(from, at - from));
    }
    return out;
}

// Client 1 added with a credit of 100 and raised to 200; client 2 added.
class JournalOutput : public ::testing::Test {
protected:
    void SetUp() override {
        store::resetGlobals();
        // State and files are local to SetUp, so they are gone before a test opens a window on the
        // same directory.
        store::ThreadState state(dir.path());
        const store::ProcedureFiles files(state, store::Procedure::UpdateBase);
        const auto add = [&state](int number, const char* surname, int credit) {
            state.BAS.clear();
            state.BAS.NUM = number;
            (void)state.BAS.NOM.setUtf8(surname);
            state.BAS.KREDIT = credit;
            state.BAS.SKREDIT = 12;
            state.file(store::FileId::Base).add();
            ASSERT_TRUE(state.error().ok()) << state.error().text;
        };
        add(1, "Иванов", 100);
        // The buffer still holds client 1 from the add, so it can be rewritten without a read; the
        // next add clears it.
        state.BAS.KREDIT = 200;
        state.file(store::FileId::Base).rewrite();
        ASSERT_TRUE(state.error().ok()) << state.error().text;
        add(2, "Петров", 300);
    }
    void TearDown() override {
        if (frame) {
            // Subwindows are closed while the frame and the scripted services still exist. The
            // queue history test makes no frame, hence the check.
            frame->mdiArea()->closeAllSubWindows();
            settle();
        }
    }

    // The log's window from the frame's menu, showing client `client`'s entries.
    QWidget* openLog(int client) {
        frame = std::make_unique<shell::MainFrame>(dir.path());
        shell::RegisterWindows(*frame);
        frame->show();
        QMdiSubWindow* window = frame->startWindow(shell::FrameItem::Journal);
        settle();
        if (window == nullptr) {
            return nullptr;
        }
        // Setting the text only fills the field; the filter takes effect with the click on APPLY.
        window->findChild<QLineEdit*>(QStringLiteral("FILTER:CLIENT"))->setText(QString::number(client));
        click(window, "FILTER:APPLY");
        return window;
    }

    // Members are built in the order they are declared, so this one sets up the application before
    // PreviewWatcher is constructed.
    struct Application {
        Application() { ensureApplication(); }
    } application; // first: the preview's watch needs it
    TempDir dir;
    ui::ScriptedMessages messages;
    office::ScriptedFiles files;
    PreviewWatcher preview;
    // Declared last and so destroyed first, while the directory and the scripted answers are still
    // there.
    std::unique_ptr<shell::MainFrame> frame;
};

TEST_F(JournalOutput, TheLogPrintsTheEntriesItsFilterKeepsWithTheirOldAndNewValues) {
    QWidget* window = openLog(1);
    ASSERT_NE(window, nullptr);
    // The answer is set before the click, because the preview has come and gone by the time
    // click() returns.
    preview.arm(PreviewWatcher::Answer::Exit);
    click(window, "PRINT");
    ASSERT_EQ(preview.previews(), 1);
    const std::string pages = preview.allPages();
    // The quotes belong to the expected page dump, so a match needs the whole printed text and not
    // just a part of it.
    EXPECT_TRUE(contains(pages, "\"Журнал изменений\"")) << pages;
    EXPECT_TRUE(contains(pages, "\"Отбор: клиент 1\""));
    EXPECT_TRUE(contains(pages, "\"KREDIT: «100» -> «200»\"")) << pages;
    // Client 2 was not there yet when the credit rose, so client 1 stays first.
    EXPECT_TRUE(contains(pages, "\"Место в очереди: 1 -> 1\""));
    EXPECT_TRUE(contains(pages, "\"NOM: «» -> «Иванов»\""));
    EXPECT_FALSE(contains(pages, "Петров")) << "client 2 is filtered out";
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(JournalOutput, TheFramesSaveListSavesTheLogOneRowPerChangedField) {
    QWidget* window = openLog(1);
    ASSERT_NE(window, nullptr);
    const fs::path file = dir.path() / "log.csv";
    files.answer(QString::fromStdString(file.string()));
    frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
    settle();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(contains(messages.shown()[0].text, "Список сохранен")) << messages.shown()[0].text;
    const Lines lines = csvLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("№;Дата;Время;Оператор;Станция;Источник;Файл;Действие;Клиент;")) << lines[0];
    // newest first: the rewrite's one field, then the add's fields, each its own row
    ASSERT_GE(lines.size(), 3u);
    // After the client come four empty columns, then the field, its old and new value, and the
    // places before and after.
    EXPECT_TRUE(contains(lines[1], ";Base;rewrite;1;;;;;KREDIT;100;200;1;1;")) << lines[1];
    std::size_t added = 0;
    for (const std::string& line : lines) {
        added += contains(line, ";Base;add;1;") ? 1 : 0;
        EXPECT_FALSE(contains(line, "Петров"));
    }
    EXPECT_EQ(added, 4u); // NUM, NOM, KREDIT, SKREDIT
}

TEST_F(JournalOutput, TheQueueHistoryPrintsAndSavesAsItsWindowShowsIt) {
    QWidget* history = journal::OpenQueueHistory(dir.path(), 1, nullptr);
    ASSERT_NE(history, nullptr);
    preview.arm(PreviewWatcher::Answer::Exit);
    click(history, "PRINT");
    ASSERT_EQ(preview.previews(), 1);
    const std::string pages = preview.allPages();
    EXPECT_TRUE(contains(pages, "\"История очереди\"")) << pages;
    EXPECT_TRUE(contains(pages, "\"Клиент 1. Место в очереди сейчас: 1\""));
    EXPECT_TRUE(contains(pages, "\"100 -> 200\""));
    EXPECT_TRUE(contains(pages, "\"1 -> 1\""));
    EXPECT_TRUE(contains(pages, "\"— -> 1\"")) << "added: not in the queue before";

    const fs::path file = dir.path() / "history.csv";
    files.answer(QString::fromStdString(file.string()));
    click(history, "SAVE");
    const Lines lines = csvLines(file);
    // Header, add, rewrite, a blank line and the current place. Unlike the saved log, the history
    // runs oldest first.
    ASSERT_EQ(lines.size(), 5u) << readBytes(file);
    EXPECT_EQ(lines[0], "Дата;Время;Оператор;Станция;Источник;Действие;Кредит;Срок;Дата договора;Соц. статус;"
                        "Сдаёт;Место");
    // Credit 100, term 12, three empty columns, then the place, where the dash means not in the
    // queue before. The rewrite below leaves the term empty too, as it did not change.
    EXPECT_TRUE(contains(lines[1], ";добавлен;100;12;;;;— → 1")) << lines[1];
    EXPECT_TRUE(contains(lines[2], ";изменён;100 → 200;;;;;1 → 1")) << lines[2];
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Место в очереди сейчас;1");
    // TearDown closes only the frame's windows, and this one was opened without a frame.
    history->close();
    settle();
}

} // namespace
} // namespace fund::testing

// The client list as a desktop list on a file of 100,000 clients: a typed surname, number
// or amount finds its client with the typed text shown, the thumb moves the list in every
// tab, Enter opens the highlighted client's form and Escape closes the list.

#include "ClientFiles.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Sheet.h"
#include "queue/BrowseBase.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

using namespace fund;
using engines::BrowseWindow;

namespace {

constexpr int Clients = 100000;
// Columns count from 0, where the client number stands.
constexpr int SurnameColumn = 3;
constexpr int CreditColumn = 14;

using fund::testing::settle;

// Keys pressed one right after the other, Cyrillic included.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes for Latin letters are the capital ones. A Cyrillic letter goes with key
        // code 0, so just the event's text carries it.
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : 0,
                        Qt::NoModifier, QString(c));
        // sendEvent delivers at once, and this loop handles no queued events between the letters,
        // so they arrive as one uninterrupted word.
        QApplication::sendEvent(widget, &press);
    }
    settle();
}

std::string surnameOf(std::mt19937& random) {
    static const char* first[] = {"Мо", "Ло", "Ми", "Ни", "Ро", "Са", "Та", "Ве", "Ду", "Жи"};
    return fund::testing::madeUpSurname(random, first, 2);
}

// The files are built once for the whole suite, while each test opens its own window over them. A
// test that saved a record would change what the tests after it find.
class ClientListKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fund::testing::qtApp();
        dir = new fund::testing::TempDir;
        const std::string error = fund::testing::makeClientFiles(
            dir->path(), Clients, 99,
            [](store::Base& b, std::mt19937& random) {
                // The credits run from 100,000 to 2,999,999, so the amount of 700,000 that a test
                // types has clients on both sides.
                b.NOM.setBytes(surnameOf(random));
                (void)b.KREDIT.assign(static_cast<std::int64_t>(100000 + random() % 2900000));
                (void)b.SKREDIT.assign(static_cast<std::int64_t>(12 + random() % 229));
                b.DATA = dates::Date::fromDayNumber(static_cast<std::int32_t>(75000 + random() % 3000));
            },
            20000);
        ASSERT_TRUE(error.empty()) << error;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override {
        // Each window is given a ThreadState of its own, so the record buffers and file positions
        // of one test do not reach the next.
        window =
            static_cast<BrowseWindow*>(queue::BrowseBase(std::make_unique<store::ThreadState>(dir->path())));
        window->show();
        // Without an active window Qt gives no widget the keyboard focus.
        QApplication::setActiveWindow(window);
        settle();
        list = window->listBox();
    }
    // A test may have closed the window, and if that deleted it the QPointer is null, which delete
    // accepts.
    void TearDown() override { delete window.data(); }

    void showTab(int tab) {
        window->findChild<ui::Sheet*>()->selectTab(tab);
        settle();
        // The wait outlasts the locator's pause by 100 ms; letters typed sooner could still extend
        // the text typed before.
        QTest::qWait(static_cast<int>(engines::BrowseEngine::locatorPauseMs) + 100); // a new word
    }
    // Rows count from 1, which leaves 0 free to mean the highlighted row.
    QString cell(int column, int row = 0) const {
        return list->cellText(row > 0 ? row : list->highlightedRow(), column).trimmed();
    }
    // The highlighted row's value and the one of the row above it, moving up one.
    std::pair<QString, QString> hereAndAbove(int column) {
        // Read before the key press, because cell follows the highlight and would then give the
        // row above.
        const QString here = cell(column);
        QTest::keyClick(list, Qt::Key_Up);
        settle();
        return {here, cell(column)};
    }

    static fund::testing::TempDir* dir;
    // Takes the messages instead of boxes that would wait for a click, so a test can check what
    // was shown.
    ui::ScriptedMessages messages;
    QPointer<BrowseWindow> window;
    ui::ListBox* list = nullptr;
};

fund::testing::TempDir* ClientListKeys::dir = nullptr;

TEST_F(ClientListKeys, TypedSurnameNumberAndAmountFindTheFirstClientAtOrAfterThem) {
    showTab(2); // "Фамилии"
    typeText(list, QStringLiteral("мор"));
    EXPECT_EQ(list->typedShown(), QStringLiteral("мор"));
    auto [surname, above] = hereAndAbove(SurnameColumn);
    EXPECT_TRUE(surname.startsWith(QStringLiteral("Мор"))) << surname.toStdString();
    // QString compares code units, and small letters come after capitals, so without upper case
    // "Моп" would count as greater than "МОР".
    EXPECT_LT(above.toUpper(), QStringLiteral("МОР")) << above.toStdString(); // it is the first
    // The move up has not ended the typed word: Backspace still takes off its last letter.
    QTest::keyClick(list, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(list->typedShown(), QStringLiteral("мо"));

    showTab(6); // "Идент. номер"
    typeText(list, QStringLiteral("150"));
    EXPECT_EQ(cell(0), QStringLiteral("150"));
    // The window's record buffer must hold the client found as well, not just the list's text.
    EXPECT_EQ(window->threadState().BAS.NUM.value(), numbers::Decimal(150));

    showTab(3); // "Сумма кредита"
    typeText(list, QStringLiteral("700000"));
    const QString credit = cell(CreditColumn);
    auto [found, less] = hereAndAbove(CreditColumn);
    // Takes out the spaces that group digits, plain and no-break. toLongLong would fail on them
    // and give 0, and the check for less than 700000 would then pass for the wrong reason.
    const auto amount = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QChar(0xA0)).toLongLong(); };
    EXPECT_GE(amount(found), 700000) << found.toStdString();
    EXPECT_LT(amount(less), 700000) << less.toStdString();
    EXPECT_EQ(found, credit);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ClientListKeys, TheThumbMovesTheListInEveryTab) {
    QScrollBar* bar = list->verticalScrollBar();
    for (int tab = 1; tab <= 6; ++tab) {
        showTab(tab);
        QTest::keyClick(list, Qt::Key_Home);
        settle();
        const QString top = cell(0);
        // Pressing, moving and releasing the slider makes the scroll bar send the same signals as
        // a drag with the mouse.
        bar->setSliderDown(true);
        bar->setSliderPosition(60);
        bar->setSliderDown(false);
        settle();
        EXPECT_NE(cell(0), top) << "tab " << tab;
        // The landing place is checked as a range around the target of 60, not as an exact
        // position.
        EXPECT_GT(list->thumb(), 30) << "tab " << tab;
        EXPECT_LT(list->thumb(), 90) << "tab " << tab;
    }
}

TEST_F(ClientListKeys, EnterOpensTheHighlightedClientAndEscapeClosesTheList) {
    showTab(6);
    typeText(list, QStringLiteral("42"));
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    QPointer<QWidget> form;
    // The form is a window of its own, so it is searched for among the application's top-level
    // widgets, by object name and only if visible.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("UpdateBase") && w->isVisible()) {
            form = w;
        }
    }
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), window.data());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Изменить запись"));
    EXPECT_EQ(window->threadState().BAS.NUM.value(), numbers::Decimal(42));

    // a refused entry says why beside the buttons and keeps what was typed
    auto* credit = form->findChild<QLineEdit*>(QStringLiteral("BAS:KREDIT"));
    ASSERT_NE(credit, nullptr);
    QApplication::setActiveWindow(form);
    credit->setFocus();
    credit->selectAll();
    typeText(credit, QStringLiteral("1x2"));
    // Leaving the field is what has the entry checked.
    QTest::keyClick(credit, Qt::Key_Tab);
    settle();
    auto* refusal = form->findChild<QLabel*>(QStringLiteral("REFUSAL"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_TRUE(refusal->text().startsWith(QStringLiteral("Сумма кредита: ")))
        << refusal->text().toStdString();
    EXPECT_EQ(credit->text().trimmed(), QStringLiteral("1x2"));
    credit->selectAll();
    typeText(credit, QStringLiteral("500000"));
    QTest::keyClick(credit, Qt::Key_Tab);
    settle();
    EXPECT_FALSE(refusal->isVisible());

    QTest::keyClick(form, Qt::Key_Escape);
    settle();
    // Closing may delete the form or just hide it; the QPointer lets the check cover both.
    EXPECT_TRUE(form.isNull() || !form->isVisible());

    QApplication::setActiveWindow(window);
    QTest::keyClick(list, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window && window->isVisible());
}

} // namespace

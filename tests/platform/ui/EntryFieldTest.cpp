/*
 * Checks how an entry field turns typed text into a value through its picture, and how a pass
 * accepts the fields of a whole form. Text travels from the keyboard or setText to accept, which
 * either stores the value, redisplays it and emits accepted, or restores the previous value, emits
 * rejected and keeps the refused text and a reason for the caller. Enter, Tab and loss of focus
 * lead to the same decision, and a refusal keeps the user in the field. The pass does this field
 * by field, stops at the first refusal, and posts its completion so that it arrives after the
 * caller has finished.
 */
#include "platform/ui/EntryField.h"

#include "platform/ui/AcceptAllPass.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/Sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::ui;

namespace {

picture::Value number(const char* text) {
    return numbers::Decimal::parse(text).value();
}
picture::Value date(int y, int m, int d) {
    return dates::Date::fromYmd(y, m, d).value();
}

// One attempt at entering a text. For a refused text, shownAfter is the initial value in its
// display form: typing 1.234 over 1 under @n6.2b has one decimal too many and leaves 1.00. A taken
// text may be reformatted as well, 45.5 becoming 45.50.
struct EntryCase {
    const char* picture;
    picture::Value initial;
    const char* typed; // UTF-8
    bool accepted;
    const char* shownAfter; // the display form of the value the field then holds
};

// The pictures of the forms, with typed text they take and text they refuse.
const std::vector<EntryCase> entryCases = {
    {"@n4", number("7"), "12", true, "12"},
    {"@n4", number("7"), " 12 ", true, "12"},
    {"@n4", number("7"), "12345", false, "7"},
    {"@n4", number("7"), "abc", false, "7"},
    {"@n4", number("7"), "-5", false, "7"},
    {"@n1", number("0"), "", true, "0"},
    {"@n6.2b", number("1"), "45.5", true, "45.50"},
    {"@n6.2b", number("1"), "1.234", false, "1.00"},
    {"@n6.2b", number("1"), "", true, ""},
    {"@n_7b", number("0"), "546000", true, "546000"},
    {"@n_7b", number("0"), "12345678", false, ""},
    {"@n12", number("0"), "1,234", true, "1,234"},
    {"@n-7", number("0"), "-15", true, "-15"},
    {"@d6.", date(2023, 1, 5), "29.02.2024", true, "29.02.2024"},
    {"@d6.", date(2023, 1, 5), "30.02.2023", false, "05.01.2023"},
    {"@d6.", date(2023, 1, 5), "", true, ""},
    {"@s20", std::string("old"), "Иванов", true, "Иванов"},
    {"@s20", std::string("old"), "Ivan ✓", false, "old"},
};

// Two fields in one active window, so that leaving the first has somewhere to go. The window is
// their parent and deletes them; the tests hold plain pointers only.
class EntryFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_window);
        m_first = new EntryField(QStringLiteral("FIRST"), "@n4", &m_window);
        m_second = new EntryField(QStringLiteral("SECOND"), "@s20", &m_window);
        layout->addWidget(m_first);
        layout->addWidget(m_second);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        // The first field has the focus before a test body starts, so signal spies made there do
        // not see this first entry.
        m_first->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(m_first->hasFocus());
    }

    // Selecting the old text makes the keys replace it. The keys pass through the limits on
    // typing, unlike setText, but nothing is accepted until the caller sends Enter or Tab, moves
    // the focus or calls accept.
    void type(EntryField* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(text));
    }

    QWidget m_window;
    EntryField* m_first = nullptr;
    EntryField* m_second = nullptr;
};

TEST_F(EntryFieldTest, PicturesTakeOrRefuseTheTypedText) {
    for (const EntryCase& c : entryCases) {
        SCOPED_TRACE(std::string(c.picture) + " '" + c.typed + "'");
        // The variable is made anew for each case and declared before the field, so it outlives
        // the binding that refers to it.
        picture::Value variable = c.initial;
        EntryField field(QStringLiteral("FIELD"), c.picture);
        field.bind({[&] { return variable; },
                    [&](const picture::Value& v) {
                        variable = v;
                        return std::string();
                    }});
        QSignalSpy accepted(&field, &EntryField::accepted);
        QSignalSpy rejected(&field, &EntryField::rejected);
        // The text is set directly because typing would stop at the picture's length: 12345 under
        // @n4 would end as 1234 and never reach the refusal being tested.
        field.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field.accept(), c.accepted);
        EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0);
        // An attempt emits exactly one of the two signals, once.
        EXPECT_EQ(rejected.count(), c.accepted ? 0 : 1);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shownAfter));
        if (c.accepted) {
            EXPECT_TRUE(field.rejectedText().isEmpty());
        } else {
            EXPECT_EQ(variable, c.initial); // a refused value never reaches the variable
            EXPECT_EQ(field.rejectedText(), QString::fromUtf8(c.typed));
            EXPECT_FALSE(field.rejectReason().isEmpty());
        }
    }
}

TEST_F(EntryFieldTest, TypingStopsWhereTheFieldEnds) {
    struct Case {
        const char* picture;
        const char* typed; // UTF-8
        const char* kept;
    };
    // Signs, points and separators take up places. Under @n6.2b the six places of 1234.567 end
    // after 1234.5, and under @n-7 the minus is the first of seven, leaving six digits.
    for (const Case& c : {Case{"@n4", "123456", "1234"}, Case{"@n6.2b", "1234.567", "1234.5"},
                          Case{"@n-7", "-1234567", "-123456"}, Case{"@d6.", "01.02.20234", "01.02.2023"},
                          Case{"@s5", "Petrova", "Petro"}}) {
        SCOPED_TRACE(c.picture);
        auto* field = new EntryField(QStringLiteral("FIELD"), c.picture, &m_window);
        field->show();
        field->setFocus();
        type(field, c.typed);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept));
        // a keystroke in the middle of a full field is refused too; a shorter text takes it
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, QStringLiteral("9"));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept));
        // Deleting the first character frees one place, so 1234 becomes 234 and then takes the 9
        // in front. This shows the earlier refusal came from the length and not from the position.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QStringLiteral("9"));
        EXPECT_TRUE(field->text().startsWith(QLatin1Char('9')));
        // The window would otherwise keep the field, and those of the earlier cases, until the
        // test ends.
        delete field;
    }
}

TEST_F(EntryFieldTest, TheFieldAFormOpensOnIsReplacedByWhatIsTyped) {
    picture::Value variable = std::string("Дом");
    m_second->bind({[&] { return variable; },
                    [&](const picture::Value& v) {
                        variable = v;
                        return std::string();
                    }});
    m_second->redisplay();
    // Nothing is selected by the test itself. The field must select its text on getting the focus,
    // or Sad would be added to Дом instead of replacing it.
    m_second->setFocus(Qt::OtherFocusReason); // as a form gives its first field the focus
    QTest::keyClicks(m_second, QStringLiteral("Sad"));
    EXPECT_TRUE(m_second->accept());
    EXPECT_EQ(std::get<std::string>(variable), "Sad");
}

TEST_F(EntryFieldTest, TheVariableMayRefuseToo) {
    picture::Value variable = number("5");
    // A non-empty string from the setter is a refusal and becomes the field's reason. The text 12
    // suits the picture, so the refusal here comes from the variable alone, and the display goes
    // back to 5.
    m_first->bind({[&] { return variable; },
                   [](const picture::Value&) { return std::string("The value has too many digits"); }});
    QSignalSpy rejected(m_first, &EntryField::rejected);
    m_first->setText(QStringLiteral("12"));
    EXPECT_FALSE(m_first->accept());
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(m_first->text(), QStringLiteral("5"));
    EXPECT_EQ(m_first->rejectReason(), QStringLiteral("The value has too many digits"));
}

TEST_F(EntryFieldTest, EnterAcceptsAndARefusalKeepsEnterFromTheWindow) {
    QSignalSpy accepted(m_first, &EntryField::accepted);
    type(m_first, "42");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The event is built by hand and sent directly so that its accepted flag can be read
    // afterwards. An ignored key travels on to the parent widget, an accepted one stops at the
    // field.
    QApplication::sendEvent(m_first, &enter);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(enter.isAccepted()); // on to the default button
    // This field has no binding, so the taken value is read from the field itself.
    EXPECT_EQ(std::get<numbers::Decimal>(m_first->value()), numbers::Decimal(42));

    type(m_first, "x");
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(m_first, &again);
    // After a refusal the field keeps the key; if it went on, the default button could close the
    // form over a value that was never stored. The text returns to 42, the last value taken.
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(m_first->text(), QStringLiteral("42"));
    EXPECT_TRUE(m_first->hasFocus());
}

TEST_F(EntryFieldTest, TabLeavesOnlyWhenTheTextIsTaken) {
    QSignalSpy secondSelected(m_second, &EntryField::selected);
    QSignalSpy rejected(m_first, &EntryField::rejected);
    // The minus can be typed, so the picture's objection comes only when Tab asks for the text to
    // be accepted.
    type(m_first, "-5"); // the picture holds no sign
    QTest::keyClick(m_first, Qt::Key_Tab);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_TRUE(m_first->hasFocus());
    EXPECT_EQ(secondSelected.count(), 0); // the next field was never entered
    EXPECT_EQ(m_first->rejectedText(), QStringLiteral("-5"));

    // The focus never left after the refusal, so the second attempt types into the same field
    // without setting the focus again.
    type(m_first, "17");
    QTest::keyClick(m_first, Qt::Key_Tab);
    EXPECT_TRUE(m_second->hasFocus());
    EXPECT_EQ(secondSelected.count(), 1);
    EXPECT_EQ(std::get<numbers::Decimal>(m_first->value()), numbers::Decimal(17));
}

TEST_F(EntryFieldTest, ClickingAwayFromARefusedValueBringsTheFocusBack) {
    QSignalSpy firstSelected(m_first, &EntryField::selected);
    QSignalSpy rejected(m_first, &EntryField::rejected);
    type(m_first, "abc");
    // Unlike Tab, a click moves the focus before the field can object. The refusal happens on the
    // way out, and the events run below give the field its chance to take the focus back.
    QTest::mouseClick(m_second, Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_first->hasFocus());
    EXPECT_EQ(firstSelected.count(), 0); // our own return is not the user selecting the field
    // The field was never given a value, so the refused text gives way to a plain zero.
    EXPECT_EQ(m_first->text(), QStringLiteral("0"));

    // leaving an untouched field reads nothing back
    QSignalSpy accepted(m_first, &EntryField::accepted);
    // The refusal restored the display, so the field counts as untouched and Tab leaves it without
    // accepting anything again.
    QTest::keyClick(m_first, Qt::Key_Tab);
    EXPECT_EQ(accepted.count(), 0);
}

TEST_F(EntryFieldTest, ArmedKeysAreReported) {
    QSignalSpy alert(m_first, &EntryField::alertKey);
    m_first->armAlertKey(KeyCode::CtrlApostrophe);
    QTest::keyClick(m_first, Qt::Key_Apostrophe, Qt::ControlModifier);
    // A second key with the same modifier shows that only the armed combination is reported, not
    // Ctrl with any key.
    QTest::keyClick(m_first, Qt::Key_QuoteLeft, Qt::ControlModifier); // not armed
    ASSERT_EQ(alert.count(), 1);
    // The signal carries the key code as its first argument, and the test pins its number.
    EXPECT_EQ(alert.at(0).at(0).toInt(), 734);
}

// A form of three fields, the last on a tab that is not shown.
class AcceptAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_window);
        m_sheet = new Sheet(QStringLiteral("CURRENTTAB"), &m_window);
        layout->addWidget(m_sheet);
        QWidget* main = m_sheet->addSheetTab(QStringLiteral("TAB:2"), QStringLiteral("Главная"));
        QWidget* other = m_sheet->addSheetTab(QStringLiteral("TAB:3"), QStringLiteral("Покупаемое жилье"));
        auto* mainLayout = new QVBoxLayout(main);
        m_fields.push_back(new EntryField(QStringLiteral("NUM"), "@n4", main));
        m_fields.push_back(new EntryField(QStringLiteral("NOM"), "@s20", main));
        mainLayout->addWidget(m_fields[0]);
        mainLayout->addWidget(m_fields[1]);
        auto* otherLayout = new QVBoxLayout(other);
        m_fields.push_back(new EntryField(QStringLiteral("KREDIT"), "@n_7b", other));
        otherLayout->addWidget(m_fields[2]);
        for (EntryField* field : m_fields) {
            // The handler appends the field's name, so the list shows both which fields were
            // accepted and in what order.
            QObject::connect(field, &EntryField::accepted, field,
                             [this, field] { m_accepted.push_back(field->objectName()); });
        }
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
    Sheet* m_sheet = nullptr;
    std::vector<EntryField*> m_fields;
    QStringList m_accepted;
};

TEST_F(AcceptAllTest, EveryFieldInTabOrderThenCompleted) {
    AcceptAllPass pass(&m_window);
    QSignalSpy completed(&pass, &AcceptAllPass::completed);
    bool runningDuringAccept = false;
    // The flag is sampled inside a handler in the middle of the pass, the one moment when running
    // must be true; after run returns it is false again.
    QObject::connect(m_fields[1], &EntryField::accepted, &pass,
                     [&] { runningDuringAccept = pass.running(); });
    // Only the last field gets new text, yet all three report accepted: the pass also accepts
    // untouched fields, and it reaches one on a tab that is not shown.
    m_fields[2]->setText(QStringLiteral("400000"));
    EXPECT_TRUE(pass.run());
    EXPECT_EQ(m_accepted,
              (QStringList{QStringLiteral("NUM"), QStringLiteral("NOM"), QStringLiteral("KREDIT")}));
    EXPECT_TRUE(runningDuringAccept);
    EXPECT_FALSE(pass.running());
    // posted: what the OK button does right after starting the pass comes first
    EXPECT_EQ(completed.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(std::get<numbers::Decimal>(m_fields[2]->value()), numbers::Decimal(400000));
}

TEST_F(AcceptAllTest, TheFirstRefusalStopsThePass) {
    AcceptAllPass pass(&m_window);
    QSignalSpy completed(&pass, &AcceptAllPass::completed);
    std::vector<EntryField*> refused;
    QObject::connect(&pass, &AcceptAllPass::refused, &pass,
                     [&](EntryField* field) { refused.push_back(field); });
    QSignalSpy rejected(m_fields[1], &EntryField::rejected);
    m_fields[1]->setText(QStringLiteral("Ivan ✓")); // not in Windows-1251
    // A second bad text waits behind the first. Since the pass stops at the second field, this one
    // is never tried and does not appear among the refused.
    m_fields[2]->setText(QStringLiteral("x"));
    EXPECT_FALSE(pass.run());
    // The field before the refusal stays accepted; the pass does not take back what it has already
    // stored.
    EXPECT_EQ(m_accepted, QStringList{QStringLiteral("NUM")});
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(refused, std::vector<EntryField*>{m_fields[1]});
    // Completion is posted, so events must run before its absence proves anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 0);
    EXPECT_TRUE(m_fields[1]->hasFocus() || QApplication::focusWidget() == m_fields[1]);
}

} // namespace

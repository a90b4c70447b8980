/*
 * Exercises the desktop controls and the small services around them through real Qt widgets,
 * signals and simulated input. Value controls are bound to a getter and setter pair: the control
 * reads the variable when it is bound or redisplayed and writes it when the user acts, so a test
 * that changes the variable itself must call redisplay before looking. Popups and message boxes
 * block in their own event loop, so the answer to them has to be queued before they are opened.
 * Some signals are posted and appear only after events have run.
 */
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DesktopDragSetting.h"
#include "platform/ui/DisplayString.h"
#include "platform/ui/NullDesktopDragSetting.h"
#include "platform/ui/OptionBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/ScriptedDesktopDragSetting.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/SpinField.h"
#include "platform/ui/WindowModal.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::ui;

namespace {

numbers::Decimal decimal(const picture::Value& value) {
    return std::get<numbers::Decimal>(value);
}

// A variable of a record as the controls reach it.
struct Variable {
    picture::Value value;
    // Both lambdas hold the address of this object, so the Variable must stay in place and alive
    // as long as the control may use its binding. The setter's empty string says the value was
    // taken.
    ValueBinding binding() {
        return {[this] { return value; },
                [this](const picture::Value& v) {
                    value = v;
                    return std::string();
                }};
    }
};

TEST(CheckBox, StoresItsTrueAndFalseValues) {
    Variable now{numbers::Decimal(0)};
    CheckBox box(QStringLiteral("BAS:NOW"), QStringLiteral("Только новое жилье"));
    // The ticked value comes first and the unticked one second: the click that ticks the box
    // stores 1 and the next stores 0.
    box.setValues(numbers::Decimal(1), numbers::Decimal(0));
    box.bind(now.binding());
    QSignalSpy accepted(&box, &CheckBox::accepted);
    box.click();
    EXPECT_EQ(decimal(now.value), numbers::Decimal(1));
    box.click();
    EXPECT_EQ(decimal(now.value), numbers::Decimal(0));
    EXPECT_EQ(accepted.count(), 2);
    // a value that is neither shows partly ticked and is left alone until the user clicks
    now.value = numbers::Decimal(2);
    // Nothing tells the control that the variable changed behind its back, so it shows the new
    // state only once it is redisplayed.
    box.redisplay();
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    now.value = numbers::Decimal(1);
    box.redisplay();
    EXPECT_EQ(box.checkState(), Qt::Checked);
    box.click(); // back to the two values only
    EXPECT_EQ(decimal(now.value), numbers::Decimal(0));
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
}

TEST(OptionBox, EachButtonStoresItsValue) {
    Variable social{numbers::Decimal(1)};
    OptionBox box(QStringLiteral("BAS:SOCIAL"), QStringLiteral("Социальное положение"));
    QRadioButton* budget = box.addOption(QStringLiteral("OPTION1"), QStringLiteral("Работн.бюджетной сферы"),
                                         numbers::Decimal(1));
    QRadioButton* others =
        box.addOption(QStringLiteral("OPTION2"), QStringLiteral("Другие"), numbers::Decimal(2));
    box.bind(social.binding());
    // Binding alone already shows the variable: its value 1 picks the first button without a
    // redisplay.
    EXPECT_TRUE(budget->isChecked());
    QSignalSpy accepted(&box, &OptionBox::accepted);
    others->click();
    EXPECT_EQ(decimal(social.value), numbers::Decimal(2));
    EXPECT_EQ(accepted.count(), 1);
    // a value no button has: none is checked
    social.value = numbers::Decimal(0);
    box.redisplay();
    // OPTION2 was checked by the click above, so finding it unchecked proves that redisplay
    // cleared the old choice rather than merely finding no button to check.
    EXPECT_FALSE(budget->isChecked());
    EXPECT_FALSE(others->isChecked());
    EXPECT_EQ(box.findChild<QRadioButton*>(QStringLiteral("OPTION2")), others);
}

TEST(SpinField, TypedValuesBeyondTheRangeGoToTheLimit) {
    QWidget window;
    Variable page{numbers::Decimal(3)};
    auto* spin = new SpinField(QStringLiteral("CURRENTPAGE"), &window);
    spin->setRange(1, 10);
    spin->setSingleStep(1);
    spin->bind(page.binding());
    window.show();
    // Simulated keys depend on the focus, and a widget gets the focus only in an active window, so
    // the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    EXPECT_EQ(spin->value(), 3);
    // The range is 1 to 10, so 0 rises to 1, 500 falls to 10 and 7 stays. The limit must reach the
    // variable too, not only the display.
    for (const auto& [typed, expected] :
         std::vector<std::pair<const char*, int>>{{"0", 1}, {"500", 10}, {"7", 7}}) {
        SCOPED_TRACE(typed);
        // Selecting first makes the keys replace the old number; otherwise 500 would be typed into
        // the 1 left by the previous round.
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromUtf8(typed));
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_EQ(spin->value(), expected);
        EXPECT_EQ(decimal(page.value), numbers::Decimal(expected));
    }
    // One step of 1 from the 7 typed last gives 8.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 8);
}

TEST(Sheet, ReportsTheTabLeftAndTheTabShown) {
    Sheet sheet(QStringLiteral("CURRENTTAB"));
    // The object names run from TAB:2 to TAB:4 while tabs are numbered from 1, so tab 3 is the
    // page named TAB:4, as the last check of this test confirms.
    for (int i = 2; i <= 4; ++i) {
        sheet.addSheetTab(QStringLiteral("TAB:%1").arg(i), QStringLiteral("order %1").arg(i - 1));
    }
    std::vector<std::string> events;
    QObject::connect(&sheet, &Sheet::tabChanging, &sheet, [&](int from, int to) {
        events.push_back("changing " + std::to_string(from) + ">" + std::to_string(to));
    });
    QObject::connect(&sheet, &Sheet::newSelection, &sheet,
                     [&](int tab) { events.push_back("selection " + std::to_string(tab)); });
    sheet.selectTab(3);
    // The order matters: the change is announced with the old and new numbers before the selection
    // is reported, which lets a listener deal with the tab being left first.
    EXPECT_EQ(events, (std::vector<std::string>{"changing 1>3", "selection 3"}));
    EXPECT_EQ(sheet.selectedTab(), 3);
    EXPECT_EQ(sheet.currentWidget()->objectName(), QStringLiteral("TAB:4"));
}

TEST(PushButton, PostedAcceptedReachesHiddenButNotDisabledButtons) {
    QWidget window;
    auto* select = new PushButton(QStringLiteral("SELECT:2"), QStringLiteral("&Выбрать"), &window);
    auto* change = new PushButton(QStringLiteral("CHANGE:3"), QStringLiteral("&Изменить"), &window);
    // One button is hidden and the other disabled, to separate the two conditions: a posted press
    // still works on the former and is dropped on the latter.
    select->hide();
    change->setEnabled(false);
    QSignalSpy selectAccepted(select, &PushButton::accepted);
    QSignalSpy changeAccepted(change, &PushButton::accepted);
    select->postAccepted();
    change->postAccepted();
    // Posting returns before anything is emitted; the signal comes out when the event loop next
    // runs, so the caller finishes its own work first.
    EXPECT_EQ(selectAccepted.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(selectAccepted.count(), 1);
    EXPECT_EQ(changeAccepted.count(), 0);

    select->setDefaultButton(true);
    EXPECT_TRUE(select->isDefaultButton());
    select->setDefaultButton(false);
    EXPECT_FALSE(select->isDefaultButton());
    EXPECT_EQ(window.findChild<PushButton*>(QStringLiteral("CHANGE:3")), change);
}

TEST(DisplayString, ShowsItsValueThroughThePicture) {
    numbers::Decimal remaining(-1500);
    DisplayString ostl(QStringLiteral("OSTL"), QString());
    ostl.setColor(Qt::red);
    ostl.setBold(true);
    ostl.setPointSize(10);
    // The getter captures the local by reference, so a later redisplay reads its current value.
    // The picture groups thousands, turning -1500 into -1,500, and binding shows the text at once.
    ASSERT_TRUE(ostl.bindValue("@N-15", [&] { return picture::Value(remaining); }));
    EXPECT_EQ(ostl.text(), QStringLiteral("-1,500"));
    remaining = numbers::Decimal(700);
    ostl.redisplay();
    EXPECT_EQ(ostl.text(), QStringLiteral("700"));
    EXPECT_TRUE(ostl.font().bold());
    EXPECT_EQ(ostl.font().pointSize(), 10);
    EXPECT_EQ(ostl.palette().color(QPalette::WindowText), QColor(Qt::red));
}

// Runs `step` as soon as the modal loop of a popup or a box is running.
void whenShown(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

TEST(PopupMenu, BuiltFromTheTextAndAnsweringTheItemNumber) {
    // A bar separates the entries, a leading tilde disables an item and a lone dash makes a
    // separator.
    PopupMenu popup("&Добавить|~&Изменить|~&Удалить|-|&Выбрать");
    const QList<QAction*> actions = popup.menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("&Выбрать"));

    whenShown([&] {
        popup.menu()->setActiveAction(actions[4]);
        QTest::keyClick(popup.menu(), Qt::Key_Return);
    });
    // Item numbers skip the separator but count disabled items: the texts are 1, 2 and 3, then the
    // separator, then 4. The action at list index 4 therefore answers 4, not 5.
    EXPECT_EQ(popup.exec(QPoint(10, 10)), 4);

    whenShown([&] { QTest::keyClick(popup.menu(), Qt::Key_Escape); });
    // Zero is left for a menu closed without a choice, which is why items count from 1.
    EXPECT_EQ(popup.exec(QPoint(10, 10)), 0);
}

TEST(PopupMenu, CheckItems) {
    // A dash or plus in front of a text makes a check item, unticked or ticked, while a dash alone
    // remains a separator. The last entry is the fourth action but carries item number 3.
    PopupMenu popup("-No Zoom|-|+Page Width|-50%");
    const QList<QAction*> actions = popup.menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(actions[3]->data().toInt(), 3);
}

TEST(QtMessageService, ShowsTheBoxAndAnswersTheButtonPressed) {
    QtMessageService service;
    // The box exists only while show is running, so its properties are copied here from inside the
    // modal loop and compared after the call returns.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButtons buttons;
    } seen;
    const auto answer = [&](std::function<void(QMessageBox&)> press) {
        // The press function is captured by copy because the parameter is gone by the time the
        // timer fires; the record of what was seen outlives the loop and is captured by reference.
        whenShown([&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(ui::WindowModal::newest());
            ASSERT_NE(box, nullptr);
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            // Qt hands back the default button as a widget, so it is mapped to its standard button
            // value before it can be compared.
            seen.defaultButton = box->standardButton(box->defaultButton());
            seen.buttons = box->standardButtons();
            press(*box);
        });
    };

    const MessageBoxDeclaration update{"Record Update Error", Icon::Question, Yes | No | Cancel, No,
                                       "An error was experienced changing this record."};
    answer([](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); });
    EXPECT_EQ(service.show(update), Cancel);
    EXPECT_EQ(seen.title, QStringLiteral("Record Update Error"));
    EXPECT_EQ(seen.text, QStringLiteral("An error was experienced changing this record."));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);

    // Enter presses the default button
    answer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(service.show(update), No);

    const MessageBoxDeclaration retry{"Ошибка", Icon::Exclamation, Retry | Cancel, Retry, "Повторить?"};
    answer([](QMessageBox& box) { box.button(QMessageBox::Retry)->click(); });
    EXPECT_EQ(service.show(retry), Retry);
    // The exclamation icon of the declaration corresponds to Qt's warning icon.
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.title, QStringLiteral("Ошибка"));
}

TEST(Resizer, TheOpeningSizeBecomesTheMinimum) {
    QWidget window;
    window.resize(320, 200);
    // The resizer is attached before the window is shown, so it is there to take the opening size,
    // 320 by 200, as the minimum.
    Resizer resizer(&window);
    QSignalSpy sized(&resizer, &Resizer::sized);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.minimumSize(), QSize(320, 200));
    window.resize(400, 260);
    // told after the layout has settled, once for a burst of resizes
    window.resize(410, 270);
    EXPECT_TRUE(sized.wait(2000));
    EXPECT_EQ(sized.count(), 1);
    // Qt holds a resize to the minimum size, so asking for 100 by 100 leaves the window at 320 by
    // 200.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(320, 200));
}

TEST(BusyCursor, ShowsTheWaitCursorWhileItLives) {
    {
        // Qt keeps override cursors on a stack. Each object must take off just its own entry, so
        // the end of the inner one leaves the wait cursor in place and the end of the outer one
        // clears it.
        BusyCursor outer;
        {
            BusyCursor inner;
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DesktopDragSetting, AStandInTakesThePlaceOfTheSystemsWhileItLives) {
#ifndef _WIN32
    EXPECT_FALSE(desktopDragSetting().read()); // nothing to switch off here
#endif
    NullDesktopDragSetting none;
    EXPECT_TRUE(none.setEnabled(true));
    // The null setting reports success for the write but keeps nothing, so a read still answers
    // false.
    EXPECT_FALSE(none.read());
    {
        ScriptedDesktopDragSetting scripted(true);
        EXPECT_TRUE(desktopDragSetting().read());
        desktopDragSetting().setEnabled(false);
        EXPECT_FALSE(scripted.value());
        // The list records writes only: the starting value true is absent and the single switch to
        // false is present.
        EXPECT_EQ(scripted.changes(), std::vector<bool>{false});
    }
    // The cast tests which object the accessor returns now, which holds whatever the system's own
    // setting happens to be.
    EXPECT_EQ(dynamic_cast<ScriptedDesktopDragSetting*>(&desktopDragSetting()), nullptr);
}

} // namespace

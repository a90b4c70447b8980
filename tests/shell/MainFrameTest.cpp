/*
 * Checks the main frame's menus, child windows and printer setup, and then whole runs of the
 * program. The frame tests build a MainFrame over a temporary directory and trigger its actions
 * directly. The Startup tests hand RunProgram a frameShown callback that works on the live frame;
 * what it finds goes into locals of the test, which are checked after the run. Most of these
 * callbacks also queue what ends the run, while the fatal message test leaves it by an exception.
 * The list of recorded states is shared at file level, so the test that reads it clears it first.
 */
#include "shell/MainFrame.h"

#include "QtTestApp.h"
#include "TempDir.h"
#include "messages/Messages.h"
#include "platform/report/PrinterSetup.h"
#include "platform/ui/Icons.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScriptedDesktopDragSetting.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "shell/Startup.h"
#include "shell/Windows.h"
#include "store/ThreadState.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace fund;
using messages::Message;

using shell::FrameItem;
using shell::MainFrame;

namespace {

// Tests call this before anything else, because Qt allows no widget to be created before the
// application object exists.
QApplication& app() {
    return fund::testing::qtApp();
}

struct MenuEntry {
    QString caption;
    QString hint;
    bool enabled;
};

// Flattens a menu into plain values in menu order. A separator becomes "-", so the place of the
// dividing lines is compared along with the captions: the first menu gives ten entries, three of
// them "-".
std::vector<MenuEntry> entries(QMenu* menu) {
    std::vector<MenuEntry> out;
    for (QAction* a : menu->actions()) {
        out.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->statusTip(), a->isEnabled()});
    }
    return out;
}

// A child window that records the per-thread state it was given.
std::vector<store::ThreadState*> statesGiven;
QWidget* recordingWindow(std::unique_ptr<store::ThreadState> state) {
    auto* w = new QWidget;
    // The address is noted before release() below empties the pointer. The entry outlives the
    // state, which is deleted with its window, so it may be compared but not dereferenced later.
    statesGiven.push_back(state.get());
    // the window owns its state for its life
    QObject::connect(w, &QObject::destroyed, w, [s = state.release()] { delete s; });
    w->setWindowTitle(QStringLiteral("Окно"));
    return w;
}

} // namespace

TEST(MainFrame, MenuHasItsItemsInOrderWithHintsAndUnbuiltItemsDisabled) {
    app();
    fund::testing::TempDir dir;
    MainFrame frame(dir.path());
    const auto menus = frame.menuBar()->actions();
    // An ASSERT and not an EXPECT, since the lines below index the menus from 0 to 4 and must not
    // run on a shorter list.
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Файл"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Базовые данные"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("&Текущие данные"));
    EXPECT_EQ(menus[3]->text(), QStringLiteral("&Журнал"));
    EXPECT_EQ(menus[4]->text(), QStringLiteral("&Окно"));
    EXPECT_EQ(menus[4]->statusTip(), QStringLiteral("Create and Arrange windows"));

    const auto file = entries(menus[0]->menu());
    QStringList fileItems;
    for (const auto& e : file) {
        fileItems << e.caption;
    }
    // Comparing the whole list at once catches a missing, extra or swapped item as well as a wrong
    // caption. The & marks are part of the text, so a changed shortcut letter fails too.
    EXPECT_EQ(fileItems,
              (QStringList{QStringLiteral("&Установка принтера"), QStringLiteral("Договоры на &бланке"),
                           QStringLiteral("-"), QStringLiteral("Сохранить список…"),
                           QStringLiteral("Загрузить клиентов…"), QStringLiteral("-"),
                           QStringLiteral("Резервная копия…"), QStringLiteral("Восстановить…"),
                           QStringLiteral("-"), QStringLiteral("&Выход")}));
    EXPECT_EQ(file.front().hint, QStringLiteral("Setup Printer"));
    EXPECT_EQ(file.back().hint, QStringLiteral("Exit this application"));

    const auto base = entries(menus[1]->menu());
    ASSERT_EQ(base.size(), 3u);
    EXPECT_EQ(base[0].caption, QStringLiteral("&Кредит"));
    EXPECT_EQ(base[1].caption, QStringLiteral("&Районы"));
    EXPECT_EQ(base[2].caption, QStringLiteral("&Новые дома"));
    const auto current = entries(menus[2]->menu());
    ASSERT_EQ(current.size(), 4u);
    EXPECT_EQ(current[0].caption, QStringLiteral("&Ввод данных"));
    EXPECT_EQ(current[1].caption, QStringLiteral("&Подбор цепочки"));
    EXPECT_EQ(current[2].caption, QStringLiteral("Подбор &нового жилья"));
    EXPECT_EQ(current[3].caption, QStringLiteral("&Цепочки"));
    for (const auto& e : base) {
        EXPECT_FALSE(e.enabled); // no window registered yet
    }

    const auto journal = entries(menus[3]->menu());
    ASSERT_EQ(journal.size(), 1u); // the check and the detail switch come with the windows
    EXPECT_EQ(journal[0].caption, QStringLiteral("Журнал &изменений"));
    EXPECT_FALSE(journal[0].enabled);

    const auto window = entries(menus[4]->menu());
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window[0].caption, QStringLiteral("&Часть"));
    EXPECT_EQ(window[0].hint, QStringLiteral("Make all open windows visible"));
    EXPECT_EQ(window[1].caption, QStringLiteral("&Каскад"));
    EXPECT_EQ(window[1].hint, QStringLiteral("Stack all open windows"));
    EXPECT_EQ(window[2].caption, QStringLiteral("&Выровнять"));
    EXPECT_EQ(window[2].hint, QStringLiteral("Align all window icons"));
}

TEST(MainFrame, EachChoiceOpensAnIndependentWindowWithItsOwnState) {
    app();
    fund::testing::TempDir dir;
    MainFrame frame(dir.path());
    // Registering a factory is what enables an item: Base gets one here, while Podbor gets none
    // and has to stay disabled.
    frame.setWindowFactory(FrameItem::Base, recordingWindow);
    EXPECT_TRUE(frame.action(FrameItem::Base)->isEnabled());
    EXPECT_FALSE(frame.action(FrameItem::Podbor)->isEnabled());
    // The list lives as long as the test process, so entries left by an earlier test would spoil
    // the count of two below.
    statesGiven.clear();
    frame.action(FrameItem::Base)->trigger();
    frame.action(FrameItem::Base)->trigger();
    ASSERT_EQ(statesGiven.size(), 2u);
    // Both windows are still open here, so both states are alive and two separate objects cannot
    // share an address.
    EXPECT_NE(statesGiven[0], statesGiven[1]);
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 2);

    // the window menu lists the open windows after its own items
    QMenu* windowMenu = frame.menuBar()->actions()[4]->menu();
    // The menu is not really popped up in this test, so the signal is sent by hand to make the
    // frame fill in its open windows.
    Q_EMIT windowMenu->aboutToShow();
    // Three items of its own, one further entry and one for each of the two windows make 6. Both
    // windows bear the same title, so equal titles are not merged.
    EXPECT_EQ(windowMenu->actions().size(), 3 + 1 + 2);
    frame.mdiArea()->closeAllSubWindows();
}

// Finds the dialogs by object name among the top-level widgets. Hidden ones are left out, so a
// dialog that was rejected but not yet deleted does not count as open.
std::vector<QDialog*> printerSetups() {
    std::vector<QDialog*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("PRINTERSETUP") && w->isVisible()) {
            found.push_back(qobject_cast<QDialog*>(w));
        }
    }
    return found;
}

// The frame's printer setup holds no window; the choice printing asks for holds the printing
// window only.
TEST(MainFrame, PrinterSetupHoldsNoWindowAndPrintingsChoiceOnlyItsOwn) {
    app();
    fund::testing::TempDir dir;
    MainFrame frame(dir.path());
    frame.setWindowFactory(FrameItem::Base, recordingWindow);
    frame.show();
    // Both windows come from the same factory and look alike; the tests below tell them apart by
    // pointer alone.
    QWidget* one = frame.startWindow(FrameItem::Base)->widget();
    QWidget* two = frame.startWindow(FrameItem::Base)->widget();
    QAction* setup = frame.findChild<QAction*>(QStringLiteral("Item-2"));
    // The trigger returns while the dialog is still open, which is what lets the second trigger
    // meet an open one.
    setup->trigger();
    setup->trigger(); // the open one comes to the front
    QApplication::processEvents();
    // A second dialog from the second trigger would make this 2. The check has to stop the test on
    // failure because the first element is used below.
    ASSERT_EQ(printerSetups().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(ui::WindowModal::blocked(one));
    EXPECT_FALSE(ui::WindowModal::blocked(two));
    printerSetups()[0]->reject();
    QApplication::processEvents();
    EXPECT_TRUE(printerSetups().empty());

    // Each flag starts at the opposite of what is expected, so the checks fail if the timer
    // callback does not run at all.
    bool oneBlocked = false;
    bool twoBlocked = true;
    bool applicationModal = true;
    // Queued before ChoosePrinter, because that call does not return until its dialog is answered,
    // and the timer fires while it waits. The flags must be read before the reject, which ends the
    // blocking they measure.
    QTimer::singleShot(0, &frame, [&] {
        oneBlocked = ui::WindowModal::blocked(one);
        twoBlocked = ui::WindowModal::blocked(two);
        applicationModal = QApplication::activeModalWidget() != nullptr;
        for (QDialog* dialog : printerSetups()) {
            dialog->reject();
        }
    });
    // False is the answer for a rejected dialog; by the time it arrives the callback has filled in
    // the three flags.
    EXPECT_FALSE(report::ChoosePrinter(one));
    EXPECT_TRUE(oneBlocked);
    EXPECT_FALSE(twoBlocked);
    EXPECT_FALSE(applicationModal);
    frame.mdiArea()->closeAllSubWindows();
}

TEST(Startup, DragSettingIsSwitchedOffForTheRunAndBackOnAtTheEnd) {
    app();
    fund::testing::TempDir dir;
    for (bool initially : {true, false}) {
        // RunProgram is not handed this object, yet the changes are read from it afterwards, so it
        // has to exist before the run. A new one for each round starts with an empty list of
        // changes.
        ui::ScriptedDesktopDragSetting setting(initially);
        shell::StartupOptions options;
        options.workingDirectory = dir.path();
        bool offDuringRun = true;
        options.frameShown = [&](MainFrame& frame) {
            offDuringRun = !setting.value();
            // A zero delay puts the close in the event queue, so the frame closes after this
            // callback has returned and not in the middle of it.
            QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
        };
        EXPECT_EQ(shell::RunProgram(app(), options), 0);
        EXPECT_TRUE(offDuringRun);
        EXPECT_EQ(setting.value(), initially);
        // with the setting already off nothing is changed at all
        EXPECT_EQ(setting.changes(), initially ? std::vector<bool>({false, true}) : std::vector<bool>{});
    }
}

// The program's own icon on the frame and on every window it opens, never Qt's logo; the
// lists with a single unnamed order show no empty tab, the client list its orders.
TEST(Startup, TheFrameAndItsWindowsShowTheProgramsIconAndNoEmptyTab) {
    app();
    fund::testing::TempDir dir;
    // QIcon has no comparison of its own, so icons are drawn at 16 by 16 and compared as images.
    const QImage icon = ui::programIcon().pixmap(16, 16).toImage();
    // Without this check a program icon that failed to load would give a null image, and a window
    // with no icon at all would then match it.
    ASSERT_FALSE(icon.isNull());
    shell::StartupOptions options;
    options.workingDirectory = dir.path();
    options.registerWindows = shell::RegisterWindows;
    // Names are collected instead of a single flag, so a failure tells which window has the wrong
    // icon.
    std::vector<std::string> wrongIcon;
    std::map<std::string, bool> tabsShown;
    options.frameShown = [&](MainFrame& frame) {
        const auto check = [&](const std::string& name, const QWidget& w) {
            if (w.windowIcon().pixmap(16, 16).toImage() != icon) {
                wrongIcon.push_back(name);
            }
        };
        check("frame", frame);
        for (auto [item, name] : {std::pair{FrameItem::Kredit, "Kredit"},
                                  std::pair{FrameItem::Novoe, "Novoe"}, std::pair{FrameItem::Base, "Base"}}) {
            QMdiSubWindow* window = frame.startWindow(item);
            ASSERT_NE(window, nullptr) << name;
            QApplication::processEvents();
            check(name, *window);
            // Visibility is read after the events have been processed, when the window has been
            // shown and laid out.
            tabsShown[name] = window->findChild<ui::Sheet*>()->isVisible();
        }
        // The box has no parent and is not shown; with no icon set on it, it reports the one set
        // for the whole application. The warning sign inside the box is a different icon.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Жилищный фонд"), QStringLiteral("?"));
        check("message box", box);
        QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
    };
    EXPECT_EQ(shell::RunProgram(app(), options), 0);
    EXPECT_EQ(wrongIcon, std::vector<std::string>{});
    EXPECT_EQ(tabsShown, (std::map<std::string, bool>{{"Base", true}, {"Kredit", false}, {"Novoe", false}}));
}

// On a 1280x800 screen every window of the menu opens inside the frame with all its controls
// at their size and every column of its lists in view.
TEST(Startup, EveryWindowOpensWholeInsideTheFrame) {
    app();
    fund::testing::TempDir dir;
    shell::StartupOptions options;
    options.workingDirectory = dir.path();
    options.registerWindows = shell::RegisterWindows;
    std::vector<std::string> opened;
    options.frameShown = [&](MainFrame& frame) {
        // The screen size is given as 1280 by 770 and not read from the real display, so the frame
        // gets the same size wherever the test runs.
        frame.resize(MainFrame::sizeOn(QSize(1280, 800 - 30))); // less a desktop panel
        QApplication::processEvents();
        // Child windows are placed in the coordinates of this viewport, so their geometry can be
        // compared with it directly. It is read after the resize has been processed; earlier it
        // would still have the old size.
        const QRect area = frame.mdiArea()->viewport()->rect();
        for (auto [item, name] : {std::pair{FrameItem::Kredit, "Kredit"}, std::pair{FrameItem::Region, "Region"},
                                  std::pair{FrameItem::Novoe, "Novoe"}, std::pair{FrameItem::Base, "Base"},
                                  std::pair{FrameItem::Podbor, "Podbor"}, std::pair{FrameItem::Variants, "Variants"},
                                  std::pair{FrameItem::Chains, "Chains"}, std::pair{FrameItem::Journal, "Journal"}}) {
            SCOPED_TRACE(name);
            QMdiSubWindow* window = frame.startWindow(item);
            ASSERT_NE(window, nullptr);
            QApplication::processEvents();
            opened.push_back(name);
            EXPECT_TRUE(area.contains(window->geometry()));
            const QWidget* child = window->widget();
            // Below its minimum size hint a layout has to squeeze or cut its controls, so this
            // stands for all of them at once.
            EXPECT_GE(child->width(), child->minimumSizeHint().width());
            EXPECT_GE(child->height(), child->minimumSizeHint().height());
            for (const ui::ListBox* list : window->findChildren<ui::ListBox*>()) {
                if (list->isVisible()) {
                    // A maximum of 0 means there is nothing to scroll sideways, so the columns fit
                    // the list's width. The width key names the list in the failure text.
                    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << list->widthKey().toStdString();
                }
            }
        }
        // arranged, no window shrinks so far that a control of it falls outside it
        for (const bool tile : {true, false}) {
            // The windows opened above are all still open here, so both arrangements have to share
            // the area among eight of them.
            tile ? frame.tileWindows() : frame.cascadeWindows();
            QApplication::processEvents();
            for (QMdiSubWindow* window : frame.mdiArea()->subWindowList()) {
                const QWidget* child = window->widget();
                for (const QPushButton* button : child->findChildren<QPushButton*>()) {
                    // Asks whether the button would show if the child did, so buttons on a hidden
                    // page are skipped whatever the state of the windows around them.
                    if (button->isVisibleTo(child)) {
                        // A button may sit in nested panels, so its corner is first mapped to the
                        // child's coordinates. In a child 200 wide, a button at x 150 that is 80
                        // wide would reach 230 and fail.
                        EXPECT_TRUE(child->rect().contains(QRect(button->mapTo(child, QPoint(0, 0)), button->size())))
                            << child->objectName().toStdString() << " " << button->text().toStdString()
                            << (tile ? " tiled" : " cascaded");
                    }
                }
            }
        }
        frame.mdiArea()->closeAllSubWindows();
        QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
    };
    EXPECT_EQ(shell::RunProgram(app(), options), 0);
    // Shows that the callback ran and got through all eight items; the checks inside it would say
    // nothing if it had been skipped.
    EXPECT_EQ(opened.size(), 8u);
}

// The change log opens from the menu over a fresh directory, filters and closes like any list.
TEST(Startup, TheChangeLogOpensFromTheMenuFiltersAndCloses) {
    app();
    fund::testing::TempDir dir;
    // Must exist before the run starts, so that its list of halts covers the whole run when it is
    // read at the end.
    ui::ScriptedMessages messages;
    shell::StartupOptions options;
    options.workingDirectory = dir.path();
    options.registerWindows = shell::RegisterWindows;
    bool opened = false;
    options.frameShown = [&](MainFrame& frame) {
        QMdiSubWindow* window = frame.startWindow(FrameItem::Journal);
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        auto* list = window->findChild<QWidget*>(QStringLiteral("BrowseZhurnal"));
        opened = list != nullptr;
        // The buttons are clicked in this order with the events processed after each one, so what
        // a click sets off is handled before the next button is looked up.
        for (const char* name : {"FILTER:APPLY", "DETAILS", "HISTORY"}) {
            auto* button = window->findChild<QAbstractButton*>(QString::fromUtf8(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
            QApplication::processEvents();
        }
        QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
    };
    EXPECT_EQ(shell::RunProgram(app(), options), 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(messages.halts().empty());
}

TEST(Startup, FatalMessageRestoresTheDragSettingToo) {
    app();
    fund::testing::TempDir dir;
    // Starts switched on, because from off the run changes nothing and there would be nothing to
    // restore.
    ui::ScriptedDesktopDragSetting setting(true);
    ui::ScriptedMessages messages;
    shell::StartupOptions options;
    options.workingDirectory = dir.path();
    // No close is queued here: the message stops the program by throwing ProgramHalted, which
    // leaves the callback and comes out of RunProgram.
    options.frameShown = [](MainFrame&) { messages::ShowWarning({}, Message::InvalidFile, "BASE"); };
    EXPECT_THROW(shell::RunProgram(app(), options), ui::ProgramHalted);
    // The recorded text is the message alone; the argument "BASE" does not appear in it.
    EXPECT_EQ(messages.halts(), std::vector<std::string>{"Invalid File!"});
    EXPECT_EQ(setting.changes(), (std::vector<bool>{false, true})); // restored once, by the stop
}

TEST(Startup, ExitItemAndCloseBoxEndTheProgramWithCodeZero) {
    app();
    fund::testing::TempDir dir;
    for (bool viaMenu : {true, false}) {
        shell::StartupOptions options;
        options.workingDirectory = dir.path();
        options.frameShown = [viaMenu](MainFrame& frame) {
            // The inner lambda takes its own copy of viaMenu, since the callback has already
            // returned when the timer fires.
            QTimer::singleShot(0, &frame, [&frame, viaMenu] {
                if (viaMenu) {
                    frame.findChild<QAction*>(QStringLiteral("Item-3"))->trigger();
                } else {
                    frame.close(); // what the frame's close box does
                }
            });
        };
        EXPECT_EQ(shell::RunProgram(app(), options), 0);
    }
}

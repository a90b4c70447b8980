/*
 * Drives the credit and district lists from the frame's menu through their forms, and compares the
 * rows shown with the records on disk. A test registers with whenShown what to do in the next
 * window, or queues an answer in `messages`, and then presses the button that brings it up; the
 * order matters because the steps run during that press. Records are prepared through a separate
 * ThreadState before the list opens. The select mode is called directly instead, with a caller's
 * ThreadState whose REG record carries the district in and the choice out.
 */
#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "reference/BrowseRegion.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;

namespace {

using Strings = std::vector<std::string>;

using fund::testing::fill;
using fund::testing::press;
using fund::testing::settle;
using fund::testing::typeText;
using fund::testing::whenShown;

// Types into a form's field and presses the button named `button`.
void fillAndPress(QWidget* form, const char* field, const QString& text, const char* button) {
    fill(form, field, text);
    press(form, button);
}

class ReferenceWindows : public fund::testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        openFrame({900, 700});
    }

    // Finds the window by object name after the menu action has settled. Null means that the
    // action opened no window of that name.
    BrowseWindow* openFromMenu(FrameItem item, const QString& name) {
        frame->action(item)->trigger();
        settle();
        return frame->findChild<BrowseWindow*>(name);
    }

    // Gives the rows loaded on the current page, not the whole file: a list longer than the window
    // yields just the part that fits. Rows count from 1.
    static Strings rows(BrowseWindow* window) {
        Strings out;
        const int count = window->engine().page().count();
        for (int row = 1; row <= count; ++row) {
            out.push_back(window->listBox()->cellText(row, 0).toStdString());
        }
        return out;
    }
    static std::string highlighted(BrowseWindow* window) {
        const int row = window->listBox()->highlightedRow();
        return row > 0 ? window->listBox()->cellText(row, 0).toStdString() : std::string();
    }
    // Clicks with the mouse, so hidden or disabled buttons are not worked around. Being a class
    // member, this hides the free press() inside the test bodies; forms are therefore handled
    // through fillAndPress() or by a direct mouse click.
    static void press(BrowseWindow* window, const char* label) {
        auto* button = window->findChild<ui::PushButton*>(QString::fromUtf8(label));
        ASSERT_NE(button, nullptr) << label;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The districts on disk, read by another per-thread state.
    Strings regionsOnDisk() {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::Procedure::BrowseRegion);
        Strings out;
        driver::File& file = reader.file(FileId::Region);
        file.setKeyOrder(store::Region::REG_KEY);
        // The first next() after setting the key order starts at the beginning, and the loop ends
        // at the call that leaves an error, as it does past the last record.
        for (file.next(); reader.error().ok(); file.next()) {
            out.push_back(reader.REG.REGION.utf8());
        }
        return out;
    }
    void addRegions(const Strings& names) {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::UpdateRegion);
        for (const auto& name : names) {
            writer.REG.clear();
            ASSERT_TRUE(writer.REG.REGION.setUtf8(name));
            writer.file(FileId::Region).add();
        }
    }
};

TEST_F(ReferenceWindows, CreditAmountsAreAddedChangedAndDeletedAfterAQuestionNamingTheAmount) {
    BrowseWindow* window = openFromMenu(FrameItem::Kredit, QStringLiteral("BrowseKredit"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Кредит"));
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("SELECT:2"))->isVisible());
    EXPECT_TRUE(rows(window).empty());
    // With no row to work on, Change must be disabled; it is checked again as enabled once records
    // exist.
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("CHANGE:3"))->isEnabled());

    QString title;
    for (const char* amount : {"500000", "1200000"}) {
        // Registered anew on each turn, because each press of INSERT:3 opens a new form.
        whenShown(QStringLiteral("UpdateKredit"), [&title, amount](QWidget* form) {
            title = form->windowTitle();
            fillAndPress(form, "KRE:KREDIT", QString::fromUtf8(amount), "OK");
        });
        press(window, "INSERT:3");
    }
    EXPECT_EQ(title, QStringLiteral("Добавить запись"));
    // The amounts are ordered as numbers; as text, 1200000 would come before 500000. The highlight
    // checked next goes to the record just added.
    EXPECT_EQ(rows(window), (Strings{"500000", "1200000"}));
    EXPECT_EQ(highlighted(window), "1200000");
    EXPECT_TRUE(window->findChild<ui::PushButton*>(QStringLiteral("CHANGE:3"))->isEnabled());

    // Up goes back to 500000. Changing it to 2000000 moves it from the first place to the last,
    // and the highlight has to follow the record and not stay on the row.
    QTest::keyClick(window->listBox(), Qt::Key_Up);
    settle();
    whenShown(QStringLiteral("UpdateKredit"), [&title](QWidget* form) {
        title = form->windowTitle();
        fillAndPress(form, "KRE:KREDIT", QStringLiteral("2000000"), "OK");
    });
    press(window, "CHANGE:3");
    EXPECT_EQ(title, QStringLiteral("Изменить запись"));
    EXPECT_EQ(rows(window), (Strings{"1200000", "2000000"}));
    EXPECT_EQ(highlighted(window), "2000000");

    messages.answer(ui::Yes);
    press(window, "DELETE:3");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, "Удалить кредит 2000000?");
    EXPECT_EQ(rows(window), (Strings{"1200000"}));

    press(window, "CLOSE");
    // Close must take the list out of the frame's window area as well, not merely hide it.
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
}

TEST_F(ReferenceWindows, DistrictsAreAddedChangedLocatedAndDeletedAfterConfirming) {
    addRegions({"Вахитовский", "Кировский", "Московский", "Советский"});
    BrowseWindow* window = openFromMenu(FrameItem::Region, QStringLiteral("BrowseRegion"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Browse the Region File"));
    EXPECT_EQ(rows(window), (Strings{"Вахитовский", "Кировский", "Московский", "Советский"}));

    QString title;
    whenShown(QStringLiteral("UpdateRegion"), [&title](QWidget* form) {
        title = form->windowTitle();
        // The new name sorts before the four existing ones, so the highlight has to move to the
        // top of the list to show it.
        fillAndPress(form, "REG:REGION", QStringLiteral("Авиастроительный"), "OK");
    });
    press(window, "INSERT:3");
    EXPECT_EQ(title, QStringLiteral("Adding a Region Record"));
    EXPECT_EQ(highlighted(window), "Авиастроительный");

    typeText(window->listBox(), QStringLiteral("М")); // the locator
    settle();
    EXPECT_EQ(highlighted(window), "Московский");

    // Works on the district the locator has just found, so the new name replaces that one; it is
    // therefore missing from the final list along with the deleted one.
    whenShown(QStringLiteral("UpdateRegion"), [&title](QWidget* form) {
        title = form->windowTitle();
        fillAndPress(form, "REG:REGION", QStringLiteral("Ново-Савиновский"), "OK");
    });
    press(window, "CHANGE:3");
    EXPECT_EQ(title, QStringLiteral("Changing a Region Record"));
    EXPECT_EQ(highlighted(window), "Ново-Савиновский");

    // This question is confirmed with Ok, whereas the credit list's question takes Yes. The
    // renamed district is still highlighted and is the one deleted.
    messages.answer(ui::Ok);
    press(window, "DELETE:3");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().title, "Confirm Delete");
    EXPECT_EQ(regionsOnDisk(), (Strings{"Авиастроительный", "Вахитовский", "Кировский", "Советский"}));
    EXPECT_EQ(rows(window), regionsOnDisk());
}

TEST_F(ReferenceWindows, EnlargingTheWindowFillsThePageWithTheRowsThatNowFit) {
    Strings names;
    // Numbers from 10 to 69 have two digits each, so text order equals number order, and 60 rows
    // are more than the first window can show.
    for (int n = 10; n < 70; ++n) {
        names.push_back("Район " + std::to_string(n));
    }
    addRegions(names);
    BrowseWindow* window = openFromMenu(FrameItem::Region, QStringLiteral("BrowseRegion"));
    ASSERT_NE(window, nullptr);
    const std::size_t before = rows(window).size();
    // If the whole file fitted from the start, the page could not grow and the comparison below
    // would prove nothing.
    ASSERT_LT(before, names.size());
    // The list sits inside a parent window within the frame, and it is that parent which has to be
    // maximised.
    window->parentWidget()->showMaximized();
    settle();
    const std::size_t after = rows(window).size();
    EXPECT_GT(after, before);
    EXPECT_EQ(static_cast<int>(after), window->listBox()->rowsThatFit());
}

TEST_F(ReferenceWindows, DistrictFormRecallsTheLastSavedDistrictWithItsDittoKey) {
    addRegions({"Вахитовский"});
    BrowseWindow* window = openFromMenu(FrameItem::Region, QStringLiteral("BrowseRegion"));
    ASSERT_NE(window, nullptr);
    // Saving a first district is what gives the ditto key in the next form something to recall.
    whenShown(QStringLiteral("UpdateRegion"),
              [](QWidget* form) { fillAndPress(form, "REG:REGION", QStringLiteral("Кировский"), "OK"); });
    press(window, "INSERT:3");

    QString recalled;
    whenShown(QStringLiteral("UpdateRegion"), [&recalled](QWidget* form) {
        auto* entry = form->findChild<ui::EntryField*>(QStringLiteral("REG:REGION"));
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Apostrophe, Qt::ControlModifier); // Ctrl+'
        recalled = entry->text().trimmed();
        // Cancelling after the recall keeps the recalled name from being added a second time, so
        // the file ends with two districts.
        QTest::mouseClick(form->findChild<ui::PushButton*>(QStringLiteral("CANCEL")), Qt::LeftButton);
    });
    press(window, "INSERT:3");
    EXPECT_EQ(recalled, QStringLiteral("Кировский"));
    EXPECT_EQ(regionsOnDisk(), (Strings{"Вахитовский", "Кировский"}));
}

TEST_F(ReferenceWindows, SelectModePicksADistrictOrCancels) {
    addRegions({"Вахитовский", "Кировский", "Московский", "Советский"});
    store::ThreadState caller(dir.path()); // the thread of the form that looks a district up
    int picked = 0;

    // opens on the first district after the one the caller holds; Down, then Select
    ASSERT_TRUE(caller.REG.REGION.setUtf8("Лесной"));
    // SelectRegion() returns when the list has closed, so what happens in the list must be
    // registered beforehand. The caller's district is not in the file; it falls between the second
    // and third names, and the list opens on the third.
    whenShown(QStringLiteral("BrowseRegion"), [](QWidget* w) {
        auto* window = static_cast<BrowseWindow*>(w);
        settle();
        EXPECT_EQ(highlighted(window), "Московский");
        auto* select = window->findChild<ui::PushButton*>(QStringLiteral("SELECT:2"));
        EXPECT_TRUE(select->isVisible());
        EXPECT_TRUE(select->isDefault());
        QTest::keyClick(window->listBox(), Qt::Key_Down);
        settle();
        QTest::mouseClick(select, Qt::LeftButton);
    });
    // The result comes back twice, as the return value and in CallResponse, and the chosen record
    // is left in the caller's REG buffer.
    picked = reference::SelectRegion(caller);
    EXPECT_EQ(picked, store::RequestCompleted);
    EXPECT_EQ(caller.CallResponse, store::RequestCompleted);
    EXPECT_EQ(caller.REG.REGION.utf8(), "Советский");

    // a double click picks too
    ASSERT_TRUE(caller.REG.REGION.setUtf8("Кировский"));
    whenShown(QStringLiteral("BrowseRegion"), [](QWidget* w) {
        auto* window = static_cast<BrowseWindow*>(w);
        settle();
        // The list opens on the district the caller holds, so a double click on the highlighted
        // row picks that same one. The click goes to the viewport because row rectangles are given
        // in its coordinates.
        ui::ListBox* list = window->listBox();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->rowRect(list->highlightedRow()).center());
    });
    EXPECT_EQ(reference::SelectRegion(caller), store::RequestCompleted);
    EXPECT_EQ(caller.REG.REGION.utf8(), "Кировский");

    // Close cancels the pick
    ASSERT_TRUE(caller.REG.REGION.setUtf8(""));
    whenShown(QStringLiteral("BrowseRegion"), [](QWidget* w) {
        settle();
        QTest::mouseClick(w->findChild<ui::PushButton*>(QStringLiteral("CLOSE")), Qt::LeftButton);
    });
    EXPECT_EQ(reference::SelectRegion(caller), store::RequestCancelled);
    EXPECT_EQ(caller.CallResponse, store::RequestCancelled);
    // After a selection, a double click and a cancel, the caller must be left with no open count
    // on the district file.
    EXPECT_EQ(caller.openCount(FileId::Region), 0);
}

TEST_F(ReferenceWindows, DistrictContextMenuUsesEnglishCaptions) {
    addRegions({"Вахитовский"});
    BrowseWindow* window = openFromMenu(FrameItem::Region, QStringLiteral("BrowseRegion"));
    ASSERT_NE(window, nullptr);
    QStringList items;
    // Set up before the right click, since it is the menu opened by that click which fills
    // `items`.
    fund::testing::readNextMenu(items);
    ui::ListBox* list = window->listBox();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(1).center());
    settle();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Insert"), QStringLiteral("&Change"),
                                  QStringLiteral("&Delete"), QStringLiteral("-"), QStringLiteral("~&Select"),
                                  QStringLiteral("-"), QStringLiteral("Сохранить список…")}));
}

} // namespace

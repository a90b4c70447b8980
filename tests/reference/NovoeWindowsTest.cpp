// The new-building list and form on real windows over real data files: the built count
// fills the free count, the texts a form starts with, the district lookup on every move into
// the district, and forms on two windows that keep their texts apart.

#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <array>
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
using Counts = std::array<int, 5>;

using fund::testing::press;
using fund::testing::settle;
using fund::testing::typeText;
using fund::testing::whenShown;

// Fields are found by object name, which is the same label the tests pass, such as "NOV:K4".
// gtest's ASSERT macros need a void function, so a missing field is recorded with EXPECT and the
// null pointer goes back to the caller.
ui::EntryField* entry(QWidget* form, const char* label) {
    auto* e = form->findChild<ui::EntryField*>(QString::fromUtf8(label));
    EXPECT_NE(e, nullptr) << label;
    return e;
}

QString shown(QWidget* form, const char* label) {
    return entry(form, label)->text();
}

// Types into the field and tabs out of it, which accepts it.
void typeAndTab(QWidget* form, const char* label, const QString& text) {
    // The Tab key is sent to the named field itself, not to whatever holds the focus, so the field
    // accepts its text and runs its leaving steps even if the focus was elsewhere.
    fund::testing::fill(form, label, text);
    QTest::keyClick(entry(form, label), Qt::Key_Tab);
}

// A plain copy of one record, used both to write test data and to compare what was saved. In the
// two count arrays index 0 stands for one-room flats and index 4 for five-room ones; `{}` gives
// five zeros.
struct Building {
    std::string name;
    std::string district;
    std::string address;
    int price = 0;
    int floor = 0;
    Counts built{};
    Counts free{};
};

// Gives the tests an open frame and direct access to the data files behind it. Records are written
// and read back through separate ThreadState objects on the same directory, so the checks see what
// reached the disk and not what a window holds in memory.
class NovoeWindows : public fund::testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        openFrame({1000, 700});
    }

    // Returns the window that this call opened. The list windows present beforehand are remembered
    // and skipped, because windows of this kind share one object name and a plain search could
    // return an earlier one. Gives null if no new window appeared.
    BrowseWindow* openNewBuildings() {
        const auto before = frame->findChildren<BrowseWindow*>(QStringLiteral("BrowseNovoe"));
        frame->action(FrameItem::Novoe)->trigger();
        settle();
        for (BrowseWindow* w : frame->findChildren<BrowseWindow*>(QStringLiteral("BrowseNovoe"))) {
            if (!before.contains(w)) {
                return w;
            }
        }
        return nullptr;
    }

    // Writes a record past any open window, so a list opened earlier does not show it until its
    // page is rebuilt. Tests that need the record from the start add it before openNewBuildings().
    void addBuilding(const Building& b) {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::BrowseNovoe);
        // `r` refers to the record buffer of this writer, and add() below stores what that buffer
        // holds. It is cleared first so that fields not set here go out empty.
        store::Novoe& r = writer.NOV;
        r.clear();
        ASSERT_TRUE(r.NASVANIE.setUtf8(b.name));
        ASSERT_TRUE(r.REGION.setUtf8(b.district));
        ASSERT_TRUE(r.ADRES.setUtf8(b.address));
        r.CENAM2 = numbers::Decimal(b.price);
        r.ETAG = static_cast<std::uint8_t>(b.floor);
        // The record numbers its room counts from 1, the arrays from 0: the two-room count is
        // built(2) here and b.built[1] in the array.
        for (int room = 1; room <= 5; ++room) {
            *r.built(room) = static_cast<std::uint8_t>(b.built[room - 1]);
            *r.remaining(room) = static_cast<std::uint8_t>(b.free[room - 1]);
        }
        writer.file(FileId::Novoe).add();
        ASSERT_TRUE(writer.error().ok());
    }
    // One record buffer serves for the whole list of names, so it is cleared before each name is
    // put in. A failed ASSERT leaves this helper only; the calling test goes on.
    void addRegions(const Strings& names) {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::UpdateRegion);
        for (const auto& name : names) {
            writer.REG.clear();
            ASSERT_TRUE(writer.REG.REGION.setUtf8(name));
            writer.file(FileId::Region).add();
        }
    }
    // The buildings on disk, in name and floor order.
    std::vector<Building> buildingsOnDisk() {
        // A fresh reader is made on each call, so a test can call this again after another save
        // and get the new contents.
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::Procedure::BrowseNovoe);
        std::vector<Building> out;
        driver::File& file = reader.file(FileId::Novoe);
        file.setKeyOrder(store::Novoe::NAS_KEY);
        // next() is called once before the first check and again after each record. The loop stops
        // when a call leaves an error, which is how the end of the file shows itself.
        for (file.next(); reader.error().ok(); file.next()) {
            store::Novoe& r = reader.NOV;
            Building b{r.NASVANIE.utf8(),
                       r.REGION.utf8(),
                       r.ADRES.utf8(),
                       static_cast<int>(r.CENAM2.units()),
                       r.ETAG,
                       {},
                       {}};
            for (int room = 1; room <= 5; ++room) {
                b.built[room - 1] = *r.built(room);
                b.free[room - 1] = *r.remaining(room);
            }
            out.push_back(b);
        }
        return out;
    }

    // Row numbers start at 1 and columns at 0. Columns 0 to 4 are name, district, address, price
    // and floor; then come pairs of built and free counts, so for n rooms the built count is in
    // column 3 + 2n and the free one in 4 + 2n. For two rooms that is 7 and 8, and for five rooms
    // 13 and 14, the last of the 15.
    static Strings row(BrowseWindow* window, int number) {
        Strings cells;
        for (int column = 0; column < 15; ++column) {
            cells.push_back(window->listBox()->cellText(number, column).trimmed().toStdString());
        }
        return cells;
    }
    // Reads the first column, so it serves the district list as well as the building list. A row
    // number of 0 or below means that nothing is highlighted and gives an empty string.
    static std::string highlightedName(BrowseWindow* window) {
        const int row = window->listBox()->highlightedRow();
        return row > 0 ? window->listBox()->cellText(row, 0).trimmed().toStdString() : std::string();
    }
};

TEST_F(NovoeWindows, ListsEachFloorOfABuildingOnTwoLinesInNameAndFloorOrder) {
    // The records go in out of order, floor 9 of one building before its floor 2 and another
    // building between them, so the order checked below must come from the key and not from the
    // order of adding.
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 0, 9, {0, 4, 0, 0, 0}, {0, 3, 0, 0, 0}});
    addBuilding(
        {"Дом у парка", "Кировский", "ул. Парковая, 2", 21500, 3, {6, 12, 2, 0, 1}, {5, 12, 0, 0, 1}});
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 0, 2, {}, {}});
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Новое жильё"));
    // The list was opened from the menu and not to pick a building for a form, so its Select
    // button must stay hidden.
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("SELECT:2"))->isVisible());
    ASSERT_EQ(window->engine().page().count(), 3);
    EXPECT_EQ(row(window, 1), (Strings{"Дом у парка", "Кировский", "ул. Парковая, 2", "21500", "3", "6", "5",
                                       "12", "12", "2", "0", "0", "0", "1", "1"}));
    EXPECT_EQ(row(window, 2)[4], "2"); // the floors of one building in order
    EXPECT_EQ(row(window, 3)[4], "9");
    EXPECT_EQ(row(window, 3)[3], ""); // no price shows blank
    ui::ListBox* list = window->listBox();
    EXPECT_EQ(list->entryHeight(), 2 * list->lineHeight());

    // The letter typed is lower case while the name starts with a capital, so the locator has to
    // ignore case. Two rows carry that name, and it must stop on the first of them, row 2.
    typeText(list, QStringLiteral("с")); // the locator goes by the name's first letter
    settle();
    EXPECT_EQ(list->highlightedRow(), 2);
    EXPECT_EQ(highlightedName(window), "Солнечный");
}

TEST_F(NovoeWindows, DeletingAFloorAsksNamingTheBuildingAndFloorAndNoKeepsIt) {
    // Both floors have zero counts, so nothing is booked and the question must come in its short
    // form.
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 0, 2, {}, {}});
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 0, 9, {}, {}});
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    auto* deleteButton = window->findChild<ui::PushButton*>(QStringLiteral("DELETE:3"));
    // No answer has been queued, so the question gets the default one, which must leave both rows
    // in place. The highlight is on the first row, floor 2, as the text of the question confirms.
    deleteButton->click(); // the default answer
    settle();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, "Удалить дом «Солнечный», этаж 2?");
    EXPECT_EQ(window->engine().page().count(), 2);

    // The answer is queued before the click because the question is asked during it. It serves for
    // one question: the third deletion below gets the default answer again and its record stays.
    messages.answer(ui::Yes);
    deleteButton->click();
    settle();
    ASSERT_EQ(window->engine().page().count(), 1);
    EXPECT_EQ(row(window, 1)[4], "9");

    // a floor with apartments taken off its built counts says how many are booked
    addBuilding({"Тихий", "Советский", "ул. Тихая, 1", 0, 3, {0, 4, 0, 2, 0}, {0, 1, 0, 2, 0}});
    // The record was added behind the window's back, so the page has to be read again before End
    // can reach it. The new name sorts after the other one and is therefore the last row.
    window->engine().RebuildPage(engines::RebuildMode::FromPage);
    settle();
    QTest::keyClick(window->listBox(), Qt::Key_End);
    settle();
    deleteButton->click();
    settle();
    // The list of shown messages keeps growing through the test: two questions about floor 2 and
    // now this one. The booked number is the sum of built minus free: (4 - 1) for two rooms plus
    // (2 - 2) for four rooms gives 3.
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(
        messages.shown().back().text,
        "Удалить дом «Тихий», этаж 3? Забронировано квартир: 3 — их клиентам вернуть бронь будет некуда.");
    EXPECT_EQ(window->engine().page().count(), 2);
}

// Passing a built count again without changing it must not overwrite a free count entered by hand,
// whether the field is left with Tab or with Enter.
TEST_F(NovoeWindows, TheFormStoresTheFreeCountsItShows) {
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    // The steps are registered before INSERT:3 is pressed, because they work on the form which
    // that press opens. The checks of the file come after the form has closed.
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        fund::testing::fill(form, "NASVANIEG", QStringLiteral("Заречный"));
        typeAndTab(form, "NOV:K4", QStringLiteral("8"));
        typeAndTab(form, "NOV:KO4", QStringLiteral("7")); // by hand, then Tab passes the built count
        typeAndTab(form, "NOV:K5", QStringLiteral("4"));
        typeAndTab(form, "NOV:KO5", QStringLiteral("3"));
        // Typing 8 over 8 is no change, so the 7 in NOV:KO4 has to survive. If the built count
        // were copied again, the file would hold 8 free four-room flats.
        typeAndTab(form, "NOV:K4", QStringLiteral("8"));
        entry(form, "NOV:K5")->setFocus(); // Enter in the unchanged five-room built count
        // Enter is what saves this form; OK is not pressed. NOV:K5 still holds 4, and the free
        // count stored for five rooms must remain 3.
        QTest::keyClick(entry(form, "NOV:K5"), Qt::Key_Return);
        settle();
    });
    press(window, "INSERT:3");
    settle();
    ASSERT_EQ(buildingsOnDisk().size(), 1u);
    EXPECT_EQ(buildingsOnDisk()[0].free, (Counts{0, 0, 0, 7, 3}));
    EXPECT_EQ(buildingsOnDisk()[0].built, (Counts{0, 0, 0, 8, 4}));
}

TEST_F(NovoeWindows, AFreeCountAboveTheBuiltCountIsRefusedWithItsReason) {
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    // The handler keeps its findings in these variables, and they are checked after the form has
    // closed. That way a failed check cannot leave the handler before it has corrected the count
    // and saved.
    QString reason;
    QString kept;
    bool openAfterOk = false;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        fund::testing::fill(form, "NASVANIEG", QStringLiteral("Заречный"));
        typeAndTab(form, "NOV:K2", QStringLiteral("3"));
        // With 3 flats built, 4 free ones are refused as soon as Tab leaves the field. The refusal
        // shows its reason in the form and leaves the typed 4 in place to be corrected.
        typeAndTab(form, "NOV:KO2", QStringLiteral("4"));
        settle();
        reason = form->findChild<QLabel*>(QStringLiteral("REFUSAL"))->text();
        kept = entry(form, "NOV:KO2")->text().trimmed();
        // If OK closed the form by mistake, it might be destroyed by the time of the check. The
        // QPointer then turns null, and neither isVisible() nor the steps below touch a dead
        // widget.
        QPointer<QWidget> guard(form);
        press(form, "OK"); // the save refuses it again
        settle();
        openAfterOk = guard && form->isVisible();
        if (guard) {
            // Once the count is lowered to 2, within the 3 built, the same form accepts it and OK
            // saves. An earlier refusal must not block a later save.
            typeAndTab(form, "NOV:KO2", QStringLiteral("2"));
            press(form, "OK");
        }
    });
    press(window, "INSERT:3");
    settle();
    EXPECT_TRUE(reason.contains(QStringLiteral("Остаток 2-комнатных квартир 4 больше построенных 3")))
        << reason.toStdString();
    EXPECT_EQ(kept, QStringLiteral("4"));
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(buildingsOnDisk().size(), 1u);
    EXPECT_EQ(buildingsOnDisk()[0].free, (Counts{0, 2, 0, 0, 0}));
    EXPECT_EQ(buildingsOnDisk()[0].built, (Counts{0, 3, 0, 0, 0}));
}

// The form is one page: no tab of its own, each caption beside its field, and each room
// count's heading over its own column.
TEST_F(NovoeWindows, TheFormShowsNoTabAndItsCaptionsBesideTheirFields) {
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->findChild<ui::Sheet*>()->isVisible()) << "the list has a single order";
    bool tabShown = true;
    // Misplaced labels are collected by name instead of being asserted on the spot, so the handler
    // runs on to CANCEL and a failure lists the whole set at once.
    std::vector<std::string> misplaced;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        auto* sheet = form->findChild<ui::Sheet*>();
        tabShown = sheet->tabBar()->isVisible();
        // Fields and captions may have different parents, so their rectangles are brought into the
        // form's coordinates before they are compared.
        const auto rectOf = [form](const QWidget* w) {
            return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
        };
        for (const char* label :
             {"NASVANIEG", "REGIONG", "ADRESG", "CENAM2G", "NOV:ETAG", "NOV:K1", "NOV:KO1"}) {
            const QRect field = rectOf(entry(form, label));
            const auto* caption =
                form->findChild<QLabel*>(QString::fromUtf8(label) + QStringLiteral(":PROMPT"));
            const QRect text = caption == nullptr ? QRect() : rectOf(caption);
            // A caption is in place when it ends left of its field and its vertical middle lies
            // within the field's height. QRect::right() is the last pixel inside, so a caption 100
            // pixels wide at x = 0 has right() 99 and may touch a field that starts at 100. A
            // missing caption counts as misplaced.
            if (caption == nullptr || text.right() >= field.left() || text.center().y() < field.top() ||
                text.center().y() > field.bottom()) {
                misplaced.push_back(label);
            }
        }
        for (int room = 1; room <= 5; ++room) {
            const QRect field = rectOf(entry(form, ("NOV:K" + std::to_string(room)).c_str()));
            const auto* heading = form->findChild<QLabel*>(QStringLiteral("ROOMS:HEADING:%1").arg(room));
            const QRect text = heading == nullptr ? QRect() : rectOf(heading);
            // A heading must lie above the built count of its room number, with its horizontal
            // middle within that field's width. The isNull case comes first because `text` is then
            // an empty rectangle that says nothing about position.
            if (heading == nullptr || text.bottom() > field.top() || text.center().x() < field.left() ||
                text.center().x() > field.right()) {
                misplaced.push_back("heading " + std::to_string(room));
            }
        }
        press(form, "CANCEL");
    });
    press(window, "INSERT:3");
    settle();
    EXPECT_FALSE(tabShown);
    EXPECT_EQ(misplaced, std::vector<std::string>{});
}

TEST_F(NovoeWindows, ABuiltCountFillsTheFreeCountUntilTheFreeCountIsEditedByHand) {
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    QString title;
    QString freeAfterBuilt;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        title = form->windowTitle();
        fund::testing::fill(form, "NASVANIEG", QStringLiteral("Заречный"));
        // Tab out of the built count copies 12 into the empty free count. The value is read at
        // once, since the next line replaces it with 10.
        typeAndTab(form, "NOV:K3", QStringLiteral("12"));
        freeAfterBuilt = shown(form, "NOV:KO3");
        typeAndTab(form, "NOV:KO3", QStringLiteral("10"));
        // the four-room built count comes after the free counts in the window
        typeAndTab(form, "NOV:K4", QStringLiteral("7"));
        typeAndTab(form, "NOV:KO4", QStringLiteral("5"));
        press(form, "OK");
    });
    press(window, "INSERT:3");
    settle();
    EXPECT_EQ(title, QStringLiteral("Добавить запись"));
    EXPECT_EQ(freeAfterBuilt, QStringLiteral("12"));
    ASSERT_EQ(buildingsOnDisk().size(), 1u);
    EXPECT_EQ(buildingsOnDisk()[0].built, (Counts{0, 0, 12, 7, 0}));
    EXPECT_EQ(buildingsOnDisk()[0].free, (Counts{0, 0, 10, 5, 0})); // OK's pass copies nothing again

    // a built count changed fills the free count again; one passed over unchanged does not
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        // The same record is changed here. Going from 12 to 14 counts as a change and replaces the
        // 10 entered by hand, while 7 typed over 7 leaves the 5 alone, which gives free counts of
        // 14 and 5.
        title = form->windowTitle();
        typeAndTab(form, "NOV:K3", QStringLiteral("14"));
        typeAndTab(form, "NOV:K4", QStringLiteral("7"));
        press(form, "OK");
    });
    press(window, "CHANGE:3");
    settle();
    EXPECT_EQ(title, QStringLiteral("Изменить запись"));
    EXPECT_EQ(buildingsOnDisk()[0].free, (Counts{0, 0, 14, 5, 0}));

    // the ditto key recalls the last saved counts, not the texts
    QString recalled;
    // Ctrl+' in a new form's empty field brings back the value from the last save, here the 14
    // just stored. The form is then cancelled, so the file must still hold one record.
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        ui::EntryField* built = entry(form, "NOV:K3");
        built->setFocus();
        QTest::keyClick(built, Qt::Key_Apostrophe, Qt::ControlModifier);
        recalled = built->text();
        press(form, "CANCEL");
    });
    press(window, "INSERT:3");
    settle();
    EXPECT_EQ(recalled, QStringLiteral("14"));
    EXPECT_EQ(buildingsOnDisk().size(), 1u);
}

// A form opened for a change leaves its name, district, address and price behind for the next new
// record, even when that change is cancelled. The floor and the room counts are not carried over.
TEST_F(NovoeWindows, AddingRightAfterChangingAnotherStartsWithThatBuildingsTexts) {
    addBuilding({"Дом у парка", "Кировский", "ул. Парковая, 2", 21500, 3, {}, {}});
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 18000, 9, {0, 4, 0, 0, 0}, {0, 3, 0, 0, 0}});
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    // Moves the highlight from the first building to the second, so the texts found in the new
    // form can be told from those of the row the list opened on.
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();

    // The four fields whose contents pass from one form to the next, read in the same order as
    // `sunny` below lists them.
    const auto texts = [](QWidget* form) {
        return QStringList{shown(form, "NASVANIEG"), shown(form, "REGIONG"), shown(form, "ADRESG"),
                           shown(form, "CENAM2G")};
    };
    const QStringList sunny{QStringLiteral("Солнечный"), QStringLiteral("Советский"),
                            QStringLiteral("ул. Гвардейская, 5"), QStringLiteral("18000")};
    QStringList inChange;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        inChange = texts(form);
        press(form, "CANCEL");
    });
    press(window, "CHANGE:3");
    settle();
    EXPECT_EQ(inChange, sunny);

    QStringList inInsert;
    QString floor;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        inInsert = texts(form);
        floor = shown(form, "NOV:ETAG");
        fund::testing::fill(form, "NOV:ETAG", QStringLiteral("10"));
        press(form, "OK");
    });
    press(window, "INSERT:3");
    settle();
    EXPECT_EQ(inInsert, sunny);
    EXPECT_EQ(floor, QString()); // the record itself starts empty
    const std::vector<Building> onDisk = buildingsOnDisk();
    ASSERT_EQ(onDisk.size(), 3u);
    // Index 2 is the new record: within one name the floors are ordered as numbers, so 10 follows
    // 9, where text order would put it first.
    EXPECT_EQ(onDisk[2].name, "Солнечный");
    EXPECT_EQ(onDisk[2].address, "ул. Гвардейская, 5");
    EXPECT_EQ(onDisk[2].price, 18000);
    EXPECT_EQ(onDisk[2].floor, 10);
    // The building that was changed has four two-room flats, yet the new record must hold zeros:
    // its counts do not come along with the texts.
    EXPECT_EQ(onDisk[2].built, (Counts{}));
}

TEST_F(NovoeWindows, TabbingIntoTheDistrictOpensTheDistrictListEveryTime) {
    addRegions({"Вахитовский", "Кировский", "Московский"});
    addBuilding({"Дом у парка", "Кировский", "ул. Парковая, 2", 21500, 3, {}, {}});
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    int lookups = 0;
    std::string openedOn;
    QString afterCancel;
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* form) {
        // The focus is put on the name without a Tab, so the Tab below is the first move into the
        // district that counts.
        entry(form, "NASVANIEG")->setFocus(Qt::OtherFocusReason);
        // This handler is set from inside the form's own handler, before the Tab that opens the
        // list. Closing the list without a choice must leave the district as it was.
        whenShown(QStringLiteral("BrowseRegion"), [&](QWidget* list) {
            ++lookups;
            openedOn = highlightedName(static_cast<BrowseWindow*>(list));
            press(list, "CLOSE");
        });
        QTest::keyClick(entry(form, "NASVANIEG"), Qt::Key_Tab);
        settle();
        afterCancel = shown(form, "REGIONG");

        QApplication::setActiveWindow(form); // back from the list, as a window manager would
        settle();
        // Steps back out of the district so that the next Tab enters it anew. The field already
        // holds a valid district by then, and the list must open all the same.
        QTest::keyClick(entry(form, "REGIONG"), Qt::Key_Backtab);
        whenShown(QStringLiteral("BrowseRegion"), [&](QWidget* list) {
            ++lookups;
            // The list opens on the form's district, so one step down reaches the next name in key
            // order, and Select puts that one into the form.
            QTest::keyClick(static_cast<BrowseWindow*>(list)->listBox(), Qt::Key_Down);
            settle();
            press(list, "SELECT:2");
        });
        QTest::keyClick(entry(form, "NASVANIEG"), Qt::Key_Tab);
        settle();
        press(form, "OK");
    });
    press(window, "CHANGE:3");
    settle();
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(openedOn, "Кировский"); // the list opens on the district shown
    EXPECT_EQ(afterCancel, QStringLiteral("Кировский"));
    ASSERT_EQ(buildingsOnDisk().size(), 1u);
    EXPECT_EQ(buildingsOnDisk()[0].district, "Московский");
    EXPECT_EQ(buildingsOnDisk()[0].name, "Дом у парка");
}

TEST_F(NovoeWindows, ChangingOnlyTheFloorRewritesTheRecordWithItsTexts) {
    addBuilding({"Дом у парка", "Кировский", "ул. Парковая, 2", 21500, 3, {6, 0, 0, 0, 0}, {5, 0, 0, 0, 0}});
    // texts left by some earlier form, which a change must not take
    store::setNewBuildingTexts({});
    BrowseWindow* window = openNewBuildings();
    ASSERT_NE(window, nullptr);
    whenShown(QStringLiteral("UpdateNovoe"), [](QWidget* form) {
        // The floor is the one field touched. The other texts have to come from the record itself,
        // since the shared ones were emptied above.
        fund::testing::fill(form, "NOV:ETAG", QStringLiteral("4"));
        press(form, "OK");
    });
    press(window, "CHANGE:3");
    settle();
    const std::vector<Building> onDisk = buildingsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].name, "Дом у парка");
    EXPECT_EQ(onDisk[0].district, "Кировский");
    EXPECT_EQ(onDisk[0].address, "ул. Парковая, 2");
    EXPECT_EQ(onDisk[0].price, 21500);
    EXPECT_EQ(onDisk[0].floor, 4);
    // Five of six flats are free, and OK must not copy the built 6 over the 5.
    EXPECT_EQ(onDisk[0].free, (Counts{5, 0, 0, 0, 0}));
    EXPECT_EQ(row(window, 1)[4], "4");
    // Saving a change also leaves the form's texts in the shared store, replacing the empty ones
    // set at the start.
    EXPECT_EQ(store::newBuildingTexts().NASVANIEG.utf8(), "Дом у парка");
}

TEST_F(NovoeWindows, FormsOpenOnTwoWindowsKeepTheirOwnTexts) {
    addBuilding({"Дом у парка", "Кировский", "ул. Парковая, 2", 21500, 3, {}, {}});
    addBuilding({"Солнечный", "Советский", "ул. Гвардейская, 5", 18000, 9, {}, {}});
    // Two list windows over the same files. Moving the second one down a row makes each form work
    // on a building of its own.
    BrowseWindow* first = openNewBuildings();
    BrowseWindow* second = openNewBuildings();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QTest::keyClick(second->listBox(), Qt::Key_Down);
    settle();

    QString firstShowsAfterwards;
    // Both forms bear the name UpdateNovoe, so the inner handler is told to pass over the first
    // one; otherwise it could rename the wrong building.
    whenShown(QStringLiteral("UpdateNovoe"), [&](QWidget* firstForm) {
        // meanwhile the other window renames its building
        whenShown(QStringLiteral("UpdateNovoe"),
                  [](QWidget* secondForm) {
                      fund::testing::fill(secondForm, "NASVANIEG", QStringLiteral("Солнечный-2"));
                      press(secondForm, "OK");
                  },
                  {.except = firstForm});
        // Change is started through the second window's engine while the first form's handler is
        // still running, so both forms are open at once. By the time the next lines run, the
        // second has been saved.
        second->engine().accepted(engines::ListButton::Change);
        settle();
        firstShowsAfterwards = shown(firstForm, "NASVANIEG");
        fund::testing::fill(firstForm, "NOV:ETAG", QStringLiteral("4"));
        press(firstForm, "OK");
    });
    press(first, "CHANGE:3");
    settle();
    EXPECT_EQ(firstShowsAfterwards, QStringLiteral("Дом у парка"));
    const std::vector<Building> onDisk = buildingsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[0].name, "Дом у парка");
    EXPECT_EQ(onDisk[0].floor, 4);
    EXPECT_EQ(onDisk[1].name, "Солнечный-2");
    EXPECT_EQ(store::newBuildingTexts().NASVANIEG.utf8(), "Дом у парка"); // the last form to close
}

} // namespace

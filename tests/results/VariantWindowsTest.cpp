// The variant selection window and its forms for real on the offscreen platform, over
// real data files: open from the menu, click and type, answer boxes and the contract's
// preview, then read the files back.

#include "BookingFixture.h"
#include "ChildProcess.h"
#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/FormEngine.h"
#include "platform/driver/File.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "reports/PreviewWindow.h"
#include "results/Booking.h"
#include "results/SelectVariants.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using results::SelectVariants;
using shell::FrameItem;
using Counts = std::vector<int>;
using Strings = std::vector<std::string>;

namespace {

using fund::testing::fill;
using fund::testing::press;
using fund::testing::readNextMenu;
using fund::testing::settle;
using fund::testing::typeText;
using fund::testing::whenShown;

// Finds a list box by object name; null when the window has none of that name.
ui::ListBox* list(QWidget* window, const char* label) {
    return window->findChild<ui::ListBox*>(QString::fromUtf8(label));
}

// What a column shows, row by row; every row of these lists has a first column.
Strings column(ui::ListBox* box, int column) {
    // Reads down from row 1 until the first column is empty, so it needs no row count, but it sees
    // only the rows the box currently holds. Columns count from 0.
    Strings out;
    for (int row = 1; !box->cellText(row, 0).isEmpty(); ++row) {
        out.push_back(box->cellText(row, column).toStdString());
    }
    return out;
}

// The row's rectangle is in the coordinates of the viewport, so the click is sent there and not to
// the box itself. Settling afterwards lets whatever depends on the highlight catch up.
void clickRow(ui::ListBox* box, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(box->viewport(), button, {}, box->rowRect(row).center());
    settle();
}

// Answers every contract preview with Exit, counting them.
class PreviewAnswers {
public:
    // Polls while the test is stuck inside a button press, so a preview that blocks its caller is
    // still closed. Tests read count afterwards to learn how many contracts were shown.
    PreviewAnswers() {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = dynamic_cast<reports::PreviewWindow*>(w);
                if (preview != nullptr && preview->isVisible() && !preview->property("answered").toBool()) {
                    // Marked before exitPreview() runs: the timer may fire again while the preview
                    // is still closing, and without the mark it would be counted twice.
                    preview->setProperty("answered", true);
                    ++count;
                    preview->exitPreview();
                }
            }
        });
        m_timer.start(5);
    }
    int count = 0;

private:
    QTimer m_timer;
};

class VariantWindows : public fund::testing::FrameTest {
protected:
    // Built from dir, which belongs to the base class and so exists before the members here.
    fund::testing::BookingData data{dir.path()};
    PreviewAnswers previews;
    void SetUp() override {
        FrameTest::SetUp();
        openFrame({1200, 800});
    }

    // The cast gives null both when no dialog of this name exists and when it is of another class.
    // The tests assert on the result before they use it.
    SelectVariants* open() {
        frame->action(FrameItem::Variants)->trigger();
        settle();
        auto* window =
            dynamic_cast<SelectVariants*>(frame->findChild<QDialog*>(QStringLiteral("SelectVariants")));
        if (window != nullptr) {
            // at its designed size the client list shows a few clients only; give it room
            window->parentWidget()->resize(1100, 600);
            settle();
        }
        return window;
    }
    // A hidden dialog would still be found, so false means that the window is really gone from the
    // frame and not just closed to the eye.
    bool windowOpen() const {
        return frame->findChild<QDialog*>(QStringLiteral("SelectVariants")) != nullptr;
    }

    static Strings clients(SelectVariants* w) { return column(list(w, "BROWSE:1"), 0); }
    static Strings variants(SelectVariants* w) { return column(list(w, "LIST"), 0); }
    static ui::PushButton* button(QWidget* w, const char* label) {
        return w->findChild<ui::PushButton*>(QString::fromUtf8(label));
    }
    // Picks the client row by its number, as the operator clicks it.
    static void selectClient(SelectVariants* w, const std::string& num) {
        // Looks the number up in the first column and turns the index into a row counted from 1:
        // client "3" in the rows 1, 3, 4 has index 1 and is clicked in row 2. The client must be
        // among the rows on screen.
        const Strings rows = clients(w);
        const auto it = std::find(rows.begin(), rows.end(), num);
        ASSERT_NE(it, rows.end()) << num;
        clickRow(list(w, "BROWSE:1"), static_cast<int>(it - rows.begin()) + 1);
    }
};

TEST_F(VariantWindows, ListsTheWaitingClientsBesideTheHighlightedClientsVariants) {
    data.addClient(1, 2, 5, 1, "Антонов");
    data.addClient(2, 2, 5, 0, "Борисов"); // not in the new-housing scheme
    data.addClient(3, 1, 3, 2, "Васильев");
    data.addClient(4, 3, 4, 1, "Григорьев"); // no variants
    data.addVariant(1, "Заречный", 12000, "ул. Речная, 4");
    data.addVariant(3, "Северный", 9000);
    data.addVariant(1, "Южный", 11000);

    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Подбор вариантов"));
    for (const char* hidden : {"SELECT:2", "INSERT:3", "DELETE:3"}) {
        EXPECT_FALSE(button(w, hidden)->isVisible()) << hidden;
    }
    EXPECT_EQ(button(w, "CHANGE:3")->text(), QStringLiteral("&Выбрать вариант для клиента"));
    EXPECT_TRUE(button(w, "BUTTON7")->isEnabled()) << "the first NewSelection enables it";
    // Client 2 has state 0 and is left out, while client 3 with state 2 stays: clients who are
    // already booked remain in the list.
    EXPECT_EQ(clients(w), (Strings{"1", "3", "4"}));
    EXPECT_EQ(column(list(w, "BROWSE:1"), 1), (Strings{"Антонов", "Васильев", "Григорьев"}));
    // The first client is highlighted on opening, so the variant list is filled without a click.
    // The variant of client 3, added between these two, does not appear.
    EXPECT_EQ(variants(w), (Strings{"Заречный", "Южный"}));
    EXPECT_EQ(column(list(w, "LIST"), 1), (Strings{"ул. Речная, 4", ""}));
    EXPECT_EQ(w->clientChoice().NASVANIE.utf8(), "Заречный");

    selectClient(w, "3");
    EXPECT_EQ(variants(w), (Strings{"Северный"}));
    EXPECT_EQ(w->clientChoice().NUM.value(), numbers::Decimal(3));
    // NOW is the state the client was added with; the choice carries it along with the number and
    // the building's name.
    EXPECT_EQ(w->clientChoice().NOW, 2);
    EXPECT_EQ(w->clientChoice().NASVANIE.utf8(), "Северный");
    selectClient(w, "4");
    EXPECT_TRUE(variants(w).empty());
    // A client without variants must empty the captured name. If the last one stayed, the next
    // press of BUTTON7 would work with the building of client 3.
    EXPECT_TRUE(w->clientChoice().NASVANIE.isBlank());
    press(w, "BUTTON7"); // a contract without a building, and nothing booked
    EXPECT_EQ(previews.count, 1);
    EXPECT_EQ(data.clientState(4), 1);

    QStringList items;
    // Armed before the right click, since the menu may hold the click until it is closed.
    readNextMenu(items);
    clickRow(list(w, "BROWSE:1"), 1, Qt::RightButton);
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Insert"), QStringLiteral("&Выбрать вариант для клиента"),
                                  QStringLiteral("&Delete"), QStringLiteral("-"), QStringLiteral("~&Select"),
                                  QStringLiteral("-"), QStringLiteral("Сохранить список…")}));
    items.clear();
    readNextMenu(items);
    clickRow(list(w, "LIST"), 1, Qt::RightButton);
    // That no menu appears can only be shown by waiting. The items were cleared first, so the
    // entries of the client list's menu cannot be mistaken for new ones.
    QTest::qWait(600);
    EXPECT_TRUE(items.isEmpty()) << "the variant list has no menu";

    press(w, "CLOSE");
    EXPECT_FALSE(windowOpen());
}

TEST_F(VariantWindows, AVariantDeletedInTheFormLeavesTheOtherOneToBookAndPrint) {
    data.addClient(1, 2, 5, 1);
    data.addBuilding("Заречный", 5, 2, 4, 3);
    data.addBuilding("Северный", 5, 2, 4, 3);
    data.addVariant(1, "Заречный");
    data.addVariant(1, "Северный");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);

    QString title;
    Strings inForm;
    // The handler is set up before CHANGE:3 is pressed and works the form while that press is
    // still under way, so title and inForm are filled when press() returns.
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        title = form->windowTitle();
        inForm = column(list(form, "BROWSE:2"), 0);
        press(form, "DELETE:3"); // the highlighted first one, after naming it
        press(form, "OK");
    });
    messages.answer(ui::Yes);
    press(w, "CHANGE:3");
    EXPECT_EQ(title, QStringLiteral("Отобрать вариант"));
    EXPECT_EQ(inForm, (Strings{"Заречный", "Северный"}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, "Удалить вариант клиента № 1: дом «Заречный»?");
    EXPECT_EQ(data.variantsOf(1), (Strings{"Северный"}));
    EXPECT_EQ(variants(w), (Strings{"Северный"}));
    EXPECT_EQ(w->clientChoice().NASVANIE.utf8(), "Северный") << "the return captured the remaining one";

    press(w, "BUTTON7");
    EXPECT_EQ(previews.count, 1);
    EXPECT_EQ(store::numg(), numbers::Decimal(1));
    // Both buildings began with 3 free. Only the one named by the remaining variant goes down to
    // 2, and the client moves from state 1 to 2.
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{3}));
    EXPECT_EQ(data.freeCounts("Северный", 2), (Counts{2}));
    EXPECT_EQ(data.clientState(1), 2);

    // a second press needs the row selected again, and then only prints
    EXPECT_FALSE(button(w, "BUTTON7")->isEnabled());
    selectClient(w, "1");
    // Selecting the row again reads the new state. With state 2 the next press prints a second
    // contract but takes no second apartment, so the count stays at 2.
    EXPECT_EQ(w->clientChoice().NOW, 2);
    press(w, "BUTTON7");
    EXPECT_EQ(previews.count, 2);
    EXPECT_EQ(data.freeCounts("Северный", 2), (Counts{2}));
    EXPECT_EQ(data.clientState(1), 2);
}

TEST_F(VariantWindows, TheLastApartmentGoesToTheFirstClientAndTheSecondFindsItSold) {
    data.addClient(1, 2, 5, 1);
    data.addClient(2, 2, 5, 1);
    // The last number is the free count: a single apartment for two clients who both want this
    // building.
    data.addBuilding("Заречный", 5, 2, 4, 1);
    data.addVariant(1, "Заречный");
    data.addVariant(2, "Заречный");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    press(w, "BUTTON7");
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{0}));
    EXPECT_EQ(previews.count, 1);

    selectClient(w, "2");
    press(w, "BUTTON7");
    ASSERT_EQ(messages.shown().size(), 1u);
    // A reference into the recorded messages; the size is asserted first, so front() has something
    // to return.
    const ui::MessageBoxDeclaration& box = messages.shown().front();
    EXPECT_EQ(box.text, "Все квартиры проданы");
    EXPECT_EQ(box.title, "");
    EXPECT_EQ(box.icon, ui::Icon::None);
    EXPECT_EQ(box.buttons, ui::Ok);
    settle();
    EXPECT_FALSE(windowOpen()) << "the window ends at once";
    EXPECT_EQ(previews.count, 1) << "no contract";
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{0}));
    // The refused booking changes nothing for client 2: the state stays 1 and the variant is kept,
    // so another attempt remains possible.
    EXPECT_EQ(data.clientState(2), 1);
    EXPECT_EQ(data.variantsOf(2), (Strings{"Заречный"}));
}

TEST_F(VariantWindows, ReturningABookingRestoresTheCountEvenFromZero) {
    data.addClient(1, 3, 2, 1);
    data.addClient(2, 3, 2, 1);
    data.addBuilding("Заречный", 2, 3, 5, 1);
    data.addVariant(1, "Заречный");
    data.addVariant(2, "Заречный");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    press(w, "BUTTON7");
    // Asserted, because the rest makes sense only from zero: the return must raise the count to 1
    // although the building counted as sold out.
    ASSERT_EQ(data.freeCounts("Заречный", 3), (Counts{0}));
    selectClient(w, "1");
    press(w, "CHANGE:2");
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{1}));
    // Giving the apartment back also removes the client's variants and sets the state to 1 again,
    // yet the client stays in the list.
    EXPECT_TRUE(data.variantsOf(1).empty());
    EXPECT_EQ(data.clientState(1), 1);
    EXPECT_TRUE(variants(w).empty());
    EXPECT_EQ(clients(w), (Strings{"1", "2"}));

    // a client in state 1 only loses the variants
    selectClient(w, "2");
    press(w, "CHANGE:2");
    // Still 1 and not 2: client 2 never took an apartment, so there is none to add back.
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{1}));
    EXPECT_TRUE(data.variantsOf(2).empty());
    EXPECT_EQ(data.clientState(2), 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(VariantWindows, HighlightingAnotherVariantAloneDoesNotChangeWhatIsBooked) {
    data.addClient(1, 1, 1, 1);
    data.addBuilding("Заречный", 1, 1, 4, 2);
    data.addBuilding("Северный", 1, 1, 4, 2);
    data.addVariant(1, "Заречный");
    data.addVariant(1, "Северный");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    // The choice to book is captured when the client is highlighted, not when a row of the variant
    // list is. Row 2 is "Северный", yet the booking below takes "Заречный" from 2 to 1.
    clickRow(list(w, "LIST"), 2);
    EXPECT_EQ(list(w, "LIST")->highlightedRow(), 2);
    press(w, "BUTTON7");
    EXPECT_EQ(data.freeCounts("Заречный", 1), (Counts{1}));
    EXPECT_EQ(data.freeCounts("Северный", 1), (Counts{2}));
}

TEST_F(VariantWindows, DeletedVariantsStayDeletedAfterCancelAndANewOneCarriesTheClient) {
    data.addClient(7, 2, 5, 1);
    data.addVariant(7, "Заречный", 0, "ул. Речная, 4");
    data.addVariant(7, "Северный", 0, "пр. Победы, 1");
    data.addVariant(7, "Южный", 0, "ул. Садовая, 9");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);

    // Each deletion takes the highlighted row and the highlight passes to the next one, so
    // "Заречный" and then "Северный" go. CANCEL closes the form but does not bring them back.
    whenShown(QStringLiteral("UpdateBaseVariants"), [](QWidget* form) {
        settle();
        press(form, "DELETE:3");
        press(form, "DELETE:3");
        press(form, "CANCEL");
    });
    messages.answer(ui::Yes);
    messages.answer(ui::Yes);
    press(w, "CHANGE:3");
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(data.variantsOf(7), (Strings{"Южный"}));
    EXPECT_EQ(variants(w), (Strings{"Южный"}));

    QString variantTitle;
    QString numberShown;
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        // The inner handler is registered from within the outer one, before the Insert key opens
        // the second form. Both forms are open at the same time.
        whenShown(QStringLiteral("UpdateVariant"), [&](QWidget* variantForm) {
            variantTitle = variantForm->windowTitle();
            numberShown =
                variantForm->findChild<ui::EntryField*>(QStringLiteral("VAR:NUM"))->text().trimmed();
            fill(variantForm, "VAR:NASVANIE", QStringLiteral("Новый"));
            fill(variantForm, "VAR:CENAM2", QStringLiteral("15000"));
            press(variantForm, "OK");
        });
        QTest::keyClick(list(form, "BROWSE:2"), Qt::Key_Insert);
        settle();
        press(form, "OK");
    });
    press(w, "CHANGE:3");
    EXPECT_EQ(variantTitle, QStringLiteral("Adding a Variant Record"));
    EXPECT_EQ(numberShown, QStringLiteral("7"));
    // With true, variantsOf() adds the address after the slash. Nothing was typed for the new
    // variant's address, so its entry ends right after the slash.
    EXPECT_EQ(data.variantsOf(7, true), (Strings{"Южный / ул. Садовая, 9", "Новый / "}));
    EXPECT_EQ(variants(w), (Strings{"Южный", "Новый"}));
}

TEST_F(VariantWindows, TheClientVariantsFormChangesAVariantAndIgnoresDeleteOnAnEmptyList) {
    data.addClient(1, 2, 5, 1);
    data.addClient(2, 2, 5, 1);
    data.addVariant(1, "Заречный", 12000, "ул. Речная, 4");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);

    QString title;
    QStringList items;
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        // The menu is read first and the double click follows, so the popup is out of the way
        // before the variant form is expected.
        readNextMenu(items);
        clickRow(list(form, "BROWSE:2"), 1, Qt::RightButton);
        whenShown(QStringLiteral("UpdateVariant"), [&](QWidget* variantForm) {
            title = variantForm->windowTitle();
            fill(variantForm, "VAR:CENAM2", QStringLiteral("13500"));
            press(variantForm, "OK");
        });
        QTest::mouseDClick(list(form, "BROWSE:2")->viewport(), Qt::LeftButton, {},
                           list(form, "BROWSE:2")->rowRect(1).center());
        settle();
        press(form, "OK");
    });
    press(w, "CHANGE:3");
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Insert"), QStringLiteral("&Change"),
                                  QStringLiteral("&Удалить ненужный вариант"), QStringLiteral("-"),
                                  QStringLiteral("Сохранить список…")}));
    EXPECT_EQ(title, QStringLiteral("Changing a Variant Record"));
    // The new price shows in the main window's list too, so returning from the form has refreshed
    // it.
    EXPECT_EQ(column(list(w, "LIST"), 2), (Strings{"13500"}));
    EXPECT_EQ(data.variantsOf(1, true), (Strings{"Заречный / ул. Речная, 4"})) << "the address is kept";

    selectClient(w, "2");
    items.clear();
    // Starts as true, so that the check below also fails if the form never opened and the handler
    // never ran.
    bool deleteEnabled = true;
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        deleteEnabled = button(form, "DELETE:3")->isEnabled();
        QTest::keyClick(list(form, "BROWSE:2"), Qt::Key_Delete);
        settle();
        readNextMenu(items);
        // The list is empty, but a right click where row 1 would be still brings up the menu.
        // Change and Delete then come back with a ~ in front, in step with the disabled Delete
        // button.
        clickRow(list(form, "BROWSE:2"), 1, Qt::RightButton);
        press(form, "OK");
    });
    press(w, "CHANGE:3");
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Insert"), QStringLiteral("~&Change"),
                                  QStringLiteral("~&Удалить ненужный вариант"), QStringLiteral("-"),
                                  QStringLiteral("Сохранить список…")}));
    EXPECT_TRUE(messages.shown().empty());
    // Pressing Delete on the empty list of client 2 must not reach the variant of client 1.
    EXPECT_EQ(data.variantsOf(1), (Strings{"Заречный"}));
}

// The apartment goes back to the building the booked client's variant names, so its variants
// stay as they are until then: whichever way the form is asked, and also when another station
// books the client while the form is open. A building no longer in the file takes nothing
// back: releasing the client anyway is asked first.
TEST_F(VariantWindows, ABookedClientsVariantsStayAsTheyAreUntilItsApartmentIsGivenBack) {
    data.addClient(1, 2, 5, 1);
    data.addClient(2, 2, 5, 1);
    data.addClient(3, 2, 5, 2); // booked in "Старый", since renamed
    data.addBuilding("Заречный", 5, 2, 4, 3);
    data.addVariant(1, "Заречный");
    data.addVariant(2, "Заречный");
    data.addVariant(3, "Старый");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    press(w, "BUTTON7"); // client 1, highlighted first
    ASSERT_EQ(data.clientState(1), 2);

    // Two ways to be booked: client 1 already was before the form opens, client 2 becomes so while
    // it is open. The form must refuse in both, so it cannot rely on the state read at opening.
    for (const char* num : {"1", "2"}) {
        selectClient(w, num);
        int variantForms = 0;
        whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
            settle();
            if (std::string(num) == "2") { // booked by another station after the form opened
                // The other station's state and files end with this block, so they are closed
                // again before the form is asked for anything.
                store::ThreadState other(dir.path());
                store::ProcedureFiles files(other, store::Procedure::SelectVariants);
                ASSERT_EQ(results::TakeVariant(other, data.choice(2, "Заречный")),
                          results::BookingResult::Done);
            }
            ui::ListBox* variantList = list(form, "BROWSE:2");
            for (int ask = 0; ask < 3; ++ask) {
                // No variant form should open at all. The handler counts one that does and cancels
                // it, so that a failure shows up as a number and does not leave the test waiting
                // on an open form.
                whenShown(QStringLiteral("UpdateVariant"),
                          [&](QWidget* variantForm) {
                              ++variantForms;
                              press(variantForm, "CANCEL");
                          },
                          {nullptr, form});
                // Insert, Delete and change by double click, one after the other; each must be
                // refused with a box of its own, which makes the three messages checked below.
                if (ask == 0) {
                    QTest::keyClick(variantList, Qt::Key_Insert);
                } else if (ask == 1) {
                    QTest::keyClick(variantList, Qt::Key_Delete);
                } else {
                    QTest::mouseDClick(variantList->viewport(), Qt::LeftButton, {},
                                       variantList->rowRect(1).center());
                }
                settle();
            }
            press(form, "OK");
        });
        press(w, "CHANGE:3");
        EXPECT_EQ(variantForms, 0) << num;
        ASSERT_EQ(messages.shown().size(), 3u) << num;
        EXPECT_EQ(messages.shown()[0].title, "Варианты клиента");
        EXPECT_NE(messages.shown()[0].text.find("№ " + std::string(num) + " Иванов забронирована квартира"),
                  std::string::npos)
            << messages.shown()[0].text;
        EXPECT_EQ(data.variantsOf(std::stoi(num)), (Strings{"Заречный"})) << num;
        EXPECT_EQ(data.clientState(std::stoi(num)), 2) << num;
        // Cleared so that the next client's count of three starts from nothing.
        messages.reset();
    }
    // From 3 down to 1: one apartment went through the button for client 1, the other through
    // TakeVariant for client 2. The six refused requests cost nothing.
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{1}));

    selectClient(w, "3");
    // No comes first, to show that declining leaves client 3 booked with the variant in place; the
    // same press is then repeated with Yes.
    messages.answer(ui::No);
    press(w, "CHANGE:2");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].defaultButton, ui::No);
    EXPECT_NE(messages.shown()[0].text.find("\"Старый\", этаж 5, нет в файле новых домов"), std::string::npos)
        << messages.shown()[0].text;
    EXPECT_EQ(data.clientState(3), 2);
    EXPECT_EQ(data.variantsOf(3), (Strings{"Старый"}));

    messages.answer(ui::Yes);
    press(w, "CHANGE:2");
    EXPECT_EQ(data.clientState(3), 1);
    EXPECT_TRUE(data.variantsOf(3).empty());
    // The release gives nothing to "Заречный": client 3's apartment was in "Старый", and no other
    // building may gain one in its stead.
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{1}));
}

TEST_F(VariantWindows, ClientsAreNumberedLikeTheClientFormAndDeletedWithTheirVariantsAfterConfirming) {
    data.addClient(1, 2, 5, 1);
    data.addClient(7, 2, 5, 1);
    data.addVariant(7, "Заречный");
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);

    QString title;
    bool addedWhileOpen = false;
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        title = form->windowTitle();
        // Both halves are needed: the count of 3 shows that the new row is already in the file,
        // the failed lookup of 8, the number after 7, that others cannot read it yet.
        addedWhileOpen = data.clientRows() == 3 && !data.clientExists(8); // seen by no one else
        press(form, "CANCEL");
    });
    QTest::keyClick(list(w, "BROWSE:1"), Qt::Key_Insert);
    settle();
    EXPECT_EQ(title, QStringLiteral("Adding a Base Record"));
    EXPECT_TRUE(addedWhileOpen) << "numbered and added before the window opens";
    EXPECT_FALSE(data.clientExists(8)) << "cancelling takes it away again";

    selectClient(w, "7");
    // One Yes covers the client and the variants together, as the single message below confirms.
    messages.answer(ui::Yes);
    QTest::keyClick(list(w, "BROWSE:1"), Qt::Key_Delete);
    settle();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text.rfind("Удалить клиента № 7 ", 0), 0u)
        << messages.shown().front().text;
    EXPECT_FALSE(data.clientExists(7));
    EXPECT_TRUE(data.variantsOf(7).empty());
    EXPECT_EQ(clients(w), (Strings{"1"}));
}

} // namespace

namespace {

// What the other station does to the variant while its form is open here; also the parameter of
// the tests below.
enum class Elsewhere { Changed, Deleted };

// The other workstation, a process of its own: changes the price of client 1's variant, or
// deletes it and adds a variant of its own at once.
void changeOrDeleteElsewhere(const std::filesystem::path& dir, Elsewhere what) {
    // A failed assertion in the child would not reach this process's test result, so each step
    // that fails returns a number of its own, from 1 to 4, and success returns 0.
    fund::testing::ChildProcess other([&dir, what](fund::testing::ChildProcess&) {
        store::ThreadState station(dir);
        store::ProcedureFiles files(station, store::allFiles);
        driver::File& variants = station.file(store::FileId::Variant);
        station.VAR.clear();
        station.VAR.NUM = numbers::Decimal(1);
        variants.get(store::Variant::NUM_KEY);
        if (!station.error().ok()) {
            return 1;
        }
        if (what == Elsewhere::Changed) {
            station.VAR.CENAM2 = numbers::Decimal(14000);
            variants.rewrite();
            return station.error().ok() ? 0 : 2;
        }
        // The erase comes first and the add second, so the new variant has the same client number
        // as the one just deleted. A form that simply looked the number up again would land on the
        // wrong record.
        variants.erase();
        // Clears what is left of the erased record, so the new variant has a number and a name but
        // no price or address.
        station.VAR.clear();
        station.VAR.NUM = numbers::Decimal(1);
        // Checks the erase before the name is set; if the erase failed, nothing is added.
        if (!station.error().ok() || !station.VAR.NASVANIE.setUtf8("Новый")) {
            return 3;
        }
        variants.add();
        return station.error().ok() ? 0 : 4;
    });
    // A child that did not exit normally gives 128, so that fails here too. The ASSERT leaves only
    // this function, not the calling test.
    ASSERT_EQ(other.wait(), 0);
}

// Takes over the whole fixture and adds the parameter, so one test body runs once for each kind of
// interference.
class StaleVariantForm : public VariantWindows, public ::testing::WithParamInterface<Elsewhere> {};

} // namespace

TEST_P(StaleVariantForm, SaysSoAndChangesNoOtherVariant) {
    data.addClient(1, 2, 5, 1);
    data.addVariant(1, "Заречный", 12000);
    SelectVariants* w = open();
    ASSERT_NE(w, nullptr);
    QString shownAfter;
    bool stillOpen = false;
    whenShown(QStringLiteral("UpdateBaseVariants"), [&](QWidget* form) {
        settle();
        whenShown(QStringLiteral("UpdateVariant"), [&](QWidget* shownForm) {
            // Becomes null by itself when the form is deleted, so the check after OK does not
            // touch a window that no longer exists.
            QPointer<QWidget> variantForm(shownForm);
            // The price is typed before the other station acts, so OK tries to save 13500 over a
            // record the form read in its old version.
            fill(variantForm, "VAR:CENAM2", QStringLiteral("13500"));
            changeOrDeleteElsewhere(dir.path(), GetParam());
            messages.answer(ui::No); // a deleted variant's entries are discarded
            press(variantForm, "OK");
            settle();
            stillOpen = !variantForm.isNull() && variantForm->isVisible();
            if (stillOpen) {
                shownAfter =
                    variantForm->findChild<ui::EntryField*>(QStringLiteral("VAR:CENAM2"))->text().trimmed();
                // A form that stayed open has to be closed here, or the client's form behind it
                // could not go on to its own OK.
                press(variantForm, "CANCEL");
                settle();
            }
        });
        QTest::mouseDClick(list(form, "BROWSE:2")->viewport(), Qt::LeftButton, {},
                           list(form, "BROWSE:2")->rowRect(1).center());
        settle();
        press(form, "OK");
    });
    press(w, "CHANGE:3");
    ASSERT_EQ(messages.shown().size(), 1u);
    if (GetParam() == Elsewhere::Changed) {
        EXPECT_EQ(messages.shown()[0].title, "Record Was Not Updated");
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(shownAfter, QStringLiteral("14000")); // the other station's version
        EXPECT_EQ(data.variantsOf(1), (Strings{"Заречный"}));
        EXPECT_EQ(column(list(w, "LIST"), 2), (Strings{"14000"}));
    } else {
        EXPECT_EQ(messages.shown()[0].title, "Record Was Deleted");
        EXPECT_FALSE(stillOpen) << "asked once, then closed";
        EXPECT_EQ(data.variantsOf(1), (Strings{"Новый"})) << "the other station's variant is left alone";
        // The new variant was added without a price, so an empty cell proves that the typed 13500
        // was not written into it.
        EXPECT_EQ(column(list(w, "LIST"), 2), (Strings{""}));
    }
}

INSTANTIATE_TEST_SUITE_P(Elsewhere, StaleVariantForm,
                         ::testing::Values(Elsewhere::Changed, Elsewhere::Deleted), [](const auto& info) {
                             // Gives the two runs readable names in the test report in place of
                             // the index numbers 0 and 1.
                             return info.param == Elsewhere::Changed ? "Changed" : "Deleted";
                         });

/*
 * Drives the client list, its edit form, the district lookup and the matching runs through real Qt
 * widgets over a temporary data directory, then checks both what the screen shows and what reached
 * the disk. The fixture starts a main frame for each test; helpers write starting records through
 * a separate thread state, and the test then opens the list from the frame's menu action. A form
 * runs inside the button press that opens it, so its steps are handed over beforehand as a
 * callback and its results are carried out in captured variables. Message boxes are answered from
 * a scripted queue and recorded for checking. Disk checks use a fresh thread state each time, so
 * they do not see the list's own record buffer.
 */
#include "../engines/StandIns.h"
#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/driver/FaultInjection.h"
#include "platform/driver/File.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DisplayString.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/ChangeLog.h"
#include "store/Globals.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace fund;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;

namespace {

using Strings = std::vector<std::string>;
using Fill = std::function<void(store::Base&)>;

using fund::testing::press;
using fund::testing::settle;
using fund::testing::typeText;

// Owns the watches of the running test, so that one whose window never showed ends with it.
QObject* watchOwner = nullptr;

// Register the action before the click that opens the window. Tying the watch to watchOwner
// matters where a test expects the window not to show: the callback captures the test's locals by
// reference.
void whenShown(const QString& name, std::function<void(QWidget*)> act) {
    fund::testing::whenShown(name, std::move(act), {.owner = watchOwner});
}

// Gives null when the form has no entry field of that name; the label is the control's object
// name, such as "BAS:NUM", not the text on screen.
ui::EntryField* field(QWidget* form, const char* label) {
    return form->findChild<ui::EntryField*>(QString::fromUtf8(label));
}

QString shown(QWidget* window, const char* label) {
    auto* display = window->findChild<ui::DisplayString*>(QString::fromUtf8(label));
    return display ? display->text().trimmed() : QStringLiteral("<none>");
}

// Shows the tab that holds the field, types into it and accepts it as leaving it would.
void enter(QWidget* form, const char* label, const QString& text) {
    // ASSERT returns from this helper only, so the calling test goes on after a missing field; the
    // label in the message tells which one it was.
    ui::EntryField* entry = field(form, label);
    ASSERT_NE(entry, nullptr) << label;
    auto* sheet = form->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"));
    // A widget on a hidden page cannot take the keyboard focus, so the page that contains the
    // field is brought forward first.
    for (int tab = 0; tab < sheet->count(); ++tab) {
        if (sheet->widget(tab)->isAncestorOf(entry)) {
            sheet->setCurrentIndex(tab);
        }
    }
    entry->setFocus(Qt::MouseFocusReason);
    // With the old text selected, the first typed character replaces it. Without this the new
    // value would be joined to the old one.
    entry->selectAll();
    typeText(entry, text);
    entry->accept();
}

// A client in the queue: a credit and a term put him into "Оптимальная очередь".
Fill client(int number, const char* surname, int credit) {
    // The lambda copies the surname pointer, not the characters, so pass a string literal or text
    // that outlives the call to addClients.
    return [=](store::Base& b) {
        ASSERT_TRUE(b.NUM.assign(number));
        ASSERT_TRUE(b.NOM.setUtf8(surname));
        ASSERT_TRUE(b.KREDIT.assign(credit));
        // Term and SOCIAL follow the credit: client(3, "Петров", 0) gets term 0 and SOCIAL 0,
        // which keeps him out of the queue order, while any other credit gets 12 and 2.
        b.SKREDIT.assign(credit != 0 ? 12 : 0);
        b.SOCIAL = credit != 0 ? 2 : 0;
    };
}

// Gives each test an empty data directory, a running main frame and scripted message boxes. Tests
// add their records first and open the list afterwards, so the list reads them as it opens.
class ClientWindows : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the frame, which keeps files in this directory, goes
    // before it. The next member also needs it already built.
    fund::testing::TempDir dir;
    std::filesystem::path work = dir.path(); // the data files' directory
    // Answers are queued before the press that raises the box. A box that finds no queued answer
    // takes its default button, as the first deletion in the deleting test does.
    ui::ScriptedMessages messages;
    std::unique_ptr<shell::MainFrame> frame;

    std::unique_ptr<QObject> watches;

    // Ditto records and globals outlive a single test, so they are cleared before the frame
    // starts; otherwise numg or a value from an earlier test could show up here. The watch owner
    // is set first so that watches can be registered from then on.
    void SetUp() override {
        fund::testing::qtApp();
        watches = std::make_unique<QObject>();
        watchOwner = watches.get();
        engines::clearDittoRecords();
        store::resetGlobals();
        openFrame(dir.path());
    }
    // The windows go first, while the watches still exist. The global pointer is cleared before
    // its object is freed, so it does not dangle between tests.
    void TearDown() override {
        closeFrame();
        watchOwner = nullptr;
        watches.reset();
    }

    // Also redirects the disk helpers, which all go by `work`. Close the running frame before
    // calling this for another directory.
    void openFrame(const std::filesystem::path& directory) {
        work = directory;
        frame = fund::testing::startFrame(work);
    }
    void closeFrame() { fund::testing::closeFrame(frame); }

    // Returns null if the list did not open, so callers assert on it. findChild gives one match by
    // name, so with two client lists open this cannot tell which one is returned.
    BrowseWindow* openClientList() {
        frame->action(FrameItem::Base)->trigger();
        settle();
        auto* window = frame->findChild<BrowseWindow*>(QStringLiteral("BrowseBase"));
        if (window != nullptr) {
            // larger than the offscreen screen lets the frame be, for a page of several clients
            window->parentWidget()->resize(1000, 700);
            // The resize changes how many rows fit, so the page has to be filled again before a
            // test reads its rows.
            settle();
        }
        return window;
    }

    // Writes through its own thread state, which closes its files on return. A failed ASSERT ends
    // this helper, or just the fill lambda, and not the test.
    void addClients(const std::vector<Fill>& clients) {
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::BrowseBase);
        for (const Fill& fill : clients) {
            // All records share one buffer; clearing it keeps a field set for one client, such as
            // a district, from carrying over to the next.
            writer.BAS.clear();
            fill(writer.BAS);
            writer.file(FileId::Base).add();
            ASSERT_TRUE(writer.error().ok()) << writer.error().text;
        }
    }
    // The credit records make up the fund from which the list subtracts the clients' credits: one
    // record of 1,000,000 with clients of 300,000 and 400,000 leaves 300,000.
    void addCredits(const std::vector<int>& amounts) {
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::BrowseKredit);
        for (int amount : amounts) {
            writer.KRE.clear();
            ASSERT_TRUE(writer.KRE.KREDIT.assign(amount));
            writer.file(FileId::Kredit).add();
        }
    }
    void addRegions(const Strings& names) {
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::UpdateRegion);
        for (const auto& name : names) {
            writer.REG.clear();
            ASSERT_TRUE(writer.REG.REGION.setUtf8(name));
            writer.file(FileId::Region).add();
        }
    }
    // Names the variants "Дом 0", "Дом 1" and so on. The client's own record is not touched, so a
    // booked client needs his state set separately with newHousing.
    void addVariants(int client, int count) {
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::UpdateBaseVariants);
        for (int i = 0; i < count; ++i) {
            writer.VAR.clear();
            ASSERT_TRUE(writer.VAR.NUM.assign(client));
            ASSERT_TRUE(writer.VAR.NASVANIE.setUtf8("Дом " + std::to_string(i)));
            writer.file(FileId::Variant).add();
        }
    }

    // Every client on disk in number order, read by another per-thread state.
    std::vector<store::Base> clientsOnDisk() {
        // An insert whose form is still open is left out here, although the file's record count
        // includes it; the cancelling test depends on that.
        store::ThreadState reader(work);
        store::ProcedureFiles files(reader, store::Procedure::BrowseBase);
        std::vector<store::Base> out;
        driver::File& file = reader.file(FileId::Base);
        file.setPhysicalOrder();
        // The loop stops at the first error, and running past the last record counts as one. An
        // empty file therefore gives an empty vector.
        for (file.next(); reader.error().ok(); file.next()) {
            out.push_back(reader.BAS);
        }
        // Physical order says nothing about numbers. After sorting, index 0 is the lowest client
        // number and back() is the client inserted last, since new numbers follow the highest.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.NUM.value() < b.NUM.value(); });
        return out;
    }
    // One client number for each variant, in physical order and unsorted, so expected lists such
    // as {1, 1, 2} follow the order in which the variants were added.
    std::vector<int> variantOwners() {
        store::ThreadState reader(work);
        store::ProcedureFiles files(reader, store::Procedure::UpdateVariant);
        std::vector<int> out;
        driver::File& file = reader.file(FileId::Variant);
        file.setPhysicalOrder();
        for (file.next(); reader.error().ok(); file.next()) {
            out.push_back(static_cast<int>(reader.VAR.NUM.value().units()));
        }
        return out;
    }

    // Column 0 of every row (the client numbers), in list order.
    static Strings numbers(BrowseWindow* window) {
        // Reads the loaded page and not the file: clients beyond the page would be missing. Rows
        // count from 1, columns from 0.
        Strings out;
        for (int row = 1; row <= window->engine().page().count(); ++row) {
            out.push_back(window->listBox()->cellText(row, 0).toStdString());
        }
        return out;
    }
    // Rows start at 1, so 0 can mean that the number is not on the page.
    static int rowOf(BrowseWindow* window, const char* number) {
        for (int row = 1; row <= window->engine().page().count(); ++row) {
            if (window->listBox()->cellText(row, 0) == QString::fromUtf8(number)) {
                return row;
            }
        }
        return 0;
    }
    // Settling lets the list reload in the new order before the caller reads rows or the
    // remainder.
    static void selectTab(BrowseWindow* window, int tab) {
        window->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"))->selectTab(tab);
        settle();
    }
    // Runs the client form from the list's button with `act` on the open form.
    void withForm(BrowseWindow* window, const char* button, std::function<void(QWidget*)> act) {
        // The flag is read straight after the press, so the form has to open, run `act` and close
        // within that call. `act` therefore ends by closing the form with OK, CANCEL, Enter or
        // close(). An `act` that never ran is reported as a failure here rather than passing
        // unnoticed.
        bool opened = false;
        whenShown(QStringLiteral("UpdateBase"), [&opened, act = std::move(act)](QWidget* form) {
            opened = true;
            act(form);
        });
        press(window, button);
        EXPECT_TRUE(opened) << button;
    }
};

// With no clients nothing is subtracted, so the remainder is the whole credit of 1,500,000.
TEST_F(ClientWindows, EmptyClientFileShowsTheWholeFundAndOffersOnlyInsert) {
    addCredits({1500000});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Полный список клиентов"));
    EXPECT_TRUE(numbers(window).empty());
    EXPECT_EQ(shown(window, "STRING1"), QStringLiteral("Остаток кредита -"));
    EXPECT_EQ(shown(window, "OSTL"), QStringLiteral("1,500,000"));
    // This list was opened from the menu and not to pick a value for a field, so it has no select
    // button; the district list opened from the form does have one.
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("SELECT:2"))->isVisible());
    // Change, delete and the contract all work on the highlighted client, and an empty list has
    // none.
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("CHANGE:3"))->isEnabled());
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("DELETE:3"))->isEnabled());
    EXPECT_FALSE(window->findChild<ui::PushButton*>(QStringLiteral("BUTTON8"))->isEnabled());
    EXPECT_EQ(store::numg(), numbers::Decimal(0));

    QStringList items;
    // Set up before the right click, because the menu opens in answer to that click.
    fund::testing::readNextMenu(items, watchOwner);
    ui::ListBox* list = window->listBox();
    // Row 1 does not exist in the empty list; its rectangle just gives a point inside the list
    // area to click on.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(1).center());
    settle();
    // Adding and saving the list come without the "~" that change, delete and select carry, in
    // step with the disabled buttons above.
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("&Добавить"), QStringLiteral("~&Изменить"),
                           QStringLiteral("~&Удалить"), QStringLiteral("-"), QStringLiteral("~&Выбрать"),
                           QStringLiteral("-"), QStringLiteral("Сохранить список…")}));
}

// The remainder is the fund less the credits of the clients in the current order. Under "Фамилии"
// only Иванов and Петров count: 1,000,000 - 300,000 - 0 = 700,000. In the other orders the
// nameless client's 400,000 counts too, which leaves 300,000.
TEST_F(ClientWindows, RemainderFollowsTheClientsOfTheSelectedOrder) {
    addCredits({1000000});
    addClients({client(1, "Иванов", 300000), client(2, "", 400000), client(3, "Петров", 0)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    struct Case {
        int tab;
        Strings listed;
        const char* remainder;
    };
    // a client without a surname counts in the queue order and not under "Фамилии"; one
    // without credit is missing from the queue order and the credit order
    const Case cases[] = {
        {1, {"1", "2"}, "300,000"}, {2, {"1", "3"}, "700,000"},      {3, {"1", "2"}, "300,000"},
        {4, {"1", "2"}, "300,000"}, {6, {"1", "2", "3"}, "300,000"},
    };
    // One window goes through the orders in turn, so each figure also proves that the sum was
    // built anew and not added to the one before.
    for (const Case& c : cases) {
        selectTab(window, c.tab);
        EXPECT_EQ(numbers(window), c.listed) << "tab " << c.tab;
        EXPECT_EQ(shown(window, "OSTL"), QString::fromUtf8(c.remainder)) << "tab " << c.tab;
    }
}

// 500,000 less 300,000 and 400,000 gives -200,000; the figure is not cut off at zero.
TEST_F(ClientWindows, CreditsAboveTheFundShowANegativeRemainder) {
    addCredits({500000});
    addClients({client(1, "Иванов", 300000), client(2, "Петров", 400000)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shown(window, "OSTL"), QStringLiteral("-200,000"));
}

// The queue's credits come to 300,000 + 200,000,000,000 = 200,000,300,000, which is twelve digits.
// The field has to say so instead of keeping the last figure that did fit.
TEST_F(ClientWindows, ATotalTooLargeForItsFieldShowsTheOverflowSignNeverAnOlderFigure) {
    addCredits({1000000});
    addClients({client(1, "Иванов", 300000), client(2, "", 400000)});
    // a credit written elsewhere that takes the queue's total past the field's 11 digits
    sqlite3* db = nullptr;
    // Writes with SQLite directly, past the record's own fields. The connection is closed again
    // before the list opens, so the list reads the changed row from the start.
    sqlite3_open((work / "BASE.db").c_str(), &db);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE Base SET KREDIT = 200000000000 WHERE NUM = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    const QString overflow(15, QLatin1Char('#'));
    EXPECT_EQ(shown(window, "OSTL"), overflow);
    // This order sums only 300,000, so a real figure returns: the overflow of one order does not
    // stick to the next. Going back to tab 1 then checks that the 700,000 does not stay on screen
    // either.
    selectTab(window, 2); // "Фамилии" leaves the client without a surname out
    EXPECT_EQ(shown(window, "OSTL"), QStringLiteral("700,000"));
    selectTab(window, 1);
    EXPECT_EQ(shown(window, "OSTL"), overflow);
}

// Runs the list's engine without a real window, because the state under test, no tab chosen, is
// set through the host.
TEST_F(ClientWindows, WithoutASelectedTabTheListIsInQueueOrder) {
    addClients({client(1, "Борисов", 500), client(2, "Андреев", 100), client(3, "Васильев", 300)});
    store::ThreadState state(work);
    fund::testing::StandInListBox list(10);
    fund::testing::StandInHost host;
    host.tab = 0;
    // Shared with the list's declaration, so the test can read the sum that the engine builds up
    // while it loads.
    auto balance = std::make_shared<queue::CreditBalance>();
    engines::BrowseEngine engine(state, queue::BrowseBaseDeclaration(balance).definition, list, host);
    engine.openWindow();
    fund::testing::pump(engine, list, host);
    // Order 7 is the one the engine falls back to when the host reports tab 0.
    EXPECT_EQ(engine.listState().sortOrder, 7);
    Strings listed;
    for (int row = 1; row <= engine.page().count(); ++row) {
        listed.push_back(numbers::Decimal(engine.page().at(row).fields[0].number).toString());
    }
    // Term and SOCIAL are equal for all three, so the credits decide: 100, 300, 500 gives clients
    // 2, 3, 1. Number order would be 1, 2, 3 and surname order 2, 1, 3, so neither can pass for
    // it.
    EXPECT_EQ(listed, (Strings{"2", "3", "1"}));
    // 500 + 100 + 300, the sum over the listed clients.
    EXPECT_EQ(balance->sumkr(), numbers::Decimal(900));
}

// numg is the global through which the contract learns its client, so it has to follow the
// highlight at all times.
TEST_F(ClientWindows, HighlightSetsNumgAndTheContractPrintsTheHighlightedClient) {
    addClients({client(1, "Иванов", 100), client(2, "Петров", 200), client(3, "Сидоров", 300)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    // Opening the list highlights its first row, which sets numg without any key press.
    EXPECT_EQ(store::numg(), numbers::Decimal(1));
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();
    EXPECT_EQ(store::numg(), numbers::Decimal(3));
    // There is deliberately no settle after this key: the button pressed next must already work
    // with client 2.
    QTest::keyClick(window->listBox(), Qt::Key_Up);

    numbers::Decimal printed;
    bool previewed = false;
    // The number is read while the preview is open, since that is the value the report ran with.
    // Closing the preview lets the press return.
    whenShown(QStringLiteral("PREVIEW:WINDOW"), [&](QWidget* preview) {
        previewed = true;
        printed = store::numg();
        preview->close();
    });
    press(window, "BUTTON8");
    EXPECT_TRUE(previewed);
    EXPECT_EQ(printed, numbers::Decimal(2));
}

// 1,000,000 - 400,000 = 600,000 before the change and 1,000,000 - 550,000 = 450,000 after it. The
// second figure is read with no settle in the test, so it has to be there once the form has
// closed.
TEST_F(ClientWindows, ChangingACreditUpdatesTheRemainderAsTheFormCloses) {
    addCredits({1000000});
    addClients({client(1, "Иванов", 400000)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shown(window, "OSTL"), QStringLiteral("600,000"));
    QString title;
    withForm(window, "CHANGE:3", [&title](QWidget* form) {
        // Copied out now, because the form may no longer exist when the press returns.
        title = form->windowTitle();
        enter(form, "BAS:KREDIT", QStringLiteral("550000"));
        press(form, "OK");
    });
    EXPECT_EQ(title, QStringLiteral("Изменить запись"));
    EXPECT_EQ(shown(window, "OSTL"), QStringLiteral("450,000"));
    EXPECT_EQ(clientsOnDisk().at(0).KREDIT.value(), numbers::Decimal(550000));
}

TEST_F(ClientWindows, NewClientGetsTheNumberAfterTheHighest) {
    struct Case {
        std::vector<int> existing;
        const char* next;
    };
    // Gaps are not filled: with 1, 2 and 7 in the file the next number is 8, not 3. An empty file
    // starts at 1.
    const Case cases[] = {{{}, "1"}, {{1, 2, 7}, "8"}};
    for (const Case& c : cases) {
        // Each case gets its own directory, so clients of one case do not raise the next number of
        // another.
        fund::testing::TempDir files;
        closeFrame();
        openFrame(files.path());
        std::vector<Fill> clients;
        for (int n : c.existing) {
            clients.push_back(client(n, "Клиент", 0));
        }
        addClients(clients);
        BrowseWindow* window = openClientList();
        ASSERT_NE(window, nullptr);
        QString number, title;
        withForm(window, "INSERT:3", [&](QWidget* form) {
            title = form->windowTitle();
            number = field(form, "BAS:NUM")->text();
            // A new form starts on the number, so the user can replace the proposed one at once.
            EXPECT_EQ(form->focusWidget(), field(form, "BAS:NUM"));
            enter(form, "BAS:NOM", QStringLiteral("Новиков"));
            press(form, "OK");
        });
        EXPECT_EQ(title, QStringLiteral("Добавить запись"));
        EXPECT_EQ(number, QString::fromUtf8(c.next));
        const auto onDisk = clientsOnDisk();
        ASSERT_EQ(onDisk.size(), c.existing.size() + 1);
        EXPECT_EQ(onDisk.back().NOM.utf8(), "Новиков");
        EXPECT_EQ(onDisk.back().NUM.value().toString(), c.next);
        closeFrame(); // before its directory goes
        // Leaves the fixture as it was found: the next case and TearDown both close a frame, and
        // `work` must not name a directory that is about to be removed.
        openFrame(dir.path());
    }
}

// An insert adds its record when the form opens, in order to hold the number. Leaving the form by
// CANCEL or by closing the window has to take that record out again.
TEST_F(ClientWindows, CancellingOrClosingAnInsertLeavesNoRecord) {
    addClients({client(1, "Иванов", 100)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    bool addedWhileOpen = false;
    withForm(window, "INSERT:3", [&](QWidget* form) {
        // on disk, but not shown to any other reader until it is saved
        store::ThreadState reader(work);
        store::ProcedureFiles files(reader, store::Procedure::BrowseBase);
        // The two counts differ on purpose: records() gives 2 with the held record, while reading
        // through the file finds just the saved client.
        addedWhileOpen = reader.file(FileId::Base).records() == 2 && clientsOnDisk().size() == 1;
        enter(form, "BAS:NOM", QStringLiteral("Новиков"));
        press(form, "CANCEL");
    });
    EXPECT_TRUE(addedWhileOpen);
    EXPECT_EQ(clientsOnDisk().size(), 1u);
    withForm(window, "INSERT:3", [](QWidget* form) { form->close(); });
    EXPECT_EQ(clientsOnDisk().size(), 1u);
    EXPECT_EQ(numbers(window), (Strings{"1"}));
}

// Saving a form in which nothing was entered has to drop the held record too, or the file would
// gain a client with a number and nothing else. Both ways of saving are tried, OK and Enter in a
// field.
TEST_F(ClientWindows, AnInsertSavedUntouchedStoresNothing) {
    addClients({client(1, "Иванов", 100)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    for (const bool withEnter : {false, true}) {
        bool closed = false;
        withForm(window, "INSERT:3", [&](QWidget* shownForm) {
            // Closing may delete the form. A QPointer then turns null, where a plain pointer would
            // be left dangling for the check below.
            QPointer<QWidget> form(shownForm);
            if (withEnter) {
                QTest::keyClick(field(form, "BAS:NOM"), Qt::Key_Return);
            } else {
                press(form, "OK");
            }
            settle();
            closed = form.isNull() || !form->isVisible();
        });
        EXPECT_TRUE(closed) << withEnter;
        store::ThreadState reader(work);
        store::ProcedureFiles files(reader, store::Procedure::BrowseBase);
        // Counts with records() and not by reading, so a held record left behind would be noticed
        // as well.
        EXPECT_EQ(reader.file(FileId::Base).records(), 1) << withEnter;
    }
    EXPECT_EQ(numbers(window), (Strings{"1"}));
}

// The client already has rooms and a district, and floor 5 completes the three things the flag
// needs. Enter saves without the focus moving to a button, so the flag has to be worked out by the
// save itself.
TEST_F(ClientWindows, EnterInAFieldSavesTheHandedOverFlagOfWhatTheFormHolds) {
    addClients({[](store::Base& b) {
        client(1, "Иванов", 100)(b);
        b.SDKOLKOM = 2;
        (void)b.SDREGION.setUtf8("Кировский");
    }});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    withForm(window, "CHANGE:3", [](QWidget* form) {
        enter(form, "BAS:SDETAG", QStringLiteral("5"));
        QTest::keyClick(field(form, "BAS:SDETAG"), Qt::Key_Return);
        settle();
    });
    ASSERT_EQ(clientsOnDisk().size(), 1u);
    EXPECT_EQ(clientsOnDisk()[0].SDETAG, 5);
    EXPECT_EQ(clientsOnDisk()[0].SD, 1);
}

// The highest number plus one would be 100000, which the number cannot hold. Retry runs into the
// same limit and asks again, then Cancel gives up, hence two boxes and no form.
TEST_F(ClientWindows, NumberingThatCannotAddAsksToRetryAndOtherwiseOpensNothing) {
    addClients({client(99999, "Последний", 100)}); // no number is left after it
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    bool opened = false;
    // The form is expected not to open. Should it open after all, closing it lets the press
    // return, so the test fails instead of hanging.
    whenShown(QStringLiteral("UpdateBase"), [&opened](QWidget* form) {
        opened = true;
        form->close();
    });
    messages.answer(ui::Retry);
    messages.answer(ui::Cancel);
    press(window, "INSERT:3");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].title, "Auto Increment Error");
    EXPECT_FALSE(opened);
    EXPECT_EQ(clientsOnDisk().size(), 1u);
    EXPECT_EQ(numbers(window), (Strings{"99999"}));
}

// Two failed adds are made good by the third attempt without a word. Three failures use up the
// attempts, so one box appears and Cancel ends the insert.
TEST_F(ClientWindows, NumberingTriesThreeTimesBeforeItAsks) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    struct Case {
        int failures;
        std::size_t messagesShown;
        bool opens;
    };
    const Case cases[] = {{2, 0, true}, {3, 1, false}};
    for (const Case& c : cases) {
        // Each case counts its boxes from zero.
        messages.reset();
        bool opened = false;
        whenShown(QStringLiteral("UpdateBase"), [&opened](QWidget* form) {
            opened = true;
            form->close();
        });
        messages.answer(ui::Cancel);
        // The fault is set on the list's own connection, the one the insert uses; the separate
        // connection that checks the disk is not affected.
        driver::injectFault(window->threadState().connection(), driver::Operation::Add, 1,
                            driver::ErrorCode::FileSystemError, c.failures);
        press(window, "INSERT:3");
        // Removes whatever is left of the fault, so it cannot hit a later operation of this list.
        driver::clearFaults(window->threadState().connection());
        EXPECT_EQ(messages.shown().size(), c.messagesShown) << c.failures;
        EXPECT_EQ(opened, c.opens) << c.failures;
        // Holds for both cases: in the first the form opens but is closed unsaved, in the second
        // no record was added at all.
        EXPECT_TRUE(clientsOnDisk().empty()) << c.failures;
    }
}

// The next number is derived from the highest one on file. If that cannot be read there is no
// number to propose, so the insert stops with one message that names the file.
TEST_F(ClientWindows, NumberingThatCannotReadTheHighestNumberOpensNothing) {
    addClients({client(1, "Иванов", 100)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    bool opened = false;
    whenShown(QStringLiteral("UpdateBase"), [&opened](QWidget* form) {
        opened = true;
        form->close();
    });
    driver::injectFault(window->threadState().connection(), driver::Operation::Number, 1,
                        driver::ErrorCode::FileSystemError);
    press(window, "INSERT:3");
    driver::clearFaults(window->threadState().connection());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Record Retrieval Error");
    EXPECT_NE(messages.shown()[0].text.find("the Base file"), std::string::npos) << messages.shown()[0].text;
    EXPECT_FALSE(opened);
    EXPECT_EQ(clientsOnDisk().size(), 1u);
}

// The form proposes 3; the test types the taken 2 over it. The refused save must leave the form
// open with the focus where the correction is needed.
TEST_F(ClientWindows, TakenNumberIsReportedAndTheFormStaysOnTheNumber) {
    addClients({client(1, "Иванов", 100), client(2, "Петров", 200)});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    bool focusOnNumber = false;
    withForm(window, "INSERT:3", [&](QWidget* form) {
        enter(form, "BAS:NUM", QStringLiteral("2"));
        press(form, "OK");
        settle();
        // Read before CANCEL, because the focus is gone once the form closes.
        focusOnNumber = field(form, "BAS:NUM")->hasFocus();
        press(form, "CANCEL");
    });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Duplicate Key Error");
    EXPECT_EQ(messages.shown()[0].text,
              "Adding this record creates a duplicate entry for the key:BAS:num_key");
    EXPECT_TRUE(focusOnNumber);
    EXPECT_EQ(clientsOnDisk().size(), 2u);
}

// Each figure is worked out when the field that triggers it is accepted: 45.50 x 12000 = 546000,
// less the credit of 400000 = 146000, and 400000 / 50.00 = 8000 for the handed-over price.
TEST_F(ClientWindows, FormComputesTheCostsOnTheirEventsAndWhenSaving) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    QStringList seen;
    withForm(window, "INSERT:3", [&seen](QWidget* form) {
        enter(form, "BAS:PLOB", QStringLiteral("45.50"));
        enter(form, "BAS:CENAM2", QStringLiteral("12000"));
        seen << shown(form, "BAS:SUM");
        enter(form, "BAS:KREDIT", QStringLiteral("400000"));
        seen << shown(form, "BAS:SUM1");
        // the price after the credit: the total at once, the first payment not yet
        enter(form, "BAS:CENAM2", QStringLiteral("13000"));
        // The new price gives 45.50 x 13000 = 591500 at once, while the first payment is tied to
        // the credit field and still shows 146000. The save brings it up to 591500 - 400000 =
        // 191500.
        seen << shown(form, "BAS:SUM") << shown(form, "BAS:SUM1");
        enter(form, "BAS:SDPLOB", QStringLiteral("50.00"));
        enter(form, "BAS:SDSUM", QStringLiteral("400000"));
        seen << shown(form, "BAS:SDCENAM2");
        press(form, "OK");
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("546000"), QStringLiteral("146000"), QStringLiteral("591500"),
                                 QStringLiteral("146000"), QStringLiteral("8000")}));
    const auto onDisk = clientsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].SUM.value(), numbers::Decimal(591500));
    EXPECT_EQ(onDisk[0].SUM1.value(), numbers::Decimal(191500)); // recomputed as the form saved
    EXPECT_EQ(onDisk[0].SDCENAM2.value(), numbers::Decimal(8000));
}

// The price is the sum divided by the area, and here the area is zero. The form shows a blank
// instead of dividing, and the record stores 0.
TEST_F(ClientWindows, HandedOverPriceWithoutAreaIsBlank) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    // A starting value that no field shows, so a form that never opened cannot pass for a blank
    // price.
    QString price = QStringLiteral("<not read>");
    withForm(window, "INSERT:3", [&price](QWidget* form) {
        enter(form, "BAS:SDSUM", QStringLiteral("400000"));
        price = shown(form, "BAS:SDCENAM2");
        press(form, "OK");
    });
    EXPECT_EQ(price, QString());
    EXPECT_EQ(clientsOnDisk().at(0).SDCENAM2.value(), numbers::Decimal(0));
}

// 999.99 x 99999 comes to 99998000, eight digits where the total holds seven. The typed price
// stays for correction and the total goes blank. Entering the price and pressing OK each report
// it, which makes two boxes.
TEST_F(ClientWindows, TotalBeyondSevenDigitsIsRefusedAndTheEntriesKept) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    QString typedPrice;
    QString total;
    bool stillOpen = false;
    withForm(window, "INSERT:3", [&](QWidget* form) {
        enter(form, "BAS:NOM", QStringLiteral("Новиков"));
        enter(form, "BAS:PLOB", QStringLiteral("999.99"));
        enter(form, "BAS:CENAM2", QStringLiteral("99999"));
        settle();
        typedPrice = field(form, "BAS:CENAM2")->text();
        total = shown(form, "BAS:SUM");
        press(form, "OK"); // the save refuses it again
        settle();
        stillOpen = form->isVisible();
        // The refused save must not reload the form, or the other entries would be lost.
        EXPECT_EQ(field(form, "BAS:NOM")->text(), QStringLiteral("Новиков"));
        // 999.99 x 9999 rounds to 9998900, which fits in seven digits, so this save goes through.
        enter(form, "BAS:CENAM2", QStringLiteral("9999"));
        press(form, "OK");
    });
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_NE(messages.shown()[0].text.find("Общая стоимость"), std::string::npos)
        << messages.shown()[0].text;
    EXPECT_NE(messages.shown()[0].text.find("99998000"), std::string::npos) << messages.shown()[0].text;
    EXPECT_EQ(typedPrice, QStringLiteral("99999"));
    EXPECT_EQ(total, QString());
    EXPECT_TRUE(stillOpen);
    const auto onDisk = clientsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].CENAM2.value(), numbers::Decimal(9999));
    EXPECT_EQ(onDisk[0].SUM.value(), numbers::Decimal(9998900)); // 999.99 x 9999
}

TEST_F(ClientWindows, RoomCountsAndFlagsTheProgramCannotUseAreRefusedWithTheirReason) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* field;
        const char* typed;
        const char* reason; // empty: taken
    };
    // The cases run in one form and build on each other: an accepted value after a refused one,
    // such as 5 after 6, also checks that the earlier reason disappears.
    const Case cases[] = {
        {"BAS:KOLKOM", "6", "Количество комнат: Количество комнат 6 больше 5"},
        {"BAS:KOLKOM", "5", ""},
        {"BAS:SDKOLKOM", "9", "Количество комнат: Количество комнат 9 больше 5"},
        {"BAS:SDKOLKOM", "3", ""},
        {"BAS:IND", "2", "Признак может быть только 0 или 1, а не 2"},
        {"BAS:SDIND", "7", "Признак может быть только 0 или 1, а не 7"},
        {"BAS:SDIND", "1", ""},
    };
    withForm(window, "INSERT:3", [&](QWidget* form) {
        auto* refusal = form->findChild<QLabel*>(QStringLiteral("REFUSAL"));
        ASSERT_NE(refusal, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            enter(form, c.field, QString::fromUtf8(c.typed));
            settle();
            // A refused value stays in the field as typed, so the user can see what the reason
            // refers to.
            EXPECT_EQ(field(form, c.field)->text().trimmed(), QString::fromUtf8(c.typed));
            EXPECT_EQ(refusal->isVisible(), *c.reason != '\0');
            if (*c.reason != '\0') {
                EXPECT_TRUE(refusal->text().contains(QString::fromUtf8(c.reason)))
                    << refusal->text().toStdString();
            }
        }
        press(form, "CANCEL");
    });
    // The refused entries are 6, 9, 2 and 7.
    EXPECT_EQ(messages.shown().size(), 4U); // each refusal also in a box
}

TEST_F(ClientWindows, TheKeyboardCarriesTheWholeForm) {
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    withForm(window, "INSERT:3", [&](QWidget* form) {
        // Qt reports a focus widget only for the active window, so without this the checks of
        // QApplication::focusWidget() would not see the form's fields.
        QApplication::setActiveWindow(form);
        auto* sheet = form->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"));
        const auto widget = [form](const char* label) {
            return form->findChild<QWidget*>(QString::fromUtf8(label));
        };
        // arrows choose within the option group
        widget("BAS:SOCIAL:1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget("BAS:SOCIAL:1"), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), widget("BAS:SOCIAL:2"));
        // The form edits the record buffer of the list's own thread state, so the choice is
        // visible there at once, before any save.
        EXPECT_EQ(window->threadState().BAS.SOCIAL, 2);

        // Tab after a page's last field opens the next page at its first field, Shift+Tab comes back
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Page indexes count from 0: this is the second page.
        EXPECT_EQ(sheet->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), widget("BAS:NOW"));
        widget("BAS:SKREDIT")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget("BAS:SKREDIT"), Qt::Key_Tab);
        EXPECT_EQ(sheet->currentIndex(), 2);
        EXPECT_EQ(QApplication::focusWidget(), widget("BAS:SDPLOB"));
        // Going backwards lands on the last field of the page before, SKREDIT, and not on its
        // first.
        QTest::keyClick(widget("BAS:SDPLOB"), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(sheet->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), widget("BAS:SKREDIT"));

        // typing stops where the field's positions end
        struct Case {
            const char* field;
            const char* typed;
            const char* kept;
        };
        // The surname keeps 20 characters, hyphen included; the number keeps 4 digits and the
        // credit 7. Further keys are dropped without a message.
        for (const Case& c :
             {Case{"BAS:NOM", "Константинопольский-Задунайский", "Константинопольский-"},
              Case{"BAS:NUM", "123456", "1234"}, Case{"BAS:KREDIT", "123456789", "1234567"}}) {
            ui::EntryField* entry = field(form, c.field);
            // Turns the pages here instead of calling enter(), which would also accept the value;
            // this part looks at the typing alone.
            for (int tab = 0; tab < sheet->count(); ++tab) {
                if (sheet->widget(tab)->isAncestorOf(entry)) {
                    sheet->setCurrentIndex(tab);
                }
            }
            entry->setFocus();
            entry->selectAll();
            typeText(entry, QString::fromUtf8(c.typed));
            EXPECT_EQ(entry->text(), QString::fromUtf8(c.kept)) << c.field;
        }
        press(form, "CANCEL");
    });
}

// The flag is 1 only when rooms, floor and district are all given. The first case has all three,
// and each of the others lacks exactly one.
TEST_F(ClientWindows, HandedOverFlagNeedsRoomsFloorAndDistrict) {
    addRegions({"Кировский"});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* rooms;
        const char* floor;
        const char* district;
        QString flag;
    };
    const Case cases[] = {{"2", "5", "Кировский", QStringLiteral("1")},
                          {"2", "5", "", QStringLiteral("0")},
                          {"2", "0", "Кировский", QStringLiteral("0")},
                          {"0", "5", "Кировский", QStringLiteral("0")}};
    for (const Case& c : cases) {
        QString flag;
        withForm(window, "INSERT:3", [&](QWidget* form) {
            enter(form, "BAS:SDKOLKOM", QString::fromUtf8(c.rooms));
            enter(form, "BAS:SDETAG", QString::fromUtf8(c.floor));
            // With no district the field is not entered at all: giving it the focus while blank
            // would open the district list.
            if (*c.district != '\0') {
                // The watch has to be in place before enter() gives the field the focus, because
                // that is what opens the list. Picking there lets the typing go on.
                whenShown(QStringLiteral("BrowseRegion"),
                          [](QWidget* list) { press(list, "SELECT:2"); }); // the blank field looks up
                enter(form, "BAS:SDREGION", QString::fromUtf8(c.district));
            }
            auto* ok = form->findChild<ui::PushButton*>(QStringLiteral("OK"));
            QApplication::setActiveWindow(form); // back from the district list
            // Moving to the button makes the form show the flag, so it can be read before the save
            // and compared with the stored one afterwards.
            ok->setFocus(Qt::TabFocusReason);
            flag = shown(form, "BAS:SD");
            press(form, "OK");
        });
        EXPECT_EQ(flag, c.flag) << c.rooms << " " << c.floor << " " << c.district;
        // Each case adds a client with the next number, so the last one in number order belongs to
        // this case.
        EXPECT_EQ(QString::number(clientsOnDisk().back().SD), c.flag)
            << c.rooms << " " << c.floor << " " << c.district;
    }
}

TEST_F(ClientWindows, DistrictLookupOpensForAnUnknownDistrictOnly) {
    addRegions({"Вахитовский", "Кировский", "Московский"});
    addClients({[](store::Base& b) {
        ASSERT_TRUE(b.NUM.assign(1));
        ASSERT_TRUE(b.REGION.setUtf8("кировский")); // the key ignores letter case
        ASSERT_TRUE(b.SDREGION.setUtf8("Лесной"));
        ASSERT_TRUE(b.KREDIT.assign(100));
    }});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    struct Step {
        const char* field;
        const char* pick; // "" closes the list without picking; nullptr: no list expected
        QString result;
    };
    // "Лесной" is not on file; the next name in the alphabet is "Московский", so the list opens
    // there. Once picked it is a known district, so entering the same field a third time opens
    // nothing.
    const Step steps[] = {
        {"BAS:REGION", nullptr, QStringLiteral("кировский")},
        {"BAS:SDREGION", "Московский", QStringLiteral("Московский")}, // opens at the nearest
        {"BAS:SDREGION", nullptr, QStringLiteral("Московский")},
    };
    withForm(window, "CHANGE:3", [&](QWidget* form) {
        auto* sheet = form->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"));
        for (const Step& s : steps) {
            QString openedAt;
            bool opened = false;
            if (s.pick != nullptr) {
                whenShown(QStringLiteral("BrowseRegion"), [&, pick = s.pick](QWidget* w) {
                    opened = true;
                    auto* list = static_cast<BrowseWindow*>(w);
                    settle();
                    // Read after settling, since the highlight is placed as the list loads.
                    openedAt = list->listBox()->cellText(list->listBox()->highlightedRow(), 0);
                    press(list, *pick != '\0' ? "SELECT:2" : "CLOSE");
                });
            }
            ui::EntryField* entry = field(form, s.field);
            // The comparison goes through std::string so that it compares the text and not the two
            // pointers.
            sheet->setCurrentIndex(s.field == std::string("BAS:REGION") ? 1 : 2);
            entry->setFocus(Qt::TabFocusReason);
            settle();
            EXPECT_EQ(opened, s.pick != nullptr) << s.field;
            if (s.pick != nullptr && *s.pick != '\0') {
                EXPECT_EQ(openedAt, QString::fromUtf8(s.pick));
            }
            EXPECT_EQ(entry->text(), s.result) << s.field;
            // Takes the focus off the field, so that the next step enters it anew; the third step
            // uses the same field as the second.
            field(form, "BAS:NUM")->setFocus(Qt::ActiveWindowFocusReason);
        }
        press(form, "OK");
    });
    EXPECT_EQ(clientsOnDisk().at(0).SDREGION.utf8(), "Московский");
}

// Both ways out of the list have to let the form be saved. Selecting takes the highlighted first
// district, "Вахитовский"; closing the list leaves the field blank and does not hold the user
// there.
TEST_F(ClientWindows, BlankDistrictOfANewClientIsPickedOrLeftBlank) {
    addRegions({"Вахитовский", "Кировский"});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    for (const char* button : {"SELECT:2", "CLOSE"}) {
        QString after;
        bool opened = false;
        withForm(window, "INSERT:3", [&](QWidget* form) {
            whenShown(QStringLiteral("BrowseRegion"), [&](QWidget* list) {
                opened = true;
                settle();
                press(list, button);
            });
            form->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"))->setCurrentIndex(1);
            field(form, "BAS:REGION")->setFocus(Qt::TabFocusReason);
            settle();
            after = field(form, "BAS:REGION")->text();
            press(form, "OK");
        });
        EXPECT_TRUE(opened) << button;
        EXPECT_EQ(after, button == std::string("SELECT:2") ? QStringLiteral("Вахитовский") : QString())
            << button;
    }
}

// Deleting a client takes his variants with him, so the question says so and defaults to No. After
// Yes, client 1 and his two variants are gone, while the variant of client 2 stays.
TEST_F(ClientWindows, DeletingAClientAsksNamingItAndItsVariantsWithNoAsTheDefault) {
    addClients({client(1, "Иванов", 100), client(2, "Петров", 200)});
    addVariants(1, 2);
    addVariants(2, 1);
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    press(window, "DELETE:3"); // the default answer keeps everything
    ASSERT_EQ(messages.shown().size(), 1u);
    const ui::MessageBoxDeclaration& box = messages.shown().front();
    EXPECT_EQ(box.defaultButton, ui::No);
    EXPECT_NE(box.text.find("№ 1 Иванов"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("варианты"), std::string::npos) << box.text;
    EXPECT_EQ(numbers(window), (Strings{"1", "2"}));
    // The refused deletion must leave the variants alone too, not just the client.
    EXPECT_EQ(variantOwners(), (std::vector<int>{1, 1, 2}));

    messages.answer(ui::Yes);
    press(window, "DELETE:3");
    EXPECT_EQ(numbers(window), (Strings{"2"}));
    EXPECT_EQ(variantOwners(), (std::vector<int>{2}));
    EXPECT_EQ(clientsOnDisk().size(), 1u);
}

namespace {

// A client waiting for new housing (state 1) or booked (2), for 3 rooms on floor 5.
Fill newHousing(int number, const char* surname, int now) {
    // Builds on client() with a fixed credit of 100, so he appears in the queue order that the
    // list opens in.
    return [=](store::Base& b) {
        client(number, surname, 100)(b);
        b.NOW = static_cast<std::uint8_t>(now);
        b.KOLKOM = 3;
        b.ETAG = 5;
    };
}

} // namespace

// While an apartment is booked, the number, rooms and floor it was booked by are locked, and the
// rest of the form can still be edited and saved.
TEST_F(ClientWindows, ABookedClientsFormShowsTheBookingAndKeepsWhatItRestsOn) {
    addClients({newHousing(1, "Иванов", 2), newHousing(2, "Петров", 1)});
    addVariants(1, 1); // "Дом 0"
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    withForm(window, "CHANGE:3", [](QWidget* form) {
        auto* now = form->findChild<ui::CheckBox*>(QStringLiteral("BAS:NOW"));
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(now->isEnabled());
        // The box has three states, and the partly checked one stands for NOW = 2, booked.
        EXPECT_EQ(now->checkState(), Qt::PartiallyChecked);
        for (const char* locked : {"BAS:NUM", "BAS:KOLKOM", "BAS:ETAG"}) {
            EXPECT_FALSE(field(form, locked)->isEnabled()) << locked;
        }
        EXPECT_EQ(shown(form, "BOOKED"), QStringLiteral("Забронирована квартира: дом «Дом 0», этаж 5"));
        EXPECT_TRUE(shown(form, "BOOKED:RETURN").contains(QStringLiteral("Удалить все варианты клиента")));
        QTest::mouseClick(now, Qt::LeftButton); // closed: nothing changes
        enter(form, "BAS:NOM", QStringLiteral("Иванова"));
        QTest::keyClick(field(form, "BAS:NOM"), Qt::Key_Return);
        settle();
    });
    ASSERT_EQ(clientsOnDisk().size(), 2u);
    const store::Base booked = clientsOnDisk()[0];
    EXPECT_EQ(booked.NOM.utf8(), "Иванова"); // the rest of the form is saved
    EXPECT_EQ(booked.NOW, 2);
    EXPECT_EQ(booked.KOLKOM, 3);
    EXPECT_EQ(booked.ETAG, 5);

    // a waiting client is booked by another station while his form is open: the save shows
    // the booked record, which the form then keeps as it is
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();
    withForm(window, "CHANGE:3", [this](QWidget* form) {
        auto* now = form->findChild<ui::CheckBox*>(QStringLiteral("BAS:NOW"));
        EXPECT_TRUE(now->isEnabled());
        EXPECT_EQ(shown(form, "BOOKED"), QString());
        {
            // Plays the other station with its own thread state. The inner block closes its files
            // before the form tries to save.
            store::ThreadState other(work);
            store::ProcedureFiles files(other, store::Procedure::UpdateBase);
            // The order matters: set the key, read the record by it, watch what was read, and only
            // then change it. The guarded rewrite compares against the watched contents and
            // returns 0 when it has written.
            other.BAS.NUM = 2;
            other.file(FileId::Base).get(store::Base::NUM_KEY);
            other.file(FileId::Base).watch();
            other.BAS.NOW = 2;
            ASSERT_EQ(store::GuardedRewrite(other, FileId::Base), 0);
        }
        QTest::mouseClick(now, Qt::LeftButton); // 1 -> 0, over the booking
        // The save finds that the record on disk is no longer the one the form read, so it writes
        // nothing. It reports this, loads the booked record and stays open, which is why the
        // checkbox is now locked.
        press(form, "OK");
        settle();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].title, "Record Was Not Updated");
        EXPECT_FALSE(now->isEnabled());
        EXPECT_EQ(now->checkState(), Qt::PartiallyChecked);
        // The second OK works on the reloaded record, so the booking is still there afterwards and
        // the user's change to 0 is gone.
        press(form, "OK");
        settle();
    });
    EXPECT_EQ(clientsOnDisk()[1].NOW, 2);
}

// Answering Yes is not enough here: a second box gives the reason, and the client, his row in the
// list and his variant all remain.
TEST_F(ClientWindows, ABookedClientIsNotDeletedUntilItsApartmentIsGivenBack) {
    addClients({newHousing(1, "Иванов", 2)});
    addVariants(1, 1);
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    messages.answer(ui::Yes);
    press(window, "DELETE:3");
    ASSERT_EQ(messages.shown().size(), 2u); // the question, then why not
    EXPECT_NE(messages.shown()[1].text.find("№ 1 Иванов забронирована квартира"), std::string::npos)
        << messages.shown()[1].text;
    EXPECT_EQ(numbers(window), (Strings{"1"}));
    EXPECT_EQ(clientsOnDisk().size(), 1u);
    EXPECT_EQ(variantOwners(), (std::vector<int>{1}));
}

// What client 1 wants, two rooms on floor 3 in "Кировский", is just what client 2 hands over, so
// the run finds exactly one pair and sets a flag on each side.
TEST_F(ClientWindows, PairMatchingShowsItsFlagsInTheRebuiltPage) {
    addRegions({"Кировский"});
    addClients({[](store::Base& b) { // wants two rooms on the third floor in Кировский
                    client(1, "Иванов", 100)(b);
                    b.KOLKOM = 2;
                    b.ETAG = 3;
                    ASSERT_TRUE(b.REGION.setUtf8("Кировский"));
                },
                [](store::Base& b) { // hands exactly that over
                    client(2, "Петров", 200)(b);
                    b.SDKOLKOM = 2;
                    b.SDETAG = 3;
                    ASSERT_TRUE(b.SDREGION.setUtf8("Кировский"));
                    b.SD = 1;
                }});
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    // Columns as cellText counts them, from 0. They have to be adapted if the columns of the list
    // change.
    constexpr int receivedFlag = 6;
    constexpr int handedOverFlag = 10;
    EXPECT_EQ(window->listBox()->cellText(rowOf(window, "1"), receivedFlag), QStringLiteral("0"));
    press(window, "BUTTON6");
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].title, "Подбор пар клиентов");
    EXPECT_EQ(messages.shown()[0].text, "Добавлено пар клиентов: 1");
    // The row is looked up again by client number, because the run rebuilds the page and a row
    // number from before need not hold.
    EXPECT_EQ(window->listBox()->cellText(rowOf(window, "1"), receivedFlag), QStringLiteral("1"));
    EXPECT_EQ(window->listBox()->cellText(rowOf(window, "2"), handedOverFlag), QStringLiteral("1"));

    // both are matched now: a second run adds nothing and says so
    press(window, "BUTTON6");
    ASSERT_EQ(messages.shown().size(), 2U);
    EXPECT_EQ(messages.shown()[1].text, "Новых пар клиентов не найдено");
}

// Asking one list's runs to log every record leaves the runs of another list alone.
TEST_F(ClientWindows, RunsInDetailAreAskedInTheirOwnListOnly) {
    BrowseWindow* first = openClientList();
    ASSERT_NE(first, nullptr);
    // Triggered directly and not through openClientList(), whose search by name could return the
    // first list again.
    frame->action(FrameItem::Base)->trigger();
    settle();
    BrowseWindow* second = nullptr;
    // Both windows carry the same object name, so the new one is found as the one that is not
    // `first`.
    for (auto* w : frame->findChildren<BrowseWindow*>(QStringLiteral("BrowseBase"))) {
        second = w != first ? w : second;
    }
    ASSERT_NE(second, nullptr);
    auto* detail = first->findChild<QCheckBox*>(QStringLiteral("RUNDETAIL"));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(first->threadState().changeLog().runsInDetail());
    QTest::mouseClick(detail, Qt::LeftButton);
    EXPECT_TRUE(first->threadState().changeLog().runsInDetail());
    // The setting lives in the change log of a list's thread state, and each list has its own.
    EXPECT_FALSE(second->threadState().changeLog().runsInDetail());
}

TEST_F(ClientWindows, NewHousingRunSaysHowManyVariantsItAdded) {
    addClients({[](store::Base& b) { // wants new housing only: two rooms, third floor, Кировский
        client(1, "Иванов", 100)(b);
        b.NOW = 1;
        b.KOLKOM = 2;
        b.ETAG = 3;
        ASSERT_TRUE(b.REGION.setUtf8("Кировский"));
    }});
    {
        // In its own block, so the files are closed before the list opens and the runs start.
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::UpdateNovoe);
        // Two buildings that differ in name alone, and both fit the client, so the run has two
        // variants to add.
        for (const char* name : {"Дом 1", "Дом 2"}) {
            writer.NOV.clear();
            ASSERT_TRUE(writer.NOV.NASVANIE.setUtf8(name));
            ASSERT_TRUE(writer.NOV.REGION.setUtf8("Кировский"));
            // Together with the district and the two-room figures below, this matches what the
            // client asks for; the index 2 is the number of rooms.
            writer.NOV.ETAG = 3;
            *writer.NOV.built(2) = 4;
            *writer.NOV.remaining(2) = 1;
            writer.file(FileId::Novoe).add();
            ASSERT_TRUE(writer.error().ok()) << writer.error().text;
        }
    }
    BrowseWindow* window = openClientList();
    ASSERT_NE(window, nullptr);
    press(window, "BUTTON9");
    press(window, "BUTTON9"); // the client holds both variants already
    ASSERT_EQ(messages.shown().size(), 2U);
    EXPECT_EQ(messages.shown()[0].title, "Подбор нового жилья");
    EXPECT_EQ(messages.shown()[0].text, "Добавлено вариантов нового жилья: 2");
    EXPECT_EQ(messages.shown()[1].text, "Новых вариантов жилья не найдено");
    // Still two after the second run, and both belong to client 1: repeating the run does not add
    // the same variants again.
    EXPECT_EQ(variantOwners(), (std::vector<int>{1, 1}));
}

} // namespace

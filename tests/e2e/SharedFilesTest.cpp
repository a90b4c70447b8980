// Several windows and several programs on one working directory, as the fund works with
// it: two client lists keep their own places and buffers; a client saved elsewhere while a
// form holds it is caught when the form saves, in one program and across two.

#include "Operator.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "TestServer.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

using namespace fund;
using e2e::press;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;
using Strings = std::vector<std::string>;

namespace {

// Tabs are counted from 1 and columns from 0. The surname is in column 3 on each of the tabs used
// here, while column 0 of this tab holds the client's number.
constexpr int IdTab = 6; // "Идент. номер"
constexpr int SurnameTab = 2;
constexpr int SurnameColumn = 3;

// The position gives the number: Орлов is 1 and Абрамова 6. The names are not in alphabetical
// order, so the surname tab and the queue show different sequences.
const char* const surnames[] = {"Орлов", "Быкова", "Никитин", "Голубева", "Ершов", "Абрамова"};

// Clients 1..6 with a credit that puts them in the queue in number order.
void addClients(const std::filesystem::path& dir) {
    // The writer and its open files end with this function, before the fixture starts the frame on
    // the same directory.
    store::ThreadState writer(dir);
    store::ProcedureFiles files(writer, store::allFiles);
    int num = 0;
    for (const char* surname : surnames) {
        ++num;
        // Empties the buffer so that nothing of the previous client is carried into the next
        // record.
        writer.BAS.clear();
        writer.BAS.NUM = numbers::Decimal(num);
        ASSERT_TRUE(writer.BAS.NOM.setUtf8(surname));
        ASSERT_TRUE(writer.BAS.PRENOM.setUtf8("Иван"));
        writer.BAS.KREDIT = numbers::Decimal(100000 * num);
        writer.file(FileId::Base).add();
        ASSERT_TRUE(writer.error().ok());
    }
}

// Gives the surname and first name as saved. It opens its own reader, so it can be called while
// forms are open and does not disturb their buffers.
std::pair<std::string, std::string> clientOnDisk(const std::filesystem::path& dir, int num) {
    store::ThreadState reader(dir);
    store::ProcedureFiles files(reader, store::allFiles);
    reader.BAS.NUM = numbers::Decimal(num);
    reader.file(FileId::Base).get(store::Base::NUM_KEY);
    return {reader.BAS.NOM.utf8(), reader.BAS.PRENOM.utf8()};
}

void showTab(BrowseWindow* list, int tab) {
    list->findChild<ui::Sheet*>()->selectTab(tab);
    e2e::settle();
}

// Highlights the client with number `num` on the "Идент. номер" tab.
void highlightClient(BrowseWindow* list, int num) {
    // Works by position: client 4 is reached with Home and three Downs. That holds while the tab
    // lists 1, 2, 3 and so on without gaps, and the final check catches the case where it does
    // not. The list is left on this tab.
    showTab(list, IdTab);
    QTest::keyClick(list->listBox(), Qt::Key_Home);
    e2e::settle();
    for (int i = 1; i < num; ++i) {
        QTest::keyClick(list->listBox(), Qt::Key_Down);
        // Events are handled after each key, so that the list has finished one move before it gets
        // the next.
        e2e::settle();
    }
    ASSERT_EQ(e2e::highlighted(list), std::to_string(num));
}

QString fieldText(QWidget* form, const char* field) {
    return form->findChild<QLineEdit*>(QString::fromUtf8(field))->text().trimmed();
}

// Acts on the next visible form named `name` other than `except`.
void whenAnotherShown(const QString& name, QWidget* except, std::function<void(QWidget*)> act) {
    // Needed when two forms with the same object name are open together: a watcher that goes by
    // name alone could pick the one already showing. It looks through the top-level windows every
    // 5 ms.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, except, act = std::move(act)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != except && w->objectName() == name && w->isVisible()) {
                // Stopped before acting, because act() runs the event loop and the timer could
                // otherwise fire again on the same form. It is deleted later, since this code is
                // running from its own signal.
                timer->stop();
                timer->deleteLater();
                act(w);
                return;
            }
        }
    });
    timer->start();
}

// The visible top-level window named `name` whose caller is `owner`, once it shows.
QWidget* formOf(const QString& name, QWidget* owner) {
    // Stays null if no such form shows within two seconds, so the wait's own result is not needed.
    // The parent tells apart the forms of two lists, which share one name.
    QWidget* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == name && w->isVisible() && w->parentWidget() == owner) {
                    found = w;
                }
            }
            return found != nullptr;
        },
        2000);
    return found;
}

class SharedFiles : public fund::testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        addClients(dir.path());
        openFrame();
    }

    // Each call opens one more list, even when one is already open; several tests rely on getting
    // two different windows.
    BrowseWindow* openClientList() {
        return e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
    }
    QMdiSubWindow* subWindowOf(BrowseWindow* list) const {
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) {
            if (sub->widget() == list) {
                return sub;
            }
        }
        return nullptr;
    }
    // Brings a list's child window to the front. Inside the fixture this name hides e2e::activate,
    // which is why forms are activated with the qualified name.
    void activate(BrowseWindow* list) {
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) {
            if (sub->widget() == list) {
                frame->mdiArea()->setActiveSubWindow(sub);
            }
        }
        e2e::settle();
    }
};

// Leaves two lists on different tabs and clients, then switches between them to see that neither
// takes over the other's tab, highlight or record buffer.
TEST_F(SharedFiles, TwoClientListsKeepTheirOwnPlacesAndBuffers) {
    BrowseWindow* first = openClientList();
    BrowseWindow* second = openClientList();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    activate(first);
    showTab(first, SurnameTab); // Абрамова, Быкова, Голубева, Ершов, Никитин, Орлов
    QTest::keyClick(first->listBox(), Qt::Key_Home);
    // Home and three Downs reach the fourth surname in alphabetical order, Ершов.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(first->listBox(), Qt::Key_Down);
    }
    activate(second);
    QTest::keyClick(second->listBox(), Qt::Key_Down); // the queue: Орлов, Быкова, ...
    e2e::settle();

    // each window comes back where it was, with its own client in its own buffer
    for (int round = 0; round < 2; ++round) {
        // The second round returns to each list after the other has been active in between, so a
        // place lost on switching would show.
        activate(first);
        EXPECT_EQ(e2e::highlighted(first, SurnameColumn), "Ершов");
        EXPECT_EQ(first->threadState().BAS.NOM.utf8(), "Ершов");
        EXPECT_EQ(first->findChild<ui::Sheet*>()->selectedTab(), SurnameTab);
        activate(second);
        EXPECT_EQ(e2e::highlighted(second, SurnameColumn), "Быкова");
        EXPECT_EQ(second->threadState().BAS.NOM.utf8(), "Быкова");
        // The second list was never moved from its opening tab, so it must still be on tab 1
        // although the first went to another.
        EXPECT_EQ(second->findChild<ui::Sheet*>()->selectedTab(), 1);
    }
    EXPECT_NE(&first->threadState(), &second->threadState());
    EXPECT_TRUE(messages.shown().empty());
}

// Both lists stand on client 3. The second opens its form, and while that is held the first
// changes and saves the same client. The held form must then refuse to save, stay open and show
// the newer record.
TEST_F(SharedFiles, AClientSavedInOneWindowWhileAFormInAnotherHoldsItIsCaughtThere) {
    BrowseWindow* first = openClientList();
    BrowseWindow* second = openClientList();
    ASSERT_NE(second, nullptr);
    highlightClient(first, 3);
    activate(second);
    highlightClient(second, 3);

    ui::PushButton* firstChange = first->findChild<ui::PushButton*>(QStringLiteral("CHANGE:3"));
    std::vector<std::string> titles;
    QString shownAfterConflict;
    bool stillOpen = false;
    // The whole conflict is played inside this callback, while press() on the second list has not
    // returned. The locals it fills are therefore complete when they are checked below.
    e2e::whenShown(QStringLiteral("UpdateBase"), [&](QWidget* held) {
        e2e::activate(held);
        e2e::fill(held, "BAS:PRENOM", QStringLiteral("Пётр"));
        // The form holds the whole program, as every form does, so the other window's button
        // is pressed directly, as a second workstation would press its own.
        whenAnotherShown(QStringLiteral("UpdateBase"), held, [](QWidget* other) {
            e2e::activate(other);
            e2e::fill(other, "BAS:NOM", QStringLiteral("Никитин-Соколов"));
            press(other, "OK");
        });
        // The watcher for the other form is already running, so that form is filled and accepted
        // as soon as it shows.
        firstChange->click();
        e2e::settle();
        // Confirms that the other version is on disk before the held form tries to save; without
        // that there would be no conflict to catch.
        EXPECT_EQ(clientOnDisk(dir.path(), 3).first, "Никитин-Соколов");

        e2e::activate(held);
        press(held, "OK");
        for (const auto& box : messages.shown()) {
            titles.push_back(box.title);
        }
        stillOpen = held->isVisible();
        shownAfterConflict = fieldText(held, "BAS:NOM");
        // The form stayed open after the refused save, so it has to be closed here.
        press(held, "CANCEL");
    });
    press(second, "CHANGE:3");

    EXPECT_EQ(titles, (Strings{"Record Was Not Updated"}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownAfterConflict, QStringLiteral("Никитин-Соколов")); // the other window's version
    // The first name is still Иван: Пётр, typed into the held form, was not written.
    EXPECT_EQ(clientOnDisk(dir.path(), 3), (std::pair<std::string, std::string>{"Никитин-Соколов", "Иван"}));
    activate(second);
    EXPECT_EQ(e2e::highlighted(second, SurnameColumn), "Никитин-Соколов");
}

// The second workstation, run by the test below as a program of its own on the same working
// directory; it reports through files in that directory.
class SecondWorkstation : public ::testing::Test {};

// The prefix sets the signal files apart from the data files in the same directory, so "go"
// becomes "e2e-go".
std::filesystem::path controlFile(const std::filesystem::path& dir, const char* name) {
    return dir / (std::string("e2e-") + name);
}

// With empty text it simply creates the file, whose existence is then the signal. The stream is a
// temporary, so the file is written and closed by the end of the statement.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits with the event loop running until `file` exists.
bool waitFor(const std::filesystem::path& file, int seconds) {
    // Each turn waits 10 ms, so a limit of 120 seconds means up to 12000 turns. The wait ends at
    // the first turn that finds the file.
    for (int i = 0; i < seconds * 100 && !std::filesystem::exists(file); ++i) {
        QTest::qWait(10);
    }
    return std::filesystem::exists(file);
}

// The prefix keeps an ordinary run from starting it; the test below asks for it by filter. It
// saves client 1, holds client 2 in a form until told to go on, then tries to save and reports the
// outcome.
TEST_F(SecondWorkstation, DISABLED_ChangesOneClientAndHoldsAnother) {
    const char* where = std::getenv("FUND_E2E_DIRECTORY");
    ASSERT_NE(where, nullptr);
    const std::filesystem::path dir = where;
    fund::testing::qtApp();
    ui::ScriptedMessages messages;
    auto frame = e2e::startFrame(dir);
    BrowseWindow* list = e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
    ASSERT_NE(list, nullptr);

    highlightClient(list, 1);
    e2e::whenShown(QStringLiteral("UpdateBase"), [](QWidget* form) {
        e2e::activate(form);
        e2e::fill(form, "BAS:NOM", QStringLiteral("Орлов-Второй"));
        press(form, "OK");
    });
    press(list, "CHANGE:3");

    highlightClient(list, 2);
    std::string result;
    e2e::whenShown(QStringLiteral("UpdateBase"), [&](QWidget* form) {
        e2e::activate(form);
        // Written only once the form is open, so the first program knows that client 1 is already
        // saved and that client 2 is being held here.
        writeFile(controlFile(dir, "holding"), "");
        // Waits up to a minute with events still handled. A failed ASSERT leaves only this
        // callback.
        ASSERT_TRUE(waitFor(controlFile(dir, "go"), 60));
        e2e::activate(form);
        e2e::fill(form, "BAS:PRENOM", QStringLiteral("Вторая"));
        press(form, "OK");
        // Takes in every message since the program started, so an unexpected one from saving
        // client 1 would spoil the result as well.
        for (const auto& box : messages.shown()) {
            result += box.title + "\n";
        }
        result += fieldText(form, "BAS:NOM").toStdString() + "\n";
        press(form, "CANCEL");
    });
    press(list, "CHANGE:3");
    // Written after the form has closed and press() has returned, so the first program does not
    // read the outcome too early.
    writeFile(controlFile(dir, "result"), result);
    frame->mdiArea()->closeAllSubWindows();
    e2e::settle();
}

// Runs the same exchange across two processes, kept in step by files: "holding" from the second
// program, then "go" from this one, then "result" from the second. The order matters, since client
// 2 must be saved here between the first two for the other save to conflict.
TEST_F(SharedFiles, TwoProgramsSeeEachOthersChangesAndCatchAConflictingSave) {
    BrowseWindow* list = openClientList();
    ASSERT_NE(list, nullptr);
    highlightClient(list, 1);

    QProcess second;
    QStringList environment = QProcess::systemEnvironment();
    // Tells the second program which directory to share; the platform setting lets it run without
    // a display.
    environment << QStringLiteral("FUND_E2E_DIRECTORY=") + QString::fromStdString(dir.path().string())
                << QStringLiteral("QT_QPA_PLATFORM=offscreen")
                << QStringLiteral("ASAN_OPTIONS=detect_leaks=0");
    second.setEnvironment(environment);
    // Passes the second program's output through, so its failed checks appear in this test's log.
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same executable again, limited to the one disabled test.
    second.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=SecondWorkstation.DISABLED_ChangesOneClientAndHoldsAnother")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(waitFor(controlFile(dir.path(), "holding"), 120));

    // the other program's change shows by itself within two seconds, without a click,
    // and the list keeps its highlighted client
    const auto firstRow = [list] {
        // Row 1 on this tab is client 1, the one the other program has changed.
        return list->listBox()->cellText(1, SurnameColumn).trimmed().toStdString();
    };
    // The clock starts when the signal is seen, which is slightly after the save itself.
    const auto changed = std::chrono::steady_clock::now();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstRow() == "Орлов-Второй"; }, 2000)) << firstRow();
    const auto took = std::chrono::steady_clock::now() - changed;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(e2e::highlighted(list), "1");

    // client 2, which the other program holds in its form, is saved here first
    highlightClient(list, 2);
    e2e::whenShown(QStringLiteral("UpdateBase"), [](QWidget* form) {
        e2e::activate(form);
        e2e::fill(form, "BAS:NOM", QStringLiteral("Быкова-Первая"));
        press(form, "OK");
    });
    // This save has to be finished before "go" is written; the other way round, the second program
    // could save first and meet no conflict.
    press(list, "CHANGE:3");
    writeFile(controlFile(dir.path(), "go"), "");

    ASSERT_TRUE(waitFor(controlFile(dir.path(), "result"), 120));
    // This limit is in milliseconds, while waitFor() counts in seconds.
    ASSERT_TRUE(second.waitForFinished(60000));
    // The second program exits with 0 only if its own checks passed too.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(readFile(controlFile(dir.path(), "result")), "Record Was Not Updated\nБыкова-Первая\n");
    // Быкова-Первая was saved here, and Иван shows that Вторая, typed in the other program, was
    // refused.
    EXPECT_EQ(clientOnDisk(dir.path(), 2), (std::pair<std::string, std::string>{"Быкова-Первая", "Иван"}));
    EXPECT_EQ(clientOnDisk(dir.path(), 1).first, "Орлов-Второй");
}

// On a server the server's word brings another connection's commit into an open list within
// half a second, each time, long before the list's own watch would; the highlight stays.
TEST_F(SharedFiles, OnAServerAnotherConnectionsChangeShowsWithinHalfASecond) {
    if (!fund::testing::testsOnServer()) {
        GTEST_SKIP() << "on the files the list's watch shows changes";
    }
    BrowseWindow* list = openClientList();
    ASSERT_NE(list, nullptr);
    highlightClient(list, 3);
    const auto firstRow = [list] {
        return list->listBox()->cellText(1, SurnameColumn).trimmed().toStdString();
    };
    store::ThreadState other(dir.path());
    store::ProcedureFiles files(other, store::allFiles);
    for (int round = 1; round <= 3; ++round) {
        const std::string surname = "Орлов-" + std::to_string(round);
        other.BAS.NUM = numbers::Decimal(1);
        other.file(FileId::Base).get(store::Base::NUM_KEY);
        ASSERT_TRUE(other.error().ok());
        ASSERT_TRUE(other.BAS.NOM.setUtf8(surname));
        other.file(FileId::Base).rewrite();
        ASSERT_TRUE(other.error().ok());
        const auto written = std::chrono::steady_clock::now();
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstRow() == surname; }, 3000)) << firstRow();
        EXPECT_LT(std::chrono::steady_clock::now() - written, std::chrono::milliseconds(500))
            << "round " << round;
        EXPECT_EQ(e2e::highlighted(list), "3");
        QTest::qWait(300 * round); // the next commit at another moment of the list's watch
    }
}

// A form blocks the list it belongs to and nothing else. Two lists each get a form, both clients
// are changed from outside, and both forms meet a conflict. They are then saved in the order they
// were opened, which shows that the first need not wait for the second.
TEST_F(SharedFiles, AFormHoldsOnlyItsOwnListWhileTheFrameAndAnotherListWithItsFormGoOn) {
    BrowseWindow* first = openClientList();
    ASSERT_NE(first, nullptr);
    highlightClient(first, 3);
    press(first, "CHANGE:3");
    // A closed form may be deleted, and QPointer then turns null, so it can still be asked about
    // afterwards.
    QPointer<QWidget> firstForm = formOf(QStringLiteral("UpdateBase"), first);
    ASSERT_NE(firstForm, nullptr);

    // the list under its form takes no keys and does not close
    QTest::keyClick(first->listBox(), Qt::Key_Down);
    e2e::settle();
    // The Down key had no effect: a list that took it would now be on client 4.
    EXPECT_EQ(e2e::highlighted(first), "3");
    EXPECT_FALSE(subWindowOf(first)->close());
    EXPECT_TRUE(first->isVisible());

    // the frame's menu opens another list, and its form, meanwhile
    BrowseWindow* second = openClientList();
    ASSERT_NE(second, nullptr);
    highlightClient(second, 4);
    press(second, "CHANGE:3");
    QPointer<QWidget> secondForm = formOf(QStringLiteral("UpdateBase"), second);
    ASSERT_NE(secondForm, nullptr);
    // Both forms have the same name, so this makes sure that the second is not the first found
    // again.
    ASSERT_NE(secondForm, firstForm);

    // another workstation changes both clients: each form catches its own conflict
    {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::allFiles);
        for (const int num : {3, 4}) {
            writer.BAS.NUM = numbers::Decimal(num);
            // Loads the full record before one field is changed, so that rewrite() leaves the
            // surname and the rest as they were.
            writer.file(FileId::Base).get(store::Base::NUM_KEY);
            ASSERT_TRUE(writer.BAS.PRENOM.setUtf8("Чужой"));
            writer.file(FileId::Base).rewrite();
            ASSERT_TRUE(writer.error().ok());
        }
    }
    // The second form is tried first, so message 0 is its conflict and message 1 that of the first
    // form.
    e2e::activate(secondForm);
    e2e::fill(secondForm, "BAS:NOM", QStringLiteral("Ершов-Второй"));
    press(secondForm, "OK");
    e2e::activate(firstForm);
    e2e::fill(firstForm, "BAS:NOM", QStringLiteral("Никитин-Первый"));
    press(firstForm, "OK");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].title, "Record Was Not Updated");
    EXPECT_EQ(messages.shown()[1].title, "Record Was Not Updated");
    EXPECT_TRUE(firstForm->isVisible());
    EXPECT_TRUE(secondForm->isVisible());
    // The conflict reloaded the record into the form, replacing what had been typed. That is why
    // the surname is entered again before the next save.
    EXPECT_EQ(fieldText(firstForm, "BAS:PRENOM"), QStringLiteral("Чужой")); // the other station's version

    // the first form, opened first, saves first; its list goes on while the second form is open
    e2e::fill(firstForm, "BAS:NOM", QStringLiteral("Никитин-Первый"));
    // This time the save goes through, since the form now starts from the version on disk.
    press(firstForm, "OK");
    EXPECT_TRUE(firstForm.isNull() || !firstForm->isVisible());
    // Both changes are kept: the surname typed here and the first name set from outside.
    EXPECT_EQ(clientOnDisk(dir.path(), 3), (std::pair<std::string, std::string>{"Никитин-Первый", "Чужой"}));
    EXPECT_TRUE(secondForm->isVisible());
    activate(first);
    EXPECT_EQ(e2e::highlighted(first, SurnameColumn), "Никитин-Первый");
    // The same key that was ignored while the form was open now moves from client 3 to client 4.
    QTest::keyClick(first->listBox(), Qt::Key_Down);
    e2e::settle();
    EXPECT_EQ(e2e::highlighted(first), "4");

    e2e::activate(secondForm);
    e2e::fill(secondForm, "BAS:NOM", QStringLiteral("Ершов-Второй"));
    press(secondForm, "OK");
    EXPECT_EQ(clientOnDisk(dir.path(), 4), (std::pair<std::string, std::string>{"Ершов-Второй", "Чужой"}));
    // Still the two earlier conflicts: neither of the later saves raised a message.
    EXPECT_EQ(messages.shown().size(), 2u);
}

// Presses the Change button of a list that is not active. The form must have that list as its
// parent and show that list's client, Быкова, whichever window is in front.
TEST_F(SharedFiles, AFormOpensOnTheListThatAskedNotOnTheActiveWindow) {
    BrowseWindow* first = openClientList();
    BrowseWindow* second = openClientList();
    ASSERT_NE(second, nullptr);
    highlightClient(first, 2);
    activate(second);
    ASSERT_EQ(frame->mdiArea()->activeSubWindow()->widget(), second);
    first->findChild<ui::PushButton*>(QStringLiteral("CHANGE:3"))->click();
    QPointer<QWidget> form = formOf(QStringLiteral("UpdateBase"), first);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(fieldText(form, "BAS:NOM"), QStringLiteral("Быкова"));
    press(form, "CANCEL");
    EXPECT_TRUE(form.isNull() || !form->isVisible());
}

// Closes the frame while one list has a form with a newly added client and the other is waiting on
// a message box. No must leave everything as it was; Yes must end the box, then the forms, and
// take the added client out again.
TEST_F(SharedFiles, ClosingTheFrameAsksThenEndsABoxBeforeTheFormsAndTheirAddedClients) {
    BrowseWindow* first = openClientList();
    BrowseWindow* second = openClientList();
    ASSERT_NE(second, nullptr);
    press(first, "INSERT:3"); // the new client is added before its form opens
    QPointer<QWidget> form = formOf(QStringLiteral("UpdateBase"), first);
    ASSERT_NE(form, nullptr);
    // Opens the directory anew at each call, so the count is that of the files at that moment.
    const auto clientsOnDisk = [this] {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::allFiles);
        return reader.file(FileId::Base).records();
    };
    // The six saved clients and the one added for the open form.
    EXPECT_EQ(clientsOnDisk(), 7);

    // a box of the second list, waited for in its own loop, is open when the frame closes;
    // the frame is closed from inside that loop, as a click on its menu would be
    bool boxEnded = false;
    bool keptAfterNo = false;
    // Two timers are nested so that the second fires while the box's own loop is running: the
    // outer one goes on to open the box, and 20 ms later the inner one closes the frame from
    // inside that loop.
    QTimer::singleShot(0, second, [&] {
        QTimer::singleShot(20, frame.get(), [&] {
            // Confirms that the box is being waited for; otherwise the close would not be tested
            // from within a loop.
            ASSERT_EQ(ui::WindowModal::waitingLoops().size(), 1u);
            messages.answer(ui::No);
            frame->close();
            // Read between the two attempts, as the second one ends everything it looks at.
            keptAfterNo = frame->isVisible() && form && form->isVisible() && !boxEnded;
            messages.answer(ui::Yes);
            frame->close();
        });
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Box"), QStringLiteral("text"),
                        QMessageBox::Ok | QMessageBox::Cancel, second);
        ui::WindowModal::exec(box, second);
        // Reached only when exec() has returned, so it shows that the waiting loop was really left
        // and not just that the box was hidden.
        boxEnded = true;
    });
    (void)QTest::qWaitFor([&] { return !frame->isVisible(); }, 3000);
    EXPECT_TRUE(keptAfterNo);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(boxEnded);
    EXPECT_TRUE(ui::WindowModal::openDialogs().empty());
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty() ||
                !frame->mdiArea()->subWindowList().front()->isVisible());
    // the form was cancelled as its Cancel button would: the client it added is gone
    EXPECT_EQ(clientsOnDisk(), 6);
}

} // namespace

// Client rows in the file, saved or held by an open form, counted behind the program's back.
int clientRows(const std::filesystem::path& dir) {
    store::ThreadState reader(dir);
    const FileId base[] = {FileId::Base};
    store::ProcedureFiles files(reader, base);
    const auto rows = reader.file(FileId::Base).records();
    return reader.error().ok() ? static_cast<int>(rows) : -1;
}

// The program the test below kills: a new client's form open, a surname typed, never saved.
TEST_F(SecondWorkstation, DISABLED_HoldsANewClientsFormUntilKilled) {
    const char* where = std::getenv("FUND_E2E_DIRECTORY");
    ASSERT_NE(where, nullptr);
    const std::filesystem::path dir = where;
    fund::testing::qtApp();
    ui::ScriptedMessages messages;
    auto frame = e2e::startFrame(dir);
    BrowseWindow* list = e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
    ASSERT_NE(list, nullptr);
    e2e::whenShown(QStringLiteral("UpdateBase"), [&](QWidget* form) {
        e2e::activate(form);
        e2e::fill(form, "BAS:NOM", QStringLiteral("Несохранённый"));
        // The signal file also carries the new client's number, so the waiting test can check
        // which one was given out.
        writeFile(controlFile(dir, "holding"), fieldText(form, "BAS:NUM").toStdString());
        // The callback never returns, which keeps the form open and the client unsaved, while the
        // program still handles its events.
        for (;;) {
            QTest::qWait(50); // until killed
        }
    });
    press(list, "INSERT:3");
}

TEST_F(SharedFiles, AProgramKilledWithANewClientsFormOpenLeavesNoClientBehind) {
    QProcess second;
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("FUND_E2E_DIRECTORY=") + QString::fromStdString(dir.path().string())
                << QStringLiteral("QT_QPA_PLATFORM=offscreen")
                << QStringLiteral("ASAN_OPTIONS=detect_leaks=0");
    second.setEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=SecondWorkstation.DISABLED_HoldsANewClientsFormUntilKilled")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(waitFor(controlFile(dir.path(), "holding"), 120));
    EXPECT_EQ(readFile(controlFile(dir.path(), "holding")), "7");
    EXPECT_EQ(clientRows(dir.path()), 7) << "the form's client is in the file while the form is open";
    second.kill(); // as a power cut would end it
    ASSERT_TRUE(second.waitForFinished(30000));

    // the next opening of the directory: the killed program's client is gone, its number stays used
    BrowseWindow* list = openClientList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(clientRows(dir.path()), 6);
    showTab(list, IdTab);
    Strings shown;
    for (int row = 1; row <= list->engine().page().count(); ++row) {
        shown.push_back(list->listBox()->cellText(row, 0).trimmed().toStdString());
    }
    EXPECT_EQ(shown, (Strings{"1", "2", "3", "4", "5", "6"}));
    QString number;
    e2e::whenShown(QStringLiteral("UpdateBase"), [&](QWidget* form) {
        e2e::activate(form);
        number = fieldText(form, "BAS:NUM");
        press(form, "CANCEL");
    });
    press(list, "INSERT:3");
    EXPECT_EQ(number, QStringLiteral("8"));
    EXPECT_EQ(clientRows(dir.path()), 6);
}

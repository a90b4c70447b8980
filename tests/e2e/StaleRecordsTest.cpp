// Another workstation (a second process) deletes the client this program has highlighted or
// holds in a form, and adds a new client at once: whatever the operator does next lands on
// the client picked or on none, with a message, and the new client is never touched.

#include "ChildProcess.h"
#include "Operator.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/driver/File.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Sheet.h"
#include "queue/NumberNewClient.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace fund;
using e2e::press;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;

namespace {

constexpr int IdTab = 6; // "Идент. номер"

// Clearing the buffer first keeps any field of the previous client out of this one. ASSERT_TRUE
// returns from this helper only, so a failed add does not stop the caller's loop but still fails
// the test.
void addClient(store::ThreadState& writer, int num, const std::string& surname, int term) {
    writer.BAS.clear();
    writer.BAS.NUM = numbers::Decimal(num);
    ASSERT_TRUE(writer.BAS.NOM.setUtf8(surname));
    writer.BAS.KREDIT = numbers::Decimal(100000);
    writer.BAS.SKREDIT = numbers::Decimal(term);
    writer.file(FileId::Base).add();
    ASSERT_TRUE(writer.error().ok());
}

// Every client on disk: number -> surname.
std::map<int, std::string> clientsOnDisk(const std::filesystem::path& dir) {
    // A state of its own reads the directory, so the result shows what was really stored and not
    // what the list or a form still holds in its buffers.
    store::ThreadState reader(dir);
    store::ProcedureFiles files(reader, store::allFiles);
    std::map<int, std::string> out;
    driver::File& file = reader.file(FileId::Base);
    file.setKeyOrder(store::Base::NUM_KEY);
    // Any error ends the walk, the end of the file included. A read that failed halfway would
    // therefore show as clients missing from the map when a test compares it.
    for (file.next(); reader.error().ok(); file.next()) {
        out[static_cast<int>(reader.BAS.NUM.value().units())] = reader.BAS.NOM.utf8();
    }
    return out;
}

// The other workstation, a process of its own: deletes client `num` as its client form
// would and adds a new client through the numbering every client form uses.
void deleteAndAddElsewhere(const std::filesystem::path& dir, int num) {
    // The exit code tells which step failed: 1 for finding or deleting the client, 2 for the
    // number or the surname, 3 for saving the new one.
    fund::testing::ChildProcess other([&dir, num](fund::testing::ChildProcess&) {
        store::ThreadState station(dir);
        store::ProcedureFiles files(station, store::Procedure::BrowseBase);
        station.BAS.NUM = numbers::Decimal(num);
        // The number alone is set in the buffer, and get() finds the record by it. The delete that
        // follows works on the record just read.
        station.file(FileId::Base).get(store::Base::NUM_KEY);
        if (!station.error().ok() || store::GuardedDelete(station, FileId::Base) != 0) {
            return 1;
        }
        // Nothing of the deleted client may stay in the buffer, or the new one would be saved with
        // its fields. With clients 1 to 6 on disk and 6 deleted, the new client is expected to get
        // 7.
        station.BAS.clear();
        const std::string added = queue::NumberNewClient(station);
        if (added.empty() || !station.BAS.NOM.setUtf8("Новый")) {
            return 2;
        }
        return queue::SaveNewClient(station, added) ? 0 : 3;
    });
    // Waiting for the process to end means that both changes are finished before the operator's
    // next step.
    ASSERT_EQ(other.wait(), 0);
}

class StaleRecords : public fund::testing::FrameTest {
protected:
    BrowseWindow* list = nullptr;

    void SetUp() override {
        FrameTest::SetUp();
        {
            // The inner block closes the writer and its files before the program's own window is
            // opened.
            store::ThreadState writer(dir.path());
            store::ProcedureFiles files(writer, store::allFiles);
            const char* surnames[] = {"Орлов", "Быкова", "Никитин", "Голубева", "Ершов", "Абрамова"};
            // Numbers start at 1 and the array at 0, so client 1 is surnames[0], "Орлов", and
            // client 6 is surnames[5], "Абрамова".
            for (int num = 1; num <= 6; ++num) {
                addClient(writer, num, surnames[num - 1], 60);
            }
        }
        openFrame();
        list = e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the list
        // without checking it again.
        ASSERT_NE(list, nullptr);
    }

    // the last client: the one whose slot a new record would have taken
    void highlightLastClient() {
        // The tab decides which client End reaches. In number order it is 6; by surname the last
        // would be "Орлов", client 1.
        list->findChild<ui::Sheet*>()->selectTab(IdTab);
        e2e::settle();
        QTest::keyClick(list->listBox(), Qt::Key_End);
        e2e::settle();
        ASSERT_EQ(e2e::highlighted(list), "6");
    }
    // Titles come in the order the boxes were shown. Comparing the whole vector also checks how
    // many there were, so a second box fails a test just as a wrong one does.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& box : messages.shown()) {
            out.push_back(box.title);
        }
        return out;
    }
};

// Client 6 is gone, 7 is new and the other five are as SetUp wrote them. The tests compare the
// whole map, so a change to any number or surname shows.
const std::map<int, std::string> afterTheOtherStation = {{1, "Орлов"},    {2, "Быкова"}, {3, "Никитин"},
                                                         {4, "Голубева"}, {5, "Ершов"},  {7, "Новый"}};

struct Action {
    const char* button;
    const char* windowItMustNotOpen; // "" for none
};

class ActionOnAClientDeletedElsewhere : public StaleRecords, public ::testing::WithParamInterface<Action> {};

TEST_P(ActionOnAClientDeletedElsewhere, SaysSoAndChangesNothing) {
    highlightLastClient();
    // The order matters: the row was highlighted while client 6 still existed, and the button is
    // pressed after the other process has removed it.
    deleteAndAddElsewhere(dir.path(), 6);

    press(list, GetParam().button);
    e2e::settle();
    bool opened = false;
    // allWidgets() also returns hidden widgets, hence the isVisible() test. An action that names
    // no window walks an empty list, and opened stays false.
    for (QWidget* w : *GetParam().windowItMustNotOpen != 0 ? QApplication::allWidgets() : QWidgetList()) {
        opened = opened ||
                 (w->isVisible() && w->objectName() == QString::fromUtf8(GetParam().windowItMustNotOpen));
    }
    EXPECT_EQ(titles(), std::vector<std::string>{"Record Was Deleted"});
    EXPECT_FALSE(opened);
    EXPECT_EQ(clientsOnDisk(dir.path()), afterTheOtherStation);
    // In number order the rows are now 1 to 5 and 7, so 7 stands where 6 was.
    EXPECT_EQ(e2e::highlighted(list), "7") << "the list stands on the deleted client's neighbour";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ActionOnAClientDeletedElsewhere,
                         ::testing::Values(Action{"CHANGE:3", "UpdateBase"}, Action{"DELETE:3", ""},
                                           Action{"BUTTON8", "PREVIEW:WINDOW"}),
                         [](const auto& info) {
                             // Copying into a std::string makes == compare the text and not the
                             // pointers. The names are spelled out because googletest allows only
                             // letters, digits and underscores in them, and "CHANGE:3" has a
                             // colon.
                             const std::string button = info.param.button;
                             return button == "CHANGE:3"   ? "Change"
                                    : button == "DELETE:3" ? "Delete"
                                                           : "PrintContract";
                         });

class FormOnAClientDeletedElsewhere : public StaleRecords, public ::testing::WithParamInterface<int> {};

TEST_P(FormOnAClientDeletedElsewhere, StoresTheEntriesAnewOrDiscardsThem) {
    const int answer = GetParam();
    highlightLastClient();
    bool closedAfterAnswer = false;
    bool handled = false;
    // The steps are handed over before CHANGE:3 is pressed, so they are ready when the form
    // appears. They capture locals by reference, and the test must not leave its scope until they
    // have run.
    e2e::whenShown(QStringLiteral("UpdateBase"), [&](QWidget* shownForm) {
        // Closing may destroy the form. A QPointer then turns null, where a plain pointer would
        // dangle in the check after OK.
        QPointer<QWidget> form(shownForm);
        e2e::activate(form);
        e2e::fill(form, "BAS:NOM", QStringLiteral("Абрамова-Новая"));
        deleteAndAddElsewhere(dir.path(), 6);
        // The reply has to be in place before OK is pressed, because the question comes up while
        // OK is being handled.
        messages.answer(answer);
        e2e::activate(form);
        press(form, "OK");
        e2e::settle();
        closedAfterAnswer = form.isNull() || !form->isVisible();
        // A form that stayed open is cancelled, so the test can go on and report it through
        // closedAfterAnswer.
        if (!closedAfterAnswer) {
            press(form, "CANCEL");
        }
        handled = true;
    });
    press(list, "CHANGE:3");
    // qWait() keeps the event loop running so the form can appear. The wait is bounded: 1000 turns
    // of 10 ms, about ten seconds, after which ASSERT_TRUE(handled) fails.
    for (int i = 0; i < 1000 && !handled; ++i) {
        QTest::qWait(10);
    }
    e2e::settle();
    ASSERT_TRUE(handled);

    EXPECT_EQ(titles(), std::vector<std::string>{"Record Was Deleted"}) << "asked once, never again";
    EXPECT_TRUE(closedAfterAnswer);
    std::map<int, std::string> expected = afterTheOtherStation;
    // Yes stores the typed entries under the old number, giving seven clients; No leaves the six.
    // Client 7 stays "Новый" either way.
    if (answer == ui::Yes) {
        expected[6] = "Абрамова-Новая";
    }
    EXPECT_EQ(clientsOnDisk(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, FormOnAClientDeletedElsewhere, ::testing::Values(ui::Yes, ui::No),
                         [](const auto& info) { return info.param == ui::Yes ? "StoreAnew" : "Discard"; });

// Sixty clients with one credit and one term: whatever refreshes the list, the client the
// operator highlighted stays highlighted.
enum class Refresh { Activation, Resize, TabSwitch };

// All clients tie on both credit and term, so a refresh that found its place by the key value
// alone could land on any of them.
class EqualKeys : public fund::testing::FrameTest, public ::testing::WithParamInterface<Refresh> {
protected:
    static constexpr int TermTab = 4; // "Срок возврата"

    void SetUp() override {
        FrameTest::SetUp();
        {
            store::ThreadState writer(dir.path());
            store::ProcedureFiles files(writer, store::allFiles);
            for (int num = 1; num <= 60; ++num) {
                addClient(writer, num, "Клиент" + std::to_string(num), 60);
            }
        }
        openFrame();
    }
    // The active window is set on the QMdiSubWindow that wraps the list, so the wrapper is looked
    // up by the widget it holds.
    void activate(BrowseWindow* list) {
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) {
            if (sub->widget() == list) {
                frame->mdiArea()->setActiveSubWindow(sub);
            }
        }
        e2e::settle();
    }
};

TEST_P(EqualKeys, TheHighlightedClientStaysHighlighted) {
    BrowseWindow* list = e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
    ASSERT_NE(list, nullptr);
    auto* sheet = list->findChild<ui::Sheet*>();
    sheet->selectTab(TermTab);
    e2e::settle();
    // The presses carry the highlight in among the equal rows, with others before and after it.
    // Settling after each lets the list handle one key before the next arrives.
    for (int i = 0; i < 29; ++i) {
        QTest::keyClick(list->listBox(), Qt::Key_Down);
        e2e::settle();
    }
    const std::string picked = e2e::highlighted(list);
    // If the highlight were still on client 1, a refresh that dropped back to the top could pass
    // unnoticed.
    ASSERT_NE(picked, "1");

    switch (GetParam()) {
    case Refresh::Activation:
        // The second list takes over as the active window, so going back to the first is a real
        // activation.
        ASSERT_NE(e2e::openFromMenu(*frame, FrameItem::Kredit, QStringLiteral("BrowseKredit")), nullptr);
        activate(list);
        break;
    case Refresh::Resize:
        // The list's parent is its subwindow, and shrinking that resizes the list within it.
        list->parentWidget()->resize(list->parentWidget()->width() - 40, list->parentWidget()->height() - 60);
        e2e::settle();
        break;
    case Refresh::TabSwitch:
        sheet->selectTab(TermTab - 1); // "Сумма кредита": one credit for all too
        e2e::settle();
        EXPECT_EQ(e2e::highlighted(list), picked) << "in the other order too";
        sheet->selectTab(TermTab);
        e2e::settle();
        break;
    }
    EXPECT_EQ(e2e::highlighted(list), picked);
    // The record in the buffer has to match the highlighted row too, not just the row on the
    // screen.
    EXPECT_EQ(std::to_string(list->threadState().BAS.NUM.value().units()), picked);
}

INSTANTIATE_TEST_SUITE_P(Refreshes, EqualKeys,
                         ::testing::Values(Refresh::Activation, Refresh::Resize, Refresh::TabSwitch),
                         [](const auto& info) {
                             return info.param == Refresh::Activation ? "Activation"
                                    : info.param == Refresh::Resize   ? "Resize"
                                                                      : "TabSwitch";
                         });

} // namespace

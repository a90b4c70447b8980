/*
 * Checks how an apartment is booked for a client and given back, against real data files in a
 * temporary directory. BookingData writes clients, buildings and variants and captures a choice;
 * TakeVariant or ReturnVariants then works on the window's own thread state, and BookingData reads
 * the result back through other states. What must stay in step is the building's free count and
 * the client's state, 1 while waiting and 2 once booked: a call changes both or neither. Return
 * also deletes the client's variants, while booking keeps them. The last test has two processes
 * compete for one apartment.
 */
#include "results/Booking.h"

#include "BookingFixture.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/driver/FaultInjection.h"
#include "platform/ui/MessageService.h"
#include "results/ClientChoice.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace fund;
using results::BookingResult;
using results::ReturnVariants;
using results::TakeVariant;
using Counts = std::vector<int>;
using Strings = std::vector<std::string>;

namespace {

// The thread of a variant selection window, with its three files open.
struct Window {
    explicit Window(const std::filesystem::path& directory) : state(directory) {}
    store::ThreadState state;
    // Declared after `state`, because it is built from it and must be destroyed before it.
    store::ProcedureFiles files{state, store::Procedure::SelectVariants};
};

// Member order matters here: the window comes last, so it is destroyed first and closes its files
// before the directory object goes. `data` takes its path from `dir` and so has to follow it.
class Booking : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    fund::testing::BookingData data{dir.path()};
    // Held by pointer so that a test can close the window's files early, as the test with two
    // processes does.
    std::unique_ptr<Window> window = std::make_unique<Window>(dir.path());

    // The choice is captured anew on each call, so it carries what the files say at that moment. A
    // test that needs an outdated choice has to build one itself.
    BookingResult take(int num, const std::string& building) {
        return TakeVariant(window->state, data.choice(num, building));
    }
    BookingResult giveBack(int num, const std::string& building) {
        return ReturnVariants(window->state, data.choice(num, building));
    }
};

// The client wants two rooms on floor 5. The first Заречный record has none free and the second is
// on floor 7, so the third goes from 2 to 1. The fourth matches as well but stays at 2, because
// one booking takes one apartment.
TEST_F(Booking, TakesOneApartmentFromTheFirstRecordOfTheVariantThatHasOneFree) {
    data.addClient(1, 2, 5, 1);
    data.addBuilding("Заречный", 5, 2, 4, 0); // sold out
    data.addBuilding("Заречный", 7, 2, 4, 3); // another floor
    data.addBuilding("Заречный", 5, 2, 4, 2);
    data.addBuilding("Заречный", 5, 2, 4, 2);
    data.addBuilding("Северный", 5, 2, 4, 2);
    data.addVariant(1, "Заречный");
    data.addVariant(1, "Северный");

    EXPECT_EQ(take(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{0, 3, 1, 2}));
    EXPECT_EQ(data.freeCounts("Северный", 2), (Counts{2}));
    EXPECT_EQ(data.clientState(1), 2);
    EXPECT_EQ(data.variantsOf(1), (Strings{"Заречный", "Северный"})) << "booking keeps the variants";
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Booking, NothingIsBookedWithoutAChosenVariantOrForABookedClient) {
    data.addClient(1, 2, 5, 1);
    data.addClient(2, 2, 5, 2);
    data.addBuilding("Заречный", 5, 2, 4, 2);

    // Done is also the result when there is nothing to do, so the return value alone does not
    // prove a booking. The counts and states at the end do.
    EXPECT_EQ(take(1, ""), BookingResult::Done);
    EXPECT_EQ(take(2, "Заречный"), BookingResult::Done);
    // captured in state 1, but another window booked the client since
    results::ClientChoice stale = data.choice(2, "Заречный");
    // The captured state says waiting while the stored record says booked. The booking has to go
    // by the stored record, or the client would take a second apartment.
    stale.NOW = 1;
    EXPECT_EQ(TakeVariant(window->state, stale), BookingResult::Done);

    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{2}));
    EXPECT_EQ(data.clientState(1), 1);
    EXPECT_EQ(data.clientState(2), 2);
}

// Room counts 0 and 6 lie outside the one to five rooms a building record can count. They must end
// as sold out and leave the three free two-room apartments alone.
TEST_F(Booking, SoldOutChangesNothing) {
    struct Case {
        const char* name;
        int rooms;     // the client's
        int freeOfTwo; // two-room apartments free in the building
    };
    for (const Case& c : {Case{"no apartment left", 2, 0}, Case{"no room count", 0, 3},
                          Case{"room count above five", 6, 3}}) {
        // Each case gets its own directory, so client 1 and the building can be added again
        // without meeting the records of the case before.
        fund::testing::TempDir here;
        fund::testing::BookingData d(here.path());
        d.addClient(1, c.rooms, 5, 1);
        d.addBuilding("Заречный", 5, 2, 4, c.freeOfTwo);
        d.addVariant(1, "Заречный");
        Window w(here.path());
        EXPECT_EQ(TakeVariant(w.state, d.choice(1, "Заречный")), BookingResult::SoldOut) << c.name;
        EXPECT_EQ(d.freeCounts("Заречный", 2), (Counts{c.freeOfTwo})) << c.name;
        EXPECT_EQ(d.clientState(1), 1) << c.name;
        // Sold out leaves the booking early, and the transaction has to be ended on that path too.
        EXPECT_FALSE(w.state.connection().inTransaction()) << c.name;
    }
    EXPECT_TRUE(messages.shown().empty()) << "the window shows the message";
}

// NoBuilding differs from SoldOut: here no record matches both the name and the floor, whereas a
// sold-out building has a matching record with nothing free. In the second case the building
// exists, but only on floor 5 while the client wants 7.
TEST_F(Booking, AVariantWhoseBuildingAndFloorAreNotInTheBuildingsFileBooksNothing) {
    struct Case {
        const char* name;
        int floor;            // the client's, and so the variant's
        const char* building; // the variant's
    };
    for (const Case& c : {Case{"building unknown", 5, "Южный"}, Case{"floor unknown", 7, "Заречный"}}) {
        fund::testing::TempDir here;
        fund::testing::BookingData d(here.path());
        d.addClient(1, 2, c.floor, 1);
        d.addBuilding("Заречный", 5, 2, 4, 3);
        d.addVariant(1, c.building);
        Window w(here.path());
        EXPECT_EQ(TakeVariant(w.state, d.choice(1, c.building)), BookingResult::NoBuilding) << c.name;
        EXPECT_EQ(d.freeCounts("Заречный", 2), (Counts{3})) << c.name;
        EXPECT_EQ(d.clientState(1), 1) << c.name;
        EXPECT_FALSE(w.state.connection().inTransaction()) << c.name;
    }
}

// Client 1 takes the only free apartment and returns it, so the count goes 1, 0, 1. Client 2 never
// books, and a return for that client may only delete variants.
TEST_F(Booking, ReturningRestoresTheCountExactlyAndDeletesTheVariants) {
    data.addClient(1, 3, 5, 1);
    data.addClient(2, 3, 5, 1);
    data.addBuilding("Заречный", 5, 3, 6, 1);
    data.addBuilding("Северный", 5, 3, 6, 4);
    data.addVariant(1, "Заречный");
    data.addVariant(2, "Заречный");
    data.addVariant(2, "Северный");

    ASSERT_EQ(take(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{0}));
    EXPECT_EQ(giveBack(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{1}));
    EXPECT_EQ(data.clientState(1), 1);
    EXPECT_TRUE(data.variantsOf(1).empty());

    // a second press with the same captured choice gives nothing back again
    EXPECT_EQ(giveBack(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{1}));

    // a client who booked nothing only loses the variants
    EXPECT_EQ(giveBack(2, "Северный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 3), (Counts{1}));
    EXPECT_EQ(data.freeCounts("Северный", 3), (Counts{4}));
    EXPECT_TRUE(data.variantsOf(2).empty());
    EXPECT_EQ(data.clientState(2), 1);
}

TEST_F(Booking, ReturnGivesBackToOneRecordThatHadOneTaken) {
    data.addClient(1, 1, 2, 1);
    data.addBuilding("Заречный", 2, 1, 3, 3); // nothing taken here
    data.addBuilding("Заречный", 2, 1, 3, 1);
    data.addBuilding("Заречный", 2, 1, 3, 1);
    data.addVariant(1, "Заречный");
    ASSERT_EQ(take(1, "Заречный"), BookingResult::Done);
    // Now all three records have fewer free than built: 2, 1 and 1 of 3. The return must add to
    // just one of them, and the first one gets it.
    EXPECT_EQ(data.freeCounts("Заречный", 1), (Counts{2, 1, 1}));
    ASSERT_EQ(giveBack(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 1), (Counts{3, 1, 1}));
}

// The first record has 3 free of 3 built. Adding there would make 4 free of 3, so the return goes
// on to the second record, which rises from 1 to 2.
TEST_F(Booking, ReturnPassesOverARecordThatIsAlreadyFull) {
    data.addClient(1, 1, 2, 2); // booked, its apartment taken from the second record
    data.addBuilding("Заречный", 2, 1, 3, 3);
    data.addBuilding("Заречный", 2, 1, 3, 1);
    data.addVariant(1, "Заречный");
    ASSERT_EQ(giveBack(1, "Заречный"), BookingResult::Done);
    EXPECT_EQ(data.freeCounts("Заречный", 1), (Counts{3, 2}));
    EXPECT_EQ(data.clientState(1), 1);
}

TEST_F(Booking, GivingBackWithoutTheVariantsBuildingChangesNothingUntilTheClientIsReleased) {
    data.addClient(1, 2, 5, 2); // booked in "Заречный", renamed since
    data.addBuilding("Заречный-2", 5, 2, 4, 3);
    data.addVariant(1, "Заречный");
    // By default a missing building stops the return before anything changes: the client stays
    // booked and keeps the variant.
    EXPECT_EQ(giveBack(1, "Заречный"), BookingResult::NoBuilding);
    EXPECT_FALSE(window->state.connection().inTransaction());
    EXPECT_EQ(data.clientState(1), 2);
    EXPECT_EQ(data.variantsOf(1), (Strings{"Заречный"}));

    // Called directly because giveBack has no parameter for the missing building. Release frees
    // the client and deletes the variants without adding to a free count.
    EXPECT_EQ(ReturnVariants(window->state, data.choice(1, "Заречный"), results::MissingBuilding::Release),
              BookingResult::Done);
    EXPECT_EQ(data.clientState(1), 1);
    EXPECT_TRUE(data.variantsOf(1).empty());
    EXPECT_EQ(data.freeCounts("Заречный-2", 2), (Counts{3})) << "no other building takes it";
}

// Each half makes a write fail partway through, once in a booking and once in a return, and
// expects the files to be as they were before the call.
TEST_F(Booking, AFailedWriteUndoesTheWholeBooking) {
    data.addClient(1, 2, 5, 1);
    data.addBuilding("Заречный", 5, 2, 4, 1);
    data.addVariant(1, "Заречный");
    // the building's rewrite is the first, the client's the second
    driver::injectFault(window->state.connection(), driver::Operation::Rewrite, 2, driver::FileSystemError);
    EXPECT_EQ(take(1, "Заречный"), BookingResult::Failed);
    // Faults are cleared before going on, so that the next booking runs on a connection that works
    // normally.
    driver::clearFaults(window->state.connection());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Update Operation Error");
    // The building's rewrite had already gone through when the client's failed, so a count of 1
    // shows that it was undone.
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{1}));
    EXPECT_EQ(data.clientState(1), 1);

    // The same window books successfully after the failure, which also sets up the return below:
    // count 0, client in state 2.
    ASSERT_EQ(take(1, "Заречный"), BookingResult::Done);
    // This time deleting the variant fails. The count must stay at 0 and the client booked, or the
    // apartment would be free while its client still held it.
    driver::injectFault(window->state.connection(), driver::Operation::Erase, 1, driver::FileSystemError);
    EXPECT_EQ(giveBack(1, "Заречный"), BookingResult::Failed);
    driver::clearFaults(window->state.connection());
    EXPECT_EQ(data.freeCounts("Заречный", 2), (Counts{0}));
    EXPECT_EQ(data.clientState(1), 2);
    EXPECT_EQ(data.variantsOf(1), (Strings{"Заречный"}));
}

TEST_F(Booking, TwoProcessesBookingTheLastApartmentAtOnceNeverBothGetIt) {
    // Whether the two bookings really overlap depends on scheduling, so the race is repeated to
    // give it many chances.
    constexpr int Trials = 40;
    window.reset(); // the parent holds no files while the children book
    for (int trial = 0; trial < Trials; ++trial) {
        fund::testing::TempDir here;
        fund::testing::BookingData d(here.path());
        d.addClient(1, 2, 5, 1);
        d.addClient(2, 2, 5, 1);
        d.addBuilding("Заречный", 5, 2, 4, 1);
        d.addVariant(1, "Заречный");
        d.addVariant(2, "Заречный");
        // Both choices are captured before either child starts, so each says that its client is
        // waiting. The loser can learn only from the files that the apartment is gone.
        const results::ClientChoice choices[] = {d.choice(1, "Заречный"), d.choice(2, "Заречный")};

        std::vector<std::unique_ptr<fund::testing::ChildProcess>> children;
        for (const results::ClientChoice& choice : choices) {
            children.push_back(std::make_unique<fund::testing::ChildProcess>(
                [&here, choice](fund::testing::ChildProcess& self) {
                    ui::ScriptedMessages quiet;
                    // Each child opens its own files before it reports ready. After the go signal
                    // only the booking itself is left, which brings the two calls as close
                    // together as possible.
                    Window w(here.path());
                    self.ready();
                    self.waitForGo();
                    return static_cast<int>(TakeVariant(w.state, choice));
                }));
        }
        // All children must be ready before the first go, or one could finish booking before the
        // other had opened its files.
        for (auto& child : children) {
            ASSERT_TRUE(child->waitReady());
        }
        for (auto& child : children) {
            child->go();
        }
        int booked = 0;
        int soldOut = 0;
        for (auto& child : children) {
            const int status = child->wait();
            // The exit status is the booking result as a number, and each comparison adds 0 or 1.
            // Another result, such as Failed, counts for neither and makes the checks below fail.
            booked += status == static_cast<int>(BookingResult::Done);
            soldOut += status == static_cast<int>(BookingResult::SoldOut);
        }
        ASSERT_EQ(booked, 1) << "trial " << trial;
        ASSERT_EQ(soldOut, 1) << "trial " << trial;
        ASSERT_EQ(d.freeCounts("Заречный", 2), (Counts{0})) << "trial " << trial;
        // One client in state 2 and one in state 1 add up to 3, whichever of them won. Two booked
        // clients would give 4, and none 2.
        ASSERT_EQ(d.clientState(1) + d.clientState(2), 3)
            << "one client booked, one waiting; trial " << trial;
    }
}

} // namespace

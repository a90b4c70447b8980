/*
 * Runs the planner on real data files in a temporary directory and reads back what was stored: the
 * links in key order and the summary figures. The tests fill the client and building files through
 * one thread state, call PlanChainMoves and compare. One of them runs it again to see the old plan
 * replaced, and another changes the data afterwards to see how stored links are judged against it.
 */
#include "chains/ChainRun.h"

#include "ChainFiles.h"
#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "results/Booking.h"
#include "results/ClientChoice.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fund::chains {
namespace {

using store::Base;
using store::Cepochka;
using store::FileId;

// The thread of a chains window, with its files open.
struct Window {
    explicit Window(const std::filesystem::path& directory) : state(directory) {}
    store::ThreadState state;
    // Declared after state, which it is given, so it is built later and destroyed first.
    store::ProcedureFiles files{state, store::Procedure::BrowseCepochka};
};

class ChainRun : public ::testing::Test {
protected:
    testing::TempDir dir;
    ui::ScriptedMessages messages;
    // Must follow dir, whose path it uses: members are destroyed in reverse order, so the window
    // goes before the directory.
    Window window{dir.path()};

    ChainRun() { ui::setMessageService(&messages); }
    // The pointer is cleared before messages is destroyed, so the service is not left pointing at
    // a dead object.
    ~ChainRun() override { ui::setMessageService(nullptr); }

    store::ThreadState& state() { return window.state; }

    // The stored links in key order as "chain.step client<-from->to building".
    std::vector<std::string> links() {
        std::vector<std::string> out;
        driver::File& file = state().file(FileId::Cepochka);
        file.setKeyOrder(Cepochka::N_KEY);
        // The loop ends on the first error, which the read past the last record sets; each read
        // fills the shared CEP buffer.
        for (file.next(); state().error().ok(); file.next()) {
            const Cepochka& l = state().CEP;
            out.push_back(std::to_string(l.N.units()) + "." + std::to_string(l.STEP) + " " +
                          std::to_string(l.NUM.units()) + "<-" + std::to_string(l.FROMNUM.units()) + "->" +
                          std::to_string(l.TONUM.units()) + " " + l.NASVANIE.utf8());
        }
        return out;
    }

    void addQueue() { testing::addChainQueue(state()); }
};

TEST_F(ChainRun, StoresChainsAndRingsLinkByLinkAndTheirFigures) {
    addQueue();
    ASSERT_EQ(PlanChainMoves(state(), {}), 0);
    // A giver of 0 is a new apartment and a receiver of 0 means nobody follows. Only the
    // new-apartment link carries a building name; in the ring, client 4 both receives from and
    // hands over to client 5.
    EXPECT_EQ(links(), (std::vector<std::string>{"1.1 1<-0->2 Дом Б", "1.2 2<-1->3 ", "1.3 3<-2->0 ",
                                                 "2.1 4<-5->5 ", "2.2 5<-4->4 "}));
    PlanFigures figures;
    ASSERT_TRUE(readPlanFigures(state(), figures));
    EXPECT_TRUE(figures.stored);
    EXPECT_EQ(figures.housed, 5);
    EXPECT_EQ(figures.newApartments, 1);
    EXPECT_EQ(figures.leftToFund, 0);
    EXPECT_EQ(figures.unlimited, 5);
    EXPECT_EQ(figures.outdated, 0);
}

TEST_F(ChainRun, ARunReplacesThePlanAndGivesTheSameOneOnUnchangedData) {
    addQueue();
    ASSERT_EQ(PlanChainMoves(state(), {}), 0);
    const std::vector<std::string> first = links();
    ASSERT_EQ(PlanChainMoves(state(), {}), 0);
    EXPECT_EQ(links(), first);
    ASSERT_EQ(PlanChainMoves(state(), {0, 4}), 0); // no rings allowed
    EXPECT_EQ(links().size(), 3u);
    PlanFigures figures;
    ASSERT_TRUE(readPlanFigures(state(), figures));
    EXPECT_EQ(figures.limits.ringClients, 0);
    EXPECT_EQ(figures.unlimited, 5);
}

TEST_F(ChainRun, ALinkIsOutdatedWhenItsClientChangesAndBookedWhenItsApartmentIsTaken) {
    addQueue();
    ASSERT_EQ(PlanChainMoves(state(), {}), 0);
    // book the chain's new apartment through the booking transaction
    results::ClientChoice choice;
    choice.NUM = 1;
    choice.KOLKOM = 3;
    choice.ETAG = 5;
    choice.NOW = 1;
    choice.NASVANIE.setUtf8("Дом Б");
    ASSERT_EQ(results::TakeVariant(state(), choice), results::BookingResult::Done);
    // client 4 now wants another floor; client 3 is gone
    testing::moveWish(state(), 4);
    state().BAS.clear();
    state().BAS.NUM = 3;
    state().file(FileId::Base).get(Base::NUM_KEY);
    state().file(FileId::Base).erase();
    ASSERT_TRUE(state().error().ok());

    PlanFigures figures;
    ASSERT_TRUE(readPlanFigures(state(), figures));
    EXPECT_EQ(figures.booked, 1);
    // Clients 3 and 4 are counted. Client 5 is not, although it receives from client 4, since only
    // that client's wish changed and not the apartment handed over.
    EXPECT_EQ(figures.outdated, 2);
}

// Clients equal in the queue order stand by their numbers, whatever order their records
// were added in: the lower number takes the one apartment both want.
TEST_F(ChainRun, EqualPlacesInTheQueueGoByClientNumber) {
    testing::addBuilding(state(), "Дом", 5, 3, 1);
    testing::addClient(state(), 9, 1, 3, 5, 0, 5000);
    testing::addClient(state(), 3, 1, 3, 5, 0, 5000);
    // The lowest number of the three still loses, as the place in the queue is compared before the
    // number.
    testing::addClient(state(), 1, 1, 3, 5, 0, 6000); // later in the queue
    ASSERT_EQ(PlanChainMoves(state(), {}), 0);
    EXPECT_EQ(links(), (std::vector<std::string>{"1.1 3<-0->0 Дом"}));
}

} // namespace
} // namespace fund::chains

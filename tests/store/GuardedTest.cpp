/*
 * Exercises GuardedRewrite and GuardedDelete on data files in the test's own directory. A test
 * reads a record, has it watched, changes the buffer and calls the guarded function, then checks
 * the returned code, the messages shown and what is on disk. In these tests 0 means done, 1 means
 * an error stopped the operation and 2 means another station had changed the record first. The
 * other station is a second ThreadState or a forked child process. ClientWithPairs adds linked
 * pairs, to show what a deletion takes along and what a failed one restores.
 */
#include "store/Guarded.h"

#include "ChildProcess.h"
#include "StoreFixture.h"
#include "platform/driver/FaultInjection.h"
#include "store/OpenFiles.h"

#include <chrono>
#include <map>
#include <thread>

using namespace fund;
using namespace fund::store;
using fund::testing::ChildProcess;
using fund::testing::StoreTest;

namespace {

// Keeps the files of UpdateBase open for the whole test; `base` refers to the file object inside
// `state`. Variants and pairs are opened only inside the helpers that need them.
class GuardedTest : public StoreTest {
protected:
    ProcedureFiles files{*state, Procedure::UpdateBase};
    driver::File& base = state->file(FileId::Base);

    // Reads client `num` into the state's buffer, watched as a form reads it.
    static void readClient(ThreadState& s, int num) {
        // The lookup takes its key from the buffer, so the buffer is cleared and NUM set before
        // get().
        s.BAS.clear();
        s.BAS.NUM = num;
        s.file(FileId::Base).get(Base::NUM_KEY);
        ASSERT_TRUE(s.error().ok()) << s.error().text;
        // Must follow a successful read: the watched version is what GuardedRewrite later compares
        // with the file.
        s.file(FileId::Base).watch();
    }

    // Does a complete read, change and save in the given state, so it can play either this station
    // or another one.
    static void renameClient(ThreadState& s, int num, const char* surname) {
        readClient(s, num);
        ASSERT_TRUE(s.BAS.NOM.setUtf8(surname));
        ASSERT_EQ(GuardedRewrite(s, FileId::Base), 0);
    }

    void addVariants(int client, int count) {
        // Open only during this call, which lets the deletion test expect an open count of 0 for
        // Variant afterwards.
        ProcedureFiles variantFiles(*state, Procedure::UpdateVariant);
        for (int i = 0; i < count; ++i) {
            state->VAR.clear();
            state->VAR.NUM = client;
            ASSERT_TRUE(state->VAR.NASVANIE.setUtf8("Дом " + std::to_string(i + 1)));
            state->file(FileId::Variant).add();
            ASSERT_TRUE(state->error().ok());
        }
    }

    int variantCount() {
        // Opens the file just for the count and closes it on return. The buffers are left alone,
        // as no record is read.
        ProcedureFiles variantFiles(*state, Procedure::UpdateVariant);
        return static_cast<int>(state->file(FileId::Variant).records());
    }
};

} // namespace

TEST_F(GuardedTest, RewriteSavesTheBuffer) {
    addClient(1, "Старый");
    readClient(*state, 1);
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Новый"));
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    // Read again from the file, so the next check sees what was stored and not the text just typed
    // into the buffer.
    readClient(*state, 1);
    EXPECT_EQ(state->BAS.NOM.utf8(), "Новый");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(GuardedTest, ChangeByAnotherStationIsShownAndStaysWatched) {
    addClient(1, "Исходный");
    ThreadState other(dir.path());
    ProcedureFiles otherFiles(other, Procedure::UpdateBase);

    readClient(*state, 1);
    // The order matters: the other station saves after this one has read, so the version being
    // watched is out of date when GuardedRewrite runs.
    renameClient(other, 1, "Чужой");
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Мой"));
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 2);
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Record Was Not Updated"}));
    // the client form recalls with Ctrl+`, so that is the key the message names
    EXPECT_NE(messages.shown().back().text.find("Ctrl+` to recall"), std::string::npos);
    EXPECT_EQ(state->BAS.NOM.utf8(), "Чужой"); // the other's version is in the buffer

    // still armed: a further change by the other is caught again
    renameClient(other, 1, "Чужой-2");
    // There is no new readClient here. The refused save itself must have left the newly loaded
    // version watched, or the second foreign change would be overwritten.
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Мой"));
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 2);
    EXPECT_EQ(state->BAS.NOM.utf8(), "Чужой-2");

    // no change in between: the save goes through
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Мой"));
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    readClient(other, 1);
    EXPECT_EQ(other.BAS.NOM.utf8(), "Мой");
}

TEST_F(GuardedTest, ChangeByAnotherProcessIsCaught) {
    addClient(1, "Исходный");
    readClient(*state, 1);
    const auto directory = dir.path();
    {
        ChildProcess workstation([&](ChildProcess& self) {
            // The child builds its own ThreadState instead of using the inherited one, because an
            // SQLite connection must not be carried across a fork.
            ThreadState s(directory);
            ProcedureFiles f(s, Procedure::UpdateBase);
            renameClient(s, 1, "Другая станция");
            self.ready();
        });
        ASSERT_TRUE(workstation.waitReady());
        // Waiting for the exit makes sure the child's change is in the file before the parent
        // tries to save.
        EXPECT_EQ(workstation.wait(), 0);
    }
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Мой"));
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 2);
    EXPECT_EQ(state->BAS.NOM.utf8(), "Другая станция");
}

TEST_F(GuardedTest, TransactionThatCannotBeginChangesNothing) {
    addClient(1, "Исходный");
    readClient(*state, 1);
    const auto directory = dir.path();
    ChildProcess workstation([&](ChildProcess& self) {
        ThreadState s(directory);
        ProcedureFiles f(s, Procedure::UpdateBase);
        driver::File* both[] = {&s.file(FileId::Base), &s.file(FileId::Region)};
        // The transaction stays open over Base and Region, so Base is locked against the parent's
        // save until the rollback.
        s.connection().beginTransaction(both, 2);
        self.ready();
        // Has to last longer than GuardedRewrite is prepared to wait. With a shorter sleep the
        // lock would be gone in time and the save would succeed.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        s.connection().rollback();
    });
    ASSERT_TRUE(workstation.waitReady());
    ASSERT_TRUE(state->BAS.NOM.setUtf8("Мой"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(GuardedRewrite(*state, FileId::Base), 1);
    // The lower bound shows that the save kept waiting for the lock and did not give up at the
    // first refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
    ASSERT_EQ(titlesShown(), (std::vector<std::string>{"Transaction Framing Error"}));
    EXPECT_EQ(messages.shown()[0].text,
              "Error: (database is locked (5)) attempting to frame the update transaction on "
              "Base.  Update transaction cancelled.");
    // The child must have rolled back and released its lock before the record can be read again.
    workstation.wait();
    readClient(*state, 1);
    EXPECT_EQ(state->BAS.NOM.utf8(), "Исходный");
}

TEST_F(GuardedTest, DeletingAClientDeletesItsVariants) {
    addClient(1, "Уходит");
    addClient(2, "Остаётся");
    addVariants(1, 3);
    // Client 2 has a variant too, which shows that the deletion picks by client: of 3 + 1
    // variants, 1 is left.
    addVariants(2, 1);
    readClient(*state, 1);
    EXPECT_EQ(GuardedDelete(*state, FileId::Base), 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state->openCount(FileId::Variant), 0); // opened for the deletion only
    EXPECT_EQ(state->openCount(FileId::Podbor), 0);
    EXPECT_EQ(base.records(), 1);
    EXPECT_EQ(variantCount(), 1);
}

namespace {

// Client 1 receives from 2 and hands over to 3; client 4 also receives from 2, so 2 stays
// a giver after 1 goes, and 3 is left with nothing.
class ClientWithPairs : public GuardedTest {
protected:
    // The clients come first because addPair sets flags on existing records. The flags end up, as
    // "IND SDIND", 1: "1 1", 2: "0 1", 3: "1 0", 4: "1 0".
    void SetUp() override {
        for (int num = 1; num <= 4; ++num) {
            addClient(num, "Клиент " + std::to_string(num));
        }
        addPair(1, 1, 2);
        addPair(2, 3, 1);
        addPair(3, 4, 2);
        addVariants(1, 2);
    }
    // Stores the pair and marks both sides: IND on the client who receives, SDIND on the one who
    // hands over. The flags are separate writes to Base, made after the pair is added.
    void addPair(int n, int receives, int handsOver) {
        ProcedureFiles pairs(*state, Procedure::UpdatePodbor);
        state->POD.clear();
        state->POD.N = n;
        state->POD.NUM1 = receives;
        state->POD.NUM2 = handsOver;
        state->file(FileId::Podbor).add();
        ASSERT_TRUE(state->error().ok());
        setFlag(receives, "IND");
        setFlag(handsOver, "SDIND");
    }
    // Any text other than "IND" sets SDIND. The record is read first, so a flag set by an earlier
    // pair is kept.
    void setFlag(int num, const std::string& flag) {
        readClient(*state, num);
        (flag == "IND" ? state->BAS.IND : state->BAS.SDIND) = 1;
        ASSERT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    }
    // number -> "IND SDIND" of every client on disk
    std::map<int, std::string> flags() {
        std::map<int, std::string> out;
        // Setting the key order starts the pass from the beginning. The loop ends at the first
        // error, normally the end of the file, and leaves the Base buffer changed, so callers read
        // their client afterwards.
        base.setKeyOrder(Base::NUM_KEY);
        for (base.next(); state->error().ok(); base.next()) {
            out[static_cast<int>(state->BAS.NUM.value().units())] =
                std::to_string(state->BAS.IND) + " " + std::to_string(state->BAS.SDIND);
        }
        return out;
    }
    std::vector<int> pairNumbers() {
        // As with the variants, the file is open only for this pass. The numbers come out in N
        // order.
        ProcedureFiles pairs(*state, Procedure::UpdatePodbor);
        driver::File& file = state->file(FileId::Podbor);
        std::vector<int> out;
        file.setKeyOrder(Podbor::N_KEY);
        for (file.next(); state->error().ok(); file.next()) {
            out.push_back(static_cast<int>(state->POD.N.value().units()));
        }
        return out;
    }
};

} // namespace

TEST_F(ClientWithPairs, DeletingItDeletesItsPairsAndFreesThePartners) {
    readClient(*state, 1);
    ASSERT_EQ(GuardedDelete(*state, FileId::Base), 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state->BAS.NUM.value(), numbers::Decimal(1)); // the buffer still holds the deleted client
    // Pairs 1 and 2 name client 1 and go; pair 3 joins 4 and 2 and stays. So 2 keeps SDIND, 3
    // loses IND and 4 is unchanged.
    EXPECT_EQ(pairNumbers(), std::vector<int>{3});
    EXPECT_EQ(flags(), (std::map<int, std::string>{{2, "0 1"}, {3, "0 0"}, {4, "1 0"}}));
    EXPECT_EQ(variantCount(), 0);
}

TEST_F(ClientWithPairs, AFailedPairDeletionKeepsTheClientItsVariantsAndEveryPair) {
    // Must come before readClient: flags() walks through all clients and would replace the record
    // that is to be deleted.
    const auto before = flags();
    readClient(*state, 1);
    // erases: two variants, the client, then the first pair
    driver::injectFault(state->connection(), driver::Operation::Erase, 4, driver::FileSystemError);
    EXPECT_EQ(GuardedDelete(*state, FileId::Base), 1);
    driver::clearFaults(state->connection());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Delete Operation Error"}));
    EXPECT_NE(messages.shown()[0].text.find("the file Podbor"), std::string::npos);
    // Three erases had already succeeded when the fourth failed, so equal flags, three pairs and
    // two variants prove that the whole transaction was undone.
    EXPECT_EQ(flags(), before);
    EXPECT_EQ(pairNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(variantCount(), 2);
}

TEST_F(GuardedTest, FailedVariantDeletionRestoresTheClientAndAllItsVariants) {
    addClient(1, "Клиент");
    addVariants(1, 3);
    readClient(*state, 1);
    // The third erase fails after two variants are already gone, so a final count of 3 shows that
    // those two came back.
    driver::injectFault(state->connection(), driver::Operation::Erase, 3, driver::FileSystemError);
    EXPECT_EQ(GuardedDelete(*state, FileId::Base), 1);
    driver::clearFaults(state->connection());
    ASSERT_EQ(titlesShown(), (std::vector<std::string>{"Delete Operation Error"}));
    EXPECT_EQ(messages.shown()[0].text,
              "An error (disk I/O error (injected) (10)) was experienced when attempting "
              "to delete a record from the file Variant.");
    EXPECT_EQ(base.records(), 1);
    EXPECT_EQ(variantCount(), 3);
}

TEST_F(GuardedTest, DeletingAClientWithoutVariants) {
    addClient(1, "Один");
    addClient(2, "Два");
    addVariants(2, 2);
    readClient(*state, 1);
    EXPECT_EQ(GuardedDelete(*state, FileId::Base), 0);
    EXPECT_EQ(base.records(), 1);
    EXPECT_EQ(variantCount(), 2);
}

TEST_F(GuardedTest, DeletingOtherFilesAndTheirFailures) {
    ProcedureFiles regions(*state, Procedure::UpdateRegion);
    driver::File& region = state->file(FileId::Region);
    for (const char* name : {"Центральный", "Северный"}) {
        state->REG.clear();
        ASSERT_TRUE(state->REG.REGION.setUtf8(name));
        region.add();
    }
    // the record last read is deleted
    state->REG.clear();
    // Stored as "Северный" and looked up in lower case: the region key finds it regardless of
    // letter case.
    ASSERT_TRUE(state->REG.REGION.setUtf8("северный"));
    region.get(Region::REG_KEY);
    ASSERT_TRUE(state->error().ok());
    EXPECT_EQ(GuardedDelete(*state, FileId::Region), 0);
    EXPECT_EQ(region.records(), 1);

    // The first deletion removed the record last read, so another one is read to give the second
    // deletion something to work on.
    region.setKeyOrder(Region::REG_KEY);
    region.next();
    // Set only now and for the first erase, so the deletion above is not affected and this one
    // fails at once, leaving the region in place.
    driver::injectFault(state->connection(), driver::Operation::Erase, 1, driver::FileSystemError);
    EXPECT_EQ(GuardedDelete(*state, FileId::Region), 1);
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Delete Operation Error"}));
    EXPECT_EQ(region.records(), 1);
}

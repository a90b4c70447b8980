/*
 * Checks the number offered to a new client against files that hold used numbers in different
 * places. Each case is written by one ThreadState into a directory of its own and read through a
 * second one, so the writer's record buffers play no part in the answer. The cases put the highest
 * number in turn among the clients, on either side of a pair, among the variants and on a deleted
 * client.
 */
#include "queue/NumberNewClient.h"

#include "TempDir.h"
#include "platform/driver/File.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using store::FileId;

namespace {

// What one case stores before the number is asked for; a deletedClient of 0 means that no client
// is deleted.
struct Files {
    std::vector<int> clients;
    std::vector<std::pair<int, int>> pairs; // NUM1, NUM2
    std::vector<int> variants;
    int deletedClient = 0; // added, then deleted as the client list deletes
};

void write(const std::filesystem::path& directory, const Files& f) {
    store::ThreadState writer(directory);
    store::ProcedureFiles files(writer, store::Procedure::BrowseBase);
    store::FileUse pairs(writer, FileId::Podbor);
    store::FileUse variants(writer, FileId::Variant);
    std::vector<int> clients = f.clients;
    if (f.deletedClient != 0) {
        clients.push_back(f.deletedClient);
    }
    for (int n : clients) {
        writer.BAS.clear();
        ASSERT_TRUE(writer.BAS.NUM.assign(n));
        writer.file(FileId::Base).add();
        ASSERT_TRUE(writer.error().ok());
    }
    for (std::size_t i = 0; i < f.pairs.size(); ++i) {
        writer.POD.clear();
        // Pair numbers simply count from 1 to stay distinct; the client numbers under test are in
        // NUM1 and NUM2.
        writer.POD.N = static_cast<int>(i) + 1;
        writer.POD.NUM1 = f.pairs[i].first;
        writer.POD.NUM2 = f.pairs[i].second;
        writer.file(FileId::Podbor).add();
        ASSERT_TRUE(writer.error().ok());
    }
    for (int n : f.variants) {
        writer.VAR.clear();
        writer.VAR.NUM = n;
        writer.file(FileId::Variant).add();
        ASSERT_TRUE(writer.error().ok());
    }
    if (f.deletedClient != 0) {
        writer.BAS.clear();
        writer.BAS.NUM = f.deletedClient;
        // The record is read by its number first, so that the delete works on this client.
        writer.file(FileId::Base).get(store::Base::NUM_KEY);
        ASSERT_EQ(store::GuardedDelete(writer, FileId::Base), 0);
    }
}

} // namespace

// A new client's number is one no client, pair or variant has had.
TEST(NumberNewClient, NextNumberIsAfterEveryNumberEverGiven) {
    struct Case {
        const char* what;
        Files files;
        std::int64_t next;
    };
    // In the case with pair {1, 15} the only client is 1, yet 15 in NUM2 makes the next number 16.
    const Case cases[] = {
        {"an empty directory", {}, 1},
        {"clients", {{1, 2, 7}, {}, {}, 0}, 8},
        {"a pair's receiving client", {{1}, {{9, 1}}, {}, 0}, 10},
        {"a pair's handing-over client", {{1}, {{1, 15}}, {}, 0}, 16},
        {"a variant's client", {{1}, {}, {12}, 0}, 13},
        {"a deleted client", {{1}, {}, {}, 5}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fund::testing::TempDir dir;
        write(dir.path(), c.files);
        store::ThreadState state(dir.path());
        store::ProcedureFiles files(state, store::Procedure::BrowseBase);
        EXPECT_EQ(queue::NextClientNumber(state), c.next);
    }
}

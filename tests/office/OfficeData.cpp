/*
 * Builds the office data for the backup tests, keeps changing it as a busy workstation would, and
 * checks that a set of files fits together. Writing goes through the program's own store and
 * booking code, while checking uses SQLite alone. The two sides share the counts 10 and 20: the
 * writer keeps booked clients and free apartments adding up to 10, and the checker looks for that
 * sum.
 */
#include "OfficeData.h"

#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchPairs.h"
#include "results/Booking.h"
#include "results/ClientChoice.h"
#include "results/DeletePair.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <sqlite3.h>
#include <stdexcept>

namespace fund::testing {
namespace {

using store::FileId;

// A pair client asks for 2 rooms on floor 3 and hands over just that in the same district, so
// these clients all fit one another. A new-housing client hands nothing over and asks for floor 5,
// as the building has it.
void addClient(store::ThreadState& state, int num, bool newHousing) {
    state.BAS.clear();
    state.BAS.NUM = numbers::Decimal(num);
    (void)state.BAS.NOM.setUtf8("Клиент" + std::to_string(num));
    state.BAS.KOLKOM = 2;
    state.BAS.ETAG = newHousing ? 5 : 3;
    (void)state.BAS.REGION.setUtf8("Советский");
    state.BAS.KREDIT = numbers::Decimal(1000 * num);
    if (newHousing) {
        state.BAS.NOW = 1;
    } else {
        state.BAS.SDKOLKOM = 2;
        state.BAS.SDETAG = 3;
        (void)state.BAS.SDREGION.setUtf8("Советский");
        state.BAS.SD = 1;
    }
    state.file(FileId::Base).add();
    if (!state.error().ok()) {
        throw std::runtime_error("client not added: " + state.error().text);
    }
}

results::ClientChoice choiceOf(int num) {
    results::ClientChoice c;
    c.NUM = numbers::Decimal(num);
    c.KOLKOM = 2;
    c.ETAG = 5;
    c.NOW = 1;
    (void)c.NASVANIE.setUtf8(Building);
    return c;
}

void deleteEveryPair(store::ThreadState& state) {
    driver::File& pairs = state.file(FileId::Podbor);
    // Setting the key order again starts from the first pair still there, as the one read before
    // has just been deleted. An empty file or a failed deletion ends the loop, so a pair that will
    // not go cannot hold it for ever.
    for (;;) {
        pairs.setKeyOrder(store::Podbor::N_KEY);
        pairs.next();
        if (!state.error().ok() || results::DeletePair(state) != 0) {
            return;
        }
    }
}

} // namespace

void writeOfficeData(const std::filesystem::path& directory) {
    store::ThreadState state(directory);
    const store::ProcedureFiles files(state, store::allFiles);
    for (int n = 1; n <= NewHousingClients; ++n) {
        addClient(state, n, true);
    }
    for (int n = 1; n <= PairClients; ++n) {
        addClient(state, NewHousingClients + n, false);
    }
    (void)state.NOV.NASVANIE.setUtf8(Building);
    (void)state.NOV.REGION.setUtf8("Советский");
    state.NOV.ETAG = 5;
    *state.NOV.built(2) = NewHousingClients;
    *state.NOV.remaining(2) = NewHousingClients;
    state.file(FileId::Novoe).add();
}

void writeOnePass(const std::filesystem::path& directory) {
    ui::ScriptedMessages quiet;
    store::ThreadState state(directory);
    const store::ProcedureFiles files(state, store::allFiles);
    // With clients 1 to 4 booked, 6 apartments are free; the sum must be 10 after each booking and
    // each return.
    for (int n = 1; n <= NewHousingClients; ++n) {
        (void)results::TakeVariant(state, choiceOf(n));
    }
    for (int n = 1; n <= NewHousingClients; ++n) {
        (void)results::ReturnVariants(state, choiceOf(n));
    }
    (void)queue::MatchPairs(state);
    deleteEveryPair(state);
}

// Gives -1 when the file or query fails or no row comes back. Opening read-only keeps a missing
// file from being created. A NULL value, such as a sum over no rows, reads as 0.
long long scalar(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return value;
}

std::string inconsistency(const std::filesystem::path& directory, std::string* summary) {
    const auto base = directory / "BASE.db";
    const auto novoe = directory / "NOVOE.db";
    const auto podbor = directory / "PODBOR.db";
    const long long booked = scalar(base, "SELECT count(*) FROM Base WHERE NOW = 2");
    const long long free = scalar(novoe, "SELECT sum(KO2) FROM Novoe");
    const long long pairs = scalar(podbor, "SELECT count(*) FROM Podbor");
    if (summary != nullptr) {
        *summary = std::to_string(booked) + "/" + std::to_string(pairs);
    }
    std::string out;
    if (booked < 0 || free < 0 || pairs < 0) {
        return "a file does not read";
    }
    if (booked + free != NewHousingClients) {
        out += "booked " + std::to_string(booked) + " but free " + std::to_string(free) + "; ";
    }
    // every flag has its pair, every pair its two flags
    const long long served = scalar(base, "SELECT count(*) FROM Base WHERE IND = 1");
    const long long given = scalar(base, "SELECT count(*) FROM Base WHERE SDIND = 1");
    const long long servedInPairs = scalar(podbor, "SELECT count(DISTINCT NUM1) FROM Podbor");
    const long long givenInPairs = scalar(podbor, "SELECT count(DISTINCT NUM2) FROM Podbor");
    if (served != servedInPairs || given != givenInPairs) {
        out += "flags " + std::to_string(served) + "/" + std::to_string(given) + " but pairs name " +
               std::to_string(servedInPairs) + "/" + std::to_string(givenInPairs);
    }
    return out;
}

} // namespace fund::testing

#pragma once

#include "MatchingData.h"
#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fund::testing {

// Rooms, floor and district of a wanted or handed-over apartment.
struct Housing {
    store::Byte rooms = 0;
    store::Byte floor = 0;
    const char* district = "";
};

// A working directory with the client list's files open on one per-thread state, and
// scripted message boxes.
class MatchingTest : public ::testing::Test {
protected:
    TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<store::ThreadState> state = std::make_unique<store::ThreadState>(dir.path());
    std::unique_ptr<store::ProcedureFiles> files =
        std::make_unique<store::ProcedureFiles>(*state, store::Procedure::BrowseBase);

    // A client in the queue (its credit orders it) with the given wanted and handed-over housing.
    static store::Base client(int number, std::int64_t credit, Housing wants, Housing gives = {});
    static store::Novoe building(const char* name, const char* district, store::Byte floor, int rooms,
                                 int free);

    void add(const store::Base& c);
    void add(const store::Novoe& b);
    void addPair(int number);

    store::Base clientNumbered(int number);
    // (POD:N, POD:NUM1, POD:NUM2) of every pair, in record order.
    std::vector<std::tuple<int, int, int>> pairs();
    // (VAR:NUM, VAR:NASVANIE) of every variant, in record order.
    std::vector<std::pair<int, std::string>> variants();
    std::vector<std::string> titlesShown() const;
    // Changes a data file behind the program's back, as a hand edit would.
    void handEdit(const char* file, const std::string& sql);
};

} // namespace fund::testing

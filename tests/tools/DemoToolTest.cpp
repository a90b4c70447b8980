/*
 * Runs the demo tool as a separate process on a directory that it has to make itself, then reads
 * the files back through the store and checks their content. Most tests call fill() first and then
 * read(), which returns copies of all records, so the checks work on plain vectors. The tool's
 * output goes to a second temporary directory and never lies beside the data.
 */
#include "TempDir.h"
#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

// Passed on to posix_spawn so that the tool runs in the test program's own environment.
extern char** environ;

using namespace fund;
using namespace fund::store;
using fund::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Serves two ways: these files must exist after a run, and each one alone must make the tool
// refuse a directory.
const std::vector<std::string> dataFileNames = {"BASE.db",   "VARIANT.db", "NOVOE.db",
                                                "REGION.db", "KREDIT.db",  "PODBOR.db"};

// The exit code stays -1 when the tool could not be started or was ended by a signal, so it never
// equals a code a test expects.
struct ToolRun {
    int exitCode = -1;
    std::string errors;
};

// Runs the demo tool with its standard output and errors kept in `logs`.
ToolRun runTool(const std::vector<std::string>& args, const TempDir& logs) {
    std::vector<std::string> argv = {FUND_DEMO_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers lead into the strings of `argv`, which must not change or grow from here until
    // the spawn; the list ends with a null pointer.
    std::vector<char*> pointers;
    for (auto& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    const std::string out = logs.file("out").string();
    const std::string err = logs.file("err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections take effect in the child only, so the test's own output stays where it was.
    // Truncating makes `errors` the text of this run alone, though the tests reuse the same log
    // names.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = fund::testing::readBytes(err);
    return run;
}

// `buffer` must be the state's own record for file `id`, because next() delivers there and the
// copy is taken from it. Reading stops at the first error, and any other than the end of the
// records fails the test, since the result would be incomplete.
template <class Rec> std::vector<Rec> readAll(ThreadState& state, FileId id, Rec& buffer) {
    std::vector<Rec> records;
    driver::File& file = state.file(id);
    file.setPhysicalOrder();
    for (file.next(); state.error().ok(); file.next()) {
        records.push_back(buffer);
    }
    EXPECT_EQ(state.error().code, driver::RecordNotAvailable);
    return records;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // Sizes are in bytes, two for a Cyrillic letter in UTF-8. The size test comes first because
    // the unsigned subtraction would wrap for a text shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The three values by which a wanted flat is compared with an offered one. handedOver() builds the
// same triple in the same order from the SD fields, so the two results can be compared directly or
// used as map keys.
std::tuple<int, int, std::string> wanted(const Base& c) {
    return {c.KOLKOM, c.ETAG, c.REGION.utf8()};
}
std::tuple<int, int, std::string> handedOver(const Base& c) {
    return {c.SDKOLKOM, c.SDETAG, c.SDREGION.utf8()};
}

// A directory filled by the tool, read back through the store.
class DemoToolTest : public ::testing::Test {
protected:
    TempDir logs;
    TempDir root;
    fs::path dir = root.path() / "fund"; // not there yet: the tool makes it
    ui::ScriptedMessages messages;

    void fill(const std::vector<std::string>& count = {}) {
        std::vector<std::string> args = {dir.string()};
        args.insert(args.end(), count.begin(), count.end());
        const ToolRun run = runTool(args, logs);
        // A failed assertion leaves only fill() itself; the calling test goes on.
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }

    struct Content {
        std::vector<Base> clients;
        std::vector<Region> districts;
        std::vector<Kredit> credits;
        std::vector<Novoe> buildings;
        std::vector<Podbor> pairs;
        std::vector<Variant> variants;
    };

    // The state and its open files live only for this call, so a test may rename or refill the
    // directory afterwards. The lists are read from left to right and must stand in the order of
    // Content's members.
    Content read() {
        ThreadState state(dir);
        const ProcedureFiles files(state, allFiles);
        return {readAll(state, FileId::Base, state.BAS),   readAll(state, FileId::Region, state.REG),
                readAll(state, FileId::Kredit, state.KRE), readAll(state, FileId::Novoe, state.NOV),
                readAll(state, FileId::Podbor, state.POD), readAll(state, FileId::Variant, state.VAR)};
    }
};

TEST_F(DemoToolTest, FillsANewDirectoryThatEveryProcedureOpensWithoutAMessage) {
    fill();
    for (const auto& name : dataFileNames) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    ThreadState state(dir);
    // Each procedure's file set is opened and released before the next one. The range ends at
    // ReportNewContract, so procedures placed after it in the enumeration are not reached.
    for (int p = 0; p <= static_cast<int>(Procedure::ReportNewContract); ++p) {
        const ProcedureFiles files(state, static_cast<Procedure>(p));
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text;
    EXPECT_TRUE(messages.halts().empty());

    const Content c = read();
    EXPECT_EQ(c.clients.size(), 300u); // the default
    EXPECT_GE(c.districts.size(), 8u);
    EXPECT_LE(c.districts.size(), 12u);
    EXPECT_GE(c.credits.size(), 2u);
    EXPECT_FALSE(c.buildings.empty());
    // pairs and variants are what the operator's matching runs make
    EXPECT_TRUE(c.pairs.empty());
    EXPECT_TRUE(c.variants.empty());
}

TEST_F(DemoToolTest, MakesAsManyClientsAsAskedNumberedFromOne) {
    for (int count : {0, 1, 57}) {
        SCOPED_TRACE(count);
        // The tool refuses a directory with data files in it, so each round starts without one.
        fs::remove_all(dir);
        fill({std::to_string(count)});
        const Content c = read();
        ASSERT_EQ(c.clients.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Physical order must follow the numbers, which also rules out gaps and duplicates.
            EXPECT_EQ(c.clients[static_cast<std::size_t>(i)].NUM.units(), i + 1);
        }
        EXPECT_FALSE(c.credits.empty()); // a fund total even with nobody in the queue
        EXPECT_FALSE(c.districts.empty());
    }
}

// Recomputes the derived fields of every client from the fields they depend on, then checks that
// the fields a client must have are filled and plausible. The two counters make sure that the
// sample holds enough clients of either kind for these checks to mean something.
TEST_F(DemoToolTest, ComputedFieldsAreThoseOfTheClientForm) {
    fill();
    const Content c = read();
    int handing = 0;
    int newOnly = 0;
    for (const Base& b : c.clients) {
        SCOPED_TRACE(b.NUM.units());
        const numbers::Decimal cost = b.PLOB.value() * b.CENAM2.value();
        // The product keeps its decimals until rescaled(0): 50.5 by 1000 gives 50500.
        EXPECT_EQ(b.SUM.value(), cost.rescaled(0));
        // SUM less KREDIT, but not below 0: 900000 and 600000 give 300000.
        EXPECT_EQ(b.SUM1.value(), std::max(numbers::Decimal(0), b.SUM.value() - b.KREDIT.value()));
        // Clients with NOW 1 have SDPLOB 0, for which there is no quotient; the expected price is
        // then 0.
        const numbers::Decimal price =
            numbers::Decimal::divide(b.SDSUM.value(), b.SDPLOB.value(), 0).value_or(numbers::Decimal(0));
        EXPECT_EQ(b.SDCENAM2.value(), price);
        // SD is 1 only with all three fields filled: SDKOLKOM 2 and SDETAG 3 with a blank SDREGION
        // still give 0.
        const bool described = b.SDKOLKOM != 0 && b.SDETAG != 0 && !b.SDREGION.isBlank();
        EXPECT_EQ(b.SD, described ? 1 : 0);
        handing += b.SD;

        EXPECT_TRUE(b.SOCIAL == 1 || b.SOCIAL == 2);
        EXPECT_GT(b.KREDIT.units(), 0);
        EXPECT_LT(b.KREDIT.value(), b.SUM.value());
        EXPECT_GT(b.SKREDIT.units(), 0);
        EXPECT_FALSE(b.DATA.isNull());
        EXPECT_FALSE(b.NUMK.isBlank());
        EXPECT_FALSE(b.PASE.isBlank());
        EXPECT_FALSE(b.VYDAN.isBlank());
        EXPECT_FALSE(b.PROPISKA.isBlank());
        EXPECT_LT(b.D_PASE, b.DATA);
        EXPECT_LT(b.D_PROPISKA, b.DATA);
        EXPECT_EQ(b.IND + b.SDIND, 0);
        ASSERT_TRUE(b.NOW == 0 || b.NOW == 1);
        if (b.NOW == 1) {
            ++newOnly;
            EXPECT_EQ(handedOver(b), std::make_tuple(0, 0, std::string()));
            EXPECT_TRUE(b.SDPLOB.isZero() && b.SDSUM.isZero());
        }
        // nobody would be paired with themselves
        EXPECT_NE(wanted(b), handedOver(b));
    }
    // Of 300 clients at least 151 must have SD 1.
    EXPECT_GT(handing, static_cast<int>(c.clients.size()) / 2);
    EXPECT_GT(newOnly, 10);
}

TEST_F(DemoToolTest, NamesAgreeInGender) {
    fill();
    std::set<std::string> surnames;
    for (const Base& b : read().clients) {
        const std::string surname = b.NOM.utf8();
        const std::string name = b.PRENOM.utf8();
        const std::string patronymic = b.PAPA.utf8();
        SCOPED_TRACE(surname + " " + name + " " + patronymic);
        surnames.insert(surname);
        // Surnames with these endings have one form for men and women, so the feminine ending is
        // not asked of them.
        const bool indeclinable = endsWith(surname, "ко") || endsWith(surname, "ых");
        // The patronymic decides which rules apply: "ич" for a man, "на" for a woman. The name
        // Любовь is feminine without ending in а or я and is let through by itself.
        if (endsWith(patronymic, "ич")) {
            EXPECT_FALSE(endsWith(name, "а") || endsWith(name, "я"));
            EXPECT_FALSE(endsWith(surname, "а") || endsWith(surname, "я"));
        } else {
            ASSERT_TRUE(endsWith(patronymic, "на"));
            EXPECT_TRUE(endsWith(name, "а") || endsWith(name, "я") || name == "Любовь");
            EXPECT_TRUE(indeclinable || endsWith(surname, "а") || endsWith(surname, "ая"));
        }
    }
    // Masculine and feminine forms count separately: Иванов and Иванова are two.
    EXPECT_GT(surnames.size(), 60u);
}

TEST_F(DemoToolTest, DistrictsCreditsAndBuildingsHangTogether) {
    fill();
    const Content c = read();
    std::set<std::string> districts;
    for (const Region& r : c.districts) {
        districts.insert(r.REGION.utf8());
    }
    // The set drops duplicates, so equal sizes mean that no district name occurs twice.
    EXPECT_EQ(districts.size(), c.districts.size());
    for (const Base& b : c.clients) {
        EXPECT_TRUE(districts.count(b.REGION.utf8())) << b.REGION.utf8();
        EXPECT_TRUE(b.SDREGION.isBlank() || districts.count(b.SDREGION.utf8())) << b.SDREGION.utf8();
    }
    for (const Novoe& n : c.buildings) {
        EXPECT_TRUE(districts.count(n.REGION.utf8()));
        EXPECT_NE(n.ETAG, 0);
        for (int rooms = 1; rooms <= 5; ++rooms) {
            Novoe copy = n;
            EXPECT_LE(*copy.remaining(rooms), *copy.built(rooms));
        }
    }

    // the fund's total is the last amount, and it covers most of the queue in its order
    const std::int64_t total = c.credits.back().KREDIT.units();
    std::vector<Base> queue = c.clients;
    // Ascending by credit, then term, date and SOCIAL. SD is negated so that among equals a client
    // with SD 1 comes before one with 0.
    std::sort(queue.begin(), queue.end(), [](const Base& a, const Base& b) {
        return std::make_tuple(a.KREDIT.units(), a.SKREDIT.units(), a.DATA, a.SOCIAL, -a.SD) <
               std::make_tuple(b.KREDIT.units(), b.SKREDIT.units(), b.DATA, b.SOCIAL, -b.SD);
    });
    std::int64_t granted = 0;
    std::size_t covered = 0;
    // Credits ascend, so once one does not fit, no later one would. With a total of 100 and
    // credits of 30, 30 and 50, two clients are covered, as 60 + 50 exceeds 100.
    while (covered < queue.size() && granted + queue[covered].KREDIT.units() <= total) {
        granted += queue[covered++].KREDIT.units();
    }
    // For 300 clients this asks for at least 226.
    EXPECT_GT(covered, queue.size() * 3 / 4);
    for (const Kredit& k : c.credits) {
        EXPECT_GT(k.KREDIT.units(), 0);
    }
}

// First counts the swaps present in the data itself, then runs both matching procedures on the
// same files and checks that their results are neither too few nor, for pairs, too many.
TEST_F(DemoToolTest, TheMatchingRunsFindPairsAndNewHousing) {
    fill();
    {
        const Content c = read();
        // planted swaps: each wants what the other hands over
        std::map<std::tuple<int, int, std::string>, std::vector<const Base*>> byHandedOver;
        for (const Base& b : c.clients) {
            if (b.SD == 1) {
                byHandedOver[handedOver(b)].push_back(&b);
            }
        }
        int swaps = 0;
        for (const Base& a : c.clients) {
            // For a flat nobody hands over, the index operator adds an empty list and the loop
            // does not run.
            for (const Base* b : byHandedOver[wanted(a)]) {
                swaps += a.NOW == 0 && b->NOW == 0 && wanted(*b) == handedOver(a) ? 1 : 0;
            }
        }
        // A swap is met from both sides, as a with b and as b with a, so five swaps count as 10.
        EXPECT_GE(swaps / 2, 5);
    }
    ThreadState state(dir);
    // These files stay open through both runs and the reading of Podbor and Variant after them.
    const ProcedureFiles files(state, Procedure::BrowseBase);
    ASSERT_EQ(queue::MatchPairs(state), 0);
    ASSERT_EQ(queue::MatchNewHousing(state), 0);
    EXPECT_TRUE(messages.shown().empty());
    const std::size_t pairs = readAll(state, FileId::Podbor, state.POD).size();
    const std::vector<Variant> variants = readAll(state, FileId::Variant, state.VAR);
    // A client may have several variants; the set counts each number once, so the limit below is
    // on clients.
    std::set<std::int64_t> housed;
    for (const Variant& v : variants) {
        housed.insert(v.NUM.units());
    }
    EXPECT_GE(pairs, 10u);
    EXPECT_LE(pairs, 150u); // a list to read, not half the queue
    EXPECT_GE(housed.size(), 10u);
}

TEST_F(DemoToolTest, TheSameArgumentsGiveTheSameSample) {
    fill({"80"});
    const Content first = read();
    // Moved aside, not copied, so that the second run gets the very same path and finds no data
    // files there. The comparison covers the order of the records as well as their content.
    fs::rename(dir, root.path() / "first");
    fill({"80"});
    const Content second = read();
    EXPECT_TRUE(first.clients == second.clients);
    EXPECT_TRUE(first.buildings == second.buildings);
    EXPECT_TRUE(first.credits == second.credits);
}

TEST_F(DemoToolTest, RefusesADirectoryThatHoldsAnyDataFile) {
    for (const auto& name : dataFileNames) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The file holds plain text, no database, and must come back byte for byte after the
        // refusal.
        fund::testing::writeBytes(dir / name, "the fund's own data");
        const ToolRun run = runTool({dir.string(), "20"}, logs);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(name), std::string::npos) << run.errors;
        EXPECT_EQ(fund::testing::readBytes(dir / name), "the fund's own data");
        // nothing else written beside it
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST_F(DemoToolTest, RejectsABadCountWithoutTouchingTheDirectory) {
    // In turn no number at all, a negative one, one that is too large, and a number with text
    // behind it.
    for (const char* count : {"many", "-5", "10000", "12x"}) {
        SCOPED_TRACE(count);
        const ToolRun run = runTool({dir.string(), count}, logs);
        EXPECT_EQ(run.exitCode, 1);
        // the usage, in English or, on a Russian desktop, in Russian
        EXPECT_TRUE(run.errors.find("Usage") != std::string::npos ||
                    run.errors.find("Запуск") != std::string::npos)
            << run.errors;
        // Nothing in this test makes the directory, so it would exist only if the tool had made it
        // before checking the count.
        EXPECT_FALSE(fs::exists(dir));
    }
    // Without even a directory the tool ends with the same code as for a bad count.
    EXPECT_EQ(runTool({}, logs).exitCode, 1);
}

} // namespace

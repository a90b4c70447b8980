#include "engines/BrowseEngine.h"

#include "StandIns.h"
#include "TempDir.h"
#include "platform/driver/FaultInjection.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/MessageService.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::engines;
using fund::testing::StandInHost;
using fund::testing::StandInListBox;
using store::FileId;
using store::Procedure;
using ui::KeyCode;
using ui::ListAction;

namespace {

// Kept in key order: the expected pages are slices of this list, and the text thumb test takes the
// first match in it.
const std::vector<std::string> districts = {
    "Авиастроительный", "Вахитовский",      "Дербышки",    "Кировский", "Козья слобода", "Кремлевский",
    "Московский",       "Ново-Савиновский", "Приволжский", "Советский", "Танкодром",     "Юдино",
};

class BrowseTest : public ::testing::Test {
protected:
    // The expected pages and read counts are worked out for five rows, so changing this means
    // changing them too.
    static constexpr int Rows = 5;

    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    store::ThreadState state{dir.path()};
    StandInListBox list{Rows};
    StandInHost host;
    // Declared after the state, list box and host it is built on, so it is destroyed before them.
    std::unique_ptr<BrowseEngine> engine;
    // Moves only when a test moves it, so whether two keys belong to one word never depends on the
    // speed of the machine.
    std::int64_t now = 0; // the locator's clock, in milliseconds

    void addRegions(const std::vector<std::string>& names) {
        // The files are open only until this helper returns, so the records are written and closed
        // before a list opens.
        store::ProcedureFiles files(state, Procedure::UpdateRegion);
        for (const auto& name : names) {
            state.REG.clear();
            ASSERT_TRUE(state.REG.REGION.setUtf8(name));
            state.file(FileId::Region).add();
            ASSERT_TRUE(state.error().ok()) << state.error().text;
        }
    }

    void addCredits(const std::vector<std::int64_t>& amounts) {
        store::ProcedureFiles files(state, Procedure::UpdateKredit);
        for (auto amount : amounts) {
            state.KRE.clear();
            state.KRE.KREDIT = numbers::Decimal(amount);
            state.file(FileId::Kredit).add();
            ASSERT_TRUE(state.error().ok()) << state.error().text;
        }
    }

    // One text order over the region name, with that name as the only field shown. Tests change
    // the returned copy, adding a form for instance, before they open it.
    static BrowseDefinition regions() {
        BrowseDefinition d;
        d.file = FileId::Region;
        d.procedure = Procedure::BrowseRegion;
        d.sortOrders = {SortOrder{store::Region::REG_KEY, StopKind::Text, true, {}}};
        d.displayFields = {0};
        d.menu = MenuLanguage::English;
        return d;
    }

    // The numeric counterpart of regions(). The menu language is left at its default, which the
    // context menu test sees as Russian.
    static BrowseDefinition credits() {
        BrowseDefinition d;
        d.file = FileId::Kredit;
        d.procedure = Procedure::BrowseKredit;
        d.sortOrders = {SortOrder{store::Kredit::KRE_KEY, StopKind::Number, true, {}}};
        d.displayFields = {0};
        return d;
    }

    void open(BrowseDefinition definition, int request = store::NoRequest) {
        // The request has to be in the state before the window opens, as the engine takes it from
        // there and clears it.
        state.CallRequest = request;
        // When a test opens twice, the new engine is built before the old one is destroyed.
        engine = std::make_unique<BrowseEngine>(state, std::move(definition), list, host);
        engine->setClock([this] { return now; });
        engine->openWindow();
        pump();
    }

    void pump() { fund::testing::pump(*engine, list, host); }

    // Sends one event and returns the records it made the engine read.
    std::int64_t send(ListAction action, int keyCode = 0, char32_t character = 0, int thumb = 0) {
        // The count is taken again only after the pump, so reads the engine puts off until then
        // are included.
        const std::int64_t before = engine->recordsRead();
        engine->listEvent(ui::ListBoxEvent{action, keyCode, character, thumb});
        pump();
        return engine->recordsRead() - before;
    }
    // One key press after a pause, so it starts a word of its own.
    std::int64_t type(char32_t character) {
        now += 2 * BrowseEngine::locatorPauseMs;
        return send(ListAction::AlertKey, 0, character);
    }
    // Keys pressed one right after the other; the records read by the last.
    std::int64_t typeWord(std::u32string_view word) {
        // Twice the pause ends any earlier word; the quarter steps in the loop then keep these
        // keys together as one.
        now += 2 * BrowseEngine::locatorPauseMs;
        std::int64_t read = 0;
        for (const char32_t c : word) {
            now += BrowseEngine::locatorPauseMs / 4;
            read = send(ListAction::AlertKey, 0, c);
        }
        return read;
    }
    std::int64_t backspace() {
        // Less than the pause, so the key shortens the word being typed and doesn't start a new
        // one.
        now += BrowseEngine::locatorPauseMs / 4;
        return send(ListAction::AlertKey, ui::KeyCode::Backspace);
    }
    std::int64_t drag(int thumb) { return send(ListAction::ScrollDrag, 0, 0, thumb); }

    std::vector<std::string> shown() const {
        std::vector<std::string> rows;
        const PageQueue& page = engine->page();
        // Page rows count from 1. A field with empty text is taken for a number; other text loses
        // its trailing blanks and becomes UTF-8 to match the literals.
        for (int i = 1; i <= page.count(); ++i) {
            const FieldValue& v = page.at(i).fields.front();
            rows.push_back(v.text.empty() ? std::to_string(v.number)
                                          : text::fromCp1251(text::trimRight(v.text)));
        }
        return rows;
    }
    std::string highlighted() const {
        const int row = list.highlightedRow();
        // Gives an empty string when the highlight is outside the page, as on an empty one. Row 1
        // is element 0 of shown().
        return row >= 1 && row <= engine->page().count() ? shown()[static_cast<std::size_t>(row - 1)] : "";
    }
    // Both ends are included: range(3, 7) is "3" to "7".
    static std::vector<std::string> range(int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) {
            v.push_back(std::to_string(i));
        }
        return v;
    }
};

using Strings = std::vector<std::string>;

// Three records in five rows. With no further page to bring in, PageDown moves the highlight to
// the last record, and ScrollDown from there changes nothing.
TEST_F(BrowseTest, FewerRecordsThanRowsShowsThemAllWithoutScrollBar) {
    addCredits({300, 100, 200});
    open(credits());
    EXPECT_EQ(shown(), (Strings{"100", "200", "300"}));
    EXPECT_EQ(highlighted(), "100");
    EXPECT_FALSE(list.scrollBarOn());
    EXPECT_TRUE(host.enabled[ListButton::Change]);

    EXPECT_LE(send(ListAction::PageDown), 1); // only the edge record, which is skipped
    EXPECT_EQ(highlighted(), "300");
    EXPECT_EQ(state.KRE.KREDIT.units(), 300); // the buffer follows the highlight

    EXPECT_LE(send(ListAction::ScrollDown), 1);
    EXPECT_EQ(shown(), (Strings{"100", "200", "300"}));
    EXPECT_EQ(highlighted(), "300");
}

TEST_F(BrowseTest, ScrollDownOnTheLastRowAtTheEndChangesNothing) {
    addCredits({1, 2, 3, 4, 5, 6, 7});
    open(credits());
    // The last page is read from the end of the file, so five reads are enough and the records
    // before it are not walked through.
    EXPECT_LE(send(ListAction::ScrollBottom), Rows);
    EXPECT_EQ(shown(), range(3, 7));
    EXPECT_EQ(highlighted(), "7");
    EXPECT_TRUE(list.scrollBarOn());

    EXPECT_EQ(send(ListAction::ScrollDown), 1); // re-reads the edge, finds nothing after it
    EXPECT_EQ(shown(), range(3, 7));
    EXPECT_EQ(highlighted(), "7");
}

// Moving the highlight within the page costs no reads. At an edge the engine reads the edge record
// again to find its place, then one neighbour if there is one.
TEST_F(BrowseTest, ScrollRowsReadOnlyAtTheEdge) {
    addCredits({1, 2, 3, 4, 5, 6, 7});
    open(credits());
    EXPECT_EQ(send(ListAction::ScrollDown), 0);
    EXPECT_EQ(highlighted(), "2");
    EXPECT_EQ(send(ListAction::ScrollUp), 0);
    EXPECT_EQ(send(ListAction::ScrollUp), 1); // at the top of the file: nothing before
    EXPECT_EQ(shown(), range(1, 5));
    // Four steps take the highlight from row 1 to row 5; the next one is the first that has to
    // read.
    for (int i = 0; i < 4; ++i) {
        send(ListAction::ScrollDown);
    }
    EXPECT_EQ(send(ListAction::ScrollDown), 2); // the edge again, then record 6
    EXPECT_EQ(shown(), range(2, 6));
    EXPECT_EQ(highlighted(), "6");
}

// A full page move keeps the highlight on its row. A short one brings in what is left, and the
// highlight covers the rest of the distance by changing rows.
TEST_F(BrowseTest, PageMovesFallShortAtTheFileEdges) {
    std::vector<std::int64_t> amounts;
    for (int i = 1; i <= 12; ++i) {
        amounts.push_back(i);
    }
    addCredits(amounts);
    open(credits());
    // Starting from row 2 tells the two cases apart: the full move shows 7, still in row 2, and
    // the short one ends on 12 in row 5.
    send(ListAction::ScrollDown);

    EXPECT_EQ(send(ListAction::PageDown), Rows + 1);
    EXPECT_EQ(shown(), range(6, 10));
    EXPECT_EQ(highlighted(), "7");

    EXPECT_LE(send(ListAction::PageDown), Rows + 1); // two left: the highlight moves the other three
    EXPECT_EQ(shown(), range(8, 12));
    EXPECT_EQ(highlighted(), "12");

    // A full page again, 3 to 7, so the highlight stays in row 5 and lands on 7.
    EXPECT_EQ(send(ListAction::PageUp), Rows + 1);
    EXPECT_EQ(shown(), range(3, 7));
    EXPECT_EQ(highlighted(), "7");

    EXPECT_LE(send(ListAction::PageUp), Rows + 1);
    EXPECT_EQ(shown(), range(1, 5));
    EXPECT_EQ(highlighted(), "2"); // 7 moved up by the page: two records and three rows
}

TEST_F(BrowseTest, LocatorJumpsAndStepsThroughEntriesOfALetter) {
    addRegions(districts);
    open(regions());
    EXPECT_EQ(highlighted(), "Авиастроительный");

    struct Step {
        char32_t typed;
        const char* expected;
    };
    // The steps depend on their order: a repeated letter goes on from the record highlighted by
    // the step before.
    const Step steps[] = {
        {U'К', "Кировский"},   {U'к', "Козья слобода"},
        {U'К', "Кремлевский"}, {U'К', "Кировский"}, // past the last К it starts again at the first
        {U'Л', "Московский"},                       // no district begins with Л: the first after it
    };
    for (const Step& step : steps) {
        EXPECT_LE(type(step.typed), Rows + 1);
        EXPECT_EQ(highlighted(), step.expected);
        // The buffer must hold the highlighted record, because a form or a caller takes the record
        // from there.
        EXPECT_EQ(state.REG.REGION.utf8(), step.expected);
    }
    // The record found stands in the first row when enough records follow it to fill the page.
    EXPECT_EQ(shown(), (Strings{"Московский", "Ново-Савиновский", "Приволжский", "Советский", "Танкодром"}));

    EXPECT_LE(type(U'Я'), Rows + 1); // beyond the last key: the last page
    EXPECT_EQ(shown(), (Strings{"Ново-Савиновский", "Приволжский", "Советский", "Танкодром", "Юдино"}));
    EXPECT_EQ(highlighted(), "Юдино");

    EXPECT_EQ(type(U' '), 0); // blank does nothing
    EXPECT_EQ(highlighted(), "Юдино");
}

TEST_F(BrowseTest, SeekNearTheEndFillsThePageBackward) {
    addRegions(districts);
    open(regions());
    // the sought record, two forward, then the page's first entry again as the backward edge
    EXPECT_EQ(type(U'Т'), Rows + 2);
    // Only Танкодром and Юдино are left from the letter on, so three earlier districts fill the
    // page and the record found stands in row 4.
    EXPECT_EQ(shown(), (Strings{"Ново-Савиновский", "Приволжский", "Советский", "Танкодром", "Юдино"}));
    EXPECT_EQ(highlighted(), "Танкодром");
}

TEST_F(BrowseTest, LocatorFindsTheTypedWordAndTakesLettersBack) {
    addRegions(districts);
    open(regions());
    // Кирп sorts after Кировский, as п follows о, and before Козья слобода, as и precedes о, so
    // the search stops at the latter. The typed text keeps its letter case; only the comparison
    // ignores it.
    const struct {
        std::u32string_view typed;
        const char* expected;
        const char* shown;
    } words[] = {
        {U"кр", "Кремлевский", "кр"},        // letter case as the key ignores it
        {U"Ко", "Козья слобода", "Ко"},      // a new word after the pause
        {U"нов", "Ново-Савиновский", "нов"}, //
        {U"Ки", "Кировский", "Ки"},          //
        {U"Кирп", "Козья слобода", "Кирп"},  // no such name: the first after it
        {U"Юдинов", "Юдино", "Юдинов"},      // beyond the last key: the last record
    };
    for (const auto& w : words) {
        EXPECT_LE(typeWord(w.typed), Rows + 2) << text::fromCp1251(engine->typed());
        EXPECT_EQ(highlighted(), w.expected);
        EXPECT_EQ(text::fromCp1251(engine->typed()), w.shown);
    }
    // Backspace takes the last letter back and finds again
    typeWord(U"Кир");
    EXPECT_EQ(highlighted(), "Кировский");
    // Both keys come within the pause, so they shorten Кир to К, and the first district with К is
    // again Кировский.
    backspace();
    backspace();
    EXPECT_EQ(text::fromCp1251(engine->typed()), "К");
    EXPECT_EQ(highlighted(), "Кировский");
    type(U'д'); // after the pause a new word
    EXPECT_EQ(highlighted(), "Дербышки");
    EXPECT_EQ(text::fromCp1251(engine->typed()), "д");
}

TEST_F(BrowseTest, NumericLocatorReadsTheTypedDigitsAsOneNumber) {
    addCredits({1, 3, 35, 300, 5000, 700000, 700001});
    open(credits());
    // The locator stops at the first amount not below the number typed: 4 passes 3 and finds 35,
    // and 301 passes 300 and finds 5000.
    const std::pair<std::u32string_view, const char*> words[] = {
        {U"3", "3"},      {U"35", "35"},         {U"300", "300"},        {U"4", "35"},
        {U"301", "5000"}, {U"700000", "700000"}, {U"7000001", "700001"}, // beyond the last: the last
        {U"3a5", "35"},                                                  // what is not a digit is passed over
    };
    for (const auto& [typed, expected] : words) {
        typeWord(typed);
        // The typed words are plain ASCII, so copying them character by character gives a readable
        // failure message.
        EXPECT_EQ(highlighted(), expected) << std::string(typed.begin(), typed.end());
    }
    // the same digit again is a longer number, not a step to the next amount
    typeWord(U"11");
    // Stepping would have gone from 1 to 3; read as 11, the first amount not below it is 35.
    EXPECT_EQ(highlighted(), "35");
}

TEST_F(BrowseTest, AChangeByAnotherConnectionShowsAtTheNextWatchTickAndOnlyThen) {
    addRegions(districts);
    open(regions());
    type(U'К');
    const std::int64_t before = engine->recordsRead();
    // Nothing has been written since the list read its page, so the tick must not cost a single
    // read.
    engine->checkForChanges();
    EXPECT_EQ(engine->recordsRead(), before); // nothing changed: nothing read

    // A second state on the same directory stands for another station, with a buffer and open
    // files of its own.
    store::ThreadState other(dir.path());
    {
        store::ProcedureFiles files(other, Procedure::UpdateRegion);
        ASSERT_TRUE(other.REG.REGION.setUtf8("Кировский"));
        // The read by key makes this the current record, and the rewrite below replaces it under
        // the new name.
        other.file(FileId::Region).get(store::Region::REG_KEY);
        ASSERT_TRUE(other.error().ok());
        ASSERT_TRUE(other.REG.REGION.setUtf8("Кировский-2"));
        other.file(FileId::Region).rewrite();
        ASSERT_TRUE(other.error().ok());
    }
    engine->checkForChanges();
    pump();
    EXPECT_EQ(highlighted(), "Кировский-2");
    // The new name still sorts between Кировский and Козья слобода, so the record keeps its place
    // in the first row.
    EXPECT_EQ(shown().front(), "Кировский-2");
}

TEST_F(BrowseTest, ThumbFollowsKeyValuesNotRecordCounts) {
    // Thirty amounts close together and one far away. Counted by records, the middle of the bar
    // would fall near 16; by key value it falls far above 30.
    std::vector<std::int64_t> amounts;
    for (int i = 1; i <= 30; ++i) {
        amounts.push_back(i);
    }
    amounts.push_back(1000);
    addCredits(amounts);
    open(credits());
    // stops run from 1 to 1000 in steps of 999 / 99
    EXPECT_EQ(list.thumb(), 0);

    // stop 50 is 495: past every amount but the last, so the page fills backward from it
    EXPECT_EQ(drag(50), Rows + 2);
    EXPECT_EQ(highlighted(), "1000");
    EXPECT_EQ(shown(), (Strings{"27", "28", "29", "30", "1000"}));
    // The thumb moves to the position of the record found, not to where it was dropped.
    EXPECT_EQ(list.thumb(), 100);

    // 1 + 1 * 999 / 99 is 11.09, which is cut to 11, an amount that exists and so becomes the
    // first row.
    EXPECT_LE(drag(2), Rows + 1); // stop 2 is 11
    EXPECT_EQ(shown(), range(11, 15));
    EXPECT_EQ(highlighted(), "11");
    EXPECT_EQ(list.thumb(), 2);

    EXPECT_LE(drag(1), Rows); // the top works like ScrollTop
    EXPECT_EQ(shown(), range(1, 5));
    EXPECT_EQ(list.thumb(), 0);

    EXPECT_LE(drag(100), Rows); // the bottom like ScrollBottom
    EXPECT_EQ(highlighted(), "1000");
}

// The expected district is worked out from the engine's own stop table as the first one whose key
// is not below the stop, so no stop text is written into the test.
TEST_F(BrowseTest, ThumbDragWithTextStops) {
    addRegions(districts);
    open(regions());
    const StopTable& stops = engine->listState().stopTable.front();
    ASSERT_EQ(stops.kind(), StopKind::Text);
    for (int position : {20, 50, 80}) {
        // Both sides are folded because the key ignores letter case.
        const std::string stop = text::fold(stops.textStop(position));
        const auto expected = std::find_if(districts.begin(), districts.end(), [&](const std::string& name) {
            std::string key = text::fold(*text::toCp1251(name));
            // Padded with blanks to the length of a key, so that a short name can compare equal to
            // a stop.
            key.resize(20, ' ');
            // Compared as unsigned characters: Cyrillic letters in CP1251 lie above 127 and would
            // sort before blanks and Latin letters as signed ones.
            return std::lexicographical_compare(stop.begin(), stop.end(), key.begin(), key.end(),
                                                [](char a, char b) {
                                                    return static_cast<unsigned char>(a) <
                                                           static_cast<unsigned char>(b);
                                                }) ||
                   key == stop;
        });
        // Without a match the iterator would point past the list, and it is dereferenced below.
        ASSERT_NE(expected, districts.end());
        EXPECT_LE(drag(position), Rows + 2);
        EXPECT_EQ(highlighted(), *expected) << "thumb " << position;
    }
}

TEST_F(BrowseTest, ChangeThatMovesARecordRebuildsAroundIt) {
    addRegions(districts);
    BrowseDefinition d = regions();
    // Stands for the form: it finds the highlighted record in the buffer, changes it and answers
    // through CallResponse, 1 for stored and 2 for not.
    d.form = [](store::ThreadState& s) {
        EXPECT_EQ(s.CallRequest, store::ChangeRecord);
        ASSERT_TRUE(s.REG.REGION.setUtf8("Яблоневый"));
        s.CallResponse = store::GuardedRewrite(s, FileId::Region) == 0 ? 1 : 2;
    };
    open(std::move(d));
    engine->accepted(ListButton::Change);
    pump();
    // The list opened on Авиастроительный, the first district. Renamed, it sorts after Юдино, so
    // the page moves from the start of the file to its end to keep it in view.
    EXPECT_EQ(shown(), (Strings{"Приволжский", "Советский", "Танкодром", "Юдино", "Яблоневый"}));
    EXPECT_EQ(highlighted(), "Яблоневый");
    // The list's own request and response are not left holding those of the form.
    EXPECT_EQ(engine->listState().request, store::NoRequest);
    EXPECT_EQ(engine->listState().response, store::RequestCancelled);
}

TEST_F(BrowseTest, HighlightedRecordIsWatchedForTheForm) {
    addRegions(districts);
    int result = -1;
    BrowseDefinition d = regions();
    // The other station's rewrite runs inside the form, after the list has handed the record over
    // and before the form stores it.
    d.form = [this, &result](store::ThreadState& s) {
        store::ThreadState other(dir.path()); // another station changes the record meanwhile
        store::ProcedureFiles files(other, Procedure::UpdateRegion);
        other.REG.clear();
        ASSERT_TRUE(other.REG.REGION.setUtf8("Вахитовский"));
        other.file(FileId::Region).get(store::Region::REG_KEY);
        ASSERT_TRUE(other.REG.REGION.setUtf8("Вахитовский-2"));
        other.file(FileId::Region).rewrite();
        ASSERT_TRUE(other.error().ok());

        ASSERT_TRUE(s.REG.REGION.setUtf8("Наш"));
        // The record on disk is no longer the one the list read, so the rewrite is refused with 2
        // and Наш never reaches the file.
        result = store::GuardedRewrite(s, FileId::Region);
        s.CallResponse = 2;
    };
    open(std::move(d));
    // Moves the highlight to Вахитовский, the record the other station is about to change.
    send(ListAction::ScrollDown);
    engine->accepted(ListButton::Change);
    pump();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(messages.shown().back().title, "Record Was Not Updated");
    // Вахитовский-2 still sorts before Дербышки, so it stays in the second row.
    EXPECT_EQ(shown()[1], "Вахитовский-2"); // the page was re-read from the file
}

TEST_F(BrowseTest, KeysPostTheirButtons) {
    addRegions(districts);
    open(regions());
    const std::pair<int, ListButton> keys[] = {
        {KeyCode::Insert, ListButton::Insert},
        {KeyCode::Delete, ListButton::Delete},
        {KeyCode::CtrlEnter, ListButton::Change},
        {KeyCode::MouseLeftDouble, ListButton::Change},
    };
    for (const auto& [key, button] : keys) {
        // Called without send() so that the posted button can be seen before a pump lets the
        // engine act on it. Both queues are emptied after each key, so that every key starts with
        // none waiting.
        engine->listEvent(ui::ListBoxEvent{ListAction::AlertKey, key, 0, 0});
        ASSERT_EQ(host.posted.size(), 1u) << key;
        EXPECT_EQ(host.posted.front(), button) << key;
        host.posted.clear();
        list.posted.clear();
    }
}

TEST_F(BrowseTest, ChangedRangeStartsThePageAgain) {
    addCredits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::string parent = "client 1";
    BrowseDefinition d = credits();
    // Captures parent by reference, so changing the string below is what the engine sees at its
    // next sheet event. The value doesn't filter anything here; only the fact that it changed
    // matters.
    d.rangeValue = [&parent](store::ThreadState&) { return parent; };
    open(std::move(d));
    send(ListAction::PageDown);
    EXPECT_EQ(shown(), range(6, 10));
    engine->sheetEvent(); // same parent: the page stays
    EXPECT_EQ(shown(), range(6, 10));
    parent = "client 2";
    engine->sheetEvent();
    pump();
    EXPECT_EQ(shown(), range(1, 5));
    EXPECT_EQ(highlighted(), "1");
}

TEST_F(BrowseTest, CancelledFormKeepsThePageWhereItWas) {
    addRegions(districts);
    BrowseDefinition d = regions();
    d.form = [](store::ThreadState& s) { s.CallResponse = 2; };
    open(std::move(d));
    // The page goes to districts 6 to 10 with the highlight in row 1, and the step down puts it on
    // Московский, away from both the start of the file and the start of the page.
    send(ListAction::PageDown);
    send(ListAction::ScrollDown);
    const Strings before = shown();
    engine->accepted(ListButton::Change);
    pump();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(highlighted(), "Московский");
}

TEST_F(BrowseTest, InsertShowsTheNewRecord) {
    addRegions(districts);
    BrowseDefinition d = regions();
    d.form = [](store::ThreadState& s) {
        EXPECT_TRUE(s.REG.REGION.isBlank()); // the list hands over a cleared buffer
        ASSERT_TRUE(s.REG.REGION.setUtf8("Лаишево"));
        // The form opens no files itself; it adds through those the list has open.
        s.file(FileId::Region).add();
        s.CallResponse = s.error().ok() ? 1 : 2;
    };
    open(std::move(d));
    engine->accepted(ListButton::Insert);
    pump();
    EXPECT_EQ(highlighted(), "Лаишево");
    // Лаишево sorts between Кремлевский and Московский, and the page is built again with it in the
    // first row.
    EXPECT_EQ(shown().front(), "Лаишево");
}

TEST_F(BrowseTest, DeletingTheLastRecordLeavesAnEmptyPage) {
    addRegions({"Вахитовский"});
    BrowseDefinition d = regions();
    d.form = [](store::ThreadState& s) {
        // The delete returns 0 on success, which becomes the answer 1 that makes the list read its
        // page again.
        s.CallResponse = store::GuardedDelete(s, FileId::Region) == 0 ? 1 : 2;
    };
    open(std::move(d));
    ASSERT_EQ(shown(), (Strings{"Вахитовский"}));
    // With 0 no entry is chosen, so the right click only records the menu text.
    host.menuAnswer = 0;
    send(ListAction::NewSelection, KeyCode::MouseRight);
    // A tilde marks an entry whose button is off. Select is off here because the list wasn't
    // opened to pick a record.
    EXPECT_EQ(host.menus.back(), "&Insert|&Change|&Delete|-|~&Select");

    // The Delete key only posts the button; the pump then runs the form, which removes the record.
    engine->listEvent(ui::ListBoxEvent{ListAction::AlertKey, KeyCode::Delete, 0, 0});
    pump();
    EXPECT_TRUE(shown().empty());
    // With no record left there is no current row, and the buttons that need one are switched off.
    EXPECT_EQ(engine->listState().currentChoice, 0);
    EXPECT_FALSE(host.enabled[ListButton::Change]);
    EXPECT_FALSE(host.enabled[ListButton::Delete]);

    send(ListAction::NewSelection, KeyCode::MouseRight);
    EXPECT_EQ(host.menus.back(), "&Insert|~&Change|~&Delete|-|~&Select");
    EXPECT_EQ(send(ListAction::ScrollDown), 0); // the scroll rows do nothing on an empty page
    EXPECT_EQ(send(ListAction::PageDown), 0);
}

TEST_F(BrowseTest, ContextMenuPostsTheChosenButton) {
    addCredits({100});
    int calls = 0;
    BrowseDefinition d = credits();
    d.form = [&calls](store::ThreadState& s) {
        ++calls;
        EXPECT_EQ(s.CallRequest, store::InsertRecord);
        s.CallResponse = 2;
    };
    open(std::move(d));
    // Entries count from 1, so this chooses Insert; the form then checks that it was called with
    // that request.
    host.menuAnswer = 1;
    send(ListAction::NewSelection, KeyCode::MouseRight);
    EXPECT_EQ(host.menus.back(), "&Добавить|&Изменить|&Удалить|-|~&Выбрать");
    EXPECT_EQ(calls, 1);
}

TEST_F(BrowseTest, WindowOpeningHidesSelectOutsideSelectMode) {
    addRegions(districts);
    open(regions());
    EXPECT_FALSE(host.visible[ListButton::Select]);
    EXPECT_FALSE(host.enabled[ListButton::Select]);
    EXPECT_FALSE(host.defaultButton.has_value());
    // The engine has taken the request over and cleared it, so nothing called later finds it still
    // set.
    EXPECT_EQ(state.CallRequest, 0);
    // Has to come before the last check, since finishing is what closes the list's files.
    EXPECT_EQ(engine->finish(), store::RequestCancelled);
    EXPECT_EQ(state.CallResponse, store::RequestCancelled);
    EXPECT_EQ(state.openCount(FileId::Region), 0);
}

TEST_F(BrowseTest, SelectModeOpensOnTheCallersValueOrTheNextOne) {
    addRegions(districts);
    struct Case {
        const char* held;
        const char* opensOn;
    };
    // The held value is looked up without regard to letter case. Лесной is missing, so the list
    // opens on the next name, Московский, and a blank value opens it on the first record.
    const Case cases[] = {{"Кремлевский", "Кремлевский"},
                          {"кремлевский", "Кремлевский"},
                          {"Лесной", "Московский"},
                          {"", "Авиастроительный"}};
    for (const Case& c : cases) {
        // A fresh host, so that flags set in an earlier case can't satisfy the checks of this one.
        host = StandInHost();
        state.REG.clear();
        // Filled in before open(), because the engine takes the value to look for from the buffer
        // as the window opens.
        ASSERT_TRUE(state.REG.REGION.setUtf8(c.held));
        open(regions(), store::SelectRecord);
        EXPECT_TRUE(host.visible[ListButton::Select]);
        EXPECT_TRUE(host.enabled[ListButton::Select]);
        EXPECT_EQ(host.defaultButton, ListButton::Select);
        EXPECT_EQ(highlighted(), c.opensOn) << c.held;
        // The engine goes before the next case replaces the host and the buffer it works on.
        engine.reset();
    }
}

TEST_F(BrowseTest, SelectModePicksByDoubleClickOrMenu) {
    addRegions(districts);
    state.REG.clear();
    open(regions(), store::SelectRecord);
    send(ListAction::ScrollDown);
    // In select mode a double click picks the record and closes the window; in an ordinary list
    // the same key posts Change.
    send(ListAction::AlertKey, KeyCode::MouseLeftDouble);
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(engine->finish(), store::RequestCompleted);
    EXPECT_EQ(state.CallResponse, store::RequestCompleted);
    // The record picked stays in the buffer after the list has finished, and that is how the
    // caller receives it.
    EXPECT_EQ(state.REG.REGION.utf8(), "Вахитовский");

    host = StandInHost();
    // The separator isn't counted: Select is the fifth piece of the menu text but the fourth
    // entry.
    host.menuAnswer = 4;
    open(regions(), store::SelectRecord);
    send(ListAction::NewSelection, KeyCode::MouseRight);
    EXPECT_EQ(host.menus.back(), "&Insert|&Change|&Delete|-|&Select");
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(engine->finish(), store::RequestCompleted);
}

TEST_F(BrowseTest, LargerWindowGetsALargerPageAroundTheSameRecord) {
    addRegions(districts);
    open(regions());
    type(U'М');
    // Московский and the districts after it make only six, so at least two of the eight rows have
    // to come from before it.
    list.setRows(8);
    engine->sized();
    pump();
    EXPECT_EQ(engine->page().count(), 8);
    EXPECT_EQ(highlighted(), "Московский");
}

TEST_F(BrowseTest, ReadErrorShowsTheRetrievalErrorAndClosesTheWindow) {
    addCredits({1, 2, 3, 4, 5, 6, 7});
    open(credits());
    // Injected after the list has opened, so the first page is read normally and the PageDown is
    // the first to meet the failure.
    driver::injectFault(state.connection(), driver::Operation::Next, 1, 90);
    send(ListAction::PageDown);
    EXPECT_TRUE(host.closePosted);
    // a failed list serves nothing more; its window reports the failure once as it closes
    send(ListAction::ScrollTop);
    // The failure has only been noted so far; the message waits for reportFailure(), and calling
    // that twice still shows one box.
    EXPECT_TRUE(messages.shown().empty());
    engine->reportFailure();
    engine->reportFailure();
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown().back().title, "Record Retrieval Error");
    EXPECT_NE(messages.shown().back().text.find("record from the Kredit file"), std::string::npos);
    EXPECT_TRUE(host.closePosted);
}

TEST_F(BrowseTest, FilterSkipsRecordsItRefuses) {
    addCredits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    BrowseDefinition d = credits();
    // The filter belongs to the sort order, so it has to be set before the list opens.
    d.sortOrders.front().filter = "KRE:KREDIT > 6";
    open(std::move(d));
    // Refused records take up no rows: four of the ten amounts pass, fewer than the five rows of
    // the page.
    EXPECT_EQ(shown(), range(7, 10));
}

} // namespace

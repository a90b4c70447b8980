/*
 * Checks how one client's queue history is drawn from the change log, and which entries the
 * journal filter lets through. The history test saves through a form and then reads with a second
 * state, expecting only the changes that bear on the queue, oldest first, with the places before
 * and after. The filter test needs no files: it fills one entry in memory and runs a table of
 * filters over it.
 */
#include "journal/QueueHistory.h"

#include "JournalFixture.h"
#include "journal/JournalFilter.h"
#include "store/Guarded.h"

#include <gtest/gtest.h>

using namespace fund;
using namespace fund::testing;
using store::FieldChange;
using store::FileId;

namespace {

const Housing twoRooms{2, 3, "Центр"};

class History : public JournalTest {
protected:
    void changeCredit(int number, int credit) {
        state->BAS = clientNumbered(number);
        state->file(FileId::Base).watch();
        state->BAS.KREDIT = credit;
        ASSERT_EQ(store::GuardedRewrite(*state, FileId::Base), 0);
    }
    journal::QueueHistoryResult history(int number) {
        store::ThreadState reader(dir.path());
        static constexpr FileId files[] = {FileId::Base, FileId::Zhurnal};
        const store::ProcedureFiles open(reader, files);
        return journal::QueueHistory(reader, number);
    }
};

TEST_F(History, ACreditChangedTwiceShowsBothChangesWithThePlaces) {
    add(client(1, 100, twoRooms));
    add(client(2, 200, twoRooms));
    add(client(3, 300, twoRooms));
    {
        store::ProcedureFiles form(*state, store::Procedure::UpdateBase);
        // 250 falls between the 200 and 300 of the others, so client 1 goes from place 1 to 2; the
        // later 400 puts it third.
        changeCredit(1, 250); // behind client 2
        state->BAS = clientNumbered(1);
        (void)state->BAS.NOM.setUtf8("Другая фамилия"); // no queue field: not in the history
        ASSERT_EQ(store::GuardedRewrite(*state, FileId::Base), 0);
        changeCredit(1, 400); // last
        changeCredit(3, 50);  // another client goes ahead of everyone
    }
    const journal::QueueHistoryResult h = history(1);
    ASSERT_TRUE(h.ok);
    // The add and two credit changes of client 1; its surname change and client 3's save are left
    // out.
    ASSERT_EQ(h.steps.size(), 3u);
    EXPECT_EQ(h.steps[0].action, "add");
    EXPECT_EQ(h.steps[0].placeAfter, 1);
    EXPECT_EQ(h.steps[1].changes, (std::vector<FieldChange>{{"KREDIT", "100", "250"}}));
    EXPECT_EQ(h.steps[1].placeBefore, 1);
    EXPECT_EQ(h.steps[1].placeAfter, 2);
    EXPECT_EQ(h.steps[1].actor, "UpdateBase");
    EXPECT_EQ(h.steps[2].changes, (std::vector<FieldChange>{{"KREDIT", "250", "400"}}));
    EXPECT_EQ(h.steps[2].placeBefore, 2);
    EXPECT_EQ(h.steps[2].placeAfter, 3);
    EXPECT_EQ(h.placeNow, 3) << "client 3 moved ahead but client 1 stays third of three";
    EXPECT_EQ(history(3).placeNow, 1);
}

TEST_F(History, TheWindowsFilterTakesClientOperatorDatesAndField) {
    store::Zhurnal entry;
    entry.NUM = 5;
    entry.NUM2 = 9;
    (void)entry.OPERATOR.setUtf8("Petrova");
    entry.DATA = *dates::Date::fromYmd(2026, 3, 15);
    (void)entry.POLYA.setUtf8(" KREDIT SKREDIT ");
    const dates::Date march = *dates::Date::fromYmd(2026, 3, 1);
    const dates::Date april = *dates::Date::fromYmd(2026, 4, 1);
    struct Case {
        // A zero client, an empty text or an empty date sets no limit.
        journal::JournalFilter filter;
        bool passes;
    };
    // The operator must match as a whole name, in either case, so "Petrov" does not pass. The
    // field must be a whole word of the list in POLYA, so "KRED" finds nothing although KREDIT is
    // there. 15 March lies between the two dates, but is too early for a start in April and too
    // late for an end on 1 March.
    const Case cases[] = {
        {{}, true},
        {{5, "", {}, {}, ""}, true},
        {{9, "", {}, {}, ""}, true}, // the second client of a pair
        {{6, "", {}, {}, ""}, false},
        {{0, "petrova", {}, {}, ""}, true},
        {{0, "Petrov", {}, {}, ""}, false},
        {{0, "", march, april, ""}, true},
        {{0, "", april, {}, ""}, false},
        {{0, "", {}, march, ""}, false},
        {{0, "", {}, {}, "skredit"}, true},
        {{0, "", {}, {}, "KRED"}, false},
        {{0, "", {}, {}, "NOM"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.passes(entry), c.passes)
            << c.filter.client << " '" << c.filter.operatorName << "' '" << c.filter.field << "'";
    }
}

} // namespace

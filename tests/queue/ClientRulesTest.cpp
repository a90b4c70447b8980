/*
 * Checks the rules of the client record on their own, without a window or data files: which values
 * are refused and what computeClient derives. The cases come from tables or a counting loop; each
 * sets the input fields of a store::Base, calls the rule and compares. A check answers with the
 * reason for refusing, and an empty string means that the value is taken.
 */
#include "queue/ClientRules.h"

#include "store/Records.h"

#include <gtest/gtest.h>
#include <string>

using namespace fund;
using numbers::Decimal;

namespace {

Decimal d(const char* text) {
    // The parsed value is dereferenced unchecked, so the text has to be a valid number.
    return *Decimal::parse(text);
}

store::Base withAreas(const char* area, const char* handedOverArea) {
    store::Base client;
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a record.
    EXPECT_TRUE(client.PLOB.assign(d(area)));
    EXPECT_TRUE(client.SDPLOB.assign(d(handedOverArea)));
    return client;
}

} // namespace

// The total and the handed-over price are refused when they would not fit their fields,
// before anything is computed from them; non-numbers are the picture's business.
TEST(ClientRules, PricesWhoseProductOrQuotientOverflowsAreRefused) {
    struct Case {
        const char* area;
        const char* handedOverArea;
        const char* price;           // CENAM2 as entered
        const char* handedOverTotal; // SDSUM as entered
        bool priceRefused;
        bool totalRefused;
    };
    // In the third row 999.99 x 10001 is 10,000,899.99, too long for the total. The last two rows
    // divide by 0.5: 50000 gives 100,000, one more than fits, and 49999.7 gives 99,999.4.
    const Case cases[] = {
        {"100", "1", "99999", "99999", false, false},     // 9,999,900 and 99,999 just fit
        {"100.01", "1", "99999", "100000", true, true},   // 10,000,900 and 100,000 do not
        {"999.99", "0", "10001", "9999999", true, false}, // no handed-over area: no price
        {"0", "0.5", "99999", "50000", false, true},
        {"0", "0.5", "99999", "49999.7", false, false}, // 99,999.4 rounds down to fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.price + " / " + c.handedOverArea + " " +
                     c.handedOverTotal);
        const store::Base client = withAreas(c.area, c.handedOverArea);
        const std::string price = queue::checkPrice(client, d(c.price));
        const std::string total = queue::checkHandedOverTotal(client, d(c.handedOverTotal));
        EXPECT_EQ(!price.empty(), c.priceRefused) << price;
        EXPECT_EQ(!total.empty(), c.totalRefused) << total;
        if (c.priceRefused) {
            // The message names the field that would overflow, not the one that was typed.
            EXPECT_NE(price.find("Общая стоимость"), std::string::npos);
        }
        if (c.totalRefused) {
            EXPECT_NE(total.find("Стоимость м.кв."), std::string::npos);
        }
    }
    EXPECT_EQ(queue::checkPrice(withAreas("999", "0"), std::string("abc")), "");
}

TEST(ClientRules, RoomsAreOneToFiveOrOpenAndFlagsZeroOrOne) {
    // Runs past both limits: rooms are refused at 6 and 7, flags from 2 on.
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(queue::checkRooms(Decimal(n)).empty(), n <= 5);
        EXPECT_EQ(queue::checkFlag(Decimal(n)).empty(), n <= 1);
    }
}

TEST(ClientRules, SavingComputesTheCostsFromTheFieldsTheyName) {
    struct Case {
        const char* area;
        const char* price;
        const char* credit;
        const char* handedOverArea;
        const char* handedOverTotal;
        const char* total;
        const char* firstPayment;
        const char* handedOverPrice;
    };
    // In the first row 54.5 x 1000 is 54500, less the credit of 30000 leaves 24500, and 1000000 /
    // 40 is 25000. The third row shows that the first payment comes from the rounded total: 1 - 5
    // is -4, where 0.5 - 5 would have rounded to -5.
    const Case cases[] = {
        {"54.5", "1000", "30000", "40", "1000000", "54500", "24500", "25000"},
        {"33.33", "3", "0", "3", "100", "100", "100", "33"}, // 99.99 and 33.3 round half away from zero
        {"0.5", "1", "5", "2", "5", "1", "-4", "3"},         // 0.5 and 2.5 round up
        {"10", "0", "0", "0", "5000", "0", "0", "0"},        // no handed-over area, no price per metre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " x " + c.price);
        store::Base client = withAreas(c.area, c.handedOverArea);
        ASSERT_TRUE(client.CENAM2.assign(d(c.price)));
        ASSERT_TRUE(client.KREDIT.assign(d(c.credit)));
        ASSERT_TRUE(client.SDSUM.assign(d(c.handedOverTotal)));
        // Reads the fields set above and writes its results into the same record.
        queue::computeClient(client);
        EXPECT_EQ(client.SUM.value(), d(c.total));
        EXPECT_EQ(client.SUM1.value(), d(c.firstPayment));
        EXPECT_EQ(client.SDCENAM2.value(), d(c.handedOverPrice));
    }
}

TEST(ClientRules, HandedOverNeedsItsRoomsFloorAndDistrictAll) {
    struct Case {
        int rooms;
        int floor;
        const char* district;
        int sd;
    };
    // Each of the three middle rows lacks just one of the three parts, so a rule that forgot one
    // would fail at that row.
    const Case cases[] = {
        {2, 3, "Центр", 1}, {0, 3, "Центр", 0}, {2, 0, "Центр", 0}, {2, 3, "", 0}, {0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rooms) + " " + std::to_string(c.floor) + " " + c.district);
        store::Base client;
        client.SD = 1 - c.sd; // whatever it held before is replaced
        client.SDKOLKOM = static_cast<std::uint8_t>(c.rooms);
        client.SDETAG = static_cast<std::uint8_t>(c.floor);
        ASSERT_TRUE(client.SDREGION.setUtf8(c.district));
        queue::computeClient(client);
        EXPECT_EQ(client.SD, c.sd);
    }
}

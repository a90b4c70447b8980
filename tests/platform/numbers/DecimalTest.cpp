/*
 * Checks decimal arithmetic that works on whole units with a scale: parsing and printing,
 * rounding, exact sums, and the digit limit of a fixed-size field. Fractions are built from text
 * through one helper, so they start out exact instead of passing through a binary fraction.
 */
#include "platform/numbers/Decimal.h"

#include <gtest/gtest.h>

using fund::numbers::Decimal;
using fund::numbers::DecimalField;

namespace {
Decimal d(const char* s) { return Decimal::parse(s).value(); }
} // namespace

TEST(Decimal, ParsesAndPrints) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"0", "0"}, Case{"-45.50", "-45.50"}, Case{" 12 ", "12"}, Case{"0.5", "0.5"},
                          Case{"+7", "7"}, Case{".25", "0.25"}}) {
        EXPECT_EQ(d(c.in).toString(), c.out) << c.in;
    }
    for (const char* bad : {"", "-", "1.2.3", "1,5", "abc", "1234567890123456789"}) {
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
    }
}

TEST(Decimal, RoundsHalfAwayFromZero) {
    EXPECT_EQ(d("2.5").rescaled(0), Decimal(3));
    EXPECT_EQ(d("-2.5").rescaled(0), Decimal(-3));
    EXPECT_EQ(d("2.49").rescaled(0), Decimal(2));
    // A double would hold 1.005 as slightly less and round it to 1.00.
    EXPECT_EQ(d("1.005").rescaled(2).toString(), "1.01");
    EXPECT_EQ(Decimal::divide(Decimal(546000), d("45.50"), 0)->toString(), "12000");
    EXPECT_EQ(Decimal::divide(Decimal(10), Decimal(3), 2)->toString(), "3.33");
    EXPECT_EQ(Decimal::divide(Decimal(-20), Decimal(3), 0)->toString(), "-7");
    EXPECT_FALSE(Decimal::divide(Decimal(1), Decimal(0), 0).has_value());
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ((d("45.50") * Decimal(12000)).rescaled(0), Decimal(546000));
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ(Decimal(546000) - Decimal(400000), Decimal(146000));
    EXPECT_LT(d("-0.01"), Decimal(0));
    // Equality goes by value, not by scale.
    EXPECT_EQ(d("1.50"), d("1.5"));
}

TEST(DecimalField, RefusesTooManyIntegerDigits) {
    DecimalField<7, 0> sum;
    EXPECT_TRUE(sum.assign(Decimal(9999999)));
    EXPECT_FALSE(sum.assign(Decimal(10000000)));
    EXPECT_EQ(sum.value(), Decimal(9999999)); // unchanged
    DecimalField<5, 2> area;
    EXPECT_TRUE(area.assign(d("999.994")));
    EXPECT_EQ(area.value().toString(), "999.99");
    // Rounding to two places comes before the digit check: 999.995 becomes 1000.00, and
    // DecimalField<5, 2> has room for three digits before the point.
    EXPECT_FALSE(area.assign(d("999.995"))); // rounds up to 1000.00
    // The refused value left 999.99 in place.
    EXPECT_EQ(area.units(), 99999);
    EXPECT_TRUE(d("-999.99").fits(5, 2));
}

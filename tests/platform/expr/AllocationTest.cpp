// Counts heap allocations to show that evaluating a filter per record costs none.

#include "platform/expr/Expression.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
// The replaced operator new serves the whole test program, so this switch limits the count to the
// stretch being measured.
bool g_counting = false;
int g_allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (g_counting) {
        ++g_allocations;
    }
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // takes one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(ExpressionAllocation, EvaluatingComparisonsAllocatesNothing) {
    fund::expr::Scope scope;
    fund::numbers::DecimalField<5, 0> num;
    fund::numbers::DecimalField<5, 2> plob;
    fund::text::FixedString<20> region;
    std::uint8_t now = 1;
    fund::numbers::Decimal numg(12);
    scope.bindField("BAS:NUM", num);
    scope.bindField("BAS:PLOB", plob);
    scope.bindField("BAS:REGION", region);
    scope.bindField("BAS:NOW", now);
    scope.bindField("NUMG", numg);
    region.setUtf8("Центральный район");
    plob = fund::numbers::Decimal(30);

    // Each filter is true for at least one record: the first only when num reaches 12, and the
    // third because 30*2 is 60 and NUM/0 gives 0, which makes the NOT part true.
    for (const char* text : {"BAS:num=numg", "(BAS:now~=0)", "BAS:PLOB*2 >= 45.5 AND NOT BAS:NUM/0 <> 0",
                             "BAS:REGION = 'Центральный район' OR BAS:NUM < 0"}) {
        const auto compiled = fund::expr::Expression::compile(text, scope);
        ASSERT_TRUE(compiled) << text;
        g_allocations = 0;
        g_counting = true;
        bool passed = false;
        for (int record = 0; record < 100; ++record) {
            num = fund::numbers::Decimal(record);
            // isTrue stands left of ||, so a filter that has passed once is still evaluated for
            // every later record.
            passed = compiled.expression->isTrue() || passed;
        }
        // Counting ends before the gtest checks, whose own allocations would otherwise be added.
        g_counting = false;
        EXPECT_TRUE(passed) << text;
        EXPECT_EQ(g_allocations, 0) << text;
    }

    // The counter itself works: joining texts has to build a new one.
    const auto joined = fund::expr::Expression::compile("BAS:REGION & BAS:REGION", scope);
    ASSERT_TRUE(joined);
    g_allocations = 0;
    g_counting = true;
    EXPECT_TRUE(joined.expression->isTrue());
    g_counting = false;
    EXPECT_GT(g_allocations, 0);
}

/*
 * Exercises the filter language end to end: a text is compiled against a scope of bound names, and
 * the resulting expression is evaluated to a text or to true or false. The fixture owns both the
 * scope and the fields bound in it, and its helpers compile and evaluate in one step. Some tests
 * change the fields after compiling, to show that an expression reads them at evaluation. The last
 * test covers texts that must be refused, each with the offset and reason reported.
 */
#include "platform/expr/Expression.h"

#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using fund::expr::Expression;
using fund::expr::Scope;
using fund::expr::Value;
using fund::numbers::Decimal;
using fund::numbers::DecimalField;

namespace {

// A client record and the global client number, bound the way the windows bind them.
class ExpressionTest : public testing::Test {
protected:
    void SetUp() override {
        scope.bindField("BAS:NUM", num);
        scope.bindField("BAS:NOW", now);
        scope.bindField("BAS:NOM", nom);
        scope.bindField("BAS:PLOB", plob);
        scope.bindField("NUMG", numg);
        num = Decimal(12);
        numg = Decimal(12);
        nom.setUtf8("Иванов");
        plob = Decimal::fromUnits(4550, 2);
    }

    // Hands over the compiled expression by moving it out of the result. A text that fails adds a
    // test failure and then yields the expression of an empty text, so that the caller has
    // something to evaluate and no empty result is dereferenced.
    Expression compile(const std::string& text) {
        auto result = Expression::compile(text, scope);
        EXPECT_TRUE(result) << text << ": " << result.error.toString();
        if (!result) {
            result = Expression::compile("", scope); // the failure is reported; go on with "no filter"
        }
        return std::move(*result.expression);
    }

    std::string eval(const std::string& text) { return compile(text).evaluate().toText(); }

    Scope scope;
    DecimalField<5, 0> num;
    std::uint8_t now = 0;
    fund::text::FixedString<20> nom;
    DecimalField<5, 2> plob;
    Decimal numg;
};

} // namespace

TEST_F(ExpressionTest, ContractFilterPassesOnlyTheClientInNumg) {
    // Compiled once and evaluated for each pair, as a filter is for each record; compiling inside
    // the loop would not show that new field values are seen.
    const Expression filter = compile("BAS:num=numg");
    struct Case {
        int num;
        int numg;
        bool passes;
    };
    for (const Case& c : {Case{12, 12, true}, Case{13, 12, false}, Case{0, 0, true}, Case{1, 10, false}}) {
        num = Decimal(c.num);
        numg = Decimal(c.numg);
        EXPECT_EQ(filter.isTrue(), c.passes) << c.num << " vs " << c.numg;
    }
}

TEST_F(ExpressionTest, NewHousingFilterPassesStatesOneAndTwo) {
    const Expression filter = compile("(BAS:now~=0)");
    for (int state : {0, 1, 2}) {
        now = static_cast<std::uint8_t>(state);
        EXPECT_EQ(filter.isTrue(), state != 0) << state;
    }
}

TEST_F(ExpressionTest, EvaluatesOperatorsWithTheirPrecedence) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Some rows pin down grouping: 2-3-4 is -5 because subtraction goes from the left (from the
    // right it would be 3), and NOT 0 AND 0 is 0 because NOT binds before AND. Division gives six
    // decimals, but dividing by zero gives 0, also through a field: now is 0, which makes
    // BAS:NOW*2 zero. Multiplying by a whole number keeps the field's scale, so 45.50*2 is 91.00.
    const Case cases[] = {
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"-2*3", "-6"},
        {"2-3-4", "-5"},
        {"8/2/2", "2.000000"},
        {"7/2", "3.500000"},
        {"1/0", "0"},
        {"BAS:PLOB/(BAS:NOW*2)", "0"},
        {"BAS:PLOB*2", "91.00"},
        {"BAS:NUM+1=13", "1"},
        {"1=1 AND 2=3 OR 1", "1"},
        {"1 OR 0 AND 0", "1"},
        {"(1 OR 0) AND 0", "0"},
        {"NOT 1=2", "1"},
        {"NOT 0 AND 0", "0"},
        {"~0", "1"},
        {"~BAS:NOW", "1"},
        {"- -3", "3"},
        {"3=3", "1"},
        {"3<>3", "0"},
        {"3><4", "1"},
        {"3~=3", "0"},
        {"2<3", "1"},
        {"3<=3", "1"},
        {"4>3", "1"},
        {"3>=4", "0"},
        {"0.5 < .6", "1"},
        {"1 and 1 And 0", "0"},
        {"0 or 1", "1"},
        {"not 0", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), c.value) << c.text;
    }
}

TEST_F(ExpressionTest, ComparesTextIgnoringTrailingBlanks) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Text that reads as a number is compared with a number by value, blanks around it included: '
    // 12 ' = 12.0. Neither 'abc' nor '' equals 0, yet 'abc' counts as 0 in arithmetic, so 'abc' +
    // 1 is 1. The & binds tighter than =, and a doubled quote inside a literal stands for one
    // quote.
    const Case cases[] = {
        {"BAS:NOM='Иванов'", "1"},                               // the field holds 20 bytes, blank padded
        {"BAS:NOM='Иванов   '", "1"}, {"BAS:NOM='иванов'", "0"}, // values, unlike names, keep their case
        {"BAS:NOM<'Петров'", "1"},    {"'Я'>'А'", "1"},
        {"'abc'<'abd'", "1"},         {"'It''s'='It' & '''s'", "1"},
        {"'a' & 'b' = 'ab'", "1"},    {"1 & 2", "12"},
        {"'12' = 12", "1"},           {"' 12 ' = 12.0", "1"},
        {"'abc' = 0", "0"},           {"'abc' + 1", "1"},
        {"'2' * '3'", "6"},           {"'' = 0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), c.value) << c.text;
    }
    nom.clear();
    EXPECT_FALSE(compile("BAS:NOM").isTrue());
    EXPECT_TRUE(compile("BAS:NOM = ''").isTrue());
}

TEST_F(ExpressionTest, NamesIgnoreLetterCase) {
    for (const char* text : {"BAS:NUM=12", "bas:num=12", "Bas:Num=12", "BAS:num=NumG"}) {
        EXPECT_TRUE(compile(text).isTrue()) << text;
    }
    EXPECT_TRUE(scope.contains("bas:nom"));
    EXPECT_EQ(scope.find("BAS:XYZ"), nullptr);
}

TEST_F(ExpressionTest, BindingAgainReplacesAndUnbindingRemoves) {
    const Expression before = compile("numg = 12");
    // Bound in lower case over the NUMG of SetUp; the second unbind below finds nothing, which
    // shows that the name was replaced and not added.
    scope.bind("numg", [] { return Value(std::int64_t{99}); });
    EXPECT_TRUE(compile("numg = 99").isTrue());
    EXPECT_TRUE(before.isTrue()) << "a compiled expression keeps its getter";

    EXPECT_TRUE(scope.unbind("NUMG"));
    EXPECT_FALSE(scope.unbind("NUMG"));
    const auto result = Expression::compile("BAS:NUM = numg", scope);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.position, 10u);
    EXPECT_TRUE(before.isTrue());
}

TEST_F(ExpressionTest, BlankTextIsNoFilter) {
    for (const char* text : {"", "   "}) {
        EXPECT_TRUE(compile(text).isTrue());
    }
}

TEST_F(ExpressionTest, ReportsWhereAndWhyItDoesNotCompile) {
    struct Case {
        std::string text;
        std::size_t position;
        const char* reason;
    };
    // Positions count from 0. An unfinished text is reported at its end, so BAS:NUM= gives 8,
    // while a bad literal is reported at its start: the quote at 10, not the character inside it.
    const Case cases[] = {
        {"BAS:FOO=1", 0, "unknown name 'BAS:FOO'"},
        {"BAS:NUM=", 8, "a value is missing at the end"},
        {"(BAS:NUM=1", 10, "')' is missing for the '(' at offset 0"},
        {"BAS:NUM=1)", 9, "unmatched ')'"},
        {"BAS:NUM 1", 8, "an operator is expected before '1'"},
        {"= 1", 0, "a value is expected before '='"},
        {"1 AND", 5, "missing at the end"},
        {"NUMG = 'abc", 7, "no closing quote"},
        {"BAS:NUM # 1", 8, "unexpected character '#'"},
        {"Ж = 1", 0, "unexpected character 'Ж'"},
        {"1 < 2 < 3", 6, "cannot be chained"},
        {"BAS:NOM = '中'", 10, "outside Windows-1251"},
        {"1234567890123456789 = 1", 0, "not a number"},
        {"1.2.3", 0, "not a number"},
        {"0.1234567", 0, "not a number"},
        {std::string(300, '(') + "1" + std::string(300, ')'), 200, "nested too deeply"},
    };
    for (const Case& c : cases) {
        const auto result = Expression::compile(c.text, scope);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error.position, c.position) << c.text;
        EXPECT_NE(result.error.reason.find(c.reason), std::string::npos)
            << c.text << ": " << result.error.reason;
    }
    // Depth is bounded without parentheses too: 300 chained additions are refused, while 100
    // nested pairs still compile.
    std::string chain = "1";
    for (int i = 0; i < 300; ++i) {
        chain += "+1";
    }
    EXPECT_FALSE(Expression::compile(chain, scope));
    EXPECT_TRUE(Expression::compile(std::string(100, '(') + "1" + std::string(100, ')'), scope));
}

#pragma once

// Filter expressions such as "BAS:num=numg" and "(BAS:now~=0)": compiled once against a
// scope into a tree whose names are already bound, then evaluated once per record.
//
// Grammar, loosest first; keywords and names ignore letter case:
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := ( NOT | '~' ) not | comparison
//   comparison := concat [ ( '=' | '<>' | '~=' | '><' | '<' | '<=' | '>' | '>=' ) concat ]
//   concat     := sum { '&' sum }
//   sum        := product { ( '+' | '-' ) product }
//   product    := unary { ( '*' | '/' ) unary }
//   unary      := ( '-' | '~' | NOT ) unary | primary
//   primary    := number | 'text' (with '' for a quote) | name | '(' or ')'
// Names are letters, digits, ':' and '_', starting with a letter or '_'. '<>', '~=' and
// '><' all mean "not equal". Comparisons give 1 or 0. Arithmetic reads text as a number
// (0 when it is none); division by zero gives 0. '&' joins the texts as they are, blanks
// included. Text literals are UTF-8 in the expression and Windows-1251 once compiled.

#include "platform/expr/Scope.h"
#include "platform/expr/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fund::expr {

struct CompileError {
    std::size_t position = 0; // byte offset into the expression text
    std::string reason;
    // "unknown name 'BAS:FOO' at 4", for messages and logs.
    std::string toString() const;
};

struct CompileResult;

class Expression {
public:
    // Blank text compiles to an expression that is always true: no filter.
    static CompileResult compile(std::string_view text, const Scope& scope);

    // The value for the bound names as they are now. Text read from a record field
    // refers to the field's bytes and is valid while the record is unchanged.
    Value evaluate() const;
    // Whether a record passes: a non-zero number or non-blank text.
    bool isTrue() const;

    const std::string& text() const { return m_text; }

private:
    friend class Parser;

    enum class Op {
        Constant,
        Name,
        Negate,
        Not,
        Multiply,
        Divide,
        Add,
        Subtract,
        Concat,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        And,
        Or,
    };
    struct Node {
        Op op = Op::Constant;
        int left = -1;
        int right = -1;
        Value constant;
        Scope::Getter getter;
    };

    Expression() = default;
    Value evaluate(int node) const;

    std::string m_text;
    std::vector<Node> m_nodes; // children before parents; the root is the last node
};

struct CompileResult {
    std::optional<Expression> expression; // empty when the text does not compile
    CompileError error;

    explicit operator bool() const { return expression.has_value(); }
};

} // namespace fund::expr

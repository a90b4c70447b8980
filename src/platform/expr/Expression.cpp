/*
 * Turns the text of a condition or formula into a flat vector of nodes and computes its value on
 * demand. Parser splits the text into tokens, then builds nodes by recursive descent, operands
 * before the node that uses them, so the root is the last node and evaluation starts there. Names
 * are resolved to getters while compiling, and the getters are called at each evaluation, so one
 * compiled expression can be evaluated again as the data changes. The first error ends the compile
 * and is returned with its byte offset.
 */
#include "platform/expr/Expression.h"

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <compare>
#include <utility>

namespace fund::expr {

namespace {

// Deeper trees are refused so that neither parsing nor evaluating can exhaust the stack.
constexpr int maxDepth = 200;

enum class Tok {
    End,
    Number,
    Text,
    Name,
    And,
    Or,
    Not,
    Minus,
    Plus,
    Star,
    Slash,
    Amp,
    LParen,
    RParen,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
};

// The lexeme is a view into the parsed text, so a token must not outlive it. For quoted text the
// lexeme still has its quotes, while the value holds the content without them.
struct Token {
    Tok kind = Tok::End;
    std::size_t pos = 0;
    std::string_view lexeme;
    Value value; // Tok::Number and Tok::Text
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A colon may stand inside a name but not start one, as tokenize() enters its name branch only on
// isLetter().
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == ':';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Keywords ignore letter case; `keyword` is upper case.
bool isKeyword(std::string_view word, std::string_view keyword) {
    // The four-iterator form also compares lengths, so "ORDER" does not match "OR".
    return std::equal(word.begin(), word.end(), keyword.begin(), keyword.end(),
                      [](char x, char y) { return upper(x) == y; });
}

// One UTF-8 character (or one stray byte) at the front, for messages.
std::string_view firstChar(std::string_view s) {
    // UTF-8 continuation bytes have the form 10xxxxxx. For the bytes D0 96 the second one matches,
    // so n becomes 2 and the message shows the whole letter instead of half of it.
    std::size_t n = 1;
    while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) {
        ++n;
    }
    return s.substr(0, n);
}

bool isComparison(Tok t) {
    return t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Le || t == Tok::Gt || t == Tok::Ge;
}

// Logic and comparisons yield the integers 1 and 0, so their results can be operands of further
// operators.
Value truth(bool b) {
    return Value(std::int64_t{b ? 1 : 0});
}

} // namespace

std::string CompileError::toString() const {
    return reason + " at offset " + std::to_string(position);
}

// Reads the text into tokens, then builds the tree by recursive descent.
class Parser {
public:
    Parser(std::string_view text, const Scope& scope) : m_text(text), m_scope(scope) {}

    CompileResult run() {
        Expression expression;
        expression.m_text = std::string(m_text);
        // Points into the local result, so no node may be added once the expression has been moved
        // out.
        m_nodes = &expression.m_nodes;
        if (m_text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            // Blank text counts as true. No tokens exist yet, but node() peeks at them only when
            // the depth limit is passed, and this node has depth 1.
            node(Expression::Op::Constant, -1, -1, truth(true));
            return {std::move(expression), {}};
        }
        if (tokenize() && parseOr() >= 0 && !m_failed) {
            // parseOr() stops at the first token it cannot use. In "a b" that is b, reported as a
            // missing operator; in "a)" it is the parenthesis. Without this check the rest of the
            // text would be silently dropped.
            const Token& rest = peek();
            if (rest.kind == Tok::RParen) {
                fail(rest.pos, "unmatched ')'");
            } else if (rest.kind != Tok::End) {
                fail(rest.pos, "an operator is expected before '" + std::string(rest.lexeme) + "'");
            }
        }
        if (m_failed) {
            return {std::nullopt, m_error};
        }
        return {std::move(expression), {}};
    }

private:
    using Op = Expression::Op;

    bool tokenize() {
        std::size_t i = 0;
        while (i < m_text.size()) {
            const char c = m_text[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            // A minus sign is not part of a number; it becomes its own token and is applied by
            // parseUnary().
            if (isDigit(c) || (c == '.' && i + 1 < m_text.size() && isDigit(m_text[i + 1]))) {
                std::size_t end = i;
                // Takes every digit and dot in a row, so "1.2.3" is judged by Decimal::parse() as
                // one lexeme instead of being split into 1.2 and .3.
                while (end < m_text.size() && (isDigit(m_text[end]) || m_text[end] == '.')) {
                    ++end;
                }
                t.lexeme = m_text.substr(i, end - i);
                const auto number = numbers::Decimal::parse(t.lexeme);
                if (!number) {
                    std::string reason = "'";
                    reason += t.lexeme;
                    reason += "' is not a number this program can hold (at most 18 digits, 6 decimals)";
                    return fail(i, reason);
                }
                t.kind = Tok::Number;
                t.value = Value(*number);
                i = end;
            } else if (c == '\'') {
                std::string utf8;
                std::size_t end = i + 1;
                for (;;) {
                    if (end >= m_text.size()) {
                        return fail(i, "the text has no closing quote");
                    }
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // Two quotes alone give an empty text, since the second is not followed by
                    // another; three quotes are an opening one and an escaped one, so the closing
                    // quote is missing.
                    if (m_text[end] == '\'') {
                        if (end + 1 < m_text.size() && m_text[end + 1] == '\'') {
                            utf8.push_back('\'');
                            end += 2;
                            continue;
                        }
                        ++end;
                        break;
                    }
                    utf8.push_back(m_text[end++]);
                }
                // The expression is UTF-8, but text constants are stored as Windows-1251 bytes. A
                // character that cannot be converted fails the compile instead of being replaced.
                auto bytes = text::toCp1251(utf8);
                if (!bytes) {
                    return fail(i, "the text '" + utf8 + "' holds characters outside Windows-1251");
                }
                t.kind = Tok::Text;
                t.lexeme = m_text.substr(i, end - i);
                t.value = Value::text(std::move(*bytes));
                i = end;
            } else if (isLetter(c)) {
                std::size_t end = i;
                while (end < m_text.size() && isNameChar(m_text[end])) {
                    ++end;
                }
                t.lexeme = m_text.substr(i, end - i);
                // Keywords are recognised only after the whole word has been read, so a name that
                // merely begins with one stays a name.
                t.kind = isKeyword(t.lexeme, "AND")   ? Tok::And
                         : isKeyword(t.lexeme, "OR")  ? Tok::Or
                         : isKeyword(t.lexeme, "NOT") ? Tok::Not
                                                      : Tok::Name;
                i = end;
            } else {
                // At the end of the text next is a zero character, which matches no second half,
                // so the operator is taken as a single character.
                const char next = i + 1 < m_text.size() ? m_text[i + 1] : '\0';
                std::size_t length = 1;
                switch (c) {
                case '<':
                    // Both "<>" and "><" mean not equal, as does "~=" below. "=<" is not an
                    // operator: it becomes Eq and then Lt, and parsing fails for want of a value
                    // between them.
                    t.kind = next == '>' ? Tok::Ne : next == '=' ? Tok::Le : Tok::Lt;
                    length = next == '>' || next == '=' ? 2 : 1;
                    break;
                case '>':
                    t.kind = next == '<' ? Tok::Ne : next == '=' ? Tok::Ge : Tok::Gt;
                    length = next == '<' || next == '=' ? 2 : 1;
                    break;
                case '~':
                    t.kind = next == '=' ? Tok::Ne : Tok::Not;
                    length = next == '=' ? 2 : 1;
                    break;
                case '=':
                    t.kind = Tok::Eq;
                    break;
                case '-':
                    t.kind = Tok::Minus;
                    break;
                case '+':
                    t.kind = Tok::Plus;
                    break;
                case '*':
                    t.kind = Tok::Star;
                    break;
                case '/':
                    t.kind = Tok::Slash;
                    break;
                case '&':
                    t.kind = Tok::Amp;
                    break;
                case '(':
                    t.kind = Tok::LParen;
                    break;
                case ')':
                    t.kind = Tok::RParen;
                    break;
                default:
                    return fail(i, "unexpected character '" + std::string(firstChar(m_text.substr(i))) + "'");
                }
                t.lexeme = m_text.substr(i, length);
                i += length;
            }
            m_tokens.push_back(std::move(t));
        }
        // The closing End token lets the parser look at the next token without testing for the end
        // of the list.
        Token end;
        end.pos = m_text.size();
        m_tokens.push_back(end);
        return true;
    }

    // Keeps only the first error, the one nearest the cause, and returns false so that bool
    // callers can return it directly.
    bool fail(std::size_t pos, std::string reason) {
        if (!m_failed) {
            m_failed = true;
            m_error = {pos, std::move(reason)};
        }
        return false;
    }

    const Token& peek() const { return m_tokens[m_next]; }
    // parsePrimary() can step past End, after which peek() would read beyond the vector. It
    // returns -1 in that case, so every caller must test for -1 before peeking.
    const Token& advance() { return m_tokens[m_next++]; }

    int node(Op op, int left, int right, Value constant = {}, Scope::Getter getter = {}) {
        // A leaf has depth 1. Chains grow to the left without any parser recursion: 1+1+1 has
        // depth 3, so a sum of 200 numbers is accepted and one of 201 is refused here. enter()
        // would not catch that.
        const int depth = 1 + std::max(left >= 0 ? m_depths[static_cast<std::size_t>(left)] : 0,
                                       right >= 0 ? m_depths[static_cast<std::size_t>(right)] : 0);
        if (depth > maxDepth) {
            fail(peek().pos, "the expression is nested too deeply");
            return -1;
        }
        m_nodes->push_back({op, left, right, std::move(constant), std::move(getter)});
        // Must stay in step with m_nodes, as both are read by the same index.
        m_depths.push_back(depth);
        return static_cast<int>(m_nodes->size()) - 1;
    }

    // Each level parses its operands with the next tighter level; -1 means failed.
    int parseOr() {
        int left = parseAnd();
        // The looser an operator binds, the earlier its level is called: OR, AND, NOT, comparison,
        // &, then + and -, then * and /, then the unary signs. So "a OR b AND c" becomes Or(a,
        // And(b, c)).
        while (left >= 0 && peek().kind == Tok::Or) {
            advance();
            const int right = parseAnd();
            left = right < 0 ? -1 : node(Op::Or, left, right);
        }
        return left;
    }

    int parseAnd() {
        int left = parseNot();
        while (left >= 0 && peek().kind == Tok::And) {
            advance();
            const int right = parseNot();
            left = right < 0 ? -1 : node(Op::And, left, right);
        }
        return left;
    }

    // At this level NOT covers a whole comparison: "NOT a = b" negates the result of a = b. A NOT
    // further inside, as in "a = NOT b + c", is met by parseUnary() instead and covers b alone.
    int parseNot() {
        if (peek().kind != Tok::Not) {
            return parseComparison();
        }
        if (!enter(peek().pos)) {
            return -1;
        }
        advance();
        const int operand = parseNot();
        // Undone whether or not the operand parsed, so m_nesting always counts just the levels
        // still open.
        --m_nesting;
        return operand < 0 ? -1 : node(Op::Not, operand, -1);
    }

    int parseComparison() {
        const int left = parseConcat();
        if (left < 0 || !isComparison(peek().kind)) {
            return left;
        }
        const Tok op = advance().kind;
        const int right = parseConcat();
        if (right < 0) {
            return -1;
        }
        // "a < b < c" would otherwise compare the 1 or 0 of the first comparison with c, so it is
        // refused with a hint.
        if (isComparison(peek().kind)) {
            fail(peek().pos, "comparisons cannot be chained; join them with AND");
            return -1;
        }
        const Op kind = op == Tok::Eq   ? Op::Equal
                        : op == Tok::Ne ? Op::NotEqual
                        : op == Tok::Lt ? Op::Less
                        : op == Tok::Le ? Op::LessEqual
                        : op == Tok::Gt ? Op::Greater
                                        : Op::GreaterEqual;
        return node(kind, left, right);
    }

    // Joining binds looser than arithmetic: "x & 1 + 2" joins x with 3.
    int parseConcat() {
        int left = parseSum();
        while (left >= 0 && peek().kind == Tok::Amp) {
            advance();
            const int right = parseSum();
            left = right < 0 ? -1 : node(Op::Concat, left, right);
        }
        return left;
    }

    int parseSum() {
        int left = parseProduct();
        // Looping instead of recursing on the right makes operators of one level group from the
        // left: 10 - 3 - 2 is (10 - 3) - 2 = 5, not 9.
        while (left >= 0 && (peek().kind == Tok::Plus || peek().kind == Tok::Minus)) {
            const Op op = advance().kind == Tok::Plus ? Op::Add : Op::Subtract;
            const int right = parseProduct();
            left = right < 0 ? -1 : node(op, left, right);
        }
        return left;
    }

    int parseProduct() {
        int left = parseUnary();
        while (left >= 0 && (peek().kind == Tok::Star || peek().kind == Tok::Slash)) {
            const Op op = advance().kind == Tok::Star ? Op::Multiply : Op::Divide;
            const int right = parseUnary();
            left = right < 0 ? -1 : node(op, left, right);
        }
        return left;
    }

    // Signs bind tighter than * and /, so "-a * b" is (-a) * b. They may be repeated: "--5" gives
    // two Negate nodes.
    int parseUnary() {
        const Tok kind = peek().kind;
        if (kind != Tok::Minus && kind != Tok::Not) {
            return parsePrimary();
        }
        if (!enter(peek().pos)) {
            return -1;
        }
        advance();
        const int operand = parseUnary();
        --m_nesting;
        return operand < 0 ? -1 : node(kind == Tok::Minus ? Op::Negate : Op::Not, operand, -1);
    }

    int parsePrimary() {
        // The reference stays valid during the recursion below because m_tokens no longer grows
        // once tokenize() is done.
        const Token& t = advance();
        switch (t.kind) {
        case Tok::Number:
        case Tok::Text:
            return node(Op::Constant, -1, -1, t.value);
        case Tok::Name: {
            const Scope::Getter* getter = m_scope.find(t.lexeme);
            if (!getter) {
                fail(t.pos, "unknown name '" + std::string(t.lexeme) + "'");
                return -1;
            }
            // The getter is copied into the node, so evaluation needs no lookup by name and an
            // unknown name is found at compile time.
            return node(Op::Name, -1, -1, {}, *getter);
        }
        case Tok::LParen: {
            if (!enter(t.pos)) {
                return -1;
            }
            // Parentheses start again at the loosest level and add no node of their own: "((1))"
            // compiles to a single constant.
            const int inner = parseOr();
            --m_nesting;
            if (inner < 0) {
                return -1;
            }
            if (peek().kind != Tok::RParen) {
                fail(peek().pos, "')' is missing for the '(' at offset " + std::to_string(t.pos));
                return -1;
            }
            advance();
            return inner;
        }
        case Tok::End:
            fail(t.pos, "a value is missing at the end");
            return -1;
        default:
            fail(t.pos, "a value is expected before '" + std::string(t.lexeme) + "'");
            return -1;
        }
    }

    // Bounds the parser's own recursion, which a tree depth check alone cannot: "(((((...".
    bool enter(std::size_t pos) {
        // Counts open parentheses, NOTs and minus signs, each of which recurses before any node
        // exists. The 201st level is refused, and the count is put back because the caller then
        // skips its own decrement.
        if (++m_nesting > maxDepth) {
            --m_nesting;
            return fail(pos, "the expression is nested too deeply");
        }
        return true;
    }

    std::string_view m_text;
    // Text and scope are only borrowed; compile() uses the parser as a temporary, so both outlive
    // it.
    const Scope& m_scope;
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
    std::vector<Expression::Node>* m_nodes = nullptr;
    std::vector<int> m_depths;
    int m_nesting = 0;
    bool m_failed = false;
    CompileError m_error;
};

CompileResult Expression::compile(std::string_view text, const Scope& scope) {
    return Parser(text, scope).run();
}

Value Expression::evaluate() const {
    // A successful compile leaves at least one node, since even blank text yields a constant, so
    // the index is valid.
    return evaluate(static_cast<int>(m_nodes.size()) - 1);
}

bool Expression::isTrue() const {
    return evaluate().isTrue();
}

// Recursion goes no deeper than maxDepth, which node() enforced when the tree was built. A text
// constant returned from here points into its node, so the Value must not outlive the Expression.
Value Expression::evaluate(int index) const {
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    switch (n.op) {
    case Op::Constant:
        // Text constants are lent, not copied, so that comparing with them allocates nothing.
        return n.constant.isText() ? Value::textView(n.constant.text()) : n.constant;
    case Op::Name:
        // Called at each visit; a name written twice is read twice in one evaluation.
        return n.getter();
    case Op::Negate:
        return Value(-evaluate(n.left).toNumber());
    case Op::Not:
        return truth(!evaluate(n.left).isTrue());
    // AND and OR are handled before both operands are computed below, so the right side, with its
    // getters, is skipped once the left side decides.
    case Op::And:
        return truth(evaluate(n.left).isTrue() && evaluate(n.right).isTrue());
    case Op::Or:
        return truth(evaluate(n.left).isTrue() || evaluate(n.right).isTrue());
    case Op::Concat:
        return Value::text(evaluate(n.left).toText() + evaluate(n.right).toText());
    default:
        break;
    }
    const Value a = evaluate(n.left);
    const Value b = evaluate(n.right);
    switch (n.op) {
    case Op::Multiply:
        return Value(a.toNumber() * b.toNumber());
    // When divide() returns no value, a default Decimal takes its place and evaluation goes on.
    case Op::Divide:
        // A filter must not stop a report over one record's zero.
        return Value(numbers::Decimal::divide(a.toNumber(), b.toNumber(), numbers::Decimal::maxScale)
                         .value_or(numbers::Decimal()));
    case Op::Add:
        return Value(a.toNumber() + b.toNumber());
    case Op::Subtract:
        return Value(a.toNumber() - b.toNumber());
    // All six comparisons rest on the same compare(), so a change of ordering rules there reaches
    // each of them.
    case Op::Equal:
        return truth(std::is_eq(compare(a, b)));
    case Op::NotEqual:
        return truth(std::is_neq(compare(a, b)));
    case Op::Less:
        return truth(std::is_lt(compare(a, b)));
    case Op::LessEqual:
        return truth(std::is_lteq(compare(a, b)));
    case Op::Greater:
        return truth(std::is_gt(compare(a, b)));
    case Op::GreaterEqual:
        return truth(std::is_gteq(compare(a, b)));
    // Operators finished by the first switch have already returned and do not come here.
    default:
        return {};
    }
}

} // namespace fund::expr

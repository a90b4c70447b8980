#pragma once

// The names a filter expression may use: record fields ("BAS:NUM") and globals ("NUMG"),
// each bound to a getter that reads its current value. Names ignore letter case.
// A scope belongs to one thread of the program, like the record buffers it reads.

#include "platform/expr/Value.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fund::expr {

class Scope {
public:
    using Getter = std::function<Value()>;

    // Binds a name; binding it again replaces the getter. Expressions compiled before
    // keep the getter they were compiled with.
    void bind(std::string_view name, Getter getter);
    // False when the name was not bound.
    bool unbind(std::string_view name);
    bool contains(std::string_view name) const;
    // The getter of a name; nullptr when it is not bound.
    const Getter* find(std::string_view name) const;
    std::size_t size() const { return m_getters.size(); }

    // Record fields, read in place at every evaluation.
    template <int Digits, int Places>
    void bindField(std::string_view name, const numbers::DecimalField<Digits, Places>& field) {
        bind(name, [&field] { return Value(field.value()); });
    }
    template <std::size_t N> void bindField(std::string_view name, const text::FixedString<N>& field) {
        bind(name, [&field] { return Value::textView(field.bytes()); });
    }
    void bindField(std::string_view name, const std::uint8_t& field);
    void bindField(std::string_view name, const numbers::Decimal& value);

private:
    std::unordered_map<std::string, Getter> m_getters; // by upper-case name
};

} // namespace fund::expr

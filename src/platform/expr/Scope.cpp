/*
 * Keeps the getters in one map under upper-case names: every access folds the name through key
 * first, so "bas:num" and "BAS:NUM" reach the same entry.
 */
#include "platform/expr/Scope.h"

namespace fund::expr {

namespace {

// Names are ASCII (letters, digits, ':' and '_'), so folding ASCII is enough.
std::string key(std::string_view name) {
    std::string k(name);
    for (char& c : k) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return k;
}

} // namespace

void Scope::bind(std::string_view name, Getter getter) {
    m_getters.insert_or_assign(key(name), std::move(getter));
}

bool Scope::unbind(std::string_view name) {
    return m_getters.erase(key(name)) > 0;
}

bool Scope::contains(std::string_view name) const {
    return find(name) != nullptr;
}

// The pointer leads into the map, so it dies when the name is unbound.
const Scope::Getter* Scope::find(std::string_view name) const {
    const auto it = m_getters.find(key(name));
    return it == m_getters.end() ? nullptr : &it->second;
}

// The getter holds a reference, so the field must outlive both the binding and any copy of the
// getter.
void Scope::bindField(std::string_view name, const std::uint8_t& field) {
    bind(name, [&field] { return Value(std::int64_t{field}); });
}

void Scope::bindField(std::string_view name, const numbers::Decimal& value) {
    bind(name, [&value] { return Value(value); });
}

} // namespace fund::expr

/*
 * Lets the driver read and write the members of a record struct by field number. FieldTraits says
 * how one member type is declared and converted, field() combines that with a member pointer into
 * a FieldBinding, and BoundRecord answers the driver's calls by looking up the binding at the
 * given position. The order of the bindings is therefore the record layout, and fieldDeclarations
 * hands the same order to the driver.
 */
#pragma once

// Binds the typed members of a record struct to the driver's neutral field access, so a
// record struct is itself the file's record buffer and its members keep their labels.

#include "platform/dates/Date.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fund::store {

// Left without a body on purpose of the language: a member type that has no specialization below
// stops the build instead of being stored wrongly.
template <class T> struct FieldTraits;

// Text goes through the text pair of functions. The number pair is still present, returning 0 and
// ignoring writes, so that every binding can be called the same way whatever its type.
template <std::size_t N> struct FieldTraits<text::FixedString<N>> {
    static driver::FieldDeclaration declaration(const char* label) {
        return {label, driver::FieldType::Text, static_cast<int>(N), 0};
    }
    static std::string_view text(const text::FixedString<N>& f) { return f.bytes(); }
    static void setText(text::FixedString<N>& f, std::string_view v) { f.setBytes(v); }
    static std::int64_t number(const text::FixedString<N>&) { return 0; }
    static void setNumber(text::FixedString<N>&, std::int64_t) {}
};

// The value travels as the field's whole-number units, with no text side. D and P are passed on as
// declared, so DecimalField<5, 2> announces 5 digits and 2 decimals.
template <int D, int P> struct FieldTraits<numbers::DecimalField<D, P>> {
    static driver::FieldDeclaration declaration(const char* label) {
        return {label, driver::FieldType::Decimal, D, P};
    }
    static std::string_view text(const numbers::DecimalField<D, P>&) { return {}; }
    static void setText(numbers::DecimalField<D, P>&, std::string_view) {}
    static std::int64_t number(const numbers::DecimalField<D, P>& f) { return f.units(); }
    static void setNumber(numbers::DecimalField<D, P>& f, std::int64_t v) { f.setUnits(v); }
};

template <> struct FieldTraits<std::uint8_t> {
    static driver::FieldDeclaration declaration(const char* label) {
        return {label, driver::FieldType::Byte, 3, 0};
    }
    static std::string_view text(const std::uint8_t&) { return {}; }
    static void setText(std::uint8_t&, std::string_view) {}
    static std::int64_t number(const std::uint8_t& f) { return f; }
    // The cast keeps the low eight bits, so values must lie between 0 and 255 to be stored
    // unchanged: 255 stays 255, but 256 becomes 0.
    static void setNumber(std::uint8_t& f, std::int64_t v) { f = static_cast<std::uint8_t>(v); }
};

// A date is exchanged as its day number, which must fit in 32 bits.
template <> struct FieldTraits<dates::Date> {
    static driver::FieldDeclaration declaration(const char* label) {
        return {label, driver::FieldType::Date, 8, 0};
    }
    static std::string_view text(const dates::Date&) { return {}; }
    static void setText(dates::Date&, std::string_view) {}
    static std::int64_t number(const dates::Date& f) { return f.dayNumber(); }
    static void setNumber(dates::Date& f, std::int64_t v) {
        f = dates::Date::fromDayNumber(static_cast<std::int32_t>(v));
    }
};

// One field as the driver sees it: its declaration and four plain function pointers. Fields of
// different types can therefore sit in one vector for the record.
template <class Rec> struct FieldBinding {
    driver::FieldDeclaration declaration;
    std::string_view (*text)(const Rec&);
    void (*setText)(Rec&, std::string_view);
    std::int64_t (*number)(const Rec&);
    void (*setNumber)(Rec&, std::int64_t);
};

// Takes a member pointer apart at compile time. From &Base::NUM it yields the record Base and the
// type DecimalField<5, 0>, so field() needs no further template arguments.
template <auto Member> struct MemberOf;
template <class R, class T, T R::*M> struct MemberOf<M> {
    using Record = R;
    using Type = T;
};

// field<&Base::NUM>("NUM"): the binding of one member.
template <auto Member> FieldBinding<typename MemberOf<Member>::Record> field(const char* label) {
    using Rec = typename MemberOf<Member>::Record;
    using Traits = FieldTraits<typename MemberOf<Member>::Type>;
    // The lambdas capture nothing, because Member is a template argument; that is what allows them
    // to convert to function pointers.
    return {Traits::declaration(label), [](const Rec& r) { return Traits::text(r.*Member); },
            [](Rec& r, std::string_view v) { Traits::setText(r.*Member, v); },
            [](const Rec& r) { return Traits::number(r.*Member); },
            [](Rec& r, std::int64_t v) { Traits::setNumber(r.*Member, v); }};
}

// The record buffer of a record struct Rec, which provides
//   static const std::vector<FieldBinding<Rec>>& bindings();
template <class Rec> class BoundRecord : public driver::RecordBuffer {
public:
    // The index is the position in bindings() and is not range-checked here, so callers must stay
    // within the declared fields.
    std::string_view text(int f) const override { return bindings()[f].text(self()); }
    std::int64_t number(int f) const override { return bindings()[f].number(self()); }
    void setText(int f, std::string_view v) override { bindings()[f].setText(self(), v); }
    void setNumber(int f, std::int64_t v) override { bindings()[f].setNumber(self(), v); }
    // Assigns a fresh record over this one, which gives each member its declared starting value
    // while the buffer stays at the same address.
    void clear() override { self() = Rec(); }

    // Two buffers are equal when every field is.
    friend bool operator==(const Rec& a, const Rec& b) {
        // Compares both the text and the number side of each field. The side a type does not use
        // is the same constant in both records, so it never causes a difference. A member without
        // a binding is not compared.
        for (const auto& binding : bindings()) {
            if (binding.text(a) != binding.text(b) || binding.number(a) != binding.number(b)) {
                return false;
            }
        }
        return true;
    }

private:
    // asked of the record struct once: every field of every record read goes through here
    static const std::vector<FieldBinding<Rec>>& bindings() {
        // Keeps a reference, not a copy, so the vector returned by Rec must live as long as the
        // program. Rec must define its own bindings(), or the name would find this function again.
        static const std::vector<FieldBinding<Rec>>& b = Rec::bindings();
        return b;
    }
    // The casts are valid only when the struct names itself as the argument, as in Base :
    // BoundRecord<Base>.
    const Rec& self() const { return static_cast<const Rec&>(*this); }
    Rec& self() { return static_cast<Rec&>(*this); }
};

// The fields of a FileDeclaration from the bindings, in record order.
template <class Rec> std::vector<driver::FieldDeclaration> fieldDeclarations() {
    std::vector<driver::FieldDeclaration> fields;
    // Keeps the order of the bindings, so that field number f means the same member in the
    // declaration and in the accessors above.
    for (const auto& binding : Rec::bindings()) {
        fields.push_back(binding.declaration);
    }
    return fields;
}

} // namespace fund::store

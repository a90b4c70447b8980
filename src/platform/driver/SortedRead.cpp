#include "platform/driver/SortedRead.h"

#include "platform/driver/FileImpl.h"
#include "platform/driver/ServerFile.h"
#include "platform/text/Cp1251.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace fund::driver {
namespace {

// One field's test in fund_unfit: 'i' whole numbers from `a` to `b`; 'r' a REAL of whole
// units (`b` to one) below `a` units; 't' text of at most `a` characters.
struct FieldTest {
    char kind = 'i';
    std::int64_t a = 0;
    std::int64_t b = 0;
};

std::vector<FieldTest> parseTests(std::string_view told) {
    std::vector<FieldTest> tests;
    std::size_t at = 0;
    auto number = [&told, &at] {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(told.data() + at, told.data() + told.size(), n);
        at = static_cast<std::size_t>(end - told.data());
        return n;
    };
    while (at < told.size()) {
        FieldTest& test = tests.emplace_back();
        test.kind = told[at++];
        test.a = number();
        if (at < told.size() && told[at] == ':') {
            ++at;
            test.b = number();
        }
        if (at < told.size() && told[at] == ' ') {
            ++at;
        }
    }
    return tests;
}

// The usual text, told without converting it: Latin and А..я, no more characters than the
// field holds. Anything else goes to the conversion a read makes.
bool plainlyFits(std::string_view utf8, std::size_t size) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < utf8.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (at + 1 >= utf8.size()) {
            return false;
        }
        const auto next = static_cast<unsigned char>(utf8[at + 1]);
        const bool cyrillic =
            (lead == 0xD0 && next >= 0x90 && next <= 0xBF) || (lead == 0xD1 && next >= 0x80 && next <= 0x8F);
        if (!cyrillic) {
            return false;
        }
        at += 2;
    }
    return characters <= size;
}

// As File::Impl::rowToBuffer tests what it gives the buffer, and a value of another storage
// class besides.
bool unfit(const FieldTest& test, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    switch (test.kind) {
    case 'i': {
        const std::int64_t n = sqlite3_value_int64(value);
        return type != SQLITE_INTEGER || n < test.a || n > test.b;
    }
    case 'r': {
        const double units = sqlite3_value_double(value) * static_cast<double>(test.b);
        if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !(std::abs(units) < 1e18)) {
            return true;
        }
        const std::int64_t n = std::llround(units);
        return n >= test.a || n <= -test.a || std::abs(units - static_cast<double>(n)) > 1e-6;
    }
    default: {
        if (type != SQLITE_TEXT) {
            return true;
        }
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
        const auto size = static_cast<std::size_t>(test.a);
        if (plainlyFits(std::string_view(utf8 != nullptr ? utf8 : "", bytes), size)) {
            return false;
        }
        thread_local std::string converted;
        const bool whole = text::toCp1251(std::string_view(utf8 != nullptr ? utf8 : "", bytes), converted);
        return !whole || (converted.size() > size && text::trimRight(converted).size() > size);
    }
    }
}

// fund_unfit(tests, field...): 1 when some field may hold a value its layout cannot.
void unfitFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* kept = static_cast<const std::vector<FieldTest>*>(sqlite3_get_auxdata(context, 0));
    std::vector<FieldTest> parsed;
    if (kept == nullptr) {
        const auto* told = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        parsed = parseTests(told != nullptr ? told : "");
    }
    const std::vector<FieldTest>& tests = kept != nullptr ? *kept : parsed;
    bool any = static_cast<std::size_t>(argc - 1) != tests.size();
    for (int i = 1; i < argc && !any; ++i) {
        any = unfit(tests[static_cast<std::size_t>(i - 1)], argv[i]);
    }
    sqlite3_result_int(context, any ? 1 : 0);
    if (kept == nullptr) {
        // parsed once a statement: its first argument is a constant
        sqlite3_set_auxdata(context, 0, new std::vector<FieldTest>(std::move(parsed)),
                            [](void* p) { delete static_cast<std::vector<FieldTest>*>(p); });
    }
}

} // namespace

void registerSortedReadFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "fund_unfit", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, unfitFunction, nullptr, nullptr, nullptr);
}

void File::setKeyOrderWhere(int key, int field, std::int64_t value) {
    if (m_server) {
        return m_server->setOrder(key); // the server walks the key: the same records and more
    }
    m_impl->setSortedOrder(key, field, value);
    m_impl->noteDamage();
}

void File::Impl::setSortedOrder(int key, int field, std::int64_t value) {
    if (!ready() || !validKey(key) || !wholeNumberField(field, {})) {
        return;
    }
    setOrder(key);
    sorted = std::make_unique<SortedRead>();
    sorted->field = field;
    sorted->value = value;
}

bool File::Impl::endSortedRead() {
    if (!sorted) {
        return false;
    }
    sorted.reset();
    // the batch held every record the read passed; the next fill sizes it afresh
    batch.clear();
    batch.shrink_to_fit();
    return true;
}

bool File::Impl::fillSorted(Direction direction, bool noneHeld, std::size_t& count) {
    // Each fill takes every record left in its direction: when that batch is used up and
    // still current, the order has ended, and a second pass would find nothing.
    if (batchValid && batchDirection == direction && batchPos >= batchCount &&
        batchGeneration == conn->generation && batchStillCurrent()) {
        return true;
    }
    const bool forward = direction == Direction::Forward;
    const std::optional<std::int64_t> bound = forward ? anchor.nextFrom : anchor.previousFrom;
    const Schema::SortedFrom from = anchor.start ? Schema::SortedFrom::Start
                                    : bound      ? Schema::SortedFrom::AtOrBeyond
                                                 : Schema::SortedFrom::Beyond;
    const int slot = (static_cast<int>(from) * 2 + (forward ? 0 : 1)) * 2 + (noneHeld ? 1 : 0);
    std::unique_ptr<Statement>& stmt = sorted->statements[slot];
    if (!stmt) {
        static const std::vector<bool> all;
        const std::vector<bool>& read = orderReads.empty() ? all : orderReads[static_cast<std::size_t>(order) + 1];
        stmt = std::make_unique<Statement>(
            conn->db, schema.selectSortedWhere(alias, order, direction, read, noneHeld, sorted->field, from));
        if (stmt->prepared() != SQLITE_OK) {
            conn->failSqlite();
            stmt.reset();
            return false;
        }
    }
    int index = 1;
    if (from != Schema::SortedFrom::Start) {
        for (const KeyValue& value : anchor.values) {
            stmt->bind(index++, value);
        }
        if (bound) {
            stmt->bind(index++, *bound);
        }
    }
    stmt->bind(index, sorted->value);
    return collect(*stmt, batch, count, std::numeric_limits<std::size_t>::max(), planOf(order));
}

} // namespace fund::driver

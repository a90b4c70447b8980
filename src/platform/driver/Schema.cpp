/*
 * Checks a file declaration and turns it into the SQL text that creates, upgrades, reads and
 * changes its SQLite table; nothing is run here. The constructor stores the first problem found
 * and works out the folded columns only for a valid declaration, which the other methods take for
 * granted. Indexes and queries share componentExpr, condition and orderBy, since SQLite uses an
 * index only where a query repeats its expressions and implies its condition. Column and parameter
 * orders are fixed by how each text is built, and callers must bind and read in that order.
 */
#include "platform/driver/Schema.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace fund::driver {
namespace {

// Field labels may not begin with an underscore, so neither this prefix nor the columns below can
// meet a declared field.
constexpr std::string_view foldedPrefix = "_ci_";
constexpr std::string_view revisionColumn = "\"_rev\"";
// Kept without quotes, unlike its neighbours, because it is compared with column names and quoted
// where it is used.
constexpr std::string_view identityColumn = "_id";
constexpr std::string_view heldColumn = "\"_held\"";
// Only saved records are read in an order, counted or summed.
constexpr std::string_view savedOnly = "\"_held\" = ''";

// The ordered selects' test for it; when no record is held, none (testing every record's
// column costs a wide record's scan a quarter of its time).
std::string savedCondition(bool noneHeld) {
    // The "1" is always true and keeps the WHERE clause in place, so callers can append " AND ..."
    // in either case.
    return std::string(noneHeld ? std::string_view("1") : savedOnly);
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // toupper is undefined for negative values, which a plain char above 0x7F may be, hence
        // the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

const char* typeName(StoredType type) {
    switch (type) {
    case StoredType::Text:
        return "TEXT";
    case StoredType::Integer:
        return "INTEGER";
    case StoredType::Real:
        return "REAL";
    }
    return "TEXT";
}

} // namespace

// Every field starts with slot -1, meaning no folded column.
Schema::Schema(const FileDeclaration& declaration)
    : m_declaration(declaration), m_foldedSlot(declaration.fields.size(), -1) {
    // Must come first: the loops below index the fields by the numbers in the key parts, which
    // only check has proved to be in range.
    m_problem = check();
    if (!valid()) {
        return;
    }
    // Flags rather than a list, so a text field used by two case-blind keys still gets one folded
    // column.
    std::vector<bool> folded(declaration.fields.size(), false);
    for (const KeyDeclaration& key : declaration.keys) {
        if (!key.ignoreCase) {
            continue;
        }
        for (const KeyPart& part : key.parts) {
            if (declaration.fields[static_cast<std::size_t>(part.field)].type == FieldType::Text) {
                folded[static_cast<std::size_t>(part.field)] = true;
            }
        }
    }
    // Folded columns follow field order, so the table does not depend on the order of keys.
    for (std::size_t f = 0; f < folded.size(); ++f) {
        if (folded[f]) {
            // The slot is the place in m_foldedFields: if fields 1 and 3 are folded, field 1 gets
            // slot 0 and field 3 slot 1.
            m_foldedSlot[f] = static_cast<int>(m_foldedFields.size());
            m_foldedFields.push_back(static_cast<int>(f));
        }
    }
}

// Returns the first problem, or empty text when there is none. Fields are checked before keys,
// because the key tests look up the fields they name.
std::string Schema::check() const {
    // Names go into the SQL between quotes with no escaping, so a quote inside one would break
    // every statement.
    if (!isPlainName(m_declaration.label) || !isPlainName(m_declaration.diskName)) {
        return "the file label and disk name must be plain names";
    }
    if (m_declaration.fields.empty()) {
        return "a file needs fields";
    }
    std::set<std::string> fieldNames;
    for (const FieldDeclaration& field : m_declaration.fields) {
        // A plain name is not empty, so front() has a character to look at.
        if (!isPlainName(field.label) || field.label.front() == '_') {
            return "field label '" + field.label + "' is not a plain name";
        }
        // SQLite ignores ASCII case in column names: "Sum" and "SUM" would be one column declared
        // twice.
        if (!fieldNames.insert(upper(field.label)).second) {
            return "field label '" + field.label + "' is declared twice";
        }
        if (field.type == FieldType::Text && field.size <= 0) {
            return "text field '" + field.label + "' has no width";
        }
        // Eighteen digits is the most allowed, because mayNotFit computes 10 to the power of the
        // size in 64 bits, which 10^18 still fits and 10^19 does not.
        if (field.type == FieldType::Decimal &&
            (field.size <= 0 || field.size > 18 || field.places < 0 || field.places > field.size)) {
            return "decimal field '" + field.label + "' has a bad size";
        }
    }
    std::set<std::string> keyNames;
    for (const KeyDeclaration& key : m_declaration.keys) {
        if (!isPlainName(key.label)) {
            return "key label '" + key.label + "' is not a plain name";
        }
        // The label becomes part of the index name, which SQLite also compares without case.
        if (!keyNames.insert(upper(key.label)).second) {
            return "key label '" + key.label + "' is declared twice";
        }
        if (key.parts.empty()) {
            return "key '" + key.label + "' has no components";
        }
        for (const KeyPart& part : key.parts) {
            // Has to precede the test for descending text, which indexes the fields with this
            // number.
            if (part.field < 0 || part.field >= static_cast<int>(m_declaration.fields.size())) {
                return "key '" + key.label + "' names an unknown field";
            }
            // A descending component is indexed negated, which only numbers allow.
            if (part.descending &&
                m_declaration.fields[static_cast<std::size_t>(part.field)].type == FieldType::Text) {
                return "key '" + key.label + "' has a descending text component";
            }
        }
    }
    return {};
}

// A digit may come first, since the names are used only inside quotes.
bool Schema::isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

// Quotes inside the name are not doubled, so the name must hold none.
std::string Schema::quote(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out += name;
    out += '"';
    return out;
}

// Only decimals with places become REAL; those without are whole numbers and stay INTEGER, as
// bytes and dates do.
StoredType Schema::storedType(int field) const {
    const FieldDeclaration& declaration = m_declaration.fields[static_cast<std::size_t>(field)];
    switch (declaration.type) {
    case FieldType::Text:
        return StoredType::Text;
    case FieldType::Decimal:
        return declaration.places > 0 ? StoredType::Real : StoredType::Integer;
    case FieldType::Byte:
    case FieldType::Date:
        return StoredType::Integer;
    }
    return StoredType::Integer;
}

int Schema::foldedSlot(int field) const {
    return m_foldedSlot[static_cast<std::size_t>(field)];
}

// Like the other methods that look up a key, it needs a real key: -1, the physical order, has no
// declaration to index.
int Schema::partCount(int key) const {
    return static_cast<int>(m_declaration.keys[static_cast<std::size_t>(key)].parts.size());
}

bool Schema::isUnique(int key) const {
    return m_declaration.keys[static_cast<std::size_t>(key)].unique;
}

bool Schema::componentFolded(int key, int part) const {
    const KeyDeclaration& k = m_declaration.keys[static_cast<std::size_t>(key)];
    const int field = k.parts[static_cast<std::size_t>(part)].field;
    // The case rule of a key touches its text alone; a number in the same key is compared through
    // its own column.
    return k.ignoreCase && storedType(field) == StoredType::Text;
}

bool Schema::componentNegated(int key, int part) const {
    return m_declaration.keys[static_cast<std::size_t>(key)].parts[static_cast<std::size_t>(part)].descending;
}

StoredType Schema::componentType(int key, int part) const {
    return storedType(
        m_declaration.keys[static_cast<std::size_t>(key)].parts[static_cast<std::size_t>(part)].field);
}

// Ten to the power of the places: two places give 100. Every other type gives 1, so dividing by
// the scale changes nothing there.
double Schema::scale(int field) const {
    const FieldDeclaration& declaration = m_declaration.fields[static_cast<std::size_t>(field)];
    double s = 1;
    if (declaration.type == FieldType::Decimal) {
        for (int i = 0; i < declaration.places; ++i) {
            s *= 10;
        }
    }
    return s;
}

std::string Schema::indexName(int key) const {
    return m_declaration.diskName + "_" + m_declaration.keys[static_cast<std::size_t>(key)].label;
}

// The whole table in order: identity, fields, revision, held mark, folded copies.
std::vector<std::pair<std::string, std::string>> Schema::expectedColumns() const {
    std::vector<std::pair<std::string, std::string>> columns;
    columns.emplace_back(identityColumn, "INTEGER");
    for (const auto& column : olderColumns()) {
        columns.push_back(column);
    }
    // The position skips the identity, the fields and the revision. With three fields the held
    // mark lands at index 5, and the folded columns start at 6.
    columns.insert(columns.begin() + 1 + fieldCount() + 1, {"_held", "TEXT"});
    return columns;
}

// The layout without "_id" and "_held". upgradeSql copies exactly these columns, so each name here
// must exist in the table being upgraded.
std::vector<std::pair<std::string, std::string>> Schema::olderColumns() const {
    std::vector<std::pair<std::string, std::string>> columns;
    columns.reserve(static_cast<std::size_t>(fieldCount()));
    for (int f = 0; f < fieldCount(); ++f) {
        columns.emplace_back(m_declaration.fields[static_cast<std::size_t>(f)].label,
                             typeName(storedType(f)));
    }
    columns.emplace_back("_rev", "INTEGER");
    for (int f : m_foldedFields) {
        columns.emplace_back(
            std::string(foldedPrefix) + m_declaration.fields[static_cast<std::size_t>(f)].label, "TEXT");
    }
    return columns;
}

std::string Schema::createTableSql(std::string_view schema) const {
    std::string sql = "CREATE TABLE " + table(schema) + " (";
    bool first = true;
    for (const auto& [name, type] : expectedColumns()) {
        if (!first) {
            sql += ", ";
        }
        first = false;
        if (name == identityColumn) {
            // an identity is never handed to another record, even after the highest is deleted
            sql += quote(name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
            continue;
        }
        // No column may be NULL, and the defaults are the empty values that condition tests for. A
        // row inserted without a held mark therefore counts as saved.
        sql += quote(name) + " " + type + " NOT NULL DEFAULT " + (type == "TEXT" ? "''" : "0");
    }
    return sql + ")";
}

// The steps depend on their order: the new table is filled before the old one is dropped, and the
// rename needs the old name free. Stopping between the drop and the rename would leave no table
// under the file's label.
std::vector<std::string> Schema::upgradeSql(std::string_view schema) const {
    const std::string newer = quote(schema) + "." + quote(m_declaration.label + "_upgraded");
    std::string create = createTableSql(schema);
    // The first match is the name right after CREATE TABLE, so only the target changes and the
    // columns stay as they are.
    create.replace(create.find(table(schema)), table(schema).size(), newer);
    std::string columns;
    // Each name brings its comma in front, because the list follows the identity in the INSERT and
    // rowid in the SELECT. Records thus keep their rowids as identities, and "_held" takes its
    // default.
    for (const auto& column : olderColumns()) {
        columns += ", " + quote(column.first);
    }
    std::vector<std::string> steps = {
        std::move(create),
        "INSERT INTO " + newer + " (" + quote(identityColumn) + columns + ") SELECT rowid" + columns +
            " FROM " + table(schema),
        "DROP TABLE " + table(schema),
        "ALTER TABLE " + newer + " RENAME TO " + quote(m_declaration.label),
    };
    // Dropping the old table removed its indexes and freed their names. The new ones refer to the
    // file's label, which exists again only after the rename.
    for (int key = 0; key < keyCount(); ++key) {
        steps.push_back(createIndexSql(schema, key));
    }
    steps.push_back(heldIndexSql(schema));
    steps.push_back(numbersTableSql(schema));
    return steps;
}

// A partial index with entries for held records only, so saved ones take no room in it. The
// queries that ask for "_held" <> '' repeat its condition and can be answered from it.
std::string Schema::heldIndexSql(std::string_view schema) const {
    return "CREATE INDEX IF NOT EXISTS " + quote(schema) + "." + quote(m_declaration.diskName + "__held") +
           " ON " + quote(m_declaration.label) + " (" + std::string(heldColumn) + ") WHERE " +
           std::string(heldColumn) + " <> ''";
}

// Holds one row per field label with the last number given out for it.
std::string Schema::numbersTableSql(std::string_view schema) const {
    return "CREATE TABLE IF NOT EXISTS " + quote(schema) +
           ".\"_numbers\" (\"field\" TEXT PRIMARY KEY, \"last\" INTEGER NOT NULL)";
}

// Takes one parameter, the lowest number acceptable, and returns the number given. The new value
// is the greatest of that, the table's highest plus 1 and the stored one plus 1. With 7 stored, 9
// in the table and 1 bound, the result is 10. If record 10 is then deleted, the next is still 11.
// Reading and raising happen in one statement, so no other writer can come between them.
std::string Schema::nextNumberSql(std::string_view schema, int field) const {
    const std::string& label = m_declaration.fields[static_cast<std::size_t>(field)].label;
    const std::string column = quote(label);
    return "INSERT INTO " + quote(schema) + ".\"_numbers\" (\"field\", \"last\") VALUES (" + "'" + label +
           "', max(?, (SELECT coalesce(max(" + column + "), 0) FROM " + table(schema) + " WHERE " + column +
           " <> 0) + 1)) ON CONFLICT (\"field\") DO UPDATE SET \"last\" = max(\"last\" + 1, "
           "excluded.\"last\") RETURNING \"last\"";
}

// Raises the stored number to the bound one and never lowers it: with 12 stored, binding 9 leaves
// 12 and binding 20 makes it 20.
std::string Schema::keepNumberSql(std::string_view schema, int field) const {
    const std::string& label = m_declaration.fields[static_cast<std::size_t>(field)].label;
    return "INSERT INTO " + quote(schema) + ".\"_numbers\" (\"field\", \"last\") VALUES ('" + label +
           "', ?) ON CONFLICT (\"field\") DO UPDATE SET \"last\" = max(\"last\", excluded.\"last\")";
}

// An empty table gives max() no value, so coalesce turns the NULL into 0.
std::string Schema::highestSql(std::string_view schema, int field) const {
    const std::string column = quote(m_declaration.fields[static_cast<std::size_t>(field)].label);
    return "SELECT coalesce(max(" + column + "), 0) FROM " + table(schema);
}

// Each mark is returned once, however many records carry it.
std::string Schema::heldOwnersSql(std::string_view schema) const {
    return "SELECT DISTINCT " + std::string(heldColumn) + " FROM " + table(schema) + " WHERE " +
           std::string(heldColumn) + " <> ''";
}

// The bound mark must not be empty: '' is the mark of saved records, and all of them would go.
std::string Schema::deleteHeldSql(std::string_view schema) const {
    return "DELETE FROM " + table(schema) + " WHERE " + std::string(heldColumn) + " = ?";
}

// The single source of the form in which a component is indexed, compared and sorted: the folded
// column, the negated column or the plain one. RowCodec::keyValues makes the values to bind in the
// same form, so the two must change together.
std::string Schema::componentExpr(int key, int part) const {
    const int field =
        m_declaration.keys[static_cast<std::size_t>(key)].parts[static_cast<std::size_t>(part)].field;
    const std::string& label = m_declaration.fields[static_cast<std::size_t>(field)].label;
    if (componentFolded(key, part)) {
        return quote(std::string(foldedPrefix) + label);
    }
    return componentNegated(key, part) ? "-" + quote(label) : quote(label);
}

// An optional key leaves out records whose components are all empty or zero; one filled component
// is enough to be included. A text and a number give ("A" <> '' OR "B" <> 0). The parentheses keep
// the ORs together when callers add an AND.
std::string Schema::condition(int key) const {
    const KeyDeclaration& k = m_declaration.keys[static_cast<std::size_t>(key)];
    if (!k.optional) {
        return {};
    }
    std::string sql = "(";
    for (std::size_t i = 0; i < k.parts.size(); ++i) {
        if (i > 0) {
            sql += " OR ";
        }
        const int field = k.parts[i].field;
        sql += quote(m_declaration.fields[static_cast<std::size_t>(field)].label);
        sql += storedType(field) == StoredType::Text ? " <> ''" : " <> 0";
    }
    return sql + ")";
}

// The optional condition makes the index partial, so a unique optional key lets any number of
// records be empty in all of its components.
std::string Schema::storedIndexSql(int key) const {
    const KeyDeclaration& k = m_declaration.keys[static_cast<std::size_t>(key)];
    std::string sql = k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quote(indexName(key)) + " ON " + quote(m_declaration.label) + " (";
    for (int p = 0; p < partCount(key); ++p) {
        if (p > 0) {
            sql += ", ";
        }
        sql += componentExpr(key, p);
    }
    sql += ")";
    if (const std::string cond = condition(key); !cond.empty()) {
        sql += " WHERE " + cond;
    }
    return sql;
}

std::string Schema::createIndexSql(std::string_view schema, int key) const {
    // SQLite keeps the statement from the index name on, without the schema prefix.
    const std::string stored = storedIndexSql(key);
    // The quoted index name comes ahead of the table and the columns, so the first match is the
    // right place for the prefix. SQLite takes the schema there and not after ON.
    const std::string name = quote(indexName(key));
    const std::size_t at = stored.find(name);
    return stored.substr(0, at) + quote(schema) + "." + stored.substr(at);
}

std::string Schema::dropIndexSql(std::string_view schema, int key) const {
    return "DROP INDEX IF EXISTS " + quote(schema) + "." + quote(indexName(key));
}

std::string Schema::table(std::string_view schema) const {
    return quote(schema) + "." + quote(m_declaration.label);
}

// Column 0 is the rowid, 1 the revision, field f is at 2 + f, and the folded copies follow the
// fields. A field that is not read is selected as NULL instead of being left out, so these numbers
// never shift.
std::string Schema::selectList(const std::vector<bool>& read) const {
    // An empty list means every field.
    auto reads = [&read](int f) { return read.empty() || read[static_cast<std::size_t>(f)]; };
    std::string sql = "rowid, ";
    sql += revisionColumn;
    for (int f = 0; f < fieldCount(); ++f) {
        sql += ", " + (reads(f) ? quote(m_declaration.fields[static_cast<std::size_t>(f)].label) : "NULL");
    }
    for (int f : m_foldedFields) {
        sql += ", " + (reads(f) ? quote(std::string(foldedPrefix) + m_declaration.fields[static_cast<std::size_t>(f)].label)
                                : "NULL");
    }
    return sql;
}

// The rowid comes last and settles records with equal components, so the order is total. DESC goes
// on every term, which makes backward the exact reverse of forward, and one index can be walked
// both ways.
std::string Schema::orderBy(int key, Direction direction) const {
    const char* dir = direction == Direction::Forward ? "" : " DESC";
    std::string sql = " ORDER BY ";
    if (key >= 0) {
        for (int p = 0; p < partCount(key); ++p) {
            sql += componentExpr(key, p) + dir + ", ";
        }
    }
    return sql + "rowid" + dir;
}

// Gives 0 or 1 and can stop at the first held record. The 0 is the case that noneHeld stands for
// in the selects.
std::string Schema::anyHeldSql(std::string_view schema) const {
    return "SELECT EXISTS (SELECT 1 FROM " + table(schema) + " WHERE " + std::string(heldColumn) + " <> '')";
}

// The first records of an order, or the last ones when going backward. The limit is the only
// parameter.
std::string Schema::selectStart(std::string_view schema, int key, Direction direction,
                                const std::vector<bool>& read, bool noneHeld) const {
    std::string sql =
        "SELECT " + selectList(read) + " FROM " + table(schema) + " WHERE " + savedCondition(noneHeld);
    if (key >= 0) {
        if (const std::string cond = condition(key); !cond.empty()) {
            sql += " AND " + cond;
        }
    }
    return sql + orderBy(key, direction) + " LIMIT ?";
}

// Goes on among the records with the same components, from a rowid on. Binds the components, the
// rowid and the limit. For the physical order there are no components, and the rowid alone gives
// the place.
std::string Schema::selectEqual(std::string_view schema, int key, Direction direction,
                                const std::vector<bool>& read, bool noneHeld) const {
    // The bound includes the given rowid, so a record still in its place is returned first.
    const char* bound = direction == Direction::Forward ? " >= ?" : " <= ?";
    std::string sql = "SELECT " + selectList(read) + " FROM " + table(schema) + " WHERE ";
    if (key >= 0) {
        for (int p = 0; p < partCount(key); ++p) {
            sql += componentExpr(key, p) + " = ? AND ";
        }
    }
    sql += std::string("rowid") + bound + " AND " + savedCondition(noneHeld);
    if (key >= 0) {
        if (const std::string cond = condition(key); !cond.empty()) {
            sql += " AND " + cond;
        }
    }
    // Every component is fixed here, so the rowid alone orders; naming the components again
    // would make SQLite sort a negated one itself.
    return sql + orderBy(-1, direction) + " LIMIT ?";
}

// Reads the components of one record as the index holds them, folded or negated, ready to bind in
// the other selects.
std::string Schema::selectKeyOf(std::string_view schema, int key) const {
    std::string sql = "SELECT ";
    for (int p = 0; p < partCount(key); ++p) {
        sql += (p > 0 ? ", " : "") + componentExpr(key, p);
    }
    return sql + " FROM " + table(schema) + " WHERE rowid = ?";
}

// Starts at the given components or after them, by `inclusive`. Without it all records with equal
// components are passed over; selectEqual is the one that reads among those. Binds the components,
// then the limit, and needs a real key.
std::string Schema::selectBeyond(std::string_view schema, int key, Direction direction, bool inclusive,
                                 const std::vector<bool>& read, bool noneHeld) const {
    const bool forward = direction == Direction::Forward;
    // One operator serves all components, even with mixed directions, because descending ones are
    // negated: going forward always means greater.
    const char* op = inclusive ? (forward ? " >= " : " <= ") : (forward ? " > " : " < ");
    std::string lhs;
    std::string rhs;
    for (int p = 0; p < partCount(key); ++p) {
        lhs += (p > 0 ? ", " : "") + componentExpr(key, p);
        rhs += p > 0 ? ", ?" : "?";
    }
    std::string sql = "SELECT " + selectList(read) + " FROM " + table(schema) + " WHERE ";
    sql += partCount(key) == 1 ? lhs + op + rhs : "(" + lhs + ")" + op + "(" + rhs + ")";
    sql += " AND " + savedCondition(noneHeld);
    if (const std::string cond = condition(key); !cond.empty()) {
        sql += " AND " + cond;
    }
    return sql + orderBy(key, direction) + " LIMIT ?";
}

// Builds a test for records whose stored values may not fit their declared fields. Text of 10, a
// byte, a decimal of 5 digits and one of 7 with two places give 't10 i0:255 i-99999:99999
// r10000000:100', followed by the four columns in that order. The connection must have the
// function fund_unfit. With no field read the result is empty, and callers must leave out the OR.
std::string Schema::mayNotFit(const std::vector<bool>& read) const {
    // One call tests many fields: as many tests in SQL cost the scan twice their time.
    // Each field is told as a letter and its bounds: "i" whole numbers from..to, "r" a REAL
    // of whole units below the limit, "t" text of at most that many characters.
    constexpr int fieldsPerCall = 60; // below SQLite's limit of arguments
    std::string sql;
    std::string fieldTests;
    std::string columns;
    int inCall = 0;
    // Closes the call being collected and joins it to earlier ones with OR: 61 fields make calls
    // of 60 and 1. When nothing is collected it adds nothing, so the last call below is harmless
    // after exactly 60.
    auto endCall = [&] {
        if (inCall > 0) {
            sql += (sql.empty() ? "" : " OR ") + std::string("fund_unfit('") + fieldTests + "'" + columns + ")";
        }
        fieldTests.clear();
        columns.clear();
        inCall = 0;
    };
    for (int f = 0; f < fieldCount(); ++f) {
        if (!read.empty() && !read[static_cast<std::size_t>(f)]) {
            continue;
        }
        const FieldDeclaration& declared = m_declaration.fields[static_cast<std::size_t>(f)];
        fieldTests += fieldTests.empty() ? "" : " ";
        switch (declared.type) {
        case FieldType::Text:
            fieldTests += "t" + std::to_string(declared.size);
            break;
        case FieldType::Byte:
            fieldTests += "i0:255";
            break;
        case FieldType::Date:
            fieldTests += "i0:9999999"; // seven digits of day numbers, which every date holds
            break;
        case FieldType::Decimal: {
            // The first number with too many digits: size 5 gives 100000, so whole numbers run
            // from -99999 to 99999.
            std::int64_t limit = 1;
            for (int digit = 0; digit < declared.size; ++digit) {
                limit *= 10;
            }
            fieldTests += declared.places == 0
                        ? "i" + std::to_string(1 - limit) + ":" + std::to_string(limit - 1)
                        : "r" + std::to_string(limit) + ":" + std::to_string(static_cast<std::int64_t>(scale(f)));
            break;
        }
        }
        columns += ", " + quote(declared.label);
        if (++inCall == fieldsPerCall) {
            endCall();
        }
    }
    endCall();
    return sql;
}

// Finds the records of a key's order whose field has a given value and lets SQLite sort the few
// that pass. It has no limit, so one run gives them all. Binds the components of the starting
// place unless it reads from the start, the rowid for AtOrBeyond, and last the value sought.
std::string Schema::selectSortedWhere(std::string_view schema, int key, Direction direction,
                                      const std::vector<bool>& read, bool noneHeld, int field,
                                      SortedFrom from) const {
    const bool forward = direction == Direction::Forward;
    // NOT INDEXED: walking the key's index would read every record in place of the few that pass
    std::string sql = "SELECT " + selectList(read) + " FROM " + table(schema) + " NOT INDEXED WHERE " +
                      savedCondition(noneHeld);
    if (const std::string cond = condition(key); !cond.empty()) {
        sql += " AND " + cond;
    }
    if (from != SortedFrom::Start) {
        std::string lhs;
        std::string rhs;
        for (int p = 0; p < partCount(key); ++p) {
            lhs += (p > 0 ? ", " : "") + componentExpr(key, p);
            rhs += p > 0 ? ", ?" : "?";
        }
        const bool inclusive = from == SortedFrom::AtOrBeyond;
        // With the rowid the start is one exact place, and that record is included. Beyond
        // compares the components alone and so passes every record that shares them.
        if (inclusive) {
            lhs += ", rowid";
            rhs += ", ?";
        }
        const char* op = inclusive ? (forward ? " >= " : " <= ") : (forward ? " > " : " < ");
        sql += " AND (" + lhs + ")" + op + "(" + rhs + ")";
    }
    // a value of another storage class that may read as the one asked for is among the unfit
    sql += " AND (" + quote(m_declaration.fields[static_cast<std::size_t>(field)].label) + " = ?";
    // The field compared must be tested for fit even when the caller does not read it. An empty
    // list already covers all fields and has to stay empty.
    std::vector<bool> tested = read;
    if (!tested.empty()) {
        tested[static_cast<std::size_t>(field)] = true;
    }
    if (const std::string unfit = mayNotFit(tested); !unfit.empty()) {
        sql += " OR " + unfit;
    }
    return sql + ")" + orderBy(key, direction);
}

// Counts the records ahead of a place in the key's order, so the third record gives 2. Binds the
// components, the rowid and the rowid once more. The last test keeps the record itself out even if
// the bound components differ from those it has stored.
std::string Schema::countBeforeSql(std::string_view schema, int key) const {
    std::string lhs;
    std::string rhs;
    for (int p = 0; p < partCount(key); ++p) {
        lhs += componentExpr(key, p) + ", ";
        rhs += "?, ";
    }
    std::string sql =
        "SELECT count(*) FROM " + table(schema) + " WHERE (" + lhs + "rowid) < (" + rhs + "?) AND rowid <> ?";
    if (const std::string cond = condition(key); !cond.empty()) {
        sql += " AND " + cond;
    }
    return sql;
}

std::string Schema::selectRowid(std::string_view schema, const std::vector<bool>& read) const {
    return "SELECT " + selectList(read) + " FROM " + table(schema) + " WHERE rowid = ?";
}

// Binds the fields, the folded copies in slot order and the held mark: three fields and one copy
// make the mark the fifth parameter. The revision starts at 1, and the identity is left out so
// that SQLite assigns it.
std::string Schema::insertSql(std::string_view schema) const {
    std::string columns;
    std::string values;
    for (const FieldDeclaration& field : m_declaration.fields) {
        columns += quote(field.label) + ", ";
        values += "?, ";
    }
    for (int f : m_foldedFields) {
        columns +=
            quote(std::string(foldedPrefix) + m_declaration.fields[static_cast<std::size_t>(f)].label) + ", ";
        values += "?, ";
    }
    return "INSERT INTO " + table(schema) + " (" + columns + std::string(revisionColumn) + ", " +
           std::string(heldColumn) + ") VALUES (" + values + "1, ?)";
}

std::string Schema::updateSql(std::string_view schema, bool watched) const {
    std::vector<int> all(m_declaration.fields.size());
    for (std::size_t f = 0; f < all.size(); ++f) {
        all[f] = static_cast<int>(f);
    }
    std::string sql = updateFieldsSql(schema, all, watched);
    // a rewrite is a save: a record added unsaved is saved by it
    const std::string set = std::string(revisionColumn) + " + 1";
    // Inserted right behind the revision's increment, ahead of WHERE. The added text has no
    // parameter, so the binding order stays that of updateFieldsSql.
    return sql.insert(sql.find(set) + set.size(), ", " + std::string(heldColumn) + " = ''");
}

// Binds the fields in the order given, their folded copies in slot order, the rowid and, when
// watched, the revision. For fields 4 and 1, both folded, that is 4, 1, copy of 1, copy of 4,
// rowid.
std::string Schema::updateFieldsSql(std::string_view schema, const std::vector<int>& fields, bool watched,
                                    bool returning) const {
    std::string sql = "UPDATE " + table(schema) + " SET ";
    for (int f : fields) {
        sql += quote(m_declaration.fields[static_cast<std::size_t>(f)].label) + " = ?, ";
    }
    for (int f : m_foldedFields) {
        // The copy must change together with its text, or case-blind keys would go on finding the
        // record under the old value.
        if (std::find(fields.begin(), fields.end(), f) != fields.end()) {
            sql += quote(std::string(foldedPrefix) + m_declaration.fields[static_cast<std::size_t>(f)].label) +
                   " = ?, ";
        }
    }
    sql += std::string(revisionColumn) + " = " + std::string(revisionColumn) + " + 1 WHERE rowid = ?";
    // Every update raises the revision, so if another one came first no row matches, and the
    // caller sees zero changes instead of overwriting it.
    if (watched) {
        sql += " AND " + std::string(revisionColumn) + " = ?";
    }
    // RETURNING costs SQLite a table of results per run of the statement
    return returning ? sql + " RETURNING " + std::string(revisionColumn) : sql;
}

std::string Schema::deleteSql(std::string_view schema) const {
    return "DELETE FROM " + table(schema) + " WHERE rowid = ?";
}

std::string Schema::countSql(std::string_view schema) const {
    return "SELECT count(*) FROM " + table(schema);
}

// A folded or negated component does not count: the index then holds another value than the column
// itself, and the query would have to visit the row.
bool Schema::indexHolds(int index, int field) const {
    for (int p = 0; p < partCount(index); ++p) {
        if (m_declaration.keys[static_cast<std::size_t>(index)].parts[static_cast<std::size_t>(p)].field == field &&
            !componentFolded(index, p) && !componentNegated(index, p)) {
            return true;
        }
    }
    return false;
}

// Looks for an index that holds every column the sum reads. For an optional key these include all
// of its parts, as its condition tests them: summing field 3 over an optional key on field 1 needs
// an index with both 3 and 1 in plain form.
bool Schema::someIndexCoversSum(int field, int key) const {
    for (int index = 0; index < keyCount(); ++index) {
        // the field among the parts also makes `field <> 0` imply the index's own condition
        bool covers = indexHolds(index, field);
        for (const KeyPart& part : m_declaration.keys[static_cast<std::size_t>(key)].parts) {
            covers = covers && (!m_declaration.keys[static_cast<std::size_t>(key)].optional ||
                                indexHolds(index, part.field));
        }
        if (covers) {
            return true;
        }
    }
    return false;
}

std::string Schema::sumSql(std::string_view schema, int field, int key) const {
    const std::string column = quote(m_declaration.fields[static_cast<std::size_t>(field)].label);
    std::string term = column;
    if (storedType(field) == StoredType::Real) {
        // Summed as whole units so the total is exact.
        term = "CAST(round(" + column + " * " + std::to_string(static_cast<std::int64_t>(scale(field))) +
               ") AS INTEGER)";
    }
    std::string sql = "SELECT coalesce(sum(" + term + "), 0) FROM " + table(schema);
    std::string where = condition(key);
    bool covered = false;
    // If the field is one of the key's own components, the plain condition is enough and the
    // choice of index is left to SQLite.
    for (const KeyPart& part : m_declaration.keys[static_cast<std::size_t>(key)].parts) {
        covered = covered || part.field == field;
    }
    if (!covered) {
        if (someIndexCoversSum(field, key)) {
            // zeros add nothing, and leaving them out lets another key's index hold every
            // column the sum reads: a scan of that index alone
            where = column + " <> 0" + (where.empty() ? "" : " AND " + where);
        } else {
            // the key's index would be read and every row looked up besides: one pass over
            // the table with the key's condition is an order of magnitude faster on a large file
            sql += " NOT INDEXED";
        }
    }
    if (!where.empty()) {
        sql += " WHERE " + where;
    }
    return sql;
}

// Changes no row, as WHERE 0 is never true, yet SQLite takes the write lock for any UPDATE. The
// lock lasts only inside an open transaction; without one it ends with the statement.
std::string Schema::lockSql(std::string_view schema) const {
    return "UPDATE " + table(schema) + " SET " + std::string(revisionColumn) + " = " +
           std::string(revisionColumn) + " WHERE 0";
}

// Recomputes the folded columns of every record from their text and leaves the revisions alone.
// The connection must have the function fund_fold. Without folded columns the text is empty and
// there is nothing to run.
std::string Schema::refoldSql(std::string_view schema) const {
    if (m_foldedFields.empty()) {
        return {};
    }
    std::string sql = "UPDATE " + table(schema) + " SET ";
    for (std::size_t i = 0; i < m_foldedFields.size(); ++i) {
        const std::string& label = m_declaration.fields[static_cast<std::size_t>(m_foldedFields[i])].label;
        sql += (i > 0 ? ", " : "") + quote(std::string(foldedPrefix) + label) + " = fund_fold(" +
               quote(label) + ")";
    }
    return sql;
}

} // namespace fund::driver

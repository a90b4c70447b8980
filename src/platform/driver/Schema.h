#pragma once

// The SQL a FileDeclaration stands for: the table with its hidden columns, the key indexes and
// the queries of every order. Identifiers become SQL text only here, and only after they
// were checked to be plain names; values are always bound.

#include "platform/driver/FileDeclaration.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fund::driver {

enum class StoredType { Text, Integer, Real };

enum class Direction { Forward, Backward };

// One key component in the form its index compares it (folded text, negated number...).
// A hand-edited file may hold a value of another kind than the field's: then `type` is the
// kind stored, or `held` says it is a NULL or a blob (its bytes in `text`).
struct KeyValue {
    enum class Held : unsigned char { Typed, Null, Blob };
    StoredType type = StoredType::Integer;
    Held held = Held::Typed;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;

    friend bool operator==(const KeyValue&, const KeyValue&) = default;
};

class Schema {
public:
    explicit Schema(const FileDeclaration& declaration);

    const FileDeclaration& declaration() const { return m_declaration; }
    // Empty when the declaration can be stored, else the reason it cannot.
    const std::string& problem() const { return m_problem; }
    bool valid() const { return m_problem.empty(); }

    int fieldCount() const { return static_cast<int>(m_declaration.fields.size()); }
    int keyCount() const { return static_cast<int>(m_declaration.keys.size()); }
    StoredType storedType(int field) const;
    // Place of a field's folded copy among the folded columns, -1 when it has none.
    int foldedSlot(int field) const;
    const std::vector<int>& foldedFields() const { return m_foldedFields; }
    // What a key component is compared as, and whether the field value is negated for it.
    StoredType componentType(int key, int part) const;
    bool componentFolded(int key, int part) const;
    bool componentNegated(int key, int part) const;
    int partCount(int key) const;
    bool isUnique(int key) const;
    // 10^places of a Decimal stored as REAL (1 for the rest).
    double scale(int field) const;

    std::string indexName(int key) const;
    // Columns as they must be declared: name and type, in order.
    std::vector<std::pair<std::string, std::string>> expectedColumns() const;
    // The columns of a file made before records had their own identity and hold mark; such a
    // file is upgraded on open by upgradeSql(), keeping every row, its rowid, keys and values.
    std::vector<std::pair<std::string, std::string>> olderColumns() const;
    std::vector<std::string> upgradeSql(std::string_view schema) const;
    // The numbers handed out per field, so that none is handed out twice (see File::nextNumber).
    std::string numbersTableSql(std::string_view schema) const;
    // Parameter: the lowest acceptable number. Returns the number taken.
    std::string nextNumberSql(std::string_view schema, int field) const;
    std::string highestSql(std::string_view schema, int field) const;
    // Parameter: a number to count as handed out.
    std::string keepNumberSql(std::string_view schema, int field) const;
    // The owners of records added unsaved; deleting one owner's records (parameter: owner).
    std::string heldOwnersSql(std::string_view schema) const;
    std::string deleteHeldSql(std::string_view schema) const;
    // The small index that finds records added unsaved.
    std::string heldIndexSql(std::string_view schema) const;
    std::string createTableSql(std::string_view schema) const;
    std::string createIndexSql(std::string_view schema, int key) const;
    // The index statement as SQLite keeps it in its schema table.
    std::string storedIndexSql(int key) const;
    std::string dropIndexSql(std::string_view schema, int key) const;

    // Every select returns: rowid, _rev, the fields in order, the folded columns. The ordered
    // ones leave out records added unsaved (another window's open form); by rowid finds all.
    // `key` -1 is physical order. Parameters: start (limit); equal (components, rowid bound,
    // limit); beyond (components, limit), inclusive: the components' own records too; rowid (rowid).
    // `read`, when not empty, flags the fields read; the others (with their folded copies)
    // come back as NULL, neither decoded nor copied. `noneHeld`: the caller has found in the
    // same read transaction that no record is held (anyHeldSql), so the test of every record
    // for it is left out.
    std::string selectStart(std::string_view schema, int key, Direction direction,
                            const std::vector<bool>& read = {}, bool noneHeld = false) const;
    std::string selectEqual(std::string_view schema, int key, Direction direction,
                            const std::vector<bool>& read = {}, bool noneHeld = false) const;
    // The components of `key` as its index holds them, of the record of rowid ?.
    std::string selectKeyOf(std::string_view schema, int key) const;
    std::string selectBeyond(std::string_view schema, int key, Direction direction, bool inclusive = false,
                             const std::vector<bool>& read = {}, bool noneHeld = false) const;
    // `key`'s records in its order by one pass over the table that SQLite sorts itself (see
    // File::setKeyOrderWhere): those whose whole-number `field` holds the last parameter,
    // and every one `field` or a field of `read` (all when empty) of which may hold a value
    // its layout cannot, so that none the read checks refuse is passed over. `from` Start:
    // the order's start; AtOrBeyond: from the components and rowid bound given first,
    // inclusive; Beyond: past the components given.
    enum class SortedFrom { Start, AtOrBeyond, Beyond };
    std::string selectSortedWhere(std::string_view schema, int key, Direction direction,
                                  const std::vector<bool>& read, bool noneHeld, int field, SortedFrom from) const;
    // One row, 1 when some record is held (added unsaved), else 0; through the held index.
    std::string anyHeldSql(std::string_view schema) const;
    std::string selectRowid(std::string_view schema, const std::vector<bool>& read = {}) const;

    // Parameters: fields, folded columns, then for an insert its hold owner ('' when saved),
    // for an update rowid [, revision].
    std::string insertSql(std::string_view schema) const;
    std::string updateSql(std::string_view schema, bool watched) const;
    // The same for `fields` only (with their folded copies); the other columns stay, and a
    // record added unsaved stays unsaved.
    // Without `returning` it gives back nothing: the caller knows the new revision.
    std::string updateFieldsSql(std::string_view schema, const std::vector<int>& fields, bool watched,
                                bool returning = true) const;
    std::string deleteSql(std::string_view schema) const;
    std::string countSql(std::string_view schema) const;
    std::string sumSql(std::string_view schema, int field, int key) const;
    // Parameters: components, rowid, rowid to leave out. How many records of the key lie
    // before the given place.
    std::string countBeforeSql(std::string_view schema, int key) const;
    // A statement that writes nothing but takes the file's write lock.
    std::string lockSql(std::string_view schema) const;
    // Recomputes every folded column with the connection's fold function.
    std::string refoldSql(std::string_view schema) const;

    static bool isPlainName(std::string_view name);
    static std::string quote(std::string_view name);

private:
    std::string table(std::string_view schema) const;
    std::string selectList(const std::vector<bool>& read = {}) const;
    std::string componentExpr(int key, int part) const;
    std::string orderBy(int key, Direction direction) const;
    // True where a stored value of the fields of `read` (all when empty) may be one its
    // layout cannot hold: a superset of what a read refuses (any value of another storage
    // class, a number beyond its digits or byte, a text too long or not Windows-1251), by
    // the function of registerSortedReadFunction.
    std::string mayNotFit(const std::vector<bool>& read) const;
    // "(A <> 0 OR B <> '')" for an optional key, empty otherwise.
    std::string condition(int key) const;
    // Whether the index of `index` holds `field`'s own column (not folded, not negated).
    bool indexHolds(int index, int field) const;
    // Whether one index holds `field` and every column of `key`'s condition.
    bool someIndexCoversSum(int field, int key) const;
    std::string check() const;

    const FileDeclaration& m_declaration;
    std::vector<int> m_foldedFields;
    std::vector<int> m_foldedSlot;
    std::string m_problem;
};

} // namespace fund::driver

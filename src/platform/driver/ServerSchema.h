#pragma once

// The SQL of one data file as a table of a PostgreSQL schema: the same columns, keys and
// queries as the SQLite file (see Schema), in the server's dialect. Text compares byte by
// byte (COLLATE "C"), as in SQLite; every key index ends in the identity, so a page read in
// key order is one keyset query. Identifiers are checked plain names; values are parameters
// ($1, $2 ...), never text.

#include "platform/driver/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace fund::driver {

class ServerSchema {
public:
    ServerSchema(const Schema& schema, std::string schemaName);

    const Schema& schema() const { return m_schema; }
    const std::string& label() const { return m_schema.declaration().label; }
    std::string table() const; // "fund"."Base"

    // name and type as pg_catalog names them (format_type)
    std::vector<std::pair<std::string, std::string>> expectedColumns() const;
    // CREATE TABLE, its keys, the held index and the trigger that tells listeners of changes.
    std::vector<std::string> createSql() const;
    std::string createIndexSql(int key) const;
    std::string dropIndexSql(int key) const;
    // The index of the records added unsaved, and the trigger that tells listeners of changes.
    std::string heldIndexName() const;
    std::string createHeldIndexSql() const;
    std::string dropHeldIndexSql() const;
    static constexpr const char* triggerName = "fund_changed";
    std::string createTriggerSql() const;
    std::string dropTriggerSql() const;
    // An index as the server shows it (pg_get_indexdef) from USING on: its method, columns and
    // condition; for the keys (in key order) and then the held index. Compare with
    // sameIndexText.
    std::vector<std::string> expectedIndexBodies() const;
    static bool sameIndexText(std::string_view shown, std::string_view expected);
    std::vector<std::string> indexNames() const; // the keys' and the held index

    // Every select returns: _id, _rev, the fields (read) in order, the folded columns; ordered ones
    // only saved records. Start: ($1 limit). From: components, identity bound, limit, the
    // bound inclusive. By identity: ($1).
    // `read` (empty: all) names the fields a page needs; the others are left out, so a partial
    // scan carries and converts only what it uses.
    std::string selectStart(int key, Direction direction, const std::vector<bool>& read = {}) const;
    std::string selectFrom(int key, Direction direction, const std::vector<bool>& read = {}) const;
    std::string selectIdentity() const;
    // Parameters: fields, folded, hold owner. Returns the identity; none on a duplicate key.
    std::string insertSql() const;
    // Parameters: fields (with their folded copies), identity [, revision]. Returns _rev;
    // with `before`, first the record as it was, as a select returns it, and _rev last: an
    // observed write costs one round trip.
    std::string updateSql(const std::vector<int>& fields, bool watched, bool save, bool before = false) const;
    // Parameters: the `match` fields. Takes one from `field` of the first record, by identity,
    // that matches and has one; its row lock is the only lock taken. Returns the row as written.
    std::string takeOneSql(int field, const std::vector<int>& match) const;
    std::string deleteSql() const;
    std::string countSql() const;
    std::string sumSql(int field, int key) const;
    std::string countBeforeSql(int key) const;
    std::string highestSql(int field) const;
    // Parameters: file, field, lowest acceptable. Returns the number.
    std::string nextNumberSql(int field) const;
    // Parameters: file, field, number.
    std::string keepNumberSql() const;
    std::string heldOwnersSql() const;
    std::string deleteHeldSql() const;
    // For rebuilding the folded copies: identity and the folded fields; the update of one row.
    std::string selectFoldSources() const;
    std::string updateFoldedSql() const;
    // The schema-wide objects: the numbers table and the function the triggers call.
    static std::vector<std::string> schemaObjectsSql(const std::string& schemaName);
    // The channel LISTEN/NOTIFY use for a schema.
    static std::string channel(const std::string& schemaName);

private:
    std::string quotedSchema() const;
    // `alias`: every column taken from that name of the table.
    std::string selectList(const std::string& alias = {}, const std::vector<bool>& read = {}) const;
    std::string component(int key, int part) const;
    std::string condition(int key) const;
    std::string orderBy(int key, Direction direction) const;
    std::string fieldName(int field) const;
    std::string indexBody(int key) const;
    std::string foldedName(int field) const;

    const Schema& m_schema;
    std::string m_schemaName;
};

} // namespace fund::driver

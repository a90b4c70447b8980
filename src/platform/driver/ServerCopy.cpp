/*
 * Copies the records of a set of files between a directory of SQLite files and a PostgreSQL
 * schema, in either direction. Towards the server, each file is read whole into Rows as text and
 * inserted in batches; from the server, the files are opened or created first, then filled row by
 * row from one snapshot. The receiving side writes within one transaction, and the first reported
 * failure rolls it back and clears the summary. Besides the records, the highest identity and the
 * rows of _numbers go across. The same checksum SQL runs on both sides before a file counts as
 * copied, and a target that holds records is refused unless replace is set.
 */
#include "platform/driver/ServerCopy.h"

#include "platform/driver/Connection.h"
#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/File.h"
#include "platform/driver/FileImpl.h"
#include "platform/driver/Schema.h"
#include "platform/driver/ServerConnection.h"
#include "platform/driver/ServerSchema.h"
#include "platform/driver/ServerSetup.h"

#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace fund::driver {
namespace {

// Every stored column of a file, the identity first, as both sides name them.
std::vector<std::string> columnsOf(const Schema& schema) {
    std::vector<std::string> columns;
    for (const auto& [name, type] : schema.expectedColumns()) {
        columns.push_back(name);
    }
    return columns;
}

// The quoted names in columnsOf() order, for SELECT and INSERT alike. Values travel by position,
// so both statements must take their list from here.
std::string columnList(const Schema& schema) {
    std::string list;
    for (const std::string& column : columnsOf(schema)) {
        list += (list.empty() ? "" : ", ") + Schema::quote(column);
    }
    return list;
}

// count(*) and the sum of every numeric field (decimals in their units), the same SQL on both.
std::string checksumSql(const Schema& schema, const std::string& table) {
    // An aggregate without GROUP BY gives exactly one row even for an empty table. There sum() is
    // null, and coalesce turns it into 0 so that both databases print the same text.
    std::string sql = "SELECT count(*)";
    for (int f = 0; f < schema.fieldCount(); ++f) {
        const std::string column =
            Schema::quote(schema.declaration().fields[static_cast<std::size_t>(f)].label);
        switch (schema.storedType(f)) {
        case StoredType::Integer:
            sql += ", coalesce(sum(" + column + "), 0)";
            break;
        case StoredType::Real:
            // Rounding to whole units before summing makes the result independent of the order of
            // the rows and of how each database prints a double. With a scale of 100, 12.34 and
            // 0.10 count as 1234 and 10, together 1244.
            sql += ", coalesce(sum(CAST(round(" + column + " * " +
                   std::to_string(static_cast<std::int64_t>(schema.scale(f))) + ") AS BIGINT)), 0)";
            break;
        // Text adds nothing to the sum, so the checksum speaks for the row count and the numbers
        // only.
        case StoredType::Text:
            break;
        }
    }
    return sql + " FROM " + table;
}

// Seventeen significant digits are enough to get the same double back from its text: 0.1 becomes
// 0.10000000000000001. The longest such text, with sign and exponent, fits well within the buffer.
std::string real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// One file's rows as text, the columns in columnsOf() order.
struct Rows {
    // Kept as text because ServerConnection::run takes its parameters as text.
    std::vector<std::vector<std::string>> values;
    std::int64_t sequence = 0;                                // the highest identity ever handed out
    std::vector<std::pair<std::string, std::string>> numbers; // field, last
    // Stays empty for a missing file, which copyToServer takes to mean that there is nothing to
    // compare.
    std::string checksum;
};

// The current row's columns, each followed by a space, so a count of 3 and a sum of 1244 give "3
// 1244 ". The overload for libpq must build the same form, since the two strings are compared
// directly; the messages about a failed comparison also count on the trailing space.
std::string joined(sqlite3_stmt* stmt) {
    std::string out;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        out += std::string(text != nullptr ? text : "") + " ";
    }
    return out;
}

// Reads row 0 without asking whether there is one, which holds for the one-row result of
// checksumSql.
std::string joined(const pg_result* result) {
    std::string out;
    for (int c = 0; c < PQnfields(result); ++c) {
        out += std::string(PQgetvalue(result, 0, c)) + " ";
    }
    return out;
}

// --- the SQLite side

class FilesSide {
public:
    explicit FilesSide(const std::filesystem::path& directory) : m_connection(directory) {}

    // A directory whose settings name a server has no files of its own to copy.
    bool onFiles() const { return !m_connection.onServer(); }

    Connection& connection() { return m_connection; }
    sqlite3* db() { return m_connection.impl().db; }

    // Describes the connection's last error, so it has to be called before another call on the
    // connection replaces it. The driver's own text follows in brackets when there is one.
    std::string failure(const std::string& label) {
        const ErrorState& e = m_connection.error();
        return label + ": " + e.text + (e.driverText.empty() ? "" : " (" + e.driverText + ")");
    }

    // False with `error` set; `rows` empty for a missing file.
    bool read(const FileDeclaration& declaration, Rows& rows, std::string& error) {
        GenericRecord record(declaration);
        File file(m_connection, declaration, record);
        file.open(0x40);
        // A missing file counts as an empty one: the caller gets no rows, a sequence of 0 and no
        // checksum, and goes on to empty the server's table.
        if (m_connection.errorCode() == FileNotFound) {
            return true;
        }
        if (!m_connection.error().ok()) {
            error = failure(declaration.label);
            return false;
        }
        const Schema schema(declaration);
        const std::string table = Schema::quote(file.impl().alias) + "." + Schema::quote(declaration.label);
        const std::vector<std::string> columns = columnsOf(schema);
        // The types must line up with columns by index. The identity is put first by hand and
        // skipped in the loop, which relies on columnsOf() naming it first.
        std::vector<StoredType> types = {StoredType::Integer};
        for (const auto& [name, type] : schema.expectedColumns()) {
            if (name != "_id") {
                types.push_back(type == "TEXT"   ? StoredType::Text
                                : type == "REAL" ? StoredType::Real
                                                 : StoredType::Integer);
            }
        }
        Statement select(db(), "SELECT " + columnList(schema) + " FROM " + table + " ORDER BY \"_id\"");
        while (select.step() == SQLITE_ROW) {
            std::vector<std::string> row;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const int column = static_cast<int>(c);
                if (types[c] == StoredType::Real) {
                    // Fetched as a double and printed by real(), because SQLite's own conversion
                    // to text may drop the last digits.
                    row.push_back(real(sqlite3_column_double(select.handle(), column)));
                } else {
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), column));
                    // A null comes back as a null pointer, from which no std::string may be built;
                    // it is passed on as empty text.
                    row.emplace_back(text != nullptr ? text : "");
                }
            }
            rows.values.push_back(std::move(row));
        }
        // SQLite keeps this table only in a database with an AUTOINCREMENT table, and adds a row
        // for a table at its first insert. Without either, the sequence stays 0 and copyToServer
        // goes by the highest identity among the rows.
        Statement sequence(db(), "SELECT seq FROM " + Schema::quote(file.impl().alias) +
                                     ".sqlite_sequence WHERE name = ?");
        sequence.bind(1, std::string_view(declaration.label));
        if (sequence.prepared() == SQLITE_OK && sequence.step() == SQLITE_ROW) {
            rows.sequence = sqlite3_column_int64(sequence.handle(), 0);
        }
        Statement numbers(db(), "SELECT \"field\", \"last\" FROM " + Schema::quote(file.impl().alias) +
                                    ".\"_numbers\"");
        // Where the file has no _numbers table the statement does not prepare, and the loop ends
        // before its first step.
        while (numbers.prepared() == SQLITE_OK && numbers.step() == SQLITE_ROW) {
            rows.numbers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(numbers.handle(), 0)),
                                      std::to_string(sqlite3_column_int64(numbers.handle(), 1)));
        }
        Statement sums(db(), checksumSql(schema, table));
        if (sums.step() == SQLITE_ROW) {
            rows.checksum = joined(sums.handle());
        }
        return true;
    }

private:
    Connection m_connection;
};

// --- the server side

std::string serverProblem(const ServerConnection& connection) {
    // Prefers the server's own words and falls back on the driver's general text.
    return connection.error.driverText.empty() ? connection.error.text : connection.error.driverText;
}

// An empty string stands for a failed query. A real checksum holds at least the row count, so the
// two cannot be equal.
std::string serverChecksum(ServerConnection& connection, const Schema& schema, const std::string& table) {
    ServerResult result = connection.run(checksumSql(schema, table), {});
    return result ? joined(result.get()) : std::string();
}

} // namespace

CopyResult copyToServer(const std::filesystem::path& directory, const ServerAddress& address,
                        std::span<const FileDeclaration* const> files, bool replace) {
    CopyResult result;
    // The setup comes before the BEGIN below, so the later ROLLBACK does not take it back.
    if (std::string problem = setUpServer(address, files, {}); !problem.empty()) {
        result.error = problem;
        return result;
    }
    FilesSide source(directory);
    if (!source.onFiles()) {
        result.error = directory.string() + " has a fund.ini: its data are on a server already";
        return result;
    }
    ServerConnection target(directory, address);
    if (!target.connected() || !target.exec("BEGIN")) {
        result.error = serverProblem(target);
        return result;
    }
    // The message is taken by value, so serverProblem(target) has been copied before ROLLBACK runs
    // and can change the connection's error. The summary is cleared because the files it lists are
    // rolled back too.
    auto fail = [&](std::string error) {
        target.exec("ROLLBACK");
        result.error = std::move(error);
        result.summary.clear();
        return result;
    };
    for (const FileDeclaration* declaration : files) {
        Rows rows;
        std::string error;
        if (!source.read(*declaration, rows, error)) {
            return fail(error);
        }
        const Schema schema(*declaration);
        const ServerSchema sql(schema, address.schema);
        const std::string table = sql.table();
        const std::string names[] = {declaration->label};
        ServerResult held = target.run("SELECT count(*) FROM " + table, {});
        if (!held) {
            return fail(serverProblem(target));
        }
        // With replace set, the count no longer matters and the old rows are removed below.
        if (std::string(PQgetvalue(held.get(), 0, 0)) != "0" && !replace) {
            return fail(declaration->label + " on the server already holds records: nothing was copied "
                                             "(copy over them with --replace)");
        }
        // Both statements go to the server in one exec. TRUNCATE obeys the transaction in
        // PostgreSQL, so a rollback brings the old rows back.
        std::string empty = "LOCK TABLE ";
        empty.append(table).append(" IN EXCLUSIVE MODE; TRUNCATE ").append(table);
        // The server has one _numbers table for the whole schema, hence the condition on the
        // file's label.
        if (!target.exec(empty) ||
            !target.run("DELETE FROM " + Schema::quote(address.schema) + ".\"_numbers\" WHERE \"file\" = $1",
                        names)) {
            return fail(serverProblem(target));
        }
        const std::vector<std::string> columns = columnsOf(schema);
        // PostgreSQL takes at most 65535 parameters in a statement, so 200 rows leave room for 327
        // columns. Full batches share the same SQL text and thus one prepared statement: 450 rows
        // make batches of 200, 200 and 50, which need two.
        constexpr std::size_t batch = 200;
        for (std::size_t start = 0; start < rows.values.size(); start += batch) {
            const std::size_t end = std::min(rows.values.size(), start + batch);
            std::string insert = "INSERT INTO " + table + " (" + columnList(schema) + ") VALUES ";
            std::vector<std::string> parameters;
            for (std::size_t r = start; r < end; ++r) {
                insert += r > start ? ", (" : "(";
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    parameters.push_back(rows.values[r][c]);
                    // The size after the push is the parameter's number, counted from 1 across the
                    // whole batch. With three columns the second row becomes ($4, $5, $6).
                    insert += (c > 0 ? ", $" : "$") + std::to_string(parameters.size());
                }
                insert += ")";
            }
            if (!target.run(insert, parameters)) {
                return fail(declaration->label + ": " + serverProblem(target));
            }
        }
        // the identities the files ever handed out stay used on the server
        const std::string highest[] = {std::to_string(rows.sequence), table};
        // Rows inserted with their own _id do not move the sequence, so it is set by hand. The
        // final false makes the next identity exactly the value given: with a sequence of 120 and
        // a highest _id of 118 it is 121. For an empty table it is 1, as the added 1 keeps the
        // value off 0, which a sequence starting at 1 refuses.
        if (!target.run("SELECT setval(pg_get_serial_sequence($2, '_id'), greatest($1::bigint, (SELECT "
                        "coalesce(max(\"_id\"), 0) FROM " +
                            table + ")) + 1, false)",
                        highest)) {
            return fail(serverProblem(target));
        }
        for (const auto& [field, last] : rows.numbers) {
            const std::string values[] = {declaration->label, field, last};
            if (!target.run("INSERT INTO " + Schema::quote(address.schema) +
                                ".\"_numbers\" (\"file\", \"field\", \"last\") VALUES ($1, $2, $3)",
                            values)) {
                return fail(serverProblem(target));
            }
        }
        // Runs within the open transaction and therefore sees the rows just inserted, before
        // anyone else can.
        const std::string copied = serverChecksum(target, schema, table);
        if (!rows.checksum.empty() && copied != rows.checksum) {
            return fail(declaration->label + ": the copy does not add up (" + copied + "against " +
                        rows.checksum + "): nothing was copied");
        }
        result.summary += declaration->label + ": " + std::to_string(rows.values.size()) + " records\n";
    }
    if (!target.exec("COMMIT")) {
        return fail(serverProblem(target));
    }
    return result;
}

CopyResult copyFromServer(const ServerAddress& address, const std::filesystem::path& directory,
                          std::span<const FileDeclaration* const> files, bool replace) {
    CopyResult result;
    ServerConnection source(directory, address);
    // Repeatable read gives the table queries below one snapshot, so the rows fetched and the
    // checksum taken later agree even while other workstations go on writing.
    if (!source.connected() || !source.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
        result.error = serverProblem(source);
        return result;
    }
    FilesSide target(directory);
    if (!target.onFiles()) {
        result.error = directory.string() + " has a fund.ini: copy into a directory of files";
        return result;
    }
    Connection& connection = target.connection();
    // Each File is given a reference to its record, so the records are declared first and
    // destroyed last. The pointers keep their addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<GenericRecord>> records;
    std::vector<std::unique_ptr<File>> opened;
    // Every file is opened and checked before any is changed, so a refusal at the last one leaves
    // the records of the others as they were. A missing file is created here, ahead of the
    // transaction, and remains after a rollback.
    for (const FileDeclaration* declaration : files) {
        records.push_back(std::make_unique<GenericRecord>(*declaration));
        opened.push_back(std::make_unique<File>(connection, *declaration, *records.back()));
        File& file = *opened.back();
        file.open();
        if (connection.errorCode() == FileNotFound) {
            file.create();
            if (connection.error().ok()) {
                file.open();
            }
        }
        if (!connection.error().ok()) {
            result.error = target.failure(declaration->label);
            return result;
        }
        if (file.records() > 0 && !replace) {
            result.error = declaration->label + " in " + directory.string() +
                           " already holds records: nothing was copied (copy over them with --replace)";
            return result;
        }
    }
    sqlite3* db = target.db();
    // IMMEDIATE takes the write lock at once, so another writer makes the copy fail here and not
    // halfway through.
    if (connection.impl().exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        result.error = sqlite3_errmsg(db);
        return result;
    }
    // As in copyToServer, the message is copied into the parameter before ROLLBACK can replace
    // SQLite's last error.
    auto fail = [&](std::string error) {
        connection.impl().exec("ROLLBACK");
        result.error = std::move(error);
        result.summary.clear();
        return result;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileDeclaration& declaration = *files[i];
        const Schema schema(declaration);
        const std::string alias = Schema::quote(opened[i]->impl().alias);
        const std::string table = alias + "." + Schema::quote(declaration.label);
        const ServerSchema sql(schema, address.schema);
        ServerResult rows =
            source.run("SELECT " + columnList(schema) + " FROM " + sql.table() + " ORDER BY \"_id\"", {});
        if (!rows) {
            return fail(serverProblem(source));
        }
        // Each file has a _numbers table of its own, so it is emptied whole. DELETE leaves the
        // entry in sqlite_sequence alone, and identities used before stay used.
        std::string empty = "DELETE FROM ";
        empty.append(table).append("; DELETE FROM ").append(alias).append(".\"_numbers\"");
        if (connection.impl().exec(empty) != SQLITE_OK) {
            return fail(sqlite3_errmsg(db));
        }
        const std::vector<std::string> columns = columnsOf(schema);
        std::string placeholders;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            placeholders += c > 0 ? ", ?" : "?";
        }
        // Here the identity's type comes from the schema like the others; being neither TEXT nor
        // REAL, it is bound as an integer.
        std::vector<StoredType> types;
        for (const auto& [name, type] : schema.expectedColumns()) {
            types.push_back(type == "TEXT"   ? StoredType::Text
                            : type == "REAL" ? StoredType::Real
                                             : StoredType::Integer);
        }
        std::string insertSql = "INSERT INTO ";
        insertSql.append(table).append(" (").append(columnList(schema)).append(") VALUES (");
        insertSql.append(placeholders).append(")");
        Statement insert(db, insertSql);
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const char* value = PQgetvalue(rows.get(), r, static_cast<int>(c));
                const int index = static_cast<int>(c) + 1;
                switch (types[c]) {
                case StoredType::Integer:
                    // std::stoll throws on text without digits, and PQgetvalue gives a null as an
                    // empty string, so integer columns are expected to hold no nulls.
                    insert.bind(index, static_cast<std::int64_t>(std::stoll(value)));
                    break;
                case StoredType::Real:
                    insert.bind(index, std::strtod(value, nullptr));
                    break;
                case StoredType::Text:
                    // The view points into the memory of rows, which lives until after the step
                    // that uses it.
                    insert.bind(index, std::string_view(value));
                    break;
                }
            }
            if (insert.step() != SQLITE_DONE) {
                // Ends the statement before the rollback. The reset keeps the error of the failed
                // step, so sqlite3_errmsg still describes it.
                insert.reset();
                return fail(declaration.label + ": " + sqlite3_errmsg(db));
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
        // the identities the server ever handed out stay used in the file
        const std::string qualified[] = {sql.table()};
        ServerResult used = source.run(
            "SELECT pg_sequence_last_value(pg_get_serial_sequence($1, '_id')::regclass)", qualified);
        // The function gives null for a sequence from which nothing has been drawn yet; the file's
        // own entry then stands.
        if (used && PQntuples(used.get()) > 0 && !PQgetisnull(used.get(), 0, 0)) {
            const auto last = static_cast<std::int64_t>(std::stoll(PQgetvalue(used.get(), 0, 0)));
            // The inserts have already raised seq to the highest _id copied. If that is 118 and
            // the server's last value is 120, seq becomes 120; a higher value already in the file
            // is kept.
            Statement raise(db, "UPDATE " + alias + ".sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
            raise.bind(1, last);
            raise.bind(2, std::string_view(declaration.label));
            raise.step();
            std::string addSql = "INSERT INTO ";
            // An empty table may have no entry for the update to raise, so one is added. It takes
            // a second statement because sqlite_sequence has no unique key on which an insert
            // could turn into an update.
            addSql.append(alias).append(".sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM ");
            addSql.append(alias).append(".sqlite_sequence WHERE name = ?)");
            Statement add(db, addSql);
            add.bind(1, std::string_view(declaration.label));
            add.bind(2, last);
            add.bind(3, std::string_view(declaration.label));
            add.step();
        }
        const std::string file[] = {declaration.label};
        ServerResult numbers = source.run("SELECT \"field\", \"last\" FROM " + Schema::quote(address.schema) +
                                              ".\"_numbers\" WHERE \"file\" = $1",
                                          file);
        for (int r = 0; numbers && r < PQntuples(numbers.get()); ++r) {
            Statement keep(db, "INSERT INTO " + alias + ".\"_numbers\" (\"field\", \"last\") VALUES (?, ?)");
            keep.bind(1, std::string_view(PQgetvalue(numbers.get(), r, 0)));
            keep.bind(2, static_cast<std::int64_t>(std::stoll(PQgetvalue(numbers.get(), r, 1))));
            if (keep.step() != SQLITE_DONE) {
                return fail(declaration.label + ": " + sqlite3_errmsg(db));
            }
        }
        // Taken before COMMIT, on the connection that wrote the rows, so a difference can still be
        // rolled back.
        Statement sums(db, checksumSql(schema, table));
        const std::string copied = sums.step() == SQLITE_ROW ? joined(sums.handle()) : std::string();
        const std::string original = serverChecksum(source, schema, sql.table());
        if (copied != original) {
            std::string problem = declaration.label;
            problem.append(": the copy does not add up (").append(copied).append("against ").append(original);
            return fail(problem.append("): nothing was copied"));
        }
        result.summary += declaration.label + ": " + std::to_string(PQntuples(rows.get())) + " records\n";
    }
    if (connection.impl().exec("COMMIT") != SQLITE_OK) {
        return fail(sqlite3_errmsg(db));
    }
    // Only ends the read-only transaction. The files are committed by now, so its outcome does not
    // affect the result.
    source.exec("COMMIT");
    return result;
}

} // namespace fund::driver

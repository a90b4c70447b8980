/*
 * Reads and writes the records of one keyed table through a record buffer, or passes each call to
 * a server-side counterpart. A scan keeps its place in an anchor and is served from rows read
 * ahead; before a row of such a batch is used, the connection's generation, its transaction count,
 * the process's commit count and the file's change counter can each rule it out. Writes take their
 * values from the buffer, may be reported to an observer inside a transaction, and then move those
 * counters. Opening attaches the database to the connection's handle and checks its layout, or
 * shares an attachment already there.
 */
#include "platform/driver/File.h"

#include "platform/driver/Connection.h"
#include "platform/driver/FileImpl.h"
#include "platform/driver/Owner.h"
#include "platform/driver/ServerFile.h"
#include "platform/driver/StructureCheck.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <sqlite3.h>
#include <system_error>

namespace fund::driver {
namespace {

// The two ends stand for "no bound" where a query asks for a rowid. materializeAnchor() also tests
// for them, so stepping one past a record cannot overflow.
constexpr std::int64_t lowestRowid = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highestRowid = std::numeric_limits<std::int64_t>::max();
// Read-ahead grows 1, 2, 4 ... up to this while a scan goes on in one direction.
constexpr std::size_t smallBatch = 8;
// Also the cap for the READAHEAD command, whatever number the caller gives.
constexpr std::size_t quickScanBatch = 256;
// From this many rows on a batch first looks whether the file holds any record added unsaved:
// a scan's long batches, not a list's page.
constexpr std::size_t heldLookFrom = 64;
// A batch is checked against the file's change counter when a connection of this process
// has committed since, and otherwise once it is this old: one small file read per record
// would cost a scan more than SQLite's own work. Its age is looked at every few records
// only, as asking the clock for every one costs a fast scan a fiftieth of its time: another
// program's commit is seen at most a millisecond and these records late.
constexpr auto batchCheckInterval = std::chrono::milliseconds(1);
constexpr unsigned recordsBetweenClockChecks = 16;

// The cast keeps bytes above 127 from reaching toupper as negative numbers, which it does not
// accept.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// Builds the name ATTACH opens. "C:/a b.db" with mode "rw" becomes "file:/C:/a%20b.db?mode=rw".
// Other bytes are percent-encoded, so a "?", "#" or "%" in a file name is not read as part of the
// URI's own syntax.
std::string fileUri(const std::filesystem::path& path, const char* mode) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When the absolute path cannot be made, the path is used as it was given.
    const std::string p = (ec ? path : absolute).generic_string();
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    if (p.empty() || p.front() != '/') {
        uri += '/'; // a drive letter path
    }
    for (char ch : p) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~' ||
            ch == ':') {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri + "?mode=" + mode;
}

// asked twice for every number of every record read: looked up, not multiplied out
constexpr auto powersOfTen = [] {
    // 19 entries reach 10^18, the highest power of ten a signed 64-bit number holds.
    std::array<std::int64_t, 19> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) {
        p[i] = p[i - 1] * 10;
    }
    return p;
}();

// Out-of-range counts are clamped: a negative one gives 1, one above 18 gives 10^18.
std::int64_t powerOfTen(int digits) {
    return powersOfTen[static_cast<std::size_t>(std::clamp(digits, 0, 18))];
}

// Runs of white space become one blank and both ends are trimmed, so "CREATE  INDEX\n a " equals
// "CREATE INDEX a". validate() compares index definitions in this form, where layout differences
// must not ask for a rebuild.
std::string normalizedSql(std::string_view sql) {
    std::string out;
    bool space = false;
    for (char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            space = true;
            continue;
        }
        if (space && !out.empty()) {
            out += ' ';
        }
        space = false;
        out += c;
    }
    return out;
}

// Two 32-bit values as 16 hex digits; the array has room for them and the closing zero.
std::string randomSuffix() {
    std::random_device device;
    char name[24];
    std::snprintf(name, sizeof name, "%08x%08x", device(), device());
    return name;
}

// A partial rewrite's fields in order, each once, as its statements are kept by.
std::vector<int> sortedOnce(std::span<const int> fields) {
    // {5, 2, 5} becomes {2, 5}: calls that name the same fields in another order find the same
    // prepared statement.
    std::vector<int> sorted(fields.begin(), fields.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

} // namespace

// ---------------------------------------------------------------- File::Impl

File::Impl::Impl(Connection& c, const FileDeclaration& s, RecordBuffer& b)
    : connection(c), conn(&c.impl()), declaration(s), buffer(b), schema(s), codec(schema) {
    // Registered so that the connection's destructor can orphan this file if the connection goes
    // first.
    conn->files.push_back(this);
    // An invalid declaration gets no types and no plans; open() refuses it before any would be
    // used.
    if (schema.valid()) {
        for (int f = 0; f < schema.fieldCount(); ++f) {
            types.push_back(schema.storedType(f));
            scales.push_back(schema.scale(f));
        }
        makePlans();
    }
}

// Lays out how a select's columns go into a row's cells. Column 0 is the rowid and 1 the revision,
// so cell c comes from column c + 2; the cells are the fields followed by the folded copies. With
// five fields and one folded copy, the copy is cell 5 and column 7. A null `read` means the whole
// record.
ReadPlan File::Impl::makePlan(const std::vector<bool>* read) {
    ReadPlan plan;
    // A new id for each plan lets readRow() tell whether a row was last filled by this very plan.
    plan.id = ++planIds;
    const int fields = schema.fieldCount();
    const std::vector<int>& folded = schema.foldedFields();
    const int cells = fields + static_cast<int>(folded.size());
    // the cells some index is built on: the key fields and the folded copies
    std::vector<bool> keyCells(static_cast<std::size_t>(cells), true);
    // Starts with all cells marked, then clears the fields: the folded copies stay marked, and the
    // loop below marks the fields the keys name.
    std::fill_n(keyCells.begin(), fields, false);
    for (const KeyDeclaration& key : declaration.keys) {
        for (const KeyPart& part : key.parts) {
            keyCells[static_cast<std::size_t>(part.field)] = true;
        }
    }
    for (int c = 0; c < cells; ++c) {
        const int field = c < fields ? c : folded[static_cast<std::size_t>(c - fields)];
        const auto cell = static_cast<std::size_t>(c);
        // A folded copy follows its field: if the field is not read, both are blank.
        if (read != nullptr && !(*read)[static_cast<std::size_t>(field)]) {
            plan.blank.push_back(cell);
            continue;
        }
        const StoredType type = c < fields ? types[cell] : StoredType::Text;
        const double scale = c < fields ? scales[cell] : 1;
        plan.columns.push_back({c + 2, cell, type, scale});
        // Keeps the SQLite type a key cell should have, so that readRow() can notice a stored
        // value of another type.
        if (keyCells[cell]) {
            plan.keyColumns.emplace_back(c + 2, type == StoredType::Text      ? SQLITE_TEXT
                                                : type == StoredType::Integer ? SQLITE_INTEGER
                                                                              : SQLITE_FLOAT);
        }
        if (c < fields) {
            const FieldDeclaration& declared = declaration.fields[cell];
            // For a decimal of size 5 the limit is 100000, the first value with too many digits. 0
            // means there is no limit to test.
            const std::int64_t limit = declared.type == FieldType::Decimal ? powerOfTen(declared.size) : 0;
            plan.fields.push_back(
                {c, type, static_cast<std::size_t>(std::max(declared.size, 0)), limit, scale});
        }
    }
    return plan;
}

// plans[0] reads the whole record and serves the reads by rowid. The partial ones follow in the
// order of orderReads: the physical order first, then one for each key.
void File::Impl::makePlans() {
    plans.clear();
    plans.push_back(makePlan(nullptr));
    for (const std::vector<bool>& read : orderReads) {
        plans.push_back(makePlan(&read));
    }
}

// A null connection means that it was destroyed first and orphan() has already let everything go.
File::Impl::~Impl() {
    if (conn == nullptr) {
        return;
    }
    if (isOpen) {
        release();
    }
    auto& files = conn->files;
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

// Called while the connection's destructor walks its list of files, so it must not take itself off
// that list. The statements go here, while the handle is still open.
void File::Impl::orphan() {
    sorted.reset();
    statements.clear();
    fieldStatements.clear();
    identityStatements.clear();
    partStatements.clear();
    isOpen = false;
    handle = nullptr;
    conn = nullptr;
}

// Kept after the first call, so the path does not follow a later change of its parts.
const std::string& File::Impl::pathName() const {
    if (diskPath.empty()) { // asked before every write: made once
        diskPath = (connection.directory() / (declaration.diskName + ".db")).string();
    }
    return diskPath;
}

// The usual first test of a call. An orphaned file returns false without setting an error, as the
// connection that would hold it is gone.
bool File::Impl::ready() {
    if (conn == nullptr) {
        return false;
    }
    if (!isOpen) {
        conn->fail(FileNotOpen);
        return false;
    }
    return true;
}

// Gives SQLite's own code and message for a corrupt file, so callers see one error however the
// damage was found.
void File::Impl::failDamaged() {
    conn->failDriver(SQLITE_CORRUPT, "database disk image is malformed");
}

// A file that is not open passes here with false; the call that follows then reports FileNotOpen.
// On true the error is already set.
bool File::Impl::refusesWrite() {
    if (!isOpen || conn == nullptr || !markedDamaged(pathName())) {
        return false;
    }
    // whatever went in now could be lost with the damaged pages, or damage more of them
    failDamaged();
    return true;
}

// Must run right after an operation, while its error still stands. Once the path is marked,
// refusesWrite() turns later writes away.
void File::Impl::noteDamage() {
    if (conn != nullptr && isOpen && conn->error.code == FileSystemError &&
        isDamageCode(conn->error.driverCode)) {
        markDamaged(pathName());
    }
}

// Sets the error itself when the key is out of range. It uses the connection, so ready() has to
// have passed before.
bool File::Impl::validKey(int key) {
    if (key >= 0 && key < schema.keyCount()) {
        return true;
    }
    conn->failDriver(SQLITE_RANGE, "no such key");
    return false;
}

// Turns a slot number back into its SQL. The slots come in one group for each order, the physical
// one first, and each group has a second half for selects that need not test for held records.
// Within a half, query / 2 picks the kind and an odd number means backward: query 5 is "beyond",
// going backward.
std::string File::Impl::sqlFor(int slot) const {
    const int orders = (schema.keyCount() + 1) * queriesPerOrder;
    if (slot < orders) {
        // The first group gives key -1, the physical order, which is why orderReads is indexed
        // with key + 1.
        const int key = slot / queriesPerOrder - 1;
        const bool noneHeld = slot % queriesPerOrder >= orderQueries;
        const int query = slot % orderQueries;
        const Direction direction = query % 2 == 0 ? Direction::Forward : Direction::Backward;
        static const std::vector<bool> all;
        const std::vector<bool>& read = orderReads.empty() ? all : orderReads[static_cast<std::size_t>(key) + 1];
        switch (query / 2) {
        case 0:
            return schema.selectStart(alias, key, direction, read, noneHeld);
        case 1:
            return schema.selectEqual(alias, key, direction, read, noneHeld);
        case 2:
            // The physical order has no key components to lie beyond, so these slots have no SQL.
            return key < 0 ? std::string() : schema.selectBeyond(alias, key, direction, false, read, noneHeld);
        default:
            return key < 0 ? std::string() : schema.selectBeyond(alias, key, direction, true, read, noneHeld);
        }
    }
    switch (slot - orders) {
    case ByRowid:
        return schema.selectRowid(alias);
    case Insert:
        return schema.insertSql(alias);
    case Update:
        return schema.updateSql(alias, false);
    case UpdateWatched:
        return schema.updateSql(alias, true);
    case Delete:
        return schema.deleteSql(alias);
    case Count:
        return schema.countSql(alias);
    case AnyHeld:
        return schema.anyHeldSql(alias);
    default:
        return {};
    }
}

// Prepares a slot's statement on first use and keeps it. The pointer stays owned by the list:
// release(), buildKeys() and a change of the fields read free statements, so it must not be held
// across them. A statement that fails to prepare is not kept, and the next call tries again.
Statement* File::Impl::statement(int slot) {
    const auto index = static_cast<std::size_t>(slot);
    if (statements.size() <= index) {
        statements.resize(index + 1);
    }
    if (!statements[index]) {
        auto stmt = std::make_unique<Statement>(conn->db, sqlFor(slot));
        if (stmt->prepared() != SQLITE_OK) {
            conn->failSqlite();
            return nullptr;
        }
        statements[index] = std::move(stmt);
    }
    return statements[index].get();
}

// --- opening

int File::Impl::attach(const std::string& path, const std::string& as, const char* mode) {
    // The path is bound as a value; only the schema name has to be quoted into the text.
    Statement stmt(conn->db, "ATTACH DATABASE ? AS " + Schema::quote(as));
    if (stmt.prepared() != SQLITE_OK) {
        return stmt.prepared();
    }
    stmt.bind(1, std::string_view(fileUri(path, mode)));
    const int rc = stmt.step();
    // A finished ATTACH steps to SQLITE_DONE; it is turned into SQLITE_OK so that callers have one
    // value to compare.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void File::Impl::detach(const std::string& as) {
    conn->exec("DETACH DATABASE " + Schema::quote(as));
}

// The error an open reports for SQLite's result; -1 when it is a 90 already set.
int File::Impl::openFailure(int rc) {
    // The low byte is the primary code. SQLITE_CANTOPEN_ISDIR, for example, is 526 = 14 + 2 * 256,
    // and is handled as 14, SQLITE_CANTOPEN.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileIsAlreadyLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return InvalidRecordDeclaration;
    case SQLITE_CANTOPEN: {
        std::error_code ec;
        // SQLite gives the same code for a missing file and for a refused one, so the disk is
        // asked which it is.
        return std::filesystem::exists(pathName(), ec) ? AccessDenied : FileNotFound;
    }
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return AccessDenied;
    default:
        conn->failSqlite();
        return -1;
    }
}

// Compares the table as stored with the declaration: the same columns, in the same order, with the
// same declared types, letter case aside. Exactly the older layout gives OlderLayout, any other
// difference InvalidRecordDeclaration. Without `withIndexes` the keys are not looked at, as
// upgrade() and buildKeys() need while these may still be missing or different.
int File::Impl::validate(const std::string& as, bool withIndexes) {
    Statement columns(conn->db, "PRAGMA " + Schema::quote(as) + ".table_info(" +
                                    Schema::quote(declaration.label) + ")");
    if (columns.prepared() != SQLITE_OK) {
        return openFailure(columns.prepared());
    }
    std::vector<std::pair<std::string, std::string>> found;
    for (;;) {
        const int rc = columns.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            return openFailure(rc);
        }
        // Columns 1 and 2 of table_info are the name and the declared type.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.handle(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns.handle(), 2));
        found.emplace_back(upper(name ? name : ""), upper(type ? type : ""));
    }
    std::vector<std::pair<std::string, std::string>> expected = schema.expectedColumns();
    for (auto& [name, type] : expected) {
        name = upper(name);
    }
    if (found != expected) {
        std::vector<std::pair<std::string, std::string>> older = schema.olderColumns();
        for (auto& [name, type] : older) {
            name = upper(name);
        }
        return found == older ? OlderLayout : InvalidRecordDeclaration;
    }
    if (!withIndexes) {
        return NoError;
    }

    // SQLite keeps the text each index was created with, so a changed definition can be told from
    // the declared one.
    Statement indexes(conn->db, "SELECT name, sql FROM " + Schema::quote(as) +
                                    ".sqlite_schema WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE");
    if (indexes.prepared() != SQLITE_OK) {
        return openFailure(indexes.prepared());
    }
    indexes.bind(1, std::string_view(declaration.label));
    std::map<std::string, std::string> present;
    for (;;) {
        const int rc = indexes.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            return openFailure(rc);
        }
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(indexes.handle(), 0));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(indexes.handle(), 1));
        present[upper(name ? name : "")] = normalizedSql(sql ? sql : "");
    }
    for (int key = 0; key < schema.keyCount(); ++key) {
        const auto it = present.find(upper(schema.indexName(key)));
        // An index of the right name with another definition counts like a missing one. Indexes
        // the declaration does not name are ignored.
        if (it == present.end() || it->second != normalizedSql(schema.storedIndexSql(key))) {
            return KeyFileMustBeRebuilt;
        }
    }
    return NoError;
}

void File::Impl::open(int accessMode) {
    if (conn == nullptr || conn->injected(Operation::Open)) {
        return;
    }
    if (isOpen) {
        conn->fail(FileAlreadyOpen);
        return;
    }
    if (!schema.valid()) {
        conn->fail(InvalidRecordDeclaration);
        return;
    }
    // Attachments are kept by upper-case disk name, so two declarations that differ in letter case
    // share one.
    const std::string key = upper(declaration.diskName);
    if (auto it = conn->attachments.find(key); it != conn->attachments.end()) {
        // Another file object of this connection has it attached (or a transaction still
        // holds it after a close): share that attachment.
        const bool inUse = it->second.users > 0;
        ++it->second.users;
        alias = it->second.alias;
        attachKey = key;
        // The file handle SQLite itself uses; changeCounter() reads the header through it.
        sqlite3_file_control(conn->db, alias.c_str(), SQLITE_FCNTL_FILE_POINTER, &handle);
        isOpen = true;
        forgetPlace();
        // The file is open in both cases; FileAlreadyOpen tells the caller that another file
        // object of this connection has it too.
        if (inUse) {
            conn->fail(FileAlreadyOpen);
        } else {
            conn->succeed();
        }
        return;
    }
    const std::string path = pathName();
    std::error_code ec;
    // The modes used below do not create a file, and asking first gives a missing one its own
    // error.
    if (!std::filesystem::exists(path, ec)) {
        conn->fail(FileNotFound);
        return;
    }
    const std::string as = "f_" + key;
    // Stays in force for the whole check; no path leaves before it is restored further down.
    conn->useBusyWait(validationWaitMs());
    // The low four bits choose the mode: 0x42 leaves 2 and opens for writing, 0x40 leaves 0 and
    // opens read-only.
    const char* mode = (accessMode & 0x0F) == 0 ? "ro" : "rw";
    int code = NoError;
    if (const int rc = attach(path, as, mode); rc != SQLITE_OK) {
        code = openFailure(rc);
    } else {
        code = validate(as, true);
        // checked before anything is written into it, an upgrade included
        if ((code == NoError || code == OlderLayout) &&
            checkStructure(conn->db, as, path) == StructureCheck::Damaged) {
            failDamaged();
            // -1 marks an error already set, which the end of this method must not replace.
            code = -1;
        } else if (code == OlderLayout && mode == std::string_view("rw")) {
            code = upgrade(as);
        } else if (code == OlderLayout) {
            code = InvalidRecordDeclaration; // a read-only file cannot be brought up to date
        }
        // Nothing is entered in the attachments yet, so a refused file has to be detached here.
        if (code != NoError) {
            detach(as);
        }
    }
    if (code == NoError) {
        Statement journal(conn->db, "PRAGMA " + Schema::quote(as) + ".journal_mode");
        if (journal.prepared() == SQLITE_OK && journal.step() == SQLITE_ROW) {
            const auto* journalMode = reinterpret_cast<const char*>(sqlite3_column_text(journal.handle(), 0));
            const bool wal = journalMode != nullptr && upper(journalMode) == "WAL";
            // The row has been used; the statement is ended before the mode is switched, as a
            // running one would keep the file in use.
            journal.reset();
            if (wal) {
                // Only a rollback journal keeps a transaction over several files atomic.
                conn->exec("PRAGMA " + Schema::quote(as) + ".journal_mode = DELETE");
            }
        }
        // a whole-file pass (the matching runs) over a large client file must not thrash the
        // default 2 MB cache; pages are taken only as they are read
        conn->exec("PRAGMA " + Schema::quote(as) + ".cache_size = -32768");
    }
    conn->restoreBusyWait();
    if (code != NoError) {
        if (code > 0) {
            conn->fail(code);
        }
        return;
    }
    alias = as;
    attachKey = key;
    // From here on release() and detachUnused() take care of the attachment, through this count of
    // users.
    conn->attachments[key] = Connection::Impl::Attachment{as, 1};
    sqlite3_file_control(conn->db, alias.c_str(), SQLITE_FCNTL_FILE_POINTER, &handle);
    isOpen = true;
    forgetPlace();
    // Clearing out records writes to the file, so a read-only open leaves them.
    if (mode == std::string_view("rw")) {
        removeAbandoned();
    }
    conn->succeed();
}

// Brings an older layout up to date in one transaction and returns what the full check then says.
// If another station did the work while this one waited for the lock, the second look finds the
// new layout, no step runs and the empty transaction is committed.
int File::Impl::upgrade(const std::string& as) {
    // the write lock first: a station upgrading at the same time finishes before we look again
    if (const int rc = conn->exec("BEGIN"); rc != SQLITE_OK) {
        return openFailure(rc);
    }
    int code = NoError;
    if (const int rc = conn->exec(schema.lockSql(as)); rc != SQLITE_OK) {
        code = openFailure(rc);
    } else if (code = validate(as, false); code == OlderLayout) {
        // From here the code holds the outcome of the steps, no longer that of the look.
        code = NoError;
        for (const std::string& step : schema.upgradeSql(as)) {
            if (const int rc = conn->exec(step); rc != SQLITE_OK) {
                code = openFailure(rc);
                break;
            }
        }
    }
    if (code == NoError && conn->exec("COMMIT") != SQLITE_OK) {
        code = openFailure(sqlite3_errcode(conn->db));
    }
    if (code != NoError) {
        // The code was worked out before this, because openFailure() may read the handle's last
        // error and the ROLLBACK replaces it.
        conn->exec("ROLLBACK");
        return code;
    }
    // Now with the indexes, so a key that does not match still comes back as KeyFileMustBeRebuilt.
    return validate(as, true);
}

void File::Impl::removeAbandoned() {
    // the records of forms whose program ended without saving them (a small index finds them)
    std::vector<std::string> owners;
    Statement held(conn->db, schema.heldOwnersSql(alias));
    while (held.prepared() == SQLITE_OK && held.step() == SQLITE_ROW) {
        const auto* owner = reinterpret_cast<const char*>(sqlite3_column_text(held.handle(), 0));
        owners.emplace_back(owner != nullptr ? owner : "");
    }
    // The owners are collected and the select is ended before anything is deleted from the table
    // it reads.
    held.reset();
    for (const std::string& owner : owners) {
        // A program still running keeps its unsaved records.
        if (!ownerHasEnded(owner)) {
            continue;
        }
        Statement remove(conn->db, schema.deleteHeldSql(alias));
        remove.bind(1, std::string_view(owner));
        remove.step();
        changed();
    }
}

// The statements go first, then the place, then this file's claim on the attachment. Inside a
// transaction the attachment stays with no users: commit or rollback detaches it later, and an
// open() before that takes it up again.
void File::Impl::release() {
    statements.clear(); // a detach needs this file's statements gone
    endSortedRead();
    fieldStatements.clear();
    identityStatements.clear();
    partStatements.clear();
    dropBatch();
    isOpen = false;
    handle = nullptr;
    hasCurrent = false;
    watched = false;
    if (auto it = conn->attachments.find(attachKey); it != conn->attachments.end()) {
        --it->second.users;
    }
    conn->detachUnused();
}

void File::Impl::close() {
    if (!ready()) {
        return;
    }
    release();
    conn->succeed();
}

// Back to the physical order with no record and no place. With haveRead false, eof() answers false
// until a read has been tried.
void File::Impl::forgetPlace() {
    order = -1;
    anchor = Anchor{};
    anchorIsCurrent = false;
    hasCurrent = false;
    watched = false;
    haveRead = false;
    lastReadFailed = false;
    dropBatch();
}

// Makes an empty file with its table, held-record index, numbers table and keys. It does not open
// the file; that is a separate call.
void File::Impl::create() {
    if (conn == nullptr) {
        return;
    }
    if (!schema.valid()) {
        conn->fail(InvalidRecordDeclaration);
        return;
    }
    const std::string path = pathName();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        conn->failDriver(SQLITE_CANTOPEN, "file already exists");
        return;
    }
    // The SQL below has a BEGIN of its own, and SQLite does not nest them.
    if (sqlite3_get_autocommit(conn->db) == 0) {
        conn->failDriver(SQLITE_ERROR, "cannot create a file inside a transaction");
        return;
    }
    // Built under a temporary name and linked into place, so no other station ever opens a
    // half-made file, and two stations creating at once cannot both succeed.
    const std::string temporary = path + "." + randomSuffix() + ".tmp";
    const std::string as = "fund_new";
    // Missing files are no trouble here. It overwrites `ec`, so a message that needs `ec` has to
    // be made before the call.
    auto discard = [&] {
        std::filesystem::remove(temporary, ec);
        std::filesystem::remove(temporary + "-journal", ec);
    };
    if (attach(temporary, as, "rwc") != SQLITE_OK) {
        conn->failSqlite();
        discard();
        return;
    }
    // Table and indexes are made in one transaction, so a failure at any step leaves none of them.
    std::string sql = "BEGIN; " + schema.createTableSql(as) + "; " + schema.heldIndexSql(as) + "; " +
                      schema.numbersTableSql(as) + ";";
    for (int key = 0; key < schema.keyCount(); ++key) {
        sql += " " + schema.createIndexSql(as, key) + ";";
    }
    sql += " COMMIT;";
    if (conn->exec(sql) != SQLITE_OK) {
        conn->failSqlite();
        conn->exec("ROLLBACK");
        detach(as);
        discard();
        return;
    }
    // Detached before the file gets its real name, so this connection no longer holds it when
    // others can open it.
    detach(as);
    // Making a link fails when the name is taken, so the first of two stations wins and the second
    // learns of it.
    std::filesystem::create_hard_link(temporary, path, ec);
    if (ec) {
        if (std::filesystem::exists(path)) {
            conn->failDriver(SQLITE_CANTOPEN, "file already exists");
            discard();
            return;
        }
        std::filesystem::rename(temporary, path, ec); // where the file system has no links
        if (ec) {
            conn->failDriver(SQLITE_CANTOPEN, "cannot create the file: " + ec.message());
            discard();
            return;
        }
    }
    // After a link this removes just the temporary name, the content staying under the real one;
    // after a rename there is nothing left to remove.
    discard();
    conn->succeed();
}

// Rebuilds all keys, on the open file or on one attached for the purpose. Everything happens in
// one transaction, so a failure leaves the old keys in place.
void File::Impl::buildKeys() {
    if (conn == nullptr) {
        return;
    }
    if (!schema.valid()) {
        conn->fail(InvalidRecordDeclaration);
        return;
    }
    if (sqlite3_get_autocommit(conn->db) == 0) {
        conn->failDriver(SQLITE_ERROR, "cannot rebuild keys inside a transaction");
        return;
    }
    const bool attachedHere = !isOpen;
    const std::string as = isOpen ? alias : std::string("fund_rebuild");
    if (attachedHere) {
        std::error_code ec;
        if (!std::filesystem::exists(pathName(), ec)) {
            conn->fail(FileNotFound);
            return;
        }
        conn->useBusyWait(validationWaitMs());
        const int rc = attach(pathName(), as, "rw");
        conn->restoreBusyWait();
        if (rc != SQLITE_OK) {
            if (const int code = openFailure(rc); code > 0) {
                conn->fail(code);
            }
            return;
        }
    }
    // An attachment that was there before belongs to the open file and stays.
    auto finish = [&] {
        if (attachedHere) {
            detach(as);
        }
    };
    // The indexes are left out of the check, since wrong or missing ones are the reason for
    // calling this.
    int code = validate(as, false);
    if (code == OlderLayout) {
        statements.clear();
        code = upgrade(as);
        // The upgrade ends with a look at the indexes; their state does not matter here, as they
        // are dropped and made again.
        if (code == KeyFileMustBeRebuilt) {
            code = NoError; // rebuilt below
        }
    }
    if (code != NoError) {
        finish();
        if (code > 0) {
            conn->fail(code);
        }
        return;
    }
    // Statements prepared on the old indexes, and rows read through them, must not be used
    // afterwards.
    statements.clear();
    fieldStatements.clear();
    identityStatements.clear();
    partStatements.clear();
    dropBatch();
    // The steps run in this order: take the write lock, drop the keys, refresh the folded copies,
    // create the keys. The copies are refreshed while no key has to follow each change, and before
    // the new keys are built on them.
    std::vector<std::string> steps = {"BEGIN", schema.lockSql(as)};
    for (int key = 0; key < schema.keyCount(); ++key) {
        steps.push_back(schema.dropIndexSql(as, key));
    }
    if (std::string refold = schema.refoldSql(as); !refold.empty()) {
        steps.push_back(std::move(refold));
    }
    for (int key = 0; key < schema.keyCount(); ++key) {
        steps.push_back(schema.createIndexSql(as, key));
    }
    steps.emplace_back("COMMIT");
    for (const std::string& step : steps) {
        if (const int rc = conn->exec(step); rc != SQLITE_OK) {
            // Goes through failStatement() so that records sharing a unique key come back as a
            // duplicate key, not as a general 90. It precedes the ROLLBACK, which would wipe the
            // handle's error.
            conn->failStatement(rc);
            conn->exec("ROLLBACK");
            finish();
            return;
        }
    }
    ++conn->generation;
    noteProcessCommit();
    finish();
    conn->succeed();
}

// Commands are compared without regard to letter case or blanks at the ends.
void File::Impl::sendCommand(std::string_view command) {
    if (conn == nullptr) {
        return;
    }
    const std::string text = upper(trimmed(command));
    if (text.rfind("RECOVER=", 0) == 0) {
        const std::string number = trimmed(std::string_view(text).substr(8));
        int seconds = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
        // The whole text has to be a number: "30s", an empty value and a negative one are refused.
        if (ec != std::errc() || end != number.data() + number.size() || seconds < 0) {
            conn->failDriver(SQLITE_MISUSE, "bad driver command");
            return;
        }
        recoverSeconds = seconds;
        // RECOVER=30 makes lock waits 30000 ms, and for the whole connection, not just this file.
        conn->busyMs = seconds * 1000;
        conn->restoreBusyWait();
    } else if (text.starts_with("READAHEAD=")) {
        // how many rows the caller is about to read: the first fill of a scan takes them
        // at once instead of growing towards them
        const std::string_view number = std::string_view(text).substr(10);
        std::size_t rows = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), rows);
        if (ec != std::errc() || end != number.data() + number.size()) {
            conn->failDriver(SQLITE_MISUSE, "bad driver command");
            return;
        }
        // Kept between 1 and 256: READAHEAD=1000 gives 256 and READAHEAD=0 gives 1.
        readAheadHint = std::clamp<std::size_t>(rows, 1, quickScanBatch);
    } else if (text == "QUICKSCAN=ON") {
        // Lets later fills grow to 256 rows instead of 8.
        quickScan = true;
    } else if (text == "QUICKSCAN=OFF") {
        quickScan = false;
    }
    // Other commands of the original driver have no meaning here and are accepted.
    conn->succeed();
}

// --- records and rows

std::uint32_t File::Impl::changeCounter() const {
    // The file change counter (offset 24) moves with every commit in rollback-journal mode;
    // reading it is one small read, far cheaper than starting a read transaction.
    if (handle == nullptr || handle->pMethods == nullptr) {
        // No file behind the handle reads as 0.
        return 0;
    }
    // Zeroed beforehand, so a file too short to have a header also gives 0.
    unsigned char b[4] = {0, 0, 0, 0};
    handle->pMethods->xRead(handle, b, 4, 24);
    // The header is big-endian: the bytes 0, 0, 1, 2 are 258.
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
}

// Fills a row from the statement's current record. The row may be one used before: its cells and
// strings are written over, which saves allocating for each record.
void File::Impl::readRow(sqlite3_stmt* stmt, Row& row, const ReadPlan& plan) const {
    row.rowid = sqlite3_column_int64(stmt, 0);
    row.revision = sqlite3_column_int64(stmt, 1);
    row.cells.resize(static_cast<std::size_t>(schema.fieldCount()) + schema.foldedFields().size());
    // before the values are taken: taking one converts it
    row.keyOutOfType = false;
    for (const auto& [column, type] : plan.keyColumns) {
        row.keyOutOfType = row.keyOutOfType || sqlite3_column_type(stmt, column) != type;
    }
    for (const ReadPlan::Column& c : plan.columns) {
        Cell& cell = row.cells[c.cell];
        switch (c.type) {
        case StoredType::Integer:
            cell.number = sqlite3_column_int64(stmt, c.column);
            break;
        case StoredType::Real:
            cell.real = sqlite3_column_double(stmt, c.column);
            // Reals also get a scaled whole number, which is what the buffer takes: 12.34 at scale
            // 100 is 1234. Rounding matters, as the product may fall just below the whole number.
            cell.number = std::llround(cell.real * c.scale);
            break;
        case StoredType::Text: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c.column));
            // Asked after the text, so that it is the length of the UTF-8 form.
            const int size = sqlite3_column_bytes(stmt, c.column);
            cell.text.assign(text ? text : "", static_cast<std::size_t>(size));
            break;
        }
        }
    }
    // The columns this plan leaves out are cleared once, when the row last came from elsewhere.
    // While the same plan goes on filling it, nothing writes to those cells. Code that sets such a
    // cell by other means must set row.plan to 0.
    if (row.plan != plan.id) {
        // selected as NULL: blank, as SQLite would give it, without asking it
        for (std::size_t at : plan.blank) {
            Cell& cell = row.cells[at];
            cell.number = 0;
            cell.real = 0;
            cell.text.clear();
        }
        row.plan = plan.id;
    }
}

void File::Impl::cellFrom(const RecordBuffer& from, int f, Cell& cell) const {
    codec.cellFromBuffer(from, f, cell);
}

void File::Impl::rowFromBuffer(Row& row) const {
    codec.rowFromBuffer(buffer, row);
    // The row no longer matches what a plan left in it, so the next readRow() has to clear its
    // blank cells.
    row.plan = 0;
    row.keyOutOfType = false;
}

// Copies a record into the buffer and notes in `unfit` each value the buffer cannot hold as
// stored. The plan is that of the present order, so callers set `order` before they deliver a row.
// Fields the plan leaves out keep what the buffer had.
void File::Impl::rowToBuffer(const Row& row) {
    unfit.clear();
    for (const ReadPlan::Field& field : planOf(order).fields) {
        const int f = field.field;
        const Cell& cell = row.cells[static_cast<std::size_t>(f)];
        if (field.type == StoredType::Text) {
            const bool whole = text::toCp1251Lossy(cell.text, converted);
            buffer.setText(f, converted);
            // Too long means longer without its trailing blanks; blanks beyond the field's size
            // lose nothing.
            if (!whole || (converted.size() > field.size && text::trimRight(converted).size() > field.size)) {
                // Keeps the stored text for showing and what the buffer made of it, by which
                // untouched() later tells whether the user changed it.
                unfit.push_back({f, '"' + cell.text + '"', std::string(buffer.text(f)), 0});
            }
            continue;
        }
        buffer.setNumber(f, cell.number);
        const bool beyondDigits = field.limit != 0 && (cell.number >= field.limit || cell.number <= -field.limit);
        // A stored 1.005 at scale 100 gives 100, about half a unit off, and is noted. The small
        // tolerance lets ordinary binary rounding pass.
        const bool inexact = field.type == StoredType::Real &&
                             std::abs(cell.real * field.scale - static_cast<double>(cell.number)) > 1e-6;
        // The number is read back, since the buffer's field may be narrower than 64 bits.
        if (buffer.number(f) != cell.number || beyondDigits || inexact) {
            std::ostringstream shown;
            if (field.type == StoredType::Real) {
                shown.precision(15);
                shown << cell.real;
            } else {
                shown << cell.number;
            }
            unfit.push_back({f, shown.str(), {}, buffer.number(f)});
        }
    }
}

// True while the buffer still holds exactly what rowToBuffer() put there in place of the stored
// value.
bool File::Impl::untouched(const Unfit& u) const {
    return types[static_cast<std::size_t>(u.field)] == StoredType::Text ? buffer.text(u.field) == u.inBuffer
                                                                          : buffer.number(u.field) == u.numberInBuffer;
}

// Keeps a rewrite from spoiling values the buffer could not hold. If 12 letters are stored for a
// field of 10 and the user did not touch it, the 12 are written back, not the 10 shown. An empty
// `fields` means all of them. The result waits in keptUnfit until the update has gone through.
void File::Impl::keepUnfit(Row& row, const std::vector<int>& fields) {
    std::vector<Unfit> kept;
    for (const Unfit& u : unfit) {
        const bool written = fields.empty() || std::find(fields.begin(), fields.end(), u.field) != fields.end();
        if (!untouched(u)) {
            continue; // the user's own value replaces it
        }
        // Also kept when this rewrite does not write the field: the stored value is still there
        // and still does not fit.
        kept.push_back(u);
        if (!written) {
            continue;
        }
        // the file's value, not the buffer's stand-in for it
        const auto at = static_cast<std::size_t>(u.field);
        row.cells[at] = current.cells[at];
        // The folded copy has to match the restored text, or the key would sort it by the
        // shortened one.
        if (const int slot = schema.foldedSlot(u.field); slot >= 0) {
            const std::size_t folded = foldedCell(slot);
            row.cells[folded] = current.cells[folded];
        }
    }
    keptUnfit = std::move(kept);
}

// Binds the fields and then the folded copies, in the order of the cells, and returns the next
// free parameter, where the caller binds its owner or rowid.
int File::Impl::bindRow(Statement& stmt, const Row& row) const {
    int index = 1;
    for (int f = 0; f < schema.fieldCount(); ++f) {
        const Cell& cell = row.cells[static_cast<std::size_t>(f)];
        switch (types[static_cast<std::size_t>(f)]) {
        case StoredType::Integer:
            stmt.bind(index++, cell.number);
            break;
        case StoredType::Real:
            stmt.bind(index++, cell.real);
            break;
        case StoredType::Text:
            stmt.bindKept(index++, cell.text);
            break;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(schema.fieldCount()); i < row.cells.size(); ++i) {
        stmt.bindKept(index++, row.cells[i].text);
    }
    return index;
}

// If the stored key cannot be read, for example because the record is gone, the converted values
// are used after all.
std::vector<KeyValue> File::Impl::keyValues(int key, const Row& row) const {
    if (row.keyOutOfType) {
        // a place made from the converted value would lie elsewhere in the index: a scan
        // going on from it would meet records again or pass some by
        if (std::optional<std::vector<KeyValue>> stored = storedKeyValues(key, row.rowid)) {
            return std::move(*stored);
        }
    }
    return codec.keyValues(key, row);
}

// Reads a record's key components with the types they have in the file, not the declared ones. An
// empty result means that the select failed to prepare or gave no row.
std::optional<std::vector<KeyValue>> File::Impl::storedKeyValues(int key, std::int64_t rowid) const {
    Statement stmt(conn->db, schema.selectKeyOf(alias, key));
    if (stmt.prepared() != SQLITE_OK) {
        return std::nullopt;
    }
    stmt.bind(1, rowid);
    std::optional<std::vector<KeyValue>> values;
    if (stmt.step() == SQLITE_ROW) {
        values.emplace(static_cast<std::size_t>(schema.partCount(key)));
        sqlite3_stmt* h = stmt.handle();
        for (int p = 0; p < schema.partCount(key); ++p) {
            KeyValue& value = (*values)[static_cast<std::size_t>(p)];
            switch (sqlite3_column_type(h, p)) {
            case SQLITE_INTEGER:
                value.type = StoredType::Integer;
                value.integer = sqlite3_column_int64(h, p);
                break;
            case SQLITE_FLOAT:
                value.type = StoredType::Real;
                value.real = sqlite3_column_double(h, p);
                break;
            case SQLITE_NULL:
                value.held = KeyValue::Held::Null;
                break;
            default: {
                // Text and blob are kept apart because SQLite sorts every blob after every text,
                // so the same bytes bound as the other kind would mark another place.
                const bool blob = sqlite3_column_type(h, p) == SQLITE_BLOB;
                const auto* bytes = static_cast<const char*>(blob ? sqlite3_column_blob(h, p)
                                                                  : static_cast<const void*>(sqlite3_column_text(h, p)));
                value.type = StoredType::Text;
                value.held = blob ? KeyValue::Held::Blob : KeyValue::Held::Typed;
                value.text.assign(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(h, p)));
                break;
            }
            }
        }
    }
    stmt.reset();
    return values;
}

// --- reading

bool File::Impl::collect(Statement& stmt, std::vector<Row>& into, std::size_t& count, std::size_t want,
                         const ReadPlan& plan) {
    // Adds rows from `count` on until there are `want` of them or the select ends, so a second
    // select can go on where the first stopped. Fewer than `want` is no error.
    while (count < want) {
        const int rc = stmt.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            conn->failStatement(rc);
            stmt.reset();
            return false;
        }
        // The list grows only when it has no row left to use again.
        if (count == into.size()) {
            into.emplace_back();
        }
        readRow(stmt.handle(), into[count++], plan);
    }
    // Also needed when `want` was reached with rows left: a select not ended would hold its read
    // lock.
    stmt.reset();
    return true;
}

// True only when the file is known to hold no unsaved record. On a failure it says false, and the
// selects that test each record are used.
bool File::Impl::noneHeld() {
    Statement* stmt = statement(otherSlot(AnyHeld));
    if (stmt == nullptr) {
        conn->succeed(); // the reads that follow tell of a failure that matters
        return false;
    }
    const bool none = stmt->step() == SQLITE_ROW && sqlite3_column_int64(stmt->handle(), 0) == 0;
    stmt->reset();
    return none;
}

// Turns "the place is the current record" into key values and rowid bounds. This is put off until
// a query or an erase needs them, so rows served from a batch cost nothing here.
void File::Impl::materializeAnchor() {
    if (!anchorIsCurrent) {
        return;
    }
    anchorIsCurrent = false;
    anchor.start = false;
    anchor.exclusive = true;
    anchor.values = order >= 0 ? keyValues(order, current) : std::vector<KeyValue>{};
    // At rowid 7 a forward scan goes on from 8 and a backward one from 6, among records with equal
    // key components. No bound means that no such rowid can exist.
    anchor.nextFrom = current.rowid == highestRowid ? std::nullopt : std::optional(current.rowid + 1);
    anchor.previousFrom = current.rowid == lowestRowid ? std::nullopt : std::optional(current.rowid - 1);
}

// Reads up to `want` rows from the anchor into the batch and returns how many, 0 at the end of the
// file or -1 with the error set. The anchor itself does not move; move() does that when it
// delivers a row.
long File::Impl::fill(Direction direction, std::size_t want) {
    materializeAnchor();
    // Inside a transaction no other writer can commit to the file until it ends: nothing to
    // check the batch against. Otherwise read before the query: a commit in between then
    // only costs a needless refill.
    const std::optional<std::uint64_t> transaction =
        conn->inTransaction() ? std::optional(conn->transactions) : std::nullopt;
    // The three values stay empty inside a transaction, where the transaction count does the
    // checking.
    const std::uint64_t commits = transaction ? 0 : processCommits();
    const auto checkedAt = transaction ? std::chrono::steady_clock::time_point() : std::chrono::steady_clock::now();
    const std::uint32_t counter = transaction ? 0 : changeCounter();
    if (batch.size() < want) {
        batch.resize(want);
    }
    const bool forward = direction == Direction::Forward;
    std::size_t count = 0;
    // A long batch looks first whether any record is held, in the same read transaction as
    // the rows it reads: when none is, its selects need not test every record for it.
    struct ReadTransaction {
        Connection::Impl* conn;
        bool begun;
        // Ends the read transaction on every way out, the early returns for errors included.
        ~ReadTransaction() {
            if (begun) {
                conn->endRead();
            }
        }
    };
    const bool longBatch = sorted || want >= heldLookFrom; // a sorted read takes every record left
    const ReadTransaction wrap{conn, longBatch && conn->beginRead()};
    // A short batch does not look and takes it that records may be held, which only costs it the
    // test on each one.
    const bool held = !longBatch || !noneHeld();
    auto bindValues = [this](Statement& stmt) {
        int index = 1;
        for (const KeyValue& value : anchor.values) {
            stmt.bind(index++, value);
        }
        return index;
    };
    if (sorted) {
        if (!fillSorted(direction, !held, count)) {
            return -1;
        }
    } else if (anchor.start) {
        Statement* stmt = statement(orderSlot(order, forward ? StartForward : StartBackward, !held));
        if (stmt == nullptr) {
            return -1;
        }
        stmt->bind(1, static_cast<std::int64_t>(want));
        if (!collect(*stmt, batch, count, want, planOf(order))) {
            return -1;
        }
    } else if (order >= 0 && !anchor.exclusive &&
               (forward ? anchor.nextFrom == lowestRowid : anchor.previousFrom == highestRowid)) {
        // from a key value with no record bound: one query takes the equal ones and those beyond
        Statement* stmt = statement(orderSlot(order, forward ? AtOrBeyondForward : AtOrBeyondBackward, !held));
        if (stmt == nullptr) {
            return -1;
        }
        // The key components come first and the row limit last, as the single query asks for them.
        const int index = bindValues(*stmt);
        stmt->bind(index, static_cast<std::int64_t>(want));
        if (!collect(*stmt, batch, count, want, planOf(order))) {
            return -1;
        }
    } else {
        // Otherwise there are two steps. Going forward from key A at rowid 7, the first takes
        // records with key A from rowid 8 on, the second those with a greater key. In physical
        // order the first step alone covers everything.
        const std::optional<std::int64_t> bound = forward ? anchor.nextFrom : anchor.previousFrom;
        // Past a record of a unique key no other record has the same components.
        const bool equalPossible = bound && !(order >= 0 && anchor.exclusive && schema.isUnique(order));
        // Puts both selects in one read transaction, so no commit can fall between them and make a
        // record appear twice or not at all. It is left out when the outer one already runs.
        const ReadTransaction both{conn, !wrap.begun && equalPossible && order >= 0 && conn->beginRead()};
        bool ok = true;
        if (equalPossible) {
            Statement* stmt = statement(orderSlot(order, forward ? EqualForward : EqualBackward, !held));
            ok = stmt != nullptr;
            if (ok) {
                int index = bindValues(*stmt);
                stmt->bind(index++, *bound);
                stmt->bind(index, static_cast<std::int64_t>(want));
                ok = collect(*stmt, batch, count, want, planOf(order));
            }
        }
        // The second select runs only when equal records did not fill the batch, and asks just for
        // the rest.
        if (ok && order >= 0 && count < want) {
            Statement* stmt = statement(orderSlot(order, forward ? BeyondForward : BeyondBackward, !held));
            ok = stmt != nullptr;
            if (ok) {
                const int index = bindValues(*stmt);
                stmt->bind(index, static_cast<std::int64_t>(want - count));
                ok = collect(*stmt, batch, count, want, planOf(order));
            }
        }
        if (!ok) {
            return -1;
        }
    }
    batchCount = count;
    batchPos = 0;
    batchValid = true;
    batchDirection = direction;
    // What batchStillCurrent() will compare with, all of it as it stood before the rows were read.
    batchGeneration = conn->generation;
    batchCounter = counter;
    batchCommits = commits;
    batchCheckedAt = checkedAt;
    batchTransaction = transaction;
    // The size asked for, not the number found, is what the next fill doubles.
    lastFill = want;
    sequential = true;
    return static_cast<long>(count);
}

// A new scan or a change of direction starts from the hint. With a hint of 1 the fills are 1, 2,
// 4, 8, 8 and so on, or go on growing to 256 with quick scan on.
std::size_t File::Impl::nextFillSize(Direction direction) const {
    if (!sequential || batchDirection != direction) {
        return readAheadHint;
    }
    return std::min(lastFill * 2, quickScan ? quickScanBatch : smallBatch);
}

bool File::Impl::batchUsable(Direction direction) {
    // The cheap tests come first; the last one may ask the clock or read from the file.
    return batchValid && batchDirection == direction && batchPos < batchCount &&
           batchGeneration == conn->generation && batchStillCurrent();
}

// Decides whether rows read ahead may still be handed out, from the cheapest evidence to the
// dearest: the same open transaction, then the process's commit count, then the batch's age, and
// last the counter in the file.
bool File::Impl::batchStillCurrent() {
    if (batchTransaction && *batchTransaction == conn->transactions && conn->inTransaction()) {
        return true;
    }
    if (batchTransaction) {
        return false; // read in a transaction that has ended: others may have committed since
    }
    const std::uint64_t commits = processCommits();
    // While no connection of this process has committed, 15 reads out of 16 end here without
    // asking the clock.
    if (commits == batchCommits && ++batchUncheckedReads % recordsBetweenClockChecks != 0) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (commits == batchCommits && now - batchCheckedAt < batchCheckInterval) {
        return true;
    }
    // The age counts afresh from this check, so an unchanged file is read again only after another
    // interval.
    batchCommits = commits;
    batchCheckedAt = now;
    return batchCounter == changeCounter();
}

// Serves the first read after reset() when the place asked for is the record already held. It
// copies that record to the buffer again and leaves the batch where it stands, so the next read
// goes on from the rows already read ahead.
bool File::Impl::deliverCurrentAgain(Direction direction) {
    // The flag is good for one read, whatever comes of it.
    if (!std::exchange(currentAgain, false)) {
        return false;
    }
    if (batchGeneration != conn->generation || !batchStillCurrent()) {
        dropBatch(); // read it afresh from the anchor reset() left
        return false;
    }
    rowToBuffer(current);
    anchorIsCurrent = true;
    haveRead = true;
    lastDirection = direction;
    lastReadFailed = false;
    conn->succeed();
    return true;
}

// The rows stay allocated for later fills. Clearing `sequential` makes the next fill start small
// again.
void File::Impl::dropBatch() {
    currentAgain = false;
    batchValid = false;
    batchCount = 0;
    batchPos = 0;
    sequential = false;
}

// Swapping instead of copying gives the batch the old record's strings to fill again. Afterwards
// `row` holds the record before this one, so callers must not read it.
void File::Impl::deliver(Row& row) {
    std::swap(current, row);
    hasCurrent = true;
    anchorIsCurrent = true;
    rowToBuffer(current);
}

// Call it after each write that went through. Moving the generation voids the batches of all files
// of this connection, not just this one's.
void File::Impl::changed() {
    ++conn->generation;
    // Inside a transaction others cannot see the change yet, so the process count waits for
    // commitObserved().
    if (sqlite3_get_autocommit(conn->db) != 0) {
        noteProcessCommit(); // the statement committed by itself
    }
    dropBatch();
}

// Limits ordered reads to some fields; an empty list goes back to whole records. The list is
// checked completely before anything changes, so a wrong field number leaves the earlier choice in
// force.
void File::Impl::setReadFields(std::span<const int> fields) {
    if (!ready()) {
        return;
    }
    std::vector<std::vector<bool>> reads;
    if (!fields.empty()) {
        std::vector<bool> asked(static_cast<std::size_t>(schema.fieldCount()));
        for (int f : fields) {
            if (f < 0 || f >= schema.fieldCount()) {
                conn->failDriver(SQLITE_RANGE, "no such field");
                return;
            }
            asked[static_cast<std::size_t>(f)] = true;
        }
        reads.push_back(asked); // the physical order needs no field
        for (const KeyDeclaration& key : declaration.keys) {
            // Each key order also reads its own key fields, because the place of a scan is made
            // from them. Asking for field 4 under a key on field 1 reads both.
            std::vector<bool> withKey = asked;
            for (const KeyPart& part : key.parts) {
                withKey[static_cast<std::size_t>(part.field)] = true;
            }
            reads.push_back(std::move(withKey));
        }
    }
    // Asking for the same fields again keeps the statements and the batch.
    if (reads != orderReads) {
        orderReads = std::move(reads);
        makePlans();
        // the ordered selects name the columns read
        const auto orders = (static_cast<std::size_t>(schema.keyCount()) + 1) * queriesPerOrder;
        for (std::size_t slot = 0; slot < orders && slot < statements.size(); ++slot) {
            // Only the selects by order are dropped; the other slots do not depend on the fields
            // read.
            statements[slot].reset();
        }
        if (sorted) {
            sorted->statements.clear();
        }
        dropBatch();
    }
    conn->succeed();
}

// Tells whether the current record holds all components of `key`, as position() needs. The order
// in use passes at once, since its reads include its own key fields.
bool File::Impl::readsKey(int key) const {
    if (orderReads.empty() || key == order) {
        return true;
    }
    for (const KeyPart& part : declaration.keys[static_cast<std::size_t>(key)].parts) {
        if (!reads(part.field)) {
            return false;
        }
    }
    return true;
}

// -1 stands for the physical order and skips the key check. The scan starts over, but the current
// record stays, so it can still be rewritten or erased.
void File::Impl::setOrder(int key) {
    if (!ready() || (key >= 0 && !validKey(key))) {
        return;
    }
    endSortedRead();
    order = key;
    anchor = Anchor{};
    anchorIsCurrent = false;
    haveRead = false;
    lastReadFailed = false;
    dropBatch();
    conn->succeed();
}

void File::Impl::setKeyValue(int key) {
    if (!ready() || !validKey(key)) {
        return;
    }
    Row row;
    rowFromBuffer(row);
    endSortedRead();
    order = key;
    // Includes the key value itself and sets no rowid bound in either direction. With keys 40, 50,
    // 60 and 50 in the buffer, next() gives 50 and then 60, previous() gives 50 and then 40. If 50
    // is missing, they start at 60 and 40.
    anchor = Anchor{false, false, keyValues(key, row), lowestRowid, highestRowid};
    anchorIsCurrent = false;
    haveRead = false;
    lastReadFailed = false;
    dropBatch();
    conn->succeed();
}

// Takes one record in the given direction: the current one again after a reset(), else the next of
// the batch, else the first of a new fill. On any failure lastReadFailed makes eof() true, so a
// loop that tests only eof() ends.
void File::Impl::move(Direction direction) {
    if (!ready()) {
        lastReadFailed = true;
        return;
    }
    if (conn->injected(direction == Direction::Forward ? Operation::Next : Operation::Previous)) {
        lastReadFailed = true;
        return;
    }
    if (deliverCurrentAgain(direction)) {
        return;
    }
    haveRead = true;
    lastDirection = direction;
    if (!batchUsable(direction)) {
        const long count = fill(direction, nextFillSize(direction));
        if (count <= 0) {
            // 0 rows is the end of the file; for -1 the error is already set.
            if (count == 0) {
                conn->fail(RecordNotAvailable);
            }
            lastReadFailed = true;
            return;
        }
    }
    deliver(batch[batchPos++]);
    lastReadFailed = false;
    conn->succeed();
}

// Before the first read it says false even for an empty file; the read then fails with
// RecordNotAvailable. Afterwards it looks whether one more record follows in the direction last
// read, and the rows it fetches serve the next move.
bool File::Impl::eof() {
    if (conn == nullptr || !isOpen || lastReadFailed) {
        return true;
    }
    if (!haveRead) {
        return false;
    }
    if (batchUsable(lastDirection)) {
        return false;
    }
    // A look ahead is a read like any other, but it leaves the caller's error alone.
    const ErrorState saved = conn->error;
    const long count = fill(lastDirection, nextFillSize(lastDirection));
    conn->error = saved;
    // A failed look ahead also counts as the end; the read that follows would report the failure
    // itself.
    return count <= 0;
}

// Finds the first record, in rowid order, whose components of `key` equal those in the buffer.
// When there is none, the order, the place and the current record stay as they were.
void File::Impl::get(int key) {
    if (!ready() || !validKey(key) || conn->injected(Operation::Get)) {
        return;
    }
    Row row;
    rowFromBuffer(row);
    const std::vector<KeyValue> values = keyValues(key, row);
    Statement* stmt = statement(orderSlot(key, EqualForward));
    if (stmt == nullptr) {
        return;
    }
    int index = 1;
    for (const KeyValue& value : values) {
        stmt->bind(index++, value);
    }
    // No lower rowid bound and one row: the first of several equal records.
    stmt->bind(index++, lowestRowid);
    stmt->bind(index, std::int64_t{1});
    std::size_t count = 0;
    if (!collect(*stmt, single, count, 1, planOf(key))) {
        return;
    }
    if (count == 0) {
        conn->fail(RecordNotFound);
        return;
    }
    endSortedRead();
    // Set before deliver(), which copies the fields that this order's plan reads.
    order = key;
    dropBatch();
    deliver(single[0]);
    haveRead = false;
    lastReadFailed = false;
    conn->succeed();
}

// Gives a text that reget() and reset() take back. It is empty without a current record, or when
// the fields read do not cover the key. For the physical order (-1) it holds the rowid without key
// values.
std::string File::Impl::position(int key) const {
    if (!hasCurrent || key >= schema.keyCount() || (key >= 0 && !readsKey(key))) {
        return {};
    }
    Position position;
    position.key = key;
    position.rowid = current.rowid;
    if (key >= 0) {
        position.values = keyValues(key, current);
    }
    return position.encode();
}

// Reads the record a position names, by its rowid alone, so it is found even if its key has
// changed since. Reading goes on from it in the order the position was made for.
void File::Impl::reget(std::string_view text) {
    if (!ready() || conn->injected(Operation::Reget)) {
        return;
    }
    const std::optional<Position> position = Position::decode(text, schema);
    if (!position) {
        conn->fail(RecordNotFound);
        return;
    }
    Statement* stmt = statement(otherSlot(ByRowid));
    if (stmt == nullptr) {
        return;
    }
    stmt->bind(1, position->rowid);
    std::size_t count = 0;
    if (!collect(*stmt, single, count, 1, plans[0])) {
        return;
    }
    if (count == 0) {
        // nothing may act on the record read before in place of the one asked for
        hasCurrent = false;
        watched = false;
        conn->fail(RecordNotFound);
        return;
    }
    endSortedRead();
    // Taken over only now, so a record not found leaves the order as it was.
    order = position->key;
    dropBatch();
    deliver(single[0]);
    haveRead = false;
    lastReadFailed = false;
    conn->succeed();
}

// Moves the place without reading anything. A batch that still fits is kept when the position
// names the current record, in the same order and with the same key values; otherwise it is
// dropped.
void File::Impl::reset(std::string_view text) {
    if (!ready()) {
        return;
    }
    std::optional<Position> position = Position::decode(text, schema);
    if (!position) {
        conn->fail(RecordNotFound);
        return;
    }
    // the rows a sorted read took are not the key order's
    const bool onCurrent = !endSortedRead() && batchValid && anchorIsCurrent && hasCurrent &&
                           position->key == order && position->rowid == current.rowid &&
                           (order < 0 || position->values == keyValues(order, current));
    order = position->key;
    // Both bounds are the record's own rowid, so the next read in either direction gives that
    // record itself if it is still there.
    anchor = Anchor{false, false, std::move(position->values), position->rowid, position->rowid};
    anchorIsCurrent = false;
    haveRead = false;
    lastReadFailed = false;
    if (onCurrent) {
        // a page rebuilt from the record a seek found reads on where the seek read ahead
        currentAgain = true;
    } else {
        dropBatch();
    }
    conn->succeed();
}

// --- writing

File::Impl::ObservedWrite::ObservedWrite(Impl& file) : m_file(file) {
    // Guards one write. A file nobody observes passes untouched; inside the caller's transaction
    // the change is just reported; outside one, a transaction is begun here, and the destructor
    // has to end it.
    Connection::Impl& c = *file.conn;
    if (c.observer == nullptr || !c.observer->observes(file.declaration.diskName)) {
        return;
    }
    m_observed = true;
    if (sqlite3_get_autocommit(c.db) == 0) {
        return;
    }
    // A single write outside a transaction gets one, so the change and what the observer
    // records of it commit together.
    m_own = c.beginLocked({{file.alias, file.schema.lockSql(file.alias)}}, c.busyMs);
    // begun() tells the caller to give up; the write must not run without the transaction it was
    // to be recorded in.
    m_failedToBegin = !m_own;
}

// Ends only a transaction of its own. It commits when the observer accepted the report; any
// earlier return of the write leaves m_done false and so rolls the change back.
File::Impl::ObservedWrite::~ObservedWrite() {
    if (!m_own) {
        return;
    }
    Connection::Impl& c = *m_file.conn;
    if (m_done && c.commitObserved()) {
        return;
    }
    // The rollback clears the error, but the caller has to see why the write failed.
    const ErrorState failed = c.error;
    c.rollbackObserved();
    c.error = failed;
}

// `before` is null for an added record and `after` for an erased one. False means that the
// observer refused. Without an observer it marks the write as done and compares nothing.
bool File::Impl::ObservedWrite::report(ChangeKind kind, std::int64_t identity, const Row* before,
                                       const Row* after) {
    if (!m_observed) {
        m_done = true;
        return true;
    }
    // Kept on the file and used again for each report, so what the observer is given holds only
    // during its call.
    std::vector<StoredField>& was = m_file.reportedBefore;
    std::vector<StoredField>& is = m_file.reportedAfter;
    was.clear();
    is.clear();
    m_file.storedFields(before, was);
    m_file.storedFields(after, is);
    m_done = m_file.conn->observer->changed(Change{*m_file.self, kind, identity, was, is});
    return m_done;
}

void File::Impl::storedFields(const Row* row, std::vector<StoredField>& into) const {
    codec.storedFields(row, into);
}

// Reads the whole record as the file has it, even when ordered reads are limited to some fields. A
// missing record gives RecordNotFound.
bool File::Impl::readStored(std::int64_t rowid, Row& row) {
    Statement* stmt = statement(otherSlot(ByRowid));
    if (stmt == nullptr) {
        return false;
    }
    stmt->bind(1, rowid);
    const int rc = stmt->step();
    if (rc == SQLITE_ROW) {
        readRow(stmt->handle(), row, plans[0]);
        stmt->reset();
        return true;
    }
    stmt->reset();
    if (rc == SQLITE_DONE) {
        conn->fail(RecordNotFound);
    } else {
        conn->failStatement(rc);
    }
    return false;
}

// Like readStored(), for chosen fields only. The statement and its plan are kept for each set of
// fields, so a run of equal rewrites prepares them once.
bool File::Impl::readStoredPart(std::int64_t rowid, const std::vector<bool>& read, Row& row) {
    PartRead& part = partStatements[read];
    std::unique_ptr<Statement>& stmt = part.statement;
    if (!stmt) {
        stmt = std::make_unique<Statement>(conn->db, schema.selectRowid(alias, read));
        if (stmt->prepared() != SQLITE_OK) {
            conn->failSqlite();
            // Leaves the entry empty, so the next call prepares the statement again.
            stmt.reset();
            return false;
        }
        part.plan = makePlan(&read);
    }
    stmt->bind(1, rowid);
    const int rc = stmt->step();
    if (rc == SQLITE_ROW) {
        readRow(stmt->handle(), row, part.plan);
    }
    stmt->reset();
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        conn->fail(RecordNotFound);
    } else {
        conn->failStatement(rc);
    }
    return false;
}

// Makes the "before" row from the buffer as it was read, to save a query. It declines when a field
// asked for is text, which the buffer may hold shortened or converted, or was not among the fields
// read; the caller then asks the file.
bool File::Impl::partFromReadBuffer(const RecordBuffer& asRead, const std::vector<bool>& read, Row& row) const {
    const int fields = schema.fieldCount();
    for (int f = 0; f < fields; ++f) {
        const auto at = static_cast<std::size_t>(f);
        if (read[at] && (types[at] == StoredType::Text || (!orderReads.empty() && !orderReads[0][at]))) {
            return false;
        }
    }
    row.cells.resize(static_cast<std::size_t>(fields) + schema.foldedFields().size());
    row.plan = 0;
    for (int f = 0; f < fields; ++f) {
        Cell& cell = row.cells[static_cast<std::size_t>(f)];
        if (read[static_cast<std::size_t>(f)]) {
            cellFrom(asRead, f, cell);
        } else {
            cell.number = 0;
            cell.real = 0;
            cell.text.clear();
        }
    }
    for (std::size_t i = static_cast<std::size_t>(fields); i < row.cells.size(); ++i) {
        row.cells[i].text.clear(); // folded texts: of text fields only, none read here
    }
    return true;
}

// Inserts the buffer as a new record and makes it the current one. With `saved` false it carries
// this process's owner mark, by which removeAbandoned() finds it should the program end without
// saving.
void File::Impl::add(bool saved) {
    if (!ready() || conn->injected(Operation::Add)) {
        return;
    }
    Row& row = scratch[0]; // the current record's cells come back to it: no allocation a record
    rowFromBuffer(row);
    Statement* stmt = statement(otherSlot(Insert));
    if (stmt == nullptr) {
        return;
    }
    // Stands before the insert, so that any return between here and a successful report undoes a
    // transaction begun for this write.
    ObservedWrite write(*this);
    if (!write.begun()) {
        return;
    }
    const int index = bindRow(*stmt, row);
    stmt->bind(index, std::string_view(saved ? std::string() : ownerOfThisProcess()));
    const int rc = stmt->step();
    if (rc != SQLITE_DONE) {
        conn->failStatement(rc);
        stmt->reset();
        return;
    }
    stmt->reset();
    // Taken before the report: an insert by the observer on the same handle would replace it.
    row.rowid = sqlite3_last_insert_rowid(conn->db);
    row.revision = 1;
    if (!write.report(ChangeKind::Added, row.rowid, nullptr, &row)) {
        return;
    }
    changed();
    std::swap(current, row); // the old cells go back to the scratch row for the next add
    unfit.clear(); // made from the buffer: it fits
    hasCurrent = true;
    anchorIsCurrent = true;
    conn->succeed();
}

// Writes the buffer to the current record, all of it or just `fields`. After watch() the update
// also names the revision that was read, so a record someone else changed meanwhile is left alone.
void File::Impl::rewrite(const std::vector<int>& fields) {
    if (!ready() || conn->injected(Operation::Rewrite)) {
        return;
    }
    if (!hasCurrent) {
        conn->fail(RecordNotAvailable);
        return;
    }
    for (int f : fields) {
        if (f < 0 || f >= schema.fieldCount()) {
            conn->failDriver(SQLITE_RANGE, "no such field");
            return;
        }
    }
    const bool guarded = watched;
    // Cleared before the write is tried, so a rewrite that fails uses up the watch too.
    watched = false; // one watch guards one rewrite
    Row row;
    if (fields.empty()) {
        rowFromBuffer(row);
    } else {
        fieldsFromBuffer(fields, row);
    }
    // Needs the old `current` and the list of the last read, so it comes before either is
    // replaced.
    keepUnfit(row, fields);
    Statement* stmt = fields.empty() ? statement(otherSlot(guarded ? UpdateWatched : Update))
                                     : fieldsStatement(fields, guarded);
    if (stmt == nullptr) {
        return;
    }
    ObservedWrite write(*this);
    Row before;
    // The "before" row is read inside the transaction, where no other writer can get between it
    // and the update.
    if (!write.begun() || (write.observed() && !readStored(current.rowid, before))) {
        return;
    }
    int index = fields.empty() ? bindRow(*stmt, row) : bindFields(*stmt, row, fields);
    stmt->bind(index++, current.rowid);
    if (guarded) {
        stmt->bind(index, current.revision);
    }
    int rc = stmt->step();
    // The update returns the new revision as a row. No row means that no record matched: with a
    // watch and the record still there, its revision has moved; otherwise it is gone.
    if (rc == SQLITE_DONE) {
        stmt->reset();
        conn->fail(guarded && exists(current.rowid) ? RecordChangedByAnotherStation : RecordNotFound);
        return;
    }
    if (rc != SQLITE_ROW) {
        conn->failStatement(rc);
        stmt->reset();
        return;
    }
    const std::int64_t revision = sqlite3_column_int64(stmt->handle(), 0);
    // Stepped on to its end, because outside a transaction the commit happens there and can still
    // fail.
    rc = stmt->step();
    if (rc != SQLITE_DONE) {
        conn->failStatement(rc);
        stmt->reset();
        return;
    }
    stmt->reset();
    if (fields.empty()) {
        row.rowid = current.rowid;
        current = std::move(row);
    } else {
        // the record as stored now: what was read, with the rewritten fields
        takeFields(fields, row, current);
    }
    current.revision = revision;
    // Only now that the update has gone through; after a failure the earlier list still describes
    // the buffer.
    unfit = std::move(keptUnfit); // what the user changed fits now
    if (write.observed()) {
        // the whole record as stored now, whichever fields were written
        Row after = fields.empty() ? current : before;
        for (int f : fields) {
            after.cells[static_cast<std::size_t>(f)] = current.cells[static_cast<std::size_t>(f)];
        }
        if (!write.report(ChangeKind::Rewritten, current.rowid, &before, &after)) {
            return;
        }
    }
    changed();
    anchorIsCurrent = true;
    conn->succeed();
}

// Rewrites some fields of the record with this rowid, from the buffer, without making it the
// current record. `asRead`, when given, is the buffer as it was filled from that record and can
// spare reading it again for the observer.
void File::Impl::rewriteFieldsOf(std::int64_t rowid, const std::vector<int>& fields, const RecordBuffer* asRead) {
    if (!ready() || conn->injected(Operation::Rewrite)) {
        return;
    }
    for (int f : fields) {
        if (f < 0 || f >= schema.fieldCount()) {
            conn->failDriver(SQLITE_RANGE, "no such field");
            return;
        }
    }
    // rows kept between calls: a run of such rewrites allocates nothing for them
    Row& row = scratch[0];
    Row& before = scratch[1];
    fieldsFromBuffer(fields, row);
    std::unique_ptr<Statement>& stmt = identityStatements[fields];
    if (!stmt) {
        stmt = std::make_unique<Statement>(conn->db, schema.updateFieldsSql(alias, fields, false, false));
        if (stmt->prepared() != SQLITE_OK) {
            conn->failSqlite();
            // The map entry stays but empty, so the next call tries again.
            stmt.reset();
            return;
        }
    }
    ObservedWrite write(*this);
    // The row is kept between calls and would otherwise bring along an earlier record's revision.
    before.revision = 0;
    if (!write.begun()) {
        return;
    }
    seenFields.clear();
    bool revisionKnown = write.observed();
    // An observer may name the few fields it looks at; then only those and the written ones are
    // read, not the whole record.
    if (write.observed() && conn->observer->readsPartly(*self, seenFields)) {
        std::vector<bool> read(static_cast<std::size_t>(schema.fieldCount()));
        for (int f : fields) {
            read[static_cast<std::size_t>(f)] = true;
        }
        for (int f : seenFields) {
            // Field numbers outside the file are passed over here, unlike those of the caller,
            // which are an error.
            if (f >= 0 && f < schema.fieldCount()) {
                read[static_cast<std::size_t>(f)] = true;
            }
        }
        if (asRead != nullptr && partFromReadBuffer(*asRead, read, before)) {
            revisionKnown = false; // the buffer holds none
        } else if (!readStoredPart(rowid, read, before)) {
            return;
        }
    } else if (write.observed() && !readStored(rowid, before)) {
        return;
    }
    stmt->bind(bindFields(*stmt, row, fields), rowid);
    const int rc = stmt->step();
    stmt->reset();
    if (rc != SQLITE_DONE) {
        conn->failStatement(rc);
        return;
    }
    // An update that matches nothing is no SQLite error; the count of changed rows tells that the
    // record is gone.
    if (sqlite3_changes(conn->db) == 0) {
        conn->fail(RecordNotFound);
        return;
    }
    // A record read at revision 4 is at 5 after this update. This holds only if the revision was
    // really read, which revisionKnown tells.
    std::int64_t revision = before.revision + 1;
    if (!revisionKnown && hasCurrent && current.rowid == rowid) {
        Row stored; // rare: the current record itself, its revision not read before
        if (!readStored(rowid, stored)) {
            return;
        }
        revision = stored.revision;
    }
    if (write.observed()) {
        Row& after = scratch[2];
        // The new state is the old one with the written fields put over it; fields that were not
        // read are blank in both.
        after.cells = before.cells;
        takeFields(fields, row, after);
        if (!write.report(ChangeKind::Rewritten, rowid, &before, &after)) {
            return;
        }
    }
    // The rewritten record can happen to be the current one; its cells and revision have to
    // follow, or a later watched rewrite would take this change for another station's.
    if (hasCurrent && current.rowid == rowid) {
        takeFields(fields, row, current);
        current.revision = revision;
    }
    changed();
    conn->succeed();
}

// Fills just the listed cells and their folded copies. The others keep whatever an earlier use
// left, so only the listed ones may be read from the row.
void File::Impl::fieldsFromBuffer(const std::vector<int>& fields, Row& row) const {
    row.cells.resize(static_cast<std::size_t>(schema.fieldCount()) + schema.foldedFields().size());
    row.plan = 0;
    for (int f : fields) {
        cellFromBuffer(f, row.cells[static_cast<std::size_t>(f)]);
        if (const int slot = schema.foldedSlot(f); slot >= 0) {
            row.cells[foldedCell(slot)].text =
                text::foldUtf8(row.cells[static_cast<std::size_t>(f)].text);
        }
    }
}

// Copies each field together with its folded copy, so that text and key form stay in step in the
// target.
void File::Impl::takeFields(const std::vector<int>& fields, const Row& from, Row& into) const {
    into.plan = 0;
    for (int f : fields) {
        into.cells[static_cast<std::size_t>(f)] = from.cells[static_cast<std::size_t>(f)];
        if (const int slot = schema.foldedSlot(f); slot >= 0) {
            const std::size_t at = foldedCell(slot);
            into.cells[at] = from.cells[at];
        }
    }
}

// One statement for each list of fields, with and without the watch. The list is expected sorted
// and without repeats, as sortedOnce() makes it.
Statement* File::Impl::fieldsStatement(const std::vector<int>& fields, bool watched) {
    std::unique_ptr<Statement>& stmt = fieldStatements[{fields, watched}];
    if (!stmt) {
        auto made = std::make_unique<Statement>(conn->db, schema.updateFieldsSql(alias, fields, watched));
        if (made->prepared() != SQLITE_OK) {
            conn->failSqlite();
            // Looking the entry up has already made it; an empty one is not left behind.
            fieldStatements.erase({fields, watched});
            return nullptr;
        }
        stmt = std::move(made);
    }
    return stmt.get();
}

// In the order updateFieldsSql names them: the fields, then the folded copies among them.
int File::Impl::bindFields(Statement& stmt, const Row& row, const std::vector<int>& fields) const {
    // Returns the next free parameter, where the rowid goes.
    int index = 1;
    for (int f : fields) {
        const Cell& cell = row.cells[static_cast<std::size_t>(f)];
        switch (types[static_cast<std::size_t>(f)]) {
        case StoredType::Integer:
            stmt.bind(index++, cell.number);
            break;
        case StoredType::Real:
            stmt.bind(index++, cell.real);
            break;
        case StoredType::Text:
            stmt.bindKept(index++, cell.text);
            break;
        }
    }
    // The copies come in the order of the schema, not that of `fields`, and one is bound only if
    // its field is written.
    for (int f : schema.foldedFields()) {
        if (std::find(fields.begin(), fields.end(), f) != fields.end()) {
            const std::size_t at = foldedCell(schema.foldedSlot(f));
            stmt.bindKept(index++, row.cells[at].text);
        }
    }
    return index;
}

// Deletes the current record by its rowid. A watch is not considered: the record goes even if it
// was changed since it was read.
void File::Impl::erase() {
    if (!ready() || conn->injected(Operation::Erase)) {
        return;
    }
    if (!hasCurrent) {
        conn->fail(RecordNotAvailable);
        return;
    }
    Statement* stmt = statement(otherSlot(Delete));
    if (stmt == nullptr) {
        return;
    }
    ObservedWrite write(*this);
    Row before;
    // Once deleted, the record cannot be read any more, so the observer's copy is taken first.
    if (!write.begun() || (write.observed() && !readStored(current.rowid, before))) {
        return;
    }
    stmt->bind(1, current.rowid);
    const int rc = stmt->step();
    if (rc != SQLITE_DONE) {
        conn->failStatement(rc);
        stmt->reset();
        return;
    }
    // Asked right after the delete, before the observer can run statements of its own on the
    // handle.
    const int changes = sqlite3_changes(conn->db);
    stmt->reset();
    if (changes == 0) {
        conn->fail(RecordNotFound);
        return;
    }
    if (!write.report(ChangeKind::Erased, current.rowid, &before, nullptr)) {
        return;
    }
    // The place stays where the record was, so next/previous give its neighbours.
    materializeAnchor();
    // The buffer still has the old values, but rewrite, erase and position() find no record until
    // one is read or added.
    hasCurrent = false;
    watched = false;
    changed();
    conn->succeed();
}

// Just a yes or no, without setting an error; rewrite() uses it to tell a changed record from a
// deleted one.
bool File::Impl::exists(std::int64_t rowid) {
    Statement* stmt = statement(otherSlot(ByRowid));
    if (stmt == nullptr) {
        return false;
    }
    stmt->bind(1, rowid);
    const bool found = stmt->step() == SQLITE_ROW;
    stmt->reset();
    return found;
}

// A field number out of range is refused with the same error as a text field.
bool File::Impl::numericField(int field) {
    if (field >= 0 && field < schema.fieldCount() &&
        types[static_cast<std::size_t>(field)] != StoredType::Text) {
        return true;
    }
    conn->failDriver(SQLITE_MISMATCH, "not a numeric field");
    return false;
}

// The counted field must be stored as a whole number; the fields to match may be of any type but
// must exist.
bool File::Impl::wholeNumberField(int field, std::span<const int> match) {
    const auto valid = [this](int f) { return f >= 0 && f < schema.fieldCount(); };
    if (!valid(field) || schema.storedType(field) != StoredType::Integer) {
        conn->failDriver(SQLITE_MISMATCH, "not a whole-number field");
        return false;
    }
    if (!std::all_of(match.begin(), match.end(), valid)) {
        conn->failDriver(SQLITE_RANGE, "no such field");
        return false;
    }
    return true;
}

std::optional<std::int64_t> File::Impl::singleInteger(const std::string& sql,
                                                      std::optional<std::int64_t> bound) {
    // For statements that give exactly one row with one number. An empty result means that the
    // error is set.
    Statement stmt(conn->db, sql);
    if (stmt.prepared() != SQLITE_OK) {
        conn->failSqlite();
        return std::nullopt;
    }
    if (bound) {
        stmt.bind(1, *bound);
    }
    int rc = stmt.step();
    if (rc != SQLITE_ROW) {
        conn->failStatement(rc);
        return std::nullopt;
    }
    const std::int64_t value = sqlite3_column_int64(stmt.handle(), 0);
    // A writing statement that returns its row is done only once stepped to its end.
    rc = stmt.step();
    if (rc != SQLITE_DONE) {
        conn->failStatement(rc);
        return std::nullopt;
    }
    return value;
}

bool File::Impl::numbersTableReady() {
    // Runs before each call that takes or keeps a number, with the same statement that create()
    // uses, so it must do no harm in a file that has the table already.
    if (const int rc = conn->exec(schema.numbersTableSql(alias)); rc != SQLITE_OK) {
        conn->failStatement(rc);
        return false;
    }
    return true;
}

// Returns 0 on failure, with the error set. The field is checked first, so a wrong one does not
// get as far as the numbers table.
std::int64_t File::Impl::nextNumber(int field, std::int64_t atLeast) {
    if (!ready() || conn->injected(Operation::Number) || !numericField(field) || !numbersTableReady()) {
        return 0;
    }
    const std::optional<std::int64_t> number = singleInteger(schema.nextNumberSql(alias, field), atLeast);
    if (!number) {
        return 0;
    }
    // Taking a number writes to the file, so it counts as a change and voids what was read ahead.
    changed();
    conn->succeed();
    return *number;
}

void File::Impl::keepNumberTaken(int field, std::int64_t number) {
    if (!ready() || !numericField(field) || !numbersTableReady()) {
        return;
    }
    Statement stmt(conn->db, schema.keepNumberSql(alias, field));
    if (stmt.prepared() != SQLITE_OK) {
        conn->failSqlite();
        return;
    }
    stmt.bind(1, number);
    if (const int rc = stmt.step(); rc != SQLITE_DONE) {
        conn->failStatement(rc);
        return;
    }
    conn->succeed();
}

// 0 is also the answer on failure, so the error state has to be looked at to tell the two apart.
std::int64_t File::Impl::highest(int field) {
    if (!ready() || !numericField(field)) {
        return 0;
    }
    const std::optional<std::int64_t> value = singleInteger(schema.highestSql(alias, field));
    if (!value) {
        return 0;
    }
    conn->succeed();
    return *value;
}

// Only sets a mark. The revision compared later is the one that came with the current record, not
// one read now, so a change made between the read and this call is noticed too.
void File::Impl::watch() {
    if (!ready()) {
        return;
    }
    watched = true;
    conn->succeed();
}

std::int64_t File::Impl::records() {
    if (!ready()) {
        return 0;
    }
    Statement* stmt = statement(otherSlot(Count));
    if (stmt == nullptr) {
        return 0;
    }
    const int rc = stmt->step();
    if (rc != SQLITE_ROW) {
        conn->failStatement(rc);
        stmt->reset();
        return 0;
    }
    const std::int64_t count = sqlite3_column_int64(stmt->handle(), 0);
    stmt->reset();
    conn->succeed();
    return count;
}

std::int64_t File::Impl::sumOverKey(int field, int key) {
    if (!ready() || !validKey(key) || !numericField(field)) {
        return 0;
    }
    const std::optional<std::int64_t> sum = singleInteger(schema.sumSql(alias, field, key));
    if (!sum) {
        return 0;
    }
    conn->succeed();
    return *sum;
}

// The record is given by its stored fields, not taken from the buffer, and the place of a scan is
// not touched.
std::int64_t File::Impl::countBefore(int key, std::span<const StoredField> fields, std::int64_t identity) {
    if (!ready() || !validKey(key)) {
        return 0;
    }
    // All fields have to be there, one for each declared field, as the key values are picked from
    // them by number.
    if (fields.size() != static_cast<std::size_t>(schema.fieldCount())) {
        conn->failDriver(SQLITE_MISMATCH, "not a record of this file");
        return 0;
    }
    Row row;
    codec.rowFromStored(fields, row);
    Statement stmt(conn->db, schema.countBeforeSql(alias, key));
    if (stmt.prepared() != SQLITE_OK) {
        conn->failSqlite();
        return 0;
    }
    int index = 1;
    for (const KeyValue& value : keyValues(key, row)) {
        stmt.bind(index++, value);
    }
    // After the key components the identity fills two more parameters.
    stmt.bind(index++, identity);
    stmt.bind(index, identity);
    const int rc = stmt.step();
    if (rc != SQLITE_ROW) {
        conn->failStatement(rc);
        return 0;
    }
    const std::int64_t count = sqlite3_column_int64(stmt.handle(), 0);
    conn->succeed();
    return count;
}

// ---------------------------------------------------------------- File

File::File(Connection& connection, const FileDeclaration& declaration, RecordBuffer& buffer)
    : m_connection(connection), m_declaration(declaration), m_buffer(buffer) {
    // Decides once where the work goes: exactly one of the two objects is made, and the methods
    // below look at m_server to choose.
    if (connection.onServer()) {
        m_server = std::make_unique<ServerFile>(*this, connection.server(), declaration, buffer);
    } else {
        m_impl = std::make_unique<Impl>(connection, declaration, buffer);
        // The observer is given this File along with each change, so it has to be set before the
        // first write.
        m_impl->self = this;
    }
}

File::~File() = default;

// Only for a file on the SQLite side; on a server there is nothing behind the pointer.
File::Impl& File::impl() {
    return *m_impl;
}

const FileDeclaration& File::declaration() const {
    return m_declaration;
}

RecordBuffer& File::buffer() {
    return m_buffer;
}

Connection& File::connection() {
    return m_connection;
}

std::string File::pathName() const {
    if (m_server) {
        return m_server->pathName();
    }
    return m_impl->pathName();
}

void File::open(int accessMode) {
    if (m_server) {
        return m_server->open(accessMode);
    }
    m_impl->open(accessMode);
}

void File::close() {
    if (m_server) {
        return m_server->close();
    }
    m_impl->close();
}

bool File::isOpen() const {
    if (m_server) {
        return m_server->isOpen();
    }
    return m_impl->isOpen;
}

void File::create() {
    if (m_server) {
        return m_server->create();
    }
    m_impl->create();
}

void File::buildKeys() {
    if (m_server) {
        return m_server->buildKeys();
    }
    m_impl->buildKeys();
}

void File::sendCommand(std::string_view command) {
    if (m_server) {
        return m_server->sendCommand(command);
    }
    m_impl->sendCommand(command);
}

void File::setKeyOrder(int key) {
    if (m_server) {
        return key < 0 ? m_server->setKeyValue(key) : m_server->setOrder(key); // a negative number is no key
    }
    if (key < 0) {
        // Negative numbers are no key; physical order has its own call.
        if (m_impl->ready()) {
            // Called only for the error it leaves, as a negative key never passes. -1 must not
            // reach setOrder() here, where it would mean the physical order.
            m_impl->validKey(key);
        }
        return;
    }
    m_impl->setOrder(key);
    m_impl->noteDamage();
}

void File::setKeyValue(int key) {
    if (m_server) {
        return m_server->setKeyValue(key);
    }
    m_impl->setKeyValue(key);
    m_impl->noteDamage();
}

void File::setPhysicalOrder() {
    if (m_server) {
        return m_server->setOrder(-1);
    }
    m_impl->setOrder(-1);
}

void File::next() {
    if (m_server) {
        return m_server->move(Direction::Forward);
    }
    m_impl->move(Direction::Forward);
    m_impl->noteDamage();
}

void File::previous() {
    if (m_server) {
        return m_server->move(Direction::Backward);
    }
    m_impl->move(Direction::Backward);
    m_impl->noteDamage();
}

bool File::eof() {
    if (m_server) {
        return m_server->eof();
    }
    // The error of the last call is put back after a look ahead, so there is none of its own to
    // note as damage.
    return m_impl->eof();
}

void File::get(int key) {
    if (m_server) {
        return m_server->get(key);
    }
    m_impl->get(key);
    m_impl->noteDamage();
}

std::string File::position(int key) const {
    if (m_server) {
        return key < 0 ? std::string() : m_server->position(key);
    }
    // A negative key gives an empty text here; the place in physical order has its own overload.
    return key < 0 ? std::string() : m_impl->position(key);
}

std::string File::position() const {
    if (m_server) {
        return m_server->position(-1);
    }
    return m_impl->position(-1);
}

void File::reget(std::string_view position) {
    if (m_server) {
        return m_server->reget(position);
    }
    m_impl->reget(position);
    m_impl->noteDamage();
}

void File::reset(std::string_view position) {
    if (m_server) {
        return m_server->reset(position);
    }
    m_impl->reset(position);
    m_impl->noteDamage();
}

void File::add() {
    if (m_server) {
        return m_server->add(true);
    }
    // The writes of this class share one pattern: refuse when the file is marked damaged, do the
    // work, then note damage the work itself met.
    if (m_impl->refusesWrite()) {
        return;
    }
    m_impl->add(true);
    m_impl->noteDamage();
}

void File::addUnsaved() {
    if (m_server) {
        return m_server->add(false);
    }
    if (m_impl->refusesWrite()) {
        return;
    }
    m_impl->add(false);
    m_impl->noteDamage();
}

std::int64_t File::nextNumber(int field, std::int64_t atLeast) {
    if (m_server) {
        return m_server->nextNumber(field, atLeast);
    }
    return m_impl->nextNumber(field, atLeast);
}

void File::keepNumberTaken(int field, std::int64_t number) {
    if (m_server) {
        return m_server->keepNumberTaken(field, number);
    }
    m_impl->keepNumberTaken(field, number);
}

std::int64_t File::highest(int field) {
    if (m_server) {
        return m_server->highest(field);
    }
    return m_impl->highest(field);
}

void File::readFields(std::span<const int> fields) {
    if (m_server) {
        return m_server->readFields(fields);
    }
    m_impl->setReadFields(fields);
}

void File::rewrite() {
    if (m_server) {
        return m_server->rewrite({});
    }
    if (m_impl->refusesWrite()) {
        return;
    }
    // On a closed file this test fails and rewrite() below is left to report it.
    if (!m_impl->orderReads.empty() && m_impl->ready()) {
        // the buffer holds only some fields of the record
        m_impl->conn->failDriver(SQLITE_MISUSE, "the record was read in part");
        return;
    }
    // Here an empty list stands for all fields.
    m_impl->rewrite({});
    m_impl->noteDamage();
}

// Stops a partial rewrite with no fields, which Impl::rewrite() would take as an order to write
// the whole record. False means that the call is over, with success, or with the error of a closed
// or damaged file.
bool File::Impl::startsPartialRewrite(std::span<const int> fields) {
    if (fields.empty()) {
        if (ready()) {
            conn->succeed(); // nothing to write
        }
        return false;
    }
    return !refusesWrite();
}

void File::rewriteFields(std::span<const int> fields) {
    if (m_server) {
        return fields.empty() ? m_server->writeNothing() : m_server->rewrite(sortedOnce(fields));
    }
    if (!m_impl->startsPartialRewrite(fields)) {
        return;
    }
    m_impl->rewrite(sortedOnce(fields));
    m_impl->noteDamage();
}

void File::rewriteFieldsOf(std::int64_t identity, std::span<const int> fields) {
    if (m_server) {
        return fields.empty() ? m_server->writeNothing() : m_server->rewriteFieldsOf(identity, sortedOnce(fields));
    }
    if (!m_impl->startsPartialRewrite(fields)) {
        return;
    }
    m_impl->rewriteFieldsOf(identity, sortedOnce(fields));
    m_impl->noteDamage();
}

void File::rewriteFieldsOf(std::int64_t identity, std::span<const int> fields, const RecordBuffer& asRead) {
    if (m_server) {
        return rewriteFieldsOf(identity, fields); // the record as read only spares the SQLite files a read
    }
    if (!m_impl->startsPartialRewrite(fields)) {
        return;
    }
    // The extra buffer is only a help: when it cannot stand in for the stored fields, they are
    // read from the file.
    m_impl->rewriteFieldsOf(identity, sortedOnce(fields), &asRead);
    m_impl->noteDamage();
}

// Takes one from a count: it finds the first record whose `match` fields equal those in the buffer
// and whose `field` is above 0, and writes it back one lower. With matching records at 0 and 3,
// the first is passed over and the second becomes 2.
bool File::takeOne(int field, std::span<const int> match) {
    if (m_server) {
        return m_server->takeOne(field, match);
    }
    if (!m_impl->ready() || !m_impl->wholeNumberField(field, match)) {
        return false;
    }
    // Copied out first, because each record read below overwrites the buffer.
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    for (int f : match) {
        texts.emplace_back(m_buffer.text(f));
        numbers.push_back(m_buffer.number(f));
    }
    auto matches = [&] {
        for (std::size_t i = 0; i < match.size(); ++i) {
            // Text and number are both compared, so the test need not know which of the two a
            // field is.
            if (m_buffer.text(match[i]) != texts[i] || m_buffer.number(match[i]) != numbers[i]) {
                return false;
            }
        }
        return true;
    };
    // Goes through all records in the order of the file. The order and place the caller had are
    // not brought back.
    setPhysicalOrder();
    for (next(); m_connection.error().ok(); next()) {
        if (matches() && m_buffer.number(field) > 0) {
            m_buffer.setNumber(field, m_buffer.number(field) - 1);
            const int written[] = {field};
            // Only the counted field is written, so the record's other fields stay as the file has
            // them.
            rewriteFields(written);
            return true;
        }
    }
    return false; // 33 past the last record, or the read's error
}

std::int64_t File::identity() const {
    if (m_server) {
        return m_server->identity();
    }
    // The rowid of the current record, or 0 when there is none.
    return m_impl->hasCurrent ? m_impl->current.rowid : 0;
}

void File::erase() {
    if (m_server) {
        return m_server->erase();
    }
    if (m_impl->refusesWrite()) {
        return;
    }
    m_impl->erase();
    m_impl->noteDamage();
}

void File::watch() {
    if (m_server) {
        return m_server->watch();
    }
    m_impl->watch();
    m_impl->noteDamage();
}

std::uint64_t File::changeStamp() const {
    if (m_server) {
        return m_server->changeStamp();
    }
    const Impl& impl = *m_impl;
    // 0 stands for a closed file. An open one differs from it even at generation 0 and counter 0,
    // as 1 is added to the high half: generation 0 with counter 5 gives 4294967301.
    if (impl.conn == nullptr || !impl.isOpen) {
        return 0;
    }
    // the connection's own changes in the high half, the file's commit counter in the low
    return (impl.conn->generation + 1) << 32 | changeCounter();
}

// Lists the current record's values the buffer could not hold as stored, joined with commas, each
// as prefix:label = stored value. Text is shown in quotes. On a server the list is empty.
std::string File::unfitValues() const {
    std::string out;
    if (m_server || !m_impl->hasCurrent) {
        return out;
    }
    for (const Impl::Unfit& u : m_impl->unfit) {
        out += (out.empty() ? "" : ", ") + m_impl->declaration.prefix + ":" +
               m_impl->declaration.fields[static_cast<std::size_t>(u.field)].label + " = " + u.stored;
    }
    return out;
}

std::int64_t File::records() {
    if (m_server) {
        return m_server->records();
    }
    const std::int64_t count = m_impl->records();
    m_impl->noteDamage();
    return count;
}

std::int64_t File::countBefore(int key, std::span<const StoredField> fields, std::int64_t identity) {
    if (m_server) {
        return m_server->countBefore(key, fields, identity);
    }
    return m_impl->countBefore(key, fields, identity);
}

std::int64_t File::sumOverKey(int field, int key) {
    if (m_server) {
        return m_server->sumOverKey(field, key);
    }
    const std::int64_t sum = m_impl->sumOverKey(field, key);
    m_impl->noteDamage();
    return sum;
}

std::uint32_t File::changeCounter() const {
    if (m_server) {
        return m_server->changeCounter();
    }
    // A closed file gives 0 without a read.
    return m_impl->isOpen ? m_impl->changeCounter() : 0;
}

} // namespace fund::driver

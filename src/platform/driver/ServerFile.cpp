/*
 * Keeps one declared file as a table in a server schema and gives it a record-at-a-time interface:
 * set a place, step forward or back, read into the record buffer, write back. A read goes from the
 * place (m_order with m_anchor, or the current record) through fill() into a batch of rows, and
 * deliver() moves one row to m_current and the buffer. Writes go from the buffer through the codec
 * to one statement, wrapped by ObservedWrite when an observer listens, then changed() makes
 * batches stale. Outcomes are left in the connection's error state, so callers look there after a
 * call. open() must come before reading or writing.
 */
#include "platform/driver/ServerFile.h"

#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/Owner.h"
#include "platform/driver/ServerStructure.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <limits>

namespace fund::driver {
namespace {

constexpr std::int64_t lowestIdentity = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highestIdentity = std::numeric_limits<std::int64_t>::max();
// Upper limit of the doubling read-ahead in nextFillSize() for ordinary stepping; with quick scan
// on, the larger limit below holds instead.
constexpr std::size_t smallBatch = 8;
constexpr std::size_t quickScanBatch = 256;

// The cast to unsigned char matters: std::toupper is undefined for a negative char, which any byte
// above 127 is where char is signed.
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

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// Seventeen significant digits bring a double back bit for bit when it is parsed again. The
// longest such text, with sign, point and exponent, is about 24 characters, so 40 is enough.
std::string real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Exactly one of the three values is used, chosen by the type; the callers pass all three and
// leave the others as they are.
std::string typedParameter(StoredType type, std::int64_t integer, double value, const std::string& text) {
    switch (type) {
    case StoredType::Integer:
        return number(integer);
    case StoredType::Real:
        return real(value);
    case StoredType::Text:
        return text;
    }
    return {};
}

// An SQL NULL comes from libpq as an empty text, and from_chars then leaves the 0 set beforehand,
// so a NULL and a stored 0 read alike.
std::int64_t integerAt(const pg_result* result, int row, int column) {
    const char* text = PQgetvalue(result, row, column);
    std::int64_t value = 0;
    std::from_chars(text, text + PQgetlength(result, row, column), value);
    return value;
}

} // namespace

// The file enters itself in the connection's list, which open() searches for another object on the
// same table. The list holds plain pointers, so the destructor has to take this one out again.
ServerFile::ServerFile(File& self, ServerConnection& connection, const FileDeclaration& declaration,
                       RecordBuffer& buffer)
    : m_self(self), m_conn(&connection), m_declaration(declaration), m_buffer(buffer), m_schema(declaration),
      m_sql(m_schema, connection.schemaName()), m_codec(m_schema) {
    m_conn->files.push_back(this);
}

ServerFile::~ServerFile() {
    if (m_conn != nullptr) {
        auto& files = m_conn->files;
        files.erase(std::remove(files.begin(), files.end(), this), files.end());
    }
}

// Cuts the file off from its connection. Afterwards the destructor leaves the connection's list
// alone, and ready() answers false without recording an error, as there is no connection to record
// it on.
void ServerFile::orphan() {
    m_open = false;
    m_conn = nullptr;
}

std::string ServerFile::pathName() const {
    return m_conn != nullptr ? m_conn->schemaName() + "." + m_declaration.label : m_declaration.label;
}

// The guard at the head of the public operations. Past it m_conn may be used without a further
// test; a closed file leaves FileNotOpen behind.
bool ServerFile::ready() {
    if (m_conn == nullptr) {
        return false;
    }
    if (!m_open) {
        m_conn->fail(FileNotOpen);
        return false;
    }
    return true;
}

// A negative key, which elsewhere means the order of identities, is refused here too; setOrder()
// therefore tests for it before calling this.
bool ServerFile::validKey(int key) {
    if (key >= 0 && key < m_schema.keyCount()) {
        return true;
    }
    m_conn->failDriver(25, "no such key");
    return false;
}

bool ServerFile::numericField(int field) {
    if (field >= 0 && field < m_schema.fieldCount() && m_codec.type(field) != StoredType::Text) {
        return true;
    }
    m_conn->failDriver(20, "not a numeric field");
    return false;
}

std::string ServerFile::parameter(const KeyValue& value) {
    return typedParameter(value.type, value.integer, value.real, value.text);
}

std::string ServerFile::cellParameter(int field, const Cell& cell) const {
    return typedParameter(m_codec.type(field), cell.number, cell.real, cell.text);
}

// The order must match the placeholders of the statement: first the fields as the caller lists
// them, then the folded copies of those among them that have one, in the schema's order. With
// fields {3, 1} and folded fields {1, 5} the values are cell 3, cell 1, folded copy of 1. Callers
// append the identity and the rest after these.
std::vector<std::string> ServerFile::rowParameters(const Row& row, const std::vector<int>& fields) const {
    std::vector<std::string> values;
    values.reserve(fields.size() + m_schema.foldedFields().size());
    for (int f : fields) {
        values.push_back(cellParameter(f, row.cells[static_cast<std::size_t>(f)]));
    }
    for (int f : m_schema.foldedFields()) {
        if (std::find(fields.begin(), fields.end(), f) != fields.end()) {
            values.push_back(
                row.cells[m_codec.foldedCell(m_schema.foldedSlot(f))].text);
        }
    }
    return values;
}

// Expects the identity in column 0, the revision in column 1, then the cells that were selected,
// fields before folded copies. Rows are written from into[count] on and count is advanced, so
// `into` must already have room for them. An empty mask means that all cells were selected.
void ServerFile::readRows(const pg_result* result, std::vector<Row>& into, std::size_t& count,
                          const std::vector<bool>& read) const {
    const int fields = m_schema.fieldCount();
    const auto columns = static_cast<std::size_t>(fields) + m_schema.foldedFields().size();
    for (int r = 0; r < PQntuples(result); ++r) {
        Row& row = into[count++];
        row.rowid = integerAt(result, r, 0);
        row.revision = integerAt(result, r, 1);
        row.cells.resize(columns);
        int column = 2;
        for (std::size_t c = 0; c < columns; ++c) {
            Cell& cell = row.cells[c];
            // A skipped cell does not advance `column`: with four fields and the mask 1, 0, 1, 1,
            // field 0 is in result column 2 and field 2 in column 3. Folded copies lie past the
            // end of the mask and so count as selected.
            if (c < read.size() && !read[c]) {
                cell.number = 0; // not selected: blank, as an unread field of a buffer
                cell.real = 0;
                cell.text.clear();
                continue;
            }
            const StoredType type =
                static_cast<int>(c) < fields ? m_codec.type(static_cast<int>(c)) : StoredType::Text;
            switch (type) {
            case StoredType::Integer:
                cell.number = integerAt(result, r, column);
                break;
            case StoredType::Real:
                cell.real = std::strtod(PQgetvalue(result, r, column), nullptr);
                // The buffer takes numbers as scaled integers. With a scale of 100, 12.34 becomes
                // 1234; rounding is needed because the product of two binary fractions may fall
                // just below the whole number.
                cell.number = std::llround(cell.real * m_codec.scale(static_cast<int>(c)));
                break;
            case StoredType::Text:
                cell.text.assign(PQgetvalue(result, r, column),
                                 static_cast<std::size_t>(PQgetlength(result, r, column)));
                break;
            }
            ++column;
        }
    }
}

// For statements that answer with one number. A failed statement, no row and a NULL give 0 as
// well, so a caller tells a failure by the error state and not by the value.
std::int64_t ServerFile::single(const std::string& sql, std::span<const std::string> parameters) {
    ServerResult result = m_conn->run(sql, parameters);
    if (!result) {
        return 0;
    }
    const std::int64_t value = PQntuples(result.get()) > 0 ? integerAt(result.get(), 0, 0) : 0;
    m_conn->succeed();
    return value;
}

// --- opening

int ServerFile::validate() {
    // A positive code is for the caller to raise with fail(). Below zero the callers return
    // without raising anything, so the error state stays as the check left it.
    return checkServerTable(*m_conn, m_sql);
}

void ServerFile::open(int accessMode) {
    if (m_conn == nullptr || m_conn->injected(Operation::Open)) {
        return;
    }
    if (m_open) {
        m_conn->fail(FileAlreadyOpen);
        return;
    }
    if (!m_schema.valid()) {
        m_conn->fail(InvalidRecordDeclaration);
        return;
    }
    // Names are compared without regard to case, as two spellings of one disk name mean the same
    // file.
    for (const ServerFile* other : m_conn->files) {
        if (other != this && other->m_open &&
            upper(other->m_declaration.diskName) == upper(m_declaration.diskName)) {
            // another file object of this connection has it open: this one is open too
            m_open = true;
            // This path ends without validate() or removeAbandoned(). The object is usable
            // afterwards although the error says FileAlreadyOpen.
            forgetPlace();
            m_conn->fail(FileAlreadyOpen);
            return;
        }
    }
    const int code = validate();
    if (code != NoError) {
        if (code > 0) {
            m_conn->fail(code);
        }
        return;
    }
    m_open = true;
    forgetPlace();
    // Only the low four bits of the mode count here: 0x40 leaves held records as they are, 0x42
    // has the abandoned ones removed.
    if ((accessMode & 0x0F) != 0) {
        removeAbandoned();
    }
    m_conn->succeed();
}

// Deletes the held records whose owning process has ended, one owner at a time. A failure here
// does not stop the open: that owner's records stay, and a later open can try again.
void ServerFile::removeAbandoned() {
    ServerResult owners = m_conn->run(m_sql.heldOwnersSql(), {});
    if (!owners) {
        return;
    }
    for (int r = 0; r < PQntuples(owners.get()); ++r) {
        // The owner is copied out of the result because it is used twice, for the test and as the
        // parameter of the delete.
        const std::string owner = PQgetvalue(owners.get(), r, 0);
        if (ownerHasEnded(owner)) {
            const std::string parameters[] = {owner};
            if (m_conn->run(m_sql.deleteHeldSql(), parameters)) {
                changed();
            }
        }
    }
}

// The order and the anchor are left as they are, since open() clears them through forgetPlace().
// The object stays in the connection's list, which skips closed files by their m_open.
void ServerFile::close() {
    if (!ready()) {
        return;
    }
    m_open = false;
    m_hasCurrent = false;
    m_watched = false;
    dropBatch();
    m_conn->succeed();
}

// Back to the order of identities and the start of the file. The list of fields to read, the
// read-ahead hint and quick scan are settings and not part of the place, so they outlive a
// reopening.
void ServerFile::forgetPlace() {
    m_order = -1;
    m_anchor = Anchor{};
    m_anchorIsCurrent = false;
    m_hasCurrent = false;
    m_watched = false;
    m_haveRead = false;
    m_lastReadFailed = false;
    dropBatch();
}

void ServerFile::create() {
    if (m_conn == nullptr) {
        return;
    }
    if (!m_schema.valid()) {
        m_conn->fail(InvalidRecordDeclaration);
        return;
    }
    // The COMMIT sent below would end the caller's transaction along with this one, so the call is
    // refused there.
    if (m_conn->inTransaction()) {
        m_conn->failDriver(1, "cannot create a file inside a transaction");
        return;
    }
    // one transaction: no other workstation ever meets a table without its keys, and of two
    // creating at once one fails and then opens what the other made
    std::string sql = "BEGIN";
    for (const std::string& step : m_sql.createSql()) {
        sql += "; " + step;
    }
    if (!m_conn->exec(sql + "; COMMIT")) {
        // After a failed step the server skips the rest, COMMIT included, and keeps the
        // transaction in its failed state until ROLLBACK. The first error is put aside meanwhile
        // so that the rollback's outcome cannot replace it.
        const ErrorState failed = m_conn->error;
        m_conn->exec("ROLLBACK");
        m_conn->error = failed;
        return;
    }
    m_conn->succeed();
}

// Drops and remakes the indexes and the trigger, and computes the folded copies anew, in one
// transaction. The file need not be open. PostgreSQL undoes index and trigger changes on rollback
// too, so if a step fails, for instance because a unique key meets duplicates, the table keeps
// what it had before.
void ServerFile::buildKeys() {
    if (m_conn == nullptr) {
        return;
    }
    if (!m_schema.valid()) {
        m_conn->fail(InvalidRecordDeclaration);
        return;
    }
    if (m_conn->inTransaction()) {
        m_conn->failDriver(1, "cannot rebuild keys inside a transaction");
        return;
    }
    const int code = validate();
    // A table that needs its keys rebuilt is just what this call is for; any other finding stops
    // it.
    if (code != NoError && code != KeyFileMustBeRebuilt) {
        if (code > 0) {
            m_conn->fail(code);
        }
        return;
    }
    dropBatch();
    // This lock mode keeps other writers out and conflicts with itself, so no row changes between
    // the folding and the new indexes, and two rebuilds cannot overlap.
    std::string sql = "BEGIN; LOCK TABLE " + m_sql.table() + " IN SHARE ROW EXCLUSIVE MODE";
    for (int key = 0; key < m_schema.keyCount(); ++key) {
        sql += "; " + m_sql.dropIndexSql(key);
    }
    // The trigger and the indexes go before the folding, so the updates below run without either.
    sql += "; " + m_sql.dropHeldIndexSql() + "; " + m_sql.dropTriggerSql();
    if (!m_conn->exec(sql)) {
        m_conn->rollback();
        return;
    }
    bool ok = true;
    if (!m_schema.foldedFields().empty()) {
        // the folded copies are made here, as on every write, so they fold exactly alike
        ServerResult rows = m_conn->run(m_sql.selectFoldSources(), {});
        ok = rows != nullptr;
        for (int r = 0; ok && r < PQntuples(rows.get()); ++r) {
            std::vector<std::string> parameters;
            // Column 0 is the identity and the folded fields' sources follow. With two folded
            // fields the parameters are fold(column 1), fold(column 2), column 0: the identity
            // goes last.
            int column = 1;
            for (int f : m_schema.foldedFields()) {
                (void)f;
                parameters.push_back(text::foldUtf8(PQgetvalue(rows.get(), r, column++)));
            }
            parameters.push_back(PQgetvalue(rows.get(), r, 0));
            ok = m_conn->run(m_sql.updateFoldedSql(), parameters) != nullptr;
        }
    }
    std::string create;
    for (int key = 0; key < m_schema.keyCount(); ++key) {
        create += m_sql.createIndexSql(key) + "; ";
    }
    create += m_sql.createHeldIndexSql() + "; " + m_sql.createTriggerSql();
    ok = ok && m_conn->exec(create) && m_conn->exec("COMMIT");
    if (!ok) {
        const ErrorState failed = m_conn->error;
        m_conn->exec("ROLLBACK");
        m_conn->error = failed;
        return;
    }
    // No record was added or removed, yet batches read before must go: the generation does that
    // for files of this connection, the process-wide count for those of others.
    ++m_conn->generation;
    noteProcessCommit();
    m_conn->succeed();
}

// Case and surrounding blanks do not matter. A command that is not known here has no effect and
// still succeeds. No open file is needed, only a connection.
void ServerFile::sendCommand(std::string_view command) {
    if (m_conn == nullptr) {
        return;
    }
    const std::string text = upper(trimmed(command));
    if (text.rfind("RECOVER=", 0) == 0) {
        const std::string digits = trimmed(std::string_view(text).substr(8));
        int seconds = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        // The whole text must be a number: "5S" stops at the S and is refused, as are an empty
        // text and a negative count.
        if (ec != std::errc() || end != digits.data() + digits.size() || seconds < 0) {
            m_conn->failDriver(21, "bad driver command");
            return;
        }
        m_conn->busyMs = seconds * 1000;
        // PostgreSQL reads a lock_timeout of 0 as no limit at all, so RECOVER=0 is sent as 1
        // millisecond to mean hardly any waiting. RECOVER=5 is sent as 5000.
        if (!m_conn->exec("SET lock_timeout = " + std::to_string(std::max(m_conn->busyMs, 1)))) {
            return;
        }
    } else if (text.starts_with("READAHEAD=")) {
        const std::string_view digits = std::string_view(text).substr(10);
        std::size_t rows = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), rows);
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            m_conn->failDriver(21, "bad driver command");
            return;
        }
        // The hint is the size of the first fetch from a new place; later ones follow
        // nextFillSize(). READAHEAD=0 is taken as 1 and READAHEAD=1000 as 256.
        m_readAheadHint = std::clamp<std::size_t>(rows, 1, quickScanBatch);
    } else if (text == "QUICKSCAN=ON") {
        m_quickScan = true;
    } else if (text == "QUICKSCAN=OFF") {
        m_quickScan = false;
    }
    m_conn->succeed();
}

// --- reading

std::uint32_t ServerFile::changeCounter() const {
    if (m_conn == nullptr || !m_open) {
        return 0;
    }
    return static_cast<std::uint32_t>(m_conn->changesOf(m_declaration.label));
}

// The generation goes in the high half and the file's own change count in the low one: generation
// 4 with 7 changes gives 5 << 32 | 7. The added 1 keeps an open file apart from the 0 of a closed
// one even before anything has changed.
std::uint64_t ServerFile::changeStamp() const {
    if (m_conn == nullptr || !m_open) {
        return 0;
    }
    return (m_conn->generation + 1) << 32 | changeCounter();
}

// Turns "the place is the current record" into explicit bounds. Stepping through a batch leaves
// this undone, so the key values are worked out once for a query and not for every record.
void ServerFile::materializeAnchor() {
    if (!m_anchorIsCurrent) {
        return;
    }
    m_anchorIsCurrent = false;
    m_anchor.start = false;
    m_anchor.values = m_order >= 0 ? m_codec.keyValues(m_order, m_current) : std::vector<KeyValue>{};
    // The bounds are inclusive, so they start one beyond the record: from identity 42, forward
    // begins at 43 and backward at 41, and the record itself is not met again. At either end of
    // the range there is no bound, since adding or subtracting 1 would overflow.
    m_anchor.nextFrom =
        m_current.rowid == highestIdentity ? std::nullopt : std::optional(m_current.rowid + 1);
    m_anchor.previousFrom =
        m_current.rowid == lowestIdentity ? std::nullopt : std::optional(m_current.rowid - 1);
}

// Reads up to `want` rows from the place into the batch. Returns the number read, 0 at the end of
// the file and -1 when the query failed, with the error already recorded by run().
long ServerFile::fill(Direction direction, std::size_t want) {
    materializeAnchor();
    // Both counts are taken before the query. A commit that arrives while it runs then makes the
    // batch stale at once; taken afterwards, it would pass as already seen.
    const std::uint64_t commits = processCommits();
    const std::uint64_t changes = m_conn->changesOf(m_declaration.label);
    // The batch grows but does not shrink, so the rows' strings are used again. m_batchCount, not
    // the vector's size, tells how many rows are valid.
    if (m_batch.size() < want) {
        m_batch.resize(want);
    }
    const bool forward = direction == Direction::Forward;
    std::vector<std::string> parameters;
    ServerResult result;
    const std::vector<bool> read = readMask();
    if (m_anchor.start) {
        parameters.push_back(number(static_cast<std::int64_t>(want)));
        result = m_conn->run(m_sql.selectStart(m_order, direction, read), parameters);
    } else {
        const std::optional<std::int64_t> bound = forward ? m_anchor.nextFrom : m_anchor.previousFrom;
        if (!bound && m_order < 0) {
            return 0; // nothing lies beyond the last identity there can be
        }
        // Order of the parameters: the key's values, the identity, the limit. A key of two parts
        // gives four of them. The identity decides among records with equal key values.
        for (const KeyValue& value : m_anchor.values) {
            parameters.push_back(parameter(value));
        }
        // past the last identity there can be: only greater components remain (never met
        // in practice, identities start at 1)
        parameters.push_back(number(bound ? *bound : forward ? highestIdentity : lowestIdentity));
        parameters.push_back(number(static_cast<std::int64_t>(want)));
        result = m_conn->run(m_sql.selectFrom(m_order, direction, read), parameters);
    }
    if (!result) {
        return -1;
    }
    std::size_t count = 0;
    readRows(result.get(), m_batch, count, read);
    m_batchCount = count;
    m_batchPos = 0;
    m_batchValid = true;
    m_batchDirection = direction;
    m_batchGeneration = m_conn->generation;
    m_batchChanges = changes;
    m_batchCommits = commits;
    m_lastFill = want;
    m_sequential = true;
    return static_cast<long>(count);
}

// A first read after a new place or a turn of direction takes the hint; going on doubles it up to
// the limit. From a hint of 1 that is 1, 2, 4, 8, 8 rows, and with quick scan on up to 256.
std::size_t ServerFile::nextFillSize(Direction direction) const {
    if (!m_sequential || m_batchDirection != direction) {
        return m_readAheadHint;
    }
    return std::min(m_lastFill * 2, m_quickScan ? quickScanBatch : smallBatch);
}

// A batch serves only its own direction and only while nothing has changed: the generation covers
// this connection, the commit count this process, and changesOf() what the connection knows of
// changes to this file.
bool ServerFile::batchUsable(Direction direction) {
    return m_batchValid && m_batchDirection == direction && m_batchPos < m_batchCount &&
           m_batchGeneration == m_conn->generation && m_batchCommits == processCommits() &&
           m_batchChanges == m_conn->changesOf(m_declaration.label);
}

// Also ends the doubling, so the next fill starts again from the hint. The rows stay allocated.
void ServerFile::dropBatch() {
    m_batchValid = false;
    m_batchCount = 0;
    m_batchPos = 0;
    m_sequential = false;
}

// The parts of the current order's key are filled even when not asked for, because
// materializeAnchor() needs their values to find the next record.
bool ServerFile::fills(int field) const {
    if (m_readFields.empty() ||
        std::find(m_readFields.begin(), m_readFields.end(), field) != m_readFields.end()) {
        return true;
    }
    if (m_order < 0) {
        return false;
    }
    const auto& parts = m_declaration.keys[static_cast<std::size_t>(m_order)].parts;
    return std::any_of(parts.begin(), parts.end(),
                       [field](const KeyPart& part) { return part.field == field; });
}

// Stays empty when no list of fields is set, which the readers take as every column.
std::vector<bool> ServerFile::readMask() const {
    std::vector<bool> read;
    if (!m_readFields.empty()) {
        read.resize(static_cast<std::size_t>(m_schema.fieldCount()));
        for (int f = 0; f < m_schema.fieldCount(); ++f) {
            read[static_cast<std::size_t>(f)] = fills(f);
        }
    }
    return read;
}

void ServerFile::deliver(Row& row) {
    // The swap puts the former current record into the batch's slot, so its strings are used again
    // without copying. That slot no longer holds a row of the batch, which keepBatchFrom() has to
    // allow for.
    std::swap(m_current, row);
    m_hasCurrent = true;
    m_anchorIsCurrent = true;
    if (m_readFields.empty()) {
        m_codec.rowToBuffer(m_current, m_buffer, m_converted);
        return;
    }
    // the rows hold only the fields asked for (and the order's key), the rest blank
    for (int f = 0; f < m_schema.fieldCount(); ++f) {
        // A field that was not read keeps in the buffer whatever it held before, rather than being
        // blanked.
        if (!fills(f)) {
            continue;
        }
        const Cell& cell = m_current.cells[static_cast<std::size_t>(f)];
        if (m_codec.type(f) == StoredType::Text) {
            text::toCp1251Lossy(cell.text, m_converted);
            m_buffer.setText(f, m_converted);
        } else {
            m_buffer.setNumber(f, cell.number);
        }
    }
}

void ServerFile::readFields(std::span<const int> fields) {
    // The comparison is in order, so the same fields listed differently drop the batch too; that
    // costs one query and nothing else. An empty list means all fields again.
    if (!std::equal(fields.begin(), fields.end(), m_readFields.begin(), m_readFields.end())) {
        dropBatch(); // its rows hold only the fields read before
    }
    m_readFields.assign(fields.begin(), fields.end());
    if (m_conn != nullptr) {
        m_conn->succeed();
    }
}

// To be called after every successful change to the table. Inside a transaction other connections
// cannot see the rows yet, so no process-wide commit is noted at this point.
void ServerFile::changed() {
    m_conn->touched(m_declaration.label);
    ++m_conn->generation;
    if (!m_conn->inTransaction()) {
        noteProcessCommit();
    }
    dropBatch();
}

// A negative key selects the order of identities. The current record stays current and can still
// be rewritten or erased; only the place for the next read goes back to the start.
void ServerFile::setOrder(int key) {
    if (!ready() || (key >= 0 && !validKey(key))) {
        return;
    }
    m_order = key;
    m_anchor = Anchor{};
    m_anchorIsCurrent = false;
    m_haveRead = false;
    m_lastReadFailed = false;
    dropBatch();
    m_conn->succeed();
}

void ServerFile::setKeyValue(int key) {
    if (!ready() || !validKey(key)) {
        return;
    }
    Row row;
    m_codec.rowFromBuffer(m_buffer, row);
    m_order = key;
    // The widest identity bounds put the place before all records with these values going forward
    // and after them going backward. On an ascending key holding 3, 5, 5, 8 and the value 5, a
    // forward step gives the first 5 and a backward step the last one. Nothing is looked up yet.
    m_anchor = Anchor{false, m_codec.keyValues(key, row), lowestIdentity, highestIdentity};
    m_anchorIsCurrent = false;
    m_haveRead = false;
    m_lastReadFailed = false;
    dropBatch();
    m_conn->succeed();
}

void ServerFile::move(Direction direction) {
    if (!ready()) {
        m_lastReadFailed = true;
        return;
    }
    if (m_conn->injected(direction == Direction::Forward ? Operation::Next : Operation::Previous)) {
        m_lastReadFailed = true;
        return;
    }
    // Noted before the fetch, as eof() looks on in the direction of the last step.
    m_haveRead = true;
    m_lastDirection = direction;
    if (!batchUsable(direction)) {
        const long count = fill(direction, nextFillSize(direction));
        if (count <= 0) {
            // A failed query has recorded its own error; an empty answer has not. In both cases
            // the current record and the buffer stay as they were.
            if (count == 0) {
                m_conn->fail(RecordNotAvailable);
            }
            m_lastReadFailed = true;
            return;
        }
    }
    deliver(m_batch[m_batchPos++]);
    m_lastReadFailed = false;
    m_conn->succeed();
}

bool ServerFile::eof() {
    // A failed step counts as the end, so a loop over eof() stops on an error as well.
    if (m_conn == nullptr || !m_open || m_lastReadFailed) {
        return true;
    }
    // After a new place has been set nothing is looked up, so the answer is false even when no
    // record follows; the first step finds that out.
    if (!m_haveRead) {
        return false;
    }
    if (batchUsable(m_lastDirection)) {
        return false;
    }
    const ErrorState saved = m_conn->error;
    // Looks ahead by filling the batch, which the next step in this direction then uses, so the
    // query is not wasted. The error state is put back because a question must not change the
    // outcome of the last operation.
    const long count = fill(m_lastDirection, nextFillSize(m_lastDirection));
    m_conn->error = saved;
    return count <= 0;
}

// The return value tells whether the query worked, `found` whether the record exists. No mask is
// passed, so the row is complete whatever readFields() asked for.
bool ServerFile::readByIdentity(std::int64_t identity, Row& row, bool& found) {
    const std::string parameters[] = {number(identity)};
    ServerResult result = m_conn->run(m_sql.selectIdentity(), parameters);
    if (!result) {
        return false;
    }
    found = PQntuples(result.get()) > 0;
    if (found) {
        std::vector<Row> one(1);
        std::size_t count = 0;
        readRows(result.get(), one, count);
        row = std::move(one[0]);
    }
    return true;
}

void ServerFile::get(int key) {
    if (!ready() || !validKey(key) || m_conn->injected(Operation::Get)) {
        return;
    }
    Row row;
    m_codec.rowFromBuffer(m_buffer, row);
    const std::vector<KeyValue> values = m_codec.keyValues(key, row);
    std::vector<std::string> parameters;
    parameters.reserve(values.size() + 1);
    for (const KeyValue& value : values) {
        parameters.push_back(parameter(value));
    }
    // The lowest identity and a limit of 1 give the first record at or after the values, so among
    // equal keys the one with the lowest identity is taken.
    parameters.push_back(number(lowestIdentity));
    parameters.push_back("1");
    ServerResult result = m_conn->run(m_sql.selectFrom(key, Direction::Forward), parameters);
    if (!result) {
        return;
    }
    std::vector<Row> one(1);
    std::size_t count = 0;
    readRows(result.get(), one, count);
    // The query also answers with the next greater key: looking for 7 among 5 and 9 brings 9. The
    // comparison turns that into RecordNotFound, and the order, the current record and the buffer
    // stay untouched.
    if (count == 0 || m_codec.keyValues(key, one[0]) != values) {
        m_conn->fail(RecordNotFound);
        return;
    }
    m_order = key;
    dropBatch();
    deliver(one[0]);
    m_haveRead = false;
    m_lastReadFailed = false;
    m_conn->succeed();
}

// Text from which reset() or reget() can find the record again; empty when there is no current
// record. A negative key stores the identity alone.
std::string ServerFile::position(int key) const {
    if (!m_hasCurrent || key >= m_schema.keyCount()) {
        return {};
    }
    if (key >= 0 && !m_readFields.empty()) {
        for (const KeyPart& part : m_declaration.keys[static_cast<std::size_t>(key)].parts) {
            // With a partial read a field of another key may be blank in m_current, and its blank
            // value would describe a wrong place, so no position is given.
            if (!fills(part.field)) {
                return {};
            }
        }
    }
    Position position;
    position.key = key;
    position.rowid = m_current.rowid;
    if (key >= 0) {
        position.values = m_codec.keyValues(key, m_current);
    }
    return position.encode();
}

void ServerFile::reget(std::string_view text) {
    if (!ready() || m_conn->injected(Operation::Reget)) {
        return;
    }
    const std::optional<Position> position = Position::decode(text, m_schema);
    if (!position) {
        m_conn->fail(RecordNotFound);
        return;
    }
    Row row;
    bool found = false;
    // The record is found by identity alone, so it is found even if its key values have changed
    // since the position was taken. The place for the next step follows the values it has now.
    if (!readByIdentity(position->rowid, row, found)) {
        return;
    }
    if (!found) {
        m_hasCurrent = false;
        m_watched = false;
        m_conn->fail(RecordNotFound);
        return;
    }
    m_order = position->key;
    dropBatch();
    deliver(row);
    m_haveRead = false;
    m_lastReadFailed = false;
    m_conn->succeed();
}

void ServerFile::reset(std::string_view text) {
    if (!ready()) {
        return;
    }
    std::optional<Position> position = Position::decode(text, m_schema);
    if (!position) {
        m_conn->fail(RecordNotFound);
        return;
    }
    // Must come before the two lines below: the test compares key values under the old order, and
    // the anchor then moves the values out of the position.
    const bool kept = position->key == m_order && keepBatchFrom(*position);
    m_order = position->key;
    // Both bounds are the identity itself, so the next step in either direction delivers that
    // record, or its neighbour if it is gone: position 42 gives 42, then what follows. The anchor
    // is set even when the batch is kept, for a step the batch cannot serve.
    m_anchor = Anchor{false, std::move(position->values), position->rowid, position->rowid};
    m_anchorIsCurrent = false;
    m_haveRead = false;
    m_lastReadFailed = false;
    if (!kept) {
        dropBatch();
    }
    m_conn->succeed();
}

// A list goes back to a record it has just read (the locator's find, then its page from
// there): when the batch still holds the table as it is and that record, the batch goes on
// from it, and the page costs no second query.
bool ServerFile::keepBatchFrom(const Position& position) {
    // The tests of batchUsable() without direction and rows left: a batch that is used up may
    // still be set back by one.
    if (!m_batchValid || m_batchGeneration != m_conn->generation || m_batchCommits != processCommits() ||
        m_batchChanges != m_conn->changesOf(m_declaration.label)) {
        return false;
    }
    const auto same = [&](const Row& row) {
        return row.rowid == position.rowid &&
               (m_order < 0 || m_codec.keyValues(m_order, row) == position.values);
    };
    // the rows from the batch's place on are as read; the one before it went to the current record
    for (std::size_t i = m_batchPos; i < m_batchCount; ++i) {
        if (same(m_batch[i])) {
            m_batchPos = i;
            return true;
        }
    }
    if (m_batchPos > 0 && m_hasCurrent && same(m_current)) {
        // Copied and not swapped, because the record also stays current. With the place at 3 it
        // goes back into slot 2, which deliver() had filled with an older record.
        m_batch[--m_batchPos] = m_current;
        return true;
    }
    return false;
}

// --- writing

ServerFile::ObservedWrite::ObservedWrite(ServerFile& file) : m_file(file) {
    // An observed write and the observer's own work must be kept or undone together. If no
    // transaction is open, one is begun here; inside the caller's, nothing is begun, and the
    // caller decides. A write nobody observes stays a single statement that commits by itself.
    ServerConnection& c = *file.m_conn;
    if (c.observer == nullptr || !c.observer->observes(file.m_declaration.diskName)) {
        return;
    }
    m_observed = true;
    if (c.inTransaction()) {
        return;
    }
    m_own = c.begin({file.m_sql.table()}, c.busyMs);
    m_failedToBegin = !m_own;
}

// Runs when the writing method returns, after its succeed(), so a failing commit still replaces
// the outcome the caller sees. Any return before report() agreed leaves m_done false and undoes
// the write.
ServerFile::ObservedWrite::~ObservedWrite() {
    if (!m_own) {
        return;
    }
    ServerConnection& c = *m_file.m_conn;
    if (m_done && c.commit()) {
        return;
    }
    // The rollback would otherwise cover the reason why the write was given up.
    const ErrorState failed = c.error;
    c.rollback();
    c.error = failed;
}

// Must be called after the statement and before changed(). False means that the observer refused:
// the caller then returns at once, and a transaction begun here is rolled back.
bool ServerFile::ObservedWrite::report(ChangeKind kind, std::int64_t identity, const Row* before,
                                       const Row* after) {
    if (!m_observed) {
        m_done = true;
        return true;
    }
    std::vector<StoredField> was;
    std::vector<StoredField> is;
    m_file.m_codec.storedFields(before, was);
    m_file.m_codec.storedFields(after, is);
    m_done = m_file.m_conn->observer->changed(Change{m_file.m_self, kind, identity, was, is});
    return m_done;
}

void ServerFile::add(bool saved) {
    if (!ready() || m_conn->injected(Operation::Add)) {
        return;
    }
    Row row;
    m_codec.rowFromBuffer(m_buffer, row);
    ObservedWrite write(*this);
    if (!write.begun()) {
        return;
    }
    std::vector<int> all(static_cast<std::size_t>(m_schema.fieldCount()));
    for (std::size_t f = 0; f < all.size(); ++f) {
        all[f] = static_cast<int>(f);
    }
    std::vector<std::string> parameters = rowParameters(row, all);
    // A record not yet saved carries the owner text of this process, by which removeAbandoned()
    // can later tell that its process has ended.
    parameters.push_back(saved ? std::string() : ownerOfThisProcess());
    ServerResult result = m_conn->run(m_sql.insertSql(), parameters);
    if (!result) {
        return;
    }
    // A taken key comes back as no row and not as an SQL error, so the surrounding transaction
    // lives on and no savepoint is needed, unlike in runUpdate().
    if (PQntuples(result.get()) == 0) {
        m_conn->fail(CreatesDuplicateKey); // a unique key's value is taken: nothing was written
        return;
    }
    row.rowid = integerAt(result.get(), 0, 0);
    row.revision = 1;
    if (!write.report(ChangeKind::Added, row.rowid, nullptr, &row)) {
        return;
    }
    changed();
    m_current = std::move(row);
    m_hasCurrent = true;
    m_anchorIsCurrent = true;
    m_conn->succeed();
}

// The new revision an update returned, and with `observed` the record as it was before.
std::int64_t ServerFile::updated(const pg_result* result, bool observed, Row& before) const {
    // An observed update returns the old record in the layout readRows() expects and the new
    // revision as one more column at the end; otherwise the revision is the sole thing read. The
    // result must hold a row, which callers check first.
    if (!observed) {
        return integerAt(result, 0, 0);
    }
    std::vector<Row> one(1);
    std::size_t count = 0;
    readRows(result, one, count);
    before = std::move(one[0]);
    return integerAt(result, 0, PQnfields(result) - 1);
}

// Inside a longer transaction a duplicate key must not end it, as it does not on the files:
// such a write goes behind a savepoint, two round trips more. Only a write to a field of a
// unique key can make a duplicate (the matchings' flags never do).
bool ServerFile::mayDuplicate(const std::vector<int>& fields) const {
    return std::any_of(m_declaration.keys.begin(), m_declaration.keys.end(), [&](const KeyDeclaration& k) {
        return k.unique && std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPart& part) {
                   return std::find(fields.begin(), fields.end(), part.field) != fields.end();
               });
    });
}

ServerResult ServerFile::runUpdate(const std::vector<int>& fields, bool guarded, bool whole, bool observed,
                                   std::span<const std::string> parameters) {
    const bool protect = m_conn->inTransaction() && mayDuplicate(fields);
    if (protect && !m_conn->savepoint()) {
        return nullptr;
    }
    ServerResult result = m_conn->run(m_sql.updateSql(fields, guarded, whole, observed), parameters);
    if (protect) {
        // The savepoint is ended either way; the argument tells whether the update went through or
        // has to be undone.
        m_conn->releaseSavepoint(result != nullptr);
    }
    return result;
}

// Writes the given fields of the current record, or with an empty list all of them. Without a
// watch the last writer wins; with one the stored revision must still be the one read.
void ServerFile::rewrite(const std::vector<int>& fields) {
    if (!ready() || m_conn->injected(Operation::Rewrite)) {
        return;
    }
    if (!m_hasCurrent) {
        m_conn->fail(RecordNotAvailable);
        return;
    }
    for (int f : fields) {
        if (f < 0 || f >= m_schema.fieldCount()) {
            m_conn->failDriver(25, "no such field");
            return;
        }
    }
    const bool whole = fields.empty();
    // After a partial read the buffer holds old values in the unread fields, and writing all of
    // them would put those over the stored ones.
    if (whole && !m_readFields.empty()) {
        m_conn->failDriver(21, "the record was read in part");
        return;
    }
    // A watch covers one rewrite and is used up here, even if the write fails further on.
    const bool guarded = m_watched;
    m_watched = false;
    std::vector<int> written = fields;
    Row row;
    if (whole) {
        m_codec.rowFromBuffer(m_buffer, row);
        written.resize(static_cast<std::size_t>(m_schema.fieldCount()));
        for (std::size_t f = 0; f < written.size(); ++f) {
            written[f] = static_cast<int>(f);
        }
    } else {
        // Just the cells to be written are filled, each with its folded copy made anew, so that
        // the copy used by the keys cannot fall behind its field.
        row.cells.resize(m_current.cells.size());
        for (int f : fields) {
            m_codec.cellFromBuffer(m_buffer, f, row.cells[static_cast<std::size_t>(f)]);
            m_codec.refold(f, row);
        }
    }
    ObservedWrite write(*this);
    if (!write.begun()) {
        return;
    }
    // For field 2 of record 42, watched at revision 5: the value, its folded copy if it has one,
    // 42, 5.
    std::vector<std::string> parameters = rowParameters(row, written);
    parameters.push_back(number(m_current.rowid));
    if (guarded) {
        parameters.push_back(number(m_current.revision));
    }
    ServerResult result = runUpdate(written, guarded, whole, write.observed(), parameters);
    if (!result) {
        return;
    }
    // No row updated has two possible reasons. Without a guard the record is gone; with one it may
    // also have another revision, and a read by identity tells the two apart.
    if (PQntuples(result.get()) == 0) {
        bool found = false;
        Row stored;
        if (guarded && !readByIdentity(m_current.rowid, stored, found)) {
            return;
        }
        m_conn->fail(guarded && found ? RecordChangedByAnotherStation : RecordNotFound);
        return;
    }
    Row before;
    const std::int64_t revision = updated(result.get(), write.observed(), before);
    if (whole) {
        row.rowid = m_current.rowid;
        m_current = std::move(row);
    } else {
        for (int f : fields) {
            m_current.cells[static_cast<std::size_t>(f)] = row.cells[static_cast<std::size_t>(f)];
            if (const int slot = m_schema.foldedSlot(f); slot >= 0) {
                const std::size_t at = m_codec.foldedCell(slot);
                m_current.cells[at] = row.cells[at];
            }
        }
    }
    m_current.revision = revision;
    if (write.observed()) {
        // The observer gets complete records, so a partial write starts from the old record the
        // update returned and lays the written fields over it; m_current may be blank in the
        // unread ones.
        Row after = whole ? m_current : before;
        for (int f : fields) {
            after.cells[static_cast<std::size_t>(f)] = m_current.cells[static_cast<std::size_t>(f)];
        }
        if (!write.report(ChangeKind::Rewritten, m_current.rowid, &before, &after)) {
            return;
        }
    }
    changed();
    // The place moves with the record: if a key field was changed, the next step goes on from its
    // new value.
    m_anchorIsCurrent = true;
    m_conn->succeed();
}

// Writes fields from the buffer to a record named by identity without making it current or moving
// the place. There is no revision check, and a pending watch() is left for the next rewrite().
void ServerFile::rewriteFieldsOf(std::int64_t identity, const std::vector<int>& fields) {
    if (!ready() || m_conn->injected(Operation::Rewrite)) {
        return;
    }
    for (int f : fields) {
        if (f < 0 || f >= m_schema.fieldCount()) {
            m_conn->failDriver(25, "no such field");
            return;
        }
    }
    Row row;
    // Sized from the schema and not from m_current, as there may be no current record.
    row.cells.resize(static_cast<std::size_t>(m_schema.fieldCount()) + m_schema.foldedFields().size());
    for (int f : fields) {
        m_codec.cellFromBuffer(m_buffer, f, row.cells[static_cast<std::size_t>(f)]);
        m_codec.refold(f, row);
    }
    ObservedWrite write(*this);
    if (!write.begun()) {
        return;
    }
    std::vector<std::string> parameters = rowParameters(row, fields);
    parameters.push_back(number(identity));
    ServerResult result = runUpdate(fields, false, false, write.observed(), parameters);
    if (!result) {
        return;
    }
    if (PQntuples(result.get()) == 0) {
        m_conn->fail(RecordNotFound);
        return;
    }
    Row before;
    const std::int64_t revision = updated(result.get(), write.observed(), before);
    auto take = [&](Row& into) {
        for (int f : fields) {
            into.cells[static_cast<std::size_t>(f)] = row.cells[static_cast<std::size_t>(f)];
            if (const int slot = m_schema.foldedSlot(f); slot >= 0) {
                const std::size_t at = m_codec.foldedCell(slot);
                into.cells[at] = row.cells[at];
            }
        }
    };
    if (write.observed()) {
        Row after = before;
        take(after);
        if (!write.report(ChangeKind::Rewritten, identity, &before, &after)) {
            return;
        }
    }
    // If it happens to be the current record, its copy and revision must follow; otherwise a later
    // watched rewrite() would take this own write for one by another station.
    if (m_hasCurrent && m_current.rowid == identity) {
        take(m_current);
        m_current.revision = revision;
    }
    changed();
    m_conn->succeed();
}

// Finds a record by the match fields and lowers its whole-number field by one in a single
// statement, so that two stations cannot take the same unit. False means a wrong call or no such
// record. True does not mean success: a failed write returns true as well, and the error state
// tells.
bool ServerFile::takeOne(int field, std::span<const int> match) {
    if (!ready()) {
        return false;
    }
    const auto valid = [this](int f) { return f >= 0 && f < m_schema.fieldCount(); };
    if (!valid(field) || m_codec.type(field) != StoredType::Integer) {
        m_conn->failDriver(20, "not a whole-number field");
        return false;
    }
    if (!std::all_of(match.begin(), match.end(), valid)) {
        m_conn->failDriver(25, "no such field");
        return false;
    }
    if (m_conn->injected(Operation::Rewrite)) {
        return true; // as the write of the record found
    }
    std::vector<std::string> parameters;
    parameters.reserve(match.size());
    for (int f : match) {
        // The matched values come from the buffer, in the order of `match`; an empty list sets no
        // condition.
        Cell cell;
        m_codec.cellFromBuffer(m_buffer, f, cell);
        parameters.push_back(cellParameter(f, cell));
    }
    ObservedWrite write(*this);
    if (!write.begun()) {
        return true;
    }
    ServerResult result = m_conn->run(m_sql.takeOneSql(field, {match.begin(), match.end()}), parameters);
    if (!result) {
        return true;
    }
    std::vector<Row> taken(1);
    std::size_t count = 0;
    readRows(result.get(), taken, count);
    if (count == 0) {
        m_conn->fail(RecordNotAvailable);
        return false;
    }
    if (write.observed()) {
        Row before = taken[0];
        // The statement returns the record as it is after the write, so the earlier one is got by
        // adding the unit back: 4 returned means 5 before.
        ++before.cells[static_cast<std::size_t>(field)].number;
        if (!write.report(ChangeKind::Rewritten, taken[0].rowid, &before, &taken[0])) {
            return true;
        }
    }
    changed();
    // The record was not found through a key, so stepping goes on by identity from it. A watch set
    // for the former record no longer applies.
    m_order = -1;
    m_anchor = Anchor{};
    m_watched = false;
    deliver(taken[0]);
    m_haveRead = false;
    m_lastReadFailed = false;
    m_conn->succeed();
    return true;
}

void ServerFile::erase() {
    if (!ready() || m_conn->injected(Operation::Erase)) {
        return;
    }
    if (!m_hasCurrent) {
        m_conn->fail(RecordNotAvailable);
        return;
    }
    ObservedWrite write(*this);
    if (!write.begun()) {
        return;
    }
    Row before;
    if (write.observed()) {
        bool found = false;
        // The observer is shown the whole erased record, and m_current may be partial or out of
        // date, so it is read afresh before the delete.
        if (!readByIdentity(m_current.rowid, before, found)) {
            return;
        }
        if (!found) {
            m_conn->fail(RecordNotFound);
            return;
        }
    }
    const std::string parameters[] = {number(m_current.rowid)};
    ServerResult result = m_conn->run(m_sql.deleteSql(), parameters);
    if (!result) {
        return;
    }
    // libpq gives the number of affected rows as text. Zero means that the record was already
    // gone.
    if (std::string_view(PQcmdTuples(result.get())) == "0") {
        m_conn->fail(RecordNotFound);
        return;
    }
    if (!write.report(ChangeKind::Erased, m_current.rowid, &before, nullptr)) {
        return;
    }
    // Fixes the place while m_current still holds the record: after erasing 42 a step forward
    // looks from 43 on, or from the same key values in a key order.
    materializeAnchor();
    m_hasCurrent = false;
    m_watched = false;
    changed();
    m_conn->succeed();
}

// Reports success without touching the table, the place or a pending watch.
void ServerFile::writeNothing() {
    if (ready()) {
        m_conn->succeed();
    }
}

// Has the next rewrite() of the current record compare revisions. No lock is taken, so other
// stations can still write meanwhile, and the conflict shows at the rewrite.
void ServerFile::watch() {
    if (!ready()) {
        return;
    }
    m_watched = true;
    m_conn->succeed();
}

// Returns 0 on failure, so a caller looks at the error state before using the number. The counter
// is found by the labels of file and field.
std::int64_t ServerFile::nextNumber(int field, std::int64_t atLeast) {
    if (!ready() || m_conn->injected(Operation::Number) || !numericField(field)) {
        return 0;
    }
    const std::string parameters[] = {
        m_declaration.label, m_declaration.fields[static_cast<std::size_t>(field)].label, number(atLeast)};
    ServerResult result = m_conn->run(m_sql.nextNumberSql(field), parameters);
    if (!result) {
        return 0;
    }
    const std::int64_t taken = integerAt(result.get(), 0, 0);
    // Handing out a number counts as a change to the file, so batches are read again.
    changed();
    m_conn->succeed();
    return taken;
}

// Records a number as used under the same two labels as nextNumber(). No record is written, so the
// batch and the place stay.
void ServerFile::keepNumberTaken(int field, std::int64_t taken) {
    if (!ready() || !numericField(field)) {
        return;
    }
    const std::string parameters[] = {
        m_declaration.label, m_declaration.fields[static_cast<std::size_t>(field)].label, number(taken)};
    if (m_conn->run(m_sql.keepNumberSql(), parameters)) {
        m_conn->succeed();
    }
}

// An empty table reads as 0 through single(), the same value as a failure.
std::int64_t ServerFile::highest(int field) {
    if (!ready() || !numericField(field)) {
        return 0;
    }
    return single(m_sql.highestSql(field), {});
}

std::int64_t ServerFile::records() {
    if (!ready()) {
        return 0;
    }
    return single(m_sql.countSql(), {});
}

std::int64_t ServerFile::sumOverKey(int field, int key) {
    if (!ready() || !validKey(key) || !numericField(field)) {
        return 0;
    }
    return single(m_sql.sumSql(field, key), {});
}

// Counts the records that come before the given one in the key's order. The record is passed as
// values and need not be in the table, so a place can also be worked out for one that was just
// erased.
std::int64_t ServerFile::countBefore(int key, std::span<const StoredField> fields, std::int64_t identity) {
    if (!ready() || !validKey(key)) {
        return 0;
    }
    // One value for each declared field is expected, in order; a shorter or longer list belongs to
    // another file and is refused before it is converted.
    if (fields.size() != static_cast<std::size_t>(m_schema.fieldCount())) {
        m_conn->failDriver(20, "not a record of this file");
        return 0;
    }
    Row row;
    m_codec.rowFromStored(fields, row);
    std::vector<std::string> parameters;
    for (const KeyValue& value : m_codec.keyValues(key, row)) {
        parameters.push_back(parameter(value));
    }
    // The statement takes the identity in two places, so it is passed twice: a key of one part
    // gives the value, the identity, the identity.
    parameters.push_back(number(identity));
    parameters.push_back(number(identity));
    return single(m_sql.countBeforeSql(key), parameters);
}

} // namespace fund::driver

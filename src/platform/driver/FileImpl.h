#pragma once

// The state of one open data file on one connection: its attachment, cached statements,
// order and place, the current record with its revision, and the read-ahead batch.

#include "platform/driver/ChangeObserver.h"
#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/File.h"
#include "platform/driver/Position.h"
#include "platform/driver/RowCodec.h"
#include "platform/driver/Schema.h"
#include "platform/driver/SortedRead.h"
#include "platform/driver/Statement.h"
#include "platform/driver/StoredRow.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_file;

namespace fund::driver {

// What a read takes from a statement and gives the buffer, worked out once per set of
// fields read instead of asked field by field of every record.
struct ReadPlan {
    struct Column {
        int column = 0;        // in the statement's result
        std::size_t cell = 0;  // in the row
        StoredType type = StoredType::Integer;
        double scale = 1;
    };
    struct Field {
        int field = 0;
        StoredType type = StoredType::Integer;
        std::size_t size = 0;     // text: characters the layout holds
        std::int64_t limit = 0;   // decimals: the first value beyond their digits; 0: none
        double scale = 1;
    };
    std::uint64_t id = 0;
    std::vector<Column> columns;
    std::vector<std::size_t> blank; // cells the statement selects as NULL
    // key columns read, with the SQLite type each holds unless hand-edited
    std::vector<std::pair<int, int>> keyColumns;
    std::vector<Field> fields;      // what goes into the buffer, in record order
};

struct File::Impl {
    // a field of the current record whose stored value its layout cannot hold
    struct Unfit {
        int field = 0;
        std::string stored;   // the file's value, as text
        std::string inBuffer; // text fields
        std::int64_t numberInBuffer = 0;
    };

    Impl(Connection& connection, const FileDeclaration& declaration, RecordBuffer& buffer);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The connection is going away: forget it and everything prepared on it.
    void orphan();

    void open(int accessMode);
    void close();
    void create();
    void buildKeys();
    void sendCommand(std::string_view command);
    void setReadFields(std::span<const int> fields);
    // Whether records read in `order` carry field `f`.
    bool reads(int f) const {
        return orderReads.empty() || orderReads[static_cast<std::size_t>(order) + 1][static_cast<std::size_t>(f)];
    }
    // The plan of the ordered selects of `key` (-1: the physical order).
    const ReadPlan& planOf(int key) const {
        return orderReads.empty() ? plans[0] : plans[static_cast<std::size_t>(key) + 2];
    }
    // For `read` (null: every field); with a new id.
    ReadPlan makePlan(const std::vector<bool>* read);
    void makePlans();
    bool readsKey(int key) const;
    void setOrder(int key);
    void setKeyValue(int key);
    void move(Direction direction);
    bool eof();
    void get(int key);
    std::string position(int key) const;
    void reget(std::string_view text);
    void reset(std::string_view text);
    void add(bool saved);
    // Every rewrite goes through here; `fields` empty: the whole record.
    void rewrite(const std::vector<int>& fields);
    void rewriteFieldsOf(std::int64_t rowid, const std::vector<int>& fields, const RecordBuffer* asRead = nullptr);
    // `fields` of the buffer (with their folded copies) into a row of the file's width.
    void fieldsFromBuffer(const std::vector<int>& fields, Row& row) const;
    void takeFields(const std::vector<int>& fields, const Row& from, Row& into) const;
    Statement* fieldsStatement(const std::vector<int>& fields, bool watched);
    int bindFields(Statement& stmt, const Row& row, const std::vector<int>& fields) const;
    void erase();
    void watch();
    std::int64_t nextNumber(int field, std::int64_t atLeast);
    std::int64_t highest(int field);
    void keepNumberTaken(int field, std::int64_t number);
    std::int64_t records();
    std::int64_t sumOverKey(int field, int key);
    std::int64_t countBefore(int key, std::span<const StoredField> fields, std::int64_t identity);
    const std::string& pathName() const;
    mutable std::string diskPath; // by pathName()

    // Statement slots: eight per order (physical first, then each key), then the rest.
    enum OrderQuery {
        StartForward,
        StartBackward,
        EqualForward,
        EqualBackward,
        BeyondForward,
        BeyondBackward,
        AtOrBeyondForward,
        AtOrBeyondBackward
    };
    enum OtherQuery { ByRowid, Insert, Update, UpdateWatched, Delete, Count, AnyHeld };
    // each order query twice: as above, then for a file that holds no unsaved record
    static constexpr int orderQueries = 8;
    static constexpr int queriesPerOrder = 2 * orderQueries;
    int orderSlot(int key, int query, bool noneHeld = false) const {
        return (key + 1) * queriesPerOrder + query + (noneHeld ? orderQueries : 0);
    }
    int otherSlot(int query) const { return (schema.keyCount() + 1) * queriesPerOrder + query; }
    std::string sqlFor(int slot) const;
    Statement* statement(int slot);

    // --- helpers
    bool ready(); // connection alive and file open, else the error is set
    bool validKey(int key);
    int attach(const std::string& path, const std::string& as, const char* mode);
    void detach(const std::string& as);
    int openFailure(int rc);
    // A layout this program made before (see Schema::olderColumns), to be upgraded.
    static constexpr int OlderLayout = -2;
    int validate(const std::string& as, bool withIndexes);
    int upgrade(const std::string& as);
    void removeAbandoned();
    bool exists(std::int64_t rowid);
    // True for a numeric field of this file, else the error is set.
    bool numericField(int field);
    // A field takeOne() can take from, and `match` fields that exist; else the error is set.
    bool wholeNumberField(int field, std::span<const int> match);
    // Creates the table of handed-out numbers when missing; false (error set) when it cannot.
    bool numbersTableReady();
    // The one integer a query returns, with `bound` as its parameter when given; nullopt with
    // the error set when it fails.
    std::optional<std::int64_t> singleInteger(const std::string& sql,
                                              std::optional<std::int64_t> bound = std::nullopt);
    // 90 with SQLite's code for a damaged file.
    void failDamaged();
    bool untouched(const Unfit& u) const;
    // Puts the stored value back into the row for every unfit field the buffer still holds
    // the stand-in of, among the fields written (all when empty).
    void keepUnfit(Row& row, const std::vector<int>& fields);
    // True (and the error set) when the file was found damaged: nothing is written into it.
    bool refusesWrite();
    // False when a partial rewrite has nothing to do (then it succeeds) or may not write.
    bool startsPartialRewrite(std::span<const int> fields);
    // Remembers the file as damaged when the last call met a damaged page.
    void noteDamage();
    int validationWaitMs() const { return recoverSeconds > 0 ? recoverSeconds * 1000 : 1000; }
    void release();
    void forgetPlace();
    std::uint32_t changeCounter() const;
    void readRow(sqlite3_stmt* stmt, Row& row, const ReadPlan& plan) const;
    // Where folded column `slot` stands in a row's cells: after the fields.
    std::size_t foldedCell(int slot) const {
        return static_cast<std::size_t>(schema.fieldCount()) + static_cast<std::size_t>(slot);
    }
    void rowFromBuffer(Row& row) const;
    void cellFromBuffer(int field, Cell& cell) const { cellFrom(buffer, field, cell); }
    void cellFrom(const RecordBuffer& from, int field, Cell& cell) const;
    void rowToBuffer(const Row& row);
    int bindRow(Statement& stmt, const Row& row) const;
    // As the key's index holds them: read again by rowid when the row's key fields were converted.
    std::vector<KeyValue> keyValues(int key, const Row& row) const;
    std::optional<std::vector<KeyValue>> storedKeyValues(int key, std::int64_t rowid) const;
    // Grows `into` when it holds fewer than `want` rows.
    bool collect(Statement& stmt, std::vector<Row>& into, std::size_t& count, std::size_t want,
                 const ReadPlan& plan);
    // True when the file holds no record added unsaved; false when it does or the look fails.
    bool noneHeld();
    long fill(Direction direction, std::size_t want);
    // The read of setKeyOrderWhere (SortedRead.cpp): set, ended by any other order or place
    // (true when one was going on), and its fill, which takes every record left at once.
    void setSortedOrder(int key, int field, std::int64_t value);
    bool endSortedRead();
    bool fillSorted(Direction direction, bool noneHeld, std::size_t& count);
    std::size_t nextFillSize(Direction direction) const;
    bool batchUsable(Direction direction);
    bool batchStillCurrent();
    void dropBatch();
    bool deliverCurrentAgain(Direction direction);
    void materializeAnchor();
    void deliver(Row& row);
    void changed();

    // One write as the connection's observer sees it: begun in a transaction of its own
    // when none runs (committed on success, else rolled back, as it goes out of scope).
    class ObservedWrite {
    public:
        explicit ObservedWrite(Impl& file);
        ~ObservedWrite();
        ObservedWrite(const ObservedWrite&) = delete;
        ObservedWrite& operator=(const ObservedWrite&) = delete;
        bool begun() const { return !m_failedToBegin; }
        bool observed() const { return m_observed; }
        // Tells the observer; false when it refused (the write then fails).
        bool report(ChangeKind kind, std::int64_t identity, const Row* before, const Row* after);

    private:
        Impl& m_file;
        bool m_observed = false;
        bool m_own = false;
        bool m_failedToBegin = false;
        bool m_done = false;
    };
    void storedFields(const Row* row, std::vector<StoredField>& into) const;
    // What report() hands the observer, kept so a run's thousands of writes reuse them.
    std::vector<StoredField> reportedBefore;
    std::vector<StoredField> reportedAfter;
    // The record as stored now, inside the write's transaction.
    bool readStored(std::int64_t rowid, Row& row);
    // Only the fields flagged in `read`, the others blank.
    bool readStoredPart(std::int64_t rowid, const std::vector<bool>& read, Row& row);
    // The same from a buffer that holds the record as this transaction read it, when every
    // field flagged is a number the file reads now (a number comes back from the buffer as
    // stored; a text could differ in trailing blanks). False when it cannot.
    bool partFromReadBuffer(const RecordBuffer& asRead, const std::vector<bool>& read, Row& row) const;

    File* self = nullptr;
    Connection& connection;
    Connection::Impl* conn;
    const FileDeclaration& declaration;
    RecordBuffer& buffer;
    Schema schema;
    RowCodec codec;
    std::vector<StoredType> types;
    std::vector<double> scales;

    bool isOpen = false;
    std::string alias;
    std::string attachKey;
    sqlite3_file* handle = nullptr;
    int recoverSeconds = 0;
    bool quickScan = false;
    std::vector<std::unique_ptr<Statement>> statements;
    // Empty: every field is read. Else per order (physical first, then each key) the fields
    // its records carry: the ones asked for and the order's key fields.
    std::vector<std::vector<bool>> orderReads;
    std::map<std::pair<std::vector<int>, bool>, std::unique_ptr<Statement>> fieldStatements;
    std::map<std::vector<int>, std::unique_ptr<Statement>> identityStatements; // by rewriteFieldsOf
    // every field, then one per entry of orderReads
    std::vector<ReadPlan> plans;
    std::uint64_t planIds = 0;
    struct PartRead {
        std::unique_ptr<Statement> statement;
        ReadPlan plan;
    };
    std::map<std::vector<bool>, PartRead> partStatements; // a record read in part
    std::vector<int> seenFields;

    // Where next()/previous() go on from: the start of the order, or a place given by key
    // components and rowid bounds (inclusive; none when nothing can lie on that side).
    struct Anchor {
        bool start = true;
        bool exclusive = false;
        std::vector<KeyValue> values;
        std::optional<std::int64_t> nextFrom;
        std::optional<std::int64_t> previousFrom;
    };
    int order = -1; // -1: physical
    Anchor anchor;
    bool anchorIsCurrent = false; // the anchor is just after/before the current record
    // reset() onto the record just read: the next read gives it again and the rows read
    // ahead after it stay in use
    bool currentAgain = false;

    Row current;
    Row scratch[3]; // rows of add() and rewriteFieldsOf(), kept for their cells' storage
    std::string converted; // a text field on its way into the buffer
    // Fields of the record just read whose stored value the layout cannot hold, with what
    // the buffer got in its place: a rewrite keeps the stored value unless the buffer's
    // was changed since, so nothing is changed that the user did not change.
    std::vector<Unfit> unfit;
    std::vector<Unfit> keptUnfit; // during a rewrite
    bool hasCurrent = false;
    bool watched = false;
    bool haveRead = false;
    bool lastReadFailed = false;
    Direction lastDirection = Direction::Forward;

    std::vector<Row> batch;
    std::vector<Row> single = std::vector<Row>(1);
    std::size_t batchCount = 0;
    std::size_t batchPos = 0;
    bool batchValid = false;
    Direction batchDirection = Direction::Forward;
    std::uint64_t batchGeneration = 0;
    std::uint32_t batchCounter = 0;
    std::uint64_t batchCommits = 0; // processCommits() when the batch was last checked
    // read inside the connection's transaction of that number (see Connection::Impl::transactions)
    std::optional<std::uint64_t> batchTransaction;
    std::chrono::steady_clock::time_point batchCheckedAt;
    unsigned batchUncheckedReads = 0; // since the clock was last asked
    std::size_t lastFill = 0;
    std::size_t readAheadHint = 1;
    std::unique_ptr<SortedRead> sorted; // while setKeyOrderWhere's read goes on
    bool sequential = false;
};

} // namespace fund::driver

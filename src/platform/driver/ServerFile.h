#pragma once

// One data file as a table on a PostgreSQL server, seen by one connection: the same calls,
// sequencing, positions, watch and errors as the SQLite file (see File.h). A page read in
// an order is one keyset query from the saved place; the read-ahead batch is given up as
// soon as this program or a notification from the server says the table changed.

#include "platform/driver/File.h"
#include "platform/driver/Position.h"
#include "platform/driver/RowCodec.h"
#include "platform/driver/ServerConnection.h"
#include "platform/driver/ServerSchema.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fund::driver {

class ServerFile {
public:
    ServerFile(File& self, ServerConnection& connection, const FileDeclaration& declaration,
               RecordBuffer& buffer);
    ~ServerFile();
    ServerFile(const ServerFile&) = delete;
    ServerFile& operator=(const ServerFile&) = delete;

    void orphan();
    std::string tableName() const { return m_sql.table(); }
    std::string pathName() const;

    void open(int accessMode);
    void close();
    bool isOpen() const { return m_open; }
    void create();
    void buildKeys();
    void sendCommand(std::string_view command);
    void setOrder(int key);
    void setKeyValue(int key);
    void move(Direction direction);
    bool eof();
    void get(int key);
    std::string position(int key) const;
    void reget(std::string_view text);
    void reset(std::string_view text);
    void add(bool saved);
    void rewrite(const std::vector<int>& fields); // empty: the whole record
    void rewriteFieldsOf(std::int64_t identity, const std::vector<int>& fields);
    void readFields(std::span<const int> fields);
    std::int64_t identity() const { return m_hasCurrent ? m_current.rowid : 0; }
    bool takeOne(int field, std::span<const int> match);
    void erase();
    void writeNothing(); // a rewrite of no fields: fine on an open file
    void watch();
    std::int64_t nextNumber(int field, std::int64_t atLeast);
    std::int64_t highest(int field);
    void keepNumberTaken(int field, std::int64_t number);
    std::int64_t records();
    std::int64_t sumOverKey(int field, int key);
    std::int64_t countBefore(int key, std::span<const StoredField> fields, std::int64_t identity);
    std::uint32_t changeCounter() const;
    std::uint64_t changeStamp() const;

private:
    struct Anchor {
        bool start = true;
        std::vector<KeyValue> values;
        std::optional<std::int64_t> nextFrom; // inclusive bounds of the identity
        std::optional<std::int64_t> previousFrom;
    };
    // One write as the observer sees it, in a transaction of its own when none runs.
    class ObservedWrite {
    public:
        explicit ObservedWrite(ServerFile& file);
        ~ObservedWrite();
        ObservedWrite(const ObservedWrite&) = delete;
        ObservedWrite& operator=(const ObservedWrite&) = delete;
        bool begun() const { return !m_failedToBegin; }
        bool observed() const { return m_observed; }
        bool report(ChangeKind kind, std::int64_t identity, const Row* before, const Row* after);

    private:
        ServerFile& m_file;
        bool m_observed = false;
        bool m_own = false;
        bool m_failedToBegin = false;
        bool m_done = false;
    };

    bool ready();
    bool validKey(int key);
    bool numericField(int field);
    int validate();
    void removeAbandoned();
    void forgetPlace();
    // `read` (empty: all) as the select was made with (readMask).
    void readRows(const pg_result* result, std::vector<Row>& into, std::size_t& count,
                  const std::vector<bool>& read = {}) const;
    bool readByIdentity(std::int64_t identity, Row& row, bool& found);
    std::vector<std::string> rowParameters(const Row& row, const std::vector<int>& fields) const;
    static std::string parameter(const KeyValue& value);
    bool mayDuplicate(const std::vector<int>& fields) const;
    // The update of `fields`, behind a savepoint when it may meet a duplicate key.
    ServerResult runUpdate(const std::vector<int>& fields, bool guarded, bool whole, bool observed,
                           std::span<const std::string> parameters);
    std::int64_t updated(const pg_result* result, bool observed, Row& before) const;
    std::string cellParameter(int field, const Cell& cell) const;
    std::int64_t single(const std::string& sql, std::span<const std::string> parameters);
    void materializeAnchor();
    long fill(Direction direction, std::size_t want);
    std::size_t nextFillSize(Direction direction) const;
    bool batchUsable(Direction direction);
    bool keepBatchFrom(const Position& position);
    void dropBatch();
    void deliver(Row& row);
    // Whether a record read in the current order fills `field` of the buffer (readFields).
    bool fills(int field) const;
    // Which fields a page read in the current order selects; empty: all. The folded copies
    // always come: the keys are made of them.
    std::vector<bool> readMask() const;
    void changed();

    File& m_self;
    ServerConnection* m_conn;
    const FileDeclaration& m_declaration;
    RecordBuffer& m_buffer;
    Schema m_schema;
    ServerSchema m_sql;
    RowCodec m_codec;

    bool m_open = false;
    bool m_quickScan = false;
    std::vector<int> m_readFields; // empty: every field
    std::size_t m_readAheadHint = 1;

    int m_order = -1;
    Anchor m_anchor;
    bool m_anchorIsCurrent = false;
    Row m_current;
    std::string m_converted;
    bool m_hasCurrent = false;
    bool m_watched = false;
    bool m_haveRead = false;
    bool m_lastReadFailed = false;
    Direction m_lastDirection = Direction::Forward;

    std::vector<Row> m_batch;
    std::size_t m_batchCount = 0;
    std::size_t m_batchPos = 0;
    bool m_batchValid = false;
    Direction m_batchDirection = Direction::Forward;
    std::uint64_t m_batchGeneration = 0;
    std::uint64_t m_batchChanges = 0;
    std::uint64_t m_batchCommits = 0;
    std::size_t m_lastFill = 0;
    bool m_sequential = false;
};

} // namespace fund::driver

#pragma once

// One data file as seen by one connection: its open state, its current order and
// position, and the change watch. Reading fills the caller's record buffer; adding and
// rewriting take it. Each call sets the connection's error (0 = success).
//
// Sequencing follows the usual keyed-file rules:
//  - setKeyOrder(k) / setPhysicalOrder(): next() gives the first record, previous() the last;
//  - setKeyValue(k): next() gives the first record whose key >= the key fields now in the
//    buffer, previous() the last record whose key <= them;
//  - reset(position): next() and previous() both give the record at that position if it
//    still exists, else its neighbour in that direction;
//  - after a record is read, next()/previous() give its neighbours; reading past either end
//    fails with 33 and leaves the position where it was.

#include "platform/driver/ChangeObserver.h"
#include "platform/driver/Errors.h"
#include "platform/driver/FileDeclaration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fund::driver {

class Connection;
class ServerFile;

// Access modes in the usual numeric form: read/write 2 plus deny-none 0x40 or deny-write 0x20.
inline constexpr int ReadWriteDenyNone = 0x42;
inline constexpr int ReadWriteDenyWrite = 0x22;

class File {
public:
    File(Connection& connection, const FileDeclaration& declaration, RecordBuffer& buffer);
    ~File(); // closes
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const FileDeclaration& declaration() const;
    RecordBuffer& buffer();
    Connection& connection();

    // The file on disk: <directory>/<diskName>.db
    std::string pathName() const;

    // 2 when missing, 32 when another connection holds it locked, 46 when a key is missing
    // or not as declared, 47 when it is not a data file of this layout, 52 when already open
    // on this connection. A failed open changes nothing on disk. After 52 the file is open
    // (a second File of the same disk name shares the first one's attachment). The access
    // mode only tells read-only (low digit 0) from read/write; sharing is not enforced.
    void open(int accessMode = ReadWriteDenyNone);
    void close();
    bool isOpen() const;
    // Creates the empty file with its table and keys; fails when it exists.
    void create();
    // Rebuilds every key of the (closed) file from its records.
    void buildKeys();

    // Driver option strings: "Recover=N" (wait up to N seconds for another process's lock),
    // "QUICKSCAN=on" / "QUICKSCAN=off" (batch a scan's reads or not). Results never change.
    void sendCommand(std::string_view command);

    // Until called again with no fields: a record read in an order fills only `fields` of the
    // buffer and the fields of that order's key, the others keeping what they held, so a
    // scan that needs a few fields of a wide record reads and converts only those. Meanwhile
    // a whole rewrite() is refused (rewriteFields() is not), and position(key) is empty
    // when `key` needs a field not read.
    void readFields(std::span<const int> fields);

    void setKeyOrder(int key);
    // As setKeyOrder(key) for a read from the start in either direction that may pass over
    // records whose whole-number `field` is stored as another value than `value`: SQLite reads
    // the table through and sorts the rest itself, by the key's index expressions and the
    // record's identity, which is the key order exactly. A record some field read of which
    // may hold a value its layout cannot is never passed over, so unfitValues() meets every
    // record it meets in the key order; the caller still tests `field` itself. Where few
    // records pass, far faster than walking the key; on a server it is the key order. Any
    // other order, setKeyValue(), get(), reget() or reset() ends it.
    void setKeyOrderWhere(int key, int field, std::int64_t value);
    void setKeyValue(int key);
    void setPhysicalOrder();
    void next();
    void previous();
    // True when the last next()/previous() read the last record in its direction or failed;
    // false before the first read after a set. It leaves error() as it was.
    bool eof();

    // First record (in key order) whose key components equal those in the buffer; 35 if none.
    // The key becomes the current order, so next()/previous() give the record's neighbours.
    void get(int key);

    // Position of the current record: in a key order (key values and row) or in the file.
    // Opaque, at most 512 bytes; empty when there is no current record.
    std::string position(int key) const;
    std::string position() const;
    // Reads the record at a position into the buffer and makes it current in the position's
    // order; 35 if gone. Trailing blanks of the position are ignored.
    void reget(std::string_view position);
    // Sets the order and place of a position (see the sequencing rules above).
    void reset(std::string_view position);

    void add(); // 40 on a duplicate in a unique key; the new record becomes current
    // Adds the record as not yet saved (a form holds it open): no other read in an order
    // meets it until a rewrite saves it, and once this program has ended without saving it,
    // the next program to open the file removes it. reget() by its position finds it.
    void addUnsaved();
    // The current record; 40 on a duplicate, 89 when watched and changed by another
    // connection, 35 when another connection deleted it. A record's identity (the rowid in
    // its positions) is never given to another record, so a stale position finds nothing.
    void rewrite();
    // Rewrites only `fields` of the current record from the buffer, otherwise as rewrite():
    // the record's other fields stay as stored, no key over them is touched, and a record
    // added unsaved is not saved by it.
    void rewriteFields(std::span<const int> fields);
    // Rewrites only `fields` of the record of that identity from the buffer, as reget() of its
    // position and rewriteFields() would, without reading it: the buffer, the current record
    // and the place stay (the current record takes the fields when it is that one). 35 when
    // no record has that identity. Cheaper than reget() first when many records change.
    void rewriteFieldsOf(std::int64_t identity, std::span<const int> fields);
    // The same, `asRead` holding that record as this transaction read it through this file
    // (read with values its layout holds, and not changed since): a change log that tells
    // only some numbers of the record then takes their old values from it, not from the file.
    void rewriteFieldsOf(std::int64_t identity, std::span<const int> fields, const RecordBuffer& asRead);
    // Takes one from the whole-number `field` of the first record, in physical order, whose
    // `match` fields hold the buffer's values and whose `field` is above 0, as one step no other
    // connection comes between (two stations taking the last one never both get it): that
    // record becomes current, the buffer holding it as written. False with 33 when there is
    // none, false with the error when reading failed; true when such a record was found, with
    // the write's error if writing failed. On the files call it inside a transaction over this
    // file, whose lock keeps other writers out from the read to the write; on a server it is
    // one conditional UPDATE holding only that record's lock.
    bool takeOne(int field, std::span<const int> match);
    // The current record's identity, never given to another record; 0 when there is none.
    std::int64_t identity() const;
    void erase(); // the current record; its place stays, so next()/previous() give its neighbours
    // Arms change detection for the next rewrite of the current record.
    void watch();

    // The fields of the current record that hold a value their layout cannot (a room count
    // of 300 in a byte, a surname longer than its field, a letter outside Windows-1251, more
    // digits than declared), as "BAS:KOLKOM = 300, BAS:NOM = \"...\"": the buffer has a
    // stand-in for each, and a rewrite keeps the stored value unless the stand-in was
    // changed. Empty for a record that fits.
    std::string unfitValues() const;

    // A number for the numeric `field` never handed out before on this file: above every
    // value the field holds now and every number this call gave, and at least `atLeast`.
    std::int64_t nextNumber(int field, std::int64_t atLeast = 1);
    // The highest value of a numeric field over all records (0 for an empty file).
    std::int64_t highest(int field);
    // changeCounter() together with this connection's own writes, committed or not, and its
    // rollbacks: moves whenever the records may have changed, so a total worked out from
    // them can be kept until it moves. 0 when the file is not open.
    std::uint64_t changeStamp() const;

    // Counts `number` as handed out for `field`, so nextNumber() never gives it (a deleted
    // record's number).
    void keepNumberTaken(int field, std::int64_t number);
    std::int64_t records(); // all records, in a key or not, saved or not
    // Sum of a numeric field over the records that have an entry in the key.
    std::int64_t sumOverKey(int field, int key);
    // A number that moves with every commit to the file, by this or any other connection or
    // program: one small read of the file's header, cheap enough for a window to poll for
    // others' changes. 0 while the file is closed.
    std::uint32_t changeCounter() const;

    // How many records of `key` come before a record of these stored fields and identity,
    // the record of that identity itself left out: its place in the order is this plus 1.
    std::int64_t countBefore(int key, std::span<const StoredField> fields, std::int64_t identity);

    struct Impl;
    Impl& impl(); // for the driver's own sources, on the SQLite files only
    bool onServer() const { return m_server != nullptr; }
    ServerFile& server() { return *m_server; }

private:
    Connection& m_connection;
    const FileDeclaration& m_declaration;
    RecordBuffer& m_buffer;
    std::unique_ptr<Impl> m_impl;          // the SQLite file in the working directory
    std::unique_ptr<ServerFile> m_server;  // or the table on the server
};

} // namespace fund::driver

#pragma once

// The one place every write of a connection passes: an observer the connection's owner
// installs sees each add, rewrite and delete inside the write's own transaction, so what it
// records commits or rolls back together with the change. The driver knows nothing of what
// the observer keeps; it only guarantees the order of calls and the locks.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fund::driver {

class File;

enum class ChangeKind { Added, Rewritten, Erased };

// One field as stored: the number (decimal units, byte, day number) or the UTF-8 text.
struct StoredField {
    std::int64_t number = 0;
    std::string_view text;
};

struct Change {
    File& file;
    ChangeKind kind;
    std::int64_t identity = 0;           // the record's rowid, never given to another record
    std::span<const StoredField> before; // empty for Added
    std::span<const StoredField> after;  // empty for Erased
};

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;

    // Called before a write transaction begins (nothing attached may change once it runs).
    // Returns the file whose write lock every write transaction takes first, or nullptr when
    // it cannot be had; the error is then set on the connection and nothing is begun.
    virtual File* prepareWrite() = 0;
    // Whether writes to the file of that disk name are reported (the observer's own is not).
    virtual bool observes(std::string_view diskName) const = 0;
    // Right after the change, in its transaction. False fails the write, which is undone
    // with its transaction; the observer has set the connection's error.
    virtual bool changed(const Change& change) = 0;
    // Whether a rewrite of some fields of `file` may be reported with records that hold only
    // those fields and the ones it adds to `alsoSeen` (the others blank): the driver then
    // spares reading the whole record before such a rewrite.
    virtual bool readsPartly(const File& file, std::vector<int>& alsoSeen) const {
        (void)file;
        (void)alsoSeen;
        return false;
    }
    // Right before COMMIT. False: the transaction is rolled back and the commit fails.
    virtual bool committing() = 0;
    // After every rollback, and after a failed commit.
    virtual void rolledBack() = 0;
};

} // namespace fund::driver

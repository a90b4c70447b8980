#pragma once

// The frame both matching runs work in: the caller's record buffers kept and given back,
// one transaction over the files the run writes, and every failure rolled back and
// reported with a standard message.

#include "messages/Message.h"
#include "store/ChangeLog.h"
#include "store/FileId.h"
#include "store/Records.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fund::driver {
class File;
}

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

// What a run did: the pairs or variants it added, and the records it left out.
struct MatchCounts {
    std::size_t added = 0;
    std::size_t leftOut = 0;
};

// How long a run waits for other stations to release the files.
inline constexpr int MatchingTransactionSeconds = 2;

class MatchingRun {
public:
    // `written`: the files the run changes; the first names the transaction in messages.
    // `name` is the run's in the change log, which gets one entry for the whole run.
    MatchingRun(store::ThreadState& state, std::string name, std::initializer_list<store::FileId> written);
    // Rolls back what was not committed and gives the caller its buffers back, the
    // Base buffer re-read so that it shows what the run did to that client.
    ~MatchingRun();
    MatchingRun(const MatchingRun&) = delete;
    MatchingRun& operator=(const MatchingRun&) = delete;

    // Begins the run's transaction; false when it could not begin (reported).
    bool begin();
    // Lets the driver read `file` in large batches until the run ends: the runs read
    // whole files once. With `fields` (labels), only those are read from it meanwhile.
    void scanQuickly(driver::File& file, std::initializer_list<std::string_view> fields = {});
    // Reads the next record of `file` in its current order; false at the end of the
    // file or on a read error, which readFailed() then tells.
    bool next(driver::File& file);
    bool readFailed() const { return m_readFailed; }
    // As next, passing over records that hold a value their layout cannot (a hand-edited
    // file): a run matches nothing on a value it does not have; leftOut() counts them.
    bool nextFitting(driver::File& file);
    std::size_t leftOut() const { return m_leftOut; }
    // Rolls back and reports the failure of the last call on `file` with message
    // `number`; returns 1, the result of a failed run.
    int fail(messages::Message number, store::FileId file);
    // 0 when committed, else 1 (reported).
    int commit();

private:
    store::ThreadState& m_state;
    store::ActorScope m_actor;
    std::vector<store::FileId> m_written;
    std::vector<driver::File*> m_scanned;
    bool m_readFailed = false;
    std::size_t m_leftOut = 0;
    store::Base m_base;
    store::Podbor m_pair;
    store::Variant m_variant;
    store::Novoe m_building;
};

// A district as the runs compare it: letter case counts, trailing blanks do not.
std::string_view comparedDistrict(std::string_view district);

// The wanted or offered housing as one hashable value: rooms, floor and district.
std::string housingKey(std::uint8_t rooms, std::uint8_t floor, std::string_view district);

} // namespace fund::queue

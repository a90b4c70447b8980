/*
 * Carries what the matching runs share: one transaction, fast scans, error messages and the return
 * of the record buffers. A run is constructed, begun, used for scans and writes, and then
 * committed. Failures only report and return 1; the rollback is left to the destructor, which also
 * resets the scanned files.
 */
#include "queue/MatchingRun.h"

#include "messages/Messages.h"
#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "store/ThreadState.h"

#include <array>

namespace fund::queue {

using messages::Message;

using store::FileId;

// The buffers are copied here because the scans and additions overwrite them. The list of written
// files must not be empty: messages name its first entry.
MatchingRun::MatchingRun(store::ThreadState& state, std::string name, std::initializer_list<FileId> written)
    : m_state(state), m_actor(state, std::move(name), store::Detail::Summary), m_written(written),
      m_base(state.BAS), m_pair(state.POD), m_variant(state.VAR), m_building(state.NOV) {}

MatchingRun::~MatchingRun() {
    if (m_state.connection().inTransaction()) {
        m_state.connection().rollback();
    }
    // Has to precede the read of the client below, which would otherwise fetch only the fields
    // chosen for the scan.
    for (driver::File* file : m_scanned) {
        file->sendCommand("QUICKSCAN=off");
        file->readFields({});
    }
    m_state.POD = m_pair;
    m_state.VAR = m_variant;
    m_state.NOV = m_building;
    // the client list re-reads its page after a run; its highlighted client should show
    // the flags the run gave it
    m_state.BAS.clear();
    m_state.BAS.NUM = m_base.NUM.value();
    if (!m_base.NUM.isZero()) {
        m_state.file(FileId::Base).get(store::Base::NUM_KEY);
    }
    // The saved copy returns when no client was in the buffer or when reading it again failed.
    if (m_base.NUM.isZero() || !m_state.error().ok()) {
        m_state.BAS = m_base;
    }
}

bool MatchingRun::begin() {
    std::array<driver::File*, store::allFiles.size()> files{};
    std::size_t count = 0;
    for (FileId id : m_written) {
        files[count++] = &m_state.file(id);
    }
    m_state.connection().beginTransaction(std::span<driver::File* const>(files.data(), count),
                                          MatchingTransactionSeconds);
    if (m_state.error().ok()) {
        return true;
    }
    messages::SaveErrorState(m_state.connection());
    messages::ShowWarning(m_state.error(), Message::TransactionFramingError, "Update",
                          store::fileLabel(m_written.front()));
    return false;
}

// Without labels whole records are read. The settings last until the run is destroyed, not just
// until the scan ends.
void MatchingRun::scanQuickly(driver::File& file, std::initializer_list<std::string_view> fields) {
    file.sendCommand("QUICKSCAN=on");
    std::vector<int> read;
    for (std::string_view label : fields) {
        read.push_back(file.declaration().fieldIndex(label));
    }
    file.readFields(read);
    m_scanned.push_back(&file);
}

bool MatchingRun::next(driver::File& file) {
    file.next();
    const int code = m_state.error().code;
    // RecordNotAvailable is the ordinary end of the file and so no failure.
    m_readFailed = code != driver::NoError && code != driver::RecordNotAvailable;
    return code == driver::NoError;
}

bool MatchingRun::nextFitting(driver::File& file) {
    while (next(file)) {
        if (file.unfitValues().empty()) {
            return true;
        }
        // One count serves the whole run: two buildings and one client passed over make 3.
        ++m_leftOut;
    }
    return false;
}

int MatchingRun::fail(messages::Message number, FileId file) {
    messages::SaveErrorState(m_state.connection());
    messages::ShowWarning(m_state.error(), number, store::fileLabel(file));
    return 1;
}

int MatchingRun::commit() {
    m_state.connection().commit();
    if (m_state.error().ok()) {
        return 0;
    }
    return fail(Message::UpdateOperationError, m_written.front());
}

// Only trailing blanks are dropped; leading ones still make a different district.
std::string_view comparedDistrict(std::string_view district) {
    return text::trimRight(district);
}

// Rooms and floor take one byte each, so 1 room on floor 12 and 11 rooms on floor 2 stay distinct
// without a separator.
std::string housingKey(std::uint8_t rooms, std::uint8_t floor, std::string_view district) {
    std::string key;
    key.reserve(2 + district.size());
    key.push_back(static_cast<char>(rooms));
    key.push_back(static_cast<char>(floor));
    key.append(comparedDistrict(district));
    return key;
}

} // namespace fund::queue

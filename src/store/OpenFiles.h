#pragma once

// Opening and closing the data files: OpenDataFile, and the opening and closing
// protocol every procedure runs through the per-thread open counts.

#include "store/FileId.h"

#include <span>
#include <string_view>

namespace fund::store {

class ThreadState;

// Opens the file on the thread, creating it when missing and offering to rebuild a
// damaged key. Returns when the file is open; otherwise the program has been stopped
// through a standard message. Does not touch the open count.
void OpenDataFile(ThreadState& state, FileId file);

// The procedures that work with data files, and the files each uses.
enum class Procedure {
    BrowseBase,
    UpdateBase,
    BrowsePodbor,
    UpdatePodbor,
    ReportPodbor,
    BrowseKredit,
    UpdateKredit,
    BrowseRegion,
    UpdateRegion,
    BrowseNovoe,
    UpdateNovoe,
    SelectVariants,
    UpdateBaseVariants,
    UpdateVariant,
    ReportQueue,
    ReportContract,
    ReportNewContract,
    BrowseZhurnal,
    BrowseCepochka,
    ReportCepochka,
    ReportZhurnal,
};

std::span<const FileId> filesOf(Procedure procedure);
// "BrowseBase", "UpdateBase"...: who a change-log entry names for a procedure's changes.
std::string_view procedureName(Procedure procedure);

// The opening protocol on construction (each file opened by the first user on this
// thread), the closing protocol on destruction (closed by the last). Held by the
// procedure for its lifetime; while it is held, the procedure is the actor of the
// thread's changes.
class ProcedureFiles {
public:
    ProcedureFiles(ThreadState& state, Procedure procedure);
    ProcedureFiles(ThreadState& state, std::span<const FileId> files);
    ~ProcedureFiles();
    ProcedureFiles(const ProcedureFiles&) = delete;
    ProcedureFiles& operator=(const ProcedureFiles&) = delete;

private:
    void open();

    ThreadState& m_state;
    std::span<const FileId> m_files;
    bool m_holds = false;
    bool m_acts = false;
};

// One use of a file outside a procedure's protocol (the deletion of a client opens
// Variant for its duration): counted up on construction, down on destruction.
class FileUse {
public:
    FileUse(ThreadState& state, FileId file);
    ~FileUse();
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

private:
    ThreadState& m_state;
    FileId m_file;
};

} // namespace fund::store

#pragma once

// The data of one "thread" of the program: every child window started from the menu
// creates one and hands it to the forms, lookups and reports it calls. It holds the
// connection to the data files, one record buffer and open count per file, and the
// per-thread variables. Two windows never share one.

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/expr/Scope.h"
#include "store/ChangeLog.h"
#include "store/FileId.h"
#include "store/Records.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace fund::store {

class ThreadState {
public:
    // `directory`: the working directory holding the data files.
    explicit ThreadState(std::filesystem::path directory = std::filesystem::current_path());
    ~ThreadState();
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    driver::Connection& connection() { return m_connection; }
    const driver::ErrorState& error() const { return m_connection.error(); }
    driver::File& file(FileId id) { return *m_files[static_cast<std::size_t>(id)]; }
    driver::RecordBuffer& buffer(FileId id);

    int& openCount(FileId id) { return m_openCounts[static_cast<std::size_t>(id)]; }

    // The hook that logs every change made on this thread.
    ChangeLog& changeLog() { return m_changeLog; }

    // Record buffers, one per file, cleared at start.
    Base BAS;
    Variant VAR;
    Novoe NOV;
    Region REG;
    Kredit KRE;
    Podbor POD;
    Zhurnal ZHU; // the change log's writer uses it; read the log on a thread of its own
    Cepochka CEP;

    // Request handed to a list or form: 0 none, 1 Insert, 2 Change, 3 Delete, 4 Select.
    int CallRequest = 0;
    // Response left by a list or form: 1 Completed, 2 Cancelled.
    int CallResponse = 0;
    // Position of a record saved before a rewrite, to re-read it when the rewrite fails.
    std::string SavedPosition;

    // The names filter expressions of this thread may use: every field as "BAS:NUM" ...
    // reading this thread's buffers, and the process-wide "NUMG".
    expr::Scope scope;

private:
    void registerFields(FileId id);

    driver::Connection m_connection;
    std::array<std::unique_ptr<driver::File>, allFiles.size()> m_files;
    std::array<int, allFiles.size()> m_openCounts{};
    ChangeLog m_changeLog{*this};
};

enum Request : int { NoRequest = 0, InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3, SelectRecord = 4 };
enum Response : int { RequestCompleted = 1, RequestCancelled = 2 };

} // namespace fund::store

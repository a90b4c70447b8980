#pragma once

// The session files of a working directory: every connection keeps one,
// ".fund-<random>.session", beside the data files, because SQLite writes the super-journal
// of a transaction over several files next to it and a crash recovery must find it there.
//
// A session file is locked by its process for as long as it is in use, so another program
// can tell a live session from one a killed program left. What a killed program left (the
// session, its journal, super-journals that no data file's journal needs any more) is
// removed by the next program that opens the directory, after the data files' hot journals
// have been rolled back. The program's own files go on every exit it controls.

#include <filesystem>

namespace fund::driver {

class SessionFile {
public:
    // Creates a new session file in `directory` and holds it; path() is empty when the
    // directory cannot take one.
    explicit SessionFile(const std::filesystem::path& directory);
    ~SessionFile(); // removes the file and its journal, then lets go of it
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_lock = -1; // the descriptor whose lock tells other programs this session lives
    int m_slot = -1; // in the table removed on exit
};

// Rolls back the hot journals of the data files in `directory` and then removes what
// programs no longer running left there. Changes nothing that a live program holds.
void recoverLeftovers(const std::filesystem::path& directory);

// From now on the session files of this process are removed at exit() and on SIGTERM,
// SIGINT and SIGHUP (the process then ends by the signal as it would have).
void removeSessionFilesOnExit();

} // namespace fund::driver

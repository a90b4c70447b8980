#pragma once

// Backup copies of a working directory: every data file copied at one moment into a dated
// folder while other workstations go on working, the copies a folder holds, and keeping only
// the newest of them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fund::office {

// Why there is no copy when the directory's data are on a database server (fund.ini).
inline constexpr const char* serverDataText =
    "Данные хранятся на сервере PostgreSQL (fund.ini): резервные копии делает администратор сервера "
    "(pg_dump), восстановление тоже.";

// Written into every copy; a folder without it is not a copy (a half-made one never has it).
inline constexpr const char* manifestName = "housingfund-backup.txt";

struct BackupCopy {
    std::filesystem::path folder;
    std::string taken;              // local time, "2024-05-01 14:30:05"
    std::vector<std::string> files; // the data files it holds ("BASE.db" ...)
};

struct BackupResult {
    std::filesystem::path folder; // the new copy
    std::string error;            // empty on success
    bool ok() const { return error.empty(); }
};

// Where the copies go unless told otherwise: "backups" in the working directory.
std::filesystem::path defaultBackupFolder(const std::filesystem::path& directory);

// Copies the data files of `directory` that exist into a new folder
// "housingfund-YYYY-MM-DD-HHMMSS[-suffix]" under `target` (created when missing). The folder
// appears only once it is complete.
BackupResult TakeBackup(const std::filesystem::path& directory, const std::filesystem::path& target,
                        const std::string& suffix = {});

// The copy in `folder`, when it is one.
std::optional<BackupCopy> ReadBackup(const std::filesystem::path& folder);
// The copies directly under `target`, newest first.
std::vector<BackupCopy> ListBackups(const std::filesystem::path& target);
// Removes every copy under `target` but the newest `keep`; returns the folders removed.
std::vector<std::filesystem::path> KeepNewest(const std::filesystem::path& target, int keep);

} // namespace fund::office

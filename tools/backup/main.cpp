// housingfund-backup: backup copies of a working directory from the command line, for a
// scheduled copy (cron, a systemd timer) or a restore without the program.

#include "office/Backup.h"
#include "office/Restore.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fund::office::RestoreResult;

// A refused restore has its own exit status, so a calling script can tell it from one that failed.
enum Exit { Ok = 0, Failed = 1, Usage = 2, Refused = 3 };

void usage() {
    std::cerr
        << "Использование:\n"
           "  housingfund-backup [--keep N] DIR [TARGET]  копия файлов данных DIR в новую папку в TARGET\n"
           "                                              (по умолчанию DIR/backups); --keep N оставляет\n"
           "                                              N последних копий\n"
           "  housingfund-backup --list DIR [TARGET]      список копий\n"
           "  housingfund-backup --restore COPY DIR       восстановить DIR из папки копии COPY\n";
}

struct Arguments {
    std::string mode = "backup";
    std::optional<int> keep;
    std::vector<std::string> paths;
};

// Options and paths may come in any order; if both --list and --restore are given, the later one
// sets the mode. Each rejected command line comes back as nullopt, which main answers with the
// usage text and exit status 2.
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot read, so "12x" leaves *end at 'x'. An
            // empty value passes that test but yields 0, which n < 1 catches, and a number too
            // large for long comes back clamped and fails the range check.
            if (*end != '\0' || n < 1 || n > 100000) {
                return std::nullopt;
            }
            a.keep = static_cast<int>(n);
        } else if (arg == "--list" || arg == "--restore") {
            a.mode = arg.substr(2);
        } else if (arg.starts_with("-")) {
            // A --keep in last place has no value to read, so it misses the first branch and is
            // rejected here.
            return std::nullopt;
        } else {
            a.paths.push_back(arg);
        }
    }
    const bool restore = a.mode == "restore";
    // A restore needs both the copy and the directory; the other modes can derive their second
    // path through targetOf.
    if (a.paths.empty() || a.paths.size() > 2 || (restore && (a.paths.size() != 2 || a.keep))) {
        return std::nullopt;
    }
    return a;
}

fs::path targetOf(const Arguments& a) {
    return a.paths.size() > 1 ? fs::path(a.paths[1]) : fund::office::defaultBackupFolder(a.paths[0]);
}

int backup(const Arguments& a) {
    const fund::office::BackupResult r = fund::office::TakeBackup(a.paths[0], targetOf(a));
    if (!r.ok()) {
        std::cerr << "Резервная копия не сделана: " << r.error << '\n';
        return Failed;
    }
    std::cout << r.folder.string() << '\n';
    // Old copies are removed only after the new one has succeeded, so a failed run returns above
    // without shrinking the set.
    if (a.keep) {
        for (const fs::path& removed : fund::office::KeepNewest(targetOf(a), *a.keep)) {
            std::cout << "удалена старая копия " << removed.string() << '\n';
        }
    }
    return Ok;
}

int list(const Arguments& a) {
    for (const auto& copy : fund::office::ListBackups(targetOf(a))) {
        std::cout << copy.taken << '\t' << copy.folder.string() << '\n';
    }
    return Ok;
}

// The paths come in the opposite order to the other modes: the copy first, then the directory to
// restore.
int restore(const Arguments& a) {
    const fs::path directory = a.paths[1];
    const RestoreResult r =
        fund::office::RestoreBackup(directory, a.paths[0], fund::office::defaultBackupFolder(directory));
    (r.status == RestoreResult::Status::Restored ? std::cout : std::cerr) << r.message << '\n';
    switch (r.status) {
    case RestoreResult::Status::Restored:
        return Ok;
    case RestoreResult::Status::Refused:
        return Refused;
    case RestoreResult::Status::Failed:
        return Failed;
    }
    // Reached only if the status matches none of the cases above; it counts as a failure.
    return Failed;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> a = parse(argc, argv);
    if (!a) {
        usage();
        return Usage;
    }
    if (a->mode == "list") {
        return list(*a);
    }
    return a->mode == "restore" ? restore(*a) : backup(*a);
}

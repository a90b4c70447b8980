#include "office/Restore.h"

#include "office/Backup.h"
#include "office/DataFiles.h"
#include "platform/driver/ConsistentCopy.h"

#include <algorithm>

namespace fund::office {
namespace {

namespace fs = std::filesystem;
using Status = RestoreResult::Status;

RestoreResult failed(std::string message) {
    RestoreResult r;
    r.status = Status::Failed;
    r.message = std::move(message);
    return r;
}

RestoreResult refusedBySessions(std::vector<fs::path> sessions) {
    RestoreResult r;
    r.status = Status::Refused;
    r.message = "Папку данных сейчас открывают другие программы (файлы сеансов:";
    for (const fs::path& s : sessions) {
        r.message += " " + s.filename().string();
    }
    r.message += "). Закройте программу на всех рабочих местах и повторите восстановление.";
    r.sessions = std::move(sessions);
    return r;
}

bool inCopy(const BackupCopy& copy, const std::string& name) {
    return std::find(copy.files.begin(), copy.files.end(), name) != copy.files.end();
}

// A data file absent from the copy goes, with its journal, so that it starts empty.
std::string removeDataFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) {
        return "не удаляется " + file.string() + ": " + ec.message();
    }
    fs::remove(file.string() + "-journal", ec);
    return {};
}

std::string damagedCopy(const std::string& name, const std::string& error) {
    return "Копия повреждена: " + name + ": " + error + ". Восстановление не выполнено.";
}

} // namespace

RestoreResult CheckRestore(const fs::path& directory, const fs::path& copyFolder) {
    const auto copy = ReadBackup(copyFolder);
    if (!copy) {
        return failed("Папка " + copyFolder.string() + " не является резервной копией.");
    }
    for (const std::string& name : copy->files) {
        if (std::string error = driver::CheckDatabaseFile(copyFolder / name); !error.empty()) {
            return failed(damagedCopy(name, error));
        }
    }
    if (std::vector<fs::path> sessions = openSessions(directory); !sessions.empty()) {
        return refusedBySessions(std::move(sessions));
    }
    RestoreResult ok;
    ok.status = Status::Restored;
    return ok;
}

RestoreResult RestoreBackup(const fs::path& directory, const fs::path& copyFolder,
                            const fs::path& keepTarget) {
    RestoreResult result = CheckRestore(directory, copyFolder);
    if (result.status != Status::Restored) {
        return result;
    }
    const BackupCopy copy = *ReadBackup(copyFolder);
    std::error_code ec;
    const std::vector<std::string> names = dataFileNames();
    const bool anyData = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& n) { return fs::exists(directory / n, ec); });
    if (anyData) {
        const BackupResult kept = TakeBackup(directory, keepTarget, "before-restore");
        if (!kept.ok()) {
            return failed("Не удалось сохранить текущие файлы перед восстановлением: " + kept.error +
                          ". Восстановление не выполнено.");
        }
        result.kept = kept.folder;
    }
    // A program started since the check would see a mix of old and new files.
    if (std::vector<fs::path> sessions = openSessions(directory); !sessions.empty()) {
        RestoreResult refused = refusedBySessions(std::move(sessions));
        refused.kept = result.kept;
        return refused;
    }
    for (const std::string& name : names) {
        const std::string error = inCopy(copy, name) ? driver::CopyInto(copyFolder / name, directory / name)
                                                     : removeDataFile(directory / name);
        if (!error.empty()) {
            return failed("Восстановление прервано: " + error + ". Файлы до восстановления сохранены в " +
                          result.kept.string() + "; восстановите их из этой копии.");
        }
    }
    result.message = "Данные восстановлены из копии от " + copy.taken + ".";
    if (!result.kept.empty()) {
        result.message += " Прежние файлы сохранены в " + result.kept.string() + ".";
    }
    return result;
}

} // namespace fund::office

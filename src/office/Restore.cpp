/*
 * Replaces the data files of a working directory with those of one backup copy. RestoreBackup()
 * runs CheckRestore(), keeps the present files through TakeBackup(), looks for sessions again,
 * then goes through the store's file names, copying or removing each, and last notes the restore
 * in the change log. The refusals come before the first data file is replaced. After that a
 * failure stops the loop with earlier files already replaced, and the way back is the kept copy.
 */
#include "office/Restore.h"

#include "office/Backup.h"
#include "office/DataFiles.h"
#include "platform/driver/ConsistentCopy.h"
#include "platform/driver/File.h"
#include "platform/driver/ServerAddress.h"
#include "store/ChangeLog.h"
#include "store/FileId.h"
#include "store/ThreadState.h"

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
    // A file that is not there is no error here, so a name missing from both the copy and the
    // directory passes.
    fs::remove(file, ec);
    if (ec) {
        return "не удаляется " + file.string() + ": " + ec.message();
    }
    // A journal left behind could be taken for that of a new file created later under this name.
    fs::remove(file.string() + "-journal", ec);
    return {};
}

std::string damagedCopy(const std::string& name, const std::string& error) {
    return "Копия повреждена: " + name + ": " + error + ". Восстановление не выполнено.";
}

// The log is not taken back with the files: it stays whole and says that the files came back.
// Only a directory that has lost it gets the copy's.
bool keepsItsOwn(const fs::path& directory, const std::string& name) {
    std::error_code ec;
    // With the log present, the restore loop skips its name; with the log gone this is false, and
    // it is handled like the other data files.
    return name == std::string(store::diskName(store::FileId::Zhurnal)) + ".db" &&
           fs::exists(directory / name, ec);
}

// The log's entry for the restore: the copy, where the replaced files went, and how many
// records each file holds now. Empty when written, else why not.
std::string logRestore(const fs::path& directory, const BackupCopy& copy, const fs::path& kept) {
    // Opened after the files are replaced, so the counts below are those of the restored data.
    store::ThreadState state(directory);
    const store::ActorScope actor(state, "Restore");
    std::vector<store::FieldChange> lines = {{"copy", copy.taken, copy.folder.string()}};
    if (!kept.empty()) {
        lines.push_back({"kept", "", kept.string()});
    }
    for (store::FileId id : store::allFiles) {
        if (id == store::FileId::Zhurnal) {
            continue;
        }
        driver::File& file = state.file(id);
        std::error_code ec;
        std::string records = "0";
        // A file absent from the disk counts as 0 without being opened; one that fails to open is
        // noted as "?".
        if (fs::exists(directory / (std::string(store::diskName(id)) + ".db"), ec)) {
            file.open(driver::ReadWriteDenyNone);
            records = state.error().ok() ? std::to_string(file.records()) : "?";
            file.close();
        }
        // A file of 120 records taken from the copy gives its label, "restored" and "120"; one the
        // copy lacks and that is gone from the disk gives "emptied" and "0".
        lines.push_back({std::string(store::fileLabel(id)), inCopy(copy, std::string(store::diskName(id)) + ".db") ? "restored" : "emptied", records});
    }
    return state.changeLog().note("restore", lines);
}

} // namespace

RestoreResult CheckRestore(const fs::path& directory, const fs::path& copyFolder) {
    if (driver::serverFor(directory)) {
        return failed(serverDataText);
    }
    const auto copy = ReadBackup(copyFolder);
    if (!copy) {
        return failed("Папка " + copyFolder.string() + " не является резервной копией.");
    }
    for (const std::string& name : copy->files) {
        if (std::string error = driver::CheckDatabaseFile(copyFolder / name); !error.empty()) {
            return failed(damagedCopy(name, error));
        }
    }
    // Sessions are looked for last, so a damaged copy is reported even while programs are open.
    if (std::vector<fs::path> sessions = openSessions(directory); !sessions.empty()) {
        return refusedBySessions(std::move(sessions));
    }
    // A result starts as Failed, so a pass has to be set. From this function Restored with an
    // empty message means that nothing refuses, not that files were changed.
    RestoreResult ok;
    ok.status = Status::Restored;
    return ok;
}

RestoreResult RestoreBackup(const fs::path& directory, const fs::path& copyFolder,
                            const fs::path& keepTarget) {
    // On a pass this same result, already Restored, goes on to the end and gains the kept folder
    // and the message.
    RestoreResult result = CheckRestore(directory, copyFolder);
    if (result.status != Status::Restored) {
        return result;
    }
    const BackupCopy copy = *ReadBackup(copyFolder);
    std::error_code ec;
    const std::vector<std::string> names = dataFileNames();
    const bool anyData = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& n) { return fs::exists(directory / n, ec); });
    // With no data file in the directory there is nothing to keep, and `kept` stays empty.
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
        // The copy of the present files may already have been taken by now, so the refusal carries
        // its folder too.
        refused.kept = result.kept;
        return refused;
    }
    for (const std::string& name : names) {
        if (keepsItsOwn(directory, name)) {
            continue;
        }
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
    // An entry that cannot be written only adds a sentence to the message: the files are already
    // back, so the status stays Restored.
    if (const std::string error = logRestore(directory, copy, result.kept); !error.empty()) {
        result.message += " В журнал изменений восстановление не записано: " + error + ".";
    }
    return result;
}

} // namespace fund::office

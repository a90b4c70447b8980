/*
 * Makes, recognises and prunes backup folders, with the manifest as the link between them.
 * TakeBackup gathers the data files present, copies them into a partial folder, writes the
 * manifest and finally renames the folder, stopping at the first step that leaves an error text.
 * ReadBackup parses the same two line prefixes that writeManifest puts out, ListBackups applies it
 * to each subfolder and sorts the results, and KeepNewest deletes the tail of that sorted list.
 */
#include "office/Backup.h"

#include "office/DataFiles.h"
#include "platform/driver/ConsistentCopy.h"
#include "platform/driver/ServerAddress.h"

#include <QDateTime>
#include <algorithm>
#include <fstream>

namespace fund::office {
namespace {

namespace fs = std::filesystem;

constexpr const char* takenPrefix = "taken ";
constexpr const char* filePrefix = "file ";

// Keeps two copies with the same second and suffix apart: when the stem is taken it tries stem-2,
// then stem-3, until a name is unused.
fs::path freeName(const fs::path& target, const std::string& stem) {
    std::error_code ec;
    fs::path folder = target / stem;
    for (int n = 2; fs::exists(folder, ec); ++n) {
        folder = target / (stem + "-" + std::to_string(n));
    }
    return folder;
}

bool writeManifest(const fs::path& folder, const std::string& taken, const std::vector<std::string>& files) {
    std::ofstream out(folder / manifestName);
    out << takenPrefix << taken << '\n';
    for (const std::string& f : files) {
        out << filePrefix << f << '\n';
    }
    // Closing comes before the test because buffered text may reach the disk only now, and a
    // failed flush then shows in the stream state.
    out.close();
    return static_cast<bool>(out);
}

} // namespace

fs::path defaultBackupFolder(const fs::path& directory) {
    return directory / "backups";
}

BackupResult TakeBackup(const fs::path& directory, const fs::path& target, const std::string& suffix) {
    BackupResult result;
    if (driver::serverFor(directory)) {
        // the copy of a server's data is the server's own business, taken there in one piece
        result.error = serverDataText;
        return result;
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        result.error = "не создается папка " + target.string() + ": " + ec.message();
        return result;
    }
    // One clock reading serves both the folder name and the manifest, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    std::string stem = "housingfund-" + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
    if (!suffix.empty()) {
        stem += "-" + suffix;
    }
    const fs::path folder = freeName(target, stem);
    // made under another name first, so that a copy cut short is never taken for one
    const fs::path partial = target / ("." + folder.filename().string() + ".partial");
    // Clears what an interrupted run may have left under this name. The next call overwrites ec,
    // so the check below judges the creation alone.
    fs::remove_all(partial, ec);
    fs::create_directory(partial, ec);
    if (ec) {
        result.error = "не создается папка " + partial.string() + ": " + ec.message();
        return result;
    }
    std::vector<driver::CopyPair> pairs;
    std::vector<std::string> names;
    // Absent files are skipped, and both lists grow together, so the manifest names exactly the
    // files handed to the copy.
    for (const std::string& name : dataFileNames()) {
        if (fs::exists(directory / name, ec)) {
            pairs.push_back({directory / name, partial / name});
            names.push_back(name);
        }
    }
    if (pairs.empty()) {
        result.error = "в папке " + directory.string() + " нет файлов данных";
    } else {
        result.error = driver::CopyAtOneMoment(pairs);
    }
    const std::string taken = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // The manifest is attempted only after the copy has succeeded.
    if (result.error.empty() && !writeManifest(partial, taken, names)) {
        result.error = "не записывается " + (partial / manifestName).string();
    }
    if (result.error.empty()) {
        // Both names lie directly under target, so this renames a folder in place instead of
        // moving its data.
        fs::rename(partial, folder, ec);
        if (ec) {
            result.error = "не переименовывается " + partial.string() + ": " + ec.message();
        }
    }
    // Shared exit for failures after the partial folder exists; result.folder stays empty.
    if (!result.error.empty()) {
        fs::remove_all(partial, ec);
        return result;
    }
    result.folder = folder;
    return result;
}

std::optional<BackupCopy> ReadBackup(const fs::path& folder) {
    std::ifstream in(folder / manifestName);
    if (!in) {
        return std::nullopt;
    }
    BackupCopy copy;
    copy.folder = folder;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(takenPrefix)) {
            copy.taken = line.substr(std::string_view(takenPrefix).size());
        } else if (line.starts_with(filePrefix)) {
            copy.files.push_back(line.substr(std::string_view(filePrefix).size()));
        }
    }
    // A manifest without a taken time does not count as a copy, while one without file lines does.
    // Lines with other prefixes are ignored.
    if (copy.taken.empty()) {
        return std::nullopt;
    }
    return copy;
}

std::vector<BackupCopy> ListBackups(const fs::path& target) {
    std::vector<BackupCopy> out;
    std::error_code ec;
    // If target cannot be opened, the iterator starts at its end and the list is empty.
    for (const auto& entry : fs::directory_iterator(target, ec)) {
        if (entry.is_directory(ec)) {
            if (auto copy = ReadBackup(entry.path())) {
                out.push_back(std::move(*copy));
            }
        }
    }
    // The fixed-width time text sorts chronologically as plain text. Equal times fall back to the
    // folder name, descending, which puts stem-2 ahead of stem.
    std::sort(out.begin(), out.end(), [](const BackupCopy& a, const BackupCopy& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.folder.filename() > b.folder.filename();
    });
    return out;
}

std::vector<fs::path> KeepNewest(const fs::path& target, int keep) {
    std::vector<fs::path> removed;
    const std::vector<BackupCopy> copies = ListBackups(target);
    // The list is newest first, so with keep 3 and five copies, indexes 3 and 4 go. A negative
    // keep counts as 0 and selects every copy. A folder that fails to delete is left out of the
    // result and the loop continues.
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < copies.size(); ++i) {
        std::error_code ec;
        fs::remove_all(copies[i].folder, ec);
        if (!ec) {
            removed.push_back(copies[i].folder);
        }
    }
    return removed;
}

} // namespace fund::office

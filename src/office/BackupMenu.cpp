/*
 * Carries the two menu commands from the folder dialog through the work to a box with the outcome.
 * Both start from the directory's default backup folder and end quietly when no folder is chosen.
 * Restoring has more gates, in this order: no open windows, a copy that passes the check, and a
 * Yes from the operator; only then are files replaced.
 */
#include "office/BackupMenu.h"

#include "office/Backup.h"
#include "office/FileChooser.h"
#include "office/Restore.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/MessageService.h"

namespace fund::office {
namespace {

namespace fs = std::filesystem;

constexpr const char* backupTitle = "Резервная копия";
constexpr const char* restoreTitle = "Восстановление";

// Returns the button pressed, which matters only for the question; plain notices ignore it.
int tell(const char* title, const std::string& text, ui::Icon icon = ui::Icon::None, int buttons = ui::Ok,
         int defaultButton = ui::Ok) {
    return ui::messageService().show({title, icon, buttons, defaultButton, text});
}

QString pathText(const fs::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

void BackupFromMenu(QWidget* frame, const fs::path& directory) {
    const fs::path offered = defaultBackupFolder(directory);
    std::error_code ec;
    // A failure is not reported here, since TakeBackup creates the chosen folder itself and
    // returns its own error.
    fs::create_directories(offered, ec); // so the dialog can open in it
    const QString chosen =
        fileChooser().folder(frame, QStringLiteral("Папка для резервных копий"), pathText(offered));
    if (chosen.isEmpty()) {
        return;
    }
    BackupResult result;
    {
        // The block ends the busy cursor before the result box appears.
        const ui::BusyCursor busy;
        result = TakeBackup(directory, chosen.toStdString());
    }
    if (result.ok()) {
        tell(backupTitle, "Резервная копия сохранена в папке " + result.folder.string() + ".");
    } else {
        tell(backupTitle, "Резервная копия не сделана: " + result.error, ui::Icon::Exclamation);
    }
}

void RestoreFromMenu(QWidget* frame, const fs::path& directory, bool windowsOpen) {
    if (windowsOpen) {
        tell(restoreTitle, "Закройте все окна программы, затем повторите восстановление.",
             ui::Icon::Exclamation);
        return;
    }
    const QString chosen = fileChooser().folder(frame, QStringLiteral("Папка резервной копии"),
                                                pathText(defaultBackupFolder(directory)));
    if (chosen.isEmpty()) {
        return;
    }
    const fs::path copy = chosen.toStdString();
    // Checked before the question, so the operator is not asked to confirm a restore that would be
    // refused. Status Restored here means only that the check passed; nothing has been replaced
    // yet.
    const RestoreResult check = CheckRestore(directory, copy);
    if (check.status != RestoreResult::Status::Restored) {
        tell(restoreTitle, check.message, ui::Icon::Exclamation);
        return;
    }
    const std::string question = "Восстановить данные из резервной копии от " + ReadBackup(copy)->taken +
                                 "?\n\nВсе текущие данные будут заменены данными копии. Текущие файлы перед "
                                 "этим будут сохранены в отдельную копию.";
    // No is the default button, so a hasty Enter does not replace the data.
    if (tell(restoreTitle, question, ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes) {
        return;
    }
    RestoreResult result;
    {
        const ui::BusyCursor busy;
        // The last argument is where the current files are saved first, as the question promises.
        // It is the default folder even when the chosen copy lies elsewhere.
        result = RestoreBackup(directory, copy, defaultBackupFolder(directory));
    }
    tell(restoreTitle, result.message,
         result.status == RestoreResult::Status::Restored ? ui::Icon::None : ui::Icon::Exclamation);
}

} // namespace fund::office

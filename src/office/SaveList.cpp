/*
 * Lets the operator save a table to a file of their choice. InstallListSaving hands the engines a
 * callback to SaveList, which wraps the list in ListRows and passes it to SaveTable; that asks for
 * the file name, runs the export behind a progress window and reports the outcome.
 */
#include "office/SaveList.h"

#include "engines/ListSaving.h"
#include "office/ExportProgress.h"
#include "office/FileChooser.h"
#include "office/ListRows.h"
#include "platform/ui/MessageService.h"
#include "store/ThreadState.h"

#include <QRegularExpression>
#include <QWidget>

namespace fund::office {
namespace {

void tell(const std::string& text) {
    ui::messageService().show({"Сохранить список", ui::Icon::None, ui::Ok, ui::Ok, text});
}

// The window's title as a file name in the data files' folder.
std::filesystem::path suggestedFile(const engines::ListToSave& list) {
    QString name = list.window != nullptr ? list.window->windowTitle() : QString();
    // Characters that Windows forbids in file names become spaces: "A/B" gives "A B". A title with
    // nothing else left falls back to the default name below.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral(" "));
    if (name.trimmed().isEmpty()) {
        name = QStringLiteral("список");
    }
    return list.state.connection().directory() / (name.trimmed() + QStringLiteral(".xlsx")).toStdString();
}

} // namespace

void SaveTable(QWidget* parent, RowSource& rows, const std::filesystem::path& suggested) {
    QString chosen =
        fileChooser().saveFile(parent, QStringLiteral("Сохранить список"), QString::fromStdString(suggested.string()),
                               QStringLiteral("Книга Excel (*.xlsx);;Текст CSV, UTF-8 (*.csv)"));
    if (chosen.isEmpty()) {
        return;
    }
    if (!chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) &&
        !chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        // The extension is added, not exchanged: "list.old" becomes "list.old.xlsx".
        chosen += QStringLiteral(".xlsx");
    }
    const std::filesystem::path file = chosen.toStdString();
    ExportRun run(rows, file);
    switch (RunWithProgress(run, parent)) {
    case ExportRun::State::Done:
        tell("Список сохранен (строк: " + std::to_string(run.rowsWritten()) + ") в файл " + file.string() +
             ".");
        break;
    case ExportRun::State::Failed:
        tell("Список не сохранен: " + run.error());
        break;
    // A cancelled export needs no message, since the operator asked for it.
    case ExportRun::State::Cancelled:
    case ExportRun::State::Running:
        break;
    }
}

void SaveList(const engines::ListToSave& list) {
    // The walk over the engine's file begins here, before the file chooser opens, and ends when
    // rows is destroyed, after SaveTable has shown its message.
    ListRows rows(list.state, list.engine, list.format);
    SaveTable(list.window, rows, suggestedFile(list));
}

void InstallListSaving() {
    engines::setListSaver([](const engines::ListToSave& list) { SaveList(list); });
}

} // namespace fund::office

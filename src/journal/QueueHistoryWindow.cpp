/*
 * Opens a window with a client's queue history and lets the user print or save it.
 * OpenQueueHistory reads everything up front and closes its files on return, so the window works
 * from a snapshot: later changes to the log do not appear until it is opened again. That snapshot
 * is shared with the button handlers, which keep it alive as long as the window, so paper,
 * spreadsheet and screen show the same steps.
 */
#include "journal/QueueHistoryWindow.h"

#include "journal/JournalReports.h"
#include "journal/JournalTables.h"
#include "journal/QueueHistory.h"
#include "office/SaveList.h"
#include "platform/ui/PushButton.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace fund::journal {

namespace {

void fill(QTableWidget& table, const QueueHistoryResult& history) {
    const std::vector<std::string>& headers = historyHeaders();
    // The column count has to come before the captions and the row count before the items, because
    // the table takes neither for cells it does not have yet.
    table.setColumnCount(static_cast<int>(headers.size()));
    QStringList captions;
    for (const std::string& h : headers) {
        captions << QString::fromStdString(h);
    }
    table.setHorizontalHeaderLabels(captions);
    table.setRowCount(static_cast<int>(history.steps.size()));
    int row = 0;
    for (const QueueStep& step : history.steps) {
        const std::vector<std::string> cells = historyCells(step);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            // The table takes ownership of the item.
            table.setItem(row, static_cast<int>(column),
                          new QTableWidgetItem(QString::fromStdString(cells[column])));
        }
        ++row;
    }
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Comes last, since the widths are measured from the cells already filled in.
    table.resizeColumnsToContents();
}

void addButton(QDialog& window, QHBoxLayout& row, const QString& label, const QString& text,
               std::function<void()> action) {
    // The window is the button's parent and also the context of the connection, so both the button
    // and its handler go when the window does.
    auto* button = new ui::PushButton(label, text, &window);
    row.addWidget(button);
    QObject::connect(button, &ui::PushButton::accepted, &window, std::move(action));
}

// The history on paper and in a spreadsheet, as the window shows it.
void addButtons(QDialog& window, QVBoxLayout& layout, const std::filesystem::path& directory, int client,
                const std::shared_ptr<const QueueHistoryResult>& history) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Everything is captured by value because the click comes long after OpenQueueHistory has
    // returned. Printing gets a state of its own, as the one the history was read on is gone by
    // then.
    addButton(window, *row, QStringLiteral("PRINT"), QStringLiteral("Отпечатать"), [directory, client, history] {
        store::ThreadState printing(directory);
        ReportQueueHistory(printing, client, *history);
    });
    addButton(window, *row, QStringLiteral("SAVE"), QStringLiteral("Сохранить…"),
              [&window, directory, client, history] {
                  // HistoryRows takes its own copy, so a second save starts again from the first
                  // step.
                  HistoryRows rows(*history);
                  office::SaveTable(&window, rows,
                                    directory / ("История очереди клиента " + std::to_string(client) + ".xlsx"));
              });
    addButton(window, *row, QStringLiteral("CLOSE"), QStringLiteral("Закрыть"), [&window] { window.close(); });
    // The row has no parent until it is added here; from then on the window's layout owns it.
    layout.addLayout(row);
}

} // namespace

QWidget* OpenQueueHistory(const std::filesystem::path& directory, int client, QWidget* parent) {
    store::ThreadState state(directory);
    static constexpr store::FileId files[] = {store::FileId::Base, store::FileId::Zhurnal};
    // Declared after the state it uses, so it is destroyed first.
    const store::ProcedureFiles open(state, files);
    auto history = std::make_shared<const QueueHistoryResult>(QueueHistory(state, client));

    // With Qt::Window the dialog is a top-level window even when it has a parent, which still owns
    // it.
    auto* window = new QDialog(parent, Qt::Window);
    window->setObjectName(QStringLiteral("QueueHistory"));
    // Closing deletes the window, so the pointer returned below must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("История очереди: клиент %1").arg(client));
    auto* layout = new QVBoxLayout(window);
    auto* now = new QLabel(window);
    now->setObjectName(QStringLiteral("PLACENOW"));
    // When the log could not be read the label says so, since a dash would look like a client
    // outside the queue.
    now->setText(!history->ok ? QStringLiteral("Журнал не прочитан.")
                              : QStringLiteral("Место в очереди сейчас: %1")
                                    .arg(QString::fromStdString(placeText(history->placeNow))));
    layout->addWidget(now);
    auto* table = new QTableWidget(window);
    table->setObjectName(QStringLiteral("HISTORY:TABLE"));
    fill(*table, *history);
    layout->addWidget(table);
    addButtons(*window, *layout, directory, client, history);
    window->resize(900, 360);
    // show() does not wait for the window to close, so the caller carries on at once.
    window->show();
    return window;
}

} // namespace fund::journal

#include "journal/QueueHistoryWindow.h"

#include "journal/QueueHistory.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

namespace fund::journal {

namespace {

QString dateText(const dates::Date& date) {
    if (date.isNull()) {
        return {};
    }
    const auto ymd = date.ymd();
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", ymd.day, ymd.month, ymd.year);
    return QString::fromLatin1(text);
}

QString place(std::int64_t p) {
    return p == 0 ? QStringLiteral("—") : QString::number(p);
}

QString changeOf(const QueueStep& step, const std::string& label) {
    for (const store::FieldChange& c : step.changes) {
        if (c.label == label) {
            return step.action == "rewrite"
                       ? QString::fromStdString(c.before) + QStringLiteral(" → ") +
                             QString::fromStdString(c.after)
                       : QString::fromStdString(step.action == "add" ? c.after : c.before);
        }
    }
    return {};
}

void fill(QTableWidget& table, const QueueHistoryResult& history) {
    const QStringList headers = {
        QStringLiteral("Дата"),        QStringLiteral("Время"),    QStringLiteral("Оператор"),
        QStringLiteral("Станция"),     QStringLiteral("Источник"), QStringLiteral("Действие"),
        QStringLiteral("Кредит"),      QStringLiteral("Срок"),     QStringLiteral("Дата договора"),
        QStringLiteral("Соц. статус"), QStringLiteral("Сдаёт"),    QStringLiteral("Место")};
    table.setColumnCount(static_cast<int>(headers.size()));
    table.setHorizontalHeaderLabels(headers);
    table.setRowCount(static_cast<int>(history.steps.size()));
    int row = 0;
    for (const QueueStep& step : history.steps) {
        const QStringList cells = {dateText(step.date),
                                   QString::fromStdString(step.time),
                                   QString::fromStdString(step.operatorName),
                                   QString::fromStdString(step.host),
                                   QString::fromStdString(step.actor),
                                   step.action == "add"      ? QStringLiteral("добавлен")
                                   : step.action == "delete" ? QStringLiteral("удалён")
                                                             : QStringLiteral("изменён"),
                                   changeOf(step, "KREDIT"),
                                   changeOf(step, "SKREDIT"),
                                   changeOf(step, "DATA"),
                                   changeOf(step, "SOCIAL"),
                                   changeOf(step, "SD"),
                                   place(step.placeBefore) + QStringLiteral(" → ") + place(step.placeAfter)};
        for (int column = 0; column < cells.size(); ++column) {
            table.setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        ++row;
    }
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.resizeColumnsToContents();
}

} // namespace

QWidget* OpenQueueHistory(const std::filesystem::path& directory, int client, QWidget* parent) {
    store::ThreadState state(directory);
    static constexpr store::FileId files[] = {store::FileId::Base, store::FileId::Zhurnal};
    const store::ProcedureFiles open(state, files);
    const QueueHistoryResult history = QueueHistory(state, client);

    auto* window = new QDialog(parent, Qt::Window);
    window->setObjectName(QStringLiteral("QueueHistory"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("История очереди: клиент %1").arg(client));
    auto* layout = new QVBoxLayout(window);
    auto* now = new QLabel(window);
    now->setObjectName(QStringLiteral("PLACENOW"));
    now->setText(!history.ok ? QStringLiteral("Журнал не прочитан.")
                             : QStringLiteral("Место в очереди сейчас: %1").arg(place(history.placeNow)));
    layout->addWidget(now);
    auto* table = new QTableWidget(window);
    table->setObjectName(QStringLiteral("HISTORY:TABLE"));
    fill(*table, history);
    layout->addWidget(table);
    window->resize(900, 360);
    window->show();
    return window;
}

} // namespace fund::journal

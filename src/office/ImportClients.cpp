/*
 * Takes a spreadsheet from the file dialog to stored clients. The menu function reads the file and
 * hands the table and a store state to the window, which keeps both so that the rows can be
 * checked again whenever the district box is toggled. Each check replaces the whole plan, and
 * storing uses the plan last shown, so the operator approves exactly what is written.
 */
#include "office/ImportClients.h"

#include "office/FileChooser.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/MessageService.h"
#include "store/ThreadState.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fund::office {
namespace {

constexpr const char* title = "Загрузка клиентов";

QString joined(const std::vector<std::string>& items, const char* separator) {
    QStringList out;
    for (const std::string& i : items) {
        out << QString::fromStdString(i);
    }
    return out.join(QString::fromUtf8(separator));
}

void tell(const std::string& text, ui::Icon icon = ui::Icon::None) {
    ui::messageService().show({title, icon, ui::Ok, ui::Ok, text});
}

} // namespace

ImportClientsWindow::ImportClientsWindow(std::unique_ptr<store::ThreadState> state, SheetTable table,
                                         const QString& fileName, QWidget* parent)
    : QDialog(parent), m_state(std::move(state)), m_table(std::move(table)) {
    setObjectName(QStringLiteral("ImportClients"));
    setWindowTitle(QString::fromUtf8(title) + QStringLiteral(": ") + fileName);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SUMMARY"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_refused = new QTableWidget(0, 2, this);
    m_refused->setObjectName(QStringLiteral("REFUSED"));
    m_refused->setHorizontalHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Почему не загружается")});
    m_refused->horizontalHeader()->setStretchLastSection(true);
    m_refused->verticalHeader()->hide();
    m_refused->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_refused->setWordWrap(true);
    layout->addWidget(m_refused, 1);
    m_addDistricts = new QCheckBox(this);
    m_addDistricts->setObjectName(QStringLiteral("ADDDISTRICTS"));
    m_addDistricts->setChecked(true);
    layout->addWidget(m_addDistricts);
    auto* buttons = new QDialogButtonBox(this);
    m_store = buttons->addButton(QStringLiteral("Загрузить"), QDialogButtonBox::AcceptRole);
    m_store->setObjectName(QStringLiteral("STORE"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    layout->addWidget(buttons);
    connect(m_store, &QPushButton::clicked, this, [this] { store(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the box is given its first value, so setting it does not start a check; the
    // one at the end of the constructor is the first.
    connect(m_addDistricts, &QCheckBox::toggled, this, [this] { check(); });
    resize(720, 420);
    check();
}

// Defined here, where ThreadState is a complete type, as the unique_ptr that deletes it requires.
ImportClientsWindow::~ImportClientsWindow() = default;

// Rebuilds the plan from the kept table and shows it. It runs once at construction and again on
// each toggle, since the box decides whether a row with an unknown district is accepted or
// refused.
void ImportClientsWindow::check() {
    {
        const ui::BusyCursor busy;
        m_plan = CheckClients(*m_state, m_table, m_addDistricts->isChecked());
    }
    QString summary = QStringLiteral("Будет загружено клиентов: %1. Не загружается строк: %2.")
                          .arg(m_plan.clients.size())
                          .arg(m_plan.refused.size());
    if (!m_plan.ignoredColumns.empty()) {
        summary += QStringLiteral("\nНе берутся столбцы: ") + joined(m_plan.ignoredColumns, "; ") +
                   QStringLiteral(".");
    }
    m_summary->setText(summary);
    // Setting the row count first drops rows left from a longer earlier list. The table owns the
    // items put into it and deletes those they replace.
    m_refused->setRowCount(static_cast<int>(m_plan.refused.size()));
    for (int i = 0; i < m_refused->rowCount(); ++i) {
        const RefusedRow& row = m_plan.refused[static_cast<std::size_t>(i)];
        m_refused->setItem(i, 0, new QTableWidgetItem(QString::number(row.line)));
        m_refused->setItem(i, 1, new QTableWidgetItem(joined(row.reasons, "; ")));
    }
    m_refused->resizeRowsToContents();
    // the offer stays while it matters: the districts the file names and the file does not know
    const bool unknown = !m_plan.newDistricts.empty() || !m_addDistricts->isChecked();
    m_addDistricts->setVisible(unknown);
    m_addDistricts->setText(m_plan.newDistricts.empty()
                                ? QStringLiteral("Добавить неизвестные районы в справочник районов")
                                : QStringLiteral("Добавить в справочник районов: ") +
                                      joined(m_plan.newDistricts, ", "));
    // With no accepted row there is nothing to store, even if the file was read without trouble.
    m_store->setEnabled(!m_plan.clients.empty());
}

void ImportClientsWindow::store() {
    std::string error;
    {
        // The inner block ends the busy cursor before a message waits for the operator.
        const ui::BusyCursor busy;
        error = StoreClients(*m_state, m_plan);
    }
    if (!error.empty()) {
        tell("Клиенты не загружены: " + error, ui::Icon::Exclamation);
        // The window stays open with its plan unchanged, so the operator can try again or cancel.
        return;
    }
    tell("Загружено клиентов: " + std::to_string(m_plan.clients.size()) + ".");
    accept();
}

void ImportClientsFromMenu(QWidget* frame, const std::filesystem::path& directory) {
    const QString chosen = fileChooser().openFile(
        frame, QStringLiteral("Загрузить клиентов"), QString::fromStdString(directory.string()),
        QStringLiteral("Таблицы (*.xlsx *.csv);;Книга Excel (*.xlsx);;Текст CSV (*.csv)"));
    if (chosen.isEmpty()) {
        return;
    }
    const std::filesystem::path file = chosen.toStdString();
    SheetTable table = ReadSheet(file);
    // The state is made for this one import and passes to the window, which destroys it on
    // closing.
    auto state = std::make_unique<store::ThreadState>(directory);
    ImportClientsWindow window(std::move(state), std::move(table),
                               QString::fromStdString(file.filename().string()), frame);
    // The window's constructor has already run the check, so a table that cannot be used is known
    // here and reported without showing the window.
    if (!window.plan().error.empty()) {
        tell("Файл " + file.string() + " не загружается: " + window.plan().error, ui::Icon::Exclamation);
        return;
    }
    window.exec();
}

} // namespace fund::office

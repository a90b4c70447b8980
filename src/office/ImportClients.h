#pragma once

// "Файл → Загрузить клиентов…": a spreadsheet file the operator picks, its rows checked,
// the refused ones shown with their reasons, and on approval the accepted ones stored.

#include "office/ClientImport.h"

#include <QDialog>
#include <filesystem>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace fund::office {

// The window that shows what a file's check found and stores on "Загрузить".
class ImportClientsWindow final : public QDialog {
    Q_OBJECT

public:
    ImportClientsWindow(std::unique_ptr<store::ThreadState> state, SheetTable table, const QString& fileName,
                        QWidget* parent = nullptr);
    ~ImportClientsWindow() override;
    Q_DISABLE_COPY_MOVE(ImportClientsWindow)

    const ClientImportPlan& plan() const { return m_plan; }

private:
    void check();
    void store();

    std::unique_ptr<store::ThreadState> m_state;
    SheetTable m_table;
    ClientImportPlan m_plan;
    QLabel* m_summary = nullptr;
    QTableWidget* m_refused = nullptr;
    QCheckBox* m_addDistricts = nullptr;
    QPushButton* m_store = nullptr;
};

// Runs the whole road from the menu on a per-thread state of its own in `directory`.
void ImportClientsFromMenu(QWidget* frame, const std::filesystem::path& directory);

} // namespace fund::office

#pragma once

// A record form on the real widgets: entry fields bound to the record buffer through
// pictures, OK and Cancel (and Help), the ditto key on the armed fields, the title per
// request. A form states only its particulars in a FormWindowSpec.

#include "engines/FormDefinition.h"
#include "engines/FormHost.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class AcceptAllPass;
class BusyCursor;
class EntryField;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {

class FormEngine;

struct FormFieldSpec {
    int field = 0;       // of the file's record
    QString promptLabel; // object names
    QString prompt;
    QString entryLabel;
    std::string picture;
};

struct FormWindowSpec {
    FormDefinition definition;
    QString label;   // the window's object name
    QString caption; // kept when the request has no title
    QString sheetLabel = QStringLiteral("CURRENTTAB");
    QString tabLabel = QStringLiteral("TAB:1");
    QString tabCaption;
    std::vector<FormFieldSpec> fields;
    QString okLabel = QStringLiteral("OK");
    QString okText;
    QString cancelLabel = QStringLiteral("CANCEL");
    QString cancelText;
    QString helpLabel = QStringLiteral("HELP");
    QString helpText;    // empty: no Help button
    QSize size{180, 80}; // dialog units
};

class FormDialog final : public QDialog, private FormHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)

public:
    FormDialog(store::ThreadState& state, FormWindowSpec spec, QWidget* parent = nullptr);
    ~FormDialog() override;

    // The whole form procedure on the caller's state: takes CallRequest, opens the window
    // unless the request is served without one, leaves CallResponse and returns it.
    static int run(store::ThreadState& state, FormWindowSpec spec, QWidget* parent = nullptr);

    FormEngine& engine() { return *m_engine; }
    ui::EntryField* entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void build();

    // FormHost
    void setTitle(const std::string& utf8) override;
    void redisplay() override;
    void focusFirstField() override;
    void setWaitCursor(bool on) override;
    void validateAllFields() override;
    void postCompleted() override;
    void closeWindow() override;

    store::ThreadState& m_state;
    FormWindowSpec m_spec;
    std::unique_ptr<FormEngine> m_engine;
    ui::Sheet* m_sheet = nullptr;
    std::vector<ui::EntryField*> m_entries;
    ui::AcceptAllPass* m_acceptAll = nullptr;
    std::vector<std::unique_ptr<ui::BusyCursor>> m_busy;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace fund::engines

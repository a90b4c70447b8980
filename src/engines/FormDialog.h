#pragma once

// A record form on the real widgets: entry fields bound to the record buffer through
// pictures, OK and Cancel (and Help), the ditto key on the armed fields, the title per
// request. A form states only its particulars in a FormWindowDeclaration.

#include "engines/FormDefinition.h"
#include "engines/FormWindow.h"
#include "platform/picture/Picture.h"
#include "platform/ui/ValueBinding.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class AcceptAllPass;
class CheckBox;
class DisplayString;
class EntryField;
class OptionBox;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {

class FormDialog;
struct FormPage;

enum class FormFieldKind {
    Entry,    // an entry field through its picture
    Display,  // a value the form computes, shown through its picture
    CheckBox, // the prompt is the box's text; ticked stores 1, else 0
    Option,   // an option box titled by the prompt, one radio button per option
    Text,     // a line of text: the prompt alone
};

struct FormOptionDeclaration {
    QString label; // object name
    QString text;
    int value = 0;
};

struct FormFieldDeclaration {
    int field = 0;       // of the file's record
    QString promptLabel; // object names
    QString prompt;
    QString entryLabel;
    std::string picture;
    FormFieldKind kind = FormFieldKind::Entry;
    int tab = 0;             // index into FormWindowDeclaration::tabs
    bool emphasized = false; // drawn in bold red
    std::vector<FormOptionDeclaration> options{};
    // Entry events, when given: the field accepted its value; the user moved into the field
    // (the form is the parent for a lookup window).
    std::function<void(store::ThreadState&)> accepted{};
    std::function<void(store::ThreadState&, QWidget* form)> selected{};
    // Refuses a value that the field itself would take: the reason, shown in a message box
    // while the typed text stays for the user to correct; empty takes the value.
    std::function<std::string(store::ThreadState&, const picture::Value&)> check{};
    // false: `accepted` runs for the user's own accepts only, not in the pass over all
    // fields that OK starts.
    bool acceptedInPass = true;
    // A variable the field edits in place of the record's field (`field` is then unused).
    ui::ValueBinding variable{};
    QString hint{};
    // The field's cell when its tab is a grid (a tab is one when any of its fields gives a
    // row): the prompt sits in the column before it. Row -1 takes the next free row.
    int row = -1;
    int column = 1;
    int columnSpan = 1;
    // A display of what the form works out from the record, in place of a field's value.
    std::function<std::string(store::ThreadState&)> shows{};
    // Shown but closed to the user while this holds for the record in the buffer (the
    // fields a booking rests on, for a booked client); asked at every redisplay.
    std::function<bool(store::ThreadState&)> locked{};
};

struct FormTabDeclaration {
    QString label; // object name of the tab's page
    QString caption;
};

struct FormWindowDeclaration {
    FormDefinition definition;
    QString label;   // the window's object name
    QString caption; // kept when the request has no title
    QString sheetLabel = QStringLiteral("CURRENTTAB");
    QString tabLabel = QStringLiteral("TAB:1");
    QString tabCaption;
    std::vector<FormTabDeclaration> tabs; // empty: one tab, tabLabel and tabCaption
    std::vector<FormFieldDeclaration> fields;
    QString okLabel = QStringLiteral("OK");
    QString okText;
    QString cancelLabel = QStringLiteral("CANCEL");
    QString cancelText;
    QString helpLabel = QStringLiteral("HELP");
    QString helpText;    // empty: no Help button
    QSize size{180, 80}; // dialog units
    // The OK button received the focus.
    std::function<void(store::ThreadState&)> okSelected;
    // Right after the engine's OK action (the pass over all fields has run).
    std::function<void(store::ThreadState&)> okPressed{};
    // Once the window is open, on the first turn of its event loop (so it may close it).
    std::function<void(FormDialog&)> opened{};
};

class FormDialog final : public FormWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)

public:
    FormDialog(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent = nullptr);
    ~FormDialog() override;

    // The whole form procedure on the caller's state: takes CallRequest, opens the window
    // unless the request is served without one, leaves CallResponse and returns it.
    // Modal to the caller's window only, waiting in a local event loop.
    static int run(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent = nullptr);
    // The same procedure without waiting: the form opens on `owner`'s window and `done`
    // receives the response once it has ended (at once when it opens no window).
    static void start(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* owner,
                      std::function<void(int response)> done);
    // What a list starts its form with: `start` over the form's declaration.
    using Starter = std::function<void(store::ThreadState&, QWidget* owner, std::function<void()> done)>;
    static Starter starter(std::function<FormWindowDeclaration()> declare);

    ui::EntryField* entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    ui::Sheet* sheet() const { return m_sheet; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // FormWindow
    void build() override;
    void windowShown() override;

    std::vector<FormPage> addPages();
    void addButtons(QVBoxLayout& layout);
    bool moveAcrossPages(bool next);

    // One control per field, by its kind.
    void addField(const FormFieldDeclaration& f, FormPage& page);
    void addText(const FormFieldDeclaration& f, FormPage& page);
    void addCheckBox(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding);
    void addOptionBox(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding);
    void addDisplay(const FormFieldDeclaration& f, FormPage& page, const ui::ValueBinding& binding);
    void addEntry(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding);
    // The steps of an entry field: its own check before the value is stored, why a value
    // was refused, the ditto key, and the declaration's events.
    ui::ValueBinding checkedBinding(const FormFieldDeclaration& f, ui::EntryField* entry,
                                    ui::ValueBinding binding);
    void showRefusals(ui::EntryField* entry, QLabel* prompt);
    void armDitto(const FormFieldDeclaration& f, ui::EntryField* entry);
    void connectEvents(const FormFieldDeclaration& f, ui::EntryField* entry);
    void lockWhen(QWidget* control, const std::function<bool(store::ThreadState&)>& locked);
    void refuseChecked(ui::EntryField* entry);
    void showRefusal(ui::EntryField* entry, const QLabel* prompt);

    // FormHost
    void redisplay() override;
    void focusFirstField() override;
    void validateAllFields() override;

    FormWindowDeclaration m_declaration;
    ui::Sheet* m_sheet = nullptr;
    std::vector<ui::EntryField*> m_entries;
    std::vector<ui::DisplayString*> m_displays;
    std::vector<ui::CheckBox*> m_checks;
    std::vector<std::pair<QWidget*, std::function<bool(store::ThreadState&)>>> m_locks;
    std::vector<ui::OptionBox*> m_options;
    // why the last check refused, until the user is told
    QString m_checkRefusal;
    std::map<ui::EntryField*, QString> m_refusedTexts; // shown until the field takes a value
    ui::AcceptAllPass* m_acceptAll = nullptr;
    QLabel* m_refusal = nullptr; // why the last entry was refused
    ui::EntryField* m_refusedEntry = nullptr;
};

} // namespace fund::engines

/*
 * Turns a form's declaration into a window of tab pages and buttons, and passes what the user does
 * on to the form engine, which decides about saving and closing. build() makes the pages, then the
 * fields, then the buttons; a value control is tied to the record buffer or a variable by a
 * binding. Handlers that may change values end in redisplay(), which reads the bindings and the
 * lock conditions again. A refused text is kept in m_refusedTexts until its entry is accepted, so
 * that redisplay() does not overwrite what the user has still to correct.
 */
#include "engines/FormDialog.h"

#include "engines/FormEngine.h"
#include "engines/RecordFieldBinding.h"
#include "platform/ui/AcceptAllPass.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DisplayString.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/OptionBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "store/ThreadState.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace fund::engines {

// One tab of the form: rows of prompt and field, or a grid when its fields give cells.
struct FormPage {
    // The page only points at widgets and layouts that Qt's parents own, so the vector of pages
    // may go once build() is done.
    QWidget* widget = nullptr;
    // addPages() sets exactly one of form and grid; place() takes a null form to mean the grid.
    QFormLayout* form = nullptr;
    QGridLayout* grid = nullptr;
    // Used on a grid only: the row below the lowest one filled so far.
    int nextRow = 0;

    void place(const FormFieldDeclaration& f, QWidget* prompt, QWidget* control) {
        if (form != nullptr) {
            if (prompt != nullptr) {
                form->addRow(prompt, control);
            } else {
                form->addRow(control);
            }
            return;
        }
        // A field without a row goes below everything placed before it: after fields in rows 0 and
        // 2, nextRow is 3 and the field lands in row 3. A later field in row 1 leaves nextRow
        // alone, thanks to the max.
        const int row = f.row >= 0 ? f.row : nextRow;
        nextRow = std::max(nextRow, row + 1);
        if (prompt != nullptr) {
            // The prompt takes the column left of its control: a control in column 3 has its
            // prompt in column 2.
            grid->addWidget(prompt, row, std::max(0, f.column - 1));
        }
        grid->addWidget(control, row, f.column, 1, std::max(1, f.columnSpan));
    }
};

FormDialog::FormDialog(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent)
    : FormWindow(state, parent), m_declaration(std::move(declaration)) {
    setObjectName(m_declaration.label);
    setWindowTitle(m_declaration.caption);
    // The definition must be set before build() runs, as armDitto() asks the engine about its
    // ditto fields there.
    setDefinition(m_declaration.definition);
}

FormDialog::~FormDialog() = default;

int FormDialog::run(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent) {
    // The dialog lives on the stack, so it is already gone when the caller gets the response.
    FormDialog dialog(state, std::move(declaration), parent);
    return dialog.runModal(parent);
}

void FormDialog::start(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* owner,
                       std::function<void(int response)> done) {
    // The response comes through `done`, not as a return value, so the dialog is made on the heap
    // and handed to startOwned() instead of living in this call.
    startOwned(new FormDialog(state, std::move(declaration), owner), owner, std::move(done));
}

FormDialog::Starter FormDialog::starter(std::function<FormWindowDeclaration()> declare) {
    // `declare` runs at each start, so every opening gets a fresh declaration. The response is
    // dropped: `done` learns that the form ended, not how.
    return [declare = std::move(declare)](store::ThreadState& state, QWidget* owner,
                                          std::function<void()> done) {
        start(state, declare(), owner, [done = std::move(done)](int) { done(); });
    };
}

void FormDialog::build() {
    auto* layout = new QVBoxLayout(this);
    m_sheet = new ui::Sheet(m_declaration.sheetLabel, this);
    std::vector<FormPage> pages = addPages();
    // A tab number out of range goes to the nearest page: with three pages, 5 becomes 2 and -1
    // becomes 0. addPages() clamps the same way and the two must agree, or a field could land on a
    // page whose layout was chosen without it.
    const auto tabOf = [&pages](const FormFieldDeclaration& f) {
        return static_cast<std::size_t>(std::clamp(f.tab, 0, static_cast<int>(pages.size()) - 1));
    };
    for (const FormFieldDeclaration& f : m_declaration.fields) {
        addField(f, pages[tabOf(f)]);
    }
    layout->addWidget(m_sheet, 1);
    const auto redisplayOnSheet = [this] { redisplay(); };
    connect(m_sheet, &ui::Sheet::newSelection, this, redisplayOnSheet);
    connect(m_sheet, &ui::Sheet::accepted, this, redisplayOnSheet);
    connect(m_sheet, &ui::Sheet::selected, this, redisplayOnSheet);
    addButtons(*layout);

    // Made last, so redisplay() and the accepted handlers test the pointer before asking whether a
    // pass is running.
    m_acceptAll = new ui::AcceptAllPass(this);
    // validateAllFields() returns nothing; the engine learns here that the pass went through.
    connect(m_acceptAll, &ui::AcceptAllPass::completed, this, [this] { engine().completed(); });
    resize(ui::DialogUnits::of(this).toPixels(m_declaration.size));
}

// One page per tab, laid out as a grid when any of its fields gives a cell.
std::vector<FormPage> FormDialog::addPages() {
    // Worked on as a copy, so a form that declares no tabs gets its single page without a change
    // to the declaration. At least one page therefore exists, which the clamping relies on.
    std::vector<FormTabDeclaration> tabs = m_declaration.tabs;
    if (tabs.empty()) {
        tabs.push_back({m_declaration.tabLabel, m_declaration.tabCaption});
    }
    std::vector<FormPage> pages;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        FormPage page;
        page.widget = m_sheet->addSheetTab(tabs[i].label, tabs[i].caption);
        const auto onThisTab = [&](const FormFieldDeclaration& f) {
            return static_cast<std::size_t>(std::clamp(f.tab, 0, static_cast<int>(tabs.size()) - 1)) == i;
        };
        const bool grid =
            std::any_of(m_declaration.fields.begin(), m_declaration.fields.end(),
                        [&](const FormFieldDeclaration& f) { return onThisTab(f) && f.row >= 0; });
        if (grid) {
            page.grid = new QGridLayout(page.widget);
        } else {
            page.form = new QFormLayout(page.widget);
        }
        pages.push_back(page);
    }
    return pages;
}

// OK, Cancel and Help, and the line that says why an entry was refused beside them.
void FormDialog::addButtons(QVBoxLayout& layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new ui::PushButton(m_declaration.okLabel, m_declaration.okText, this);
    ok->setDefaultButton(true);
    if (m_declaration.okSelected) {
        connect(ok, &ui::PushButton::selected, this, [this] {
            // The step may change values the form shows, hence the redisplay after it.
            m_declaration.okSelected(threadState());
            redisplay();
        });
    }
    connect(ok, &ui::PushButton::accepted, this, [this] {
        // The engine handles the press first; the declaration's own step then runs whatever came
        // of it.
        engine().okPressed();
        if (m_declaration.okPressed) {
            m_declaration.okPressed(threadState());
        }
    });
    buttons->addWidget(ok);
    auto* cancel = new ui::PushButton(m_declaration.cancelLabel, m_declaration.cancelText, this);
    connect(cancel, &ui::PushButton::accepted, this, [this] { engine().cancelPressed(); });
    buttons->addWidget(cancel);
    if (!m_declaration.helpText.isEmpty()) {
        buttons->addWidget(
            new ui::PushButton(m_declaration.helpLabel, m_declaration.helpText, this)); // the platform's help
    }
    // why the last entry was refused, until the field takes a value
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("REFUSAL"));
    m_refusal->setWordWrap(true);
    QPalette palette = m_refusal->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    m_refusal->setPalette(palette);
    // Stays hidden until showRefusal() has a reason to give; the accepted handler in
    // showRefusals() hides it again.
    m_refusal->hide();
    layout.addWidget(m_refusal);
    layout.addLayout(buttons);
}

void FormDialog::addField(const FormFieldDeclaration& f, FormPage& page) {
    if (f.kind == FormFieldKind::Text) {
        addText(f, page);
        return;
    }
    store::ThreadState& state = threadState();
    const driver::FileDeclaration& fileDeclaration = state.file(m_declaration.definition.file).declaration();
    driver::RecordBuffer& record = state.buffer(m_declaration.definition.file);
    // A variable with a read function wins over the record field. Otherwise the binding works on
    // the state's buffer for the definition's file.
    ui::ValueBinding binding = f.variable.read ? f.variable : bindField(fileDeclaration, record, f.field);
    if (f.shows) {
        // Only the reading is replaced; what the user enters still goes through the binding's own
        // write.
        binding.read = [this, shows = f.shows]() -> picture::Value { return shows(threadState()); };
    }
    switch (f.kind) {
    case FormFieldKind::CheckBox:
        addCheckBox(f, page, std::move(binding));
        return;
    case FormFieldKind::Option:
        addOptionBox(f, page, std::move(binding));
        return;
    case FormFieldKind::Display:
        addDisplay(f, page, binding);
        return;
    case FormFieldKind::Entry:
    // Text has already returned above, so only an Entry gets this far.
    case FormFieldKind::Text:
        addEntry(f, page, std::move(binding));
        return;
    }
}

void FormDialog::addText(const FormFieldDeclaration& f, FormPage& page) {
    auto* text = new QLabel(f.prompt, page.widget);
    text->setObjectName(f.promptLabel);
    if (page.grid != nullptr) {
        text->setAlignment(Qt::AlignHCenter | Qt::AlignBottom); // a column's heading
    }
    // The text goes in as the control, without a prompt: on a form layout it spans both columns,
    // on a grid it sits in the field's own cell.
    page.place(f, nullptr, text);
}

void FormDialog::addCheckBox(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding) {
    auto* box = new ui::CheckBox(f.entryLabel, f.prompt, page.widget);
    box->bind(std::move(binding));
    page.place(f, nullptr, box);
    // Listed for redisplay(), which refreshes only the controls in these member lists; a new kind
    // of control needs the same.
    m_checks.push_back(box);
    lockWhen(box, f.locked);
}

void FormDialog::addOptionBox(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding) {
    auto* box = new ui::OptionBox(f.entryLabel, f.prompt, page.widget);
    for (const FormOptionDeclaration& option : f.options) {
        box->addOption(option.label, option.text, numbers::Decimal(option.value));
    }
    box->bind(std::move(binding));
    page.place(f, nullptr, box);
    m_options.push_back(box);
}

void FormDialog::addDisplay(const FormFieldDeclaration& f, FormPage& page, const ui::ValueBinding& binding) {
    auto* prompt = new QLabel(f.prompt, page.widget);
    prompt->setObjectName(f.promptLabel);
    auto* display = new ui::DisplayString(f.entryLabel, QString(), page.widget);
    // Only the read half of the binding is used, so a display can never change the record.
    display->bindValue(f.picture, binding.read);
    if (f.emphasized) {
        display->setBold(true);
        display->setColor(Qt::red);
    }
    display->redisplay();
    page.place(f, prompt, display);
    m_displays.push_back(display);
}

void FormDialog::addEntry(const FormFieldDeclaration& f, FormPage& page, ui::ValueBinding binding) {
    // a field beside another on a grid may go without a prompt of its own
    QLabel* prompt = nullptr;
    // On a form layout even an empty prompt is made, because a row without one would let the entry
    // spread over the prompt column too.
    if (page.form != nullptr || !f.prompt.isEmpty() || !f.promptLabel.isEmpty()) {
        prompt = new QLabel(f.prompt, page.widget);
        prompt->setObjectName(f.promptLabel);
    }
    auto* entry = new ui::EntryField(f.entryLabel, f.picture, page.widget);
    if (!f.hint.isEmpty()) {
        entry->setToolTip(f.hint);
        entry->setStatusTip(f.hint);
    }
    entry->bind(checkedBinding(f, entry, std::move(binding)));
    if (prompt != nullptr) {
        // The prompt's & shortcut now moves the focus to the entry.
        prompt->setBuddy(entry);
    }
    // Must come before connectEvents(): Qt runs a signal's handlers in the order they were
    // connected, and the refused text has to be forgotten before the other accepted handler
    // redisplays. Otherwise redisplay() would put the old text back over the accepted value.
    showRefusals(entry, prompt);
    armDitto(f, entry);
    connectEvents(f, entry);
    page.place(f, prompt, entry);
    m_entries.push_back(entry);
    lockWhen(entry, f.locked);
}

// A field with a check of its own refuses, with the check's reason in a box, a value its
// picture would take.
ui::ValueBinding FormDialog::checkedBinding(const FormFieldDeclaration& f, ui::EntryField* entry,
                                            ui::ValueBinding binding) {
    if (!f.check) {
        return binding;
    }
    // The original write moves into the new one, which calls it only when the check returns an
    // empty string. A refused value therefore never reaches the record or variable.
    binding.write = [this, check = f.check, write = std::move(binding.write)](const picture::Value& value) {
        std::string why = check(threadState(), value);
        if (!why.empty()) {
            // Tells refuseChecked() that the check refused the value and not the picture. All
            // entries share this one slot; refuseChecked() empties it.
            m_checkRefusal = QString::fromStdString(why);
            return why;
        }
        return write(value);
    };
    connect(entry, &ui::EntryField::rejected, this, [this, entry] { refuseChecked(entry); });
    connect(entry, &ui::EntryField::accepted, this, [this, entry] { m_refusedTexts.erase(entry); });
    return binding;
}

void FormDialog::showRefusals(ui::EntryField* entry, QLabel* prompt) {
    connect(entry, &ui::EntryField::rejected, this, [this, entry, prompt] { showRefusal(entry, prompt); });
    connect(entry, &ui::EntryField::accepted, this, [this, entry] {
        m_refusedTexts.erase(entry);
        // Only the entry the line speaks of may clear it: if one field was refused and another is
        // then accepted, the reason stays.
        if (m_refusedEntry == entry) {
            m_refusedEntry = nullptr;
            m_refusal->hide();
        }
    });
}

void FormDialog::armDitto(const FormFieldDeclaration& f, ui::EntryField* entry) {
    // The key is armed only on fields the engine recalls, while the signal is connected for every
    // entry; the engine gets both key and field.
    if (engine().dittoArmed(f.field)) {
        entry->armAlertKey(m_declaration.definition.dittoKey);
    }
    connect(entry, &ui::EntryField::alertKey, this,
            [this, field = f.field](int code) { engine().dittoKey(code, field); });
}

void FormDialog::connectEvents(const FormFieldDeclaration& f, ui::EntryField* entry) {
    if (f.accepted) {
        connect(entry, &ui::EntryField::accepted, this,
                [this, accepted = f.accepted, inPass = f.acceptedInPass] {
                    // The accept-all pass accepts the fields in turn, so without this test a save
                    // would run each field's own step again. A field that needs its step then sets
                    // acceptedInPass.
                    if (!inPass && m_acceptAll != nullptr && m_acceptAll->running()) {
                        return;
                    }
                    accepted(threadState());
                    redisplay();
                });
    }
    if (f.selected) {
        connect(entry, &ui::EntryField::selected, this, [this, selected = f.selected] {
            selected(threadState(), this);
            redisplay();
        });
    }
}

void FormDialog::lockWhen(QWidget* control, const std::function<bool(store::ThreadState&)>& locked) {
    if (locked) {
        // The condition is kept and asked again at each redisplay(); asking it once here gives the
        // control the right state from the start.
        m_locks.emplace_back(control, locked);
        control->setEnabled(!locked(threadState()));
    }
}

void FormDialog::showRefusal(ui::EntryField* entry, const QLabel* prompt) {
    // the user corrects what he typed rather than typing it again
    m_refusedTexts[entry] = entry->rejectedText();
    entry->setText(entry->rejectedText());
    // The typed text is back in the entry by now, even when there is no reason to show.
    if (m_refusal == nullptr || entry->rejectReason().isEmpty()) {
        return;
    }
    QString field = prompt != nullptr ? prompt->text().trimmed() : QString();
    // Makes a plain name of the prompt: "&Name:" becomes "Name", and the line reads "Name: " and
    // the reason. With no name left, the reason stands alone.
    field.remove(QLatin1Char('&'));
    if (field.endsWith(QLatin1Char(':'))) {
        field.chop(1);
    }
    m_refusedEntry = entry;
    m_refusal->setText(field.isEmpty() ? entry->rejectReason()
                                       : field + QStringLiteral(": ") + entry->rejectReason());
    m_refusal->show();
}

void FormDialog::refuseChecked(ui::EntryField* entry) {
    if (m_checkRefusal.isEmpty()) {
        return; // refused by its picture: the plain beep
    }
    // Taking the reason also empties the slot, so a later refusal by the picture is not mistaken
    // for the check's. The queued call holds its own copy, and is dropped if the dialog is
    // destroyed first.
    const QString why = std::exchange(m_checkRefusal, QString());
    m_refusedTexts[entry] = entry->rejectedText(); // the user corrects what he typed
    entry->setText(entry->rejectedText());
    // later: the refusal may come while the focus is still moving
    QMetaObject::invokeMethod(
        this,
        [why] {
            ui::MessageBoxDeclaration box;
            box.title = "Неверное значение";
            box.text = why.toStdString();
            ui::messageService().show(box);
        },
        Qt::QueuedConnection);
}

void FormDialog::windowShown() {
    engine().openWindow();
    // Queued, so it runs on a later turn of the event loop, after the engine has opened the
    // window.
    if (m_declaration.opened) {
        QMetaObject::invokeMethod(
            this, [this] { m_declaration.opened(*this); }, Qt::QueuedConnection);
    }
}

void FormDialog::redisplay() {
    // Any value accepted since the last time may have changed a lock, so every condition is asked
    // anew.
    for (const auto& [control, locked] : m_locks) {
        control->setEnabled(!locked(threadState()));
    }
    for (ui::DisplayString* display : m_displays) {
        display->redisplay();
    }
    for (ui::CheckBox* box : m_checks) {
        box->redisplay();
    }
    for (ui::OptionBox* box : m_options) {
        box->redisplay();
    }
    // while all fields are accepted in turn, the later ones still hold what was typed
    if (m_acceptAll != nullptr && m_acceptAll->running()) {
        return;
    }
    for (ui::EntryField* entry : m_entries) {
        // The binding still holds the value from before the refusal; reading it here would wipe
        // out what the user is correcting.
        const auto refused = m_refusedTexts.find(entry);
        if (refused != m_refusedTexts.end()) {
            entry->setText(refused->second);
        } else {
            entry->redisplay();
        }
    }
}

namespace {

// The widgets of a tab page that Tab stops at, in Tab order; an option group counts once
// (its group box), as Tab enters and leaves it as one.
QList<QWidget*> tabStopsOn(QWidget* window, QWidget* page) {
    QList<QWidget*> stops;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the window itself.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // Visibility is asked relative to the page, not the screen, so the stops of a page that is
        // not in front are found too.
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(page)) {
            continue;
        }
        QWidget* stop = w;
        if (auto* group = qobject_cast<ui::OptionBox*>(w->parentWidget())) {
            stop = group;
        }
        // Compares with the last stop only, which is enough as long as a group's buttons follow
        // each other in the chain: entry, option, option, check box gives entry, group, check box.
        if (stops.isEmpty() || stops.back() != stop) {
            stops.push_back(stop);
        }
    }
    return stops;
}

QWidget* focusTarget(QWidget* stop, bool first) {
    auto* group = qobject_cast<ui::OptionBox*>(stop);
    if (group == nullptr) {
        return stop;
    }
    // into an option group at its chosen option, as Tab does
    const auto buttons = group->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->isChecked()) {
            return button;
        }
    }
    // With nothing chosen, Tab enters at the first button and Shift+Tab at the last; a group
    // without buttons is its own target.
    return buttons.isEmpty() ? stop : (first ? buttons.front() : buttons.back());
}

} // namespace

bool FormDialog::focusNextPrevChild(bool next) {
    // Qt calls this for Tab and Shift+Tab; its usual move happens only when no page was crossed.
    return moveAcrossPages(next) || QDialog::focusNextPrevChild(next);
}

// Tab after a page's last field goes on to the next page's first field, Shift+Tab before
// its first back to the previous page's last, so a whole record is typed without the mouse.
bool FormDialog::moveAcrossPages(bool next) {
    QWidget* current = focusWidget();
    const int index = m_sheet->currentIndex();
    const int target = next ? index + 1 : index - 1;
    QWidget* page = m_sheet->widget(index);
    // False leaves the key to Qt. On the last of three pages the target is 3, which is no page, so
    // Tab goes on from the sheet to the buttons.
    if (current == nullptr || page == nullptr || !page->isAncestorOf(current) || target < 0 ||
        target >= m_sheet->count()) {
        return false;
    }
    const QList<QWidget*> here = tabStopsOn(this, page);
    if (here.isEmpty()) {
        return false;
    }
    QWidget* edge = next ? here.back() : here.front();
    // The edge may be an option group while the focus is on a button inside it, hence the ancestor
    // test.
    if (edge != current && !edge->isAncestorOf(current)) {
        return false;
    }
    // Looked up before the page is switched, so a neighbour with nothing to stop at leaves the
    // sheet as it is.
    const QList<QWidget*> there = tabStopsOn(this, m_sheet->widget(target));
    if (there.isEmpty()) {
        return false;
    }
    // The page comes to the front first, so that the widget is visible when it gets the focus.
    m_sheet->setCurrentIndex(target);
    focusTarget(next ? there.front() : there.back(), next)
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FormDialog::focusFirstField() {
    // Takes the first entry in declaration order; check boxes and option groups do not count, and
    // a form without entries keeps its focus.
    if (!m_entries.empty()) {
        m_entries.front()->setFocus(Qt::OtherFocusReason);
    }
}

void FormDialog::validateAllFields() {
    // Needs build() to have run, since the pass is made there. The outcome comes back through the
    // completed signal.
    m_acceptAll->run();
}

} // namespace fund::engines

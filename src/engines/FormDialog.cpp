#include "engines/FormDialog.h"

#include "engines/FormEngine.h"
#include "engines/RecordFieldBinding.h"
#include "platform/ui/AcceptAllPass.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DisplayString.h"
#include "platform/ui/EntryField.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/OptionBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "store/ThreadState.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace fund::engines {

// One tab of the form: rows of prompt and field, or a grid when its fields give cells.
struct FormPage {
    QWidget* widget = nullptr;
    QFormLayout* form = nullptr;
    QGridLayout* grid = nullptr;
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
        const int row = f.row >= 0 ? f.row : nextRow;
        nextRow = std::max(nextRow, row + 1);
        if (prompt != nullptr) {
            grid->addWidget(prompt, row, std::max(0, f.column - 1));
        }
        grid->addWidget(control, row, f.column, 1, std::max(1, f.columnSpan));
    }
};

FormDialog::FormDialog(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent)
    : QDialog(parent), m_state(state), m_declaration(std::move(declaration)) {
    setObjectName(m_declaration.label);
    setWindowTitle(m_declaration.caption);
    m_engine = std::make_unique<FormEngine>(m_state, m_declaration.definition, static_cast<FormHost&>(*this));
}

FormDialog::~FormDialog() {
    m_busy.clear();
    m_engine.reset();
}

int FormDialog::run(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* parent) {
    FormDialog dialog(state, std::move(declaration), parent);
    if (!dialog.m_engine->open()) {
        return dialog.m_engine->finish();
    }
    dialog.build();
    dialog.setTitle(dialog.m_engine->title());
    ui::WindowModal::exec(dialog, parent);
    dialog.m_engine->closing();
    return dialog.m_engine->finish();
}

void FormDialog::start(store::ThreadState& state, FormWindowDeclaration declaration, QWidget* owner,
                       std::function<void(int response)> done) {
    auto* dialog = new FormDialog(state, std::move(declaration), owner);
    if (!dialog->m_engine->open()) {
        const int response = dialog->m_engine->finish();
        delete dialog;
        done(response);
        return;
    }
    dialog->build();
    dialog->setTitle(dialog->m_engine->title());
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
        if (std::exchange(dialog->m_answered, true)) {
            return;
        }
        dialog->m_engine->closing();
        const int response = dialog->m_engine->finish();
        dialog->deleteLater();
        done(response);
    });
    ui::WindowModal::open(*dialog, owner);
}

FormDialog::Starter FormDialog::starter(std::function<FormWindowDeclaration()> declare) {
    return [declare = std::move(declare)](store::ThreadState& state, QWidget* owner,
                                          std::function<void()> done) {
        start(state, declare(), owner, [done = std::move(done)](int) { done(); });
    };
}

void FormDialog::build() {
    auto* layout = new QVBoxLayout(this);
    m_sheet = new ui::Sheet(m_declaration.sheetLabel, this);
    std::vector<FormTabDeclaration> tabs = m_declaration.tabs;
    if (tabs.empty()) {
        tabs.push_back({m_declaration.tabLabel, m_declaration.tabCaption});
    }
    const auto tabOf = [&tabs](const FormFieldDeclaration& f) {
        return static_cast<std::size_t>(std::clamp(f.tab, 0, static_cast<int>(tabs.size()) - 1));
    };
    std::vector<FormPage> pages;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        FormPage page;
        page.widget = m_sheet->addSheetTab(tabs[i].label, tabs[i].caption);
        const bool grid =
            std::any_of(m_declaration.fields.begin(), m_declaration.fields.end(),
                        [&](const FormFieldDeclaration& f) { return tabOf(f) == i && f.row >= 0; });
        if (grid) {
            page.grid = new QGridLayout(page.widget);
        } else {
            page.form = new QFormLayout(page.widget);
        }
        pages.push_back(page);
    }
    for (const FormFieldDeclaration& f : m_declaration.fields) {
        addField(f, pages[tabOf(f)]);
    }
    layout->addWidget(m_sheet, 1);
    const auto redisplayOnSheet = [this] { redisplay(); };
    connect(m_sheet, &ui::Sheet::newSelection, this, redisplayOnSheet);
    connect(m_sheet, &ui::Sheet::accepted, this, redisplayOnSheet);
    connect(m_sheet, &ui::Sheet::selected, this, redisplayOnSheet);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new ui::PushButton(m_declaration.okLabel, m_declaration.okText, this);
    ok->setDefaultButton(true);
    if (m_declaration.okSelected) {
        connect(ok, &ui::PushButton::selected, this, [this] {
            m_declaration.okSelected(m_state);
            redisplay();
        });
    }
    connect(ok, &ui::PushButton::accepted, this, [this] {
        m_engine->okPressed();
        if (m_declaration.okPressed) {
            m_declaration.okPressed(m_state);
        }
    });
    buttons->addWidget(ok);
    auto* cancel = new ui::PushButton(m_declaration.cancelLabel, m_declaration.cancelText, this);
    connect(cancel, &ui::PushButton::accepted, this, [this] { m_engine->cancelPressed(); });
    buttons->addWidget(cancel);
    if (!m_declaration.helpText.isEmpty()) {
        buttons->addWidget(
            new ui::PushButton(m_declaration.helpLabel, m_declaration.helpText, this)); // the platform's help
    }
    // why the last entry was refused, beside the buttons, until the field takes a value
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("REFUSAL"));
    m_refusal->setWordWrap(true);
    QPalette palette = m_refusal->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    m_refusal->setPalette(palette);
    m_refusal->hide();
    layout->addWidget(m_refusal);
    layout->addLayout(buttons);

    m_acceptAll = new ui::AcceptAllPass(this);
    connect(m_acceptAll, &ui::AcceptAllPass::completed, this, [this] { m_engine->completed(); });
    resize(ui::DialogUnits::of(this).toPixels(m_declaration.size));
}

void FormDialog::addField(const FormFieldDeclaration& f, FormPage& fields) {
    QWidget* page = fields.widget;
    if (f.kind == FormFieldKind::Text) {
        auto* text = new QLabel(f.prompt, page);
        text->setObjectName(f.promptLabel);
        if (fields.grid != nullptr) {
            text->setAlignment(Qt::AlignHCenter | Qt::AlignBottom); // a column's heading
        }
        fields.place(f, nullptr, text);
        return;
    }
    const driver::FileDeclaration& fileDeclaration =
        m_state.file(m_declaration.definition.file).declaration();
    driver::RecordBuffer& record = m_state.buffer(m_declaration.definition.file);
    ui::ValueBinding binding = f.variable.read ? f.variable : bindField(fileDeclaration, record, f.field);
    switch (f.kind) {
    case FormFieldKind::CheckBox: {
        auto* box = new ui::CheckBox(f.entryLabel, f.prompt, page);
        box->bind(std::move(binding));
        fields.place(f, nullptr, box);
        m_checks.push_back(box);
        return;
    }
    case FormFieldKind::Option: {
        auto* box = new ui::OptionBox(f.entryLabel, f.prompt, page);
        for (const FormOptionDeclaration& option : f.options) {
            box->addOption(option.label, option.text, numbers::Decimal(option.value));
        }
        box->bind(std::move(binding));
        fields.place(f, nullptr, box);
        m_options.push_back(box);
        return;
    }
    case FormFieldKind::Display: {
        auto* prompt = new QLabel(f.prompt, page);
        prompt->setObjectName(f.promptLabel);
        auto* display = new ui::DisplayString(f.entryLabel, QString(), page);
        display->bindValue(f.picture, binding.read);
        if (f.emphasized) {
            display->setBold(true);
            display->setColor(Qt::red);
        }
        display->redisplay();
        fields.place(f, prompt, display);
        m_displays.push_back(display);
        return;
    }
    case FormFieldKind::Entry:
    case FormFieldKind::Text:
        break;
    }
    // a field beside another on a grid may go without a prompt of its own
    QLabel* prompt = nullptr;
    if (fields.form != nullptr || !f.prompt.isEmpty() || !f.promptLabel.isEmpty()) {
        prompt = new QLabel(f.prompt, page);
        prompt->setObjectName(f.promptLabel);
    }
    auto* entry = new ui::EntryField(f.entryLabel, f.picture, page);
    if (!f.hint.isEmpty()) {
        entry->setToolTip(f.hint);
        entry->setStatusTip(f.hint);
    }
    if (f.check) {
        binding.write = [this, check = f.check,
                         write = std::move(binding.write)](const picture::Value& value) {
            std::string why = check(m_state, value);
            if (!why.empty()) {
                m_checkRefusal = QString::fromStdString(why);
                return why;
            }
            return write(value);
        };
        connect(entry, &ui::EntryField::rejected, this, [this, entry] { refuseChecked(entry); });
        connect(entry, &ui::EntryField::accepted, this, [this, entry] { m_refusedTexts.erase(entry); });
    }
    entry->bind(std::move(binding));
    if (prompt != nullptr) {
        prompt->setBuddy(entry);
    }
    connect(entry, &ui::EntryField::rejected, this, [this, entry, prompt] { showRefusal(entry, prompt); });
    connect(entry, &ui::EntryField::accepted, this, [this, entry] {
        m_refusedTexts.erase(entry);
        if (m_refusedEntry == entry) {
            m_refusedEntry = nullptr;
            m_refusal->hide();
        }
    });
    if (m_engine->dittoArmed(f.field)) {
        entry->armAlertKey(m_declaration.definition.dittoKey);
    }
    connect(entry, &ui::EntryField::alertKey, this,
            [this, field = f.field](int code) { m_engine->dittoKey(code, field); });
    if (f.accepted) {
        connect(entry, &ui::EntryField::accepted, this,
                [this, accepted = f.accepted, inPass = f.acceptedInPass] {
                    if (!inPass && m_acceptAll != nullptr && m_acceptAll->running()) {
                        return;
                    }
                    accepted(m_state);
                    redisplay();
                });
    }
    if (f.selected) {
        connect(entry, &ui::EntryField::selected, this, [this, selected = f.selected] {
            selected(m_state, this);
            redisplay();
        });
    }
    fields.place(f, prompt, entry);
    m_entries.push_back(entry);
}

void FormDialog::showRefusal(ui::EntryField* entry, const QLabel* prompt) {
    // the user corrects what he typed rather than typing it again
    m_refusedTexts[entry] = entry->rejectedText();
    entry->setText(entry->rejectedText());
    if (m_refusal == nullptr || entry->rejectReason().isEmpty()) {
        return;
    }
    QString field = prompt != nullptr ? prompt->text().trimmed() : QString();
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

void FormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened) {
        return;
    }
    m_opened = true;
    auto* resizer = new ui::Resizer(this);
    connect(resizer, &ui::Resizer::sized, this, [this] { m_engine->sized(); });
    m_engine->openWindow();
    if (m_declaration.opened) {
        QMetaObject::invokeMethod(
            this, [this] { m_declaration.opened(*this); }, Qt::QueuedConnection);
    }
}

bool FormDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_opened) {
        m_engine->gainFocus();
    }
    return QDialog::event(event);
}

void FormDialog::reject() {
    // Escape and the close box cancel, as the Cancel button does
    if (!m_ended) {
        m_engine->cancelPressed();
    }
}

void FormDialog::done(int result) {
    m_ended = true;
    QDialog::done(result);
}

void FormDialog::setTitle(const std::string& utf8) {
    if (!utf8.empty()) {
        setWindowTitle(QString::fromStdString(utf8));
    }
}

void FormDialog::redisplay() {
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
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(page)) {
            continue;
        }
        QWidget* stop = w;
        if (auto* group = qobject_cast<ui::OptionBox*>(w->parentWidget())) {
            stop = group;
        }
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
    return buttons.isEmpty() ? stop : (first ? buttons.front() : buttons.back());
}

} // namespace

bool FormDialog::focusNextPrevChild(bool next) {
    return moveAcrossPages(next) || QDialog::focusNextPrevChild(next);
}

// Tab after a page's last field goes on to the next page's first field, Shift+Tab before
// its first back to the previous page's last, so a whole record is typed without the mouse.
bool FormDialog::moveAcrossPages(bool next) {
    QWidget* current = focusWidget();
    const int index = m_sheet->currentIndex();
    const int target = next ? index + 1 : index - 1;
    QWidget* page = m_sheet->widget(index);
    if (current == nullptr || page == nullptr || !page->isAncestorOf(current) || target < 0 ||
        target >= m_sheet->count()) {
        return false;
    }
    const QList<QWidget*> here = tabStopsOn(this, page);
    if (here.isEmpty()) {
        return false;
    }
    QWidget* edge = next ? here.back() : here.front();
    if (edge != current && !edge->isAncestorOf(current)) {
        return false;
    }
    const QList<QWidget*> there = tabStopsOn(this, m_sheet->widget(target));
    if (there.isEmpty()) {
        return false;
    }
    m_sheet->setCurrentIndex(target);
    focusTarget(next ? there.front() : there.back(), next)
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FormDialog::focusFirstField() {
    if (!m_entries.empty()) {
        m_entries.front()->setFocus(Qt::OtherFocusReason);
    }
}

void FormDialog::setWaitCursor(bool on) {
    if (on) {
        m_busy.push_back(std::make_unique<ui::BusyCursor>());
    } else if (!m_busy.empty()) {
        m_busy.pop_back();
    }
}

void FormDialog::validateAllFields() {
    m_acceptAll->run();
}

void FormDialog::postCompleted() {
    QMetaObject::invokeMethod(
        this, [this] { m_engine->completed(); }, Qt::QueuedConnection);
}

void FormDialog::closeWindow() {
    done(m_engine->formState().response);
}

} // namespace fund::engines

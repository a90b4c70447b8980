#include "platform/ui/QtMessageService.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/WindowModal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <cstdlib>
#include <utility>

namespace fund::ui {
namespace {

constexpr std::array<std::pair<Button, QMessageBox::StandardButton>, 5> buttonMap{{
    {Ok, QMessageBox::Ok},
    {Yes, QMessageBox::Yes},
    {No, QMessageBox::No},
    {Retry, QMessageBox::Retry},
    {Cancel, QMessageBox::Cancel},
}};

int fromStandard(QMessageBox::StandardButton standard) {
    for (const auto& [ours, qt] : buttonMap) {
        if (qt == standard) {
            return ours;
        }
    }
    return 0;
}

} // namespace

QtMessageService::QtMessageService(QWidget* parent) : m_parent(parent) {}

int QtMessageService::show(const MessageBoxDeclaration& declaration) {
    // modal to the window that has something to say, not to the whole program
    QWidget* parent = m_parent ? m_parent : MessageOwnerScope::current();
    // On the heap and watched: a parent that goes while the box runs takes the box with it.
    QPointer<QMessageBox> owned = new QMessageBox(parent);
    QMessageBox& box = *owned;
    // a box never shows the program file's name for a title
    box.setWindowTitle(declaration.title.empty() ? fund::i18n::Tr::tr("Housing fund")
                                                 : QString::fromStdString(declaration.title));
    box.setText(QString::fromStdString(declaration.text));
    switch (declaration.icon) {
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& [ours, qt] : buttonMap) {
        if (declaration.buttons & ours) {
            buttons |= qt;
        }
    }
    if (!buttons) {
        buttons = QMessageBox::Ok;
    }
    box.setStandardButtons(buttons);
    for (const auto& [ours, qt] : buttonMap) {
        if (declaration.defaultButton == ours && (buttons & qt)) {
            box.setDefaultButton(qt);
        }
    }
    WindowModal::exec(box, parent);
    const int pressed = owned ? fromStandard(owned->standardButton(owned->clickedButton())) : 0;
    delete owned;
    if (pressed != 0) {
        return pressed;
    }
    // Closed without a button (its close box, or the program ending it): the safest answer offered.
    if (declaration.buttons & Cancel) {
        return Cancel;
    }
    if (declaration.buttons & No) {
        return No;
    }
    return declaration.defaultButton;
}

void QtMessageService::halt(const std::string& text) {
    show(MessageBoxDeclaration{fund::i18n::Tr::tr("Halt").toStdString(), Icon::Exclamation, Ok, Ok, text});
    runStopHooks();
    std::exit(0);
}

} // namespace fund::ui

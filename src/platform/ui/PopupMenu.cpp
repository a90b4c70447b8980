/*
 * Builds a QMenu from the entries of a parsed popup text, in the same order. Each action carries
 * its item number as data, which exec() reads back from the chosen action, so separators do not
 * shift the answer.
 */
#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QMenu>

namespace fund::ui {

PopupMenu::PopupMenu(std::string_view text, QWidget* parent)
    : m_text(text), m_menu(std::make_unique<QMenu>(parent)) {
    m_menu->setObjectName(QStringLiteral("POPUP"));
    for (const PopupEntry& entry : m_text.entries()) {
        if (entry.separator) {
            m_menu->addSeparator();
            continue;
        }
        // Qt reads '&' as the access key too, so the caption goes in as written.
        QAction* action = m_menu->addAction(QString::fromStdString(entry.text));
        action->setData(entry.number);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
    }
}

PopupMenu::~PopupMenu() = default;

int PopupMenu::exec(const QPoint& globalPos) {
    const QAction* chosen = m_menu->exec(globalPos);
    // A dismissed menu yields a null action; 0 cannot be mistaken for an item, as numbering starts
    // at 1.
    return chosen ? chosen->data().toInt() : 0;
}

int PopupMenu::choose(std::string_view text, const QPoint& globalPos, QWidget* parent) {
    PopupMenu menu(text, parent);
    return menu.exec(globalPos);
}

} // namespace fund::ui

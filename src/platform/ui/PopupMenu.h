#pragma once

// A context menu built from a popup text (see PopupText); shows it and answers the number
// of the item chosen, 0 when the menu was dismissed.

#include "platform/ui/PopupText.h"

#include <QPoint>
#include <memory>
#include <string_view>

class QMenu;
class QWidget;

namespace fund::ui {

class PopupMenu final {
public:
    explicit PopupMenu(std::string_view text, QWidget* parent = nullptr);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    const PopupText& text() const { return m_text; }
    QMenu* menu() const { return m_menu.get(); }
    // Runs the menu at `globalPos` until the user chooses or dismisses it.
    int exec(const QPoint& globalPos);

    // Builds, shows and answers in one call.
    static int choose(std::string_view text, const QPoint& globalPos, QWidget* parent = nullptr);

private:
    PopupText m_text;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace fund::ui

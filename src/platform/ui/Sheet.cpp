/*
 * Turns the 0-based signals of QTabWidget and its tab bar into the sheet's 1-based events. A tab
 * change, by code or by the user, goes through onCurrentChanged; a click also gives accepted, even
 * on the tab already shown.
 */
#include "platform/ui/Sheet.h"

#include <QEvent>
#include <QFocusEvent>
#include <QTabBar>

namespace fund::ui {

Sheet::Sheet(const QString& label, QWidget* parent) : QTabWidget(parent) {
    setObjectName(label);
    connect(this, &QTabWidget::currentChanged, this, &Sheet::onCurrentChanged);
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // The index is -1 for a click beside the tabs.
        if (index >= 0) {
            Q_EMIT accepted(index + 1);
        }
    });
    tabBar()->installEventFilter(this);
}

Sheet::~Sheet() = default;

QWidget* Sheet::addSheetTab(const QString& label, const QString& caption) {
    auto* page = new QWidget(this);
    page->setObjectName(label);
    addTab(page, caption);
    // a lone tab without a caption only draws an empty tab: its bar is hidden
    setTabBarAutoHide(!showsTabs());
    return page;
}

bool Sheet::showsTabs() const {
    return count() > 1 || (count() == 1 && !tabText(0).isEmpty());
}

void Sheet::onCurrentChanged(int index) {
    const int previous = m_shown;
    // Index -1, when the last tab goes, becomes 0; the first tab added gives tabChanging(0, 1).
    m_shown = index + 1;
    Q_EMIT tabChanging(previous, m_shown);
    Q_EMIT newSelection(m_shown);
}

bool Sheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that comes back with the window or after a popup does not count as entering the
        // sheet.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            Q_EMIT selected();
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace fund::ui

#pragma once

// The list box of the list windows: paints the rows of its model (one page) through a format
// string and never scrolls by itself. Every scroll action, thumb drag, click and key reaches
// the owner as a ListBoxEvent, so the owner decides what the page holds.

#include "platform/picture/Picture.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/FormatString.h"
#include "platform/ui/ListBoxControl.h"
#include "platform/ui/ListBoxEvent.h"

#include <QAbstractScrollArea>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

class QLabel;
class QTimer;

namespace fund::ui {

class ListBoxModel;

class ListBox final : public QAbstractScrollArea, public ListBoxControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBox)

public:
    explicit ListBox(const QString& label, QWidget* parent = nullptr);
    ~ListBox() override;

    // False (and the format kept) when the text is malformed.
    bool setFormat(std::string_view format);
    const FormatString& format() const { return m_format; }
    // Not owned; nullptr shows no rows.
    void setModel(const ListBoxModel* model);

    // Keys reported as AlertKey although they are not characters (KeyCode values:
    // MouseLeftDouble, Insert, Delete, CtrlEnter, CtrlApostrophe...).
    void armAlertKey(int keyCode);
    bool isAlertKey(int keyCode) const;

    // ListBoxControl
    int rowsThatFit() const override;
    int highlightedRow() const override { return m_highlighted; }
    void setHighlightedRow(int row) override;
    bool scrollBarOn() const override { return m_scrollBarOn; }
    void setScrollBarOn(bool on) override;
    int thumb() const override { return m_thumb; }
    void setThumb(int position) override;
    void redisplay() override;
    void postEvent(const ListBoxEvent& event) override;
    void showTyped(const std::string& utf8) override;
    // The typed text shown in the corner, empty when none.
    QString typedShown() const;

    // What a cell shows (row from 1), for tests and automation.
    QString cellText(int row, int column) const;
    // Geometry in viewport pixels.
    int lineHeight() const;
    int entryHeight() const;
    int headerHeight() const;
    int rowAt(const QPoint& viewportPos) const; // 0 outside the rows
    QRect rowRect(int row) const;
    // Width of a column or group (FormatItem::id) in dialog units, after any border drag.
    int itemWidth(int itemId) const;
    // The x of an item's right border in the viewport, for dragging it.
    int rightBorderX(int itemId) const;
    // Every column at its width, beside the scroll bar.
    QSize sizeHint() const override;
    // What the list's dragged widths are kept under: the object names from the list up to
    // its window ("BrowseBase/BROWSE:1").
    QString widthKey() const;

Q_SIGNALS:
    void listEvent(const fund::ui::ListBoxEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        PlacedItem item;
        int x = 0;                // pixels from the list's left edge
        int width = 0;            // pixels
        bool lastInColumn = true; // nothing stacked below it: its header reaches down
    };

    void report(const ListBoxEvent& event);
    int neededWidth(const FormatItem& item) const;
    std::vector<PlacedItem> placeItems() const;
    void relayout();
    void onScrollAction(int action);
    void onSliderReleased();
    void restoreThumb();
    void loadWidths();
    void saveWidths();
    int borderAt(const QPoint& viewportPos) const;
    QRect headerRect(const Placed& placed) const;
    void drawAligned(QPainter& painter, const QRect& rect, const Alignment& alignment,
                     const QString& text) const;
    const picture::Picture* pictureOf(int column) const;
    void handleWheelDelta(int deltaY);

    FormatString m_format;
    DialogUnits m_units{QFont()};
    std::vector<std::optional<picture::Picture>> m_pictures; // per column
    std::vector<Placed> m_placed;
    std::map<int, int> m_widthOverrides; // item id -> dialog units, as the operator dragged them
    bool m_widthsLoaded = false;
    int m_totalWidth = 0;
    int m_hintedWidth = -1; // m_totalWidth when sizeHint() last changed
    const ListBoxModel* m_model = nullptr;
    std::set<int> m_alertKeys;
    int m_highlighted = 0;
    bool m_scrollBarOn = true;
    int m_thumb = 0;
    int m_wheelRemainder = 0;
    int m_resizing = -1; // item id whose border is being dragged
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
    QLabel* m_typed = nullptr; // the locator's typed text
    QTimer* m_typedTimer = nullptr;
};

} // namespace fund::ui

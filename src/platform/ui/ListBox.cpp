/*
 * Turns a format string and a model's page of rows into a painted, headed list, and turns mouse,
 * wheel, key and scroll bar input into events. The format is parsed into items, relayout() places
 * them in pixels in m_placed, and painting, border hit tests and width queries read that one list,
 * so a change of format, font, viewport size or dragged width has to go through relayout() again.
 * Input ends in report(), which emits listEvent. The vertical bar is put back to m_thumb after a
 * scroll action, so the page and the thumb move when the owner answers the event.
 */
#include "platform/ui/ListBox.h"

#include "platform/picture/Picture.h"
#include "platform/ui/ColumnWidthStore.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/ListBoxModel.h"
#include "platform/ui/QtKeys.h"

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace fund::ui {
namespace {

// The vertical bar runs from 0 to 100 whatever the number of rows, so a thumb position is a place
// on this scale and not a row number.
constexpr int thumbRange = 100;
constexpr int borderGrip = 3; // pixels either side of a border that pick it up
constexpr int textPad = 2;
// Qt counts wheel turns in eighths of a degree; a usual notch is 15 degrees, so 120.
constexpr int wheelNotch = 120;
constexpr int typedShownMs = 2000; // a little over the locator's pause

// Counts the whole subtree below the item, without the item itself: a group holding one column and
// a subgroup of two columns gives 1 + (1 + 2) = 4. placeItems() adds this to the group's id to
// find the last id inside it.
int descendants(const FormatItem& item) {
    int count = 0;
    for (const FormatItem& child : item.children) {
        count += 1 + descendants(child);
    }
    return count;
}

} // namespace

// The label becomes the object name, which widthKey() later makes part of the name the dragged
// widths are stored under; another label means other stored widths.
ListBox::ListBox(const QString& label, QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(label);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change when it passes over a border.
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, thumbRange);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    // The thumb moves only when the owner says so; a drag is reported when it ends.
    bar->setTracking(false);
    // The bar would handle a wheel turned over it by itself; the filter sends those turns to
    // handleWheelDelta() instead.
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this, &ListBox::onScrollAction);
    connect(bar, &QAbstractSlider::sliderReleased, this, &ListBox::onSliderReleased);
    relayout();
}

ListBox::~ListBox() = default;

// Parsing comes first, so a malformed text leaves the format, pictures and widths as they were.
// After that, m_placed still points at items of the former format until relayout() rebuilds it, so
// nothing that reads m_placed may be put in between.
bool ListBox::setFormat(std::string_view format) {
    auto parsed = FormatString::parse(format);
    if (!parsed) {
        return false;
    }
    m_format = std::move(*parsed);
    // Dragged widths are keyed by item id, and the same id may mean another column in the new
    // format. Clearing the flag makes the next showEvent() load the stored ones.
    m_widthOverrides.clear();
    m_widthsLoaded = false;
    m_pictures.clear();
    // One entry is pushed for each column, an empty one where there is no usable picture, so that
    // pictureOf() can index by column number.
    for (const FormatItem* column : m_format.columns()) {
        m_pictures.push_back(column->picture.empty() ? std::nullopt
                                                     : picture::Picture::compile(column->picture));
    }
    // A list already on screen gets no further show event, so its widths are loaded here; a hidden
    // one waits until it has its window.
    if (isVisible()) {
        loadWidths();
    }
    relayout();
    return true;
}

// Walks up through the parents and puts each name in front, so the outermost comes first. Widgets
// without a name are skipped. With no dialog above it, the walk goes on to the topmost parent.
QString ListBox::widthKey() const {
    QStringList names;
    for (const QWidget* w = this; w != nullptr; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            names.prepend(w->objectName());
        }
        if (qobject_cast<const QDialog*>(w) != nullptr) {
            break; // the window the list belongs to; an MDI frame around it is no part of its name
        }
    }
    return names.join(QLatin1Char('/'));
}

void ListBox::loadWidths() {
    m_widthsLoaded = true;
    m_widthOverrides = columnWidthStore().load(widthKey(), QString::fromStdString(m_format.text()));
}

// Writes the whole map and not just the last change, so a width erased by a double click is gone
// from what is passed to the store too.
void ListBox::saveWidths() {
    columnWidthStore().save(widthKey(), QString::fromStdString(m_format.text()), m_widthOverrides);
}

// The width asks for room for all columns, the vertical bar unless it is switched off, and the
// frame on both sides; the height is left to the base class.
QSize ListBox::sizeHint() const {
    const QSize base = QAbstractScrollArea::sizeHint();
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    return {std::max(base.width(), m_totalWidth + bar + 2 * frameWidth()), base.height()};
}

// Only the pointer is kept, so the model must outlive the list or be replaced here before it goes.
// The highlighted row is left as it was.
void ListBox::setModel(const ListBoxModel* model) {
    m_model = model;
    redisplay();
}

void ListBox::armAlertKey(int keyCode) {
    m_alertKeys.insert(keyCode);
}

bool ListBox::isAlertKey(int keyCode) const {
    return m_alertKeys.count(keyCode) != 0;
}

int ListBox::lineHeight() const {
    return fontMetrics().height() + 2;
}

// This can be zero for a format without lines, which is why the divisions by it use at least 1.
int ListBox::entryHeight() const {
    return lineHeight() * m_format.lineCount();
}

// Group header rows come on top of as many lines as one entry has: one level of groups over
// two-line entries makes 1 + 2 = 3 lines.
int ListBox::headerHeight() const {
    if (!m_format.hasHeaders()) {
        return 0;
    }
    return lineHeight() * (m_format.groupHeaderRows() + m_format.lineCount());
}

int ListBox::rowsThatFit() const {
    const int available = viewport()->height() - headerHeight();
    // A window too small for one whole entry still shows one.
    return std::max(1, available / std::max(1, entryHeight()));
}

// Zero or less means no highlight. There is no upper check: a row past the model's last one is
// simply not painted. No event is reported from here, so an owner may call it while handling one.
void ListBox::setHighlightedRow(int row) {
    m_highlighted = std::max(0, row);
    viewport()->update();
}

void ListBox::setScrollBarOn(bool on) {
    m_scrollBarOn = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// m_thumb keeps the value as given, and just the bar gets it clamped to 0..100. setValue() does
// not raise actionTriggered, so this cannot come back to the owner as a scroll event.
void ListBox::setThumb(int position) {
    m_thumb = position;
    verticalScrollBar()->setValue(std::clamp(position, 0, thumbRange));
}

void ListBox::redisplay() {
    viewport()->update();
}

// The event is copied and reported from the event loop, after the caller has returned. As the list
// is the context object, a call still waiting when the list is destroyed is dropped.
void ListBox::postEvent(const ListBoxEvent& event) {
    QMetaObject::invokeMethod(
        this, [this, event] { report(event); }, Qt::QueuedConnection);
}

void ListBox::showTyped(const std::string& utf8) {
    // The label is made on first use. Its parent is the viewport, so it lies over the painted rows
    // and its position is in viewport pixels.
    if (m_typed == nullptr) {
        m_typed = new QLabel(viewport());
        m_typed->setObjectName(QStringLiteral("LOCATOR"));
        m_typed->setFrameShape(QFrame::Box);
        m_typed->setAutoFillBackground(true);
        m_typed->setBackgroundRole(QPalette::ToolTipBase);
        m_typed->setForegroundRole(QPalette::ToolTipText);
        m_typedTimer = new QTimer(this);
        m_typedTimer->setSingleShot(true);
        m_typedTimer->setInterval(typedShownMs);
        connect(m_typedTimer, &QTimer::timeout, m_typed, &QWidget::hide);
    }
    m_typed->setText(QString::fromStdString(utf8));
    if (utf8.empty()) {
        m_typed->hide();
        return;
    }
    // The size must follow the new text before the position is worked out from it.
    m_typed->adjustSize();
    // in the lower right corner, over the rows
    m_typed->move(viewport()->width() - m_typed->width() - 4, viewport()->height() - m_typed->height() - 4);
    m_typed->show();
    m_typed->raise();
    // Starting a running timer begins its time anew, so the label goes two seconds after the last
    // text shown, not the first.
    m_typedTimer->start();
}

QString ListBox::typedShown() const {
    return m_typed != nullptr && m_typed->isVisible() ? m_typed->text() : QString();
}

// Rows count from 1 and columns from 0. Anything out of range, or no model, gives an empty text.
// Painting uses this as well, so what it returns is what the cell shows.
QString ListBox::cellText(int row, int column) const {
    if (!m_model || row < 1 || row > m_model->rowCount() || column < 0 ||
        column >= static_cast<int>(m_format.columns().size())) {
        return {};
    }
    return QString::fromStdString(m_model->text(row, column, pictureOf(column))).trimmed();
}

// With a header of 20 pixels and entries of 18, y = 37 gives 17 / 18 + 1 = row 1 and y = 38 gives
// row 2. The header, the space below the last row and a list without a model give 0.
int ListBox::rowAt(const QPoint& viewportPos) const {
    const int y = viewportPos.y() - headerHeight();
    if (y < 0 || !m_model) {
        return 0;
    }
    const int row = y / std::max(1, entryHeight()) + 1;
    return row <= m_model->rowCount() ? row : 0;
}

// The row is not checked against the model. The left edge moves out of the viewport as the list is
// scrolled sideways.
QRect ListBox::rowRect(int row) const {
    const int width = std::max(m_totalWidth, viewport()->width());
    return {-horizontalScrollBar()->value(), headerHeight() + (row - 1) * entryHeight(), width,
            entryHeight()};
}

int ListBox::itemWidth(int itemId) const {
    for (const Placed& placed : m_placed) {
        if (placed.item.item->id == itemId) {
            // This is the width in dialog units; placed.width beside it is in pixels.
            return placed.item.width;
        }
    }
    return 0;
}

int ListBox::rightBorderX(int itemId) const {
    for (const Placed& placed : m_placed) {
        if (placed.item.item->id == itemId) {
            return placed.x + placed.width - horizontalScrollBar()->value();
        }
    }
    return -1;
}

// Directly connected slots run before this returns and may call back into the list, so the
// handlers bring their own state up to date before they report.
void ListBox::report(const ListBoxEvent& event) {
    Q_EMIT listEvent(event);
}

// The pointer leads into m_pictures and is good until the next setFormat().
const picture::Picture* ListBox::pictureOf(int column) const {
    if (column < 0 || column >= static_cast<int>(m_pictures.size()) || !m_pictures[column]) {
        return nullptr;
    }
    return &*m_pictures[column];
}

// The least width in dialog units that shows a column's header and its widest value whole,
// with a character's room between it and its neighbour.
int ListBox::neededWidth(const FormatItem& item) const {
    const QFontMetrics metrics(font());
    // Zero stays the sign that nothing asks for a width, and then no spare character is added
    // either.
    int pixels = 0;
    if (item.header) {
        pixels = metrics.horizontalAdvance(QString::fromStdString(*item.header)) + 2 * textPad;
    }
    if (!item.isGroup) {
        // numbers and dates in digits, the widest of a font's figures: a cut number reads as
        // another one. A text keeps the width its format gives it and shows what fits.
        const picture::Picture* picture = pictureOf(item.column);
        if (picture != nullptr && picture->width() > 0 && picture->kind() != picture::Kind::String) {
            const int shown = metrics.horizontalAdvance(QString(picture->width(), QLatin1Char('0')));
            pixels = std::max(pixels, shown + 2 * textPad + m_units.toPixelsX(item.data.indent));
        }
    }
    if (pixels == 0) {
        return 0;
    }
    // A header 40 pixels wide with 2 of padding on each side and a digit of 6 needs 50 pixels.
    // Rounding up keeps the change to whole dialog units from cutting into them.
    return static_cast<int>(std::ceil(m_units.fromPixelsX(pixels + metrics.horizontalAdvance(QLatin1Char('0')))));
}

std::vector<PlacedItem> ListBox::placeItems() const {
    // Columns take what they need; groups then as much as the columns under them and their
    // own header, which takes one more pass per level of groups. A width the operator
    // dragged is kept as it is.
    std::map<int, int> widths;
    for (const FormatItem* column : m_format.columns()) {
        const int needed = neededWidth(*column);
        if (needed > column->width) {
            widths[column->id] = needed;
        }
    }
    // A dragged width wins over a needed one, and -1 says there is neither. The map is captured by
    // reference, so the later layouts see the groups widened in the loop below.
    const auto width = [this, &widths](int id) {
        if (const auto dragged = m_widthOverrides.find(id); dragged != m_widthOverrides.end()) {
            return dragged->second;
        }
        const auto found = widths.find(id);
        return found == widths.end() ? -1 : found->second;
    };
    std::vector<PlacedItem> placed = m_format.layout(width);
    // A widened inner group can push out the one around it, hence the repeats. The count bounds
    // the loop, which ends sooner once a pass widens nothing.
    for (int pass = 0; pass <= m_format.groupHeaderRows() + 1; ++pass) {
        bool widened = false;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PlacedItem& group = placed[i];
            if (!group.item->isGroup || m_widthOverrides.count(group.item->id) != 0) {
                continue;
            }
            int right = group.x + neededWidth(*group.item);
            // items are placed in the order of their ids, a group's own ones right after it
            const int last = group.item->id + descendants(*group.item);
            for (std::size_t j = i + 1; j < placed.size() && placed[j].item->id <= last; ++j) {
                right = std::max(right, placed[j].x + placed[j].width);
            }
            // A group at 10 with width 40 whose last column ends at 62 becomes 52 wide.
            if (right - group.x > group.width) {
                widths[group.item->id] = right - group.x;
                widened = true;
            }
        }
        if (!widened) {
            break;
        }
        placed = m_format.layout(width);
    }
    return placed;
}

// Rebuilds all that depends on font, format, widths or viewport width. The units come first,
// because placeItems() measures texts and converts them with m_units.
void ListBox::relayout() {
    m_units = DialogUnits(font());
    m_placed.clear();
    m_totalWidth = 0;
    for (const PlacedItem& item : placeItems()) {
        Placed placed;
        placed.item = item;
        placed.x = m_units.toPixelsX(item.x);
        // The width is the difference of two converted edges, so neighbours meet exactly: if 10
        // and 21 units become pixels 17 and 36, this item is 19 wide and one starting at 21 also
        // starts at 36.
        placed.width = m_units.toPixelsX(item.x + item.width) - placed.x;
        m_totalWidth = std::max(m_totalWidth, placed.x + placed.width);
        m_placed.push_back(placed);
    }
    // A column is not the last when another column on a lower line shares some of its horizontal
    // span. Edges that just touch do not count: 0 to 50 and 50 to 80 do not overlap.
    for (Placed& upper : m_placed) {
        for (const Placed& lower : m_placed) {
            const bool overlaps = lower.x < upper.x + upper.width && upper.x < lower.x + lower.width;
            if (&lower != &upper && overlaps && lower.item.line > upper.item.line &&
                !lower.item.item->isGroup && !upper.item.item->isGroup) {
                upper.lastInColumn = false;
            }
        }
    }
    // updateGeometry() can lead to a resize and so back here; asking only when the width has
    // changed stops that from going round.
    if (m_totalWidth != m_hintedWidth) {
        m_hintedWidth = m_totalWidth;
        updateGeometry(); // the window may now want another width
    }
    QScrollBar* bar = horizontalScrollBar();
    // A list 300 pixels wide in a viewport of 220 scrolls from 0 to 80; one that fits has an empty
    // range and so no bar.
    bar->setRange(0, std::max(0, m_totalWidth - viewport()->width()));
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(std::max(1, m_units.toPixelsX(4)));
    viewport()->update();
}

QRect ListBox::headerRect(const Placed& placed) const {
    const int line = lineHeight();
    const PlacedItem& item = placed.item;
    if (item.item->isGroup) {
        return {placed.x, item.headerDepth * line, placed.width, line};
    }
    const int rows = m_format.groupHeaderRows();
    // A column reaches up to the header of the group around it and down to the bottom
    // unless another column is stacked under it.
    const int top = item.line == 0 ? item.headerDepth * line : (rows + item.line) * line;
    const int bottom = placed.lastInColumn ? headerHeight() : (rows + item.line + 1) * line;
    return {placed.x, top, placed.width, bottom - top};
}

void ListBox::drawAligned(QPainter& painter, const QRect& rect, const Alignment& alignment,
                          const QString& text) const {
    const int indent = m_units.toPixelsX(alignment.indent);
    painter.save();
    // The text is cut at its cell so that a long value does not run into the next column;
    // restore() lifts the clip again.
    painter.setClipRect(rect);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (alignment.align) {
    case Align::Left:
        painter.drawText(rect.adjusted(textPad + indent, 0, 0, 0), flags | Qt::AlignLeft, text);
        break;
    case Align::Right:
        painter.drawText(rect.adjusted(0, 0, -(textPad + indent), 0), flags | Qt::AlignRight, text);
        break;
    case Align::Center:
        painter.drawText(rect.translated(indent, 0), flags | Qt::AlignHCenter, text);
        break;
    case Align::Decimal: {
        // The decimal point sits `indent` from the right edge; the decimals hang right of it.
        const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
        const QString whole = point >= 0 ? text.left(point) : text;
        const QString decimals = point >= 0 ? text.mid(point) : QString();
        // "12.50" is split so that "12" ends at pointX and ".50" begins there. A number without a
        // point ends at pointX too, which keeps the units of all rows under each other.
        const int pointX = rect.right() - textPad - indent;
        painter.drawText(QRect(rect.left(), rect.top(), pointX - rect.left(), rect.height()),
                         flags | Qt::AlignRight, whole);
        painter.drawText(QRect(pointX, rect.top(), rect.right() - pointX, rect.height()),
                         flags | Qt::AlignLeft, decimals);
        break;
    }
    }
    painter.restore();
}

// The background is filled in viewport coordinates before the painter is shifted; everything after
// translate() is in list coordinates, where m_placed has its positions.
void ListBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int offset = horizontalScrollBar()->value();
    const int line = lineHeight();
    const int header = headerHeight();
    // The far edge in list coordinates: a viewport of 300 scrolled by 40 ends at 340, and the
    // header and highlight must reach it even when the columns stop earlier.
    const int right = std::max(m_totalWidth, viewport()->width() + offset);
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    painter.translate(-offset, 0);

    if (header > 0) {
        painter.fillRect(QRect(0, 0, right, header), pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::ButtonText));
        for (const Placed& placed : m_placed) {
            const QRect rect = headerRect(placed);
            if (placed.item.item->header) {
                drawAligned(painter, rect, FormatString::headerAlignmentOf(*placed.item.item),
                            QString::fromStdString(*placed.item.item->header));
            }
            painter.save();
            painter.setPen(pal.color(QPalette::Mid));
            // A group without a header text gets neither line, so the columns under it look
            // ungrouped.
            if (placed.item.item->isGroup && placed.item.item->header) {
                painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
            }
            if (!placed.item.item->isGroup || placed.item.item->header) {
                painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
            }
            painter.restore();
        }
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(0, header - 1, right, header - 1);
    }

    const int rows = m_model ? m_model->rowCount() : 0;
    const bool focused = hasFocus();
    for (int row = 1; row <= rows; ++row) {
        const int top = header + (row - 1) * entryHeight();
        // Rows starting below the viewport end the loop; one that is partly visible is still
        // painted.
        if (top >= viewport()->height()) {
            break;
        }
        const bool highlighted = row == m_highlighted;
        const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
        if (highlighted) {
            painter.fillRect(QRect(0, top, right, entryHeight()), pal.color(group, QPalette::Highlight));
        }
        for (const Placed& placed : m_placed) {
            const FormatItem& item = *placed.item.item;
            const QRect cell(placed.x, top + placed.item.line * line, placed.width, placed.item.lines * line);
            if (!item.isGroup) {
                painter.setPen(pal.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text));
                drawAligned(painter, cell, item.data, cellText(row, item.column));
            }
            if (item.rightBorder) {
                painter.setPen(pal.color(QPalette::Midlight));
                painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            }
        }
    }
}

// The order decides who gets a key: armed keys first, then the scroll keys with or without
// modifiers, then printable characters without Ctrl or Alt. So arming a scroll key makes it an
// AlertKey and it no longer scrolls.
void ListBox::keyPressEvent(QKeyEvent* event) {
    const int code = QtKeys::codeOf(*event);
    if (code != 0 && isAlertKey(code)) {
        report({ListAction::AlertKey, code, 0, 0});
        event->accept();
        return;
    }
    const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    std::optional<ListAction> action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = ListAction::ScrollUp;
        break;
    case Qt::Key_Down:
        action = ListAction::ScrollDown;
        break;
    case Qt::Key_PageUp:
        action = ListAction::PageUp;
        break;
    case Qt::Key_PageDown:
        action = ListAction::PageDown;
        break;
    case Qt::Key_Home:
        action = ListAction::ScrollTop;
        break;
    case Qt::Key_End:
        action = ListAction::ScrollBottom;
        break;
    default:
        break;
    }
    if (action) {
        report({*action, code, 0, 0});
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!ctrlOrAlt && !text.isEmpty() && text.at(0).isPrint()) {
        const QList<uint> characters = text.toUcs4();
        // This report carries the typed character besides the key code; an armed key is reported
        // with 0 there, even if it would type one.
        report({ListAction::AlertKey, code, static_cast<char32_t>(characters.value(0)), 0});
        event->accept();
        return;
    }
    // Enter, Escape and Tab belong to the window (default button, cancel, focus); the scroll
    // area's own keys would move its bars behind the list's back.
    event->ignore();
}

// Gives the id of the resizable item whose right edge is within 3 pixels, so an edge at 100
// answers from 97 to 103, or -1. Borders can be picked up in the header only, not among the rows.
int ListBox::borderAt(const QPoint& viewportPos) const {
    if (viewportPos.y() >= headerHeight()) {
        return -1;
    }
    const int x = viewportPos.x() + horizontalScrollBar()->value();
    int candidate = -1;
    for (const Placed& placed : m_placed) {
        if (!placed.item.item->resizable) {
            continue;
        }
        const int edge = placed.x + placed.width;
        if (std::abs(x - edge) > borderGrip) {
            continue;
        }
        // Where a group and its last column share an edge, the header row under the mouse decides.
        const QRect rect = headerRect(placed);
        if (viewportPos.y() >= rect.top() && viewportPos.y() <= rect.bottom()) {
            return placed.item.item->id;
        }
        // The first edge in reach is kept in case no item's own header area is under the mouse.
        if (candidate < 0) {
            candidate = placed.item.item->id;
        }
    }
    return candidate;
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        // This has to come before the header test below, which ends the handling of clicks where
        // the borders are. Picking up a border reports nothing.
        const int border = borderAt(pos);
        if (border >= 0) {
            m_resizing = border;
            m_resizeStartX = pos.x();
            // Starts from the width as laid out, in dialog units, so a column widened to fit its
            // contents does not jump back to its format's width when the drag begins.
            m_resizeStartWidth = itemWidth(border);
            return;
        }
    }
    if (pos.y() < headerHeight()) {
        return;
    }
    const int row = rowAt(pos);
    if (event->button() == Qt::LeftButton) {
        if (row > 0) {
            // The highlight moves first, so an owner that asks for highlightedRow() during the
            // report gets the row clicked.
            setHighlightedRow(row);
            report({ListAction::NewSelection, KeyCode::MouseLeft, 0, 0});
        }
    } else if (event->button() == Qt::RightButton) {
        // Reported on an empty list too: its context menu still offers Insert.
        if (row > 0) {
            setHighlightedRow(row);
        }
        report({ListAction::NewSelection, KeyCode::MouseRight, 0, 0});
    }
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (const int border = borderAt(pos); event->button() == Qt::LeftButton && border >= 0) {
        // a double click on a border gives the column back the width that fits it
        m_widthOverrides.erase(border);
        saveWidths();
        relayout();
        return;
    }
    if (event->button() != Qt::LeftButton || pos.y() < headerHeight()) {
        // Qt sends the second of two quick presses as a double click, so other buttons and the
        // header are handled as a plain press and no click is lost.
        mousePressEvent(event);
        return;
    }
    const int row = rowAt(pos);
    if (row == 0) {
        return;
    }
    setHighlightedRow(row);
    // The first press has already reported a selection. An owner that armed the double click now
    // gets it as a key of its own, any other sees a second selection.
    if (isAlertKey(KeyCode::MouseLeftDouble)) {
        report({ListAction::AlertKey, KeyCode::MouseLeftDouble, 0, 0});
    } else {
        report({ListAction::NewSelection, KeyCode::MouseLeft, 0, 0});
    }
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_resizing >= 0) {
        const double delta = m_units.fromPixelsX(pos.x() - m_resizeStartX);
        // Counted from where the drag began and not from the last move, so rounding does not add
        // up. From 40 units, 15 pixels to the right at 1.5 pixels a unit gives 50. A column cannot
        // be dragged below 1 unit, so its border can still be found.
        m_widthOverrides[m_resizing] = std::max(1, static_cast<int>(std::lround(m_resizeStartWidth + delta)));
        relayout();
        return;
    }
    if (borderAt(pos) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void ListBox::mouseReleaseEvent(QMouseEvent* /*event*/) {
    // Ends the drag and tells whether there was one, so widths are stored once at its end and not
    // on each move.
    if (std::exchange(m_resizing, -1) >= 0) {
        saveWidths();
    }
}

// Fine wheels and touchpads send less than a notch at a time, so the rest is kept: three turns of
// 50 make 150, which reports one ScrollUp and leaves 30. A large turn reports several events.
void ListBox::handleWheelDelta(int deltaY) {
    m_wheelRemainder += deltaY;
    while (m_wheelRemainder >= wheelNotch) {
        m_wheelRemainder -= wheelNotch;
        report({ListAction::ScrollUp, 0, 0, 0});
    }
    while (m_wheelRemainder <= -wheelNotch) {
        m_wheelRemainder += wheelNotch;
        report({ListAction::ScrollDown, 0, 0, 0});
    }
}

void ListBox::wheelEvent(QWheelEvent* event) {
    // The base class is not called, as it would pass the turn on to the scroll bars.
    handleWheelDelta(event->angleDelta().y());
    event->accept();
}

bool ListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        handleWheelDelta(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // True keeps the event from the bar, which would otherwise move its own thumb.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ListBox::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Loads once per format; later shows keep the widths already held.
    if (!m_widthsLoaded) {
        loadWidths(); // by now the list is inside its window, which names it
        relayout();
    }
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The sideways range and page step depend on the viewport's width.
    relayout();
}

void ListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
    }
}

void ListBox::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Only the horizontal bar scrolls content; the rows are the owner's.
    viewport()->update();
}

// While actionTriggered is being sent, the bar has moved its slider position but not yet its
// value, which it takes from that position afterwards. Putting the position back at this moment
// therefore cancels the bar's own step.
void ListBox::restoreThumb() {
    verticalScrollBar()->setSliderPosition(std::clamp(m_thumb, 0, thumbRange));
}

void ListBox::onScrollAction(int action) {
    std::optional<ListAction> reported;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        reported = ListAction::ScrollUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        reported = ListAction::ScrollDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        reported = ListAction::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        reported = ListAction::PageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        reported = ListAction::ScrollTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        reported = ListAction::ScrollBottom;
        break;
    default:
        break; // a drag is reported on release
    }
    // An action that is not translated while the thumb is held belongs to the drag; restoring now
    // would pull the thumb from under the mouse.
    if (verticalScrollBar()->isSliderDown() && !reported) {
        return;
    }
    restoreThumb();
    if (reported) {
        report({*reported, 0, 0, 0});
    }
}

void ListBox::onSliderReleased() {
    // Read before restoreThumb() overwrites it. The thumb then goes back to its old place, and
    // stays there unless the owner answers the drag with setThumb().
    const int dropped = verticalScrollBar()->sliderPosition();
    restoreThumb();
    report({ListAction::ScrollDrag, 0, 0, dropped});
}

} // namespace fund::ui

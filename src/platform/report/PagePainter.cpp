/*
 * Draws one page's display list into a target rectangle of any painter, fitted by a single scale.
 * Fonts and coordinates are both prepared in the same fine units, and the painter's transform
 * alone depends on the device, so a page keeps its proportions on each of them.
 */
#include "platform/report/PagePainter.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace fund::report {

namespace {

// Painting happens in hundredths of a millimetre so that text sizes stay exact at
// every scale; the painter's transform takes them to device pixels.
constexpr double unitsPerMm = 100.0;
// Scales with the page like everything else; it becomes 20 painting units.
constexpr double lineWidthMm = 0.2;

} // namespace

// The substitution table is shared by the whole process, so it is filled once however many pages
// are painted.
void installFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList serving{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        QFont::insertSubstitutions(QStringLiteral("Arial"), serving);
        QFont::insertSubstitutions(QStringLiteral("Arial Cyr"), serving);
    });
}

QFont qtFont(const Font& font, double pixelsPerMm) {
    QFont q(QString::fromUtf8(font.face));
    q.setStyleHint(QFont::SansSerif);
    q.setHintingPreference(QFont::PreferNoHinting);
    // Points become pixels through millimetres: 12 pt at 100 pixels per mm is 423.3, rounded to
    // 423. The floor of 1 is there because Qt rejects a pixel size of zero.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size * 25.4 / 72.0 * pixelsPerMm))));
    q.setBold(font.bold);
    return q;
}

double paintPage(QPainter& painter, const Page& page, const QRectF& target) {
    installFontSubstitutes();
    // Device pixels per millimetre. The smaller ratio wins, so the whole extent fits: a 210 wide
    // target for a 220 wide extent gives at most 0.95.
    const double scale = std::min(target.width() / page.extentWidth(), target.height() / page.extentHeight());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Moved before scaling, because the target's corner is in device pixels.
    painter.translate(target.topLeft());
    painter.scale(scale / unitsPerMm, scale / unitsPerMm);

    QPen pen(Qt::black);
    pen.setWidthF(lineWidthMm * unitsPerMm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Built in the order of the page's table, so an item's font index works here unchanged.
    std::vector<QFont> fonts;
    fonts.reserve(page.fonts.size());
    for (const Font& font : page.fonts) {
        fonts.push_back(qtFont(font, unitsPerMm));
    }
    for (const PageItem& item : page.items) {
        const double x = item.x * unitsPerMm;
        const double y = item.y * unitsPerMm;
        const double w = item.width * unitsPerMm;
        const double h = item.height * unitsPerMm;
        switch (item.kind) {
        case ItemKind::Line:
            // Width and height are offsets to the end point: 0 by 30 draws a vertical line.
            painter.drawLine(QPointF(x, y), QPointF(x + w, y + h));
            break;
        case ItemKind::Box:
            painter.drawRect(QRectF(x, y, w, h));
            break;
        case ItemKind::Text: {
            painter.setFont(fonts[item.font]);
            int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            QRectF box(x, y, w, h);
            if (item.width == 0) {
                // natural width: as wide as the text needs
                flags |= Qt::AlignLeft | Qt::TextDontClip;
                // The box only anchors the left edge; unclipped text runs on past it.
                box.setWidth(1);
            } else {
                flags |= item.centred ? Qt::AlignHCenter : Qt::AlignLeft;
            }
            painter.drawText(box, flags | Qt::TextDontClip, QString::fromUtf8(item.text));
            break;
        }
        }
    }
    painter.restore();
    // Lets the caller convert between page millimetres and device pixels.
    return scale;
}

} // namespace fund::report

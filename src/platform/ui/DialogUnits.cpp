/*
 * Turns a font into two factors, pixels per horizontal and per vertical unit, then multiplies or
 * divides by them. Pixel results are rounded to whole numbers; the way back keeps its fraction.
 */
#include "platform/ui/DialogUnits.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace fund::ui {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The average over the Latin letters, as dialog templates have always measured it.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double average = metrics.horizontalAdvance(letters) / static_cast<double>(letters.size());
    // Both factors stay above zero, so fromPixelsX and fromPixelsY can divide by them. Letters
    // averaging 7 pixels give 1.75, and 10 units then make 17.5, rounded to 18.
    m_x = average > 0 ? average / 4.0 : 1.0;
    m_y = metrics.height() > 0 ? metrics.height() / 8.0 : 1.0;
}

DialogUnits DialogUnits::of(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    // Without a widget the application's default font is measured.
    return DialogUnits(window ? window->font() : QFont());
}

int DialogUnits::toPixelsX(double units) const {
    return static_cast<int>(std::lround(units * m_x));
}

int DialogUnits::toPixelsY(double units) const {
    return static_cast<int>(std::lround(units * m_y));
}

double DialogUnits::fromPixelsX(int pixels) const {
    return pixels / m_x;
}

double DialogUnits::fromPixelsY(int pixels) const {
    return pixels / m_y;
}

QSize DialogUnits::toPixels(const QSize& units) const {
    return {toPixelsX(units.width()), toPixelsY(units.height())};
}

QRect DialogUnits::toPixels(const QRect& units) const {
    return {toPixelsX(units.x()), toPixelsY(units.y()), toPixelsX(units.width()), toPixelsY(units.height())};
}

} // namespace fund::ui

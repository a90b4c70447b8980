#pragma once

// Window layouts are measured in dialog units: a horizontal unit is a quarter of the font's
// average character width, a vertical one an eighth of its height.

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace fund::ui {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // The units of the window `widget` sits in.
    static DialogUnits of(const QWidget* widget);

    double pixelsPerUnitX() const { return m_x; }
    double pixelsPerUnitY() const { return m_y; }
    int toPixelsX(double units) const;
    int toPixelsY(double units) const;
    double fromPixelsX(int pixels) const;
    double fromPixelsY(int pixels) const;
    QSize toPixels(const QSize& units) const;
    QRect toPixels(const QRect& units) const;

private:
    double m_x = 1.0;
    double m_y = 1.0;
};

} // namespace fund::ui

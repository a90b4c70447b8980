#pragma once

// Paints a page display list with QPainter: on screen, on a printer or into a PDF. The
// page keeps its proportions and is scaled to fit the target whole.
//
// Fonts: the layouts name "Arial" and "Arial Cyr". Both are served by Liberation Sans,
// which has Arial's metrics and Cyrillic letters (Debian's fonts-liberation, installed by
// the project's scripts); a family substitution maps the names, so a machine that has
// Arial itself keeps using it.

#include "platform/report/Page.h"

#include <QFont>
#include <QRectF>

class QPainter;

namespace fund::report {

// Registers the font substitutions once per process; painting calls it.
void installFontSubstitutes();

// The Qt font of a layout font at `pixelsPerMm`.
QFont qtFont(const Font& font, double pixelsPerMm);

// Paints the page into `target` (painter coordinates), scaled to fit, top left aligned.
// Returns the scale used, in painter units per millimetre.
double paintPage(QPainter& painter, const Page& page, const QRectF& target);

} // namespace fund::report

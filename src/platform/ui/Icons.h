#pragma once

// The program's own pictures, rendered from its drawings at build time into the library's
// resources, so that neither Qt's logo nor a desktop theme that may lack them stands in.

#include <QIcon>

namespace fund::ui {

// The house on the fund's tile: the frame's and every window's icon.
QIcon programIcon();
// A printer: the print button's picture.
QIcon printerIcon();

} // namespace fund::ui

#pragma once

// Control labels the credit and district windows share with every list of the program.

#include "engines/BrowseWindow.h"

#include <QString>
#include <vector>

namespace fund::reference::labels {

inline QString select() {
    return QStringLiteral("SELECT:2");
}
inline QString insert() {
    return QStringLiteral("INSERT:3");
}
inline QString change() {
    return QStringLiteral("CHANGE:3");
}
inline QString remove() {
    return QStringLiteral("DELETE:3");
}
inline QString close() {
    return QStringLiteral("CLOSE");
}
inline QString help() {
    return QStringLiteral("HELP");
}

// Select, Insert, Change, Delete and Close with the Russian captions of the fund's lists.
std::vector<engines::ListButtonDeclaration> russianListButtons();

} // namespace fund::reference::labels

#pragma once

// The rows a list box shows: either display text ready to paint, or values that the list box
// shows through each column's picture.

#include "platform/picture/Picture.h"

#include <string>

namespace fund::ui {

class ListBoxModel {
public:
    virtual ~ListBoxModel() = default;

    virtual int rowCount() const = 0;
    // Display text of a cell; `row` from 1, `column` an index into FormatString::columns().
    // The default shows value() through `picture` (nullptr: the column has none).
    virtual std::string text(int row, int column, const picture::Picture* picture) const;
    // For models that leave the formatting to the list box; the default is an empty text.
    virtual picture::Value value(int row, int column) const;
};

} // namespace fund::ui

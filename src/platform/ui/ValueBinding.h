#pragma once

// How a control reaches the variable it shows: a record field, a global, a window value.

#include "platform/picture/Picture.h"

#include <functional>
#include <string>

namespace fund::ui {

struct ValueBinding {
    std::function<picture::Value()> read;
    // Stores a value the control accepted; returns an empty text when stored, else why the
    // variable refuses it (a number with more integer digits than the field holds).
    std::function<std::string(const picture::Value&)> write;
};

} // namespace fund::ui

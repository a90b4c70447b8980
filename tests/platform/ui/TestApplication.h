#pragma once

class QApplication;

namespace fund::ui::testing {

// The one application of the test program, made on first use.
QApplication& app();

} // namespace fund::ui::testing

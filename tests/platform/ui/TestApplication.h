#pragma once

class QApplication;

namespace fund::ui {

// The one application of the test program; it exists before the first test starts.
QApplication& testApp();

} // namespace fund::ui

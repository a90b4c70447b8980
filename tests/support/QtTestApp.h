#pragma once

// The one QApplication of a test program: made before the first test and taken down in
// the test environment's tear-down, before static destruction (where Qt cannot end cleanly).

class QApplication;

namespace fund::testing {

QApplication& qtApp();

} // namespace fund::testing

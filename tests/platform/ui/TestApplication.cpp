/*
 * Hands out the application that the test helper qtApp provides.
 */
#include "TestApplication.h"

#include "QtTestApp.h"

namespace fund::ui {

QApplication& testApp() { return fund::testing::qtApp(); }

} // namespace fund::ui

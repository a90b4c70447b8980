#include "TestApplication.h"

#include <QApplication>

namespace fund::ui::testing {
namespace {

int argc = 1;
char name[] = "ui_tests";
char* argv[] = {name, nullptr};

} // namespace

QApplication& app() {
    static QApplication application(argc, argv);
    return application;
}

} // namespace fund::ui::testing

#include "TestApplication.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace fund::ui {
namespace {

int argc = 1;
char name[] = "ui_tests";
char* argv[] = {name, nullptr};

std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Fixtures own widgets as members, so the application is made before the first test; it
// goes before the process exits, while the Qt objects it owns can still be taken down.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { testApp(); }
    void TearDown() override { application().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QApplication& testApp() {
    if (!application()) {
        application() = std::make_unique<QApplication>(argc, argv);
    }
    return *application();
}

} // namespace fund::ui

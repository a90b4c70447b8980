/*
 * Keeps the QApplication in a function-local pointer that qtApp() fills on first use and the
 * registered test environment empties again.
 */
#include "QtTestApp.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace fund::testing {
namespace {

// QApplication keeps referring to argc and argv, so they must outlive it.
int argc = 1;
char name[] = "fund_tests";
char* argv[] = {name, nullptr};

std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> app;
    return app;
}

class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { qtApp(); }
    void TearDown() override { application().reset(); }
};

// GoogleTest owns the environment and deletes it.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QApplication& qtApp() {
    if (!application()) {
        application() = std::make_unique<QApplication>(argc, argv);
    }
    return *application();
}

} // namespace fund::testing

#include "chains/PlanningProgress.h"

#include "platform/ui/WindowModal.h"
#include "reports/ProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <exception>
#include <thread>

namespace fund::chains {
namespace {

// The planner cannot tell how far it is: the bar only shows that it works. Cancel stops it
// at once where it can be stopped; the solver's current step (a few tenths of a second at
// most on the largest programs) ends first, and the window says so meanwhile.
void describe(reports::ProgressWindow& window, PlanStop& stop) {
    window.setWindowTitle(QStringLiteral("Подбор цепочек"));
    window.userString()->setText(QStringLiteral("Составление плана цепочек…"));
    window.percentText()->clear();
    window.thermometer()->setRange(0, 0);
    QPushButton* cancel = window.cancelButton();
    cancel->setText(QStringLiteral("Отмена"));
    QObject::connect(cancel, &QPushButton::clicked, &window, [&window, &stop, cancel] {
        stop.request();
        cancel->setEnabled(false);
        window.userString()->setText(QStringLiteral("Составление прерывается…"));
    });
}

} // namespace

PlannedMoves PlanWithProgress(QWidget* caller, const PlanInput& input, const Limits& limits) {
    reports::ProgressWindow window;
    PlanStop stop;
    describe(window, stop);
    PlannedMoves planned;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            planned = PlanMoves(input, limits, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        // the window outlives the worker: it is joined before the window goes
        QMetaObject::invokeMethod(&window, [&window] { window.accept(); }, Qt::QueuedConnection);
    });
    const bool finished = ui::WindowModal::exec(window, caller) == QDialog::Accepted;
    if (!finished) {
        stop.request(); // closed otherwise (Escape, the program closing): the run stops too
    }
    worker.join();
    if (!finished) {
        throw PlanningCancelled();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // a plan finished just as Cancel was pressed is not stored either: the operator asked for none
    stop.check();
    return planned;
}

} // namespace fund::chains

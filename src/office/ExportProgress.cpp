#include "office/ExportProgress.h"

#include "reports/ProgressWindow.h"
#include "reports/ReportRunner.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>

namespace fund::office {

ExportRun::State RunWithProgress(ExportRun& run, QWidget* parent) {
    if (run.state() != ExportRun::State::Running) {
        return run.state();
    }
    reports::ProgressWindow window(parent);
    window.setWindowTitle(QStringLiteral("Сохранение списка"));
    window.userString()->setText(QString::fromStdString(run.file().filename().string()));
    window.cancelButton()->setText(QStringLiteral("Отмена"));
    QObject::connect(window.cancelButton(), &QPushButton::clicked, &window, [&run, &window] {
        run.cancel();
        window.reject();
    });
    QTimer timer(&window);
    QObject::connect(&timer, &QTimer::timeout, &window, [&run, &window, &timer] {
        // rows for a slice of time, not a fixed count: Cancel is answered as soon on a busy machine
        const auto start = std::chrono::steady_clock::now();
        ExportRun::State state = ExportRun::State::Running;
        while (state == ExportRun::State::Running &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(reports::sliceMilliseconds)) {
            state = run.step(rowsPerStep);
        }
        if (state != ExportRun::State::Running) {
            timer.stop();
            window.accept();
            return;
        }
        window.showPercent(run.percent());
    });
    timer.start(0);
    window.exec();
    run.cancel(); // the window closed otherwise (Escape): a run still going ends here
    return run.state();
}

} // namespace fund::office

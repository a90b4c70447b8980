#include "reports/ReportRunner.h"

#include "messages/Messages.h"
#include "platform/i18n/Tr.h"
#include "platform/report/PageOutput.h"
#include "platform/report/PagePrinting.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Report.h"
#include "platform/report/SharedPrinter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowModal.h"
#include "reports/NamedFields.h"
#include "reports/ProgressWindow.h"
#include "reports/ReportPreview.h"
#include "reports/ReportView.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>

namespace fund::reports {

using messages::Message;

namespace {

// A print job the printer refused must not look like a printed report; the operator may
// choose another printer (or printing to a PDF file) at once and print again.
bool offerAnotherPrinter() {
    ui::MessageBoxDeclaration box;
    box.title = fund::text::Tr::tr("Print Error");
    box.icon = ui::Icon::Exclamation;
    box.buttons = ui::Yes | ui::No;
    box.defaultButton = ui::No;
    box.text =
        fund::text::Tr::tr("The report could not be printed: no printer is available or the printer refused "
                           "the job. Choose another printer (or printing to a PDF file) and print the report "
                           "again?");
    return ui::messageService().show(box) == ui::Yes;
}

// Prints on the printer of the printer setup. With none usable yet (nothing installed, or
// printing to a file without a name) the setup is offered first, so the first print on a
// fresh desktop asks instead of failing.
bool printReport(const std::vector<std::string>& names, const QString& title) {
    QPrinter& printer = report::sharedPrinter();
    // the job's name in the print queue, and the title of a PDF printed to a file
    printer.setDocName(title);
    printer.setCreator(report::documentCreator());
    if (!report::printerReady(printer) && !report::ChoosePrinter(ui::MessageOwnerScope::current())) {
        return false;
    }
    while (!report::printPages(printer, names)) {
        if (!offerAnotherPrinter() || !report::ChoosePrinter(ui::MessageOwnerScope::current())) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

RunObserver* runObserver = nullptr;

class ReportRunner {
public:
    ReportRunner(store::ThreadState& state, const ReportDefinition& definition)
        : m_state(state), m_definition(definition) {}

    void run();

private:
    bool readOnlyPrinted(driver::File& primary);
    void prime();
    void tick();
    int read();
    void finish(int response);

    store::ThreadState& m_state;
    const ReportDefinition& m_definition;
    int m_response = store::RequestCancelled;
    long long m_expected = 0;
    long long m_read = 0;
    int m_percent = 0;
    int m_thermometer = 0;
    int m_ticks = 0;
    bool m_finished = false;
    expr::Scope m_scope;
    std::optional<ReportView> m_view;
    std::optional<report::Report> m_report;
    report::PreviewQueue m_queue;
    ProgressWindow* m_window = nullptr;
    QTimer* m_timer = nullptr;
};

void ReportRunner::run() {
    m_state.CallRequest = 0;
    m_state.CallResponse = 0;
    const store::ProcedureFiles files(m_state, m_definition.procedure);

    // The filter sees NUMG as it was when the report started: another window setting it
    // during the run must not switch the client.
    m_scope = m_state.scope;
    m_scope.bind("NUMG", [numg = store::numg()] { return expr::Value(numg); });

    driver::File& primary = m_state.file(m_definition.primary);
    m_expected = m_definition.nextRow    ? m_definition.rowCount
                 : m_definition.countRecords ? primary.records()
                                             : filteredEstimate;
    m_view.emplace(m_state, m_definition, m_scope);

    ProgressWindow window;
    window.setWindowTitle(fund::i18n::Tr::tr("Generating Report"));
    window.userString()->clear();
    QTimer timer(&window);
    m_window = &window;
    m_timer = &timer;
    primary.sendCommand("QUICKSCAN=on");
    const bool partial = readOnlyPrinted(primary);

    QObject::connect(&timer, &QTimer::timeout, &window, [this] { tick(); });
    QObject::connect(window.cancelButton(), &QPushButton::clicked, &window,
                     [this] { finish(store::RequestCancelled); });
    QTimer::singleShot(0, &window, [this] { prime(); });
    if (runObserver != nullptr) {
        runObserver->opened(window);
    }
    // modal to the window that runs the report; the others go on
    ui::WindowModal::exec(window, ui::MessageOwnerScope::current());
    if (runObserver != nullptr) {
        runObserver->closing(window);
    }
    m_window = nullptr;
    m_timer = nullptr;

    primary.sendCommand("QUICKSCAN=off");
    if (partial) {
        primary.readFields({});
    }
    if (m_response == store::RequestCompleted && m_report) {
        m_report->endPage();
        ReportPreview(m_state, m_queue, QString::fromStdString(m_definition.layout.title));
        if (m_state.CallResponse == store::RequestCompleted) {
            m_report->setPrint(true);
        }
    }
    if (m_report) {
        const QString title = QString::fromStdString(m_definition.layout.title);
        m_report->close(
            [&title](const std::vector<std::string>& names) { return printReport(names, title); });
    }
    m_queue.clear();
    m_state.CallResponse = m_response;
}

// A list of many pages reads only the fields its pages print and its filter tests: a wide
// record then costs the run only those fields. True when set.
bool ReportRunner::readOnlyPrinted(driver::File& primary) {
    if (m_definition.nextRow || m_definition.joinVariants) {
        return false;
    }
    NamedFields named(m_state, m_definition.primary);
    named.addLayout(m_definition.layout);
    named.addExpression(m_definition.filter);
    named.addName(m_definition.keyEquals);
    const std::optional<std::vector<int>> fields = named.fields();
    if (!fields || fields->empty()) {
        return false;
    }
    primary.readFields(*fields);
    return m_state.error().ok();
}

// What the window does on opening: the view, the first row, the report.
void ReportRunner::prime() {
    if (!m_definition.nextRow && !m_view->open()) {
        messages::ShowWarning(m_state.error(), Message::ViewOpenError);
    }
    if (read() != 0) {
        finish(store::RequestCancelled);
        return;
    }
    m_report.emplace(m_definition.layout, m_scope);
    m_report->attach(m_queue);
    m_timer->start(0); // the next slice as soon as the window has answered its events
}

void ReportRunner::tick() {
    if (!m_report) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    do {
        ++m_ticks;
        for (int i = 0; i < batchSize; ++i) {
            m_report->printDetail();
            const int code = read();
            if (code != 0) {
                finish(code == driver::RecordNotAvailable ? store::RequestCompleted
                                                          : store::RequestCancelled);
                break;
            }
        }
        if (runObserver != nullptr && m_window != nullptr && m_window->isVisible()) {
            runObserver->ticked(*m_window, m_ticks);
        }
    } while (!m_finished &&
             std::chrono::steady_clock::now() - start < std::chrono::milliseconds(sliceMilliseconds));
}

// One row: 0 when read, 33 at the end, otherwise the error, already reported.
int ReportRunner::read() {
    const int code = !m_definition.nextRow ? m_view->next()
                     : m_definition.nextRow() ? 0
                                              : static_cast<int>(driver::RecordNotAvailable);
    if (code == driver::RecordNotAvailable) {
        return code;
    }
    if (code != 0) {
        if (m_timer != nullptr) {
            m_timer->stop(); // no further tick may read, and fail again, under the message's loop
        }
        messages::ShowWarning(m_state.error(), Message::RecordRetrievalError, m_definition.errorFile);
        return code;
    }
    ++m_read;
    if (m_percent < 100) {
        const long long expected = std::max<long long>(m_expected, 1);
        m_percent = static_cast<int>(std::min<long long>(m_read * 100 / expected, 100));
        if (m_percent != m_thermometer) {
            m_thermometer = m_percent;
            m_window->showPercent(m_thermometer);
        }
    }
    return 0;
}

// The window closes at the next turn of its event loop: between slices.
void ReportRunner::finish(int response) {
    m_response = response;
    m_finished = true;
    if (m_timer != nullptr) {
        m_timer->stop();
    }
    if (m_window != nullptr) {
        m_window->done(response == store::RequestCompleted ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace

void setRunObserver(RunObserver* observer) {
    runObserver = observer;
}

void RunReport(store::ThreadState& state, const ReportDefinition& definition) {
    ReportRunner runner(state, definition);
    runner.run();
}

} // namespace fund::reports

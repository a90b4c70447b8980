/*
 * Sets up the surroundings of the report tests: one Qt application, a store in a directory of the
 * test's own, and a shared printer that writes to a PDF file there. Tests add records through one
 * thread state, and a second state on the same directory is there for the run itself.
 * PreviewWatcher polls by timer for preview windows, dumps their pages and then gives the chosen
 * answer, so a call that waits on a preview can finish. ProgressRecorder listens to the progress
 * window and keeps its values for the test to read afterwards.
 */
#include "ReportFixture.h"

#include "platform/report/PageStore.h"
#include "platform/report/SharedPrinter.h"
#include "reports/PreviewWindow.h"
#include "reports/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>

// Fontconfig keeps its caches until the process ends; they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name and skips leaks whose stack matches the
    // pattern.
    return "leak:libfontconfig\n";
}

namespace fund::testing {

void ensureApplication() {
    // A platform chosen from outside wins. The variable must be set before the application is
    // built, which is when Qt reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "reports_tests";
    static char* argv[] = {name, nullptr};
    // never destroyed: Qt's own objects must not outlive it at exit
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

QStringList pdfPages(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(60000);
    // pdftotext ends each page with a form feed, so "Page 1\fPage 2\f" gives two entries and the
    // empty rest is dropped. If the tool can't be started, the list is empty.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

PreviewWatcher::PreviewWatcher() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

PreviewWatcher::~PreviewWatcher() = default;

std::string PreviewWatcher::allPages() const {
    std::string out;
    for (const std::string& page : m_pages) {
        out += page;
    }
    return out;
}

void PreviewWatcher::poll() {
    // Leaves before a window is marked, so it does not count as answered.
    if (m_answer == Answer::Nothing) {
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<reports::PreviewWindow*>(widget);
        if (window == nullptr || !window->isVisible() || window->property("answered").toBool()) {
            continue;
        }
        // Marked before anything else is done with it, because inspecting or answering can process
        // events and a new tick must not take the same window again.
        window->setProperty("answered", true);
        ++m_previews;
        // Holds the pages of the latest preview only, while the counter goes on over all of them.
        m_pages.clear();
        for (const std::string& name : window->pageNames()) {
            const auto page = report::findPage(name);
            m_pages.push_back(page ? report::dumpPage(*page) : std::string("missing page\n"));
        }
        if (inspect) {
            inspect(*window);
        }
        switch (m_answer) {
        case Answer::Exit:
            window->exitPreview();
            break;
        case Answer::Print:
            window->print();
            break;
        case Answer::CloseBox:
            window->close();
            break;
        case Answer::Nothing:
            break;
        }
        // One window a tick. The answer may have destroyed widgets that the list still points to,
        // so the loop must not go on.
        return;
    }
}

ReportTest::ReportTest() {
    writer = std::make_unique<store::ThreadState>(dir.path());
    writerFiles = std::make_unique<store::ProcedureFiles>(*writer, store::allFiles);
    state = std::make_unique<store::ThreadState>(dir.path());
    QPrinter& printer = report::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer is shared, so each test points it at its own file.
    printer.setOutputFileName(printedFile());
}

ReportTest::~ReportTest() = default;

QString ReportTest::printedFile() const {
    return QString::fromStdString((dir.path() / "printed.pdf").string());
}

void ReportTest::addClient(int num, const std::function<void(store::Base&)>& fill) {
    store::Base& b = writer->BAS;
    // The record buffer is reused between calls, and values from the last client would stay in it.
    // The filler runs after the number is set, so it can override that too.
    b.clear();
    b.NUM = num;
    if (fill) {
        fill(b);
    }
    writer->file(store::FileId::Base).add();
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(writer->error().code, 0) << writer->error().text;
}

void ReportTest::addPair(int n, int num1, int num2, const std::function<void(store::Podbor&)>& fill) {
    store::Podbor& p = writer->POD;
    p.clear();
    p.N = n;
    p.NUM1 = num1;
    p.NUM2 = num2;
    if (fill) {
        fill(p);
    }
    writer->file(store::FileId::Podbor).add();
    ASSERT_EQ(writer->error().code, 0) << writer->error().text;
}

void ReportTest::addVariant(int num, const char* building, const char* address, int price) {
    store::Variant& v = writer->VAR;
    v.clear();
    v.NUM = num;
    v.NASVANIE.setUtf8(building);
    v.ADRES.setUtf8(address);
    v.CENAM2 = price;
    writer->file(store::FileId::Variant).add();
    ASSERT_EQ(writer->error().code, 0) << writer->error().text;
}

ProgressRecorder::ProgressRecorder() {
    reports::setRunObserver(this);
}

ProgressRecorder::~ProgressRecorder() {
    // Takes the pointer back so that no later run calls a recorder that is gone.
    reports::setRunObserver(nullptr);
}

void ProgressRecorder::opened(reports::ProgressWindow& window) {
    wasOpened = true;
    title = window.windowTitle();
    if (onOpened) {
        onOpened(window);
    }
}

void ProgressRecorder::ticked(reports::ProgressWindow& window, int tick) {
    // Keeps the number of the last tick, stored before the callback so that the callback already
    // sees it.
    ticks = tick;
    if (onTick) {
        onTick(window, tick);
    }
}

void ProgressRecorder::closing(reports::ProgressWindow& window) {
    // Copied now because the window is on its way out and the test reads these after the run.
    redraws = window.redraws();
    thermometer = window.thermometer()->value();
    percentText = window.percentText()->text();
}

} // namespace fund::testing

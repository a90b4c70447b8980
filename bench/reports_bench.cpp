// The queue list over 10,000 and 100,000 clients: how many pages a second the report
// makes (the rows read through its view and printed as detail bands, as each timer tick
// of a run does, without the ticks' waits), and how far the process's peak memory grows
// beyond the page images it stores. Goal: that overhead stays flat as the pages grow, so
// memory follows the stored pages and nothing else.

#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportView.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace fund;

// Kilobytes of the process's resident peak, from /proc (0 where there is none).
long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Starts a new peak from the present resident size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What a stored page holds on the heap.
std::size_t pageBytes(const report::Page& page) {
    std::size_t bytes = sizeof(report::Page) + page.fonts.capacity() * sizeof(report::Font) +
                        page.items.capacity() * sizeof(report::PageItem);
    for (const report::Font& font : page.fonts) {
        bytes += font.face.capacity() > 15 ? font.face.capacity() + 1 : 0;
    }
    for (const report::PageItem& item : page.items) {
        bytes += item.text.capacity() > 15 ? item.text.capacity() + 1 : 0;
    }
    return bytes;
}

// A working directory with `clients` clients in the queue, made once per size.
class QueueFile {
public:
    explicit QueueFile(int clients) {
        m_dir = std::filesystem::temp_directory_path() / ("fund-reports-bench-" + std::to_string(clients));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        store::ThreadState writer(m_dir);
        const store::ProcedureFiles files(writer, store::Procedure::ReportQueue);
        driver::File& base = writer.file(store::FileId::Base);
        driver::File* const list[] = {&base};
        writer.connection().beginTransaction(list, 10);
        for (int num = 1; num <= clients; ++num) {
            store::Base& b = writer.BAS;
            b.clear();
            b.NUM = num;
            b.NOM.setUtf8("Клиентов" + std::to_string(num % 977));
            b.PRENOM.setUtf8("Иван");
            b.PAPA.setUtf8("Петрович");
            b.NUMK.setUtf8("Д-" + std::to_string(num));
            b.DATA = dates::Date::fromDayNumber(80000 + num % 3000);
            b.KREDIT = 50000 + (num * 7919) % 200000;
            b.SKREDIT = 6 + num % 30;
            b.SOCIAL = static_cast<store::Byte>(1 + num % 2);
            b.KOLKOM = static_cast<store::Byte>(1 + num % 4);
            b.ETAG = static_cast<store::Byte>(1 + num % 9);
            b.REGION.setUtf8("Центральный");
            b.PLOB = numbers::Decimal::fromUnits(4000 + num % 5000, 2);
            b.CENAM2 = 700 + num % 300;
            b.SUM1 = 10000 + num % 5000;
            base.add();
        }
        writer.connection().commit();
    }
    ~QueueFile() { std::filesystem::remove_all(m_dir); }
    QueueFile(const QueueFile&) = delete;
    QueueFile& operator=(const QueueFile&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

const QueueFile& queueFile(int clients) {
    static std::map<int, std::unique_ptr<QueueFile>> files;
    auto& file = files[clients];
    if (!file) {
        file = std::make_unique<QueueFile>(clients);
    }
    return *file;
}

void BM_QueueListPages(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const QueueFile& file = queueFile(clients);
    const reports::ReportDefinition definition = reports::queueReport();
    double pages = 0;
    double seconds = 0;
    double storedMb = 0;
    double growthMb = 0;
    for (auto _ : state) {
        store::ThreadState thread(file.dir());
        const store::ProcedureFiles files(thread, definition.procedure);
        thread.file(definition.primary).sendCommand("QUICKSCAN=on");
        resetPeak();
        const long before = residentKb();
        const auto start = std::chrono::steady_clock::now();

        report::PreviewQueue queue;
        reports::ReportView view(thread, definition, thread.scope);
        view.open();
        report::Report report(definition.layout, thread.scope);
        report.attach(queue);
        while (view.next() == 0) {
            report.printDetail();
        }
        report.endPage();

        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t bytes = 0;
        for (const report::PreviewEntry& entry : queue) {
            bytes += pageBytes(*report::findPage(entry.PRINTPREVIEWIMAGE));
        }
        pages = static_cast<double>(queue.size());
        storedMb = static_cast<double>(bytes) / (1024.0 * 1024.0);
        growthMb = static_cast<double>(peakKb() - before) / 1024.0;
        report.close();
        thread.file(definition.primary).sendCommand("QUICKSCAN=off");
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = pages / seconds;
    state.counters["stored_MiB"] = storedMb;
    state.counters["peak_growth_MiB"] = growthMb;
    // peak growth beyond the stored images, per 1,000 pages
    state.counters["overhead_MiB_per_1000_pages"] = (growthMb - storedMb) * 1000.0 / pages;
    std::printf(
        "queue list, %d clients: %.0f pages, %.0f pages/s, stored page images %.1f MiB, peak grew %.1f MiB "
        "(%.2f of the stored images)\n",
        clients, pages, pages / seconds, storedMb, growthMb, growthMb / storedMb);
}

BENCHMARK(BM_QueueListPages)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

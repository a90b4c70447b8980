#pragma once

// A report run for real to its preview, timed to its first page drawn and whole, with the
// memory it took; and the same rows from a raw source laid out into the same pages, the
// yardstick of the report benchmarks on either backend.

#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/text/Cp1251.h"
#include "reports/NamedFields.h"
#include "reports/PreviewWindow.h"
#include "reports/ReportDefinition.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fund::bench {

inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return 0;
}

// Starts a new peak from the present resident size.
inline void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers the preview once its first page is drawn, noting when that was.
class PreviewTimer {
public:
    PreviewTimer() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }
    std::chrono::steady_clock::time_point shownAt;
    int pages = 0;

private:
    void poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<reports::PreviewWindow*>(widget);
            if (window == nullptr || !window->isVisible() || window->property("timed").toBool()) {
                continue;
            }
            window->setProperty("timed", true);
            (void)window->grab(); // the pages shown, painted
            shownAt = std::chrono::steady_clock::now();
            pages = window->pageCount();
            window->exitPreview();
        }
    }
    QTimer m_timer;
};

struct RunFigures {
    double toPreview = 0;
    double whole = 0;
    double peakMb = 0;
    int pages = 0;
};

inline RunFigures runForReal(void (*report)(store::ThreadState&), const std::filesystem::path& dir) {
    store::ThreadState state(dir);
    PreviewTimer preview;
    resetPeak();
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    report(state);
    const auto end = std::chrono::steady_clock::now();
    RunFigures f;
    f.toPreview = std::chrono::duration<double>(preview.shownAt - start).count();
    f.whole = std::chrono::duration<double>(end - start).count();
    f.peakMb = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
    f.pages = preview.pages;
    return f;
}

// The row a raw source is on: each of the columns asked for, as UTF-8 text or a number (a
// decimal in its stored form).
struct RawColumns {
    std::function<std::string_view(int column)> text;
    std::function<double(int column)> number;
};

// Lays the rows `next` moves to (`row` reads them) out into the pages of `definition` through the record buffer of
// its primary file, as the report does; `select` first gets the quoted names of the columns
// the pages print, in the order `next` must give them. The pages made.
inline int layOutRows(const reports::ReportDefinition& definition, store::ThreadState& state,
                      const std::function<void(const std::string& columns, const std::string& table)>& select,
                      const std::function<bool()>& next, const RawColumns& row) {
    driver::RecordBuffer& buffer = state.file(definition.primary).buffer();
    const driver::FileDeclaration& declaration = state.file(definition.primary).declaration();
    reports::NamedFields named(state, definition.primary);
    named.addLayout(definition.layout);
    const std::vector<int> fields = named.fields().value_or(std::vector<int>{});
    std::string columns;
    for (const int f : fields) {
        columns += (f == fields.front() ? "\"" : ", \"") + declaration.fields[static_cast<std::size_t>(f)].label + "\"";
    }
    select(columns, declaration.label);
    report::PreviewQueue queue;
    report::Report layout(definition.layout, state.scope);
    layout.attach(queue);
    std::string cp1251;
    while (next()) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const int f = fields[c];
            const auto column = static_cast<int>(c);
            const driver::FieldDeclaration& field = declaration.fields[static_cast<std::size_t>(f)];
            if (field.type == driver::FieldType::Text) {
                text::toCp1251(row.text(column), cp1251);
                buffer.setText(f, cp1251);
            } else if (field.places > 0) {
                buffer.setNumber(f, std::llround(row.number(column) * std::pow(10.0, field.places)));
            } else {
                buffer.setNumber(f, static_cast<std::int64_t>(row.number(column)));
            }
        }
        layout.printDetail();
    }
    layout.endPage();
    const int pages = static_cast<int>(queue.size());
    layout.close();
    return pages;
}

} // namespace fund::bench

#pragma once

// Reports run for real on the offscreen platform: one thread state fills the data files
// as another window would, the report runs on a second one, a watcher answers the
// preview when it appears and keeps the text dumps of its pages, and the shared printer
// writes a PDF file.

#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "reports/ReportRunner.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fund::reports {
class PreviewWindow;
}

namespace fund::testing {

void ensureApplication();

// Text of every page of a PDF file, split at the page breaks (pdftotext -layout).
QStringList pdfPages(const QString& file);

// Answers every preview that opens while it is armed.
class PreviewWatcher {
public:
    enum class Answer { Exit, Print, CloseBox, Nothing };

    PreviewWatcher();
    ~PreviewWatcher();
    PreviewWatcher(const PreviewWatcher&) = delete;
    PreviewWatcher& operator=(const PreviewWatcher&) = delete;

    void arm(Answer answer) { m_answer = answer; }
    // Called with the open preview before it is answered.
    std::function<void(reports::PreviewWindow&)> inspect;

    int previews() const { return m_previews; }
    // Dumps of the pages of the last preview, one string per page.
    const std::vector<std::string>& pages() const { return m_pages; }
    std::string allPages() const;

private:
    void poll();

    QTimer m_timer;
    Answer m_answer = Answer::Exit;
    int m_previews = 0;
    std::vector<std::string> m_pages;
};

class ReportTest : public ::testing::Test {
protected:
    ReportTest();
    ~ReportTest() override;

    // A client with the given number; `fill` sets the rest of the record.
    void addClient(int num, const std::function<void(store::Base&)>& fill = {});
    void addPair(int n, int num1, int num2, const std::function<void(store::Podbor&)>& fill = {});
    void addVariant(int num, const char* building, const char* address, int price);

    // The file the shared printer writes to.
    QString printedFile() const;

    struct Application {
        Application() { ensureApplication(); }
    } application; // first: the timers below need it
    TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<store::ThreadState> writer;
    std::unique_ptr<store::ProcedureFiles> writerFiles;
    std::unique_ptr<store::ThreadState> state;
    PreviewWatcher preview;
};

// Records what the progress window showed.
class ProgressRecorder : public reports::RunObserver {
public:
    ProgressRecorder();
    ~ProgressRecorder() override;
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    void opened(reports::ProgressWindow& window) override;
    void ticked(reports::ProgressWindow& window, int tick) override;
    void closing(reports::ProgressWindow& window) override;

    std::function<void(reports::ProgressWindow&)> onOpened;
    std::function<void(reports::ProgressWindow&, int)> onTick;

    bool wasOpened = false;
    QString title;
    int ticks = 0;
    int redraws = 0;
    int thermometer = -1;
    QString percentText;
};

} // namespace fund::testing

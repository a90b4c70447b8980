// The run every report shares: what the progress window shows, when a preview appears,
// what is printed, and what is left in CallResponse.

#include "ReportFixture.h"
#include "platform/driver/FaultInjection.h"
#include "platform/report/PageStore.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/SharedPrinter.h"
#include "reports/ProgressWindow.h"
#include "reports/ReportDefinition.h"
#include "reports/Reports.h"
#include "store/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace fund::testing {
namespace {

// Two fillers and a progress recorder on top of the report fixture. The tests add known counts of
// records, so the expected percentages and page counts can be worked out from them. As a member of
// the derived class, the recorder is built after the fixture's application object and destroyed
// before it.
class RunnerTest : public ReportTest {
protected:
    // Clients that the queue order lists (a credit puts them in its key).
    void addQueue(int first, int count) {
        // Numbers run on from `first`, so addQueue(8, 2) adds clients 8 and 9. The number is part
        // of the name, which lets a test search the page dumps for one client.
        for (int num = first; num < first + count; ++num) {
            addClient(num, [num](store::Base& b) {
                b.KREDIT = 1000 * num;
                b.NOM.setUtf8("Клиент " + std::to_string(num));
            });
        }
    }

    // Pair n gets the name with n in it and the client numbers n and n + 100, so pair 3 joins 3
    // and 103. The page tests find a pair's place by that name.
    void addPairs(int count) {
        for (int n = 1; n <= count; ++n) {
            addPair(n, n, n + 100, [n](store::Podbor& p) { p.NOM1.setUtf8("Пара " + std::to_string(n)); });
        }
    }

    ProgressRecorder progress;
};

TEST_F(RunnerTest, AnEmptyFileEndsWithoutAPreviewAndWithoutAMessage) {
    // A request left over from the caller is set on purpose: the run must put CallRequest back to
    // 0 even when it ends with nothing to show.
    state->CallRequest = store::ChangeRecord;
    reports::ReportQueue(*state);
    EXPECT_TRUE(progress.wasOpened);
    EXPECT_EQ(progress.title, QStringLiteral("Generating Report"));
    EXPECT_EQ(progress.ticks, 0);
    EXPECT_EQ(preview.previews(), 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state->CallResponse, store::RequestCancelled);
    EXPECT_EQ(state->CallRequest, 0);
    // its files were opened for the run and closed after it
    EXPECT_EQ(state->openCount(store::FileId::Base), 0);
    EXPECT_FALSE(state->file(store::FileId::Base).isOpen());
}

// One record counted against 500 is 0.2 percent, shown as 0, so the bar does not move and there is
// no redraw. Measured against the 30 clients in the file, the same record would show as 3 percent.
TEST_F(RunnerTest, AContractForOneClientCountsOneOf500AndStaysAtZeroPercent) {
    addQueue(1, 30);
    store::setNumg(12);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportContract(*state);
    ASSERT_EQ(preview.previews(), 1);
    EXPECT_EQ(preview.pages().size(), 1u);
    // The page dumps put printed texts in quotes. Searching with both quotes matches the whole
    // name, so "Клиент 1" could not pass for "Клиент 12".
    EXPECT_NE(preview.pages()[0].find("\"Клиент 12\""), std::string::npos);
    EXPECT_EQ(progress.thermometer, 0);
    EXPECT_EQ(progress.percentText, QStringLiteral("0% Completed"));
    EXPECT_EQ(progress.redraws, 0);
    EXPECT_EQ(state->CallResponse, store::RequestCompleted);
    EXPECT_FALSE(QFileInfo::exists(printedFile()));
}

// The contract is found through the client-number key: a number no client has, or one
// past the last, ends silently like an empty file.
TEST_F(RunnerTest, AContractForANumberNoClientHasEndsWithoutAPreview) {
    addQueue(1, 5);
    addQueue(8, 2);
    // The file holds clients 1 to 5, 8 and 9. So 6 falls in the gap, 10 lies past the last and 0
    // before the first. A search for 6 that settled for the next higher number would print client
    // 8.
    for (int numg : {6, 10, 0}) {
        store::setNumg(numbers::Decimal(numg));
        preview.arm(PreviewWatcher::Answer::Exit);
        reports::ReportContract(*state);
        // The watcher's count runs on over the loop, so zero here covers this number and those
        // before it.
        EXPECT_EQ(preview.previews(), 0) << numg;
        EXPECT_EQ(state->CallResponse, store::RequestCancelled) << numg;
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(RunnerTest, MoreRecordsThanExpectedStopAtOneHundredPercent) {
    addQueue(1, 10);
    // another station adds clients after the report has taken its count
    progress.onOpened = [this](reports::ProgressWindow&) { addQueue(11, 5); };
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportQueue(*state);
    ASSERT_EQ(preview.previews(), 1);
    // Client 15 was added after the count was taken. Finding it shows that the run reads to the
    // end of the file and does not stop at the expected ten records.
    EXPECT_NE(preview.allPages().find("\"Клиент 15\""), std::string::npos);
    EXPECT_EQ(progress.thermometer, 100);
    EXPECT_EQ(progress.percentText, QStringLiteral("100% Completed"));
    // 10 %, 20 % ... 100 %, and nothing after
    EXPECT_EQ(progress.redraws, 10);
}

// The click comes inside the first tick, while records are still to be read. The run must stop
// there and drop the pages it has already made.
TEST_F(RunnerTest, CancelBetweenTwoTicksGivesNoPreviewAndPrintsNothing) {
    addQueue(1, 100);
    // Taken before the run, because the check afterwards compares counts and does not assume that
    // the page store starts out empty.
    const std::size_t storedBefore = report::storedPageCount();
    progress.onTick = [](reports::ProgressWindow& window, int tick) {
        if (tick == 1) {
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        }
    };
    // Armed with Print and not Exit, so a preview that opened despite the cancel would also leave
    // a printed file and fail the check below.
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportQueue(*state);
    // A second tick would mean that the run went on reading after the click.
    EXPECT_EQ(progress.ticks, 1);
    EXPECT_EQ(progress.percentText, QStringLiteral(" 26% Completed")); // the first row and one batch
    EXPECT_EQ(preview.previews(), 0);
    EXPECT_FALSE(QFileInfo::exists(printedFile()));
    EXPECT_EQ(report::storedPageCount(), storedBefore);
    EXPECT_EQ(state->CallResponse, store::RequestCancelled);
    EXPECT_EQ(state->openCount(store::FileId::Base), 0);
}

// A list reads only the fields it prints; a window that has the file open goes on reading
// whole records after it, and can rewrite them.
TEST_F(RunnerTest, AListReadInPartLeavesTheWindowsFileReadingWholeRecords) {
    addQueue(1, 40);
    // Opens the file on the same thread state the report uses, and keeps it open past the run. The
    // report therefore shares the file with this window.
    const store::ProcedureFiles windowFiles(*state, store::Procedure::BrowseBase);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportQueue(*state);
    ASSERT_EQ(preview.previews(), 1);
    EXPECT_NE(preview.allPages().find("\"Клиент 40\""), std::string::npos);

    // The get finds the record by the NUM set in the cleared buffer, and the rewrite then stores
    // that buffer. Reading first keeps the client's other fields, since only VYDAN is changed in
    // between. This happens after the report, so the new text cannot have been read during the
    // run.
    writer->BAS.clear();
    writer->BAS.NUM = 7;
    driver::File& written = writer->file(store::FileId::Base);
    written.get(store::Base::NUM_KEY);
    writer->BAS.VYDAN.setUtf8("УВД Советского района"); // a field no list prints
    written.rewrite();
    ASSERT_TRUE(writer->error().ok()) << writer->error().text;

    driver::File& file = state->file(store::FileId::Base);
    // Clearing the buffer means the VYDAN checked below can only have come from this get, and not
    // from an earlier read.
    state->BAS.clear();
    state->BAS.NUM = 7;
    file.get(store::Base::NUM_KEY);
    ASSERT_TRUE(state->error().ok()) << state->error().text;
    EXPECT_EQ(state->BAS.VYDAN.utf8(), "УВД Советского района");
    state->BAS.PASE.setUtf8("AB 123456");
    file.rewrite();
    EXPECT_TRUE(state->error().ok()) << state->error().text;
}

// Four pairs fit on a page, so nine pairs make three pages: 1 to 4, 5 to 8 and 9.
TEST_F(RunnerTest, PrintChosenInThePreviewPrintsEveryPageOnceInOrder) {
    addPairs(9);
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    ASSERT_EQ(preview.previews(), 1);
    EXPECT_EQ(state->CallResponse, store::RequestCompleted);
    const QStringList pages = pdfPages(printedFile());
    ASSERT_EQ(pages.size(), 3);
    // printed on sheets turned for the layout, the printer setup left as the user chose it
    QProcess info;
    // The finished PDF is checked with the external pdfinfo tool, which is given up to 30 seconds.
    // Its output supplies the page size, title and creator tested below.
    info.start(QStringLiteral("pdfinfo"), {printedFile()});
    info.waitForFinished(30000);
    const QString infoText = QString::fromUtf8(info.readAll());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(infoText);
    // the document names itself and the program that made it
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Title:\\s+Список пар клиентов\n"))));
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Creator:\\s+Жилищный фонд"))));
    ASSERT_TRUE(size.hasMatch());
    // Wider than high means a landscape sheet. The next check wants the shared printer still in
    // portrait, so the turn must apply to the job and not stay in the user's setup.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    EXPECT_EQ(report::sharedPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Список пар клиентов")));
        // Page i starts with pair 4i + 1, which gives 1, 5 and 9. The next line makes sure that
        // the first pair of the following page, 4i + 5, has not slipped onto this one.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Пара ") + QString::number(4 * i + 1)));
        EXPECT_FALSE(pages[i].contains(QStringLiteral("Пара ") + QString::number(4 * i + 5)));
    }
}

// Five pairs fill one page and put one pair on a second. Both runs use the same thread state, so a
// counter kept between runs would number the second run's pages 3 and 4.
TEST_F(RunnerTest, ThePageCounterRestartsAtOneOnEveryRun) {
    addPairs(5);
    preview.arm(PreviewWatcher::Answer::Exit);
    for (int run = 0; run < 2; ++run) {
        reports::ReportPodbor(*state);
        ASSERT_EQ(preview.pages().size(), 2u);
        EXPECT_NE(preview.pages()[0].find("\"Стр    1\""), std::string::npos) << run;
        EXPECT_NE(preview.pages()[1].find("\"Стр    2\""), std::string::npos) << run;
    }
    EXPECT_EQ(preview.previews(), 2);
}

TEST_F(RunnerTest, AReadErrorShowsTheRetrievalErrorAndDiscardsThePages) {
    addPairs(60);
    const std::size_t storedBefore = report::storedPageCount();
    // The fault is set for the fortieth Next among sixty records, so the run breaks off in the
    // middle and not on its first read.
    driver::injectFault(state->connection(), driver::Operation::Next, 40, driver::FileSystemError);
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    EXPECT_EQ(preview.previews(), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Record Retrieval Error");
    EXPECT_NE(messages.shown()[0].text.find("from the Podbor file"), std::string::npos);
    EXPECT_EQ(state->CallResponse, store::RequestCancelled);
    EXPECT_EQ(report::storedPageCount(), storedBefore);
    EXPECT_FALSE(QFileInfo::exists(printedFile()));
}

// A filter naming an unknown field is reported once and then dropped, and the report goes on
// without it. The contract gives each client a page, so three clients make three pages.
TEST_F(RunnerTest, AFilterThatCannotBeSetShowsTheViewErrorAndReadsEveryRecord) {
    addQueue(1, 3);
    reports::ReportDefinition definition = reports::contractReport();
    definition.filter = "BAS:nosuchfield=numg";
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::RunReport(*state, definition);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "View Open Error");
    ASSERT_EQ(preview.previews(), 1);
    EXPECT_EQ(preview.pages().size(), 3u);
}

// Stands in for the printer setup dialog: counts the calls and makes the printer a PDF file
// printer writing `file`, or declines like Cancel when `file` is empty.
class ChooserScript {
public:
    // The installed function holds a pointer to this object, so the object must stay where it is
    // while the chooser is set. That is why copying is deleted.
    explicit ChooserScript(QString file) : m_file(std::move(file)) {
        report::setPrinterChooser([this](QPrinter& printer) {
            ++calls;
            // Declining returns before the printer is touched, so its settings stay as the test
            // left them.
            if (m_file.isEmpty()) {
                return false;
            }
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_file);
            return true;
        });
    }
    // Puts back an empty chooser, since the installed one would otherwise point to a destroyed
    // object in later tests.
    ~ChooserScript() { report::setPrinterChooser({}); }
    ChooserScript(const ChooserScript&) = delete;
    ChooserScript& operator=(const ChooserScript&) = delete;
    int calls = 0;

private:
    QString m_file;
};

TEST_F(RunnerTest, WithNoPrinterUsableTheFirstPrintOffersThePrinterSetupAndPrintsOnTheChoice) {
    addPairs(2);
    // Two ways to have no usable printer: a native printer under a name that does not exist, then
    // just an empty output file name. The assertion below confirms each of them before the report
    // runs.
    for (const bool nativeWithoutPrinter : {true, false}) {
        QPrinter& printer = report::sharedPrinter();
        printer.setOutputFileName(QString());
        if (nativeWithoutPrinter) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QStringLiteral("no-such-printer"));
        }
        ASSERT_FALSE(report::printerReady(printer));
        // Removes the file printed in the first round, which would otherwise satisfy the page
        // check in the second.
        QFile::remove(printedFile());
        // Made anew in each round, so `calls` starts from zero and one call is expected each time.
        ChooserScript chooser(printedFile());
        preview.arm(PreviewWatcher::Answer::Print);
        reports::ReportPodbor(*state);
        EXPECT_EQ(chooser.calls, 1);
        EXPECT_EQ(pdfPages(printedFile()).size(), 1);
        EXPECT_TRUE(messages.shown().empty()) << "no error for a print that went through";
    }
}

TEST_F(RunnerTest, DecliningThePrinterSetupPrintsNothingAndReportsNothing) {
    addPairs(2);
    report::sharedPrinter().setOutputFileName(QString());
    // The braces matter: with round brackets, ChooserScript chooser(QString()) would declare a
    // function and install no chooser.
    ChooserScript chooser{QString()};
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(QFileInfo::exists(printedFile()));
}

TEST_F(RunnerTest, AfterAFailedJobChoosingAnotherPrinterPrintsTheSameReport) {
    addPairs(2);
    // The folder does not exist, so the file cannot be opened and the first job fails.
    report::sharedPrinter().setOutputFileName(
        QString::fromStdString((dir.path() / "no-such-folder" / "printed.pdf").string()));
    ChooserScript chooser(printedFile());
    // The answer is queued before the run, because the question comes up inside ReportPodbor,
    // which returns only when printing is over.
    messages.answer(ui::Yes); // choose another printer
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Print Error");
    EXPECT_EQ(chooser.calls, 1);
    // Two pairs fit on one page. The file holds the retried job, printed from the same run without
    // a second call of the report.
    EXPECT_EQ(pdfPages(printedFile()).size(), 1);
}

TEST_F(RunnerTest, APrintJobThePrinterRefusesIsReportedAndLeavesThePrinterUsable) {
    addPairs(2);
    report::sharedPrinter().setOutputFileName(
        QString::fromStdString((dir.path() / "no-such-folder" / "printed.pdf").string()));
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    // Stops the test here if nothing was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().title, "Print Error");

    // the printer setup can be changed again and the next job prints
    report::sharedPrinter().setOutputFileName(printedFile());
    // Reading the name back shows that the printer accepted the change after the refused job.
    EXPECT_EQ(report::sharedPrinter().outputFileName(), printedFile());
    preview.arm(PreviewWatcher::Answer::Print);
    reports::ReportPodbor(*state);
    EXPECT_EQ(pdfPages(printedFile()).size(), 1);
}

} // namespace
} // namespace fund::testing

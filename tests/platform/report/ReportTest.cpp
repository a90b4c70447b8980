/*
 * Exercises report output from layout to paper: a Report is built from a layout and a scope bound
 * to a Row, printDetail lays out one detail from the row's present values, and endPage finishes a
 * page that has details. Finished pages lie in a store shared by the whole process and are reached
 * by name through findPage until the report closes or discardPage drops them. The tests read them
 * back as text dumps, as PDF text or item by item. Tests that touch fonts, painting or printing
 * call ensureApp first, because Qt needs an application object for these. The last tests check
 * line wrapping and field parsing of paragraphs, with no report at all.
 */
#include "platform/report/Report.h"

#include "Golden.h"
#include "platform/report/Page.h"
#include "platform/report/PageOutput.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinting.h"
#include "platform/report/PageStore.h"
#include "platform/report/Paragraph.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

// Fontconfig keeps its caches until the process ends; they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() {
    // The leak sanitizer finds this function by its exact name, hence the C linkage; without it
    // the name would be mangled and the suppression ignored. In a build without the sanitizer
    // nothing calls it.
    return "leak:libfontconfig\n";
}

namespace fund::report {
namespace {

// The directory comes from a macro that the build must define as a string.
const std::filesystem::path goldenDir = FUND_REPORT_GOLDEN_DIR;

// The platform plugin is chosen while QApplication is constructed, so the variable has to be set
// before that; a value already in the environment is kept. Later calls find the static application
// and create nothing.
void ensureApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // are static and not locals of the first call.
    static int argc = 1;
    static char name[] = "report_tests";
    static char* argv[] = {name, nullptr};
    // never destroyed: Qt's own objects must not outlive it at exit
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A record of three values bound under names, as a thread's scope binds its buffers.
struct Row {
    text::FixedString<20> name;
    numbers::DecimalField<5, 2> area;
    numbers::DecimalField<7, 0> day;
};

// The scope refers to the row's fields and holds no copies: tests change the row after the Report
// is built, and the next printDetail shows the new values. The row must therefore outlive the
// report.
expr::Scope scopeOf(const Row& row) {
    expr::Scope scope;
    scope.bindField("T:NAME", row.name);
    scope.bindField("T:AREA", row.area);
    scope.bindField("T:DAY", row.day);
    return scope;
}

// Two details fit the body area; the footer counts pages.
ReportLayout twoPerPage() {
    ReportLayout layout;
    layout.name = "two";
    // The body is 60 high and a detail 30, so 60 / 30 = 2 details fill a page. Changing either
    // height changes the page counts that the tests below expect.
    layout.body = {20, 40, 170, 60};
    layout.header.rect = {20, 20, 170, 15};
    layout.header.controls = {Control::constant("Heading", {0, 0, 170, 5}, Font{"Arial Cyr", 12, true}, true),
                              Control::box({0, 6, 170, 8})};
    layout.detail.rect = {0, 0, 170, 30};
    layout.detail.controls = {Control::field("T:NAME", "@s20", {1, 2, 0, 0}, Font{"Arial Cyr", 10, false}),
                              Control::field("T:AREA", "@n6.2b", {60, 2, 20, 4}),
                              Control::field("T:DAY", "@d6.", {90, 2, 0, 4}), Control::line(0, 28, 170, 0)};
    layout.footer.rect = {20, 280, 170, 5};
    layout.footer.controls = {Control::pageCounter("pСтр <<<#p", {80, 1, 17, 3}, Font{"Arial", 8, false})};
    return layout;
}

// Each name must still be in the store, as findPage gives null for a discarded page and the result
// is dereferenced unchecked. Call it before the report closes.
std::string dumpAll(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += dumpPage(*findPage(name));
    }
    return out;
}

TEST(ReportTest, DetailsFlowOverPagesWithHeaderAndCounterOnEach) {
    Row row;
    const expr::Scope scope = scopeOf(row);
    Report report(twoPerPage(), scope);
    PreviewQueue queue;
    report.attach(queue);
    const struct {
        const char* name;
        int areaHundredths;
        int day;
    } rows[] = {{"Иванов", 4550, 80000},
                {"Петров", 0, 0},
                {"Сидоров", 100, 1},
                {"Орлов", 99999, 2994626},
                {"Ёжиков", 1, 73000}};
    // One Row serves all five details, overwritten before each printDetail. Units are hundredths
    // for the area, so 4550 is 45.50 and 99999 is 999.99, the most that five digits with two
    // places hold.
    for (const auto& r : rows) {
        row.name.setUtf8(r.name);
        row.area.setUnits(r.areaHundredths);
        row.day.setUnits(r.day);
        report.printDetail();
    }
    // Five details at two a page make pages of 2, 2 and 1; the last is only part full, and this
    // call finishes it.
    report.endPage();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(report.pageNumber(), 3);
    for (const PreviewEntry& entry : queue) {
        EXPECT_LE(entry.PRINTPREVIEWIMAGE.size(), 80u);
    }
    testing::expectGolden(goldenDir / "two-per-page.txt", dumpAll(report.pageNames()));
}

TEST(ReportTest, EndPageWithoutDetailsMakesNoPage) {
    Row row;
    Report report(twoPerPage(), scopeOf(row));
    report.endPage();
    EXPECT_TRUE(report.pageNames().empty());
    report.printDetail();
    report.endPage();
    // The page is already finished and no detail has followed, so a second call must not add an
    // empty one.
    report.endPage();
    EXPECT_EQ(report.pageNames().size(), 1u);
}

TEST(ReportTest, LayoutFaultsAreRefusedAtOpen) {
    Row row;
    ReportLayout unknownField = twoPerPage();
    unknownField.detail.controls.push_back(Control::field("T:NONE", "@n4", {}));
    EXPECT_THROW(Report(unknownField, scopeOf(row)), std::invalid_argument);
    ReportLayout badPicture = twoPerPage();
    badPicture.detail.controls.push_back(Control::field("T:AREA", "@q9", {}));
    EXPECT_THROW(Report(badPicture, scopeOf(row)), std::invalid_argument);
}

TEST(ReportTest, ClosingDiscardsTheStoredPages) {
    Row row;
    // The store is common to the process and may hold pages of other tests, so counts are taken
    // relative to this one.
    const std::size_t before = storedPageCount();
    {
        Report report(twoPerPage(), scopeOf(row));
        for (int i = 0; i < 5; ++i) {
            report.printDetail();
        }
        report.endPage();
        EXPECT_EQ(storedPageCount(), before + 3);
        EXPECT_TRUE(report.close());
        EXPECT_EQ(storedPageCount(), before);
    }
    {
        // This report is never closed: its destructor alone has to discard the page.
        Report abandoned(twoPerPage(), scopeOf(row));
        abandoned.printDetail();
        abandoned.endPage();
    }
    EXPECT_EQ(storedPageCount(), before);
}

// Pages are kept packed outside the process's memory: every item must come back exactly,
// also once far more pages than stay decoded have been stored, and after all were discarded.
TEST(ReportTest, StoredPagesComeBackExactlyWhateverHowManyAreStored) {
    // The page depends on n alone, so the expected page can be built again for the comparison
    // instead of being kept.
    auto pageNumbered = [](int n) {
        Page page;
        page.orientation = n % 2 == 0 ? Orientation::Landscape : Orientation::Portrait;
        page.sheetWidth = 210.5;
        page.fonts = {Font{}, Font{"Times New Roman Cyr", 12.5, true}};
        page.items.push_back(
            {ItemKind::Text, true, 1, 25.125F, 40.0F, 0, 5.5F, "Страница " + std::to_string(n)});
        page.items.push_back({ItemKind::Line, false, 0, 0, 297.0F, 180.0F, 0, ""});
        page.items.push_back({ItemKind::Box, false, 0, 1, 2, 3, 4, std::string(300, 'x')});
        // a row of a list: items that share their top, height and font with the one before,
        // or only some of them, or a measure that differs in its last bit or only in its sign
        for (int i = 0; i < 6; ++i) {
            // Items 0, 1 and 2 differ only in x and text; item 3 changes the centring, item 4 the
            // font and item 5 the height.
            page.items.push_back({ItemKind::Text, i == 3, static_cast<std::uint16_t>(i == 4 ? 1 : 0),
                                  20.5F + static_cast<float>(i) * 13, 57.25F, 0, i == 5 ? 4.5F : 4.0F,
                                  std::to_string(n * i)});
        }
        page.items.push_back({ItemKind::Text, false, 0, 20.5F, std::nextafter(57.25F, 100.0F), 0, 4.0F, ""});
        page.items.push_back({ItemKind::Line, false, 0, -0.0F, 0.0F, 0.0F, -0.0F, ""});
        return page;
    };
    // Comparing floats with == would take -0.0 and 0.0 as equal and miss a lost sign.
    const auto sameBits = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    // The second round stores its pages after the first has discarded all of its own.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> names;
        for (int n = 1; n <= 40; ++n) {
            names.push_back(storePage(pageNumbered(n)));
        }
        // The oldest page, the newest, one between, then the oldest again after others have been
        // read.
        for (int n : {1, 40, 7, 1}) {
            const auto page = findPage(names[static_cast<std::size_t>(n - 1)]);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(dumpPage(*page), dumpPage(pageNumbered(n))) << n;
            EXPECT_EQ(page->sheetWidth, 210.5);
            const Page stored = pageNumbered(n);
            ASSERT_EQ(page->items.size(), stored.items.size());
            for (std::size_t i = 0; i < stored.items.size(); ++i) {
                const PageItem& a = page->items[i];
                const PageItem& b = stored.items[i];
                EXPECT_TRUE(a.kind == b.kind && a.centred == b.centred && a.font == b.font && a.text == b.text &&
                            sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.width, b.width) &&
                            sameBits(a.height, b.height))
                    << "page " << n << " item " << i;
            }
        }
        for (const std::string& name : names) {
            discardPage(name);
        }
        EXPECT_EQ(findPage(names.front()), nullptr);
    }
}

// Needs pdftotext on the path. If it can't be started the text is empty, and the caller's page
// count check fails.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ReportTest, PrintingSendsEveryPageOnceInOrderAndWritesRealText) {
    ensureApp();
    QTemporaryDir dir;
    Row row;
    Report report(twoPerPage(), scopeOf(row));
    for (const char* name : {"Первый", "Второй", "Третий"}) {
        row.name.setUtf8(name);
        report.printDetail();
    }
    report.endPage();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    report.setPrint(true);
    const std::vector<std::string> names = report.pageNames();
    // The PDF is saved before close, since closing discards the stored pages that the names refer
    // to.
    ASSERT_TRUE(writePdf(dir.filePath(QStringLiteral("saved.pdf")), names));
    ASSERT_TRUE(report.close(
        [&printer](const std::vector<std::string>& pages) { return printPages(printer, pages); }));

    for (const QString& file : {QStringLiteral("printed.pdf"), QStringLiteral("saved.pdf")}) {
        // pdftotext ends each page with a form feed, the last included, so the empty part after it
        // is skipped.
        const QStringList pages = pdfText(dir.filePath(file)).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), 2) << file.toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Первый")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Второй")));
        // The counter's picture pads the number with blanks, which \s+ takes in; \b keeps 1 from
        // matching the start of 10.
        EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Стр\\s+1\\b"))));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Третий")));
        EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Стр\\s+2\\b"))));
        EXPECT_FALSE(pages[1].contains(QStringLiteral("Первый")));
    }
}

TEST(ReportTest, ArialNamesAreServedByAMetricCompatibleCyrillicFont) {
    ensureApp();
    installFontSubstitutes();
    for (const char* face : {"Arial", "Arial Cyr"}) {
        const QFont font = qtFont(Font{face, 10, false}, 4.0);
        // QFont would give back the name asked for; QFontInfo tells which font was really found
        // for it.
        const QFontInfo info(font);
        EXPECT_TRUE(info.family() == QStringLiteral("Liberation Sans") ||
                    info.family() == QStringLiteral("Arial"))
            << face << " -> " << info.family().toStdString();
        EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x0416))); // Ж
    }
}

TEST(ReportTest, APageLargerThanItsSheetIsScaledToFitWhole) {
    ensureApp();
    Page page;
    page.orientation = Orientation::Landscape;
    page.sheetWidth = 297;
    page.sheetHeight = 210;
    page.items.push_back({ItemKind::Line, false, 0, 25, 225, 259, 0, {}});
    page.items.push_back({ItemKind::Box, false, 0, 25, 225, 10, 5, {}});
    EXPECT_DOUBLE_EQ(page.extentWidth(), 297);
    EXPECT_DOUBLE_EQ(page.extentHeight(), 235);

    QImage image(297, 210, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double scale = paintPage(painter, page, QRectF(0, 0, 297, 210));
    painter.end();
    // The width fits as it is, 25 + 259 = 284 within 297, so the height decides: 210 / 235 is
    // about 0.894.
    EXPECT_NEAR(scale, 210.0 / 235.0, 1e-9);
    // the box at 225..230 mm lands inside the sheet
    EXPECT_NE(image.pixelColor(30, static_cast<int>(227 * scale)), QColor(Qt::white));
}

} // namespace
} // namespace fund::report

namespace fund::report {
namespace {

TEST(Paragraph, LinesBreakAtBlanksWithinTheWidth) {
    struct Case {
        const char* text;
        std::size_t perLine;
        std::vector<std::string> lines;
    };
    // Widths count characters, not UTF-8 bytes: "один два" is 8 characters though 15 bytes. At
    // width 7 it doesn't fit, so the line breaks after "один", and "два три" fills the next one
    // exactly.
    const Case cases[] = {
        {"один два три", 7, {"один", "два три"}},
        {"один два три", 8, {"один два", "три"}}, // a blank right at the width still breaks
        {"один два", 8, {"один два"}},            // exactly the width
        {"слишкомдлинноеслово", 8, {"слишкомд", "линноесл", "ово"}}, // a word longer than the line is cut
        {"первый\n\nвторой", 20, {"первый", "", "второй"}},          // lines of the text stay
        {"  Иванов   Анна  ", 20, {"Иванов Анна"}},                  // empty values leave no gaps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapLines(c.text, c.perLine), c.lines) << c.text;
    }
}

TEST(Paragraph, FieldsAreReadFromBracesWithAPicture) {
    const auto pieces = parseParagraph("№ {BAS:NUMK|@s10} от {BAS:DATA|@d6.}, {не поле}");
    // The pieces alternate: "№ ", the first field, " от ", the second field, and the rest. Braces
    // with no picture after a bar are plain text and stay in one piece with the comma before them.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_TRUE(pieces[1].field);
    EXPECT_EQ(pieces[1].text, "BAS:NUMK");
    EXPECT_EQ(pieces[1].picture, "@s10");
    EXPECT_EQ(pieces[3].text, "BAS:DATA");
    EXPECT_FALSE(pieces[4].field);
    EXPECT_EQ(pieces[4].text, ", {не поле}");
}

} // namespace
} // namespace fund::report

// The four documents as drawn: golden text dumps of their pages, and the facts a reader
// of those pages relies on checked directly.

#include "Golden.h"
#include "ReportFixture.h"
#include "platform/report/PagePainter.h"
#include "reports/ContractTemplate.h"
#include "reports/ReportDefinition.h"
#include "reports/Reports.h"
#include "store/Globals.h"

#include <QFontMetricsF>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fund::testing {
namespace {

// The build supplies this directory as a macro; the expected dumps are looked up in it by file
// name.
const std::filesystem::path golden = FUND_REPORTS_GOLDEN_DIR;

dates::Date day(int y, int m, int d) {
    // The result is dereferenced unchecked, so the arguments must form a real calendar date.
    return *dates::Date::fromYmd(y, m, d);
}

// The texts drawn at one x position (millimetres, as the dump writes it), in page order.
std::vector<std::string> textsAt(const std::string& pages, const std::string& x) {
    std::vector<std::string> texts;
    std::istringstream in(pages);
    // A matching line looks like: text 103.0,31.0 0.0x4.1 "Arial Cyr" 10 "Дом на Лесной". The
    // greedy middle part swallows the quoted font name, so the capture is the last quoted string,
    // here the building.
    const std::regex item("^text " + x + ",[0-9.]+ .*\"(.*)\"$");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, item)) {
            texts.push_back(m[1]);
        }
    }
    return texts;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A page's dump read back: the table's box, its rules and its texts with the extent they
// are drawn over (texts of natural width measured in their font).
struct Drawn {
    // Position and size in the dump's unit, with y growing downwards. A vertical rule has width 0,
    // which is how the table check recognises it.
    double x, y, width, height;
    std::string text;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};
// Holds one page: readPage collects whatever it finds into a single set of lists, so a dump of
// several pages has to be passed page by page.
struct DrawnPage {
    double sheetWidth = 0;
    std::vector<Drawn> boxes, lines, texts;
};

DrawnPage readPage(const std::string& dump) {
    report::installFontSubstitutes(); // measured in the fonts that print
    DrawnPage page;
    std::istringstream in(dump);
    const std::regex sheet("^page ([0-9.]+)x.*");
    // Groups: the kind, then x, y, width and height. Lines and boxes share the format and differ
    // in the first word.
    const std::regex shape("^(line|box) ([0-9.-]+),([0-9.-]+) ([0-9.-]+)x([0-9.-]+)$");
    // Groups: 1 and 2 position, 3 and 4 box width and height, 5 font name, 6 size, 7 bold, 8
    // centred, 9 the text. The two flags are optional, so it is their presence that is tested, not
    // their content.
    const std::regex text(
        "^text ([0-9.]+),([0-9.]+) ([0-9.]+)x([0-9.]+) \"([^\"]+)\" ([0-9.]+)( bold)?( centred)? \"(.*)\"$");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, sheet)) {
            page.sheetWidth = std::stod(m[1]);
        } else if (std::regex_match(line, m, shape)) {
            (m[1] == "box" ? page.boxes : page.lines)
                .push_back({std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), {}});
        } else if (std::regex_match(line, m, text)) {
            // The font is measured enlarged by 100 and the advance divided back, so an advance of
            // 1234 counts as 12.34. This reduces rounding in the width.
            const report::Font font{m[5], std::stod(m[6]), m[7].matched};
            const double width =
                QFontMetricsF(report::qtFont(font, 100)).horizontalAdvance(QString::fromStdString(m[9])) /
                100;
            double x = std::stod(m[1]);
            const double box = std::stod(m[3]);
            // A centred text starts half the spare room into its box: with a box of 30 at x 20 and
            // a text 18 wide, x becomes 26 and the right edge 44. A box width of 0 means natural
            // width, and x is then already the left edge.
            if (box > 0 && m[8].matched) {
                x += (box - width) / 2;
            }
            // The measured width is stored, not the box width, so a text too long for its box
            // shows up as running past it.
            page.texts.push_back({x, std::stod(m[2]), width, std::stod(m[4]), m[9]});
        }
    }
    return page;
}

// The list's table as a reader sees it: centred on the sheet, the rules between records
// ending at its border, every heading clear of the rules around it.
void expectFinishedTable(const std::string& dump) {
    const DrawnPage page = readPage(dump);
    // The heading grid is the one box on a page. Stopping here keeps the index below valid.
    ASSERT_EQ(page.boxes.size(), 1u);
    const Drawn& table = page.boxes[0];
    // Compares the left margin with the right one: a box at 20.5 with width 256 ends at 276.5,
    // which on a sheet 297 wide leaves 20.5 again. The tolerance covers coordinates written with
    // one decimal.
    EXPECT_NEAR(table.x, page.sheetWidth - table.right(), 0.11) << "centred on the sheet";
    for (const Drawn& rule : page.lines) {
        EXPECT_GE(rule.x, table.x - 0.05);
        EXPECT_LE(rule.right(), table.right() + 0.05) << "a rule at " << rule.y << " runs past the border";
    }
    // The table's left and right borders belong to the box, not to the lines, so they are added as
    // rules of width 0. Headings are then held clear of the outer edges too.
    std::vector<Drawn> verticals = page.lines;
    verticals.push_back({table.x, table.y, 0, table.height, {}});
    verticals.push_back({table.right(), table.y, 0, table.height, {}});
    constexpr double clearance = 0.5;
    for (const Drawn& text : page.texts) {
        if (text.y < table.y || text.y > table.bottom()) {
            continue; // the title and the records
        }
        for (const Drawn& rule : verticals) {
            // Horizontal rules have a width and are passed over. A vertical one counts if it
            // overlaps the text in height; one that ends exactly at the text's top does not.
            const bool crossesLine = rule.width == 0 && rule.y < text.bottom() && rule.bottom() > text.y;
            if (crossesLine) {
                // For a text from 40 to 52 no rule may stand between 39.5 and 52.5; exactly on
                // either limit still passes.
                EXPECT_FALSE(rule.x > text.x - clearance && rule.x < text.right() + clearance)
                    << "\"" << text.text << "\" touches the rule at " << rule.x;
            }
        }
    }
}

// The contract layout is a setting outside the fixture, so the destructor puts the plain sheet
// back for whatever runs next. Because the constructor sets it, a derived fixture with its own
// SetUp still gets the printed form.
class LayoutTest : public ReportTest {
protected:
    // the golden contracts of the pre-printed forms unless a test chooses the plain sheet
    LayoutTest() { reports::setContractLayout(reports::ContractLayout::PrintedForm); }
    ~LayoutTest() override { reports::setContractLayout(reports::ContractLayout::PlainSheet); }

    // Adds a client with the contract's fields filled in. The parameters are those the tests vary,
    // chiefly for the queue order; the contract number follows from num, so client 11 has "К-11".
    // The handed-over flat is filled in even when sd is 0.
    void fullClient(int num, const char* surname, std::int64_t credit, int term, dates::Date date, int social,
                    int sd) {
        addClient(num, [&](store::Base& b) {
            b.NOM.setUtf8(surname);
            b.PRENOM.setUtf8("Анна");
            b.PAPA.setUtf8("Петровна");
            b.NUMK.setUtf8("К-" + std::to_string(num));
            b.DATA = date;
            b.KREDIT = credit;
            b.SKREDIT = term;
            b.SOCIAL = static_cast<store::Byte>(social);
            b.SD = static_cast<store::Byte>(sd);
            b.KOLKOM = 2;
            b.ETAG = 5;
            b.REGION.setUtf8("Центральный");
            // The first argument counts units of the last decimal place: 5450 with two places is
            // 54.50.
            b.PLOB = numbers::Decimal::fromUnits(5450, 2);
            b.CENAM2 = 800;
            b.SUM1 = 20000;
            b.SDKOLKOM = 1;
            b.SDETAG = 3;
            b.SDREGION.setUtf8("Заречный");
            b.SDPLOB = numbers::Decimal::fromUnits(3210, 2);
            b.SDCENAM2 = 650;
            // Agrees with the area and price above: 32.10 × 650 = 20865.
            b.SDSUM = 20865;
            b.PASE.setUtf8("II-АБ 123456");
            b.D_PASE = day(2001, 4, 17);
            b.VYDAN.setUtf8("ОВД Центрального района");
            b.PROPISKA.setUtf8("ул. Садовая, 12, кв. 4");
            b.D_PROPISKA = day(2002, 6, 1);
        });
    }
};

TEST_F(LayoutTest, QueueListPrintsTheClientsInQueueOrder) {
    const dates::Date early = day(2020, 2, 2);
    const dates::Date late = day(2021, 5, 1);
    // Expected order is 8, 6, 5, 4, 3, 2, 10, 1, 9. The smaller credit goes first, so client 8
    // leads despite the longest term. At equal credit the shorter term wins, which puts 2 behind 3
    // to 6. Among those four the early date precedes the late one, social 1 precedes 2 on the same
    // date, and sd 1 precedes 0.
    fullClient(1, "Алексеев", 300000, 12, early, 1, 0);
    fullClient(2, "Борисов", 100000, 24, late, 2, 1);
    fullClient(3, "Васильев", 100000, 12, late, 2, 0);
    fullClient(4, "Григорьев", 100000, 12, late, 2, 1);
    fullClient(5, "Дмитриев", 100000, 12, early, 2, 0);
    fullClient(6, "Егоров", 100000, 12, early, 1, 0);
    addClient(7, [](store::Base& b) { b.NOM.setUtf8("Не в очереди"); }); // every queue field zero
    fullClient(8, "Жуков", 50000, 36, late, 2, 0);
    fullClient(9, "Зайцев", 400000, 6, early, 1, 1);
    // a client with zero amounts and no contract date prints blanks there
    addClient(10, [](store::Base& b) {
        b.NOM.setUtf8("Кузнецов");
        b.KREDIT = 200000;
        b.SKREDIT = 10;
    });

    // The answer has to be in place before the report starts, because the preview opens during the
    // call and is closed with it.
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportQueue(*state);
    ASSERT_EQ(preview.previews(), 1);
    ASSERT_EQ(preview.pages().size(), 2u);
    const std::string pages = preview.allPages();
    // "Идент.№" column: x 20.5 + 14
    EXPECT_EQ(textsAt(pages, "34.5"), (std::vector<std::string>{"   8", "   6", "   5", "   4", "   3",
                                                                "   2", "  10", "   1", "   9"}));
    for (const std::string& page : preview.pages()) {
        EXPECT_TRUE(contains(page, "\"Список клиентов в порядке очереди\""));
    }
    EXPECT_TRUE(contains(preview.pages()[1], "\"Стр    2\""));
    // rooms and floor handed over (x 20.5 + 176): the two clients who hand nothing over
    // print nothing there, not zeros
    const std::vector<std::string> handedOver = textsAt(pages, "196.5");
    // Eight clients come from fullClient, and each prints two values at this x, rooms and floor.
    // Client 10 is listed but adds none, and client 7 is not listed at all.
    EXPECT_EQ(handedOver.size(), 2 * 8u);
    for (const std::string& value : handedOver) {
        EXPECT_NE(value.find_first_not_of(" 0"), std::string::npos);
    }
    for (const std::string& page : preview.pages()) {
        // The heading is drawn anew on each page, so each page is checked by itself.
        expectFinishedTable(page);
    }
    testing::expectGolden(golden / "queue-list.txt", pages);
}

TEST_F(LayoutTest, PairListRepeatsItsHeadingGridAndCountsPages) {
    for (int n = 1; n <= 9; ++n) {
        // The callback captures n by value. n also serves as the day of the month, so it has to
        // stay within the length of the shortest month used.
        addPair(n, 100 + n, 200 + n, [n](store::Podbor& p) {
            p.DATA1 = day(2020, 1, n);
            p.DATA2 = day(2021, 2, n);
            p.NUMK1.setUtf8("А-" + std::to_string(n));
            p.NUMK2.setUtf8("Б-" + std::to_string(n));
            p.NOM1.setUtf8("Покупающий" + std::to_string(n));
            p.PRENOM1.setUtf8("Иван");
            p.PAPA1.setUtf8("Иванович");
            p.NOM2.setUtf8("Сдающий" + std::to_string(n));
            p.PRENOM2.setUtf8("Мария");
            p.PAPA2.setUtf8("Сергеевна");
            p.KOLKOM1 = 2;
            p.ETAG1 = 4;
            p.REGION1.setUtf8("Северный");
            // Pair 3 lacks the area and price on this side only; SDPLOB2 and SDCENAM22 below are
            // filled for all nine pairs.
            p.PLOB1 = numbers::Decimal::fromUnits(n == 3 ? 0 : 4800, 2);
            p.CENAM21 = n == 3 ? 0 : 700;
            p.SDKOLKOM2 = 2;
            p.SDETAG2 = 4;
            p.SDREGION2.setUtf8("Северный");
            p.SDPLOB2 = numbers::Decimal::fromUnits(4800, 2);
            p.SDCENAM22 = 700;
            // Agrees with the two lines above: 48.00 × 700 = 33600.
            p.SDSUM2 = 33600;
        });
    }
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportPodbor(*state);
    ASSERT_EQ(preview.pages().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& page = preview.pages()[i];
        EXPECT_TRUE(contains(page, "\"Список пар клиентов\"")) << i;
        // The full coordinates are compared, so the grid must stand in the same place on all three
        // pages.
        EXPECT_TRUE(contains(page, "box 20.5,30.0 256.0x30.0")) << i;
        EXPECT_TRUE(contains(page, "\"Цена общая\"")) << i;
        EXPECT_TRUE(contains(page, "\"Стр    " + std::to_string(i + 1) + "\"")) << i;
    }
    // pair 3 has no area and no price: nothing is drawn for them (x 20.5 + 155)
    const std::vector<std::string> areaColumn = textsAt(preview.pages()[0], "175.5");
    EXPECT_EQ(std::count(areaColumn.begin(), areaColumn.end(), " 48.00"), 3);
    EXPECT_EQ(std::count(areaColumn.begin(), areaColumn.end(), "  700"), 3);
    expectFinishedTable(preview.pages()[0]);
    // the page number stays on the sheet
    EXPECT_TRUE(
        std::regex_search(preview.pages()[0], std::regex("text [0-9.]+,20[0-4]\\.[0-9] .*\"Стр    1\"")));
    testing::expectGolden(golden / "pair-list.txt", preview.allPages());
}

TEST_F(LayoutTest, ContractPrintsTheClientOfNumgWithZerosAndMissingDatesBlank) {
    // Clients 11 and 13 surround the one wanted, so a report that starts a record early or runs on
    // past it prints a name the test rejects.
    fullClient(11, "Соседов", 100000, 12, day(2020, 1, 1), 1, 0);
    addClient(12, [](store::Base& b) {
        b.NOM.setUtf8("Нулевой");
        b.SKREDIT = 0;
    });
    fullClient(13, "Другой", 100000, 12, day(2020, 1, 1), 1, 0);
    store::setNumg(12);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportContract(*state);
    ASSERT_EQ(preview.pages().size(), 1u);
    const std::string& page = preview.pages()[0];
    EXPECT_TRUE(contains(page, "\"Нулевой\""));
    EXPECT_FALSE(contains(page, "Соседов"));
    EXPECT_FALSE(contains(page, "Другой"));
    EXPECT_FALSE(contains(page, "0.00"));
    // Looks for a quoted text that is nothing but a date such as "01.01.2020". Client 12 has none
    // set, so a missing date must not come out as some default day.
    EXPECT_FALSE(std::regex_search(page, std::regex("\"[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\"")));
    testing::expectGolden(golden / "contract-blank.txt", page);

    // The preview is not armed again: the earlier answer still holds. The page count is 1 once
    // more, so pages() gives the latest run and does not add up.
    store::setNumg(11);
    reports::ReportContract(*state);
    ASSERT_EQ(preview.pages().size(), 1u);
    testing::expectGolden(golden / "contract-full.txt", preview.pages()[0]);
}

// Covers the three cases of a client with one, two or no variants. The contract report takes its
// client from Numg, so contractOf sets that before each run.
class NewContractTest : public LayoutTest {
protected:
    void SetUp() override {
        fullClient(21, "Одинцов", 100000, 12, day(2022, 3, 3), 1, 0);
        fullClient(22, "Двоеглазов", 120000, 24, day(2022, 4, 4), 2, 1);
        fullClient(23, "Безвариантов", 90000, 6, day(2022, 5, 5), 1, 0);
        addVariant(21, "Дом на Лесной", "ул. Лесная, 1", 900);
        addVariant(22, "Дом у реки", "наб. Речная, 7", 950);
        // The price of 0 gives a variant whose price has nothing to show, next to one that has
        // 950.
        addVariant(22, "Башня", "пр. Мира, 100", 0);
        // No client 24 is added here. The variant sorts after those of 22 and must not end up in
        // another client's contract.
        addVariant(24, "Чужой дом", "ул. Чужая, 2", 800);
    }

    // Sets the client, arms the preview and runs the report, in that order, since the report needs
    // both from its start. The pages are returned by value, so a later run cannot change them.
    std::vector<std::string> contractOf(int client) {
        store::setNumg(client);
        preview.arm(PreviewWatcher::Answer::Exit);
        reports::ReportNewContract(*state);
        return preview.pages();
    }
};

TEST_F(NewContractTest, OneVariantGivesOneBlockWithTheBuildingOnTheRight) {
    const auto pages = contractOf(21);
    ASSERT_EQ(pages.size(), 1u);
    // The whole dump line is compared, so font and position count as well. A box width of 0.0
    // means the name is drawn at its natural width from x 103.0.
    EXPECT_TRUE(contains(pages[0], "text 103.0,31.0 0.0x4.1 \"Arial Cyr\" 10 \"Дом на Лесной\""));
    EXPECT_TRUE(contains(pages[0], "\"ДОГОВОР  на новое жилье с\""));
    testing::expectGolden(golden / "new-contract-one-variant.txt", pages[0]);
}

TEST_F(NewContractTest, TwoVariantsGiveTwoPagesWithTheClientOnEach) {
    const auto pages = contractOf(22);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(contains(pages[0], "Дом у реки"));
    EXPECT_TRUE(contains(pages[1], "Башня"));
    // The second page must show its own variant alone, with nothing left over from the first; the
    // client's name, by contrast, is repeated.
    EXPECT_FALSE(contains(pages[1], "Дом у реки"));
    for (const std::string& page : pages) {
        EXPECT_TRUE(contains(page, "\"Двоеглазов\""));
        EXPECT_FALSE(contains(page, "Чужой дом"));
    }
    EXPECT_TRUE(contains(pages[1], "\"Стр    2\""));
    testing::expectGolden(golden / "new-contract-two-variants.txt", pages[0] + pages[1]);
}

TEST_F(NewContractTest, NoVariantGivesOneBlockWithTheVariantFieldsEmpty) {
    const auto pages = contractOf(23);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(contains(pages[0], "\"Безвариантов\""));
    // The building's name would stand at x 103.0. An empty field draws no text item at all, so the
    // column has to be absent, not blank.
    EXPECT_TRUE(textsAt(pages[0], "103.0").empty());
    EXPECT_TRUE(textsAt(pages[0], "104.0").empty());
    testing::expectGolden(golden / "new-contract-no-variant.txt", pages[0]);
}

TEST_F(NewContractTest, KeepsTheClientItStartedWithWhenNumgChangesDuringTheRun) {
    // The hook fires once the run has opened its progress window and then switches Numg from 21 to
    // 23. The contract must still be for 21, so the report may not read Numg again after that
    // point.
    ProgressRecorder progress;
    // another window highlights a different client while the report runs
    progress.onOpened = [](reports::ProgressWindow&) { store::setNumg(23); };
    const auto pages = contractOf(21);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(contains(pages[0], "\"Одинцов\""));
    EXPECT_FALSE(contains(pages[0], "Безвариантов"));
}

// On a plain sheet: the captions beside the values, the fund's wording with the client's
// values put in, the signature lines and the page number.
TEST_F(LayoutTest, ContractOnAPlainSheetHasCaptionsWordingSignaturesAndPageNumber) {
    // Overrides the printed form chosen by the fixture's constructor. It has to come before the
    // report, which lays out its pages by the current setting.
    reports::setContractLayout(reports::ContractLayout::PlainSheet);
    fullClient(11, "Соседов", 150000, 24, day(2021, 5, 1), 1, 1);
    store::setNumg(11);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportContract(*state);
    ASSERT_EQ(preview.pages().size(), 1u);
    const std::string& page = preview.pages()[0];
    EXPECT_TRUE(contains(page, "\"ДОГОВОР № К-11\""));
    EXPECT_TRUE(contains(page, "\"Паспорт\""));
    EXPECT_TRUE(contains(page, "гражданин(ка) Соседов Анна Петровна,\""));
    // The closing quote is left out of the expected text because the drawn line may continue after
    // the comma.
    EXPECT_TRUE(contains(page, "\"паспорт II-АБ 123456, выдан ОВД Центрального района 17.04.2001,"));
    EXPECT_TRUE(contains(page, "\"150000 руб. на 24 мес.\"")); // values without their padding
    EXPECT_TRUE(contains(page, "\"Клиент\""));
    EXPECT_TRUE(contains(page, "\"Стр    1\""));
    // An unknown field prints as its name followed by "?)", so this ending anywhere on the page
    // would reveal one.
    EXPECT_FALSE(contains(page, "?)")) << "every field of the shipped wording is known";
    testing::expectGolden(golden / "contract-sheet.txt", page);
}

TEST_F(LayoutTest, ContractOnAPlainSheetSaysWhenNothingIsHandedOver) {
    reports::setContractLayout(reports::ContractLayout::PlainSheet);
    // sd is 0 here, yet the handed-over rooms, floor and district are filled in, and the second
    // half expects them printed. The sd value therefore does not decide whether "не сдаёт"
    // appears.
    fullClient(11, "Соседов", 150000, 24, day(2021, 5, 1), 1, 0);
    addClient(12, [](store::Base& b) {
        b.NOM.setUtf8("Несдающий");
        b.KOLKOM = 2;
        b.ETAG = 4;
        b.REGION.setUtf8("Северный");
    });
    store::setNumg(12);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportContract(*state);
    ASSERT_EQ(preview.pages().size(), 1u);
    EXPECT_TRUE(contains(preview.pages()[0], "\"не сдаёт\""));
    // This would be the district caption followed by an empty name, the sign that the sentence was
    // printed with its values missing.
    EXPECT_FALSE(contains(preview.pages()[0], "район ,"));

    store::setNumg(11); // one who hands over keeps the values
    reports::ReportContract(*state);
    ASSERT_EQ(preview.pages().size(), 1u);
    EXPECT_TRUE(contains(preview.pages()[0], "комнат 1, этаж 3, район Заречный"));
    EXPECT_FALSE(contains(preview.pages()[0], "не сдаёт"));
}

TEST_F(NewContractTest, OnAPlainSheetEachVariantGivesAContractPageWithItsBuilding) {
    reports::setContractLayout(reports::ContractLayout::PlainSheet);
    const auto pages = contractOf(22);
    ASSERT_EQ(pages.size(), 2u);
    // Name, address and price are joined into one line here, whereas the printed form places the
    // building's name as an item of its own.
    EXPECT_TRUE(contains(pages[0], "\"Дом у реки, наб. Речная, 7, цена м² 950 руб.\""));
    EXPECT_TRUE(contains(pages[1], "«Башня»"));
    EXPECT_TRUE(contains(pages[1], "\"Стр    2\""));
    testing::expectGolden(golden / "new-contract-sheet.txt", pages[0] + pages[1]);
}

TEST(ContractWording, TemplateFieldsBecomeReportFieldsAndUnknownOnesShow) {
    // Lines of three dashes separate title, preamble and terms. Windows line ends are reduced to
    // plain ones. The title keeps its line breaks, while in the other parts a single break becomes
    // a space and an empty line still separates paragraphs.
    const reports::ContractTemplate t = reports::ParseContractTemplate(
        "ДОГОВОР\r\nвторая строка\n---\nпервый\nабзац\n\nвторой {фамилия}\n---\nусловия {дом}\n");
    EXPECT_EQ(t.title, "ДОГОВОР\nвторая строка");
    EXPECT_EQ(t.preamble, "первый абзац\n\nвторой {фамилия}");
    // The second argument tells whether building fields are available. A client field such as
    // {фамилия} is replaced even when it is false.
    EXPECT_EQ(reports::ReportFields(t.preamble, false), "первый абзац\n\nвторой {BAS:NOM|@s20}");
    // the client's contract has no building: the field shows as a mistake, never breaks the run
    EXPECT_EQ(reports::ReportFields(t.terms, false), "условия (дом?)");
    EXPECT_EQ(reports::ReportFields(t.terms, true), "условия {VAR:NASVANIE|@s20}");
    // An unknown name stays readable with a question mark, and a brace that is never closed is
    // left as it stands.
    EXPECT_EQ(reports::ReportFields("{опечатка} и {", true), "(опечатка?) и {");
}

TEST_F(LayoutTest, AWordingInTheWorkingDirectoryIsTheOnePrinted) {
    reports::setContractLayout(reports::ContractLayout::PlainSheet);
    fullClient(11, "Соседов", 150000, 24, day(2021, 5, 1), 1, 1);
    // the program runs in its working directory; so does this test, in its own directory
    const std::filesystem::path before = std::filesystem::current_path();
    // The current directory belongs to the whole process. It is put back right after the report
    // and before the asserts, because a failed assert leaves the test at once and later tests
    // would then run in this directory.
    std::filesystem::current_path(dir.path());
    const std::filesystem::path own = dir.path() / "contract.txt";
    {
        // The inner block closes the stream, so the wording is completely written before the
        // report reads it.
        std::ofstream out(own);
        out << "СВОЙ ДОГОВОР\n---\nС клиентом {фамилия}.\n---\nКонец.\n";
    }
    store::setNumg(11);
    preview.arm(PreviewWatcher::Answer::Exit);
    reports::ReportContract(*state);
    std::filesystem::current_path(before);
    ASSERT_EQ(preview.pages().size(), 1u);
    EXPECT_TRUE(contains(preview.pages()[0], "\"СВОЙ ДОГОВОР\""));
    // The full stop follows the name directly: the field is 20 characters wide, but its padding
    // must not reach the sentence.
    EXPECT_TRUE(contains(preview.pages()[0], "\"С клиентом Соседов.\""));
}

} // namespace
} // namespace fund::testing

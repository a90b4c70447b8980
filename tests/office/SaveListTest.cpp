/*
 * Saves the client list from a running main frame, reads the file back and compares it with the
 * clients written beforehand; it also loads clients from a file and breaks off exports midway. The
 * fixture writes three clients, starts the frame on their directory and opens the list sorted by
 * surname. File dialogs and messages are scripted, so an answer must be given before the action
 * that asks for it is triggered. Menus and windows that wait for the user are served by timers,
 * which likewise have to be running before the window opens.
 */
#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "office/ClientImport.h"
#include "office/ExportProgress.h"
#include "office/ExportRun.h"
#include "office/FileChooser.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Sheet.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace fund::office {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using fund::testing::settle;

// Runs a shell command and returns what it printed. A command that cannot be started gives an
// empty string and the exit status is dropped, so callers add 2>&1 to have errors show up in the
// comparison.
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char chunk[4096];
    // A line longer than the buffer arrives in several pieces, which the appending joins again.
    while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        out += chunk;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return out;
}

// Returns only the pieces closed by the end mark: "a\nb\n" gives a and b, but "a\nb" gives a
// alone. A file whose last line is not ended therefore comes out one line short in the size
// checks.
Lines split(const std::string& text, const std::string& end) {
    Lines out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size()) {
        out.push_back(text.substr(from, at - from));
    }
    return out;
}

// Three clients that show what the list shows: a credit of zero is blank, a missing date is
// blank, a first payment may be negative, a handed-over apartment has its own columns.
void writeClients(const fs::path& directory) {
    // The state and its open files live only in this function, so they are gone before the frame
    // opens the directory.
    store::ThreadState state(directory);
    const store::ProcedureFiles files(state, store::allFiles);
    struct Client {
        int num;
        const char* surname;
        const char* name;
        int day, month, year;
        int rooms, floor;
        const char* region;
        int sdRooms, sdFloor;
        const char* sdRegion;
        int credit, term, firstPayment, social;
    };
    // The numbers run against the alphabet on purpose: by surname the order is 2, 3, 1, so a list
    // saved by number would be noticed. The quotes in a name and the date in 1899 are there for
    // the file formats.
    const Client clients[] = {
        {1, "Яковлев", "Пётр", 5, 3, 2021, 2, 5, "Советский", 0, 0, "", 300000, 120, 46000, 1},
        {2, "Андреев", "Иван", 0, 0, 0, 1, 1, "Ленинский", 0, 0, "", 0, 0, 0, 2},
        {3, "Борисова", "Анна \"Аня\"", 31, 12, 1899, 3, 2, "Заречный", 3, 2, "Ленинский", 150000, 60, -5000,
         2},
    };
    for (const Client& c : clients) {
        // Clears what the previous client left in the buffer; without it client 2 would keep the
        // date of client 1.
        state.BAS.clear();
        state.BAS.NUM = numbers::Decimal(c.num);
        (void)state.BAS.NOM.setUtf8(c.surname);
        (void)state.BAS.PRENOM.setUtf8(c.name);
        // A year of 0 means no date, and the field stays as the clear left it.
        if (c.year != 0) {
            state.BAS.DATA = *dates::Date::fromYmd(c.year, c.month, c.day);
        }
        state.BAS.KOLKOM = static_cast<std::uint8_t>(c.rooms);
        state.BAS.ETAG = static_cast<std::uint8_t>(c.floor);
        (void)state.BAS.REGION.setUtf8(c.region);
        state.BAS.SDKOLKOM = static_cast<std::uint8_t>(c.sdRooms);
        state.BAS.SDETAG = static_cast<std::uint8_t>(c.sdFloor);
        (void)state.BAS.SDREGION.setUtf8(c.sdRegion);
        state.BAS.KREDIT = numbers::Decimal(c.credit);
        state.BAS.SKREDIT = numbers::Decimal(c.term);
        state.BAS.SUM1 = numbers::Decimal(c.firstPayment);
        state.BAS.SOCIAL = static_cast<std::uint8_t>(c.social);
        state.file(store::FileId::Base).add();
    }
    // Less the credits of 300000 and 150000, this leaves the remainder of 50000 that the saved
    // files must end with.
    state.KRE.KREDIT = numbers::Decimal(500000);
    state.file(store::FileId::Kredit).add();
}

class SaveListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, and the clients must be on
        // disk before the frame starts and the list reads them.
        fund::testing::qtApp();
        store::resetGlobals();
        writeClients(dir.path());
        frame = fund::testing::startFrame(dir.path());
        frame->action(shell::FrameItem::Base)->trigger();
        settle();
        list = frame->findChild<engines::BrowseWindow*>(QStringLiteral("BrowseBase"));
        // An ASSERT, because the next line already uses the pointer.
        ASSERT_NE(list, nullptr);
        list->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"))->selectTab(2); // "Фамилии"
        settle();
    }
    void TearDown() override { fund::testing::closeFrame(frame); }
    // "Файл → Сохранить список…" with the file named `name`.
    fs::path saveFromFrame(const std::string& name) {
        const fs::path file = dir.path() / name;
        // The answer is set first, since the triggered action asks for the file name.
        files.answer(QString::fromStdString(file.string()));
        frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
        settle();
        return file;
    }

    // Members are destroyed in reverse order, so the directory and the scripted services outlive
    // the frame that uses them.
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    ScriptedFiles files;
    std::unique_ptr<shell::MainFrame> frame;
    engines::BrowseWindow* list = nullptr;
};

// The 18 columns in the order of the file; the expected rows below have a value or null for each
// of them.
const Lines expectedHeaders = {"№",
                               "now",
                               "Дата",
                               "Фамилия",
                               "Имя",
                               "Отчество",
                               "п",
                               "Получаемые: Ком",
                               "Получаемые: Этаж",
                               "Получаемые: Район",
                               "с",
                               "Сдаваемые: Ком",
                               "Сдаваемые: Этаж",
                               "Сдаваемые: Район",
                               "Кредит",
                               "Срок",
                               "1 взнос",
                               "Полож."};

TEST_F(SaveListTest, TheClientListReadBackWithASpreadsheetReaderGivesTheListsValuesInItsOrder) {
    const fs::path file = saveFromFrame("clients.xlsx");
    ASSERT_TRUE(fs::exists(file));
    // The dialog suggests a name taken from the list, while the file is written under the name
    // that was answered.
    EXPECT_EQ(files.lastOffered().toStdString(), (dir.path() / "Полный список клиентов.xlsx").string());
    ASSERT_FALSE(messages.shown().empty());
    // The count covers the clients only, not the header or the remainder line.
    EXPECT_NE(messages.shown().back().text.find("строк: 3"), std::string::npos)
        << messages.shown().back().text;

    // The file is read by a separate script, so a mistake in the program's own writer cannot be
    // hidden by a matching one in its reader.
    const std::string script = std::string(FUND_TEST_SOURCE_DIR) + "/read_xlsx.py";
    const Lines rows =
        split(output(std::string(FUND_PYTHON) + " " + script + " '" + file.string() + "' 2>&1"), "\n");
    // Builds the header as the script prints a row, in brackets with quoted cells; only the first
    // cell goes without the comma before it.
    std::string headers = "[";
    for (const std::string& h : expectedHeaders) {
        headers += (headers.size() > 1 ? ", \"" : "\"") + h + "\"";
    }
    headers += "]";
    // surnames in alphabet order; a date before 1900 stays text, the spreadsheet has no such days
    const Lines expected = {
        headers,
        R"([2, 0, null, "Андреев", "Иван", null, 0, 1, 1, "Ленинский", 0, 0, 0, null, null, 0, null, 2])",
        R"([3, 0, "31.12.1899", "Борисова", "Анна \"Аня\"", null, 0, 3, 2, "Заречный", 0, 3, 2, "Ленинский", 150000, 60, -5000, 2])",
        R"([1, 0, "05.03.2021", "Яковлев", "Пётр", null, 0, 2, 5, "Советский", 0, 0, 0, null, 300000, 120, 46000, 1])",
        R"([null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null])",
        R"(["Остаток кредита -", 50000, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null])",
    };
    // Six rows: the header, three clients, an empty row and the remainder. The script runs a
    // second time only when the sizes differ, to show its whole output.
    ASSERT_EQ(rows.size(), expected.size())
        << output(std::string(FUND_PYTHON) + " " + script + " '" + file.string() + "' 2>&1");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
    // the list is where it was
    EXPECT_EQ(list->engine().page().count(), 3);
}

TEST_F(SaveListTest, CsvIsUtf8WithAByteOrderMarkSemicolonsAndTheRussianDecimalComma) {
    const std::string text = fund::testing::readBytes(saveFromFrame("clients.csv"));
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "byte-order mark";
    // The byte-order mark takes three bytes and would otherwise stick to the first header.
    const Lines lines = split(text.substr(3), "\r\n");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0].starts_with("№;now;Дата;Фамилия;Имя;Отчество;п;Получаемые: Ком;")) << lines[0];
    // Борисова is second by surname. Quotes inside a name are doubled and the cell is quoted,
    // while the missing patronymic is simply nothing between two semicolons.
    EXPECT_EQ(
        lines[2],
        "3;0;31.12.1899;Борисова;\"Анна \"\"Аня\"\"\";;0;3;2;Заречный;0;3;2;Ленинский;150000;60;-5000;2");
    // The empty line has no semicolons and the last line only its two cells; neither is filled up
    // to the full number of columns.
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Остаток кредита -;50000");
}

// More clients than a read batch and a block of the file hold, each column changing from
// client to client: a long text after a short one, a blank after a value, a quoted text.
TEST_F(SaveListTest, ALongListSavesEveryClientWithItsOwnValuesInEveryColumn) {
    // Clients 4 to 1203 are added to the three of the fixture, so the number of the last one is
    // also the number of clients.
    constexpr int last = 1203;
    struct Values {
        std::string date, surname, name, region, sdRegion;
        int rooms, floor, sdRooms, sdFloor, credit, term, firstPayment, social;
    };
    // Derives every value from the number alone. The writing loop and the checking loop both call
    // it, so no list of what was written has to be kept.
    const auto valuesOf = [](int i) {
        Values v;
        const dates::Date date = dates::Date::fromDayNumber(80000 + i);
        // Only even numbers have a date, so filled and blank cells alternate from row to row.
        if (i % 2 == 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.ymd().day, date.ymd().month,
                          date.ymd().year);
            v.date = text;
        }
        // Number 50 gives a surname with a semicolon, 51 the long one and 52 "Ли2", so a cell that
        // kept part of the row before would show.
        v.surname = i % 50 == 0  ? "О;Нил"
                    : i % 2 == 1 ? "Константинопольский"
                                 : "Ли" + std::to_string(i % 10);
        v.name = i % 3 == 0 ? "" : "Имя" + std::to_string(i);
        v.region = "Район " + std::to_string(i % 4);
        v.sdRegion = i % 7 == 0 ? "Заречный" : "";
        v.rooms = 1 + i % 5;
        v.floor = 1 + i % 9;
        // Every seventh client hands over an apartment; for the others the numbers are 0 and the
        // district is blank.
        v.sdRooms = i % 7 == 0 ? 2 : 0;
        v.sdFloor = i % 7 == 0 ? 3 : 0;
        // Odd numbers have no credit; client 6 has 600.
        v.credit = i % 2 == 1 ? 0 : i * 100;
        v.term = 12 + i % 200;
        // Every fifth first payment is negative: client 5 has -5, client 6 has 60.
        v.firstPayment = i % 5 == 0 ? -i : i * 10;
        v.social = 1 + i % 2;
        return v;
    };
    {
        // The writer has a block of its own, so its files are closed and the commit is done before
        // the list is read again.
        store::ThreadState writer(dir.path());
        const store::ProcedureFiles opened(writer, store::Procedure::BrowseBase);
        driver::File* const written[] = {&writer.file(store::FileId::Base)};
        writer.connection().beginTransaction(written, 10); // one commit, not one a client
        for (int i = 4; i <= last; ++i) {
            const Values v = valuesOf(i);
            store::Base& b = writer.BAS;
            b.clear();
            b.NUM = numbers::Decimal(i);
            if (!v.date.empty()) {
                // The same day number as in valuesOf; the two must be changed together.
                b.DATA = dates::Date::fromDayNumber(80000 + i);
            }
            (void)b.NOM.setUtf8(v.surname);
            (void)b.PRENOM.setUtf8(v.name);
            (void)b.REGION.setUtf8(v.region);
            (void)b.SDREGION.setUtf8(v.sdRegion);
            b.KOLKOM = static_cast<std::uint8_t>(v.rooms);
            b.ETAG = static_cast<std::uint8_t>(v.floor);
            b.SDKOLKOM = static_cast<std::uint8_t>(v.sdRooms);
            b.SDETAG = static_cast<std::uint8_t>(v.sdFloor);
            b.KREDIT = numbers::Decimal(v.credit);
            b.SKREDIT = numbers::Decimal(v.term);
            b.SUM1 = numbers::Decimal(v.firstPayment);
            b.SOCIAL = static_cast<std::uint8_t>(v.social);
            (void)b.VYDAN.setUtf8("не в списке"); // a field the list does not show
            writer.file(store::FileId::Base).add();
            // Stops at the first client that fails and does not go on with a transaction already
            // in error.
            ASSERT_TRUE(writer.error().ok()) << writer.error().text;
        }
        writer.connection().commit();
        ASSERT_TRUE(writer.error().ok()) << writer.error().text;
    }
    list->findChild<ui::Sheet*>(QStringLiteral("CURRENTTAB"))->selectTab(6); // by number
    settle();
    const std::string text = fund::testing::readBytes(saveFromFrame("long.csv"));
    const Lines lines = split(text.substr(3), "\r\n");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(last + 3)); // the header, the gap, the remainder
    // Starts at 4, because the fixture's three clients do not follow valuesOf.
    for (int i = 4; i <= last; ++i) {
        const Values v = valuesOf(i);
        // Used for the credit and the first payment, which the list leaves blank at zero; rooms
        // and floors are written as 0.
        const auto blankZero = [](int n) { return n == 0 ? std::string() : std::to_string(n); };
        // Only the surname with a semicolon needs quotes, or it would be read as two cells.
        const std::string surname =
            v.surname.find(';') != std::string::npos ? '"' + v.surname + '"' : v.surname;
        const std::string expected = std::to_string(i) + ";0;" + v.date + ";" + surname + ";" + v.name +
                                     ";;0;" + std::to_string(v.rooms) + ";" + std::to_string(v.floor) + ";" +
                                     v.region + ";0;" + std::to_string(v.sdRooms) + ";" +
                                     std::to_string(v.sdFloor) + ";" + v.sdRegion + ";" +
                                     blankZero(v.credit) + ";" + std::to_string(v.term) + ";" +
                                     blankZero(v.firstPayment) + ";" + std::to_string(v.social);
        ASSERT_EQ(lines[static_cast<std::size_t>(i)], expected) << "client " << i;
    }
    // The last of the 1206 lines; only its label is compared, not the amount.
    EXPECT_TRUE(lines[static_cast<std::size_t>(last + 2)].starts_with("Остаток кредита -;"))
        << lines[static_cast<std::size_t>(last + 2)];
}

TEST_F(SaveListTest, TheListsContextMenuSavesItToo) {
    const fs::path file = dir.path() / "from-menu.csv";
    files.answer(QString::fromStdString(file.string()));
    // The click may not return until the menu is closed, so the timer that picks the item is
    // started before it.
    QTimer picker;
    picker.setInterval(5);
    QObject::connect(&picker, &QTimer::timeout, &picker, [&picker] {
        // No popup is open at first; the cast then gives null and the timer tries again 5 ms
        // later.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the item is chosen, so that a later tick cannot choose it again.
            picker.stop();
            for (QAction* a : menu->actions()) {
                if (a->text() == QStringLiteral("Сохранить список…")) {
                    // The item is chosen with the keyboard, so the choice goes through the menu
                    // itself and closes it.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Without the expected item the menu is closed, so the test fails on the missing file
            // and does not wait for ever.
            menu->close();
        }
    });
    picker.start();
    ui::ListBox* box = list->listBox();
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, box->rowRect(1).center());
    settle();
    // The same six lines as a save from the frame's menu gives.
    EXPECT_EQ(split(fund::testing::readBytes(file), "\r\n").size(), 6u);
}

TEST_F(SaveListTest, ASavedClientListLoadsBackIntoAnotherDirectoryAsTheSameClients) {
    for (const char* name : {"round.xlsx", "round.csv"}) {
        const fs::path file = saveFromFrame(name);
        // A new directory for each format, so the second import does not meet the clients and
        // districts stored by the first.
        fund::testing::TempDir other;
        store::ThreadState state(other.path());
        const ClientImportPlan plan = CheckClients(state, ReadSheet(file), true);
        ASSERT_EQ(plan.error, "") << name;
        EXPECT_TRUE(plan.refused.empty())
            << name << ": line " << (plan.refused.empty() ? 0 : plan.refused[0].line);
        // Districts come in the order they first appear in the saved rows: Андреев brings
        // Ленинский, Борисова brings Заречный and repeats Ленинский, Яковлев brings Советский.
        EXPECT_EQ(plan.newDistricts, (std::vector<std::string>{"Ленинский", "Заречный", "Советский"}))
            << name;
        ASSERT_EQ(plan.clients.size(), 3u) << name;
        // The file keeps the surname order of the list, so Борисова is at index 1 and Андреев at
        // 0.
        const store::Base& anna = plan.clients[1];
        EXPECT_EQ(anna.NOM.utf8(), "Борисова");
        EXPECT_EQ(anna.PRENOM.utf8(), "Анна \"Аня\"");
        EXPECT_EQ(anna.DATA, *dates::Date::fromYmd(1899, 12, 31));
        EXPECT_EQ(anna.SDKOLKOM, 3);
        // The fixture never sets SD; the import gives 1 to this client, who has an apartment to
        // hand over.
        EXPECT_EQ(anna.SD, 1);
        EXPECT_EQ(anna.KREDIT.value(), numbers::Decimal(150000));
        // A zero credit was saved as a blank cell and has to come back as zero.
        EXPECT_EQ(plan.clients[0].KREDIT.value(), numbers::Decimal(0));
        ASSERT_EQ(StoreClients(state, plan), "");
    }
}

TEST_F(SaveListTest, LoadingClientsShowsTheRefusedRowsAndStoresTheRestOnApproval) {
    files.answer(QString::fromUtf8(FUND_TEST_SOURCE_DIR "/clients-good-and-bad.csv"));
    // Stays at -1 if the approval window never appears, which no row count can equal.
    int refusedShown = -1;
    QTimer approve;
    approve.setInterval(5);
    QObject::connect(&approve, &QTimer::timeout, &approve, [&] {
        // Looks through the top-level windows on each tick until the import window is visible.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("ImportClients") && w->isVisible()) {
                approve.stop();
                // The rows are counted before the button is pressed, since that may close the
                // window.
                refusedShown = w->findChild<QTableWidget*>(QStringLiteral("REFUSED"))->rowCount();
                w->findChild<QPushButton*>(QStringLiteral("STORE"))->click();
            }
        }
    });
    approve.start();
    frame->findChild<QAction*>(QStringLiteral("ItemImportClients"))->trigger();
    settle();
    EXPECT_EQ(refusedShown, 7);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, "Загружено клиентов: 2.");
    // the list shows them once it is active again
    list->engine().RebuildPage(engines::RebuildMode::FromTop);
    // The three clients of the fixture and the two that were loaded.
    EXPECT_EQ(list->engine().page().count(), 5);
}

TEST_F(SaveListTest, WithoutAListWindowTheFrameSaysSoAndACancelledDialogWritesNothing) {
    // An empty file name is how the scripted dialog reports a cancel; the save then ends without a
    // message.
    files.answer(QString()); // the dialog cancelled
    frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
    settle();
    EXPECT_TRUE(messages.shown().empty());
    // With its window closed there is no list to save, so the second attempt must end in a
    // message. No new answer is given for it.
    frame->mdiArea()->closeAllSubWindows();
    settle();
    frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("окно со списком"), std::string::npos);
}

// Rows without end, failing after `failAt` when that is given.
class EndlessRows final : public RowSource {
public:
    explicit EndlessRows(std::int64_t failAt = -1) : m_failAt(failAt) {}
    std::vector<std::string> headers() const override { return {"n"}; }
    bool next(Row& row) override {
        // The count starts at 0 and only grows, so the default of -1 is never met and the rows do
        // not end. With 5000, rows 1 to 5000 are given and the next call returns false.
        if (m_rows == m_failAt) {
            return false;
        }
        row = {numbers::Decimal(++m_rows)};
        return true;
    }
    // next() returns false for a plain end as well as for a failure; the text given here marks it
    // as a failure.
    std::string error() const override { return m_rows == m_failAt ? "read failed" : ""; }
    // Goes up by one every 1000 rows and starts again after 99: 150000 rows give 50. A source
    // without an end has no true share to report.
    int percent() const override { return static_cast<int>(m_rows / 1000 % 100); }

private:
    std::int64_t m_rows = 0;
    std::int64_t m_failAt;
};

TEST_F(SaveListTest, CancelInTheProgressWindowOrAReadFailureLeavesTheFileThatWasThere) {
    for (const char* name : {"old.xlsx", "old.csv"}) {
        const fs::path file = dir.path() / name;
        // Known contents, so that even a partial overwrite by either run would show in the
        // comparison at the end.
        fund::testing::writeBytes(file, "what was there");
        {
            EndlessRows rows;
            ExportRun run(rows, file);
            // Set before RunWithProgress is called, which returns only when the run is over; the
            // shot fires while it is running and presses the cancel button.
            QTimer::singleShot(50, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == QStringLiteral("PROGRESS") && w->isVisible()) {
                        w->findChild<QPushButton*>(QStringLiteral("PROGRESS:CANCEL"))->click();
                    }
                }
            });
            EXPECT_EQ(RunWithProgress(run, frame.get()), ExportRun::State::Cancelled) << name;
            // Some rows had already been written, so this is a cancel in mid-run and not one
            // before the start.
            EXPECT_GT(run.rowsWritten(), 0) << "cancelled while it ran";
        }
        {
            // Fails after 5000 rows, when part of the output has already been produced; this run
            // goes without a progress window.
            EndlessRows rows(5000);
            ExportRun run(rows, file);
            EXPECT_EQ(run.runToEnd(), ExportRun::State::Failed) << name;
            EXPECT_EQ(run.error(), "read failed");
        }
        // Both runs have left their blocks by now, so whatever their destructors do to the file is
        // checked too.
        EXPECT_EQ(fund::testing::readBytes(file), "what was there") << name;
    }
    // nothing half-written is left beside them
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace fund::office

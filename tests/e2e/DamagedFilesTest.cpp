// Lists over a data file with one damaged page, through the real frame and the real message
// boxes: one message, the list closes, nothing else is touched and nothing crashes.

#include "DamagedPage.h"
#include "Operator.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "engines/BrowseWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/QtMessageService.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace fund;
using shell::FrameItem;
using store::FileId;

namespace {

// The boxes of the real program, answered with their default button as soon as they show;
// a stop is recorded and raised as the scripted service does.
class PressedBoxes final : public ui::MessageService {
public:
    PressedBoxes() : m_timer(new QTimer) {
        ui::setMessageService(this);
        m_timer->setInterval(5);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { pressShown(); });
        m_timer->start();
    }
    ~PressedBoxes() override {
        ui::setMessageService(nullptr);
        delete m_timer;
    }
    PressedBoxes(const PressedBoxes&) = delete;
    PressedBoxes& operator=(const PressedBoxes&) = delete;

    int show(const ui::MessageBoxDeclaration& box) override {
        titles.push_back(box.title);
        ++m_depth;
        deepest = std::max(deepest, m_depth);
        const int pressed = m_real.show(box);
        --m_depth;
        return pressed;
    }
    [[noreturn]] void halt(const std::string& text) override {
        titles.push_back("Halt: " + text);
        throw ui::ProgramHalted(text);
    }

    std::vector<std::string> titles;
    int deepest = 0; // boxes open at once, at most

private:
    void pressShown() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box->isVisible() && box->defaultButton() != nullptr) {
                box->defaultButton()->click();
            }
        }
    }

    ui::QtMessageService m_real;
    QTimer* m_timer;
    int m_depth = 0;
};

struct DamagedList {
    const char* name; // the window's object name
    FrameItem item;   // its menu item
    FileId damaged;   // the file its first page comes from
    const char* damagedLabel;
};

void PrintTo(const DamagedList& list, std::ostream* out) {
    *out << list.name;
}

// What each list needs to show a page.
void fillFiles(const std::filesystem::path& dir) {
    store::ThreadState writer(dir);
    store::ProcedureFiles files(writer, store::allFiles);
    for (const char* district : {"Ленинский", "Октябрьский", "Советский"}) {
        writer.REG.clear();
        ASSERT_TRUE(writer.REG.REGION.setUtf8(district));
        writer.file(FileId::Region).add();
    }
    writer.KRE.clear();
    writer.KRE.KREDIT = numbers::Decimal(5000000);
    writer.file(FileId::Kredit).add();
    writer.NOV.clear();
    ASSERT_TRUE(writer.NOV.NASVANIE.setUtf8("Дом на Речной"));
    ASSERT_TRUE(writer.NOV.REGION.setUtf8("Ленинский"));
    writer.NOV.K2 = writer.NOV.KO2 = 3;
    writer.file(FileId::Novoe).add();
    for (int num = 1; num <= 3; ++num) {
        writer.BAS.clear();
        writer.BAS.NUM = numbers::Decimal(num);
        ASSERT_TRUE(writer.BAS.NOM.setUtf8("Клиент"));
        writer.BAS.KREDIT = numbers::Decimal(1000 * num);
        writer.BAS.NOW = 1;
        writer.file(FileId::Base).add();
        writer.VAR.clear();
        writer.VAR.NUM = numbers::Decimal(num);
        ASSERT_TRUE(writer.VAR.NASVANIE.setUtf8("Дом на Речной"));
        writer.file(FileId::Variant).add();
    }
    writer.POD.clear();
    writer.POD.N = numbers::Decimal(1);
    writer.POD.NUM1 = numbers::Decimal(1);
    writer.POD.NUM2 = numbers::Decimal(2);
    writer.file(FileId::Podbor).add();
    ASSERT_TRUE(writer.error().ok());
}

class DamagedListTest : public ::testing::TestWithParam<DamagedList> {
protected:
    fund::testing::TempDir dir;
    std::unique_ptr<shell::MainFrame> frame;

    void SetUp() override {
        fund::testing::qtApp();
        fillFiles(dir.path());
        frame = e2e::startFrame(dir.path());
    }
    void TearDown() override { fund::testing::closeFrame(frame); }

    std::filesystem::path damagedPath() const {
        return dir.file(std::string(store::diskName(GetParam().damaged)) + ".db");
    }
    QWidget* open(FrameItem item, const char* name) {
        frame->action(item)->trigger();
        e2e::settle();
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) {
            if (sub->widget() != nullptr && sub->widget()->objectName() == QString::fromUtf8(name)) {
                return sub->widget();
            }
        }
        return nullptr;
    }
    // Another window of the program, open beside the damaged one.
    QPointer<QWidget> openBystander() {
        const bool onRegion = GetParam().damaged == FileId::Region;
        return open(onRegion ? FrameItem::Kredit : FrameItem::Region,
                    onRegion ? "BrowseKredit" : "BrowseRegion");
    }
};

} // namespace

TEST_P(DamagedListTest, FirstPageUnreadableGivesOneMessageAndClosesOnlyThatList) {
    const DamagedList& list = GetParam();
    QPointer<QWidget> bystander = openBystander();
    ASSERT_FALSE(bystander.isNull());
    // checked whole on this first opening; then the disk spoils a page without any write,
    // so the next opening trusts the check and meets the page on its first read
    QPointer<QWidget> first = open(list.item, list.name);
    ASSERT_FALSE(first.isNull());
    first->parentWidget()->close();
    e2e::settle();
    fund::testing::damageTableRoot(damagedPath());

    PressedBoxes boxes;
    QPointer<QWidget> window = open(list.item, list.name);
    e2e::settle();
    EXPECT_EQ(boxes.titles, (std::vector<std::string>{"Record Retrieval Error"}));
    EXPECT_EQ(boxes.deepest, 1);
    EXPECT_TRUE(window.isNull());
    ASSERT_FALSE(bystander.isNull());
    EXPECT_TRUE(bystander->isVisible());
}

TEST_P(DamagedListTest, PageDamagedWhileTheListIsOpenGivesOneMessageOnTheNextRead) {
    const DamagedList& list = GetParam();
    QPointer<QWidget> bystander = openBystander();
    QPointer<QWidget> window = open(list.item, list.name);
    ASSERT_FALSE(window.isNull());
    auto* listBox = window->findChild<ui::ListBox*>();
    ASSERT_NE(listBox, nullptr);

    PressedBoxes boxes;
    fund::testing::damageTableRoot(damagedPath(), true);
    QTest::keyClick(listBox, Qt::Key_End);
    e2e::settle();
    EXPECT_EQ(boxes.titles, (std::vector<std::string>{"Record Retrieval Error"}));
    EXPECT_TRUE(window.isNull());
    ASSERT_FALSE(bystander.isNull());
    EXPECT_TRUE(bystander->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    FiveLists, DamagedListTest,
    ::testing::Values(DamagedList{"BrowseRegion", FrameItem::Region, FileId::Region, "Region"},
                      DamagedList{"BrowseNovoe", FrameItem::Novoe, FileId::Novoe, "Novoe"},
                      DamagedList{"BrowseKredit", FrameItem::Kredit, FileId::Kredit, "Kredit"},
                      DamagedList{"BrowsePodbor", FrameItem::Podbor, FileId::Podbor, "Podbor"},
                      DamagedList{"SelectVariants", FrameItem::Variants, FileId::Base, "Base"}),
    [](const ::testing::TestParamInfo<DamagedList>& info) { return std::string(info.param.name); });

namespace {

// The highest page that holds records of the pair table: pairs added last, far from the
// list's first page.
int lastPairLeaf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    int page = 0;
    if (sqlite3_prepare_v2(db, "SELECT max(pageno) FROM dbstat WHERE name = 'Podbor' AND pagetype = 'leaf'",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        page = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return page;
}

class DamagedReport : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    std::unique_ptr<shell::MainFrame> frame;

    void SetUp() override {
        fund::testing::qtApp();
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::allFiles);
        writer.BAS.clear();
        writer.BAS.NUM = numbers::Decimal(1);
        ASSERT_TRUE(writer.BAS.NOM.setUtf8("Клиент"));
        writer.file(FileId::Base).add();
        for (int n = 1; n <= 400; ++n) { // many pages of pairs
            writer.POD.clear();
            writer.POD.N = numbers::Decimal(n);
            writer.POD.NUM1 = writer.POD.NUM2 = numbers::Decimal(1);
            ASSERT_TRUE(writer.POD.NOM1.setUtf8("Клиент-получатель"));
            ASSERT_TRUE(writer.POD.NOM2.setUtf8("Клиент-сдающий"));
            writer.file(FileId::Podbor).add();
            ASSERT_TRUE(writer.error().ok());
        }
    }
    void TearDown() override {
        if (frame) {
            fund::testing::closeFrame(frame);
        }
    }
};

} // namespace

// The pair report reads every pair; a page damaged past the list's first page stops it with
// one message, no preview of half a list, and the program goes on.
TEST_F(DamagedReport, AReadErrorInsideTheReportGivesOneMessageAndNoPreview) {
    frame = e2e::startFrame(dir.path());
    QPointer<QWidget> list = e2e::openFromMenu(*frame, FrameItem::Podbor, QStringLiteral("BrowsePodbor"));
    ASSERT_FALSE(list.isNull());
    const int page = lastPairLeaf(dir.file("PODBOR.db"));
    ASSERT_GT(page, 4);

    PressedBoxes boxes;
    fund::testing::damagePage(dir.file("PODBOR.db"), page, true);
    e2e::press(list, "PRINTLIST"); // "Отпечатать список"
    for (int i = 0; i < 500 && boxes.titles.empty(); ++i) {
        QTest::qWait(10);
    }
    e2e::settle();
    // the report's one message; the pair list, should its own reads reach the page meanwhile,
    // gives its own one and closes, never nested in the report's
    ASSERT_FALSE(boxes.titles.empty());
    EXPECT_LE(boxes.titles.size(), 2u);
    for (const std::string& title : boxes.titles) {
        EXPECT_EQ(title, "Record Retrieval Error");
    }
    EXPECT_EQ(boxes.deepest, 1);
    bool previewShown = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        previewShown =
            previewShown || (w->objectName() == QStringLiteral("PREVIEW:WINDOW") && w->isVisible());
    }
    EXPECT_FALSE(previewShown);
    ASSERT_TRUE(frame->isVisible());
}

/*
 * Drives the chains window inside the real main frame: the tests start windows, press buttons
 * found by name and read the labels that result. The queue is written to a temporary directory
 * before the frame opens on it. Each test makes a plan with the PLAN button and then goes on to
 * book an apartment, change a client behind the window's back, or save and print the list.
 */
#include "ChainFiles.h"
#include "QtTestApp.h"
#include "ReportFixture.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "office/FileChooser.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <regex>

using namespace fund;

namespace {

using fund::testing::press;
using fund::testing::settle;

QString text(QWidget* window, const char* label) {
    auto* shown = window->findChild<QLabel*>(QString::fromUtf8(label));
    // A missing label gives "(none)", so a check for an empty text cannot pass just because the
    // label was not found.
    return shown == nullptr ? QStringLiteral("(none)") : shown->text();
}

class ChainWindow : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<shell::MainFrame> frame;

    void SetUp() override {
        fund::testing::qtApp();
        ui::setMessageService(&messages);
        {
            // The block ends the writer before the frame is made, so the queue is complete and its
            // thread state gone when the windows open the files.
            store::ThreadState writer(dir.path());
            store::ProcedureFiles files(writer, store::Procedure::BrowseBase);
            fund::testing::addChainQueue(writer);
        }
        frame = std::make_unique<shell::MainFrame>(dir.path());
        shell::RegisterWindows(*frame);
        frame->show();
        settle();
    }
    void TearDown() override {
        // The frame goes first, while the message service its windows may call is still set and
        // the directory still exists.
        frame.reset();
        ui::setMessageService(nullptr);
    }

    QWidget* chainsWindow() {
        for (QMdiSubWindow* w : frame->mdiArea()->subWindowList()) {
            if (w->widget()->objectName() == QStringLiteral("BrowseCepochka")) {
                return w->widget();
            }
        }
        return nullptr;
    }
};

TEST_F(ChainWindow, TheClientListButtonOpensItAndAPlanShowsItsFiguresAndBooksTheNewApartment) {
    QMdiSubWindow* clients = frame->startWindow(shell::FrameItem::Base);
    ASSERT_NE(clients, nullptr);
    settle();
    press(clients->widget(), "BUTTON10");
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("еще не составлен")));

    press(chains, "PLAN");
    EXPECT_TRUE(
        text(chains, "FIGURES").contains(QStringLiteral("Размещено клиентов: 5 (без ограничений: 5)")))
        << text(chains, "FIGURES").toStdString();
    EXPECT_EQ(text(chains, "LINKSTATE"), QString()); // the first link, as planned

    // the first link is the chain's new apartment
    press(chains, "BOOK");
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("Забронировано новых квартир: 1")))
        << text(chains, "FIGURES").toStdString();
    EXPECT_TRUE(text(chains, "LINKSTATE").contains(QStringLiteral("забронирована")));
}

TEST_F(ChainWindow, ALimitOfNoRingsLeavesTheRingOutAndAChangedClientShowsAsOutdated) {
    ASSERT_NE(frame->startWindow(shell::FrameItem::Chains), nullptr);
    settle();
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    // With rings ruled out, clients 4 and 5 drop out and the chain's three remain of the five
    // possible.
    chains->findChild<QSpinBox*>(QStringLiteral("RINGLIMIT"))->setValue(0);
    press(chains, "PLAN");
    EXPECT_TRUE(
        text(chains, "FIGURES").contains(QStringLiteral("Размещено клиентов: 3 (без ограничений: 5)")))
        << text(chains, "FIGURES").toStdString();
    {
        // The change comes from a second thread state on the same directory, as from another
        // window, while the chains window stays open.
        store::ThreadState other(dir.path());
        store::ProcedureFiles files(other, store::Procedure::BrowseBase);
        fund::testing::moveWish(other, 2);
    }
    auto* list = chains->findChild<ui::ListBox*>(QStringLiteral("BROWSE:1"));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down); // the second link: client 2
    settle();
    EXPECT_TRUE(text(chains, "LINKSTATE").contains(QStringLiteral("Устарело")))
        << text(chains, "LINKSTATE").toStdString();
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    // Client 3 receives from client 2, yet its link is still as planned: client 2 changed what it
    // wants, not what it hands over.
    EXPECT_EQ(text(chains, "LINKSTATE"), QString());
}

// The plan saved to a file and printed carries its figures, not only its links.
TEST_F(ChainWindow, TheSavedAndThePrintedListGiveThePlansFigures) {
    ASSERT_NE(frame->startWindow(shell::FrameItem::Chains), nullptr);
    settle();
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    press(chains, "PLAN");

    office::ScriptedFiles files;
    const std::filesystem::path saved = dir.path() / "plan.csv";
    files.answer(QString::fromStdString(saved.string()));
    frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
    settle();
    const std::string csv = fund::testing::readBytes(saved);
    // The row is chain 1, step 1: client 1 gets three rooms on floor 5 in Дом Б and hands one room
    // on floor 1 to client 2. The line breaks at both ends make the match cover the whole row.
    EXPECT_NE(csv.find("\r\n1;1;;1;Клиент1;;Дом Б;3;5;Центр;1;1;Центр;2\r\n"), std::string::npos) << csv;
    for (const char* line :
         {"Размещено клиентов;5\r\n", "Цепочек;1\r\n", "Колец;1\r\n", "Новых квартир;1\r\n",
          "Остается фонду квартир;0\r\n", "Кольца до (клиентов);3\r\n"}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << " in\n" << csv;
    }

    fund::testing::PreviewWatcher preview;
    preview.arm(fund::testing::PreviewWatcher::Answer::Exit);
    // The preview must have come and gone by the time press returns, so the watcher is armed
    // beforehand.
    press(chains, "PRINTLIST");
    ASSERT_EQ(preview.previews(), 1);
    const std::string pages = preview.allPages();
    for (const char* figure : {"Размещено клиентов: +5", "Цепочек: +1", "Колец: +1", "Новых квартир: +1",
                               "Остается фонду квартир: +0", "Цепочки до \\(ходов\\): +4"}) {
        // The patterns take any run of spaces before the number, so the padding on the printed
        // page does not matter.
        EXPECT_TRUE(std::regex_search(pages, std::regex(figure))) << figure << " in\n" << pages;
    }
}

} // namespace

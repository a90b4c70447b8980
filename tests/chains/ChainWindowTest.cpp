/*
 * Drives the chains window inside a real main frame over data files in a temporary directory. The
 * fixture writes the small queue through a ThreadState of its own, which is closed before the
 * frame starts; the tests then press controls by object name and read the labels, the saved file
 * or the printed pages. Changes made behind the window's back go through further ThreadStates, as
 * another window would make them. Messages and file choices are scripted, so no dialog waits for a
 * person.
 */
#include "ChainFiles.h"
#include "QtTestApp.h"
#include "ReportFixture.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "chains/ChainRun.h"
#include "office/FileChooser.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WindowModal.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <regex>

using namespace fund;

namespace {

using fund::testing::press;
using fund::testing::settle;

// A missing label gives "(none)" rather than an empty string, so the checks that expect an empty
// LINKSTATE cannot pass because the label was not found.
QString text(QWidget* window, const char* label) {
    auto* shown = window->findChild<QLabel*>(QString::fromUtf8(label));
    return shown == nullptr ? QStringLiteral("(none)") : shown->text();
}

class ChainWindow : public ::testing::Test {
protected:
    // Declared before the frame and so destroyed after it: the directory and the message service
    // outlive the windows that use them.
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<shell::MainFrame> frame;

    void SetUp() override {
        // The application object must exist before any widget is created.
        fund::testing::qtApp();
        ui::setMessageService(&messages);
        {
            // The block closes the files and then the connection before the frame opens the same
            // directory.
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
        // The frame goes first, while the scripted messages can still answer anything it asks; the
        // service then lets go of a member that is about to be destroyed.
        frame.reset();
        ui::setMessageService(nullptr);
    }

    // Searches the open child windows anew at each call and returns null when the chains window is
    // not among them.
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

    // Five are housed: clients 1, 2 and 3 in the chain, 4 and 5 in the ring. Nothing fits client 6
    // even without limits, so both figures agree.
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
    // Zero bars rings, so clients 4 and 5 drop out and three remain, while the unlimited figure
    // stays at 5.
    chains->findChild<QSpinBox*>(QStringLiteral("RINGLIMIT"))->setValue(0);
    press(chains, "PLAN");
    EXPECT_TRUE(
        text(chains, "FIGURES").contains(QStringLiteral("Размещено клиентов: 3 (без ограничений: 5)")))
        << text(chains, "FIGURES").toStdString();
    {
        // Changes client 2 after planning through a separate ThreadState, as a second window
        // would, so the chains window has to notice it from the file.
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
    // The third link belongs to client 3, whose record was not touched: the outdated mark applies
    // to single links, not to the whole plan.
    QTest::keyClick(list, Qt::Key_Down);
    settle();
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
    // Has to be given before the action is triggered, because the save asks for the path while it
    // runs.
    files.answer(QString::fromStdString(saved.string()));
    frame->findChild<QAction*>(QStringLiteral("ItemSaveList"))->trigger();
    settle();
    const std::string csv = fund::testing::readBytes(saved);
    // The line breaks on both sides make this match a complete row: client 1 gets 3 rooms on floor
    // 5 in Дом Б and hands 1 room on floor 1 to client 2.
    EXPECT_NE(csv.find("\r\n1;1;;1;Клиент1;;Дом Б;3;5;Центр;1;1;Центр;2\r\n"), std::string::npos) << csv;
    for (const char* line :
         {"Размещено клиентов;5\r\n", "Цепочек;1\r\n", "Колец;1\r\n", "Новых квартир;1\r\n",
          "Остается фонду квартир;0\r\n", "Кольца до (клиентов);3\r\n"}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << " in\n" << csv;
    }

    fund::testing::PreviewWatcher preview;
    // Armed before the press, since the preview opens and is closed again within it.
    preview.arm(fund::testing::PreviewWatcher::Answer::Exit);
    press(chains, "PRINTLIST");
    ASSERT_EQ(preview.previews(), 1);
    const std::string pages = preview.allPages();
    // These are regular expressions: " +" accepts however many spaces the page layout puts before
    // the figure, and the brackets are escaped to be matched literally.
    for (const char* figure : {"Размещено клиентов: +5", "Цепочек: +1", "Колец: +1", "Новых квартир: +1",
                               "Остается фонду квартир: +0", "Цепочки до \\(ходов\\): +4"}) {
        EXPECT_TRUE(std::regex_search(pages, std::regex(figure))) << figure << " in\n" << pages;
    }
}

// Planning runs beside the window: the progress window stays live while the integer program
// searches, and Cancel or closing the program ends the run with the plan that was there.
TEST_F(ChainWindow, CancelOrClosingTheProgramStopsALongRunAndKeepsThePreviousPlan) {
    ASSERT_NE(frame->startWindow(shell::FrameItem::Chains), nullptr);
    settle();
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    press(chains, "PLAN");
    const QString before = text(chains, "FIGURES");
    ASSERT_TRUE(before.contains(QStringLiteral("Размещено клиентов: 5"))) << before.toStdString();
    {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::BrowseBase);
        // Its numbers start at 101, clear of clients 1 to 6, and its size makes the next run long
        // enough to be interrupted.
        fund::testing::addSlowQueue(writer, 8000);
    }

    using Clock = std::chrono::steady_clock;
    // Plans, ending the run by `end` once the worker has been at it a while; seconds from
    // then until the run returned.
    auto planAndEnd = [&](const std::function<void(QWidget*)>& end) {
        Clock::time_point ended;
        QString shownText;
        bool blocked = false;
        // Registered before the press, which does not return until the run is over. If the
        // progress window closed within 300 ms, the timer would go with it, shownText would stay
        // empty and the check below would fail. `progress` is copied because the outer lambda has
        // returned when the timer fires; the other captures live until the press returns.
        fund::testing::whenShown(QStringLiteral("PROGRESS"), [&](QWidget* progress) {
            // a timer of the window's thread fires while the worker plans
            QTimer::singleShot(300, progress, [&, progress] {
                shownText = progress->findChild<QLabel*>(QStringLiteral("PROGRESS:USERSTRING"))->text();
                blocked = ui::WindowModal::blocked(ui::WindowModal::ownerOf(chains));
                // repaint() paints at once, so the waiting window has to be able to draw itself
                // while the worker is still planning.
                chains->repaint();
                ended = Clock::now();
                end(progress);
            });
        });
        // Drops earlier messages, so the last one shown must come from this run.
        messages.reset();
        press(chains, "PLAN");
        EXPECT_EQ(shownText, QStringLiteral("Составление плана цепочек…"));
        EXPECT_TRUE(blocked) << "the window waits for its run";
        EXPECT_EQ(messages.shown().empty() ? std::string() : messages.shown().back().text,
                  "План не составлен: составление прервано.");
        return std::chrono::duration<double>(Clock::now() - ended).count();
    };
    // uncancelled the run takes about a minute in the sanitizer build
    EXPECT_LT(planAndEnd([](QWidget* progress) {
                  progress->findChild<QPushButton*>(QStringLiteral("PROGRESS:CANCEL"))->click();
              }),
              10.0)
        << "the run ended after Cancel";
    // The queue has grown by 8000 clients, so unchanged figures mean that the cancelled run
    // replaced nothing.
    EXPECT_EQ(text(chains, "FIGURES"), before);

    EXPECT_LT(planAndEnd([this](QWidget*) {
                  // The answer is queued before close(), which asks its question before it
                  // returns.
                  messages.answer(ui::Yes); // close the open windows and leave
                  frame->close();
              }),
              10.0)
        << "the run ended as the program closed";
    settle();
    EXPECT_FALSE(frame->isVisible());
    // The window is gone by now, so the stored plan is read from the file through a fresh
    // ThreadState.
    store::ThreadState reader(dir.path());
    store::ProcedureFiles files(reader, store::Procedure::BrowseCepochka);
    fund::chains::PlanFigures stored;
    ASSERT_TRUE(fund::chains::readPlanFigures(reader, stored));
    EXPECT_EQ(stored.housed, 5) << "the plan in the file is the one made before";
}

} // namespace

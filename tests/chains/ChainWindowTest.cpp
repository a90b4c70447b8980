#include "ChainFiles.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace fund;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(10);
    }
}

void click(QWidget* window, const char* label) {
    auto* button = window->findChild<ui::PushButton*>(QString::fromUtf8(label));
    ASSERT_NE(button, nullptr) << label;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

QString text(QWidget* window, const char* label) {
    auto* shown = window->findChild<QLabel*>(QString::fromUtf8(label));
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
    click(clients->widget(), "BUTTON10");
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("еще не составлен")));

    click(chains, "PLAN");
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("Размещено клиентов: 5 (без ограничений: 5)")))
        << text(chains, "FIGURES").toStdString();
    EXPECT_EQ(text(chains, "LINKSTATE"), QString()); // the first link, as planned

    // the first link is the chain's new apartment
    click(chains, "BOOK");
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("Забронировано новых квартир: 1")))
        << text(chains, "FIGURES").toStdString();
    EXPECT_TRUE(text(chains, "LINKSTATE").contains(QStringLiteral("забронирована")));
}

TEST_F(ChainWindow, ALimitOfNoRingsLeavesTheRingOutAndAChangedClientShowsAsOutdated) {
    ASSERT_NE(frame->startWindow(shell::FrameItem::Chains), nullptr);
    settle();
    QWidget* chains = chainsWindow();
    ASSERT_NE(chains, nullptr);
    chains->findChild<QSpinBox*>(QStringLiteral("RINGLIMIT"))->setValue(0);
    click(chains, "PLAN");
    EXPECT_TRUE(text(chains, "FIGURES").contains(QStringLiteral("Размещено клиентов: 3 (без ограничений: 5)")))
        << text(chains, "FIGURES").toStdString();
    {
        store::ThreadState other(dir.path());
        store::ProcedureFiles files(other, store::Procedure::BrowseBase);
        fund::testing::moveWish(other, 2);
    }
    auto* list = chains->findChild<ui::ListBox*>(QStringLiteral("BROWSE:1"));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down); // the second link: client 2
    settle();
    EXPECT_TRUE(text(chains, "LINKSTATE").contains(QStringLiteral("Устарело"))) << text(chains, "LINKSTATE").toStdString();
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(text(chains, "LINKSTATE"), QString());
}

} // namespace

// The preview on real windows: thumbnails, zoom, paging, the dialogs, and the answer.

#include "ReportFixture.h"
#include "platform/report/Report.h"
#include "platform/ui/Icons.h"
#include "platform/ui/SpinField.h"
#include "platform/ui/WindowModal.h"
#include "reports/PageImage.h"
#include "reports/PreviewWindow.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace fund::testing {
namespace {

using reports::PreviewWindow;
using Zoom = PreviewWindow::Zoom;

// Pages that say which they are: "Page 1" ... on an A4 sheet.
class Pages {
public:
    // Prints one detail per page into the public queue, so the test that asks for 10 pages gets
    // entries 0 to 9 reading "Page 1" to "Page 10". The field T:N is bound to m_number before the
    // report is built on the scope.
    explicit Pages(int count) {
        m_scope.bindField("T:N", m_number);
        report::ReportLayout layout;
        layout.name = "pages";
        layout.body = {20, 20, 170, 250};
        // The detail is as tall as the body, 250 of 250, so two never fit on one sheet and each
        // printDetail() takes a page of its own. A smaller detail would break every page count in
        // these tests.
        layout.detail.rect = {0, 0, 170, 250};
        layout.detail.controls = {report::Control::constant("Page", {0, 0, 0, 0}),
                                  report::Control::field("T:N", "@n_4", {12, 0, 0, 0})};
        m_report.emplace(layout, m_scope);
        m_report->attach(queue);
        for (int n = 1; n <= count; ++n) {
            // The bound number must be set before printDetail(), which prints the value it finds
            // at that moment.
            m_number = n;
            m_report->printDetail();
        }
        // No further detail comes to push the last page out, so it is ended by hand.
        m_report->endPage();
    }

    // Declared first and so destroyed last: the report attached to it goes before it. By the same
    // order the report goes before the scope, and the scope before the number bound in it.
    report::PreviewQueue queue;

private:
    numbers::DecimalField<5, 0> m_number;
    expr::Scope m_scope;
    std::optional<report::Report> m_report;
};

class PreviewTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget. The fixture is built anew for each
    // test, and later calls find the application already made.
    PreviewTest() { ensureApplication(); }

    // Shows a preview of the given number of pages and waits until it is really on screen, since
    // sizes and visibility mean little before that. The pages stay in the fixture because the
    // window works on their queue; the window belongs to the test body and so dies first. A second
    // call in one test would replace the queue under the first window.
    std::unique_ptr<PreviewWindow> open(int pages) {
        m_pages = std::make_unique<Pages>(pages);
        auto window = std::make_unique<PreviewWindow>(m_pages->queue);
        window->resize(900, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Searches all descendants by object name and type, and gives null when there is none. Some
    // tests rely on the null to see that the zoom area is gone.
    template <class T> static T* child(QWidget& window, const char* name) {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    // Works through the window's own spins, so a test that uses it also covers the way from a spin
    // to the layout.
    static void setGrid(PreviewWindow& window, int across, int down) {
        child<ui::SpinField>(window, "PAGESACROSS")->setValue(across);
        child<ui::SpinField>(window, "PAGESDOWN")->setValue(down);
    }

    // Types as a user would: the old text is selected first so that the new digits replace it
    // instead of mixing with it, and Return commits the value.
    static void typeInto(ui::SpinField* spin, const char* text) {
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Runs `answer` on the modal window or popup that the next call opens.
    static void whenModal(std::function<void(QWidget&)> answer) {
        // Must be called before the action that opens the window, because that action returns only
        // after the window is answered. The timer keeps firing in the event loop that runs
        // meanwhile.
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            // An open menu is found as the active popup, a dialog as the newest window-modal one.
            QWidget* modal = QApplication::activePopupWidget();
            if (modal == nullptr) {
                modal = ui::WindowModal::newest();
            }
            // The preview itself can be the window found, so it is passed over and the timer goes
            // on looking for what opens above it.
            if (modal != nullptr && dynamic_cast<PreviewWindow*>(modal) == nullptr) {
                // Stopped before the answer runs: the clicks in it can process events, and another
                // tick would answer a second time. The timer is deleted later because this code
                // runs inside its own signal.
                timer->stop();
                timer->deleteLater();
                answer(*modal);
            }
        });
        timer->start();
    }

    std::unique_ptr<Pages> m_pages;
};

TEST_F(PreviewTest, OnePageDisablesTheSpinsAndTheViewMenuAndStillZooms) {
    auto window = open(1);
    EXPECT_FALSE(child<ui::SpinField>(*window, "CURRENTPAGE")->isEnabled());
    EXPECT_FALSE(child<ui::SpinField>(*window, "PAGESACROSS")->isEnabled());
    EXPECT_FALSE(child<ui::SpinField>(*window, "PAGESDOWN")->isEnabled());
    EXPECT_FALSE(child<QMenu>(*window, "VIEWMENU")->isEnabled());
    // the program's own printer, whatever the desktop's theme holds
    EXPECT_EQ(child<QToolButton>(*window, "PRINTBUTTON")->icon().pixmap(16, 16).toImage(),
              ui::printerIcon().pixmap(16, 16).toImage());
    // One cell for the single page. Zooming below takes the thumbnails away and puts one page
    // image in a scroll area instead.
    EXPECT_EQ(window->thumbnailCount(), 1);
    EXPECT_EQ(window->pageText(), QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(window->zoomText(), QStringLiteral("No Zoom"));
    EXPECT_TRUE(child<QAction>(*window, "ZOOMNOZOOM")->isChecked());

    child<QAction>(*window, "ZOOM100")->trigger();
    EXPECT_EQ(window->zoom(), Zoom::Percent100);
    EXPECT_EQ(window->zoomText(), QStringLiteral("Zoom (100%)"));
    EXPECT_TRUE(child<QAction>(*window, "ZOOM100")->isChecked());
    EXPECT_FALSE(child<QAction>(*window, "ZOOMNOZOOM")->isChecked());
    EXPECT_EQ(window->thumbnailCount(), 0);
    // The scroll area "102" exists only while zoomed, so finding it is itself a check of the mode.
    ASSERT_NE(child<QScrollArea>(*window, "102"), nullptr);
    // At 100% the page is shown at exactly the natural size of its image, with no scaling to the
    // window.
    EXPECT_EQ(child<reports::PageImage>(*window, "ZOOMIMAGE")->size(),
              reports::PageImage::naturalSize(m_pages->queue[0].PRINTPREVIEWIMAGE));
}

TEST_F(PreviewTest, TenPagesOnATwoByTwoGridStepByFourAndBack) {
    auto window = open(10);
    setGrid(*window, 2, 2);
    EXPECT_EQ(window->thumbnailCount(), 4);
    EXPECT_EQ(window->pageText(), QStringLiteral("Pages 1-4 of 10"));
    EXPECT_FALSE(child<QAction>(*window, "PREVIOUS")->isEnabled());

    // Four cells a view give first pages 1, 5 and 9. The last text comes twice because a further
    // step, 9 + 4 = 13, would pass page 10, so the view stays.
    const QStringList forward = {QStringLiteral("Pages 5-8 of 10"), QStringLiteral("Pages 9-10 of 10"),
                                 QStringLiteral("Pages 9-10 of 10")};
    for (const QString& expected : forward) {
        child<QAction>(*window, "NEXT")->trigger();
        EXPECT_EQ(window->pageText(), expected);
    }
    EXPECT_EQ(window->currentPage(), 9);
    EXPECT_FALSE(child<QAction>(*window, "NEXT")->isEnabled());
    // The cells are named from 204 on, so with page 9 in 204, page 10 is in 205, which is queue
    // entry 9 counted from zero. Cells 206 and 207 have no page left and are hidden.
    EXPECT_TRUE(child<QWidget>(*window, "205")->isVisible());
    EXPECT_FALSE(child<QWidget>(*window, "206")->isVisible());
    EXPECT_FALSE(child<QWidget>(*window, "207")->isVisible());
    EXPECT_FALSE(child<QWidget>(*window, "107")->isVisible());
    EXPECT_EQ(child<reports::PageImage>(*window, "205")->pageName(), m_pages->queue[9].PRINTPREVIEWIMAGE);

    // The key and the menu action go back by the same step: 9 - 4 = 5, then 5 - 4 = 1.
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    EXPECT_EQ(window->pageText(), QStringLiteral("Pages 5-8 of 10"));
    child<QAction>(*window, "PREVIOUS")->trigger();
    EXPECT_EQ(window->pageText(), QStringLiteral("Pages 1-4 of 10"));
    EXPECT_EQ(window->currentPage(), 1);
}

TEST_F(PreviewTest, ClickingTheThirdThumbnailFromPageFiveShowsPageSevenAtPageWidthAndBack) {
    auto window = open(10);
    setGrid(*window, 2, 2);
    child<QAction>(*window, "NEXT")->trigger();
    // 206 is the third cell, two after the first, so on the view of pages 5-8 it holds 5 + 2 = 7.
    QTest::mouseClick(child<QWidget>(*window, "206"), Qt::LeftButton);
    EXPECT_EQ(window->zoom(), Zoom::PageWidth);
    EXPECT_EQ(window->currentPage(), 7);
    EXPECT_EQ(window->pageText(), QStringLiteral("Page 7 of 10"));
    EXPECT_EQ(window->zoomText(), QStringLiteral("Zoom (Page Width)"));
    EXPECT_EQ(window->thumbnailCount(), 0);
    auto* area = child<QScrollArea>(*window, "102");
    ASSERT_NE(area, nullptr);
    // Lets the pending layout finish, or the scroll bar and the widths would be read too early.
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    auto* page = child<reports::PageImage>(*window, "ZOOMIMAGE");
    EXPECT_EQ(page->pageName(), m_pages->queue[6].PRINTPREVIEWIMAGE);
    // The page may be up to 2 pixels narrower than the viewport but never wider, since a wider one
    // would bring the horizontal scroll bar back.
    EXPECT_LE(page->width(), area->viewport()->width());
    EXPECT_GE(page->width(), area->viewport()->width() - 2);

    QTest::mouseClick(page, Qt::LeftButton);
    EXPECT_EQ(window->zoom(), Zoom::NoZoom);
    EXPECT_EQ(child<QScrollArea>(*window, "102"), nullptr);
    // The page that was zoomed becomes the first cell. The view isn't moved back to a multiple of
    // four, which would have given pages 5-8.
    EXPECT_EQ(window->pageText(), QStringLiteral("Pages 7-10 of 10"));
}

TEST_F(PreviewTest, PageNumbersOutsideTheRangeAreSetToTheLimits) {
    auto window = open(10);
    auto* spin = child<ui::SpinField>(*window, "CURRENTPAGE");
    EXPECT_EQ(spin->statusTip(), QStringLiteral("Enter a page number from 1 to 10"));
    // The grid is still one by one here, so the text names a single page. 99 goes down to 10, and
    // 0 below goes up to 1.
    typeInto(spin, "99");
    EXPECT_EQ(window->currentPage(), 10);
    EXPECT_EQ(window->pageText(), QStringLiteral("Page 10 of 10"));
    typeInto(spin, "0");
    EXPECT_EQ(window->currentPage(), 1);
    typeInto(child<ui::SpinField>(*window, "PAGESACROSS"), "11");
    EXPECT_EQ(window->pagesAcross(), 10);
    // The page is back at 1 and there is one row, so ten across shows all ten pages.
    EXPECT_EQ(window->thumbnailCount(), 10);
}

TEST_F(PreviewTest, ThreeHundredPercentOnASmallWindowScrollsBothWays) {
    auto window = open(3);
    // The narrowest window and a low height make sure that the enlarged page overflows in both
    // directions.
    window->resize(window->minimumWidth(), 400);
    child<QAction>(*window, "ZOOM300")->trigger();
    QApplication::processEvents();
    auto* area = child<QScrollArea>(*window, "102");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // zoom mode pages one by one
    child<QAction>(*window, "NEXT")->trigger();
    EXPECT_EQ(window->pageText(), QStringLiteral("Page 2 of 3"));
}

TEST_F(PreviewTest, TheZoomButtonPopupChecksTheCurrentChoice) {
    auto window = open(2);
    QStringList checked;
    // Builds an answer for whenModal(): it notes the checked entries first, then picks the entry
    // with the given text. Noting comes first because picking changes the zoom and closes the
    // menu.
    const auto pick = [&checked](const char* item) {
        return [&checked, item](QWidget& popup) {
            for (QAction* action : popup.actions()) {
                if (action->isChecked()) {
                    checked << action->text();
                }
            }
            auto& menu = static_cast<QMenu&>(popup);
            for (QAction* action : popup.actions()) {
                if (action->text() == QString::fromUtf8(item)) {
                    // Making the entry active and pressing Return picks it without knowing where
                    // it is drawn.
                    menu.setActiveAction(action);
                    QTest::keyClick(&menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when no entry has that text. The menu must still be closed, or the click
            // that opened it would not return.
            QTest::keyClick(&menu, Qt::Key_Escape);
        };
    };
    whenModal(pick("200%"));
    QTest::mouseClick(child<QToolButton>(*window, "ZOOMBUTTON"), Qt::LeftButton);
    EXPECT_EQ(window->zoom(), Zoom::Percent200);
    whenModal(pick("nothing of it"));
    QTest::mouseClick(child<QToolButton>(*window, "ZOOMBUTTON"), Qt::LeftButton);
    EXPECT_EQ(window->zoom(), Zoom::Percent200);
    // One entry for each popup: "No Zoom" before 200% was picked, "200%" the next time. The popup
    // left by Escape changed nothing.
    EXPECT_EQ(checked, (QStringList{QStringLiteral("No Zoom"), QStringLiteral("200%")}));
}

TEST_F(PreviewTest, JumpAndChangeDisplayDialogs) {
    auto window = open(10);
    // Each call serves one window only, so it is repeated before every trigger.
    whenModal([](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("JUMPWINDOW"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Jump to a Report Page"));
        typeInto(dialog.findChild<ui::SpinField*>(QStringLiteral("JUMPPAGE")), "8");
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKBUTTON")), Qt::LeftButton);
    });
    child<QAction>(*window, "JUMP")->trigger();
    EXPECT_EQ(window->currentPage(), 8);

    whenModal([](QWidget& dialog) {
        typeInto(dialog.findChild<ui::SpinField*>(QStringLiteral("JUMPPAGE")), "3");
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CANCELBUTTON")), Qt::LeftButton);
    });
    child<QAction>(*window, "JUMP")->trigger();
    // The 3 typed before Cancel is dropped and the page stays at 8.
    EXPECT_EQ(window->currentPage(), 8);

    whenModal([](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("SELECTWINDOW"));
        dialog.findChild<ui::SpinField*>(QStringLiteral("INPUT:PAGESACROSS"))->setValue(3);
        dialog.findChild<ui::SpinField*>(QStringLiteral("INPUT:PAGESDOWN"))->setValue(2);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKBUTTON")), Qt::LeftButton);
    });
    child<QAction>(*window, "CHANGEDISPLAY")->trigger();
    // This counts cells, 3 x 2 = 6, not pages. Page 8 stays first, so only three of the cells have
    // a page to show.
    EXPECT_EQ(window->thumbnailCount(), 6);
    EXPECT_EQ(window->pageText(), QStringLiteral("Pages 8-10 of 10"));
    EXPECT_EQ(child<ui::SpinField>(*window, "PAGESACROSS")->value(), 3);
}

TEST_F(PreviewTest, ResizingLaysTheThumbnailsOutAgain) {
    auto window = open(4);
    setGrid(*window, 2, 1);
    const QSize before = child<QWidget>(*window, "204")->size();
    window->resize(window->width() + 300, window->height() + 300);
    QApplication::processEvents();
    const QSize after = child<QWidget>(*window, "204")->size();
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(after.height(), before.height());
    // every cell keeps the page's proportions
    EXPECT_NEAR(static_cast<double>(after.height()) / after.width(), 297.0 / 210.0, 0.05);
}

TEST_F(PreviewTest, OnlyPrintAnswersCompleted) {
    const Pages pages(3);
    const TempDir dir;
    store::ThreadState state(dir.path());
    const struct {
        const char* how;
        int response;
    } cases[] = {{"PRINTBUTTON", store::RequestCompleted},
                 {"EXITBUTTON", store::RequestCancelled},
                 {"close box", store::RequestCancelled}};
    for (const auto& c : cases) {
        // Queued before the call because ReportPreview() returns only once the window is answered;
        // the shot then fires in the event loop that runs inside it. The name is copied into a
        // string that the lambda owns.
        QTimer::singleShot(0, qApp, [how = std::string(c.how)] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // The call makes its window itself and hands out no pointer, so the window is
                // looked up by name among the visible top-level ones.
                if (top->objectName() == QStringLiteral("PREVIEW:WINDOW") && top->isVisible()) {
                    if (how == "close box") {
                        top->close();
                    } else {
                        QTest::mouseClick(top->findChild<QToolButton*>(QString::fromStdString(how)),
                                          Qt::LeftButton);
                    }
                }
            }
        });
        reports::ReportPreview(state, pages.queue);
        EXPECT_EQ(state.CallResponse, c.response) << c.how;
    }
}

TEST_F(PreviewTest, SaveAsPdfWritesEveryPageWithoutPrinting) {
    auto window = open(4);
    const TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "report.pdf").string());
    whenModal([file](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("SAVEPDFDIALOG"));
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(file);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&files, "accept");
    });
    child<QAction>(*window, "SAVEPDF")->trigger();
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The layout may put several spaces before the number, hence \s+. The \b keeps "Page 1"
        // from matching a page that says "Page 10".
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("Page\\s+%1\\b").arg(i + 1)))) << i;
    }
    // Saving is no answer to the preview: it stays open, and print is still not chosen.
    EXPECT_FALSE(window->printChosen());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace fund::testing

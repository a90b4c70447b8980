// The pair list and its form on real windows over real data files: deleting a pair frees
// exactly the clients no other pair still holds, in one transaction with the deletion;
// inserting and changing are refused; printing hands the pairs to the report.

#include "FrameTest.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WindowActions.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/driver/Errors.h"
#include "platform/driver/FaultInjection.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "results/BrowsePodbor.h"
#include "shell/MainFrame.h"
#include "shell/Windows.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace fund;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;

namespace {

using fund::testing::settle;
using fund::testing::whenShown;

// Chooses item `item` (from 1) of the next context menu.
void chooseFromNextMenu(int item) {
    // Call this before the right click. The timer polls from the event loop, so it can still act
    // when the click does not return until the menu closes. It has no time limit: it keeps polling
    // until some popup menu is active.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, item] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the key is sent: the chosen action may open a window with an event
            // loop of its own, and a running timer would fire again there. The timer is inside its
            // own signal here, hence deleteLater and not delete.
            timer->stop();
            timer->deleteLater();
            int n = 0;
            for (QAction* action : menu->actions()) {
                // Separators are skipped before n is raised, so item 2 is the second real entry
                // wherever the dividing lines stand. If the menu has fewer entries, nothing is
                // chosen and the menu stays open.
                if (!action->isSeparator() && ++n == item) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
        }
    });
    timer->start();
}

// Answers boxes as its inner service does and notes which window stood behind each.
class WindowBehindBoxes final : public ui::MessageService {
public:
    // Plain copies of what was on screen, because the window may be gone by the time a test looks.
    // With no modal window open, everything but the box's title and text stays empty.
    struct Seen {
        std::string title;
        std::string text;
        QString window;
        QString caption;
        QStringList tabs;
        std::map<QString, QString> prompts;
    };

    // Installs itself for as long as it lives and puts the inner service back at the end. The
    // inner service must therefore outlive it, and nested witnesses must end in reverse order.
    explicit WindowBehindBoxes(ui::MessageService& inner) : m_inner(inner) { ui::setMessageService(this); }
    ~WindowBehindBoxes() override { ui::setMessageService(&m_inner); }
    WindowBehindBoxes(const WindowBehindBoxes&) = delete;
    WindowBehindBoxes& operator=(const WindowBehindBoxes&) = delete;

    // The picture is taken before the inner service answers, since the answer may lead the program
    // to close the window standing behind the box.
    int show(const ui::MessageBoxDeclaration& box) override {
        Seen seen{box.title, box.text, {}, {}, {}, {}};
        if (QWidget* w = ui::WindowModal::newest()) {
            seen.window = w->objectName();
            seen.caption = w->windowTitle();
            if (auto* sheet = w->findChild<ui::Sheet*>()) {
                for (int i = 0; i < sheet->count(); ++i) {
                    seen.tabs << sheet->tabText(i);
                }
            }
            for (auto* label : w->findChildren<QLabel*>()) {
                // Keyed by object name, so labels that share a name, or have none, overwrite each
                // other and the last one found remains.
                seen.prompts[label->objectName()] = label->text();
            }
        }
        m_seen.push_back(seen);
        return m_inner.show(box);
    }
    [[noreturn]] void halt(const std::string& text) override;

    const std::vector<Seen>& seen() const { return m_seen; }

private:
    ui::MessageService& m_inner;
    std::vector<Seen> m_seen;
};

void WindowBehindBoxes::halt(const std::string& text) {
    m_inner.halt(text);
    std::abort(); // the inner service never returns either
}

// The expected values of a client's BAS.IND and BAS.SDIND. In these tests IND goes with standing
// as NUM1 of some pair, SDIND with standing as NUM2: the pair 1-2 alone gives client 1 {1, 0} and
// client 2 {0, 1}.
struct Flags {
    int ind = 0;
    int sdind = 0;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints "IND 1 SDIND
// 0" and not raw bytes. It must stay in the namespace of Flags.
void PrintTo(const Flags& f, std::ostream* os) {
    *os << "IND " << f.ind << " SDIND " << f.sdind;
}

// A client held in another window's form: read and watched, as a form holds it before it saves.
class HeldClient {
public:
    // Reads the client by its number and then starts the watch, so the later save is compared with
    // the record as it was at this moment. Create it before the action under test.
    HeldClient(const std::filesystem::path& dir, int num) : m_state(dir), m_use(m_state, FileId::Base) {
        m_state.BAS.NUM = numbers::Decimal(num);
        m_state.file(FileId::Base).get(store::Base::NUM_KEY);
        m_state.file(FileId::Base).watch();
    }
    // False when the save meets "changed by another station": someone rewrote the client.
    bool savesCleanly() {
        // Writes the record back unchanged. That finds out even a rewrite that left the same
        // values behind, which a look at the flags could not show.
        m_state.file(FileId::Base).rewrite();
        return m_state.error().ok();
    }

private:
    // Declared before m_use, which is built on it; members are destroyed in reverse order, so the
    // file use ends while its state still exists.
    store::ThreadState m_state;
    store::FileUse m_use;
};

class PairWindows : public fund::testing::FrameTest {
protected:
    // The frame is already open when a test adds its clients and pairs; the rows only have to be
    // there before the pair list is opened.
    void SetUp() override {
        FrameTest::SetUp();
        openFrame({900, 700});
    }

    // Goes through the frame's own menu action. The result is null when no such window came up, so
    // the tests assert on it before use.
    BrowseWindow* openPairList() {
        frame->action(FrameItem::Podbor)->trigger();
        settle();
        return frame->findChild<BrowseWindow*>(QStringLiteral("BrowsePodbor"));
    }

    // Writes through a state of its own that ends with the call, so the window under test meets
    // the client only through the data files. A failed ASSERT leaves just this helper; the test
    // itself goes on.
    void addClient(int num, Flags flags) {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::BrowsePodbor);
        writer.BAS.NUM = numbers::Decimal(num);
        ASSERT_TRUE(writer.BAS.NOM.setUtf8("Клиент " + std::to_string(num)));
        writer.BAS.IND = static_cast<std::uint8_t>(flags.ind);
        writer.BAS.SDIND = static_cast<std::uint8_t>(flags.sdind);
        writer.file(FileId::Base).add();
        ASSERT_TRUE(writer.error().ok());
    }
    // Stores the pair only and leaves the clients' flags alone. Tests set both by hand, which lets
    // them build mismatches such as a pair whose client has its flag already clear.
    void addPair(int n, int num1, int num2) {
        store::ThreadState writer(dir.path());
        store::ProcedureFiles files(writer, store::Procedure::BrowsePodbor);
        writer.POD.N = numbers::Decimal(n);
        writer.POD.NUM1 = numbers::Decimal(num1);
        writer.POD.NUM2 = numbers::Decimal(num2);
        writer.file(FileId::Podbor).add();
        ASSERT_TRUE(writer.error().ok());
    }

    // Reads with a fresh state, so the answer comes from the files and not from the window's own
    // record buffers. The client must exist, as the read is taken as successful.
    Flags flagsOf(int num) {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::Procedure::BrowsePodbor);
        reader.BAS.NUM = numbers::Decimal(num);
        reader.file(FileId::Base).get(store::Base::NUM_KEY);
        return {reader.BAS.IND, reader.BAS.SDIND};
    }
    // The pairs on disk as "N:NUM1-NUM2", in pair number order.
    std::vector<std::string> pairsOnDisk() {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::Procedure::BrowsePodbor);
        std::vector<std::string> out;
        driver::File& file = reader.file(FileId::Podbor);
        // The key order has to be set before the first next(), which then starts at the lowest
        // pair number. The loop ends at the first next() that reports an error, as it does past
        // the last row.
        file.setKeyOrder(store::Podbor::N_KEY);
        for (file.next(); reader.error().ok(); file.next()) {
            out.push_back(reader.POD.N.value().toString() + ":" + reader.POD.NUM1.value().toString() + "-" +
                          reader.POD.NUM2.value().toString());
        }
        return out;
    }

    // Uses the same "N:NUM1-NUM2" form as pairsOnDisk(), so screen and disk can be held against
    // the same expectation. Rows count from 1, columns from 0, and only the page now loaded is
    // read.
    static std::vector<std::string> rows(BrowseWindow* window) {
        std::vector<std::string> out;
        for (int row = 1; row <= window->engine().page().count(); ++row) {
            const ui::ListBox* list = window->listBox();
            out.push_back(list->cellText(row, 0).trimmed().toStdString() + ":" +
                          list->cellText(row, 1).trimmed().toStdString() + "-" +
                          list->cellText(row, 2).trimmed().toStdString());
        }
        return out;
    }
    // The label is the widget's object name, such as "DELETE:3", not the caption the user reads.
    static ui::PushButton* button(QWidget* window, const char* label) {
        return window->findChild<ui::PushButton*>(QString::fromUtf8(label));
    }
    // Sends a real mouse click, so a disabled button ignores it as it would ignore the user; the
    // empty list test relies on that.
    static void press(QWidget* window, const char* label) {
        ui::PushButton* b = button(window, label);
        ASSERT_NE(b, nullptr) << label;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
};

TEST_F(PairWindows, DeletingAPairFreesOnlyTheSidesNoRemainingPairHolds) {
    // client 1 receives in pairs 1 and 2 and hands over in pair 3; client 2 the other way round
    addClient(1, {1, 1});
    // The starting flags agree with the three pairs below: clients 1 and 2 each stand once or more
    // on both sides, client 3 only as NUM2 of pair 2.
    addClient(2, {1, 1});
    addClient(3, {0, 1});
    addPair(1, 1, 2);
    addPair(2, 1, 3);
    addPair(3, 2, 1);

    // The window is built by hand here, not from the menu, so that the test shares the
    // PairSelection with it and can watch the selection follow the highlight.
    auto selection = std::make_shared<results::PairSelection>();
    auto owned = std::make_unique<BrowseWindow>(std::make_unique<store::ThreadState>(dir.path()),
                                                results::BrowsePodborDeclaration(selection));
    BrowseWindow* window = owned.get();
    window->show();
    settle();
    EXPECT_EQ(rows(window), (std::vector<std::string>{"1:1-2", "2:1-3", "3:2-1"}));
    EXPECT_EQ(selection->NUM1.value(), numbers::Decimal(1));
    EXPECT_EQ(selection->NUM2.value(), numbers::Decimal(2));
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();
    EXPECT_EQ(selection->NUM2.value(), numbers::Decimal(3)); // follows the highlight
    QTest::keyClick(window->listBox(), Qt::Key_Up);
    settle();

    // pair 1: client 1 still receives in pair 2 and hands over in pair 3, so it keeps both
    // flags and is not even rewritten; client 2 hands over nowhere else
    HeldClient held1(dir.path(), 1);
    // Both clients are read before the deletion. If the deletion rewrites one of them, that one's
    // save fails afterwards; this tells "left alone" from "rewritten with equal values".
    HeldClient held2(dir.path(), 2);
    // Answers are queued ahead of the clicks: one Yes for each of the three deletions below.
    for (int i = 0; i < 3; ++i) {
        messages.answer(ui::Yes);
    }
    press(window, "DELETE:3");
    EXPECT_EQ(pairsOnDisk(), (std::vector<std::string>{"2:1-3", "3:2-1"}));
    EXPECT_EQ(flagsOf(1), (Flags{1, 1}));
    // With 2:1-3 and 3:2-1 left, client 2 is still NUM1 of pair 3 but NUM2 of none, so only SDIND
    // is cleared.
    EXPECT_EQ(flagsOf(2), (Flags{1, 0}));
    EXPECT_TRUE(held1.savesCleanly());
    EXPECT_FALSE(held2.savesCleanly());

    // pair 2 was the last in which client 1 receives
    press(window, "DELETE:3");
    // Only 3:2-1 remains: client 1 is left as NUM2 alone and keeps SDIND, while client 3 stands in
    // no pair at all.
    EXPECT_EQ(flagsOf(1), (Flags{0, 1}));
    EXPECT_EQ(flagsOf(3), (Flags{0, 0}));

    press(window, "DELETE:3");
    EXPECT_EQ(flagsOf(1), (Flags{0, 0}));
    EXPECT_EQ(flagsOf(2), (Flags{0, 0}));
    EXPECT_TRUE(pairsOnDisk().empty());
    EXPECT_TRUE(rows(window).empty());
    EXPECT_FALSE(button(window, "DELETE:3")->isEnabled());
    ASSERT_EQ(messages.shown().size(), 3u); // one question before each deletion
    // rfind with position 0 compares only the start of the text, so the check does not depend on
    // how the question goes on.
    EXPECT_EQ(messages.shown()[0].text.rfind("Удалить пару № 1: № 1 ", 0), 0u) << messages.shown()[0].text;
}

// Both sides name one client, so the two flags must be cleared in the same record. Clearing the
// second side from a copy read before the first was saved would bring the first flag back.
TEST_F(PairWindows, APairOfOneClientWithItselfClearsBothFlags) {
    addClient(7, {1, 1});
    addClient(8, {1, 1});
    addPair(1, 7, 7);
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    messages.answer(ui::Yes);
    QTest::keyClick(window->listBox(), Qt::Key_Delete); // the key reaches the Delete button too
    settle();
    EXPECT_EQ(flagsOf(7), (Flags{0, 0}));
    EXPECT_EQ(flagsOf(8), (Flags{1, 1})); // in no pair, but not this deletion's business
    EXPECT_TRUE(pairsOnDisk().empty());
}

TEST_F(PairWindows, AClientWhoseFlagIsAlreadyClearIsNotRewritten) {
    addClient(9, {0, 0}); // its flag was cleared by hand in the client form
    addClient(8, {0, 1});
    addPair(1, 9, 8);
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    // Client 9 is NUM1 of the pair and its IND is already 0, so the flags look the same with or
    // without a write. Only the held copy can show that none took place.
    HeldClient held(dir.path(), 9);
    messages.answer(ui::Yes);
    press(window, "DELETE:3");
    EXPECT_EQ(flagsOf(8), (Flags{0, 0}));
    EXPECT_TRUE(held.savesCleanly());
}

TEST_F(PairWindows, InsertAndChangeAreRefusedBehindTheFieldWindowAndChangeNothing) {
    addClient(1, {1, 0});
    addClient(2, {0, 1});
    addPair(1, 1, 2);
    addPair(2, 2, 1);
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Подбор пар клиентов"));
    EXPECT_FALSE(button(window, "INSERT:3")->isVisible());
    EXPECT_FALSE(button(window, "CHANGE:3")->isVisible());
    EXPECT_FALSE(button(window, "SELECT:2")->isVisible());
    EXPECT_TRUE(button(window, "DELETE:3")->isVisible());
    EXPECT_TRUE(button(window, "PRINTLIST")->isEnabled());
    // The gestures start from row 2, so a list that jumps back to its first row after a refusal is
    // noticed.
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();
    const std::vector<std::string> before = rows(window);

    ui::ListBox* list = window->listBox();
    // Each case holds the gesture for the failure trace, the action itself, and the word the
    // refusal must contain. In the menu cases the chooser is armed before the right click that
    // opens the menu.
    const struct {
        const char* gesture;
        std::function<void()> act;
        const char* refusal;
    } cases[] = {
        {"Insert key", [&] { QTest::keyClick(list, Qt::Key_Insert); }, "insert"},
        {"menu Добавить",
         [&] {
             chooseFromNextMenu(1);
             QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(2).center());
         },
         "insert"},
        {"menu Изменить",
         [&] {
             chooseFromNextMenu(2);
             QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(2).center());
         },
         "change"},
        {"double click",
         [&] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(2).center()); },
         "change"},
        {"Ctrl+Enter", [&] { QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier); }, "change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        // A new witness for each gesture starts with nothing seen, and its end puts the plain
        // message service back before the next one.
        WindowBehindBoxes witness(messages);
        c.act();
        settle();
        settle();
        ASSERT_EQ(witness.seen().size(), 1u);
        const auto& seen = witness.seen().front();
        EXPECT_EQ(seen.title, "Invalid Request");
        EXPECT_NE(seen.text.find(std::string("called to ") + c.refusal + " a record"), std::string::npos)
            << seen.text;
        // The box must come up while the form is open behind it, not instead of the form; caption,
        // tabs and prompts then show that the form was fully built.
        EXPECT_EQ(seen.window, QStringLiteral("UpdatePodbor"));
        EXPECT_EQ(seen.caption, QStringLiteral("Update the Podbor File"));
        EXPECT_EQ(seen.tabs,
                  (QStringList{QStringLiteral("General"), QStringLiteral("General (cont.)"),
                               QStringLiteral("General (cont. 2 )"), QStringLiteral("General (cont. 3 )")}));
        // at() throws when a prompt is missing, so an absent label fails the test and is not taken
        // for an empty one.
        EXPECT_EQ(seen.prompts.at(QStringLiteral("POD:NUM1:PROMPT")), QStringLiteral("num 1:"));
        EXPECT_EQ(seen.prompts.at(QStringLiteral("POD:SDCENAM22:PROMPT")), QStringLiteral("sdcenam 22:"));
        EXPECT_EQ(rows(window), before);
        EXPECT_EQ(window->listBox()->highlightedRow(), 2);
        EXPECT_EQ(pairsOnDisk(), (std::vector<std::string>{"1:1-2", "2:2-1"}));
        EXPECT_EQ(flagsOf(1), (Flags{1, 0}));
        EXPECT_EQ(flagsOf(2), (Flags{0, 1}));
    }
}

TEST_F(PairWindows, AnEmptyPairListDisablesDeleteAndRewritesNoClient) {
    addClient(1, {1, 1}); // flags of pairs deleted elsewhere
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(rows(window).empty());
    EXPECT_FALSE(button(window, "DELETE:3")->isEnabled());
    HeldClient held(dir.path(), 1);
    // Both ways to delete are tried with no row to delete. No box may appear, and client 1 keeps
    // flags that no pair accounts for.
    QTest::keyClick(window->listBox(), Qt::Key_Delete);
    press(window, "DELETE:3");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(flagsOf(1), (Flags{1, 1}));
    EXPECT_TRUE(held.savesCleanly());
}

TEST_F(PairWindows, AFailedDeletionLeavesFlagsAndPairAsTheyWereUntilARetrySucceeds) {
    addClient(1, {1, 0});
    addClient(2, {0, 1});
    addPair(1, 1, 2);
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    // The fault goes into the window's own connection. The helpers that read the files back open
    // their own states, so they do not trip over it.
    driver::Connection& connection = window->threadState().connection();

    // the flags are rewritten and the pair deleted, then the commit fails: all of it rolls back
    driver::injectFault(connection, driver::Operation::Commit, 1, driver::ErrorCode::FileSystemError);
    // In the order the boxes appear: Yes to the deletion, Ok to the error, No to trying again.
    messages.answer(ui::Yes);
    messages.answer(ui::Ok);
    messages.answer(ui::No);
    press(window, "DELETE:3");
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[1].title, "Delete Operation Error");
    EXPECT_EQ(messages.shown()[2].title, "Record Update Error"); // no retry wanted
    EXPECT_EQ(pairsOnDisk(), (std::vector<std::string>{"1:1-2"}));
    EXPECT_EQ(flagsOf(1), (Flags{1, 0}));
    EXPECT_EQ(flagsOf(2), (Flags{0, 1}));
    EXPECT_EQ(rows(window), (std::vector<std::string>{"1:1-2"}));

    // a failing client rewrite, then Yes: the retry deletes the pair and frees both
    messages.reset();
    // The 2 lets the first client's rewrite through and fails the second, so the retry starts
    // after half of the flag work has been undone.
    driver::injectFault(connection, driver::Operation::Rewrite, 2, driver::ErrorCode::FileSystemError);
    messages.answer(ui::Yes);
    messages.answer(ui::Ok);
    // This Yes asks for the retry. The retry does not repeat the deletion question, so three boxes
    // are shown in all.
    messages.answer(ui::Yes);
    press(window, "DELETE:3");
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[1].title, "Update Operation Error");
    EXPECT_EQ(messages.shown()[2].title, "Record Update Error");
    EXPECT_TRUE(pairsOnDisk().empty());
    EXPECT_EQ(flagsOf(1), (Flags{0, 0}));
    EXPECT_EQ(flagsOf(2), (Flags{0, 0}));
    EXPECT_TRUE(rows(window).empty());
}

TEST_F(PairWindows, PrintingShowsThePairsInThePreviewAndLeavesThePage) {
    addClient(1, {1, 0});
    addClient(2, {0, 1});
    addPair(1, 1, 2);
    addPair(2, 2, 1);
    BrowseWindow* window = openPairList();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->listBox(), Qt::Key_Down);
    settle();
    bool previewed = false;
    // Registered before the button is pressed, because the preview may hold the press until it is
    // closed. The variable previewed proves that the handler ran at all.
    whenShown(QStringLiteral("PREVIEW:WINDOW"), [&previewed](QWidget* preview) {
        previewed = true;
        preview->close();
    });
    press(window, "PRINTLIST");
    settle();
    EXPECT_TRUE(previewed);
    // Printing goes through the same pairs as the list; neither the rows shown nor the highlight
    // on row 2 may move because of it.
    EXPECT_EQ(rows(window), (std::vector<std::string>{"1:1-2", "2:2-1"}));
    EXPECT_EQ(window->listBox()->highlightedRow(), 2);
}

} // namespace

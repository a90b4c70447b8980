/*
 * Drives a list box with keys, mouse, wheel and scroll bar actions and checks that it reports them
 * as events while its owner decides about rows and thumb. The fixture shows a box with five rows,
 * highlight 3 and thumb 40, and then records what the listEvent signal delivers; a test acts on
 * the box and compares the record and the unchanged position. Other tests measure entries and
 * columns, drag borders, and follow dragged widths through a store into later windows or a
 * settings file. The column width store is shared by the whole process, so the test that sets it
 * also takes it away again.
 */
#include "platform/ui/ListBox.h"

#include "QtTestApp.h"
#include "platform/ui/ColumnWidthStore.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/ListBoxModel.h"
#include "platform/ui/SettingsColumnWidths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::ui;

namespace {

// A page of rows, each a list of cell texts.
class Page final : public ListBoxModel {
public:
    // Cell texts tell their place: rows count from 1 and columns from 0, so the first cell is
    // r1c0.
    explicit Page(int rows, int columns = 2) {
        for (int r = 1; r <= rows; ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < columns; ++c) {
                cells.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            }
            m_rows.push_back(cells);
        }
    }
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string text(int row, int column, const picture::Picture* /*picture*/) const override {
        // Takes one off the row to reach the vector. Both at() calls throw for a row or column the
        // page does not have, so a page needs at least as many columns as the format that shows
        // it.
        return m_rows.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column));
    }

private:
    std::vector<std::vector<std::string>> m_rows;
};

// Values the list box formats through the column pictures.
class Values final : public ListBoxModel {
public:
    int rowCount() const override { return 1; }
    // Overrides value() and leaves text() alone, so what the list box shows has passed through the
    // picture of the column. The row is ignored: every row would give the same values.
    picture::Value value(int /*row*/, int column) const override {
        switch (column) {
        case 0:
            return numbers::Decimal(12);
        case 1:
            return std::string("Иванов");
        default:
            // 2024 is a leap year, so this day exists and value() has a date to return.
            return dates::Date::fromYmd(2024, 2, 29).value();
        }
    }
};

constexpr const char* twoColumns = "20C|M~№~@n4@56C|M~Покупающий~@n4@";

class ListBoxTest : public ::testing::Test {
protected:
    // The highlight and the thumb are set before the recorder is connected, so the record starts
    // empty. Thumb 40 lies inside the range, which leaves each scroll action room to move it
    // either way if the box acted by itself.
    void SetUp() override {
        ASSERT_TRUE(m_box.setFormat(twoColumns));
        m_box.setModel(&m_page);
        m_box.resize(400, 300);
        m_box.show();
        // Sizes and mouse positions are used by the tests, so the window has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_box));
        m_box.setHighlightedRow(3);
        m_box.setThumb(40);
        QObject::connect(&m_box, &ListBox::listEvent, &m_box,
                         [this](const ListBoxEvent& event) { m_events.push_back(event); });
    }

    // Reduces the record to its actions in order of arrival, so that one comparison checks number,
    // kind and order.
    std::vector<ListAction> actions() const {
        std::vector<ListAction> out;
        for (const ListBoxEvent& e : m_events) {
            out.push_back(e.action);
        }
        return out;
    }

    // The list box never moves its rows or its thumb by itself.
    void expectNothingMoved() {
        EXPECT_EQ(m_box.highlightedRow(), 3);
        EXPECT_EQ(m_box.thumb(), 40);
        // The bar is checked as well as the box, and both its value and its slider position,
        // because Qt lets these two differ while an action or a drag is under way.
        EXPECT_EQ(m_box.verticalScrollBar()->value(), 40);
        EXPECT_EQ(m_box.verticalScrollBar()->sliderPosition(), 40);
        EXPECT_EQ(m_box.cellText(1, 0), QStringLiteral("r1c0"));
    }

    // Declared before the box, which holds a pointer to it: members are destroyed in reverse
    // order, so the page outlives the box.
    Page m_page{5};
    ListBox m_box{QStringLiteral("BROWSE:1")};
    std::vector<ListBoxEvent> m_events;
};

struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    const char* text; // UTF-8
    // Empty means that the key must bring no event and must stay unaccepted.
    std::optional<ListAction> action;
    // Names the key, not the letter typed: a gives 'A', and the Cyrillic д gives 'L', the Latin
    // letter on the same key.
    int keyCode;
    // What was typed, in the case and alphabet it was typed in, or 0 for a key that reports no
    // character.
    char32_t character;
};

TEST_F(ListBoxTest, KeysAreReportedAndNeverActedOn) {
    // These three are reported only because they are armed here; Delete is not armed and brings
    // nothing. Letters, digits and the blank need no arming.
    for (int armed : {KeyCode::Insert, KeyCode::CtrlEnter, KeyCode::CtrlApostrophe}) {
        m_box.armAlertKey(armed);
    }
    const std::vector<KeyCase> cases = {
        {"up", Qt::Key_Up, Qt::NoModifier, "", ListAction::ScrollUp, KeyCode::Up, 0},
        {"down", Qt::Key_Down, Qt::NoModifier, "", ListAction::ScrollDown, KeyCode::Down, 0},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, "", ListAction::PageUp, KeyCode::PageUp, 0},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, "", ListAction::PageDown, KeyCode::PageDown, 0},
        {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, "", ListAction::ScrollTop,
         KeyCode::Ctrl | KeyCode::Home, 0},
        {"ctrl+end", Qt::Key_End, Qt::ControlModifier, "", ListAction::ScrollBottom,
         KeyCode::Ctrl | KeyCode::End, 0},
        {"letter", Qt::Key_A, Qt::NoModifier, "a", ListAction::AlertKey, 'A', U'a'},
        {"digit", Qt::Key_7, Qt::NoModifier, "7", ListAction::AlertKey, '7', U'7'},
        {"cyrillic", 0x0414, Qt::NoModifier, "д", ListAction::AlertKey, 'L', U'д'},
        {"blank", Qt::Key_Space, Qt::NoModifier, " ", ListAction::AlertKey, KeyCode::Space, U' '},
        {"armed insert", Qt::Key_Insert, Qt::NoModifier, "", ListAction::AlertKey, KeyCode::Insert, 0},
        {"armed ctrl+enter", Qt::Key_Return, Qt::ControlModifier, "\r", ListAction::AlertKey,
         KeyCode::CtrlEnter, 0},
        {"ditto", Qt::Key_Apostrophe, Qt::ControlModifier, "'", ListAction::AlertKey, KeyCode::CtrlApostrophe,
         0},
        {"ditto, russian layout", 0x042D, Qt::ControlModifier, "э", ListAction::AlertKey,
         KeyCode::CtrlApostrophe, 0},
        {"unarmed delete", Qt::Key_Delete, Qt::NoModifier, "", std::nullopt, 0, 0},
        {"enter is the window's", Qt::Key_Return, Qt::NoModifier, "\r", std::nullopt, 0, 0},
        {"function key", Qt::Key_F5, Qt::NoModifier, "", std::nullopt, 0, 0},
        {"ctrl+letter", Qt::Key_C, Qt::ControlModifier, "\x03", std::nullopt, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers, QString::fromUtf8(c.text));
        // sendEvent() delivers at once, so the record can be read on the next line without running
        // the event loop.
        QApplication::sendEvent(&m_box, &press);
        if (c.action) {
            ASSERT_EQ(m_events.size(), 1U);
            EXPECT_EQ(m_events[0].action, *c.action);
            EXPECT_EQ(m_events[0].keyCode, c.keyCode);
            EXPECT_EQ(m_events[0].character, c.character);
            EXPECT_TRUE(press.isAccepted());
        } else {
            EXPECT_TRUE(m_events.empty());
            // A Qt event starts out accepted, so the box has to ignore the key explicitly for this
            // to hold.
            EXPECT_FALSE(press.isAccepted()); // left to the window
        }
        expectNothingMoved();
    }
}

TEST_F(ListBoxTest, ScrollBarActionsAreReportedAndTheThumbStays) {
    QScrollBar* bar = m_box.verticalScrollBar();
    const std::vector<std::pair<QAbstractSlider::SliderAction, ListAction>> cases = {
        {QAbstractSlider::SliderSingleStepSub, ListAction::ScrollUp},
        {QAbstractSlider::SliderSingleStepAdd, ListAction::ScrollDown},
        {QAbstractSlider::SliderPageStepSub, ListAction::PageUp},
        {QAbstractSlider::SliderPageStepAdd, ListAction::PageDown},
        {QAbstractSlider::SliderToMinimum, ListAction::ScrollTop},
        {QAbstractSlider::SliderToMaximum, ListAction::ScrollBottom},
    };
    for (const auto& [sliderAction, reported] : cases) {
        m_events.clear();
        // Qt moves the slider position before it announces the action and takes that position as
        // the new value afterwards. The box must put the position back in between, or the thumb
        // would move.
        bar->triggerAction(sliderAction);
        EXPECT_EQ(actions(), std::vector<ListAction>{reported});
        expectNothingMoved();
    }

    // A drag is reported once, where the thumb was dropped; the thumb then waits for the owner.
    m_events.clear();
    // Plays a drag in three steps: hold the slider, move it, let go. Nothing may be reported
    // before the release.
    bar->setSliderDown(true);
    bar->setSliderPosition(70);
    EXPECT_TRUE(m_events.empty());
    bar->setSliderDown(false);
    ASSERT_EQ(actions(), std::vector<ListAction>{ListAction::ScrollDrag});
    // The event carries the drop position, 70, though the bar itself is back at 40.
    EXPECT_EQ(m_events[0].thumb, 70);
    expectNothingMoved();
}

TEST_F(ListBoxTest, TheOwnerMovesTheThumbFromItsHandler) {
    // A second receiver beside the fixture's recorder. It is called directly inside the signal, so
    // setThumb() runs while the bar is still busy with the action, and its value must survive the
    // end of that action.
    QObject::connect(&m_box, &ListBox::listEvent, &m_box, [this](const ListBoxEvent& event) {
        if (event.action == ListAction::ScrollDrag) {
            m_box.setThumb(event.thumb);
        } else if (event.action == ListAction::PageDown) {
            m_box.setThumb(55);
        }
    });
    QScrollBar* bar = m_box.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(70);
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 70);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The owner's 55 wins over whatever a page step from 70 would have given.
    EXPECT_EQ(bar->value(), 55);
    // a thumb past the end (no stop qualified) shows at the bottom
    m_box.setThumb(101);
    // The box remembers 101 as given, while the bar ends at 100 and shows its last position.
    EXPECT_EQ(m_box.thumb(), 101);
    EXPECT_EQ(bar->value(), 100);
}

TEST_F(ListBoxTest, WheelStepsAreReportedOnTheRowsAndOnTheScrollBar) {
    // The delta is in Qt's wheel units, where one notch is 120 and a positive value turns away
    // from the user, which is up.
    const auto wheel = [](QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(m_box.viewport(), 120);
    // Two notches in one event are reported as two steps.
    wheel(m_box.viewport(), -240);
    wheel(m_box.viewport(), 60); // half a notch is kept for the next one
    wheel(m_box.viewport(), 60);
    // A scroll bar would normally scroll itself on a wheel turn; here the turn has to end up as a
    // list event as well.
    wheel(m_box.verticalScrollBar(), -120);
    EXPECT_EQ(actions(),
              (std::vector<ListAction>{ListAction::ScrollUp, ListAction::ScrollDown, ListAction::ScrollDown,
                                       ListAction::ScrollUp, ListAction::ScrollDown}));
    expectNothingMoved();
}

TEST_F(ListBoxTest, ClicksMoveTheHighlightAndReportNewSelection) {
    QTest::mouseClick(m_box.viewport(), Qt::LeftButton, {}, m_box.rowRect(2).center());
    EXPECT_EQ(m_box.highlightedRow(), 2);
    QTest::mouseClick(m_box.viewport(), Qt::RightButton, {}, m_box.rowRect(4).center());
    EXPECT_EQ(m_box.highlightedRow(), 4);
    // below the rows: the right button still asks for the context menu, the left does nothing
    const QPoint belowRows = m_box.rowRect(7).center();
    QTest::mouseClick(m_box.viewport(), Qt::RightButton, {}, belowRows);
    QTest::mouseClick(m_box.viewport(), Qt::LeftButton, {}, belowRows);
    EXPECT_EQ(m_box.highlightedRow(), 4);
    // Four clicks, three events: the left click below the rows is the one that is not reported.
    ASSERT_EQ(m_events.size(), 3U);
    for (const ListBoxEvent& e : m_events) {
        EXPECT_EQ(e.action, ListAction::NewSelection);
    }
    EXPECT_EQ(m_events[0].keyCode, KeyCode::MouseLeft);
    EXPECT_EQ(m_events[1].keyCode, KeyCode::MouseRight);
    EXPECT_EQ(m_events[2].keyCode, KeyCode::MouseRight);
}

TEST_F(ListBoxTest, DoubleClickIsAnAlertKeyOnlyWhenArmed) {
    // what a window system delivers for a double click: press, release, double click, release
    const auto doubleClick = [this](int row) {
        // The place is worked out before the first click, so all four mouse events hit the same
        // point.
        const QPoint at = m_box.rowRect(row).center();
        QTest::mouseClick(m_box.viewport(), Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, m_box.viewport()->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_box.viewport(), &second);
        QTest::mouseRelease(m_box.viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(1);
    // Unarmed, the second press counts as another ordinary click, which makes two selections.
    EXPECT_EQ(actions(), (std::vector<ListAction>{ListAction::NewSelection, ListAction::NewSelection}));
    m_events.clear();
    m_box.armAlertKey(KeyCode::MouseLeftDouble);
    doubleClick(2);
    // The first press is reported before anyone can know that a second follows, so an armed double
    // click still begins with a selection. The alert key replaces the second selection and does
    // not come on top of it.
    EXPECT_EQ(actions(), (std::vector<ListAction>{ListAction::NewSelection, ListAction::AlertKey}));
    EXPECT_EQ(m_events.back().keyCode, KeyCode::MouseLeftDouble);
    EXPECT_EQ(m_box.highlightedRow(), 2);
}

TEST_F(ListBoxTest, PostedEventsArriveOnALaterTurn) {
    m_box.postEvent({ListAction::NewSelection, 0, 0, 0});
    // The event is only queued. It reaches the receivers when the event loop runs, so the caller
    // can finish its own work first.
    EXPECT_TRUE(m_events.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions(), std::vector<ListAction>{ListAction::NewSelection});
}

TEST_F(ListBoxTest, OnlyWholeEntriesCount) {
    ASSERT_TRUE(m_box.setFormat("80L@s20@80L@s20@"));
    // A function rather than a number, because the viewport height changes with every resize
    // below.
    const auto available = [this] { return m_box.viewport()->height() - m_box.headerHeight(); };
    const int entry = m_box.entryHeight();
    // grow until the rows fill the viewport exactly, then by one pixel less than an entry
    m_box.resize(400, m_box.height() + (entry - available() % entry) % entry);
    const int fit = m_box.rowsThatFit();
    EXPECT_EQ(available() % entry, 0);
    // One pixel short of another entry, so the count must not change; the single pixel added next
    // completes the entry.
    m_box.resize(400, m_box.height() + entry - 1);
    EXPECT_EQ(m_box.rowsThatFit(), fit);
    m_box.resize(400, m_box.height() + 1);
    EXPECT_EQ(m_box.rowsThatFit(), fit + 1);

    // the same two columns stacked take two lines: half as many entries fit
    const int oneLine = m_box.rowsThatFit();
    ASSERT_TRUE(m_box.setFormat("[80L@s20@/80L@s20@]"));
    EXPECT_EQ(m_box.entryHeight(), 2 * entry);
    // The whole-number division drops a half entry just as the box does: 15 entries of one line
    // become 7 of two.
    EXPECT_EQ(m_box.rowsThatFit(), oneLine / 2);
}

TEST_F(ListBoxTest, TurningTheScrollBarOffKeepsTheRows) {
    m_box.setScrollBarOn(false);
    // Lets the box settle its layout before the visibility of the bar is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_box.scrollBarOn());
    EXPECT_FALSE(m_box.verticalScrollBar()->isVisible());
    m_box.setScrollBarOn(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_box.verticalScrollBar()->isVisible());
    expectNothingMoved();
}

TEST_F(ListBoxTest, ValuesAreShownThroughTheColumnPictures) {
    Values values;
    ASSERT_TRUE(m_box.setFormat("24R(2)|M~Ид.№~C(0)@n4@80L(2)|M@s20@40R|M~Дата~@d6.@"));
    m_box.setModel(&values);
    EXPECT_EQ(m_box.cellText(1, 0), QStringLiteral("12"));
    EXPECT_EQ(m_box.cellText(1, 1), QStringLiteral("Иванов"));
    EXPECT_EQ(m_box.cellText(1, 2), QStringLiteral("29.02.2024"));
    // The model has one row but answers for any row number, so the empty text has to come from the
    // list box checking the row count.
    EXPECT_EQ(m_box.cellText(2, 0), QString());
}

TEST_F(ListBoxTest, DraggingABorderWidensTheColumn) {
    const int before = m_box.rightBorderX(1);
    // Borders are gripped in the header, so the point lies on the border at half the header's
    // height.
    const QPoint grip(m_box.rightBorderX(0), m_box.headerHeight() / 2);
    QTest::mousePress(m_box.viewport(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(m_box.viewport(), grip + QPoint(40, 0));
    QTest::mouseRelease(m_box.viewport(), Qt::LeftButton, {}, grip + QPoint(40, 0));
    EXPECT_GT(m_box.itemWidth(0), 20);
    // Widening the first column pushes the second one along, so its right border moves by the same
    // 40 pixels, give or take three. The second column does not shrink to make room.
    EXPECT_NEAR(m_box.rightBorderX(1) - before, 40, 3);
    EXPECT_TRUE(m_events.empty()); // a border drag is no selection
}

// The client list's narrow columns: one-letter flags under longer headers, a term beside a
// payment, and a group given less than its stacked columns take.
constexpr const char* narrowColumns = "8R|M~п~C@n1@"
                                      "[28R|M~Кредит~C@n_7b@20R|M~Срок~C@n3@25R|M~1 взнос~C@n_6b@](30)|M~Взнос~C"
                                      "[80L|M~Фамилия~C@s20@/80L|M~Имя~C@s20@](73)|M~Клиент~C"
                                      "4R|M~Полож.~C@n1@";

TEST_F(ListBoxTest, EveryColumnShowsItsHeaderAndItsWidestValueWithRoomBesideIt) {
    ASSERT_TRUE(m_box.setFormat(narrowColumns));
    const QFontMetrics metrics(m_box.font());
    // The least free space asked for beside a text is the width of one zero in the box's own font,
    // so the test holds for different fonts.
    const int room = metrics.horizontalAdvance(QLatin1Char('0'));
    struct Column {
        int id;
        int leftOf; // the item whose right border is this one's left, -1 for the first
        const char* header;
        int digits; // the widest value of its picture, 0 for text
    };
    // ids in the order written: 0 п, 1 the payment group, 2-4 its columns, 5 the client group,
    // 6-7 its stacked names, 8 Полож.
    for (const Column& c : {Column{0, -1, "п", 1}, Column{2, 0, "Кредит", 7}, Column{3, 2, "Срок", 3},
                            Column{4, 3, "1 взнос", 6}, Column{1, 0, "Взнос", 0}, Column{5, 1, "Клиент", 0},
                            Column{6, 1, "Фамилия", 0}, Column{8, 5, "Полож.", 1}}) {
        SCOPED_TRACE(c.header);
        // Items 1 and 2 both start at the right border of item 0: a group and its first column
        // share their left edge.
        const int left = c.leftOf < 0 ? 0 : m_box.rightBorderX(c.leftOf);
        const int width = m_box.rightBorderX(c.id) - left;
        EXPECT_GE(width, metrics.horizontalAdvance(QString::fromUtf8(c.header)) + room);
        // A string of zeros stands for the widest number: 7 digits need the width of 0000000 and
        // one more zero. For text the string is empty and only the spare room is asked for.
        EXPECT_GE(width, metrics.horizontalAdvance(QString(c.digits, QLatin1Char('0'))) + room);
    }
    // a group reaches past its columns, so nothing after it lies over them
    EXPECT_GE(m_box.rightBorderX(1), m_box.rightBorderX(4));
    // Here the columns are stacked: each asks for 80 and the group is given 73.
    EXPECT_GE(m_box.rightBorderX(5), m_box.rightBorderX(6));
    // and the list asks for room for all of them beside its scroll bar
    EXPECT_GE(m_box.sizeHint().width(), m_box.rightBorderX(8) + m_box.verticalScrollBar()->sizeHint().width());
}

// A list inside a window of its own, as the list windows hold theirs.
struct ListWindow {
    ListWindow(const char* name, const char* format) {
        // The name is set before the box is made because the box builds its width key from it,
        // such as BrowseBase/BROWSE:1.
        window.setObjectName(QString::fromUtf8(name));
        auto* layout = new QVBoxLayout(&window);
        box = new ListBox(QStringLiteral("BROWSE:1"), &window);
        box->setFormat(format);
        layout->addWidget(box);
        window.resize(500, 300);
        window.show();
    }
    // Moves a right border by a number of pixels, negative to the left. The item is given by its
    // id, counted in the order written with groups included.
    void dragBorder(int id, int by) {
        const QPoint grip(box->rightBorderX(id), box->headerHeight() / 2);
        QTest::mousePress(box->viewport(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(box->viewport(), grip + QPoint(by, 0));
        QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, grip + QPoint(by, 0));
    }
    QDialog window;
    // Belongs to the window through Qt's parent link and is deleted with it, so it must not be
    // used after the ListWindow has gone.
    ListBox* box = nullptr;
};

TEST_F(ListBoxTest, DraggedWidthsComeBackInTheNextListOfTheSameWindowOnly) {
    MemoryColumnWidths store;
    // Applies to the whole process: list boxes made from here on use this store until it is
    // replaced.
    setColumnWidthStore(&store);
    int fitted = 0;
    int dragged = 0;
    {
        // Lives in a block of its own, so the window is gone before the next one of the same name
        // asks for its widths.
        ListWindow first("BrowseBase", twoColumns);
        EXPECT_EQ(first.box->widthKey(), QStringLiteral("BrowseBase/BROWSE:1"));
        fitted = first.box->itemWidth(1);
        first.dragBorder(1, 60);
        dragged = first.box->itemWidth(1);
        ASSERT_GT(dragged, fitted);
    }
    // The temporary window lives to the end of the statement, long enough for its box to be asked.
    EXPECT_EQ(ListWindow("BrowseBase", twoColumns).box->itemWidth(1), dragged);
    // Another window name makes another key, though the list has the same name and format, so the
    // column has its fitted width.
    EXPECT_EQ(ListWindow("BrowseRegion", twoColumns).box->itemWidth(1), fitted);
    // widths kept for another layout of the list fit none of its columns
    EXPECT_EQ(ListWindow("BrowseBase", "20C|M~№~@n4@56C|M~Другой~@n4@").box->itemWidth(1), fitted);
    {
        // a double click on the border fits the column again, and that is kept too
        ListWindow again("BrowseBase", twoColumns);
        const QPoint grip(again.box->rightBorderX(1), again.box->headerHeight() / 2);
        QTest::mouseDClick(again.box->viewport(), Qt::LeftButton, {}, grip);
        // The window opened with the dragged width, so getting back to the fitted one is the work
        // of the double click.
        EXPECT_EQ(again.box->itemWidth(1), fitted);
    }
    EXPECT_EQ(ListWindow("BrowseBase", twoColumns).box->itemWidth(1), fitted);
    // The store is a local variable, so the process-wide pointer has to be cleared before the test
    // returns.
    setColumnWidthStore(nullptr);
}

TEST(SettingsColumnWidths, KeepWidthsPerListAndFormatInTheSettingsFile) {
    fund::testing::qtApp();
    QTemporaryDir dir;
    // On Unix this sends the user's settings files into the temporary directory. It has to come
    // before the first QSettings object, since objects that already exist are not affected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // QSettings finds its file by these two names. They are kept and put back at the end so that
    // other tests in the same process see their own.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("fund-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("widths"));
    {
        SettingsColumnWidths store;
        store.save(QStringLiteral("BrowseBase/BROWSE:1"), QStringLiteral("format A"), {{1, 90}, {4, 30}});
        store.save(QStringLiteral("BrowseRegion/BROWSE:1"), QStringLiteral("format B"), {{0, 50}});
    }
    SettingsColumnWidths store; // as at the next start
    EXPECT_EQ(store.load(QStringLiteral("BrowseBase/BROWSE:1"), QStringLiteral("format A")),
              (std::map<int, int>{{1, 90}, {4, 30}}));
    EXPECT_EQ(store.load(QStringLiteral("BrowseRegion/BROWSE:1"), QStringLiteral("format B")),
              (std::map<int, int>{{0, 50}}));
    // The list is known but its format differs, so its widths are withheld: they belong to item
    // numbers of the other layout.
    EXPECT_TRUE(store.load(QStringLiteral("BrowseBase/BROWSE:1"), QStringLiteral("format B")).empty());
    EXPECT_TRUE(store.load(QStringLiteral("BrowseNovoe/BROWSE:1"), QStringLiteral("format A")).empty());
    {
        // a hand-edited file: what is not a width is passed over
        QSettings settings;
        // The slash of the list's key is a dot here, because QSettings takes a slash as the start
        // of a subgroup. Only the widths are overwritten, so the kept format still matches; x is
        // no item number and -4 no width, which leaves items 1 and 5.
        settings.setValue(QStringLiteral("columns/BrowseBase.BROWSE:1/widths"), QStringLiteral("1=90 x=3 2=-4 5=40"));
    }
    EXPECT_EQ(store.load(QStringLiteral("BrowseBase/BROWSE:1"), QStringLiteral("format A")),
              (std::map<int, int>{{1, 90}, {5, 40}}));
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

// Every format of the windows paints, with rows, a highlight and a narrow window.
TEST_F(ListBoxTest, EveryWindowFormatPaints) {
    const char* formats[] = {
        "24R(2)|M~Ид.№~C(0)@n4@[80L(2)|M@s20@/80L(2)|M@s20@/"
        "80L(2)|M@s20@]|M~Ф.И.О.~19R(7)|M~Ком~C(0)@n1@21R(7)|M~"
        "Этаж~C(0)@n2@80R(5)|M~Район~C(0)@s20@",
        "80L(2)|M~Название "
        "объекта~C(0)@s20@[80L(2)|M~Район~C(0)@s20@/80L(2)|M~Адрес~C(0)@s20@]|M42R(10)|M~Цена "
        "м2~C(0)@n_5b@23R(7)|M~Этаж~C(0)@n2@[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 1 "
        "ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](-3)|M~К-во 5 ком.~",
        "80L(2)|M~region~L(2)@s20@",
        "30D(6)~Сумма~@n9.2@",
    };
    // The longest of these formats has nine columns and Page throws for a column it lacks, so the
    // fixture's page of two would not do.
    Page wide(4, 15);
    m_box.setModel(&wide);
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(m_box.setFormat(format));
        // The second size is far too small for the columns, so painting also has to cope with
        // cut-off cells and hardly any height.
        for (const QSize size : {QSize(400, 300), QSize(60, 40)}) {
            m_box.resize(size);
            // grab() draws the box into a picture at once, which runs its paint code without
            // waiting for the window system.
            EXPECT_FALSE(m_box.grab().isNull());
        }
    }
    // the stacked formats give fewer rows than the one-line one
    m_box.resize(400, 300);
    // The last format of the loop is still set, and it has a single column on one line.
    const int oneLine = m_box.rowsThatFit();
    ASSERT_TRUE(m_box.setFormat(formats[1]));
    EXPECT_LT(m_box.rowsThatFit(), oneLine);
}

} // namespace

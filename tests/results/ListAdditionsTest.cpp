// The list engine's options that the variant windows rely on: context menus with captions
// of their own or none at all, a second list of a window that shares the window's files,
// and the step after every refresh that keeps a second list in step.

#include "StandIns.h"
#include "TempDir.h"
#include "engines/BrowseEngine.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/MessageService.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::engines;
using fund::testing::StandInHost;
using fund::testing::StandInListBox;
using store::FileId;

namespace {

class ListAdditions : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    // Built from the path of `dir`, so it has to stay declared after it; it is then also destroyed
    // before the directory object.
    store::ThreadState state{dir.path()};
    StandInListBox list{5};
    StandInHost host;

    void addVariants(int count) {
        // Holds the file open for this call only, so the open counts checked later start from
        // zero.
        store::ProcedureFiles files(state, store::Procedure::UpdateVariant);
        for (int i = 1; i <= count; ++i) {
            // Blanks the buffer, so that each record carries its number and nothing from the one
            // before.
            state.VAR.clear();
            state.VAR.NUM = numbers::Decimal(i);
            state.file(FileId::Variant).add();
            ASSERT_TRUE(state.error().ok());
        }
    }

    // A fresh definition on every call, so a test can set hooks, captions or sharing without
    // touching another engine's.
    static BrowseDefinition variants() {
        BrowseDefinition d;
        d.file = FileId::Variant;
        d.procedure = store::Procedure::UpdateVariant;
        d.sortOrders = {SortOrder{store::Variant::NUM_KEY, StopKind::Number, false, {}}};
        d.displayFields = {1, 2, 3, 0};
        return d;
    }
};

TEST_F(ListAdditions, ContextMenuTakesTheListsOwnCaptionsOrShowsNothing) {
    // Expected menus are written as one string: "|" parts the items, "-" is a separator line and
    // "~" marks a greyed item. `empty` and `full` are the menus of a list without and with a
    // record.
    struct Case {
        const char* name;
        MenuLanguage menu;
        std::optional<MenuCaptions> captions;
        int request;
        const char* empty;
        const char* full;
    };
    // An empty fourth caption drops both the Select item and the separator before it. With a
    // caption, Select is live only under SelectRecord and with a record to select: the third case
    // gives "~&Select" on the empty list and "&Select" on the filled one.
    const std::vector<Case> cases = {
        {"own captions, no Select item", MenuLanguage::English,
         MenuCaptions{"&Insert", "&Change", "&Удалить ненужный вариант", ""}, store::NoRequest,
         "&Insert|~&Change|~&Удалить ненужный вариант", "&Insert|&Change|&Удалить ненужный вариант"},
        {"own captions, Select greyed", MenuLanguage::English,
         MenuCaptions{"&Insert", "&Выбрать вариант для клиента", "&Delete", "&Select"}, store::NoRequest,
         "&Insert|~&Выбрать вариант для клиента|~&Delete|-|~&Select",
         "&Insert|&Выбрать вариант для клиента|&Delete|-|~&Select"},
        {"own captions in select mode", MenuLanguage::English,
         MenuCaptions{"&Insert", "&Выбрать вариант для клиента", "&Delete", "&Select"}, store::SelectRecord,
         "&Insert|~&Выбрать вариант для клиента|~&Delete|-|~&Select",
         "&Insert|&Выбрать вариант для клиента|&Delete|-|&Select"},
        {"the language's captions", MenuLanguage::Russian, std::nullopt, store::NoRequest,
         "&Добавить|~&Изменить|~&Удалить|-|~&Выбрать", "&Добавить|&Изменить|&Удалить|-|~&Выбрать"},
        {"no menu", MenuLanguage::None, std::nullopt, store::NoRequest, "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        for (const bool filled : {false, true}) {
            // A directory and state of their own for each combination, so the record of a filled
            // run cannot turn up in the next empty one. The host is shared, which is why its menus
            // are cleared below.
            fund::testing::TempDir here;
            store::ThreadState s(here.path());
            BrowseDefinition d = variants();
            d.menu = c.menu;
            d.menuCaptions = c.captions;
            if (filled) {
                store::ProcedureFiles files(s, store::Procedure::UpdateVariant);
                s.VAR.NUM = numbers::Decimal(1);
                s.file(FileId::Variant).add();
            }
            s.CallRequest = c.request;
            host.menus.clear();
            BrowseEngine engine(s, d, list, host);
            engine.openWindow();
            fund::testing::pump(engine, list, host);
            engine.listEvent(ui::ListBoxEvent{ui::ListAction::NewSelection, ui::KeyCode::MouseRight, 0, 0});
            // With MenuLanguage::None the host records no menu at all, and back() on an empty list
            // would be undefined.
            const std::string shown = host.menus.empty() ? std::string("(none)") : host.menus.back();
            EXPECT_EQ(shown, filled ? c.full : c.empty) << c.name;
        }
    }
}

TEST_F(ListAdditions, SecondListSharesTheFilesAndFollowsEveryRefresh) {
    addVariants(3);
    std::vector<std::string> steps;
    BrowseDefinition first = variants();
    first.beforeRefresh = [&steps](store::ThreadState&) { steps.push_back("before"); };
    first.afterRefresh = [&steps](store::ThreadState&) { steps.push_back("after"); };
    {
        BrowseEngine engine(state, first, list, host);
        EXPECT_EQ(state.openCount(FileId::Variant), 1);
        BrowseDefinition second = variants();
        // The first engine already has the file open. Sharing keeps the count at 1 while both
        // exist, and it must still be 1 after the second is gone: the second neither opens nor
        // closes it.
        second.sharesFiles = true;
        StandInListBox otherList{5};
        StandInHost otherHost;
        {
            BrowseEngine other(state, second, otherList, otherHost);
            EXPECT_EQ(state.openCount(FileId::Variant), 1) << "the first list holds the file";
            other.openWindow();
            fund::testing::pump(other, otherList, otherHost);
            EXPECT_EQ(other.page().count(), 3);
        }
        EXPECT_EQ(state.openCount(FileId::Variant), 1);

        engine.openWindow();
        fund::testing::pump(engine, list, host);
        // Opening may refresh more than once, so only the first and last steps are checked. The
        // forced refresh further down starts from a cleared list and must give exactly one pair.
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(steps.front(), "before");
        EXPECT_EQ(steps.back(), "after");
        steps.clear();
        engine.gainFocus();
        EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    }
    EXPECT_EQ(state.openCount(FileId::Variant), 0);
}

TEST_F(ListAdditions, BuildingTheStopsLeavesTheHighlightedRecordInTheBuffer) {
    addVariants(5);
    BrowseDefinition d = variants();
    numbers::Decimal afterRefresh;
    // Keeps the number found in the buffer at the latest refresh. Row 3 of variants 1 to 5 holds
    // number 3; stops built by reading other records must not leave one of those here.
    d.afterRefresh = [&afterRefresh](store::ThreadState& s) { afterRefresh = s.VAR.NUM.value(); };
    BrowseEngine engine(state, d, list, host);
    engine.openWindow();
    fund::testing::pump(engine, list, host);
    list.setHighlightedRow(3);
    engine.listEvent(ui::ListBoxEvent{ui::ListAction::NewSelection, ui::KeyCode::MouseLeft, 0, 0});
    engine.gainFocus(); // a forced refresh builds the stops again
    EXPECT_EQ(afterRefresh, numbers::Decimal(3)) << "what a second list reads after the refresh";
}

TEST_F(ListAdditions, ListEventsWaitWhileTheFormRuns) {
    addVariants(3);
    // Declared before the definition because the form's lambda refers to it. It is still null
    // then, and is filled before Insert can run the form.
    std::unique_ptr<BrowseEngine> engine;
    BrowseDefinition d = variants();
    bool untouched = false;
    d.form = [&engine, &untouched](store::ThreadState& s) {
        s.VAR.NUM = numbers::Decimal(42); // the form's new record
        // what a modal form's event loop delivers to the list meanwhile
        engine->listEvent(ui::ListBoxEvent{ui::ListAction::NewSelection, ui::KeyCode::MouseLeft, 0, 0});
        engine->listEvent(ui::ListBoxEvent{ui::ListAction::ScrollDown, 0, 0, 0});
        engine->RefreshList();
        // 42 is on no stored record, so an event or refresh served at once would show by reading
        // another record over it.
        untouched = s.VAR.NUM.value() == numbers::Decimal(42);
        s.CallResponse = store::RequestCancelled;
    };
    engine = std::make_unique<BrowseEngine>(state, d, list, host);
    engine->openWindow();
    fund::testing::pump(*engine, list, host);
    engine->accepted(ListButton::Insert);
    EXPECT_TRUE(untouched);
    ASSERT_GE(list.posted.size(), 2u) << "served once the form is back";
    fund::testing::pump(*engine, list, host);
    // The scroll held back during the form is served now and moves the highlight from row 1 to row
    // 2.
    EXPECT_EQ(list.highlightedRow(), 2);
}

} // namespace

#pragma once

// What a list window states about itself; the engine does the rest.

#include "engines/StopTable.h"
#include "platform/picture/Picture.h"
#include "store/FileId.h"
#include "store/OpenFiles.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::engines {

struct SortOrder {
    int key = -1; // key of the file; -1 reads in physical order
    StopKind stops = StopKind::None;
    bool locator = true;
    std::string filter; // filter expression over the thread's names; empty for none
};

// None: a right click shows no menu.
enum class MenuLanguage { English, Russian, None };

// Context menu captions a list names itself: Insert, Change, Delete, Select. An empty
// Select leaves the separator and the Select item out.
struct MenuCaptions {
    std::string insert;
    std::string change;
    std::string remove;
    std::string select;
};

struct BrowseDefinition {
    store::FileId file = store::FileId::Region;
    store::Procedure procedure = store::Procedure::BrowseRegion;
    std::vector<SortOrder> sortOrders; // one per tab of the sheet
    std::vector<int> displayFields;    // fields of the record, in column order
    MenuLanguage menu = MenuLanguage::Russian;
    std::optional<MenuCaptions> menuCaptions; // in place of those of `menu`
    // A further list of a window whose first list holds the window's files.
    bool sharesFiles = false;
    // The list's form, called with CallRequest set; it leaves CallResponse.
    std::function<void(store::ThreadState&)> form;
    // In place of `form`: opens the form on `owner`, the list's window, and returns at once;
    // `done` runs once the form has ended (at once when it ends without a window), so
    // the other windows go on meanwhile.
    std::function<void(store::ThreadState&, QWidget* owner, std::function<void()> done)> startForm;
    // For a list limited to the records of a parent: the parent key value it depends on
    // now. When it differs from the one the page was filled for, the page starts again.
    std::function<std::string(store::ThreadState&)> rangeValue;
    // The sort order (1-based) while the sheet has no tab selected; 0 takes the first tab's.
    int noTabOrder = 0;

    // What a window adds to the engine's steps, each optional: at the start of RefreshList;
    // before the action of every button, ahead of SyncHighlighted; at the start of
    // BuildStopTable, a pass over the whole active key (false: reading failed, so RecordRetrievalError
    // and the window closes); after the handling of NewSelection; at the end of RefreshList.
    std::function<void(store::ThreadState&)> beforeRefresh;
    std::function<void(store::ThreadState&)> beforeButton;
    std::function<bool(store::ThreadState&, int key)> totalsPass;
    std::function<void(store::ThreadState&)> afterNewSelection;
    std::function<void(store::ThreadState&)> afterRefresh;

    // What a saved list carries after its rows besides them: the lines the window shows
    // beside the list (the client list's remaining credit), each a caption and a value.
    std::function<std::vector<std::pair<std::string, picture::Value>>(store::ThreadState&)> savedSummary;
};

} // namespace fund::engines

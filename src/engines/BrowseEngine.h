#pragma once

// The engine every list window runs on: one page of rows in memory, read from the file in
// key order as the user scrolls, kept in step with the highlight, the record buffer, the
// Change and Delete buttons and the scroll thumb. It talks to its list box only through
// ui::ListBoxControl and to its window through BrowseHost, so it runs without widgets.

#include "engines/BrowseDefinition.h"
#include "engines/BrowseHost.h"
#include "engines/ListState.h"
#include "engines/PageQueue.h"
#include "engines/RecordCopy.h"
#include "platform/driver/Errors.h"
#include "platform/expr/Expression.h"
#include "platform/ui/ListBoxControl.h"
#include "platform/ui/ListBoxEvent.h"
#include "store/OpenFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fund::driver {
class File;
class RecordBuffer;
} // namespace fund::driver

namespace fund::store {
class ThreadState;
}

namespace fund::engines {

class BrowseEngine {
public:
    // Window opening: takes over CallRequest, opens the file, prepares the Select button.
    BrowseEngine(store::ThreadState& state, BrowseDefinition definition, ui::ListBoxControl& list,
                 BrowseHost& host);
    // Closes the file if the window did not finish first.
    ~BrowseEngine();
    BrowseEngine(const BrowseEngine&) = delete;
    BrowseEngine& operator=(const BrowseEngine&) = delete;

    // Events of the window.
    void openWindow();
    void gainFocus();
    void sized();
    void listEvent(const ui::ListBoxEvent& event);
    void accepted(ListButton button);
    // Accepted, NewSelection, TabChanging or Selected of the sort-order sheet.
    void sheetEvent();
    // Accepted of a button the window adds: prepared as the engine's own buttons are
    // (beforeButton, SyncHighlighted), then `action`.
    void ownButton(const std::function<void()>& action);
    // A tick of the window's watch timer: when another connection or program has changed the
    // file since the last look, the page is read again as on GainFocus.
    void checkForChanges();
    // The page was just rebuilt after this window's own change: the watch is not to read it
    // again, which would also select the highlighted record anew.
    void changesSeen();
    // The clock the locator's pause is measured on, in milliseconds (tests set their own).
    void setClock(std::function<std::int64_t()> milliseconds) { m_clock = std::move(milliseconds); }
    // The typed text the locator has found so far (Windows-1251).
    const std::string& typed() const { return m_typed; }
    // A pause this long ends the typed word: the next key starts a new one.
    static constexpr std::int64_t locatorPauseMs = 1000;

    // Window closing: counts the file down and leaves the response in CallResponse.
    // Returns the response.
    int finish();

    // After a read failure the engine serves no more events and its window closes: the
    // window calls reportFailure() then, from the event loop, which shows RecordRetrievalError once.
    bool failed() const { return m_failure.has_value(); }
    void reportFailure();

    const ListState& listState() const { return m_list; }
    const PageQueue& page() const { return m_page; }
    const BrowseDefinition& definition() const { return m_definition; }
    // Records the engine has read from the file (next and previous) since it started.
    std::int64_t recordsRead() const { return m_recordsRead; }

    // Saving the whole list: its records in the current order from the first, as the list
    // shows them (its filter applies), one at a time. walkNext() is false at the end or on a
    // read error (walkError() is then not 33); endWalk() puts the highlighted record back into
    // the buffer. The page stays as it is.
    void beginWalk();
    bool walkNext(PageEntry& entry);
    int walkError() const { return m_walkError; }
    void endWalk();
    // Records in the file, for the share of a walk done.
    std::int64_t fileRecords();

    // For the windows' own controls. The highlighted record re-read for an action on it: when another station
    // deleted it, says so (RecordDeleted), shows the list around the place it had and returns false.
    bool highlightedStillThere();
    // True while the list's form is open: the list waits for its answer.
    bool inForm() const { return m_inForm; }
    void RebuildPage(RebuildMode mode);
    void BuildStopTable();
    void RefreshList();

private:
    // The list's operations.
    void RecordToRow(PageEntry& entry) const;
    void RowToRecord(const PageEntry& entry);
    // Re-reads the highlighted record by its identity and watches it; false when another
    // station deleted it (nothing is current in the driver then).
    bool SyncHighlighted();
    void ReopenView();
    void PostSelectionOnce();
    // Calls the list's form; `then` runs once it has ended and the view is open again.
    void CallForm(int request, std::function<void()> then = {});
    // readAhead: how many records the driver reads in one query (at least itemsToFill + 1)
    void ReadRecords(FillDirection direction, int itemsToFill, int readAhead = 0);
    void MoveOneRow(ui::ListAction action);
    void MoveOnePage(ui::ListAction action);
    void JumpToEnd(ui::ListAction action);
    void SeekRecord(SeekMode mode);
    void ApplySortOrder();

    bool selectMode() const;
    const SortOrder& order() const;
    int activeKey() const;
    int keyField() const;
    bool keyFieldIsText() const;
    int pageRows() const;
    std::string viewPosition() const;
    // next() or previous() on the view, past records the filter refuses; the error code.
    int readRecord(FillDirection direction);
    // The display fields of the record in the buffer, without its position.
    void fieldsToRow(PageEntry& entry) const;
    void retrievalError();
    bool ignoresEvents() const { return m_finished || m_failure.has_value(); }
    void showAround(const std::string& position);
    // A new page around the file's place, its record selected.
    void pageFromPlace();
    void setChangeDelete(bool enabled);
    void newSelection(const ui::ListBoxEvent& event);
    void highlightChanged();
    void contextMenu();
    void alertKey(const ui::ListBoxEvent& event);
    void locate(char32_t character);
    void takeBackTyped();
    void seekTyped();
    void showTyped();
    void thumbDrag(int position);
    void readStops();
    void buttonAction(ListButton button);
    void restoreAfterAction();
    void compileFilters();
    void formEnded(const std::function<void()>& then);
    void afterForm(ListButton button);

    store::ThreadState& m_state;
    BrowseDefinition m_definition;
    ui::ListBoxControl& m_listBox;
    BrowseHost& m_host;
    driver::File& m_file;
    driver::RecordBuffer& m_buffer;
    std::optional<store::ProcedureFiles> m_files;
    std::vector<std::optional<expr::Expression>> m_filters;
    ListState m_list;
    PageQueue m_page;
    std::int64_t m_recordsRead = 0;
    bool m_finished = false;
    std::optional<driver::ErrorState> m_failure; // the read error the list closes over
    bool m_failureReported = false;

    std::optional<RecordCopy> m_walkKept;
    int m_walkError = 0;
    bool m_inForm = false; // CallForm is running
    // the form's answer may come after the window (and this engine) has gone
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<ui::ListBoxEvent> m_waiting; // list events that came meanwhile
    int m_serving = 0;                       // events being served now, nested
    std::string m_typed;                     // the locator's word so far
    std::int64_t m_typedAt = 0;
    std::function<std::int64_t()> m_clock;
    std::optional<std::uint32_t> m_seenChanges;
};

} // namespace fund::engines

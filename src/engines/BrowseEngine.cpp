/*
 * Drives a list that shows one page of a file's records at a time and keeps the page, the
 * highlighted row, the scroll thumb and the record buffer in step. Events move or seek: moves
 * extend the page from its edge record through ReadRecords, while seeks and refreshes first place
 * the file and then refill the page through RebuildPage. Shared state sits in m_list, where rows
 * count from 1 with 0 for an empty page, and sortOrder stays 0 until the first refresh. Insert,
 * Change and Delete go to a form through CallRequest and CallResponse, and list events arriving
 * meanwhile wait until it ends. The first read failure is kept and closes the window.
 */
#include "engines/BrowseEngine.h"

#include "engines/RecordCopy.h"
#include "messages/Messages.h"
#include "platform/driver/Errors.h"
#include "platform/driver/File.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Tr.h"
#include "platform/text/Utf8.h"
#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace fund::engines {

using messages::Message;

namespace {

using driver::ErrorCode;
using ui::KeyCode;
using ui::ListAction;

bool isForward(FillDirection direction) {
    return direction == FillDirection::Forward;
}

FillDirection opposite(FillDirection direction) {
    return isForward(direction) ? FillDirection::Backward : FillDirection::Forward;
}

// A monotonic clock, so setting the system time neither cuts the locator's pause short nor
// stretches it.
std::int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the events being served, so a timer that fires inside one (a menu's or a box's
// loop) leaves the list alone.
class Serving {
public:
    explicit Serving(int& depth) : m_depth(depth) { ++m_depth; }
    ~Serving() { --m_depth; }
    // A copy would lower the depth a second time without ever having raised it.
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    int& m_depth;
};

// 2 gives 100; 0 or less gives 1. The result fits 64 bits up to 18 places.
std::int64_t powerOfTen(int places) {
    std::int64_t p = 1;
    for (int i = 0; i < places; ++i) {
        p *= 10;
    }
    return p;
}

} // namespace

// The request is taken over and both call fields are zeroed, so a form called later starts from
// its own request. The response starts as cancelled: closing the window by any way but Select
// reports that nothing was picked.
BrowseEngine::BrowseEngine(store::ThreadState& state, BrowseDefinition definition, ui::ListBoxControl& list,
                           BrowseHost& host)
    : m_state(state), m_definition(std::move(definition)), m_listBox(list), m_host(host),
      m_file(state.file(m_definition.file)), m_buffer(state.buffer(m_definition.file)) {
    m_list.request = m_state.CallRequest;
    m_list.receivedRequest = m_list.request;
    m_list.response = store::RequestCancelled;
    m_state.CallRequest = 0;
    m_state.CallResponse = 0;
    // A list that shares files opens none here and so closes none in finish().
    if (!m_definition.sharesFiles) {
        m_files.emplace(m_state, m_definition.procedure);
    }
    m_list.stopTable.resize(m_definition.sortOrders.size());
    compileFilters();
    if (selectMode()) {
        m_host.setButtonVisible(ListButton::Select, true);
        m_host.setButtonEnabled(ListButton::Select, true);
        m_host.setDefaultButton(ListButton::Select);
    } else {
        m_host.setButtonVisible(ListButton::Select, false);
        m_host.setButtonEnabled(ListButton::Select, false);
    }
}

BrowseEngine::~BrowseEngine() {
    finish();
}

// The first call does the work and later ones only return the result, so the window may call it
// before the destructor does. A response of 0 is reported as cancelled.
int BrowseEngine::finish() {
    if (!m_finished) {
        m_finished = true;
        m_files.reset();
        m_state.CallResponse = m_list.response != 0 ? m_list.response : store::RequestCancelled;
        m_page.clear();
        m_list.stopTable.clear();
    }
    return m_list.response != 0 ? m_list.response : store::RequestCancelled;
}

// Each sort order gets an entry, empty or not, because readRecord finds its filter by the number
// of the sort order.
void BrowseEngine::compileFilters() {
    for (const SortOrder& sortOrder : m_definition.sortOrders) {
        if (sortOrder.filter.empty()) {
            m_filters.emplace_back();
            continue;
        }
        auto compiled = expr::Expression::compile(sortOrder.filter, m_state.scope);
        // a filter that does not compile is ignored, as a view that cannot take it would
        m_filters.push_back(compiled ? std::move(compiled.expression) : std::nullopt);
    }
}

bool BrowseEngine::selectMode() const {
    return m_list.request == store::SelectRecord;
}

// Before the first refresh sortOrder is 0, and the clamp then gives the first order. A definition
// without sort orders reads in physical order, key -1.
const SortOrder& BrowseEngine::order() const {
    static const SortOrder physical;
    if (m_definition.sortOrders.empty()) {
        return physical;
    }
    const int n = std::clamp(m_list.sortOrder, 1, static_cast<int>(m_definition.sortOrders.size()));
    return m_definition.sortOrders[static_cast<std::size_t>(n - 1)];
}

int BrowseEngine::activeKey() const {
    return order().key;
}

// The locator, the thumb and the stops work on the first part of the active key alone. -1 stands
// for physical order, so callers test the result before they index a field with it.
int BrowseEngine::keyField() const {
    const int key = activeKey();
    if (key < 0) {
        return -1;
    }
    return m_file.declaration().keys[static_cast<std::size_t>(key)].parts.front().field;
}

// False for a numeric key and also when there is no key at all; callers rule out the second case
// through keyField() first.
bool BrowseEngine::keyFieldIsText() const {
    const int field = keyField();
    return field >= 0 &&
           m_file.declaration().fields[static_cast<std::size_t>(field)].type == driver::FieldType::Text;
}

// At least one row, however small the window: with 0 the trimming loop in ReadRecords, which runs
// while the count is not below the rows, would never end.
int BrowseEngine::pageRows() const {
    return std::max(1, m_listBox.rowsThatFit());
}

// Taken by the active key, or by physical order without one, so the positions that ReadRecords and
// RebuildPage compare are of the same kind.
std::string BrowseEngine::viewPosition() const {
    const int key = activeKey();
    return key >= 0 ? m_file.position(key) : m_file.position();
}

// Reads on past the records the filter rejects, so one call may run to the end of the file.
// Returns NoError with an accepted record in the buffer, RecordNotAvailable at the end of the
// order, or the code of a failure.
int BrowseEngine::readRecord(FillDirection direction) {
    const std::size_t n = static_cast<std::size_t>(std::max(m_list.sortOrder, 1) - 1);
    const expr::Expression* filter = n < m_filters.size() && m_filters[n] ? &*m_filters[n] : nullptr;
    for (;;) {
        if (isForward(direction)) {
            m_file.next();
        } else {
            m_file.previous();
        }
        const int code = m_state.error().code;
        if (code != ErrorCode::NoError) {
            return code;
        }
        // Rejected records count too: this is the number read, not the number shown.
        ++m_recordsRead;
        if (filter == nullptr || filter->isTrue()) {
            return ErrorCode::NoError;
        }
    }
}

void BrowseEngine::retrievalError() {
    if (m_failure) {
        return; // the list is closing over its first failure; one message is enough
    }
    // Shown from the window's own close, not here: a box opened deep inside a read would
    // run the event loop under this call, and the window could be gone when it returns.
    m_failure = m_state.error();
    m_host.postCloseWindow();
}

void BrowseEngine::reportFailure() {
    if (!m_failure || m_failureReported) {
        return;
    }
    // Raised before the box opens, since the box runs an event loop and a second call from there
    // would show the message twice.
    m_failureReported = true;
    messages::ShowWarning(*m_failure, Message::RecordRetrievalError, store::fileLabel(m_definition.file));
}

void BrowseEngine::setChangeDelete(bool enabled) {
    m_host.setButtonEnabled(ListButton::Change, enabled);
    m_host.setButtonEnabled(ListButton::Delete, enabled);
}

// To be called straight after a read, while the buffer and the file's place both still belong to
// the record meant for the row.
void BrowseEngine::RecordToRow(PageEntry& entry) const {
    fieldsToRow(entry);
    entry.MARK = 0;
    entry.POSITION = viewPosition();
}

// In place: a walk passes the same entry for every record, whose texts keep their storage.
void BrowseEngine::fieldsToRow(PageEntry& entry) const {
    const auto& fields = m_file.declaration().fields;
    entry.fields.resize(m_definition.displayFields.size());
    for (std::size_t i = 0; i < m_definition.displayFields.size(); ++i) {
        const int field = m_definition.displayFields[i];
        FieldValue& value = entry.fields[i];
        if (fields[static_cast<std::size_t>(field)].type == driver::FieldType::Text) {
            value.text.assign(m_buffer.text(field));
            value.number = 0;
        } else {
            value.text.clear();
            value.number = m_buffer.number(field);
        }
    }
}

// Only the displayed fields go back. The rest of the buffer keeps what was there, so an action
// that needs the whole record relies on SyncHighlighted, which reads it again by position.
void BrowseEngine::RowToRecord(const PageEntry& entry) {
    const auto& fields = m_file.declaration().fields;
    for (std::size_t i = 0; i < m_definition.displayFields.size() && i < entry.fields.size(); ++i) {
        const int field = m_definition.displayFields[i];
        if (fields[static_cast<std::size_t>(field)].type == driver::FieldType::Text) {
            m_buffer.setText(field, entry.fields[i].text);
        } else {
            m_buffer.setNumber(field, entry.fields[i].number);
        }
    }
}

// Takes the row from the list box and makes its record the driver's current one. An empty page
// counts as success, so callers that need a record test for that themselves, as ApplySortOrder and
// buttonAction do.
bool BrowseEngine::SyncHighlighted() {
    if (m_page.empty()) {
        return true;
    }
    m_list.currentChoice = std::clamp(m_listBox.highlightedRow(), 1, m_page.count());
    const PageEntry& entry = m_page.at(m_list.currentChoice);
    // the driver arms the watch on the record it has just read, so re-read first
    m_file.reget(entry.POSITION);
    if (!m_state.error().ok()) {
        return false; // deleted meanwhile: the driver holds no current record now
    }
    m_file.watch();
    return true;
}

bool BrowseEngine::highlightedStillThere() {
    if (SyncHighlighted()) {
        return true;
    }
    // A copy, because showAround clears the page the entry lives on. There is a row to take it
    // from: SyncHighlighted fails only when the page has one.
    const std::string position = m_page.at(m_list.currentChoice).POSITION;
    messages::ShowWarning(m_state.error(), Message::RecordDeleted);
    showAround(position);
    BuildStopTable();
    return false;
}

void BrowseEngine::showAround(const std::string& position) {
    // the record itself when it is still there, else the next one of the order, else the last
    m_file.reset(position);
    if (!m_state.error().ok()) {
        messages::ShowWarning(m_state.error(), Message::ViewOpenError);
    }
    pageFromPlace();
}

void BrowseEngine::pageFromPlace() {
    // the page is read afresh from the file's place; short of rows, it fills from the bottom
    m_page.clear();
    // Switched off so the probing read below leaves the page empty and only places the file;
    // ReadRecords switches it on again on each of its exits.
    m_list.addToPage = false;
    // the page is then built from the record found: read it in the same query
    ReadRecords(FillDirection::Forward, 1, pageRows() + 1);
    // itemsToFill is 0 when a record was found at or after the place, and that record heads the
    // new page. It is still 1 when the place lies past the last record, as after seeking a name
    // beyond the end, and the page then shows the last records.
    RebuildPage(m_list.itemsToFill == 0 ? RebuildMode::FromPosition : RebuildMode::FromBottom);
    PostSelectionOnce();
}

// Setting the order also drops the file's place: the next forward read gives the first record and
// the next backward read the last, which readStops and JumpToEnd build on. A failure is shown but
// not returned.
void BrowseEngine::ReopenView() {
    const int key = activeKey();
    if (key >= 0) {
        m_file.setKeyOrder(key);
    } else {
        m_file.setPhysicalOrder();
    }
    if (!m_state.error().ok()) {
        messages::ShowWarning(m_state.error(), Message::ViewOpenError);
    }
}

// Keeps at most one posted selection of its own waiting, however many moves and rebuilds ask for
// one. newSelection lowers the flag when the event is served.
void BrowseEngine::PostSelectionOnce() {
    if (m_list.selectionPosted) {
        return;
    }
    m_list.selectionPosted = true;
    m_listBox.postEvent(ui::ListBoxEvent{ListAction::NewSelection, KeyCode::None, 0, 0});
}

// `then` runs after the form has ended, which with startForm is after this call has returned;
// whatever depends on the form's outcome belongs in it. startForm wins when both ways are defined.
void BrowseEngine::CallForm(int request, std::function<void()> then) {
    m_state.CallRequest = request;
    m_inForm = true;
    if (m_definition.startForm) {
        // The list may be destroyed while the form is still open; the callback then finds the
        // pointer expired and does not touch `this`.
        std::weak_ptr<bool> alive = m_alive;
        m_definition.startForm(m_state, m_host.formOwner(), [this, alive, then = std::move(then)] {
            if (!alive.expired()) {
                formEnded(then);
            }
        });
        return;
    }
    if (m_definition.form) {
        m_definition.form(m_state);
    }
    formEnded(then);
}

void BrowseEngine::formEnded(const std::function<void()>& then) {
    // Lowered before `then` runs, because RefreshList does nothing while it is set.
    m_inForm = false;
    // Taken over first: afterForm chooses its path by this response, and later steps may use
    // CallResponse again.
    m_list.response = m_state.CallResponse;
    ReopenView();
    if (then) {
        then();
    }
    // Events held back during the form are posted anew in their old order, not served here, so
    // each passes the checks of listEvent. The exchange empties the queue first, leaving it free
    // for events held back later.
    for (const ui::ListBoxEvent& event : std::exchange(m_waiting, {})) {
        m_listBox.postEvent(event);
    }
}

// Extends the page from its edge in the given direction, or starts at the file's place when the
// page is empty. It stops after itemsToFill accepted records or at the end of the order, and what
// is left in itemsToFill is the shortfall callers read: asked for 20 with 7 left, it ends at 13.
void BrowseEngine::ReadRecords(FillDirection direction, int itemsToFill, int readAhead) {
    m_list.fillDirection = direction;
    m_list.itemsToFill = itemsToFill;
    // the edge record comes again before the new ones
    m_file.sendCommand("READAHEAD=" + std::to_string(std::max(readAhead, itemsToFill + 1)));
    std::string edge;
    if (!m_page.empty()) {
        edge = isForward(direction) ? m_page.back().POSITION : m_page.front().POSITION;
        m_file.reset(edge);
        m_list.skipFirst = true;
    } else {
        m_list.skipFirst = false;
    }
    while (m_list.itemsToFill > 0) {
        const int code = readRecord(direction);
        // The end of the order is no failure; the shortfall stays in itemsToFill.
        if (code == ErrorCode::RecordNotAvailable) {
            break;
        }
        if (code != ErrorCode::NoError) {
            // Needed on this exit too: left off by pageFromPlace, it would make the next read
            // count records without putting them on the page.
            m_list.addToPage = true;
            retrievalError();
            return;
        }
        if (m_list.skipFirst) {
            m_list.skipFirst = false;
            // When the edge record has been deleted meanwhile or no longer passes the filter, the
            // first record read is a new one. Its position differs, so it is kept instead of
            // skipped.
            if (viewPosition() == edge) {
                continue; // the edge record is already on the page
            }
        }
        if (m_list.addToPage) {
            const int rows = pageRows();
            // Makes room at the far end before the new row goes in. A loop, since the window may
            // have shrunk: with 20 rows held and room for 12, nine are dropped and the new one
            // makes 12.
            while (m_page.count() >= rows) {
                if (isForward(direction)) {
                    m_page.dropFirst();
                } else {
                    m_page.dropLast();
                }
            }
            PageEntry entry;
            RecordToRow(entry);
            if (isForward(direction)) {
                m_page.append(std::move(entry));
            } else {
                m_page.prepend(std::move(entry));
            }
            m_list.recordCount = m_page.count();
        }
        --m_list.itemsToFill;
    }
    m_list.addToPage = true;
}

// Inside the page only the highlight moves. At its edge one more record is read, which slides a
// full page by one row, and the highlight stays on the edge row; at the end of the order nothing
// changes.
void BrowseEngine::MoveOneRow(ListAction action) {
    if (m_page.empty()) {
        return;
    }
    m_list.scrollEvent = static_cast<int>(action);
    if (action == ListAction::ScrollUp && m_list.currentChoice > 1) {
        --m_list.currentChoice;
    } else if (action == ListAction::ScrollDown && m_list.currentChoice < m_page.count()) {
        ++m_list.currentChoice;
    } else if (action == ListAction::ScrollUp) {
        ReadRecords(FillDirection::Backward, 1);
        m_list.currentChoice = 1;
    } else {
        ReadRecords(FillDirection::Forward, 1);
        m_list.currentChoice = m_page.count();
    }
    m_listBox.setHighlightedRow(m_list.currentChoice);
    PostSelectionOnce();
}

// A whole page read leaves the highlight on the same row number. A short one moves it on by the
// shortfall: at row 4 of 10 with 3 records left below, the page slides by 3, the shortfall is 7,
// and the highlight goes to row 10, the smaller of 10 and 11.
void BrowseEngine::MoveOnePage(ListAction action) {
    if (m_page.empty()) {
        return;
    }
    m_list.scrollEvent = static_cast<int>(action);
    const bool up = action == ListAction::PageUp;
    ReadRecords(up ? FillDirection::Backward : FillDirection::Forward, pageRows());
    const int shortfall = m_list.itemsToFill;
    if (shortfall > 0) {
        m_list.currentChoice = up ? std::max(1, m_list.currentChoice - shortfall)
                                  : std::min(m_page.count(), m_list.currentChoice + shortfall);
    }
    // The lower bound drops to 0 for an empty page, because std::clamp requires that it not exceed
    // the upper one.
    m_list.currentChoice = std::clamp(m_list.currentChoice, std::min(1, m_page.count()), m_page.count());
    m_listBox.setHighlightedRow(m_list.currentChoice);
    PostSelectionOnce();
}

void BrowseEngine::JumpToEnd(ListAction action) {
    if (m_page.empty()) {
        return;
    }
    m_list.scrollEvent = static_cast<int>(action);
    const bool top = action == ListAction::ScrollTop;
    // Emptied before the read, or ReadRecords would go on from the old page's edge instead of the
    // end ReopenView has set.
    m_page.clear();
    ReopenView();
    ReadRecords(top ? FillDirection::Forward : FillDirection::Backward, pageRows());
    m_list.recordCount = m_page.count();
    m_list.currentChoice = m_page.empty() ? 0 : (top ? 1 : m_page.count());
    // Possible although the page had rows a moment ago, when its records have since been deleted
    // or no longer pass the filter.
    if (m_page.empty()) {
        setChangeDelete(false);
    }
    m_listBox.setHighlightedRow(m_list.currentChoice);
    PostSelectionOnce();
}

// Refills the page around a place chosen by the mode. FromPosition starts at the record the file
// stands on and highlights it; FromPage and PageStarted keep the old first row and the old
// highlight; the others start at one end of the order, as does a kept page that turns out empty.
void BrowseEngine::RebuildPage(RebuildMode mode) {
    m_host.setWaitCursor(true);
    m_list.rebuildMode = mode;
    const int rows = pageRows();
    if (mode == RebuildMode::FromPosition) {
        // The file has just read this record; resetting to it makes the next read return it again
        // as the first row.
        m_list.highlightedPosition = viewPosition();
        m_file.reset(m_list.highlightedPosition);
        mode = RebuildMode::FromTop;
    } else if (!m_page.empty() && (mode == RebuildMode::FromPage || mode == RebuildMode::PageStarted)) {
        // The highlight can point past the page after afterForm has removed a row: with the tenth
        // of 10 deleted, choice 10 exceeds the count of 9 and row 9 takes over.
        const int row = m_list.currentChoice >= 1 && m_list.currentChoice <= m_page.count()
                            ? m_list.currentChoice
                            : m_page.count();
        m_list.highlightedPosition = m_page.at(row).POSITION;
        // The page is cleared only further down, so both positions can still be taken from its
        // rows here.
        m_file.reset(m_page.front().POSITION);
        mode = RebuildMode::PageStarted;
    } else {
        m_list.highlightedPosition.clear();
        ReopenView();
        if (mode != RebuildMode::FromBottom) {
            mode = RebuildMode::FromTop;
        }
    }
    m_list.rebuildMode = mode;

    m_page.clear();
    const FillDirection direction =
        mode == RebuildMode::FromBottom ? FillDirection::Backward : FillDirection::Forward;
    ReadRecords(direction, rows);

    // Short of rows, the page is filled from the other side. With 10 rows and a record third from
    // the end, the forward read gives 3, the backward one adds 7 above, and the highlight lands on
    // row 8. Without a position the read began at one end, so a short page already holds the whole
    // order.
    if (!m_list.highlightedPosition.empty() && m_page.count() < rows) {
        // With no edge row to go on from, the backward read has to start at the end of the order,
        // which ReopenView provides.
        if (m_page.empty()) {
            ReopenView();
        }
        ReadRecords(opposite(direction), rows - m_page.count());
    }
    m_list.recordCount = m_page.count();

    if (!m_page.empty()) {
        if (!m_list.highlightedPosition.empty()) {
            // find gives 0 when the record is no longer among the rows; the last row is
            // highlighted then.
            const int found = m_page.find(m_list.highlightedPosition);
            m_list.currentChoice = found != 0 ? found : m_page.count();
        } else {
            m_list.currentChoice = mode == RebuildMode::FromBottom ? m_page.count() : 1;
        }
        m_listBox.setHighlightedRow(m_list.currentChoice);
        // The buffer holds the record read last, which need not be the highlighted one, so its
        // displayed fields are put back.
        RowToRecord(m_page.at(m_list.currentChoice));
        setChangeDelete(true);
    } else {
        // Otherwise the window would go on showing values of a record the list no longer has.
        m_buffer.clear();
        m_list.currentChoice = 0;
        m_listBox.setHighlightedRow(0);
        setChangeDelete(false);
    }
    m_host.setWaitCursor(false);
    m_list.rebuildMode = RebuildMode::None;
}

// OnEdited looks for the very record the file stands on, OnKeyValue for the key fields set in the
// buffer, and OnPosition is handled as OnEdited. Either way the file is only placed here, and
// pageFromPlace builds the page from there.
void BrowseEngine::SeekRecord(SeekMode mode) {
    if (mode == SeekMode::OnPosition) {
        mode = SeekMode::OnEdited;
    }
    m_list.seekMode = mode;
    const int key = activeKey();
    if (key >= 0) {
        if (mode == SeekMode::OnEdited) {
            const std::string position = m_file.position(key);
            if (position.empty()) {
                m_file.setKeyValue(key); // no current record: find it by its key value instead
            } else {
                m_file.reset(position);
            }
        } else {
            m_file.setKeyValue(key);
        }
        if (!m_state.error().ok()) {
            messages::ShowWarning(m_state.error(), Message::ViewOpenError);
        }
    } else {
        // Physical order has no key to seek by, so the page starts again from the beginning of the
        // file.
        ReopenView();
    }
    pageFromPlace();
    m_list.seekMode = SeekMode::None;
}

// Opens a pass over all records of the active order, to be closed by endWalk, which gives back the
// buffer kept here. The file's place is lost, but moves of the list start from the positions
// stored on the page.
void BrowseEngine::beginWalk() {
    m_walkKept = RecordCopy::of(m_file.declaration(), m_buffer);
    m_walkError = ErrorCode::NoError;
    // a walk reads the whole order: in large batches, not a page's few records at a time
    m_file.sendCommand("QUICKSCAN=on");
    ReopenView();
}

// False means either the end of the order or a failure; m_walkError tells them apart,
// RecordNotAvailable being the ordinary end.
bool BrowseEngine::walkNext(PageEntry& entry) {
    m_walkError = readRecord(FillDirection::Forward);
    if (m_walkError != ErrorCode::NoError) {
        return false;
    }
    fieldsToRow(entry); // a walked row is never found again by its position
    return true;
}

void BrowseEngine::endWalk() {
    m_file.sendCommand("QUICKSCAN=off");
    // Without a walk begun there is nothing kept, and the buffer is left as it is.
    if (m_walkKept) {
        m_walkKept->copyTo(m_buffer);
        m_walkKept.reset();
    }
}

// The filter is applied in readRecord and not by the driver, so a walk over a filtered order may
// give fewer rows than this.
std::int64_t BrowseEngine::fileRecords() {
    return m_file.records();
}

void BrowseEngine::BuildStopTable() {
    // it reads only to find the key's two ends: the buffer keeps the highlighted record
    const RecordCopy kept = RecordCopy::of(m_file.declaration(), m_buffer);
    readStops();
    kept.copyTo(m_buffer);
}

// Finds the key's range by reading the last and then the first accepted record, and has the table
// of the active order spread its stops between them. A failed read closes the list; a failed
// totalsPass does too, with the error it left in the thread's state.
void BrowseEngine::readStops() {
    if (m_definition.totalsPass && !m_definition.totalsPass(m_state, activeKey())) {
        retrievalError();
        return;
    }
    const int field = keyField();
    const SortOrder& sortOrder = order();
    const bool withStops = sortOrder.stops != StopKind::None && field >= 0;
    const auto& declaration = m_file.declaration().fields;

    ReopenView();
    int code = readRecord(FillDirection::Backward);
    if (code == ErrorCode::RecordNotAvailable) {
        return; // an empty file keeps the stops it had
    }
    if (code != ErrorCode::NoError) {
        retrievalError();
        return;
    }
    std::string highText;
    std::int64_t highUnits = 0;
    if (withStops) {
        // Copied out, since reading the other end overwrites the buffer.
        highText = std::string(m_buffer.text(field));
        highUnits = m_buffer.number(field);
    }

    ReopenView();
    code = readRecord(FillDirection::Forward);
    if (code == ErrorCode::RecordNotAvailable) {
        return;
    }
    if (code != ErrorCode::NoError) {
        retrievalError();
        return;
    }
    if (!withStops) {
        return;
    }
    const std::string lowText(m_buffer.text(field));
    const std::int64_t lowUnits = m_buffer.number(field);
    StopTable& table = m_list.stopTable[static_cast<std::size_t>(std::max(m_list.sortOrder, 1) - 1)];
    const driver::FieldDeclaration& fieldDeclaration = declaration[static_cast<std::size_t>(field)];
    if (fieldDeclaration.type == driver::FieldType::Text) {
        m_list.highValue = highText;
        m_list.lowValue = lowText;
        table.buildTexts(highText, lowText, fieldDeclaration.size);
    } else {
        const int places = fieldDeclaration.type == driver::FieldType::Decimal ? fieldDeclaration.places : 0;
        // Numbers are held in whole units of the last decimal place and are scaled for the table:
        // 12345 with 2 places is passed as 123.45.
        const auto scale = static_cast<double>(powerOfTen(places));
        m_list.highValue = std::to_string(highUnits);
        m_list.lowValue = std::to_string(lowUnits);
        table.buildNumbers(static_cast<double>(highUnits) / scale, static_cast<double>(lowUnits) / scale,
                           places);
    }
}

// Takes the order from the selected tab and rebuilds the page if the order or the parent's key
// value has changed or a refresh is forced. Otherwise it only puts the highlighted row back into
// the buffer.
void BrowseEngine::ApplySortOrder() {
    m_list.lastSortOrder = m_list.sortOrder;
    m_list.changed = false;
    // Has to be read before sortOrder is overwritten below; 0 marks a list that has never been
    // filled.
    const bool first = m_list.sortOrder == 0;
    if (m_definition.rangeValue) {
        const std::string value = m_definition.rangeValue(m_state);
        if (value != m_list.rememberedRangeValue) {
            m_list.rememberedRangeValue = value;
            m_list.changed = true;
        }
    }
    const int orders = std::max(1, static_cast<int>(m_definition.sortOrders.size()));
    const int tab = m_host.selectedTab();
    // With no tab selected and noTabOrder 2 the second order is used; with noTabOrder 0 the clamp
    // turns tab 0 into the first. The upper bound keeps a window with more tabs than orders on an
    // existing one.
    m_list.sortOrder =
        std::clamp(tab < 1 && m_definition.noTabOrder > 0 ? m_definition.noTabOrder : tab, 1, orders);

    if (m_list.sortOrder != m_list.lastSortOrder || m_list.changed || m_list.forceRefresh) {
        const bool sameOrder = m_list.sortOrder == m_list.lastSortOrder;
        // This position belongs to the order the page was read in, which is why it serves further
        // down only when the order is unchanged.
        const std::string highlighted =
            m_page.empty() ? std::string() : m_page.at(m_list.currentChoice).POSITION;
        // The record is read again before the order changes, so that SeekRecord can then look for
        // this same record in the new order.
        const bool found = !m_page.empty() && SyncHighlighted();
        ReopenView();
        // Under another parent the old highlight means nothing, and a list opened for browsing has
        // none yet: both start at the top.
        if ((!first && m_list.changed) || (first && !selectMode())) {
            m_page.clear();
            RebuildPage(RebuildMode::FromTop);
            PostSelectionOnce();
        } else if (found) {
            // the same record by its identity, however many others share its key value
            SeekRecord(SeekMode::OnEdited);
        } else if (!highlighted.empty() && sameOrder) {
            showAround(highlighted); // deleted meanwhile: its neighbour
        } else {
            // a list opened for picking starts on the caller's value
            SeekRecord(SeekMode::OnKeyValue);
        }
        if (!m_page.empty()) {
            // Goes before BuildStopTable, which saves the buffer and restores exactly what it
            // finds there.
            RowToRecord(m_page.at(m_list.currentChoice));
        }
        BuildStopTable();
    } else if (!m_page.empty()) {
        RowToRecord(m_page.at(std::clamp(m_list.currentChoice, 1, m_page.count())));
    }
}

// The page is settled before anything is drawn. It is read again only if ApplySortOrder finds a
// reason, so calling this after every selection is cheap.
void BrowseEngine::RefreshList() {
    // nor does the page move under its form, which works on the same record buffer
    if (m_host.validatingAllFields() || m_inForm) {
        return;
    }
    // taken before the page is read: a commit in between costs one needless refresh at most
    m_seenChanges = m_file.changeCounter();
    if (m_definition.beforeRefresh) {
        m_definition.beforeRefresh(m_state);
    }
    ApplySortOrder();
    m_listBox.setThumb(m_list.thumbPosition);
    m_host.redisplay();
    m_listBox.redisplay();
    // Lowered only after the page was read, so one request forces one rebuild.
    m_list.forceRefresh = false;
    if (m_definition.afterRefresh) {
        m_definition.afterRefresh(m_state);
    }
}

void BrowseEngine::openWindow() {
    if (ignoresEvents()) {
        return; // events still queued when the window closed or a read failed
    }
    // Another event, such as sizing, may already have filled the list; then only the focus is set.
    if (m_list.sortOrder == 0) {
        RefreshList();
    }
    m_host.focusList();
}

void BrowseEngine::gainFocus() {
    if (ignoresEvents()) {
        return; // events still queued when the window closed or a read failed
    }
    // Records may have changed while another window was in use, so the page is read again even
    // with the same order. F5 and checkForChanges use this path too.
    m_list.forceRefresh = true;
    RefreshList();
}

void BrowseEngine::sized() {
    if (ignoresEvents()) {
        return; // events still queued when the window closed or a read failed
    }
    // The number of rows that fit may have changed, and with it the page to be read.
    m_list.forceRefresh = true;
    RefreshList();
}

void BrowseEngine::sheetEvent() {
    if (ignoresEvents()) {
        return;
    }
    const Serving serving(m_serving);
    // Not forced: the page is read again only when the tab now selected leads to another order or
    // the range value has changed.
    RefreshList();
}

// Reads the page again when the file's change counter differs from the one noted at the last
// refresh. It holds back before the first fill, during another event, under a form and during
// validation, when the page must not move; the difference remains and is found at a later call.
void BrowseEngine::checkForChanges() {
    if (ignoresEvents() || m_inForm || m_serving > 0 || m_list.sortOrder == 0 ||
        m_host.validatingAllFields()) {
        return;
    }
    if (m_seenChanges && *m_seenChanges != m_file.changeCounter()) {
        const Serving serving(m_serving);
        gainFocus();
    }
}

// Marks all changes so far as seen without reading the page, so checkForChanges does not refresh
// for them.
void BrowseEngine::changesSeen() {
    m_seenChanges = m_file.changeCounter();
}

void BrowseEngine::ownButton(const std::function<void()>& action) {
    if (ignoresEvents() || m_inForm) {
        return; // events still queued when the window closed or a read failed, or the list waits for its form
    }
    const Serving serving(m_serving);
    if (m_definition.beforeButton) {
        m_definition.beforeButton(m_state);
    }
    // The action runs with the highlighted record freshly read and watched. An empty page passes
    // as well, so an action that needs a record must allow for having none.
    if (highlightedStillThere()) {
        action();
    }
    m_listBox.redisplay();
}

void BrowseEngine::listEvent(const ui::ListBoxEvent& event) {
    if (ignoresEvents()) {
        return; // events still queued when the window closed or a read failed
    }
    if (m_inForm) {
        // a modal form's event loop delivers them too; the list serves them once it is back
        m_waiting.push_back(event);
        return;
    }
    const Serving serving(m_serving);
    switch (event.action) {
    case ListAction::NewSelection:
        newSelection(event);
        break;
    case ListAction::ScrollUp:
    case ListAction::ScrollDown:
        MoveOneRow(event.action);
        break;
    case ListAction::PageUp:
    case ListAction::PageDown:
        MoveOnePage(event.action);
        break;
    case ListAction::ScrollTop:
    case ListAction::ScrollBottom:
        JumpToEnd(event.action);
        break;
    case ListAction::AlertKey:
        alertKey(event);
        break;
    case ListAction::ScrollDrag:
        thumbDrag(event.thumb);
        break;
    }
    m_listBox.redisplay();
}

void BrowseEngine::newSelection(const ui::ListBoxEvent& event) {
    // Lowered first, so that a rebuild further down can post a new selection.
    m_list.selectionPosted = false;
    if (event.keyCode == KeyCode::MouseRight) {
        contextMenu();
    } else {
        highlightChanged();
    }
    if (m_definition.afterNewSelection) {
        m_definition.afterNewSelection(m_state);
    }
}

void BrowseEngine::highlightChanged() {
    if (!m_page.empty()) {
        m_list.currentChoice = std::clamp(m_listBox.highlightedRow(), 1, m_page.count());
        RowToRecord(m_page.at(m_list.currentChoice));
        // The scroll bar and the thumb are for a full page only; a page with fewer rows than fit
        // has the bar switched off.
        const bool full = pageRows() == m_page.count();
        bool skipThumb = false;
        if (full && !m_listBox.scrollBarOn()) {
            m_listBox.setScrollBarOn(true);
        }
        if (!full && m_listBox.scrollBarOn()) {
            m_listBox.setScrollBarOn(false);
            skipThumb = true;
        }
        const StopTable& table =
            m_list.stopTable[static_cast<std::size_t>(std::max(m_list.sortOrder, 1) - 1)];
        const int field = keyField();
        if (full && !skipThumb && !table.empty() && field >= 0) {
            // The buffer has just received the row's displayed fields, so the thumb follows the
            // row when the key field is among them.
            m_list.thumbPosition = table.kind() == StopKind::Text
                                       ? table.thumbForText(m_buffer.text(field))
                                       : table.thumbForNumber(m_buffer.number(field));
        }
    }
    // Hands the thumb on to the list box. If this rebuilds the page, another selection is posted
    // and comes back here, but by then the order is unchanged and forceRefresh is lowered, so the
    // circle ends.
    RefreshList();
}

void BrowseEngine::contextMenu() {
    if (m_definition.menu == MenuLanguage::None) {
        return;
    }
    const bool english = m_definition.menu == MenuLanguage::English;
    const MenuCaptions captions = m_definition.menuCaptions.value_or(
        english ? MenuCaptions{fund::text::Tr::tr("&Insert"), fund::text::Tr::tr("&Change"),
                               fund::text::Tr::tr("&Delete"), fund::text::Tr::tr("&Select")}
                : MenuCaptions{"&Добавить", "&Изменить", "&Удалить", "&Выбрать"});
    // The tilde greys an item: Change and Delete need a record, and Select further down also needs
    // a list opened for picking.
    const std::string disabled = m_page.empty() ? "~" : "";
    m_list.popupText = captions.insert + "|" + disabled + captions.change + "|" + disabled + captions.remove;
    if (!captions.select.empty()) {
        const std::string greyed = selectMode() && !m_page.empty() ? "" : "~";
        m_list.popupText += "|-|" + greyed + captions.select;
    }
    const bool saving = m_host.canSaveList();
    if (saving) {
        m_list.popupText += "|-|Сохранить список…";
    }
    // Separators are not numbered. Insert, Change and Delete are 1 to 3, and Select, when present,
    // is 4, which makes saving 5, or 4 without Select.
    const int saveItem = captions.select.empty() ? 4 : 5;
    const int chosen = m_host.popupMenu(m_list.popupText);
    // Tested before the switch, because 4 means saving when Select is left out and Select
    // otherwise.
    if (saving && chosen == saveItem) {
        m_host.saveList();
        return;
    }
    switch (chosen) {
    // The choice is posted as a press of the button, so the menu and the button share the checks
    // in accepted().
    case 1:
        m_host.postAccepted(ListButton::Insert);
        break;
    case 2:
        m_host.postAccepted(ListButton::Change);
        break;
    case 3:
        m_host.postAccepted(ListButton::Delete);
        break;
    case 4:
        m_host.postAccepted(ListButton::Select);
        break;
    default:
        break;
    }
}

void BrowseEngine::alertKey(const ui::ListBoxEvent& event) {
    const int code = event.keyCode;
    if (!m_page.empty()) {
        if (code == KeyCode::MouseLeftDouble || code == KeyCode::Enter) {
            // In a list opened for picking, Enter and a double click pick the record; elsewhere
            // they open it for change.
            if (selectMode()) {
                m_host.postAccepted(ListButton::Select);
                return;
            }
            m_host.postAccepted(ListButton::Change);
            m_list.currentChoice = std::clamp(m_listBox.highlightedRow(), 1, m_page.count());
            RowToRecord(m_page.at(m_list.currentChoice));
        } else if (code == KeyCode::Insert) {
            m_host.postAccepted(ListButton::Insert);
        } else if (code == KeyCode::Delete) {
            m_host.postAccepted(ListButton::Delete);
        } else if (code == KeyCode::CtrlEnter) {
            m_host.postAccepted(ListButton::Change);
        } else if (code == KeyCode::F5) {
            gainFocus(); // read the page again
        } else if (code == KeyCode::Backspace) {
            if (order().locator && keyField() >= 0) {
                takeBackTyped();
            }
        } else if (order().locator && keyField() >= 0) {
            locate(event.character);
        }
    } else if (code == KeyCode::Insert) {
        // On an empty page only Insert has something to work on.
        m_host.postAccepted(ListButton::Insert);
    }
    PostSelectionOnce();
}

// Adds one typed character to the search text and moves to the first match. A character that is
// not a single byte in code page 1251 is ignored.
void BrowseEngine::locate(char32_t character) {
    const auto bytes = text::toCp1251(text::utf8Of(character));
    if (character == 0 || !bytes || bytes->size() != 1) {
        return;
    }
    const char typed = (*bytes)[0];
    const std::int64_t now = m_clock ? m_clock() : steadyMilliseconds();
    // After a longer pause the next character begins a new search.
    if (now - m_typedAt > locatorPauseMs) {
        m_typed.clear();
    }
    m_typedAt = now;
    if (!keyFieldIsText()) {
        // the digits typed are one number: 1, 5, 0 finds 150
        if (typed >= '0' && typed <= '9' && m_typed.size() < 15) {
            // At most 15 digits are taken, which leaves room in 64 bits for scaling by up to three
            // decimal places in seekTyped.
            m_typed += typed;
            seekTyped();
        }
        return;
    }
    // A search never begins with a blank; inside a text blanks count.
    if (m_typed.empty() && typed == ' ') {
        return;
    }
    const char wanted = text::foldChar(typed);
    // Also true while nothing is typed yet, so the first letter takes the stepping path too. A
    // second, different letter lengthens the text, as "a" and "n" give "an".
    const bool oneLetter =
        std::all_of(m_typed.begin(), m_typed.end(), [wanted](char c) { return text::foldChar(c) == wanted; });
    if (!oneLetter) {
        m_typed += typed;
        seekTyped();
        return;
    }
    // one letter, or the same letter again: steps through the records that begin with it,
    // one a key press
    m_typed = std::string(1, typed);
    const int field = keyField();
    const auto firstCharacter = [&]() -> char {
        const std::string_view value = m_buffer.text(field);
        return value.empty() ? ' ' : text::foldChar(value.front());
    };
    // With rows Ash, Aspen and Birch and the highlight on Ash, "a" goes to Aspen. The next "a"
    // reaches Birch, whose letter differs, and the test after this block seeks back to Ash. From
    // Birch the first "a" seeks Ash directly.
    if (firstCharacter() == wanted) {
        MoveOneRow(ListAction::ScrollDown);
        RowToRecord(m_page.at(m_list.currentChoice));
    }
    if (firstCharacter() != wanted) {
        seekTyped(); // past the last of them: back to the first
    }
    showTyped();
}

void BrowseEngine::takeBackTyped() {
    if (m_typed.empty()) {
        return;
    }
    m_typed.pop_back();
    // Taking a character back also restarts the pause, so typing may go on from the shortened
    // text.
    m_typedAt = m_clock ? m_clock() : steadyMilliseconds();
    if (m_typed.empty()) {
        // Nothing is left to seek: the typed text vanishes from the list and the highlight stays
        // where it is.
        showTyped();
        return;
    }
    // a run of one letter stands for its first record
    const char first = text::foldChar(m_typed.front());
    if (keyFieldIsText() &&
        std::all_of(m_typed.begin(), m_typed.end(), [first](char c) { return text::foldChar(c) == first; })) {
        m_typed.resize(1);
    }
    seekTyped();
}

// Writes the typed text into the key field and seeks by it. Digits are read as a whole number and
// scaled to the field's units, so "15" in a field with 2 decimal places seeks 1500, which is
// 15.00.
void BrowseEngine::seekTyped() {
    const int field = keyField();
    if (keyFieldIsText()) {
        m_buffer.setText(field, m_typed);
    } else {
        const auto& declaration = m_file.declaration().fields[static_cast<std::size_t>(field)];
        const int places = declaration.type == driver::FieldType::Decimal ? declaration.places : 0;
        std::int64_t value = 0;
        for (const char digit : m_typed) {
            value = value * 10 + (digit - '0');
        }
        m_buffer.setNumber(field, value * powerOfTen(places));
    }
    SeekRecord(SeekMode::OnKeyValue);
    showTyped();
}

void BrowseEngine::showTyped() {
    m_listBox.showTyped(text::fromCp1251(m_typed));
}

void BrowseEngine::thumbDrag(int position) {
    // The two ends go through JumpToEnd, which reads from the order itself and so reaches the true
    // first and last record. Positions 2 to 99 seek the key value of their stop.
    if (position <= 1) {
        m_listBox.postEvent(ui::ListBoxEvent{ListAction::ScrollTop, KeyCode::None, 0, 0});
        return;
    }
    if (position >= 100) {
        m_listBox.postEvent(ui::ListBoxEvent{ListAction::ScrollBottom, KeyCode::None, 0, 0});
        return;
    }
    const StopTable& table = m_list.stopTable[static_cast<std::size_t>(std::max(m_list.sortOrder, 1) - 1)];
    const int field = keyField();
    // Without stops for this order a position has no key value, and the page stays put.
    if (order().stops == StopKind::None || table.empty() || field < 0) {
        return;
    }
    if (table.kind() == StopKind::Text) {
        m_buffer.setText(field, table.textStop(position));
    } else {
        m_buffer.setNumber(field, table.numberStop(position));
    }
    SeekRecord(SeekMode::OnKeyValue);
}

void BrowseEngine::accepted(ListButton button) {
    if (ignoresEvents() || m_inForm) {
        return; // events still queued when the window closed or a read failed, or the list waits for its form
    }
    const Serving serving(m_serving);
    if (m_definition.beforeButton) {
        m_definition.beforeButton(m_state);
    }
    switch (button) {
    case ListButton::Select:
        if (highlightedStillThere()) {
            // Set before the window closes, because finish() reports whatever response stands
            // here.
            m_list.response = store::RequestCompleted;
            m_host.closeWindow();
        }
        break;
    case ListButton::Close:
        SyncHighlighted();
        m_list.response = store::RequestCancelled;
        m_host.closeWindow();
        break;
    case ListButton::Help:
        SyncHighlighted();
        break;
    case ListButton::Insert:
        // The result is not needed: a new record can be entered even when the highlighted one is
        // gone.
        SyncHighlighted();
        buttonAction(button);
        break;
    case ListButton::Change:
    case ListButton::Delete:
        // never on whatever record the driver stands on after the highlighted one went
        if (highlightedStillThere()) {
            buttonAction(button);
        }
        break;
    }
    m_listBox.redisplay();
}

void BrowseEngine::buttonAction(ListButton button) {
    if (button != ListButton::Insert && m_page.empty()) {
        return; // Change and Delete are disabled on an empty page
    }
    int request = store::DeleteRecord;
    if (button == ListButton::Insert) {
        // The form starts with an empty record, not with the values of the highlighted one.
        m_buffer.clear();
        request = store::InsertRecord;
    } else if (button == ListButton::Change) {
        request = store::ChangeRecord;
    } else if (button != ListButton::Delete) {
        return;
    }
    // Everything that follows the form sits in the callback, as the form may still be open when
    // CallForm returns.
    CallForm(request, [this, button] {
        afterForm(button);
        restoreAfterAction();
    });
}

// A completed insert or change seeks the record itself, since its new key value may belong on
// another page. A deletion, or a form that was cancelled, reads the same page again.
void BrowseEngine::afterForm(ListButton button) {
    if (button == ListButton::Delete) {
        if (m_list.response == store::RequestCompleted && m_list.currentChoice >= 1 &&
            m_list.currentChoice <= m_page.count()) {
            // With the row gone its successor moves up under the same choice: after deleting row
            // 4, the former row 5 is highlighted. Left in, the deleted position would not be found
            // and the highlight would fall to the last row.
            m_page.remove(m_list.currentChoice);
            m_list.recordCount = m_page.count();
        }
        RebuildPage(RebuildMode::FromPage);
    } else if (m_list.response == store::RequestCompleted) {
        SeekRecord(SeekMode::OnEdited);
    } else {
        RebuildPage(RebuildMode::FromPage);
    }
}

void BrowseEngine::restoreAfterAction() {
    BuildStopTable();
    PostSelectionOnce();
    m_host.focusList();
    m_list.request = m_list.receivedRequest;
    // The form's answer must not remain here, or closing the list afterwards would report a record
    // as picked. afterForm has already used it by now.
    m_list.response = store::RequestCancelled;
    RefreshList();
}

} // namespace fund::engines

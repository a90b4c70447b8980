/*
 * Shows the preview modally over the current message owner and turns its outcome into
 * CallResponse, which the runner reads as leave to print; an empty queue opens no window and
 * counts as Cancelled.
 */
#include "reports/ReportPreview.h"

#include "platform/ui/WindowModal.h"
#include "reports/PreviewWindow.h"
#include "store/ThreadState.h"

namespace fund::reports {

void ReportPreview(store::ThreadState& state, const report::PreviewQueue& queue, const QString& title) {
    if (queue.empty()) {
        state.CallResponse = store::RequestCancelled;
        return;
    }
    PreviewWindow window(queue);
    window.setDocumentTitle(title);
    ui::WindowModal::exec(window, ui::MessageOwnerScope::current());
    state.CallResponse = window.printChosen() ? store::RequestCompleted : store::RequestCancelled;
}

} // namespace fund::reports

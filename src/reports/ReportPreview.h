#pragma once

// The print preview every report ends in: shows the pages of `queue` and leaves
// CallResponse 1 (Completed) when the operator chose Print, 2 (Cancelled) otherwise.

#include "platform/report/PreviewQueue.h"

#include <QString>

namespace fund::store {
class ThreadState;
}

namespace fund::reports {

// `title` names the document when it is saved as PDF.
void ReportPreview(store::ThreadState& state, const report::PreviewQueue& queue, const QString& title = {});

} // namespace fund::reports

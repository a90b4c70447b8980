#pragma once

// The four printed documents. Each runs on the caller's thread state (the thread of the
// window whose button calls it), shows its progress and its preview, prints on approval,
// and returns when the preview is closed, leaving CallResponse 1 when the pages were
// previewed and 2 otherwise.

namespace fund::store {
class ThreadState;
}

namespace fund::reports {

// "Список клиентов в порядке очереди": every client in the queue order.
void ReportQueue(store::ThreadState& state);
// "ДОГОВОР с ": the client whose number is in NUMG when the report starts.
void ReportContract(store::ThreadState& state);
// "Список пар клиентов": every stored pair in pair number order.
void ReportPodbor(store::ThreadState& state);
// "ДОГОВОР  на новое жилье с": the client in NUMG, one page per variant.
void ReportNewContract(store::ThreadState& state);

} // namespace fund::reports

#pragma once

// "Список цепочек": the stored plan's links, chain by chain, through the report runner
// and the preview.

namespace fund::store {
class ThreadState;
}

namespace fund::reports {
struct ReportDefinition;
}

namespace fund::chains {

reports::ReportDefinition chainsReport();
void ReportCepochka(store::ThreadState& state);

} // namespace fund::chains

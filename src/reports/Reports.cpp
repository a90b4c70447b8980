/*
 * Pairs each printed document with the shared runner. The definition is a temporary that lives
 * until RunReport returns, which covers the runner's reference to it.
 */
#include "reports/Reports.h"

#include "reports/ReportDefinition.h"
#include "reports/ReportRunner.h"

namespace fund::reports {

void ReportQueue(store::ThreadState& state) {
    RunReport(state, queueReport());
}

void ReportContract(store::ThreadState& state) {
    RunReport(state, contractReport());
}

void ReportPodbor(store::ThreadState& state) {
    RunReport(state, podborReport());
}

void ReportNewContract(store::ThreadState& state) {
    RunReport(state, newContractReport());
}

} // namespace fund::reports

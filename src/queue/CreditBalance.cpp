#include "queue/CreditBalance.h"

#include "platform/driver/File.h"
#include "store/ThreadState.h"

namespace fund::queue {

void CreditBalance::readFund(store::ThreadState& state) {
    driver::File& file = state.file(store::FileId::Kredit);
    const bool wasOpen = file.isOpen();
    if (!wasOpen) {
        file.open(driver::ReadWriteDenyWrite);
        if (!state.error().ok()) {
            return; // a missing file is no fund: FONDKR stays as it is
        }
    }
    file.setPhysicalOrder();
    for (file.next(); state.error().ok(); file.next()) {
        if (!state.KRE.KREDIT.value().isZero()) {
            m_fondkr.assign(state.KRE.KREDIT.value());
        }
    }
    if (!wasOpen) {
        file.close(); // the list's own opening counts it in again
    }
}

bool CreditBalance::totalsPass(store::ThreadState& state, int key) {
    driver::File& file = state.file(store::FileId::Base);
    // taken before the sum: a change in between only costs one more sum later
    const std::uint64_t stamp = file.changeStamp();
    auto kept = m_totals.find(key);
    if (kept == m_totals.end() || kept->second.stamp != stamp || stamp == 0) {
        const std::int64_t units = file.sumOverKey(file.declaration().fieldIndex("KREDIT"), key);
        if (!state.error().ok()) {
            m_totals.erase(key);
            return false;
        }
        ++m_computed;
        kept = m_totals.insert_or_assign(key, KeptTotal{stamp, units}).first;
    }
    const std::int64_t units = kept->second.units;
    const int places =
        file.declaration().fields[static_cast<std::size_t>(file.declaration().fieldIndex("KREDIT"))].places;
    m_sumkrFits = m_sumkr.assign(numbers::Decimal::fromUnits(units, places));
    return true;
}

void CreditBalance::recompute() {
    // a total too large for its field leaves the old one there: no remainder from that
    m_fits = m_sumkrFits && m_ostl.assign((m_fondkr.value() - m_sumkr.value()).rescaled(0));
}

} // namespace fund::queue

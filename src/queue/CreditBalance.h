#pragma once

// The fund's remaining credit as the client list shows it: the fund's total from the credit
// file, the credit the listed clients take, and what remains of the first after the second.

#include "platform/numbers/Decimal.h"

#include <cstdint>
#include <map>

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

class CreditBalance {
public:
    // FONDKR: the last non-zero amount of the credit file in physical order. It keeps what
    // was read so far when the file is missing or cannot be read; no message.
    void readFund(store::ThreadState& state);
    // SUMKR: the credit of every client with an entry in `key` of Base (the list's order),
    // as one aggregate over that key. Each order's total is kept until the client file
    // changes, so activating or resizing the list, or coming back to an order, reads no
    // records. False when the driver could not read it.
    bool totalsPass(store::ThreadState& state, int key);
    // How many totals were worked out from the records so far.
    int totalsComputed() const { return m_computed; }
    // OSTL := FONDKR - SUMKR, rounded half away from zero to whole units.
    void recompute();

    numbers::Decimal fondkr() const { return m_fondkr; }
    numbers::Decimal sumkr() const { return m_sumkr; }
    numbers::Decimal ostl() const { return m_ostl; }
    // False when SUMKR or OSTL did not fit its field: ostl() is then no figure to show.
    bool fits() const { return m_fits; }

private:
    numbers::DecimalField<13, 0> m_fondkr;
    numbers::DecimalField<13, 2> m_sumkr;
    numbers::DecimalField<13, 0> m_ostl;

    struct KeptTotal {
        std::uint64_t stamp = 0; // the client file's change stamp it was worked out at
        std::int64_t units = 0;
    };
    std::map<int, KeptTotal> m_totals; // by key
    int m_computed = 0;
    bool m_sumkrFits = true;
    bool m_fits = true;
};

} // namespace fund::queue

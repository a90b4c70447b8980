#pragma once

// The client list on its window's definition against stand-ins, and another workstation
// that changes a client behind its back: the client list's benchmarks on either backend.

#include "BenchStandIns.h"
#include "engines/BrowseEngine.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <filesystem>
#include <memory>

namespace fund::bench {

// The client list on its window's definition, against a stand-in list box and window.
class OpenList {
public:
    OpenList(const std::filesystem::path& dir, int rows) : state(dir), list(rows) {
        balance = std::make_shared<queue::CreditBalance>();
        balance->readFund(state);
        engine = std::make_unique<engines::BrowseEngine>(
            state, queue::BrowseBaseDeclaration(balance).definition, list, host);
        engine->openWindow();
        pump();
    }

    void pump() {
        while (!list.posted.empty()) {
            const ui::ListBoxEvent event = list.posted.front();
            list.posted.pop_front();
            engine->listEvent(event);
        }
    }
    void selectTab(int tab) {
        host.tab = tab;
        engine->sheetEvent();
        pump();
    }

    store::ThreadState state;
    std::shared_ptr<queue::CreditBalance> balance;
    BenchListBox list;
    BenchHost host;
    std::unique_ptr<engines::BrowseEngine> engine;
};

// Another station changes one client's first name, so every order's total must be worked
// out again.
class OtherStation {
public:
    explicit OtherStation(const std::filesystem::path& dir) : m_state(dir), m_files(m_state, store::Procedure::BrowseBase) {}
    void touch() {
        m_state.BAS.clear();
        m_state.BAS.NUM = 1;
        m_state.file(store::FileId::Base).get(store::Base::NUM_KEY);
        m_state.BAS.PRENOM.setBytes(++m_round % 2 == 0 ? "A" : "B");
        m_state.file(store::FileId::Base).rewrite();
    }

private:
    store::ThreadState m_state;
    store::ProcedureFiles m_files;
    int m_round = 0;
};

} // namespace fund::bench

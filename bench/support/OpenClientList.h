#pragma once

// The client list's files, the list on its window's definition against stand-ins, and another
// workstation that changes a client behind its back: the client list's benchmarks on either backend.

#include "BenchStandIns.h"
#include "ClientFiles.h"
#include "engines/BrowseEngine.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace fund::bench {

inline std::string nameOf(std::mt19937& random) {
    static const char* first[] = {"Ка", "Ло", "Ми", "Ни", "Ро", "Са", "Та", "Ве", "Ду", "Жи", "Ив", "Пе"};
    return testing::madeUpSurname(random, first, 3);
}

// Fills a directory with the five files of the list. Some
// clients lack a surname, a credit, a term or a date, so each order lists its own share.
inline void fillClientList(const std::filesystem::path& dir, int clients) {
    const std::string error = testing::makeClientFiles(dir, clients, 12345, [](store::Base& b, std::mt19937& random) {
        if (random() % 10 != 0) {
            b.NOM.setBytes(nameOf(random));
            b.PRENOM.setBytes(nameOf(random));
        }
        if (random() % 5 != 0) {
            (void)b.KREDIT.assign(static_cast<std::int64_t>(100000 + random() % 2900000));
            (void)b.SKREDIT.assign(static_cast<std::int64_t>(12 + random() % 229));
        }
        if (random() % 8 != 0) {
            b.DATA = dates::Date::fromDayNumber(static_cast<std::int32_t>(75000 + random() % 3000));
        }
        b.SOCIAL = static_cast<std::uint8_t>(1 + random() % 2);
        b.KOLKOM = static_cast<std::uint8_t>(1 + random() % 4);
        b.ETAG = static_cast<std::uint8_t>(1 + random() % 9);
        b.SD = static_cast<std::uint8_t>(random() % 2);
    });
    if (!error.empty()) {
        std::fprintf(stderr, "cannot make the bench files: %s\n", error.c_str());
        std::abort();
    }
}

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

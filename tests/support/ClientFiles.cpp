/*
 * Fills the files of a directory through the store: one Kredit record first, then the clients in
 * numbered order, grouped into transactions. One generator, seeded once, serves all clients, so
 * what a client gets depends on how much the earlier ones drew.
 */
#include "ClientFiles.h"

#include "platform/text/Cp1251.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

namespace fund::testing {

std::string madeUpSurname(std::mt19937& random, std::span<const char* const> first, int more) {
    static const char* syllables[] = {"ка", "ло", "ми", "ни", "ро", "са", "та", "ве", "ду", "жи"};
    // `first` must not be empty, since the remainder is taken by its size.
    std::string name = first[random() % first.size()];
    for (int s = 0; s < more; ++s) {
        name += syllables[random() % 10];
    }
    // The conversion's result is used unchecked, so `first` may hold only text that code page 1251
    // can express.
    return *text::toCp1251(name + "ов");
}

std::string makeClientFiles(const std::filesystem::path& directory, int clients, std::uint32_t seed,
                            const ClientFill& fill, int perTransaction) {
    store::ThreadState state(directory);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    state.KRE.clear();
    (void)state.KRE.KREDIT.assign(numbers::Decimal(2000000000));
    state.file(store::FileId::Kredit).add();
    driver::File& file = state.file(store::FileId::Base);
    driver::File* written[] = {&file};
    std::mt19937 random(seed);
    for (int n = 1; n <= clients; ++n) {
        if ((n - 1) % perTransaction == 0) {
            state.connection().beginTransaction(written, 10);
        }
        state.BAS.clear();
        (void)state.BAS.NUM.assign(n);
        fill(state.BAS, random);
        file.add();
        // With 25 clients and 10 to a transaction, transactions begin at 1, 11 and 21 and commit
        // at 10, 20 and 25; the second condition closes the short last one.
        if (n % perTransaction == 0 || n == clients) {
            state.connection().commit();
        }
    }
    if (state.error().ok()) {
        return {};
    }
    return state.error().text + " (" + state.error().driverText + ")";
}

} // namespace fund::testing

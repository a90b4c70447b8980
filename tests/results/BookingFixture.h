#pragma once

// Data files of clients, new buildings and variants, written and read back by per-thread
// states of their own, as other windows would.

#include "TempDir.h"
#include "results/ClientChoice.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fund::testing {

class BookingData {
public:
    explicit BookingData(std::filesystem::path directory);

    // A client in the queue with the wanted rooms and floor and new-housing state `now`.
    void addClient(int num, int rooms, int floor, int now, const std::string& surname = "Иванов");
    // One building record of a name and floor with `built` and `free` apartments of `rooms`.
    void addBuilding(const std::string& name, int floor, int rooms, int built, int free);
    void addVariant(int num, const std::string& building, int price = 0, const std::string& address = "");

    // The free counts of `rooms` of every record of the building name, in physical order.
    std::vector<int> freeCounts(const std::string& name, int rooms) const;
    int clientState(int num) const;
    bool clientExists(int num) const;
    // Every client row, saved or still held by an open form.
    std::int64_t clientRows() const;
    // The building names of the client's variants in key order ("name / address" with the address).
    std::vector<std::string> variantsOf(int num, bool withAddress = false) const;

    // What a selection window captures for the client with that building chosen.
    results::ClientChoice choice(int num, const std::string& building) const;

private:
    std::filesystem::path m_directory;
};

} // namespace fund::testing

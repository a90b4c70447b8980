#pragma once

// The large client files of the client list's tests and benchmarks, made quickly: many
// clients a transaction, each filled from one random sequence, so a seed gives the same files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>

namespace fund::store {
struct Base;
}

namespace fund::testing {

// Fills every field of one client but its number (set already) from `random`.
using ClientFill = std::function<void(store::Base& client, std::mt19937& random)>;

// A made-up surname in the code page of the files: one of `first`, `more` syllables of a fixed
// ten, then "ов".
std::string madeUpSurname(std::mt19937& random, std::span<const char* const> first, int more);

// Makes the files of the client list in `directory`: one credit amount, and clients numbered
// 1 to `clients`, each filled by `fill`, `perTransaction` to a transaction. The error, or
// empty when all are written.
std::string makeClientFiles(const std::filesystem::path& directory, int clients, std::uint32_t seed,
                            const ClientFill& fill, int perTransaction = 10000);

} // namespace fund::testing

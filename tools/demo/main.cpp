// housingfund-demo DIR [CLIENTS]: fills a new working directory with a sample of the
// fund's data, so that every window has something to show.

#include "DemoSample.h"
#include "DemoWriter.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using fund::demo::DemoSample;
using fund::demo::DemoWriter;

constexpr int ExitFailed = 1;
constexpr int ExitHasData = 2;

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: housingfund-demo DIR [CLIENTS]\n"
                 "Fills the new working directory DIR with a sample of the fund's data: districts,\n"
                 "credit amounts, new buildings and CLIENTS clients (default %d, at most %d).\n"
                 "A directory that already holds data files is left alone (exit code %d).\n",
                 DemoSample::defaultClients, DemoSample::maxClients, ExitHasData);
}

bool parseCount(std::string_view text, int& count) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size() && count >= 0 &&
           count <= DemoSample::maxClients;
}

int run(const std::filesystem::path& directory, int count) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "housingfund-demo: %s is not a directory%s%s\n", directory.c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
        return ExitFailed;
    }
    DemoWriter writer(directory);
    const auto existing = writer.existingDataFiles();
    if (!existing.empty()) {
        std::string names;
        for (const auto& path : existing) {
            names += (names.empty() ? "" : ", ") + path.filename().string();
        }
        std::fprintf(stderr,
                     "housingfund-demo: %s already holds data (%s).\n"
                     "The demo fills a new working directory only; nothing was changed.\n",
                     directory.c_str(), names.c_str());
        return ExitHasData;
    }
    const DemoSample sample = DemoSample::generate(count);
    if (!writer.write(sample)) {
        std::fprintf(stderr, "housingfund-demo: %s\n", writer.error().c_str());
        return ExitFailed;
    }
    int newOnly = 0;
    for (const auto& client : sample.clients) {
        newOnly += client.NOW == 1 ? 1 : 0;
    }
    std::printf("Filled %s: %zu clients (%d want new housing only), %zu districts, %zu credit amounts "
                "(the fund's total %s), %zu new-building floors.\n",
                directory.c_str(), sample.clients.size(), newOnly, sample.districts.size(),
                sample.credits.size(), sample.credits.back().KREDIT.value().toString().c_str(),
                sample.buildings.size());
    std::printf("Start the program in that directory; in the client list the two matching buttons\n"
                "fill the pair list and the new-housing variants.\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        usage(stdout);
        return 0;
    }
    int count = DemoSample::defaultClients;
    if (argc < 2 || argc > 3 || std::string_view(argv[1]).empty() ||
        (argc == 3 && !parseCount(argv[2], count))) {
        usage(stderr);
        return ExitFailed;
    }
    try {
        return run(argv[1], count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "housingfund-demo: %s\n", e.what());
        return ExitFailed;
    }
}

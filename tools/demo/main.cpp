// housingfund-demo DIR [CLIENTS]: fills a new working directory with a sample of the
// fund's data, so that every window has something to show.

#include "DemoSample.h"
#include "DemoWriter.h"
#include "platform/i18n/Translations.h"
#include "platform/text/Tr.h"

#include <QCoreApplication>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using fund::demo::DemoSample;
using fund::demo::DemoWriter;
using fund::text::Tr;

// A text marked for translation, translated, with its values put in, written out.
void say(std::FILE* out, const char* text, std::initializer_list<std::string_view> values = {}) {
    // The values are views, often of temporary strings built in the caller's argument list. Those
    // live until the whole call expression ends, so the text must be composed and written here and
    // no view kept for later.
    std::fputs(Tr::arg(Tr::tr(text), values).c_str(), out);
}

// Also returned for wrong arguments, so 1 covers every failure except a directory that already
// holds data.
constexpr int ExitFailed = 1;
constexpr int ExitHasData = 2;

void usage(std::FILE* out) {
    say(out,
        FUND_TRANSLATE_NOOP(
            "Fund", "Usage: housingfund-demo DIR [CLIENTS]\n"
                    "Fills the new working directory DIR with a sample of the fund's data: districts,\n"
                    "credit amounts, new buildings and CLIENTS clients (default %1, at most %2).\n"
                    "A directory that already holds data files is left alone (exit code %3).\n"),
        {std::to_string(DemoSample::defaultClients), std::to_string(DemoSample::maxClients),
         std::to_string(ExitHasData)});
}

// The end check refuses trailing characters: "12x" parses as 12 but stops at the x. Empty text and
// a number too big for int come back as an error in ec, and "-5" parses but fails the range test.
// Zero is accepted. The caller may use count only when this returns true.
bool parseCount(std::string_view text, int& count) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size() && count >= 0 &&
           count <= DemoSample::maxClients;
}

int run(const std::filesystem::path& directory, int count) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // This test decides, not the result of the creation: a directory that was already there is no
    // error. ec only adds the system's reason to the message.
    if (!std::filesystem::is_directory(directory)) {
        say(stderr, FUND_TRANSLATE_NOOP("Fund", "housingfund-demo: %1 is not a directory%2\n"),
            {directory.string(), ec ? ": " + ec.message() : std::string()});
        return ExitFailed;
    }
    DemoWriter writer(directory);
    // Must come before write(), so that a directory with data is refused while nothing in it has
    // been changed.
    const auto existing = writer.existingDataFiles();
    if (!existing.empty()) {
        std::string names;
        for (const auto& path : existing) {
            // The separator goes before each name but the first, giving "a, b" with none at the
            // end.
            names += (names.empty() ? "" : ", ") + path.filename().string();
        }
        say(stderr,
            FUND_TRANSLATE_NOOP("Fund",
                                "housingfund-demo: %1 already holds data (%2).\n"
                                "The demo fills a new working directory only; nothing was changed.\n"),
            {directory.string(), names});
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
    say(stdout,
        FUND_TRANSLATE_NOOP(
            "Fund", "Filled %1: %2 clients (%3 want new housing only), %4 districts, %5 credit amounts "
                    "(the fund's total %6), %7 new-building floors.\n"),
        {directory.string(), std::to_string(sample.clients.size()), std::to_string(newOnly),
         std::to_string(sample.districts.size()), std::to_string(sample.credits.size()),
         sample.credits.back().KREDIT.value().toString(), std::to_string(sample.buildings.size())});
    say(stdout,
        FUND_TRANSLATE_NOOP(
            "Fund", "Start the program in that directory; in the client list the two matching buttons\n"
                    "fill the pair list and the new-housing variants.\n"));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // the messages in Russian on a Russian desktop, like the program's
    QCoreApplication app(argc, argv);
    // Done before the arguments are looked at, so that the usage text is translated too.
    fund::i18n::InstallTranslations();
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        usage(stdout);
        return 0;
    }
    int count = DemoSample::defaultClients;
    // The order matters: argv[1] is read only once argc is known to be 2 or 3, and parseCount runs
    // only when a second argument exists. Without one, count keeps the default.
    if (argc < 2 || argc > 3 || std::string_view(argv[1]).empty() ||
        (argc == 3 && !parseCount(argv[2], count))) {
        usage(stderr);
        return ExitFailed;
    }
    try {
        // Exceptions from the file system calls, the sample or the writer end here as a message
        // and exit code 1.
        return run(argv[1], count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "housingfund-demo: %s\n", e.what());
        return ExitFailed;
    }
}

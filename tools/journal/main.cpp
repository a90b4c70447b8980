// housingfund-journal check DIR: checks the hash chain of the change log in the working
// directory DIR and says where it breaks. Exit code 0 when whole, 1 when broken, 2 when
// the log cannot be read or the arguments are wrong.

#include "journal/CheckChain.h"
#include "store/ThreadState.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

constexpr int ExitBroken = 1;
constexpr int ExitUnreadable = 2;

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: housingfund-journal check DIR\n"
                 "Checks that no entry of the change log ZHURNAL.db in the working directory DIR\n"
                 "was edited or removed outside the program. Exit code 0: whole, %d: broken,\n"
                 "%d: the log cannot be read.\n",
                 ExitBroken, ExitUnreadable);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        usage(stdout);
        return 0;
    }
    if (argc != 3 || std::string_view(argv[1]) != "check") {
        usage(stderr);
        return ExitUnreadable;
    }
    const std::filesystem::path directory = argv[2];
    if (!std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "housingfund-journal: %s is not a directory\n", argv[2]);
        return ExitUnreadable;
    }
    fund::store::ThreadState state(directory);
    const fund::journal::ChainReport report = fund::journal::CheckChain(state);
    std::printf("%s\n", fund::journal::describe(report).c_str());
    if (!report.opened) {
        return ExitUnreadable;
    }
    return report.whole ? 0 : ExitBroken;
}

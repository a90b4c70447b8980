// housingfund-server setup URL [--schema NAME] [--role NAME]: creates the fund's schema on
// the PostgreSQL database URL with the tables of the data files and their keys, and the role
// (without login) that operators' logins are granted: it reads and writes the records but
// cannot change the tables. Run it as the database's owner.
// housingfund-server copy-in DIR URL [--schema NAME] [--replace]: the SQLite files of the
// working directory DIR into the schema; copy-out URL DIR ... the other way. The target must be
// empty unless --replace; the copy is kept only when counts and sums agree.
// The password comes from ~/.pgpass or PGPASSWORD, never from the command line. Exit code 0
// when done, 1 on failure, 2 on wrong arguments.

#include "platform/driver/ServerAddress.h"
#include "platform/driver/ServerCopy.h"
#include "platform/driver/ServerSetup.h"
#include "store/Records.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* defaultRole = "fund_operators";

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: housingfund-server setup URL [--schema NAME] [--role NAME]\n"
                 "       housingfund-server copy-in DIR URL [--schema NAME] [--replace]\n"
                 "       housingfund-server copy-out URL DIR [--schema NAME] [--replace]\n"
                 "setup creates the schema (default %s) with the fund's tables on the PostgreSQL database\n"
                 "URL, and the role (default %s) to grant to the operators' logins. copy-in copies the\n"
                 "data files of the working directory DIR into the schema, copy-out the schema into DIR;\n"
                 "a target that holds records is refused unless --replace.\n"
                 "The password comes from ~/.pgpass or PGPASSWORD, never from the URL.\n",
                 fund::driver::defaultSchema, defaultRole);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (args.size() < 2 || (args[0] != "setup" && args[0] != "copy-in" && args[0] != "copy-out") ||
        (args[0] != "setup" && args.size() < 3)) {
        usage(stderr);
        return 2;
    }
    const bool setup = args[0] == "setup";
    const bool in = args[0] == "copy-in";
    fund::driver::ServerAddress address;
    address.url = std::string(setup || !in ? args[1] : args[2]);
    const std::filesystem::path directory =
        setup ? std::filesystem::path() : std::filesystem::path(in ? args[1] : args[2]);
    std::string role = defaultRole;
    bool replace = false;
    for (std::size_t i = setup ? 2 : 3; i < args.size(); ++i) {
        if (args[i] == "--schema" && i + 1 < args.size()) {
            address.schema = std::string(args[++i]);
        } else if (setup && args[i] == "--role" && i + 1 < args.size()) {
            role = std::string(args[++i]);
        } else if (!setup && args[i] == "--replace") {
            replace = true;
        } else {
            usage(stderr);
            return 2;
        }
    }
    using namespace fund::store;
    const fund::driver::FileDeclaration* files[] = {
        &Base::declaration(),   &Variant::declaration(), &Novoe::declaration(),   &Region::declaration(),
        &Kredit::declaration(), &Podbor::declaration(),  &Zhurnal::declaration(), &Cepochka::declaration()};
    if (!setup) {
        if (!std::filesystem::is_directory(directory)) {
            std::fprintf(stderr, "housingfund-server: %s is not a directory\n", directory.string().c_str());
            return 2;
        }
        const fund::driver::CopyResult copied =
            in ? fund::driver::copyToServer(directory, address, files, replace)
               : fund::driver::copyFromServer(address, directory, files, replace);
        if (!copied.ok()) {
            std::fprintf(stderr, "housingfund-server: %s\n", copied.error.c_str());
            return 1;
        }
        std::printf("%s", copied.summary.c_str());
        return 0;
    }
    if (const std::string problem = fund::driver::setUpServer(address, files, role); !problem.empty()) {
        std::fprintf(stderr, "housingfund-server: %s\n", problem.c_str());
        return 1;
    }
    std::printf("schema %s is ready; grant the role to each operator: GRANT %s TO <login>;\n"
                "each workstation's fund.ini:  database = %s\n                              schema = %s\n",
                address.schema.c_str(), role.c_str(), address.url.c_str(), address.schema.c_str());
    return 0;
}

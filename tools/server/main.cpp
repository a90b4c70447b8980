// housingfund-server setup URL [--schema NAME] [--role NAME]: creates the fund's schema on
// the PostgreSQL database URL with the tables of the data files and their keys, and the role
// (without login) that operators' logins are granted: it reads and writes the records but
// cannot change the tables. Run it as the database's owner; the password comes from
// ~/.pgpass or PGPASSWORD, never from the command line. Exit code 0 when done, 1 on failure,
// 2 on wrong arguments.

#include "platform/driver/ServerAddress.h"
#include "platform/driver/ServerSetup.h"
#include "store/Records.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* defaultRole = "fund_operators";

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: housingfund-server setup URL [--schema NAME] [--role NAME]\n"
                 "Creates the schema (default %s) with the fund's tables on the PostgreSQL database URL,\n"
                 "and the role (default %s) to grant to the operators' logins.\n"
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
    if (args.size() < 2 || args[0] != "setup") {
        usage(stderr);
        return 2;
    }
    fund::driver::ServerAddress address;
    address.url = std::string(args[1]);
    std::string role = defaultRole;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--schema" && i + 1 < args.size()) {
            address.schema = std::string(args[++i]);
        } else if (args[i] == "--role" && i + 1 < args.size()) {
            role = std::string(args[++i]);
        } else {
            usage(stderr);
            return 2;
        }
    }
    using namespace fund::store;
    const fund::driver::FileDeclaration* files[] = {
        &Base::declaration(),   &Variant::declaration(), &Novoe::declaration(),   &Region::declaration(),
        &Kredit::declaration(), &Podbor::declaration(),  &Zhurnal::declaration(), &Cepochka::declaration()};
    if (const std::string problem = fund::driver::setUpServer(address, files, role); !problem.empty()) {
        std::fprintf(stderr, "housingfund-server: %s\n", problem.c_str());
        return 1;
    }
    std::printf("schema %s is ready; grant the role to each operator: GRANT %s TO <login>;\n"
                "each workstation's fund.ini:  database = %s\n                              schema = %s\n",
                address.schema.c_str(), role.c_str(), address.url.c_str(), address.schema.c_str());
    return 0;
}

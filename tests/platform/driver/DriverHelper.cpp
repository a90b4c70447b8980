// A second station for the driver tests: it works on the same directory from another process.
//   driver_helper hold <dir> <ms>             holds a transaction over the client file
//   driver_helper rewrite <dir> <num> <nom>   rewrites one client's surname
// It prints "ready" once it holds what it was asked to, and exits with the driver's error code.

#include "ClientFile.h"
#include "platform/text/Cp1251.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace fund::driver;
using namespace fund::driver::testing;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: driver_helper hold|rewrite <dir> ...\n");
        return 100;
    }
    const std::string command = argv[1];
    ClientStation station(argv[2], false);
    if (command == "hold") {
        File* files[] = {&station.file};
        station.connection.beginTransaction(files, 5);
        if (!station.connection.error().ok()) {
            return station.connection.errorCode();
        }
        std::printf("ready\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[3])));
        station.connection.rollback();
        return station.connection.errorCode();
    }
    if (command == "rewrite" && argc == 5) {
        station.record.clear();
        station.record.setNumber(NUM, std::stoll(argv[3]));
        station.file.get(NUM_KEY);
        if (!station.connection.error().ok()) {
            return station.connection.errorCode();
        }
        station.record.setText(NOM, fund::text::toCp1251(argv[4]).value_or("?"));
        station.file.rewrite();
        std::printf("ready\n");
        return station.connection.errorCode();
    }
    return 100;
}

#pragma once

// Who added a record that is not saved yet: this program, named so that a later program
// on the same machine can tell whether it still runs.

#include <string>
#include <string_view>

namespace fund::driver {

// "<host>/<process id>/<process start time>", the same for every connection of this program.
const std::string& ownerOfThisProcess();

// True only when `owner` is a program of this machine that no longer runs. A program of
// another machine, or one that cannot be told, counts as running.
bool ownerHasEnded(std::string_view owner);

} // namespace fund::driver

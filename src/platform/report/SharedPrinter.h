#pragma once

// The printer chosen in the frame's printer setup, kept for the whole run so that every
// report prints to it.

class QPrinter;

namespace fund::report {

QPrinter& sharedPrinter();

} // namespace fund::report

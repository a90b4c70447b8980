#pragma once

// The stored page images of every report in progress, by name. Shared by the whole
// process and guarded, like a directory of page files would be. Pages wait packed in a
// temporary file, so memory does not grow with the pages of a long report; the few
// looked at last stay decoded.

#include "platform/report/Page.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fund::report {

// Stores a finished page; returns its unique name (at most 80 characters).
std::string storePage(const Page& page);
// nullptr when no page of that name is stored.
std::shared_ptr<const Page> findPage(std::string_view name);
void discardPage(std::string_view name);
std::size_t storedPageCount();

} // namespace fund::report

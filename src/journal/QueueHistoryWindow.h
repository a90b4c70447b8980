#pragma once

// "История очереди": a client's queue fields and places over time, read from the change log
// on a thread of its own.

#include <filesystem>

class QWidget;

namespace fund::journal {

// Opens the window beside `parent` (it closes with it) and returns it.
QWidget* OpenQueueHistory(const std::filesystem::path& directory, int client, QWidget* parent);

} // namespace fund::journal

#pragma once

// The frame's "Резервная копия…" and "Восстановить…".

#include <filesystem>

class QWidget;

namespace fund::office {

// Copies the data files into a new copy in the folder the operator picks (the directory's
// "backups" offered), while the other windows and workstations go on working.
void BackupFromMenu(QWidget* frame, const std::filesystem::path& directory);

// Restores the copy the operator picks after a question naming its date. `windowsOpen`:
// the program's own windows have the directory open, so it is refused until they close.
void RestoreFromMenu(QWidget* frame, const std::filesystem::path& directory, bool windowsOpen);

} // namespace fund::office

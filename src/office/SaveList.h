#pragma once

// "Сохранить список…": a list window's rows into an .xlsx or .csv file the operator names,
// in the progress window, with a message saying where they went or why not.

#include <filesystem>

class QWidget;

namespace fund::engines {
struct ListToSave;
}

namespace fund::office {

class RowSource;

void SaveList(const engines::ListToSave& list);

// Any window's table the same way: the file chooser opens on `suggested` (its folder and a
// name; .xlsx unless the operator picks .csv).
void SaveTable(QWidget* parent, RowSource& rows, const std::filesystem::path& suggested);

// Makes every list window offer it (the frame does this at start).
void InstallListSaving();

} // namespace fund::office

#pragma once

// "Сохранить список…": a list window's rows into an .xlsx or .csv file the operator names,
// in the progress window, with a message saying where they went or why not.

namespace fund::engines {
struct ListToSave;
}

namespace fund::office {

void SaveList(const engines::ListToSave& list);

// Makes every list window offer it (the frame does this at start).
void InstallListSaving();

} // namespace fund::office

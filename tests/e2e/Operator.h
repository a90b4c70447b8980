#pragma once

// What an operator does with the program, for tests that drive the real frame: open a
// window from the menu, press its buttons, fill its forms, pick a district, print to a
// PDF file and read back what was printed, and read the data files as they are on disk.

#include "FrameTest.h"
#include "WindowActions.h"
#include "shell/MainFrame.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace fund::engines {
class BrowseWindow;
}

namespace fund::e2e {

// Settling, watching for windows, typing, filling and pressing, as every window test does.
using testing::activate;
using testing::fill;
using testing::press;
using testing::settle;
using testing::typeText;
using testing::whenShown;

// fill() for each entry in turn.
void fillAll(QWidget* form, const std::vector<std::pair<const char*, QString>>& fields);

// Ticks the check box or option named `label` with the space bar.
void tick(QWidget* form, const char* label);

// Moves into the entry named `field`, which opens the district list, and picks the district
// beginning with the letter typed there.
void pickDistrict(QWidget* form, const char* field, const QString& district);

// Shows tab `number` (from 1) of the form's sheet.
void showTab(QWidget* form, int number);

// The first visible column of every row of a list window, trimmed; "a|b|c" for `columns` > 1.
std::vector<std::string> rows(engines::BrowseWindow* window, int columns = 1);
std::string highlighted(engines::BrowseWindow* window, int column = 0);

// Sends every page printed from now on to `file`, a PDF file.
void printTo(const QString& file);
// The text of a PDF file (pdftotext -layout), pages separated by form feeds.
QString pdfText(const QString& file);
// Prints the report that the next preview shows, from the preview's own Print command.
void printNextPreview();

// A frame as the program makes it, with every window registered, over a directory.
using testing::startFrame;
// What the menu item does; the window it opened, or nullptr.
engines::BrowseWindow* openFromMenu(shell::MainFrame& frame, shell::FrameItem item, const QString& name);

} // namespace fund::e2e

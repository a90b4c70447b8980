#pragma once

// Writes a demo sample into a new working directory through the store, as the
// program's windows would: the files are created by the same opening routine and the
// records added through the same driver, all in one transaction.

#include <filesystem>
#include <string>
#include <vector>

namespace fund::demo {

struct DemoSample;

class DemoWriter {
public:
    explicit DemoWriter(std::filesystem::path directory);

    // The data files that already exist in the directory (the demo never touches them).
    std::vector<std::filesystem::path> existingDataFiles() const;

    // Creates the six files and fills them; false with error() set when something failed,
    // and then no file the writer created is left behind.
    bool write(const DemoSample& sample);
    const std::string& error() const { return m_error; }

private:
    std::filesystem::path m_directory;
    std::string m_error;
};

} // namespace fund::demo

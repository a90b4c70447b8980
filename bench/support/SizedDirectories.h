#pragma once

// One temporary directory per benchmark run, with a subdirectory per file size, filled by
// the benchmark on first use and removed when the run ends.

#include <filesystem>
#include <functional>
#include <string>

namespace fund::bench {

class SizedDirectories {
public:
    using Fill = std::function<void(const std::filesystem::path& directory, int size)>;

    SizedDirectories(const std::string& name, Fill fill);
    ~SizedDirectories();
    SizedDirectories(const SizedDirectories&) = delete;
    SizedDirectories& operator=(const SizedDirectories&) = delete;

    std::filesystem::path directory(int size);

private:
    std::filesystem::path m_root;
    Fill m_fill;
};

} // namespace fund::bench

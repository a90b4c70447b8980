/*
 * Makes a uniquely named root under the system's temporary directory, fills subdirectories of it
 * on demand and deletes the whole tree on destruction.
 */
#include "SizedDirectories.h"

#include <cstdlib>

namespace fund::bench {

SizedDirectories::SizedDirectories(const std::string& name, Fill fill) : m_fill(std::move(fill)) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("fund-" + name + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string and holds
    // the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    m_root = pattern;
}

SizedDirectories::~SizedDirectories() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path SizedDirectories::directory(int size) {
    const std::filesystem::path dir = m_root / std::to_string(size);
    // An existing directory counts as filled, so a second call with the same size reuses its
    // files.
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directories(dir);
        m_fill(dir, size);
    }
    return dir;
}

} // namespace fund::bench

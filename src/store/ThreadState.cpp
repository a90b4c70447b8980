#include "store/ThreadState.h"

namespace fund::store {

ThreadState::ThreadState(std::filesystem::path directory) : m_connection(std::move(directory)) {
    m_files[static_cast<std::size_t>(FileId::Base)] = std::make_unique<driver::File>(m_connection, Base::spec(), BAS);
    m_files[static_cast<std::size_t>(FileId::Variant)] =
        std::make_unique<driver::File>(m_connection, Variant::spec(), VAR);
    m_files[static_cast<std::size_t>(FileId::Novoe)] = std::make_unique<driver::File>(m_connection, Novoe::spec(), NOV);
    m_files[static_cast<std::size_t>(FileId::Region)] =
        std::make_unique<driver::File>(m_connection, Region::spec(), REG);
    m_files[static_cast<std::size_t>(FileId::Kredit)] =
        std::make_unique<driver::File>(m_connection, Kredit::spec(), KRE);
    m_files[static_cast<std::size_t>(FileId::Podbor)] =
        std::make_unique<driver::File>(m_connection, Podbor::spec(), POD);
}

// Files close before the connection they are attached to.
ThreadState::~ThreadState() {
    for (auto& f : m_files) {
        f.reset();
    }
}

driver::RecordBuffer& ThreadState::buffer(FileId id) { return file(id).buffer(); }

std::string_view fileLabel(FileId id) {
    constexpr std::string_view labels[] = {"Base", "Variant", "Novoe", "Region", "Kredit", "Podbor"};
    return labels[static_cast<std::size_t>(id)];
}

std::string_view diskName(FileId id) {
    constexpr std::string_view names[] = {"BASE", "VARIANT", "NOVOE", "REGION", "KREDIT", "PODBOR"};
    return names[static_cast<std::size_t>(id)];
}

} // namespace fund::store

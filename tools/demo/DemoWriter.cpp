/*
 * Writes a generated sample into a directory that has no data files yet. DemoWriter checks for
 * existing files first, then fills all of them within one transaction, and deletes them again if
 * any step fails. File paths come from the driver through dataFiles, so the check and the cleanup
 * look at the same set. The helpers report failure by returning false with the reason in the
 * shared error string.
 */
#include "DemoWriter.h"

#include "DemoSample.h"
#include "platform/driver/Connection.h"
#include "store/ChangeLog.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <system_error>

namespace fund::demo {
namespace {

using store::FileId;

std::string describe(const driver::ErrorState& e) {
    std::string text = std::to_string(e.code) + " " + e.text;
    if (!e.driverText.empty()) {
        text += " (" + e.driverText + ")";
    }
    return text;
}

std::vector<std::filesystem::path> dataFiles(const std::filesystem::path& directory) {
    // a state that opens nothing tells where the driver keeps each file
    store::ThreadState state(directory);
    std::vector<std::filesystem::path> paths;
    for (FileId id : store::allFiles) {
        paths.emplace_back(state.file(id).pathName());
    }
    return paths;
}

// The record to add travels through buffer, so that must be the state's own buffer for the file
// named by id. It stops at the first error and leaves the rollback to fill.
template <class Rec>
bool addAll(store::ThreadState& state, FileId id, Rec& buffer, const std::vector<Rec>& records,
            std::string& error) {
    for (const Rec& record : records) {
        buffer = record;
        state.file(id).add();
        if (!state.error().ok()) {
            error = "cannot add to " + std::string(store::fileLabel(id)) + ": " + describe(state.error());
            return false;
        }
    }
    return true;
}

bool fill(store::ThreadState& state, const DemoSample& sample, std::string& error) {
    const store::ProcedureFiles files(state, store::allFiles);
    const store::ActorScope actor(state, "housingfund-demo", store::Detail::Summary);
    std::vector<driver::File*> all;
    for (FileId id : store::allFiles) {
        // The transaction takes the whole list of files at once, so it is gathered before the
        // transaction begins.
        all.push_back(&state.file(id));
    }
    state.connection().beginTransaction(all, store::GuardedTransactionSeconds);
    if (!state.error().ok()) {
        error = "cannot begin writing: " + describe(state.error());
        return false;
    }
    const bool added = addAll(state, FileId::Region, state.REG, sample.districts, error) &&
                       addAll(state, FileId::Kredit, state.KRE, sample.credits, error) &&
                       addAll(state, FileId::Novoe, state.NOV, sample.buildings, error) &&
                       addAll(state, FileId::Base, state.BAS, sample.clients, error);
    if (!added) {
        // addAll has already put the reason into error, so the rollback cannot overwrite the
        // message the caller sees.
        state.connection().rollback();
        return false;
    }
    state.connection().commit();
    if (!state.error().ok()) {
        error = "cannot commit: " + describe(state.error());
        return false;
    }
    return true;
}

} // namespace

DemoWriter::DemoWriter(std::filesystem::path directory) : m_directory(std::move(directory)) {}

// The error_code overload keeps a file system error from throwing out of this check.
std::vector<std::filesystem::path> DemoWriter::existingDataFiles() const {
    std::vector<std::filesystem::path> existing;
    for (const auto& path : dataFiles(m_directory)) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            existing.push_back(path);
        }
    }
    return existing;
}

bool DemoWriter::write(const DemoSample& sample) {
    m_error.clear();
    if (!existingDataFiles().empty()) {
        m_error = "the directory already holds data files";
        return false;
    }
    bool written = false;
    {
        // The inner block destroys the state before the cleanup below, so the files are not
        // deleted while it still exists.
        store::ThreadState state(m_directory);
        written = fill(state, sample, m_error);
    }
    if (!written) {
        // Deleting is acceptable because the check at the top found none of these files, so what
        // is here now comes from this attempt. A file that was not created is no error for remove.
        for (const auto& path : dataFiles(m_directory)) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
    return written;
}

} // namespace fund::demo

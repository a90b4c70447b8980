/*
 * Opens data files, repairing or creating them where it can, and keeps a count of users per file
 * and thread. A ProcedureFiles object takes the list for its procedure, opens the files nobody on
 * the thread has open yet, raises the counts and names the procedure as the actor for the change
 * log. Its destructor undoes this, and a file is closed when its count returns to zero. FileUse
 * does the same for a single file, without naming an actor.
 */
#include "store/OpenFiles.h"

#include "messages/Messages.h"
#include "platform/driver/Errors.h"
#include "platform/ui/MessageService.h"
#include "store/ThreadState.h"

#include <string>

namespace fund::store {

using messages::Message;

namespace {

using driver::ErrorCode;

void warn(ThreadState& state, Message number, std::string_view name) {
    messages::ShowWarning(state.error(), number, name);
}

// Gives up one use and closes the file with the last one. If a list window and its form both hold
// Base, the count is 2: closing the form leaves 1 and the file open, closing the list reaches 0
// and closes it. A count already at zero is left alone and never goes negative.
void closeUse(ThreadState& state, FileId id) {
    int& count = state.openCount(id);
    if (count > 0 && --count == 0) {
        state.file(id).close();
    }
}

} // namespace

// Tries a plain open first and then chooses a remedy by error code. Whichever branch is taken, the
// function either returns early with an open file or reaches the last check, which stops the
// program if an error remains. Callers raise the open count themselves afterwards.
void OpenDataFile(ThreadState& state, FileId id) {
    driver::File& file = state.file(id);
    // on a server the messages name the table, which is what its administrator looks for
    const std::string name = file.onServer() ? file.pathName() : std::string(diskName(id));
    file.open(driver::ReadWriteDenyNone);
    // A locked file gets one recovery command and one more attempt. The result of that second open
    // is what the switch below judges, so a file that is still locked ends in the access error.
    if (state.error().code == ErrorCode::FileIsAlreadyLocked) {
        file.sendCommand("Recover=10");
        file.open(driver::ReadWriteDenyNone);
    }
    switch (state.error().code) {
    case ErrorCode::NoError:
    // A file that is already open serves the caller just as well, so this code counts as success.
    case ErrorCode::FileAlreadyOpen:
        return;
    case ErrorCode::FileNotFound:
        file.create();
        if (!state.error().ok()) {
            // Another station starting at the same moment may have made it first: its file
            // is as good as ours would have been.
            // a copy: opening again below replaces the state
            const driver::ErrorState createError = state.error(); // NOLINT(performance-unnecessary-copy-initialization)
            file.open(driver::ReadWriteDenyNone);
            if (state.error().ok()) {
                return;
            }
            // Shows the error kept from the creation, not the one from the open that followed,
            // since the failed creation is what the message is about.
            messages::ShowWarning(createError, Message::FileCreationError, name);
        }
        // Creating a file does not open it, so it is opened here. After a failed creation this is
        // one last attempt before the program gives up.
        file.open(driver::ReadWriteDenyNone);
        if (state.error().ok()) {
            return;
        }
        warn(state, Message::CreatedFileOpenError, name);
        break;
    case ErrorCode::KeyFileMustBeRebuilt:
        warn(state, Message::InvalidKey, name); // stops the program when declined
        file.buildKeys();
        if (!state.error().ok()) {
            warn(state, Message::KeyRebuildError, name);
        }
        // Tried even when the rebuild reported an error: the outcome of this open, not of the
        // rebuild, decides whether the program goes on.
        file.open(driver::ReadWriteDenyNone);
        break;
    case ErrorCode::InvalidRecordDeclaration:
        warn(state, Message::InvalidFile, name);
        break;
    default:
        if (state.error().damaged()) {
            warn(state, Message::InvalidFile, name); // a damaged page: the file is not what it should be
        }
        break;
    }
    // Common end of the branches that did not return. A rebuilt file that opened passes through
    // here, while an invalid or unreadable one gets the access message and the halt.
    if (!state.error().ok()) {
        warn(state, Message::FileAccessError, name);
        ui::messageService().halt("Disk Error");
    }
}

// Gives the files a procedure needs, in the order they are opened and closed. UpdateBase, for
// example, gets Base and then Region. A procedure that starts to use another file must have it
// added here, or it will run without opening it.
std::span<const FileId> filesOf(Procedure procedure) {
    using F = FileId;
    // The arrays are static because the returned span merely points at them; ordinary local arrays
    // would be gone by the time the caller reads the list.
    static constexpr F browseBase[] = {F::Base, F::Kredit, F::Novoe, F::Podbor, F::Variant};
    static constexpr F baseRegion[] = {F::Base, F::Region};
    static constexpr F basePodbor[] = {F::Base, F::Podbor};
    static constexpr F podbor[] = {F::Podbor};
    static constexpr F kredit[] = {F::Kredit};
    static constexpr F region[] = {F::Region};
    static constexpr F novoe[] = {F::Novoe};
    static constexpr F selectVariants[] = {F::Base, F::Novoe, F::Variant};
    static constexpr F baseVariant[] = {F::Base, F::Variant};
    static constexpr F variant[] = {F::Variant};
    static constexpr F base[] = {F::Base};
    static constexpr F zhurnal[] = {F::Zhurnal};
    // the plan, the clients it is checked against, and what booking a new apartment writes
    static constexpr F browseCepochka[] = {F::Cepochka, F::Base, F::Novoe, F::Variant};
    static constexpr F cepochka[] = {F::Cepochka, F::Base};
    switch (procedure) {
    case Procedure::BrowseBase:
        return browseBase;
    case Procedure::UpdateBase:
        return baseRegion;
    case Procedure::BrowsePodbor:
        return basePodbor;
    case Procedure::UpdatePodbor:
    case Procedure::ReportPodbor:
        return podbor;
    case Procedure::BrowseKredit:
    case Procedure::UpdateKredit:
        return kredit;
    case Procedure::BrowseRegion:
    case Procedure::UpdateRegion:
        return region;
    case Procedure::BrowseNovoe:
    case Procedure::UpdateNovoe:
        return novoe;
    case Procedure::SelectVariants:
        return selectVariants;
    case Procedure::UpdateBaseVariants:
    case Procedure::ReportNewContract:
        return baseVariant;
    case Procedure::UpdateVariant:
        return variant;
    case Procedure::ReportQueue:
    case Procedure::ReportContract:
        return base;
    case Procedure::BrowseZhurnal:
    case Procedure::ReportZhurnal:
        return zhurnal;
    case Procedure::BrowseCepochka:
        return browseCepochka;
    case Procedure::ReportCepochka:
        return cepochka;
    }
    return {};
}

// The text goes into the change log as the actor, so renaming one makes new entries differ from
// those already stored.
std::string_view procedureName(Procedure procedure) {
    switch (procedure) {
    case Procedure::BrowseBase:
        return "BrowseBase";
    case Procedure::UpdateBase:
        return "UpdateBase";
    case Procedure::BrowsePodbor:
        return "BrowsePodbor";
    case Procedure::UpdatePodbor:
        return "UpdatePodbor";
    case Procedure::ReportPodbor:
        return "ReportPodbor";
    case Procedure::BrowseKredit:
        return "BrowseKredit";
    case Procedure::UpdateKredit:
        return "UpdateKredit";
    case Procedure::BrowseRegion:
        return "BrowseRegion";
    case Procedure::UpdateRegion:
        return "UpdateRegion";
    case Procedure::BrowseNovoe:
        return "BrowseNovoe";
    case Procedure::UpdateNovoe:
        return "UpdateNovoe";
    case Procedure::SelectVariants:
        return "SelectVariants";
    case Procedure::UpdateBaseVariants:
        return "UpdateBaseVariants";
    case Procedure::UpdateVariant:
        return "UpdateVariant";
    case Procedure::ReportQueue:
        return "ReportQueue";
    case Procedure::ReportContract:
        return "ReportContract";
    case Procedure::ReportNewContract:
        return "ReportNewContract";
    case Procedure::BrowseZhurnal:
        return "BrowseZhurnal";
    case Procedure::BrowseCepochka:
        return "BrowseCepochka";
    case Procedure::ReportCepochka:
        return "ReportCepochka";
    case Procedure::ReportZhurnal:
        return "ReportZhurnal";
    }
    return {};
}

// Opens the files through the other constructor before naming the actor, so a procedure whose
// files cannot be opened never becomes one. The flag is set last: if pushActor throws, the
// destructor still runs, closes the files and does not remove an actor that was not added.
ProcedureFiles::ProcedureFiles(ThreadState& state, Procedure procedure)
    : ProcedureFiles(state, filesOf(procedure)) {
    m_state.changeLog().pushActor(std::string(procedureName(procedure)), Detail::EveryChange);
    m_acts = true;
}

// Opens a list of files without naming an actor, so changes are logged under whatever actor the
// thread already has. The span is kept, not copied: the array behind it must outlive this object,
// as the destructor reads it again.
ProcedureFiles::ProcedureFiles(ThreadState& state, std::span<const FileId> files)
    : m_state(state), m_files(files) {
    open();
}

void ProcedureFiles::open() {
    std::size_t counted = 0;
    try {
        for (FileId id : m_files) {
            // Just the first user on the thread opens the file; later ones raise the count. The
            // count goes up after the open has succeeded, so a failed open is never counted.
            if (m_state.openCount(id) == 0) {
                OpenDataFile(m_state, id);
            }
            ++m_state.openCount(id);
            ++counted;
        }
    } catch (...) {
        // a stop that returns (in tests) must not leave this procedure's counts behind
        for (std::size_t i = 0; i < counted; ++i) {
            // The destructor does not run when the constructor throws, so the counts are undone
            // here. If the third file of four fails, counted is 2 and the first two are given up.
            closeUse(m_state, m_files[i]);
        }
        throw;
    }
    m_holds = true;
}

ProcedureFiles::~ProcedureFiles() {
    // The actor is removed only if this object added one, which keeps pushes and pops paired when
    // procedures are nested.
    if (m_acts) {
        m_state.changeLog().popActor();
    }
    if (!m_holds) {
        return;
    }
    for (FileId id : m_files) {
        closeUse(m_state, id);
    }
}

// If the open throws, the count has not been raised and the destructor will not run, so nothing is
// left to undo.
FileUse::FileUse(ThreadState& state, FileId file) : m_state(state), m_file(file) {
    if (m_state.openCount(m_file) == 0) {
        OpenDataFile(m_state, m_file);
    }
    ++m_state.openCount(m_file);
}

FileUse::~FileUse() {
    closeUse(m_state, m_file);
}

} // namespace fund::store

/*
 * Saves and deletes records inside short transactions and turns the outcome into result codes for
 * the forms. A rewrite remembers the record's position, writes the buffer and commits, then sorts
 * a failure into changed elsewhere, deleted elsewhere or a plain error. A delete reads the record
 * again inside its transaction before erasing it, and a client takes a longer path that also
 * removes its variants and pairs. The steps share the record buffers and the error state in
 * ThreadState, so each call must be checked before the next one replaces that error or buffer.
 */
#include "store/Guarded.h"

#include "messages/Messages.h"
#include "platform/ui/MessageService.h"
#include "store/OpenFiles.h"
#include "store/PairDeletion.h"
#include "store/ThreadState.h"

#include <array>
#include <string>

namespace fund::store {

using messages::Message;

namespace {

using driver::ErrorCode;

int warn(ThreadState& state, Message number, std::string_view t1 = {}, std::string_view t2 = {}) {
    return messages::ShowWarning(state.error(), number, t1, t2);
}

// Starts a transaction over the listed files and tells whether it began. The list may name at most
// three files, the size of the array, so a longer list needs a larger array. Deleting a client
// uses all three places: Base, Variant and Podbor.
bool begin(ThreadState& state, std::initializer_list<FileId> ids) {
    std::array<driver::File*, 3> files{};
    std::size_t n = 0;
    for (FileId id : ids) {
        files[n++] = &state.file(id);
    }
    state.connection().beginTransaction(std::span<driver::File* const>(files.data(), n),
                                        GuardedTransactionSeconds);
    return state.error().ok();
}

// A commit that fails is a failed change, never a success.
bool commit(ThreadState& state) {
    state.connection().commit();
    return state.error().ok();
}

// The ditto key of the form that changes records of the file, named in RecordChanged.
std::string_view recallKey(FileId file) {
    return file == FileId::Base || file == FileId::Kredit ? "Ctrl+`" : "Ctrl+'";
}

// The record as the operator knows it, for a message.
std::string recordNamed(ThreadState& state, FileId id) {
    // The names are built from the record buffers, so the buffer must still hold the record in
    // question when this is called. Files without a case of their own are named by label, for
    // example "файла Region".
    switch (id) {
    case FileId::Base:
        return "клиента " + state.BAS.numberAndName();
    case FileId::Novoe:
        return "дома «" + state.NOV.NASVANIE.utf8() + "», этаж " + std::to_string(state.NOV.ETAG);
    case FileId::Variant:
        return "варианта клиента № " + state.VAR.NUM.value().toString() + ", дом «" + state.VAR.NASVANIE.utf8() + "»";
    default:
        return std::string("файла ") + std::string(fileLabel(id));
    }
}

// A value the record's layout cannot hold (a hand-edited file) was left in the file as it
// was, not as the form showed it: the operator is told which.
void reportKeptValues(ThreadState& state, FileId id) {
    // Asks the file which values did not fit. An empty answer is the normal case and shows
    // nothing. It is called after a successful commit, so the box does not keep a transaction open
    // while the operator reads it.
    const std::string kept = state.file(id).unfitValues();
    if (kept.empty()) {
        return;
    }
    ui::MessageBoxDeclaration box;
    box.title = "Значения не помещаются в поля";
    box.icon = ui::Icon::Exclamation;
    box.text = "В записи " + recordNamed(state, id) + " есть значения, которые не помещаются в её поля: " + kept +
               ". Запись сохранена, а эти значения оставлены в файле как были (форма показывала их "
               "изменёнными). Чтобы их исправить, введите в форме новые значения.";
    ui::messageService().show(box);
}

} // namespace

// Joins the caller's action and closing sentence around a fixed explanation. With "Удалить
// клиента" and "Ничего не удалено." the box names the client, says that the deletion can be done
// once the apartment is returned, and ends with the caller's sentence.
void TellBooked(ThreadState& state, const std::string& title, const std::string& action,
                const std::string& nothing) {
    ui::MessageBoxDeclaration box;
    box.title = title;
    box.icon = ui::Icon::Exclamation;
    box.text = "Клиенту " + state.BAS.numberAndName() + " забронирована квартира. " + action +
               " можно, когда она возвращена: кнопкой «Удалить все варианты клиента» в окне «Подбор вариантов». " +
               nothing;
    ui::messageService().show(box);
}

// There is no default case, so a compiler that checks switches over enums can point out a FileId
// added without a key here. The final return covers values outside the enumerators.
int guardKey(FileId file) {
    switch (file) {
    case FileId::Base:
        return Base::NUM_KEY;
    case FileId::Variant:
        return Variant::NUM_KEY;
    case FileId::Novoe:
        return Novoe::NAS_KEY;
    case FileId::Region:
        return Region::REG_KEY;
    case FileId::Kredit:
        return Kredit::KRE_KEY;
    case FileId::Podbor:
        return Podbor::N_KEY;
    case FileId::Zhurnal:
        return Zhurnal::NOMER_KEY;
    case FileId::Cepochka:
        return Cepochka::N_KEY;
    }
    return 0;
}

// Writes the buffer of the file back to disk. The buffer must hold the operator's entries, because
// the record is not read again before the write. After result 2 those entries have been replaced
// by the other station's version.
int GuardedRewrite(ThreadState& state, FileId id) {
    driver::File& file = state.file(id);
    const std::string label(fileLabel(id));
    if (!begin(state, {id})) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::TransactionFramingError, "Update", label);
        return 1;
    }
    // Taken before the rewrite, because the conflict branch below needs it to find the same record
    // again. Base is remembered by its client-number key, the other files by the position the
    // driver gives without a key.
    state.SavedPosition = id == FileId::Base ? file.position(Base::NUM_KEY) : file.position();
    file.rewrite();
    // The commit runs only when the rewrite succeeded, and success is reported only when both did.
    // A failure of either reaches the branches below with its cause still in the error state.
    if (state.error().ok() && commit(state)) {
        reportKeptValues(state, id);
        return 0;
    }
    // Keeps the cause before any further call can replace it. The decisions below read this saved
    // copy instead of the live error state.
    messages::SaveErrorState(state.connection());
    if (messages::savedError().code == ErrorCode::RecordChangedByAnotherStation) {
        warn(state, Message::RecordChanged, recallKey(id));
        // show the other station's version, still watched so a further change is caught too
        file.reget(state.SavedPosition);
        file.watch();
        return 2;
    }
    // No message here: the caller receives DeletedElsewhere and offers to store the entries anew.
    // The saved cause is cleared because this outcome is not shown as a file error.
    if (messages::savedError().code == ErrorCode::RecordNotFound) {
        messages::clearSavedError();
        return DeletedElsewhere;
    }
    warn(state, Message::UpdateOperationError, label);
    return 1;
}

// Walks the variants by client number, starting from a cleared buffer that holds just that number,
// and erases until another number or the end of the file appears. For client 5 with two variants
// it erases twice, then stops at the first record of, say, client 7. A client without variants
// gives 0 at once. It starts no transaction and rolls nothing back: both are left to the caller.
// Variant must already be open, and its buffer is overwritten.
int DeleteClientVariants(ThreadState& state) {
    driver::File& variants = state.file(FileId::Variant);
    state.VAR.clear();
    state.VAR.NUM = state.BAS.NUM.value();
    variants.setKeyValue(Variant::NUM_KEY);
    for (;;) {
        variants.next();
        // Running off the end of the file is a normal finish, so it is tested before the general
        // error check, which would otherwise report it as a failed read.
        if (state.error().code == ErrorCode::RecordNotAvailable) {
            return 0;
        }
        if (!state.error().ok()) {
            messages::SaveErrorState(state.connection());
            warn(state, Message::RecordRetrievalError, "Variant");
            return 1;
        }
        // Checked before the erase, so the first record of the next client is read but left in
        // place. The comparison needs the Base buffer to keep the client's number throughout the
        // loop.
        if (state.VAR.NUM.value() != state.BAS.NUM.value()) {
            return 0;
        }
        variants.erase();
        if (!state.error().ok()) {
            messages::SaveErrorState(state.connection());
            warn(state, Message::DeleteOperationError, "Variant");
            return 1;
        }
    }
}

namespace {

// The record to delete is not there to re-read: gone already, or a file error.
int regetFailed(ThreadState& state, const std::string& label) {
    // Remembered first, because the answer decides between a plain notice that the record is gone
    // and a report of a file error.
    const bool gone = state.error().code == ErrorCode::RecordNotFound;
    messages::SaveErrorState(state.connection());
    if (gone) {
        messages::clearSavedError();
        warn(state, Message::RecordDeleted);
        return DeletedElsewhere;
    }
    warn(state, Message::DeleteOperationError, label);
    return 1;
}

// A booked client's apartment stays taken until it is given back; deleting the client
// would leave it taken by no one.
int refuseBooked(ThreadState& state) {
    // Ends the transaction before the box opens, so the files are not held while the operator
    // reads it.
    state.connection().rollback();
    TellBooked(state, "Удаление записи", "Удалить клиента", "Ничего не удалено.");
    return DeleteRefused;
}

// Deletes one client in a fixed order: read it again, refuse if booked, erase its variants, erase
// the client, free its partners, commit. The variants go first because they are found through the
// number in the Base buffer, which the work on the pairs later overwrites.
int deleteClient(ThreadState& state) {
    driver::File& base = state.file(FileId::Base);
    const std::string position = base.position(Base::NUM_KEY);
    // Both files are opened before the transaction names them, and stay open until this function
    // returns. If a window on this thread already has Variant open, the count just goes from 1 to
    // 2 and back.
    FileUse variants(state, FileId::Variant);
    FileUse pairs(state, FileId::Podbor);
    if (!begin(state, {FileId::Base, FileId::Variant, FileId::Podbor})) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::TransactionFramingError, "Delete", "Base");
        return 1;
    }
    base.reget(position);
    if (!state.error().ok()) {
        return regetFailed(state, "Base");
    }
    // Tested on the record just read inside the transaction, so a booking made by another station
    // since the form loaded the client is seen.
    if (state.BAS.NOW == 2) {
        return refuseBooked(state);
    }
    if (DeleteClientVariants(state) != 0) {
        // DeleteClientVariants has already shown its message, so just the undoing of the variants
        // erased so far is left to do.
        state.connection().rollback();
        return 1;
    }
    const Base deleted = state.BAS; // freeing the partners reads them into the buffer
    const numbers::Decimal number = deleted.NUM.value();
    base.erase();
    if (state.error().ok()) {
        // the deleted client's number is never handed to a new one
        base.keepNumberTaken(Base::declaration().fieldIndex("NUM"), number.units());
    }
    if (!state.error().ok()) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::DeleteOperationError, "Base");
        return 1;
    }
    // after the client is gone, so the pairs free only its partners
    if (const auto failure = DeletePairsNaming(state, number)) {
        messages::SaveErrorState(state.connection());
        warn(state, failure->message, failure->file);
        return 1;
    }
    // Puts the deleted client back, so the buffer does not end up showing the last partner that
    // was freed.
    state.BAS = deleted;
    if (!commit(state)) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::DeleteOperationError, "Base");
        return 1;
    }
    return 0;
}

} // namespace

// A client is handed to deleteClient because other files depend on it. For the remaining files one
// erase is the whole change.
int GuardedDelete(ThreadState& state, FileId id) {
    if (id == FileId::Base) {
        return deleteClient(state);
    }
    driver::File& file = state.file(id);
    const std::string label(fileLabel(id));
    // Saved before the transaction begins and used inside it to read the record afresh, so the
    // erase works from the record as it now stands in the file and not from the copy loaded
    // earlier.
    const std::string position = file.position(guardKey(id));
    if (!begin(state, {id})) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::TransactionFramingError, "Delete", label);
        return 1;
    }
    file.reget(position);
    if (!state.error().ok()) {
        return regetFailed(state, label);
    }
    file.erase();
    if (!state.error().ok() || !commit(state)) {
        messages::SaveErrorState(state.connection());
        warn(state, Message::DeleteOperationError, label);
        return 1;
    }
    return 0;
}

} // namespace fund::store

/*
 * Declares the form for one matched pair and runs it through the generic form dialog. The entry
 * fields are generated from the field list of store::Podbor, joined by index with two tables of
 * prompts and pictures and spread over four tabs. The window is never left open for editing: its
 * opened callback warns about an insert or change request and then cancels. Deletion is described
 * in the definition by a question and by DeletePair as the function that removes the record.
 */
#include "results/UpdatePodbor.h"

#include "engines/FormEngine.h"
#include "messages/Messages.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "results/DeletePair.h"
#include "store/ThreadState.h"

#include <array>

namespace fund::results {

using messages::Message;

namespace {

// The prompts of the pair's fields, in field order: the label in lower case, its number set off.
constexpr std::array<const char*, 35> prompts = {
    FUND_TRANSLATE_NOOP("Fund", "n:"),          FUND_TRANSLATE_NOOP("Fund", "num 1:"),
    FUND_TRANSLATE_NOOP("Fund", "num 2:"),      FUND_TRANSLATE_NOOP("Fund", "data 1:"),
    FUND_TRANSLATE_NOOP("Fund", "data 2:"),     FUND_TRANSLATE_NOOP("Fund", "numk 1:"),
    FUND_TRANSLATE_NOOP("Fund", "numk 2:"),     FUND_TRANSLATE_NOOP("Fund", "nom 1:"),
    FUND_TRANSLATE_NOOP("Fund", "nom 2:"),      FUND_TRANSLATE_NOOP("Fund", "prenom 1:"),
    FUND_TRANSLATE_NOOP("Fund", "prenom 2:"),   FUND_TRANSLATE_NOOP("Fund", "papa 1:"),
    FUND_TRANSLATE_NOOP("Fund", "papa 2:"),     FUND_TRANSLATE_NOOP("Fund", "plob 1:"),
    FUND_TRANSLATE_NOOP("Fund", "plob 2:"),     FUND_TRANSLATE_NOOP("Fund", "cenam 21:"),
    FUND_TRANSLATE_NOOP("Fund", "cenam 22:"),   FUND_TRANSLATE_NOOP("Fund", "kolkom 1:"),
    FUND_TRANSLATE_NOOP("Fund", "kolkom 2:"),   FUND_TRANSLATE_NOOP("Fund", "etag 1:"),
    FUND_TRANSLATE_NOOP("Fund", "etag 2:"),     FUND_TRANSLATE_NOOP("Fund", "region 1:"),
    FUND_TRANSLATE_NOOP("Fund", "region 2:"),   FUND_TRANSLATE_NOOP("Fund", "sdkolkom 1:"),
    FUND_TRANSLATE_NOOP("Fund", "sdkolkom 2:"), FUND_TRANSLATE_NOOP("Fund", "sdetag 1:"),
    FUND_TRANSLATE_NOOP("Fund", "sdetag 2:"),   FUND_TRANSLATE_NOOP("Fund", "sdregion 1:"),
    FUND_TRANSLATE_NOOP("Fund", "sdregion 2:"), FUND_TRANSLATE_NOOP("Fund", "sdcenam 21:"),
    FUND_TRANSLATE_NOOP("Fund", "sdcenam 22:"), FUND_TRANSLATE_NOOP("Fund", "sdsum 1:"),
    FUND_TRANSLATE_NOOP("Fund", "sdsum 2:"),    FUND_TRANSLATE_NOOP("Fund", "sdplob 1:"),
    FUND_TRANSLATE_NOOP("Fund", "sdplob 2:")};

// The pictures of the pair's fields, in field order.
constexpr std::array<const char*, 35> pictures = {
    "@n4",  "@n4",  "@n4",   "@d6.",  "@d6.",   "@s10",   "@s10",   "@s20",  "@s20",
    "@s20", "@s20", "@s20",  "@s20",  "@n6.2b", "@n6.2b", "@n_5b",  "@n_5b", "@n1",
    "@n1",  "@n2",  "@n2",   "@s20",  "@s20",   "@n1",    "@n1",    "@n2",   "@n2",
    "@s20", "@s20", "@n_5b", "@n_5b", "@n_6b",  "@n_6b",  "@n6.2b", "@n6.2b"};

// The 35 fields fall on tabs 0 to 3 as 10, 10, 10 and 5, which matches the four tabs declared
// below. More than 40 fields would need a fifth tab.
constexpr int fieldsPerTab = 10;

} // namespace

engines::FormWindowDeclaration UpdatePodborDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Podbor;
    declaration.definition.procedure = store::Procedure::UpdatePodbor;
    declaration.definition.confirmsDelete = false;
    // Built from the current POD record when called, so that record must already hold the pair. It
    // gives the pair's number, then number, surname field and first name field for each of the two
    // clients.
    declaration.definition.deleteQuestion = [](store::ThreadState& s) {
        const store::Podbor& pair = s.POD;
        return "Удалить пару № " + pair.N.value().toString() + ": № " + pair.NUM1.value().toString() + " " +
               pair.NOM1.utf8() + " " + pair.PRENOM1.utf8() + " и № " + pair.NUM2.value().toString() + " " +
               pair.NOM2.utf8() + " " + pair.PRENOM2.utf8() + "?";
    };
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    // Takes the place of a plain record delete, since removing a pair also has to free its two
    // clients.
    declaration.definition.deleteRecord = DeletePair;
    declaration.label = QStringLiteral("UpdatePodbor");
    declaration.caption = fund::i18n::Tr::tr("Update the Podbor File");
    declaration.tabs = {{QStringLiteral("TAB:1"), fund::i18n::Tr::tr("General")},
                        {QStringLiteral("TAB:2"), fund::i18n::Tr::tr("General (cont.)")},
                        {QStringLiteral("TAB:3"), fund::i18n::Tr::tr("General (cont. 2 )")},
                        {QStringLiteral("TAB:4"), fund::i18n::Tr::tr("General (cont. 3 )")}};
    // Prompts and pictures are matched to the fields by position alone. A field added to or moved
    // in store::Podbor needs the same change in both tables, or the entries after it get the wrong
    // prompt and picture.
    const auto& fields = store::Podbor::declaration().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = static_cast<int>(i);
        const QString name = QStringLiteral("POD:") + QString::fromStdString(fields[i].label);
        engines::FormFieldDeclaration f;
        f.field = field;
        f.promptLabel = name + QStringLiteral(":PROMPT");
        // at() throws std::out_of_range if the store declares more fields than the tables have
        // entries, so a longer field list shows itself at once instead of reading past the end.
        f.prompt = fund::i18n::Tr::tr(prompts.at(i));
        // A field labelled NUM1 in the store gets the entry name "POD:NUM1" and the prompt name
        // "POD:NUM1:PROMPT".
        f.entryLabel = name;
        f.picture = pictures.at(i);
        // Integer division: field 9 is the last on tab 0, field 10 the first on tab 1, and field
        // 34 gives tab 3.
        f.tab = field / fieldsPerTab;
        // f is spent after this line; the one below uses the separate index.
        declaration.fields.push_back(std::move(f));
        declaration.definition.dittoFields.push_back(field);
    }
    declaration.okText = fund::i18n::Tr::tr("OK");
    declaration.cancelText = fund::i18n::Tr::tr("Cancel");
    declaration.helpText = fund::i18n::Tr::tr("Help");
    declaration.size = QSize(200, 200);
    // The field window shows only behind the refusal: pairs come from the matching run.
    declaration.opened = [](engines::FormDialog& form) {
        // The request as the form received it decides which warning is shown.
        const int request = form.engine().formState().receivedRequest;
        store::ThreadState& state = form.threadState();
        if (request == store::InsertRecord) {
            messages::ShowWarning(state.error(), Message::InsertNotAllowed);
        } else if (request == store::ChangeRecord) {
            messages::ShowWarning(state.error(), Message::ChangeNotAllowed);
        }
        // Outside the branches on purpose of the flow: whatever request gets as far as an open
        // window ends in a cancel, with or without a warning before it.
        form.engine().cancelPressed();
    };
    return declaration;
}

int UpdatePodbor(store::ThreadState& state, QWidget* parent) {
    // A fresh declaration is built for every run, so nothing in it carries over from one pair to
    // the next.
    return engines::FormDialog::run(state, UpdatePodborDeclaration(), parent);
}

} // namespace fund::results

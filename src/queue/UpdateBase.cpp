/*
 * Describes the client form as data for the form engine: three tabs of fields, each with its rule,
 * and hooks that act on the Base buffer. The fields are built from the client rules, then
 * decorated with locks, checks, district lookups and recalculations. For a new client the prime
 * hook adds a numbered record first, and the save and remove hooks work on that same record
 * through a shared position. Dialogs run on the caller's state, so what a hook changes in the
 * buffer is what the form goes on with.
 */
#include "queue/UpdateBase.h"

#include "platform/driver/File.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "queue/BookedClient.h"
#include "queue/ClientDeleteQuestion.h"
#include "queue/ClientRules.h"
#include "queue/NumberNewClient.h"
#include "reference/BrowseRegion.h"
#include "store/ThreadState.h"

#include <memory>

namespace fund::queue {
namespace {

using engines::FormFieldDeclaration;
using engines::FormFieldKind;
using District = text::FixedString<20> store::Base::*;

// These numbers are positions in the tabs list of UpdateBaseDeclaration; reordering that list
// means changing them too.
constexpr int MainTab = 0;
constexpr int WantedTab = 1;
constexpr int HandedOverTab = 2;

int fieldOf(const char* label) {
    return store::Base::declaration().fieldIndex(label);
}

// Adapts a check that needs only the value to the form's signature, which also passes the state.
// Checks that compare with other fields of the client are set directly in fields() instead.
FormFieldDeclaration checked(FormFieldDeclaration f, std::string (*check)(const picture::Value&)) {
    f.check = [check](store::ThreadState&, const picture::Value& value) { return check(value); };
    return f;
}

// A district the district file does not know (a blank one included) is picked from the
// district list; a cancelled pick leaves the field as it was.
void lookUpDistrict(store::ThreadState& state, QWidget* form, District district) {
    // The member pointer chooses between REGION and SDREGION, so both districts share one lookup.
    // The key field in REG has to be filled before the read, which looks the district up by it.
    driver::File& regions = state.file(store::FileId::Region);
    state.REG.REGION = state.BAS.*district;
    regions.get(store::Region::REG_KEY);
    if (state.error().ok()) {
        return;
    }
    state.REG.REGION = state.BAS.*district; // the list opens at the nearest district
    if (reference::SelectRegion(state, form) == store::RequestCompleted) {
        state.BAS.*district = state.REG.REGION;
    }
}

// The prompt and picture come from the form's rules, which the client import shares.
FormFieldDeclaration entry(int tab, const char* label) {
    // The rule is used without a test for a missing one, so every label passed here must have an
    // entry in the client rules.
    const ClientField& rule = *clientField(label);
    FormFieldDeclaration f;
    f.field = fieldOf(label);
    f.entryLabel = QStringLiteral("BAS:") + QString::fromUtf8(label);
    f.promptLabel = f.entryLabel + QStringLiteral(":PROMPT");
    f.prompt = fund::i18n::Tr::tr(rule.prompt); // the Russian prompts have no entry and stay as they are
    f.picture = rule.picture;
    f.tab = tab;
    return f;
}

// the fields a booking rests on
FormFieldDeclaration lockedWhenBooked(FormFieldDeclaration f) {
    // The lock is worked out from the buffer when the form asks, not when the declaration is
    // built, because no client is loaded at that time.
    f.locked = [](store::ThreadState& state) { return IsBooked(state.BAS); };
    return f;
}

// The two lines that tell a booked client's form what is booked and how it is given back,
// blank for any other client; the variants are read again only for another client or state.
std::vector<FormFieldDeclaration> bookingLines() {
    // The cache is shared, so copies of the lambda use the same one. Client 15 with NOW at 1 gives
    // the key "15/1"; changing either part makes the next call read the booking again. The key
    // always contains a slash, so the empty initial key never matches and the first call reads.
    auto seen = std::make_shared<std::pair<std::string, std::string>>(); // client and state, the line
    FormFieldDeclaration booked;
    booked.kind = FormFieldKind::Display;
    booked.entryLabel = QStringLiteral("BOOKED");
    booked.picture = "@s60";
    booked.tab = WantedTab;
    booked.emphasized = true;
    booked.shows = [seen](store::ThreadState& state) {
        const std::string key = state.BAS.NUM.value().toString() + '/' + std::to_string(state.BAS.NOW);
        if (seen->first != key) {
            const std::string apartment = BookedApartment(state);
            *seen = {key, apartment.empty() ? std::string() : "Забронирована квартира: " + apartment};
        }
        return seen->second;
    };
    // Copied from the first line to take over its kind, picture and tab; the label, emphasis and
    // text must then be replaced. It needs no cache, as it tests only the buffer.
    FormFieldDeclaration howBack = booked;
    howBack.entryLabel = QStringLiteral("BOOKED:RETURN");
    howBack.emphasized = false;
    howBack.shows = [](store::ThreadState& state) {
        return IsBooked(state.BAS) ? std::string("Вернуть её: «Удалить все варианты клиента» в «Подбор вариантов»")
                                   : std::string();
    };
    return {booked, howBack};
}

// Display lines go through entry() too, so a computed field also needs a client rule for its
// prompt and picture.
FormFieldDeclaration display(int tab, const char* label, bool emphasized) {
    FormFieldDeclaration f = entry(tab, label);
    f.kind = FormFieldKind::Display;
    f.emphasized = emphasized;
    return f;
}

std::vector<FormFieldDeclaration> fields() {
    std::vector<FormFieldDeclaration> out{
        lockedWhenBooked(entry(MainTab, "NUM")),
        entry(MainTab, "NUMK"),
        entry(MainTab, "DATA"),
        entry(MainTab, "NOM"),
        entry(MainTab, "PRENOM"),
        entry(MainTab, "PAPA"),
        checked(entry(MainTab, "SDIND"), checkFlag),
        checked(entry(MainTab, "IND"), checkFlag),
        entry(MainTab, "PASE"),
        entry(MainTab, "D_PASE"),
        entry(MainTab, "VYDAN"),
        entry(MainTab, "PROPISKA"),
        entry(MainTab, "D_PROPISKA"),
    };
    FormFieldDeclaration social = entry(MainTab, "SOCIAL");
    social.kind = FormFieldKind::Option;
    social.options = {{QStringLiteral("BAS:SOCIAL:1"), QStringLiteral("Работн.бюджетной сферы"), 1},
                      {QStringLiteral("BAS:SOCIAL:2"), QStringLiteral("Другие"), 2}};
    out.push_back(std::move(social));

    // NOW is locked along with the number, rooms and floor, so a booked client's form cannot
    // change them while the booking stands.
    FormFieldDeclaration newOnly = lockedWhenBooked(entry(WantedTab, "NOW"));
    newOnly.kind = FormFieldKind::CheckBox;
    out.push_back(std::move(newOnly));
    out.push_back(entry(WantedTab, "PLOB"));
    FormFieldDeclaration price = entry(WantedTab, "CENAM2");
    // This check gets the whole client record besides the new value, which the plain checked()
    // wrapper would not pass on. Accepting the price then runs computeTotal on the buffer.
    price.check = [](store::ThreadState& state, const picture::Value& value) {
        return checkPrice(state.BAS, value);
    };
    price.accepted = [](store::ThreadState& state) { computeTotal(state.BAS); };
    out.push_back(std::move(price));
    out.push_back(display(WantedTab, "SUM", true));
    out.push_back(lockedWhenBooked(checked(entry(WantedTab, "KOLKOM"), checkRooms)));
    out.push_back(lockedWhenBooked(entry(WantedTab, "ETAG")));
    FormFieldDeclaration district = entry(WantedTab, "REGION");
    district.selected = [](store::ThreadState& state, QWidget* form) {
        lookUpDistrict(state, form, &store::Base::REGION);
    };
    out.push_back(std::move(district));
    FormFieldDeclaration credit = entry(WantedTab, "KREDIT");
    credit.accepted = [](store::ThreadState& state) { computeFirstPayment(state.BAS); };
    out.push_back(std::move(credit));
    out.push_back(entry(WantedTab, "SKREDIT"));
    out.push_back(display(WantedTab, "SUM1", true));
    // The reference lets each line be moved out of the returned vector, which stays alive until
    // the loop ends.
    for (FormFieldDeclaration& line : bookingLines()) {
        out.push_back(std::move(line));
    }

    out.push_back(entry(HandedOverTab, "SDPLOB"));
    FormFieldDeclaration handedOverTotal = entry(HandedOverTab, "SDSUM");
    // Here the total is entered and the price follows from it, the reverse of the wanted tab,
    // where the price is entered and computeTotal follows.
    handedOverTotal.check = [](store::ThreadState& state, const picture::Value& value) {
        return checkHandedOverTotal(state.BAS, value);
    };
    handedOverTotal.accepted = [](store::ThreadState& state) { computeHandedOverPrice(state.BAS); };
    out.push_back(std::move(handedOverTotal));
    out.push_back(display(HandedOverTab, "SDCENAM2", true));
    out.push_back(checked(entry(HandedOverTab, "SDKOLKOM"), checkRooms));
    out.push_back(entry(HandedOverTab, "SDETAG"));
    FormFieldDeclaration handedOverDistrict = entry(HandedOverTab, "SDREGION");
    handedOverDistrict.selected = [](store::ThreadState& state, QWidget* form) {
        lookUpDistrict(state, form, &store::Base::SDREGION);
    };
    out.push_back(std::move(handedOverDistrict));
    out.push_back(display(HandedOverTab, "SD", false));
    return out;
}

} // namespace

engines::FormWindowDeclaration UpdateBaseDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Base;
    declaration.definition.procedure = store::Procedure::UpdateBase;
    declaration.definition.insertTitle = "Добавить запись";
    declaration.definition.changeTitle = "Изменить запись";
    declaration.definition.confirmsDelete = false;
    declaration.definition.deleteQuestion = ClientDeleteQuestion;
    declaration.definition.dittoKey = ui::KeyCode::CtrlBackquote;
    declaration.fields = fields();
    // Runs after the fields are set, since it reads them. Display lines, the SOCIAL option and the
    // NOW check box are left out, so a field added as an entry joins the ditto list by itself.
    for (const FormFieldDeclaration& f : declaration.fields) {
        if (f.kind == FormFieldKind::Entry) {
            declaration.definition.dittoFields.push_back(f.field);
        }
    }
    // the record the form added when it opened
    auto added = std::make_shared<std::string>();
    // The position is kept in a shared string because this hook, the save and the removal must all
    // mean the same record. An empty position returns false, which tells the engine that no record
    // was added.
    declaration.definition.prime = [added](store::ThreadState& state) {
        *added = NumberNewClient(state);
        return !added->empty();
    };
    // A failed save leaves the position unchanged, so a further save rewrites the same record
    // instead of adding a second one.
    declaration.definition.saveInsert = [added](store::ThreadState& state) {
        return SaveNewClient(state, *added);
    };
    // When numbering was given up the position is empty and there is no record to take away.
    declaration.definition.removeAdded = [added](store::ThreadState& state) {
        if (!added->empty()) {
            RemoveNewClient(state, *added);
        }
    };
    // The same marking is bound to OK and to settle, so both hooks apply one rule to the buffer.
    declaration.okSelected = [](store::ThreadState& state) { markHandedOver(state.BAS); };
    declaration.definition.settle = [](store::ThreadState& state) { markHandedOver(state.BAS); };
    declaration.label = QStringLiteral("UpdateBase");
    declaration.caption = fund::i18n::Tr::tr("Update the Base File");
    declaration.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("Главная")},
                        {QStringLiteral("TAB:2"), QStringLiteral("Покупаемое жилье")},
                        {QStringLiteral("TAB:3"), QStringLiteral("Сдаваемое жилье")}};
    declaration.okText = QStringLiteral("Ввод");
    declaration.cancelText = QStringLiteral("Отмена");
    declaration.size = QSize(260, 200);
    return declaration;
}

int UpdateBase(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateBaseDeclaration(), parent);
}

} // namespace fund::queue

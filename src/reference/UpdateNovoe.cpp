#include "reference/UpdateNovoe.h"

#include "engines/RecordFieldBinding.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "reference/BrowseRegion.h"
#include "store/Globals.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <variant>

namespace fund::reference {
namespace {

using store::Novoe;

constexpr int nameField = Novoe::NASVANIE_FIELD;
constexpr int addressField = Novoe::ADRES_FIELD;
constexpr int districtField = Novoe::REGION_FIELD;
constexpr int priceField = Novoe::CENAM2_FIELD;
constexpr int floorField = Novoe::ETAG_FIELD;
constexpr int builtField = Novoe::K1_FIELD; // K2..K5 follow
constexpr int freeField = Novoe::KO1_FIELD; // KO2..KO5 follow
// Bounds the loops over K and KO fields; room counts run from 1, so a field number is the first
// field plus room minus 1.
constexpr int rooms = 5;

// The counts as the form last left them, per room count: a built count the user changes is
// copied into the free count until the user has changed that free count himself.
struct FreeCounts {
    // One element more than there are room counts, so a room count is its own index and element 0
    // stays unused.
    std::array<int, rooms + 1> built{};
    std::array<int, rooms + 1> free{};
    std::array<bool, rooms + 1> byHand{};

    // Taken from the loaded record, so later comparisons show what changed in this form. The hand
    // flags are left alone and start as false.
    void take(Novoe& building) {
        for (int room = 1; room <= rooms; ++room) {
            built[room] = *building.built(room);
            free[room] = *building.remaining(room);
        }
    }
};

// The reverse of ShowBuildingTexts; a text added to one must be added to the other, or it is lost
// between two forms.
Novoe textsOfGlobals() {
    const store::NewBuildingTexts shown = store::newBuildingTexts();
    Novoe texts;
    texts.NASVANIE = shown.NASVANIEG;
    texts.REGION = shown.REGIONG;
    texts.ADRES = shown.ADRESG;
    texts.CENAM2 = shown.CENAM2G.value();
    return texts;
}

engines::FormFieldDeclaration textField(Novoe& texts, int field, const char* name, const char* prompt,
                                        int row, int span) {
    engines::FormFieldDeclaration f;
    // No field of the file's record: the entry works on the variable bound below, which refers to
    // the caller's texts record. That record must outlive the form.
    f.field = -1;
    f.entryLabel = QString::fromUtf8(name);
    f.promptLabel = f.entryLabel + QStringLiteral(":PROMPT");
    f.prompt = QString::fromUtf8(prompt);
    f.picture = field == priceField ? "@n_5b" : "@s20";
    f.variable = engines::bindField(Novoe::declaration(), texts, field);
    f.row = row;
    f.columnSpan = span;
    return f;
}

engines::FormFieldDeclaration countField(int field, int row, int column) {
    engines::FormFieldDeclaration f;
    f.field = field;
    // The label comes from the record declaration, so it follows the field number passed in.
    f.entryLabel = QStringLiteral("NOV:") + QString::fromStdString(Novoe::declaration().fields[field].label);
    f.picture = "@n2b";
    f.row = row;
    f.column = column;
    return f;
}

} // namespace

// Replaces all four shared texts together, so no text of a previous building remains beside the
// new ones.
void ShowBuildingTexts(const store::Novoe& building) {
    store::NewBuildingTexts shown;
    shown.NASVANIEG = building.NASVANIE;
    shown.REGIONG = building.REGION;
    shown.ADRESG = building.ADRES;
    shown.CENAM2G = building.CENAM2.value();
    store::setNewBuildingTexts(shown);
}

engines::FormWindowDeclaration UpdateNovoeDeclaration(store::Novoe& texts) {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Novoe;
    declaration.definition.procedure = store::Procedure::UpdateNovoe;
    declaration.definition.insertTitle = "Добавить запись";
    declaration.definition.changeTitle = "Изменить запись";
    declaration.definition.confirmsDelete = false;
    declaration.definition.deleteQuestion = [](store::ThreadState& s) {
        // apartments taken off the built counts are booked: their clients keep a booking with
        // no building to give it back to
        int taken = 0;
        for (int r = 1; r <= rooms; ++r) {
            taken += std::max(0, int{*s.NOV.built(r)} - int{*s.NOV.remaining(r)});
        }
        const std::string booked =
            taken == 0 ? std::string()
                       : " Забронировано квартир: " + std::to_string(taken) +
                             " — их клиентам вернуть бронь будет некуда.";
        return "Удалить дом «" + s.NOV.NASVANIE.utf8() + "», этаж " + std::to_string(int{s.NOV.ETAG}) + "?" +
               booked;
    };
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    for (int field = floorField; field < freeField + rooms; ++field) {
        declaration.definition.dittoFields.push_back(field); // the texts have none
    }
    declaration.label = QStringLiteral("UpdateNovoe");
    declaration.caption = fund::i18n::Tr::tr("Update the Novoe File");

    // in window order, which is also the order Tab takes
    declaration.fields.push_back(textField(texts, nameField, "NASVANIEG", "Название:", 0, 5));
    engines::FormFieldDeclaration district = textField(texts, districtField, "REGIONG", "Район:", 1, 5);
    // every move into the district picks it from the district list
    district.selected = [&texts](store::ThreadState& state, QWidget* form) {
        state.REG.REGION = texts.REGION; // the list opens on the district shown
        if (SelectRegion(state, form) == store::RequestCompleted) {
            texts.REGION = state.REG.REGION;
        }
    };
    declaration.fields.push_back(std::move(district));
    declaration.fields.push_back(textField(texts, addressField, "ADRESG", "Адрес:", 2, 5));
    declaration.fields.push_back(textField(texts, priceField, "CENAM2G", "Цена м2:", 3, 1));

    engines::FormFieldDeclaration floor = countField(floorField, 4, 1);
    floor.promptLabel = QStringLiteral("NOV:ETAG:PROMPT");
    floor.prompt = QStringLiteral("Этаж:");
    declaration.fields.push_back(std::move(floor));

    // each column's heading over its own fields, whatever the font
    for (int room = 1; room <= rooms; ++room) {
        engines::FormFieldDeclaration heading;
        heading.kind = engines::FormFieldKind::Text;
        heading.promptLabel = QStringLiteral("ROOMS:HEADING:%1").arg(room);
        heading.prompt = QStringLiteral("%1-ком.").arg(room);
        heading.row = 5;
        heading.column = room;
        declaration.fields.push_back(std::move(heading));
    }

    auto counts = std::make_shared<FreeCounts>();
    declaration.opened = [counts](engines::FormDialog& form) { counts->take(form.threadState().NOV); };
    const auto built = [counts](int room) {
        engines::FormFieldDeclaration f = countField(builtField + room - 1, 6, room);
        f.hint = QStringLiteral("построено");
        // a built count is also what is free, until the free count is edited by hand; a
        // built count passed over unchanged (Tab, Enter) copies nothing
        f.accepted = [room, counts](store::ThreadState& state) {
            const int built = *state.NOV.built(room);
            if (built != counts->built[room] && !counts->byHand[room]) {
                *state.NOV.remaining(room) = *state.NOV.built(room);
                counts->free[room] = built;
            }
            counts->built[room] = built;
        };
        f.acceptedInPass = false;
        if (room == 1) {
            f.promptLabel = QStringLiteral("NOV:K1:PROMPT");
            f.prompt = QStringLiteral("Построено:");
        }
        return f;
    };
    for (int room = 1; room <= 3; ++room) {
        declaration.fields.push_back(built(room));
    }
    for (int room = 1; room <= rooms; ++room) {
        engines::FormFieldDeclaration f = countField(freeField + room - 1, 7, room);
        f.accepted = [room, counts](store::ThreadState& state) {
            const int free = *state.NOV.remaining(room);
            counts->byHand[room] = counts->byHand[room] || free != counts->free[room];
            counts->free[room] = free;
        };
        f.acceptedInPass = false;
        // more free apartments than built ones would let booking sell what does not exist
        f.check = [room](store::ThreadState& state, const picture::Value& value) -> std::string {
            const auto* free = std::get_if<numbers::Decimal>(&value);
            const int built = *state.NOV.built(room);
            if (free == nullptr || *free <= numbers::Decimal(built)) {
                return {};
            }
            return "Остаток " + std::to_string(room) + "-комнатных квартир " + free->toString() +
                   " больше построенных " + std::to_string(built) + ".";
        };
        if (room == 1) {
            f.promptLabel = QStringLiteral("NOV:KO1:PROMPT");
            f.prompt = QStringLiteral("Остаток:");
        }
        declaration.fields.push_back(std::move(f));
    }
    for (int room = 4; room <= rooms; ++room) {
        declaration.fields.push_back(built(room));
    }

    declaration.okText = QStringLiteral("Ввод");
    declaration.cancelText = QStringLiteral("Отмена");
    // the record saved next holds the texts as edited
    declaration.okPressed = [&texts](store::ThreadState& state) {
        state.NOV.NASVANIE = texts.NASVANIE;
        state.NOV.REGION = texts.REGION;
        state.NOV.ADRES = texts.ADRES;
        state.NOV.CENAM2 = texts.CENAM2.value();
    };
    declaration.size = QSize(220, 150);
    return declaration;
}

int UpdateNovoe(store::ThreadState& state, QWidget* parent) {
    // a delete opens no window: it neither takes the texts nor leaves them
    const bool edits = state.CallRequest == store::InsertRecord || state.CallRequest == store::ChangeRecord;
    // A local record is enough here, because run returns only with the form's response.
    Novoe texts = edits ? textsOfGlobals() : Novoe();
    const int response = engines::FormDialog::run(state, UpdateNovoeDeclaration(texts), parent);
    if (edits) {
        // Done whatever the response was, so texts typed into a cancelled form are also offered
        // next time.
        ShowBuildingTexts(texts); // what this form showed last is where the next one starts
    }
    return response;
}

void StartUpdateNovoe(store::ThreadState& state, QWidget* owner, std::function<void(int)> done) {
    // Worked out before the form starts, because picking a district sets CallRequest to
    // SelectRecord on this same state; testing it in the callback could give another answer.
    const bool edits = state.CallRequest == store::InsertRecord || state.CallRequest == store::ChangeRecord;
    // the form's own copy of the texts lives as long as the form
    auto texts = std::make_shared<Novoe>(edits ? textsOfGlobals() : Novoe());
    // The callback holds the shared texts, which keeps the references inside the declaration valid
    // after this function returns. The globals are updated before done runs, so whatever it starts
    // already finds the latest texts.
    engines::FormDialog::start(state, UpdateNovoeDeclaration(*texts), owner,
                               [texts, edits, done = std::move(done)](int response) {
                                   if (edits) {
                                       ShowBuildingTexts(*texts);
                                   }
                                   done(response);
                               });
}

} // namespace fund::reference

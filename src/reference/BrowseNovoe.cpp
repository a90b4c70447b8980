/*
 * Describes the new-building list for the browse engine and links it to the building form. The
 * displayed fields and the column format are two parallel lists that must agree in order and
 * number. Edits pass through a hook of its own, because the form takes its texts from shared
 * globals and not directly from the record.
 */
#include "reference/BrowseNovoe.h"

#include "reference/ReferenceLabels.h"
#include "reference/UpdateNovoe.h"
#include "store/ThreadState.h"

namespace fund::reference {

namespace {

// name, district, address, price, floor, then built over free for 1 to 5 rooms
std::vector<int> displayFields() {
    using store::Novoe;
    // The order is that of the columns in the format string: these five, then two for each room
    // count, fifteen in all.
    std::vector<int> fields = {Novoe::NASVANIE_FIELD, Novoe::REGION_FIELD, Novoe::ADRES_FIELD,
                               Novoe::CENAM2_FIELD, Novoe::ETAG_FIELD};
    // Relies on consecutive field numbers: room 0 adds K1 and KO1, room 4 adds K5 and KO5.
    for (int room = 0; room < 5; ++room) {
        fields.push_back(Novoe::K1_FIELD + room);
        fields.push_back(Novoe::KO1_FIELD + room);
    }
    return fields;
}

} // namespace

engines::BrowseWindowDeclaration BrowseNovoeDeclaration() {
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Novoe;
    declaration.definition.procedure = store::Procedure::BrowseNovoe;
    declaration.definition.sortOrders = {{store::Novoe::NAS_KEY, engines::StopKind::Text, true, {}}};
    declaration.definition.displayFields = displayFields();
    declaration.definition.menu = engines::MenuLanguage::Russian;
    declaration.definition.startForm = [](store::ThreadState& state, QWidget* owner,
                                          std::function<void()> done) {
        // the highlighted building has just been re-read: its texts are what the form edits
        if (state.CallRequest == store::ChangeRecord) {
            ShowBuildingTexts(state.NOV);
        }
        // The list's callback takes no argument, so the form's response is dropped here.
        StartUpdateNovoe(state, owner, [done = std::move(done)](int) { done(); });
    };
    declaration.label = QStringLiteral("BrowseNovoe");
    declaration.caption = QStringLiteral("Новое жильё");
    declaration.format =
        "80L(2)|M~Название объекта~C(0)@s20@[80L(2)|M~Район~C(0)@s20@/80L(2)|M~Адрес~C(0)@s20@]|M42R(10)|M~"
        "Цена м2~C(0)@n_5b@23R(7)|M~Этаж~C(0)@n2@[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-"
        "во 1 ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 2 ком.~[25L(5)|M~всего~L(2)@"
        "n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 3 ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)"
        "|M~К-во 4 ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](-3)|M~К-во 5 ком.~";
    declaration.tabs = {{QStringLiteral("TAB:1"), QString()}};
    declaration.buttons = labels::russianListButtons();
    declaration.size = QSize(460, 200);
    return declaration;
}

QWidget* BrowseNovoe(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseNovoeDeclaration());
}

} // namespace fund::reference

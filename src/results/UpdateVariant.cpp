/*
 * Declares the entry form for a single variant and runs it through the generic form dialog. It has
 * three entries on one tab, and all three can be filled by the ditto key. The form sets no
 * starting values itself, so the client number of a new variant has to be in VAR.NUM before the
 * run, as the client variants form does it.
 */
#include "results/UpdateVariant.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::results {
namespace {

using store::Variant;
constexpr int NUM = Variant::NUM_FIELD, NASVANIE = Variant::NASVANIE_FIELD, CENAM2 = Variant::CENAM2_FIELD;

} // namespace

engines::FormWindowDeclaration UpdateVariantDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Variant;
    declaration.definition.procedure = store::Procedure::UpdateVariant;
    declaration.definition.insertTitle = fund::text::Tr::tr("Adding a Variant Record");
    declaration.definition.changeTitle = fund::text::Tr::tr("Changing a Variant Record");
    declaration.definition.confirmsDelete = false;
    // Reads the VAR record when called, so it must already hold the variant to delete. For client
    // 12 and a house named Дом it asks: Удалить вариант клиента № 12: дом «Дом»?
    declaration.definition.deleteQuestion = [](store::ThreadState& s) {
        return "Удалить вариант клиента № " + s.VAR.NUM.value().toString() + ": дом «" +
               s.VAR.NASVANIE.utf8() + "»?";
    };
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    // The same three fields that have entries below; keep the two lists in step.
    declaration.definition.dittoFields = {NUM, NASVANIE, CENAM2};
    declaration.label = QStringLiteral("UpdateVariant");
    declaration.caption = fund::i18n::Tr::tr("Update the Variant File");
    declaration.tabCaption = fund::i18n::Tr::tr("General");
    // Each row holds the field, the prompt's name and text, the entry's name and its picture, in
    // that order.
    declaration.fields = {
        {NUM, QStringLiteral("VAR:NUM:PROMPT"), fund::i18n::Tr::tr("num:"), QStringLiteral("VAR:NUM"), "@n4"},
        {NASVANIE, QStringLiteral("VAR:NASVANIE:PROMPT"), fund::i18n::Tr::tr("nasvanie:"),
         QStringLiteral("VAR:NASVANIE"), "@s20"},
        {CENAM2, QStringLiteral("VAR:CENAM2:PROMPT"), fund::i18n::Tr::tr("cenam 2:"),
         QStringLiteral("VAR:CENAM2"), "@n_5b"},
    };
    declaration.okText = fund::i18n::Tr::tr("OK");
    declaration.cancelText = fund::i18n::Tr::tr("Cancel");
    declaration.size = QSize(173, 84);
    return declaration;
}

int UpdateVariant(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateVariantDeclaration(), parent);
}

} // namespace fund::results

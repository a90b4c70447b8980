#include "results/UpdateVariant.h"

#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::results {
namespace {

constexpr int NUM = 0, NASVANIE = 1, CENAM2 = 3;

} // namespace

engines::FormWindowDeclaration UpdateVariantDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Variant;
    declaration.definition.procedure = store::Procedure::UpdateVariant;
    declaration.definition.insertTitle = "Adding a Variant Record";
    declaration.definition.changeTitle = "Changing a Variant Record";
    declaration.definition.confirmsDelete = false;
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    declaration.definition.dittoFields = {NUM, NASVANIE, CENAM2};
    declaration.label = QStringLiteral("UpdateVariant");
    declaration.caption = QStringLiteral("Update the Variant File");
    declaration.tabCaption = QStringLiteral("General");
    declaration.fields = {
        {NUM, QStringLiteral("VAR:NUM:PROMPT"), QStringLiteral("num:"), QStringLiteral("VAR:NUM"), "@n4"},
        {NASVANIE, QStringLiteral("VAR:NASVANIE:PROMPT"), QStringLiteral("nasvanie:"),
         QStringLiteral("VAR:NASVANIE"), "@s20"},
        {CENAM2, QStringLiteral("VAR:CENAM2:PROMPT"), QStringLiteral("cenam 2:"),
         QStringLiteral("VAR:CENAM2"), "@n_5b"},
    };
    declaration.okText = QStringLiteral("OK");
    declaration.cancelText = QStringLiteral("Cancel");
    declaration.size = QSize(173, 84);
    return declaration;
}

int UpdateVariant(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateVariantDeclaration(), parent);
}

} // namespace fund::results

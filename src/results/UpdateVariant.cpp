#include "results/UpdateVariant.h"

#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::results {
namespace {

constexpr int NUM = 0, NASVANIE = 1, CENAM2 = 3;

} // namespace

engines::FormWindowSpec UpdateVariantSpec() {
    engines::FormWindowSpec spec;
    spec.definition.file = store::FileId::Variant;
    spec.definition.procedure = store::Procedure::UpdateVariant;
    spec.definition.insertTitle = "Adding a Variant Record";
    spec.definition.changeTitle = "Changing a Variant Record";
    spec.definition.confirmsDelete = false;
    spec.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    spec.definition.dittoFields = {NUM, NASVANIE, CENAM2};
    spec.label = QStringLiteral("UpdateVariant");
    spec.caption = QStringLiteral("Update the Variant File");
    spec.tabCaption = QStringLiteral("General");
    spec.fields = {
        {NUM, QStringLiteral("VAR:NUM:PROMPT"), QStringLiteral("num:"), QStringLiteral("VAR:NUM"), "@n4"},
        {NASVANIE, QStringLiteral("VAR:NASVANIE:PROMPT"), QStringLiteral("nasvanie:"),
         QStringLiteral("VAR:NASVANIE"), "@s20"},
        {CENAM2, QStringLiteral("VAR:CENAM2:PROMPT"), QStringLiteral("cenam 2:"),
         QStringLiteral("VAR:CENAM2"), "@n_5b"},
    };
    spec.okText = QStringLiteral("OK");
    spec.cancelText = QStringLiteral("Cancel");
    spec.size = QSize(173, 84);
    return spec;
}

int UpdateVariant(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateVariantSpec(), parent);
}

} // namespace fund::results

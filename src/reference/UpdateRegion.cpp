#include "reference/UpdateRegion.h"

#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::FormWindowDeclaration UpdateRegionDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Region;
    declaration.definition.procedure = store::Procedure::UpdateRegion;
    declaration.definition.insertTitle = "Adding a Region Record";
    declaration.definition.changeTitle = "Changing a Region Record";
    declaration.definition.confirmsDelete = true;
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    declaration.definition.dittoFields = {0};
    declaration.label = QStringLiteral("UpdateRegion");
    declaration.caption = QStringLiteral("Update the Region File");
    declaration.tabCaption = QStringLiteral("General");
    declaration.fields = {{0, QStringLiteral("REG:REGION:PROMPT"), QStringLiteral("region:"),
                           QStringLiteral("REG:REGION"), "@s20"}};
    declaration.okText = QStringLiteral("OK");
    declaration.cancelText = QStringLiteral("Cancel");
    declaration.helpText = QStringLiteral("Help");
    declaration.size = QSize(160, 70);
    return declaration;
}

int UpdateRegion(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateRegionDeclaration(), parent);
}

} // namespace fund::reference

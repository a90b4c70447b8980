#include "reference/UpdateRegion.h"

#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::FormWindowSpec UpdateRegionSpec() {
    engines::FormWindowSpec spec;
    spec.definition.file = store::FileId::Region;
    spec.definition.procedure = store::Procedure::UpdateRegion;
    spec.definition.insertTitle = "Adding a Region Record";
    spec.definition.changeTitle = "Changing a Region Record";
    spec.definition.confirmsDelete = true;
    spec.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    spec.definition.dittoFields = {0};
    spec.label = QStringLiteral("UpdateRegion");
    spec.caption = QStringLiteral("Update the Region File");
    spec.tabCaption = QStringLiteral("General");
    spec.fields = {{0, QStringLiteral("REG:REGION:PROMPT"), QStringLiteral("region:"),
                    QStringLiteral("REG:REGION"), "@s20"}};
    spec.okText = QStringLiteral("OK");
    spec.cancelText = QStringLiteral("Cancel");
    spec.helpText = QStringLiteral("Help");
    spec.size = QSize(160, 70);
    return spec;
}

int UpdateRegion(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateRegionSpec(), parent);
}

} // namespace fund::reference

/*
 * Declares the dialog that edits one district record and runs it on the caller's state. The
 * declaration is plain data: which file and procedure it serves, its titles and buttons, and a
 * single entry bound straight to the record's district name. FormDialog does the work, so nothing
 * here reads or writes the file itself.
 */
#include "reference/UpdateRegion.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::FormWindowDeclaration UpdateRegionDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Region;
    declaration.definition.procedure = store::Procedure::UpdateRegion;
    declaration.definition.insertTitle = fund::text::Tr::tr("Adding a Region Record");
    declaration.definition.changeTitle = fund::text::Tr::tr("Changing a Region Record");
    declaration.definition.confirmsDelete = true;
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    declaration.definition.dittoFields = {store::Region::REGION_FIELD};
    declaration.label = QStringLiteral("UpdateRegion");
    declaration.caption = fund::i18n::Tr::tr("Update the Region File");
    declaration.tabCaption = fund::i18n::Tr::tr("General");
    // The values go in by position: field, prompt label, prompt text, entry label, picture. Both
    // labels are strings, so swapping them would still compile.
    declaration.fields = {{store::Region::REGION_FIELD, QStringLiteral("REG:REGION:PROMPT"),
                           fund::i18n::Tr::tr("region:"), QStringLiteral("REG:REGION"), "@s20"}};
    declaration.okText = fund::i18n::Tr::tr("OK");
    declaration.cancelText = fund::i18n::Tr::tr("Cancel");
    declaration.helpText = fund::i18n::Tr::tr("Help");
    declaration.size = QSize(160, 70);
    return declaration;
}

int UpdateRegion(store::ThreadState& state, QWidget* parent) {
    // The declaration refers to no variable outside the record, so a temporary is enough.
    return engines::FormDialog::run(state, UpdateRegionDeclaration(), parent);
}

} // namespace fund::reference

/*
 * Describes the credit list as data for the browse engine: one sort order over the Kredit file,
 * one column, Russian menu and buttons, and the credit form for edits. The window built from it
 * owns the state it is given.
 */
#include "reference/BrowseKredit.h"

#include "reference/ReferenceLabels.h"
#include "reference/UpdateKredit.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseKreditDeclaration() {
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Kredit;
    declaration.definition.procedure = store::Procedure::BrowseKredit;
    declaration.definition.sortOrders = {{store::Kredit::KRE_KEY, engines::StopKind::Number, true, {}}};
    declaration.definition.displayFields = {store::Kredit::KREDIT_FIELD};
    declaration.definition.menu = engines::MenuLanguage::Russian;
    // The starter gets the declaring function itself, not a finished declaration.
    declaration.definition.startForm = engines::FormDialog::starter(UpdateKreditDeclaration);
    declaration.label = QStringLiteral("BrowseKredit");
    declaration.caption = QStringLiteral("Кредит");
    // One column for the one display field; its picture matches the one the credit form uses.
    declaration.format = "80C|M~Кредит~@n_12@";
    declaration.tabs = {{QStringLiteral("TAB:1"), QString()}};
    declaration.buttons = labels::russianListButtons();
    declaration.size = QSize(200, 170);
    return declaration;
}

QWidget* BrowseKredit(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseKreditDeclaration());
}

} // namespace fund::reference

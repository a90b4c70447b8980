/*
 * Describes the district list and opens it in two ways. From the menu, a window takes over a state
 * of its own and lives independently; for a form, SelectRegion runs the same declaration modally
 * on the form's state. The picked district travels back in the REG buffer, where the caller also
 * puts the starting one.
 */
#include "reference/BrowseRegion.h"

#include "platform/i18n/Tr.h"
#include "reference/ReferenceLabels.h"
#include "reference/UpdateRegion.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseRegionDeclaration() {
    using engines::ListButton;
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Region;
    declaration.definition.procedure = store::Procedure::BrowseRegion;
    declaration.definition.sortOrders = {{store::Region::REG_KEY, engines::StopKind::Text, true, {}}};
    declaration.definition.displayFields = {store::Region::REGION_FIELD};
    declaration.definition.menu = engines::MenuLanguage::English;
    declaration.definition.startForm = engines::FormDialog::starter(UpdateRegionDeclaration);
    declaration.label = QStringLiteral("BrowseRegion");
    declaration.caption = fund::i18n::Tr::tr("Browse the Region File");
    declaration.format = fund::text::Tr::tr("80L(2)|M~region~L(2)@s20@");
    declaration.tabs = {{QStringLiteral("TAB:1"), fund::i18n::Tr::tr("REG:reg_key")}};
    // Built here and not taken from russianListButtons, since these captions go through
    // translation and the list has a Help button besides.
    declaration.buttons = {
        {ListButton::Select, labels::select(), fund::i18n::Tr::tr("&Select")},
        {ListButton::Insert, labels::insert(), fund::i18n::Tr::tr("&Insert")},
        {ListButton::Change, labels::change(), fund::i18n::Tr::tr("&Change")},
        {ListButton::Delete, labels::remove(), fund::i18n::Tr::tr("&Delete")},
        {ListButton::Close, labels::close(), fund::i18n::Tr::tr("Close")},
        {ListButton::Help, labels::help(), fund::i18n::Tr::tr("Help")},
    };
    declaration.size = QSize(220, 180);
    return declaration;
}

QWidget* BrowseRegion(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseRegionDeclaration());
}

int SelectRegion(store::ThreadState& state, QWidget* parent) {
    // Select mode is set here, so callers only fill REG:REGION first. It replaces the request on
    // their own state: a form that still needs its insert or change request afterwards has to
    // remember it before calling.
    state.CallRequest = store::SelectRecord;
    return engines::BrowseWindow::runModal(state, BrowseRegionDeclaration(), parent);
}

} // namespace fund::reference

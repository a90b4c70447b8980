#include "reference/BrowseRegion.h"

#include "reference/ReferenceLabels.h"
#include "reference/UpdateRegion.h"
#include "store/ThreadState.h"

#include <QApplication>

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseRegionDeclaration() {
    using engines::ListButton;
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Region;
    declaration.definition.procedure = store::Procedure::BrowseRegion;
    declaration.definition.sortOrders = {{store::Region::REG_KEY, engines::StopKind::Text, true, {}}};
    declaration.definition.displayFields = {0};
    declaration.definition.menu = engines::MenuLanguage::English;
    declaration.definition.form = [](store::ThreadState& state) {
        UpdateRegion(state, QApplication::activeWindow());
    };
    declaration.label = QStringLiteral("BrowseRegion");
    declaration.caption = QStringLiteral("Browse the Region File");
    declaration.format = "80L(2)|M~region~L(2)@s20@";
    declaration.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("REG:reg_key")}};
    declaration.buttons = {
        {ListButton::Select, labels::select(), QStringLiteral("&Select")},
        {ListButton::Insert, labels::insert(), QStringLiteral("&Insert")},
        {ListButton::Change, labels::change(), QStringLiteral("&Change")},
        {ListButton::Delete, labels::remove(), QStringLiteral("&Delete")},
        {ListButton::Close, labels::close(), QStringLiteral("Close")},
        {ListButton::Help, labels::help(), QStringLiteral("Help")},
    };
    declaration.size = QSize(220, 180);
    return declaration;
}

QWidget* BrowseRegion(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseRegionDeclaration());
}

int SelectRegion(store::ThreadState& state, QWidget* parent) {
    state.CallRequest = store::SelectRecord;
    return engines::BrowseWindow::runModal(state, BrowseRegionDeclaration(), parent);
}

} // namespace fund::reference

#include "reference/BrowseRegion.h"

#include "reference/ReferenceLabels.h"
#include "reference/UpdateRegion.h"
#include "store/ThreadState.h"

#include <QApplication>

namespace fund::reference {

engines::BrowseWindowSpec BrowseRegionSpec() {
    using engines::ListButton;
    engines::BrowseWindowSpec spec;
    spec.definition.file = store::FileId::Region;
    spec.definition.procedure = store::Procedure::BrowseRegion;
    spec.definition.sortOrders = {{store::Region::REG_KEY, engines::StopKind::Text, true, {}}};
    spec.definition.displayFields = {0};
    spec.definition.menu = engines::MenuLanguage::English;
    spec.definition.form = [](store::ThreadState& state) {
        UpdateRegion(state, QApplication::activeWindow());
    };
    spec.label = QStringLiteral("BrowseRegion");
    spec.caption = QStringLiteral("Browse the Region File");
    spec.format = "80L(2)|M~region~L(2)@s20@";
    spec.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("REG:reg_key")}};
    spec.buttons = {
        {ListButton::Select, labels::select(), QStringLiteral("&Select")},
        {ListButton::Insert, labels::insert(), QStringLiteral("&Insert")},
        {ListButton::Change, labels::change(), QStringLiteral("&Change")},
        {ListButton::Delete, labels::remove(), QStringLiteral("&Delete")},
        {ListButton::Close, labels::close(), QStringLiteral("Close")},
        {ListButton::Help, labels::help(), QStringLiteral("Help")},
    };
    spec.size = QSize(220, 180);
    return spec;
}

QWidget* BrowseRegion(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseRegionSpec());
}

int SelectRegion(store::ThreadState& state, QWidget* parent) {
    state.CallRequest = store::SelectRecord;
    return engines::BrowseWindow::runModal(state, BrowseRegionSpec(), parent);
}

} // namespace fund::reference

#include "reference/BrowseKredit.h"

#include "reference/ReferenceLabels.h"
#include "reference/UpdateKredit.h"
#include "store/ThreadState.h"

#include <QApplication>

namespace fund::reference {

engines::BrowseWindowSpec BrowseKreditSpec() {
    engines::BrowseWindowSpec spec;
    spec.definition.file = store::FileId::Kredit;
    spec.definition.procedure = store::Procedure::BrowseKredit;
    spec.definition.sortOrders = {{store::Kredit::KRE_KEY, engines::StopKind::Number, true, {}}};
    spec.definition.displayFields = {0};
    spec.definition.menu = engines::MenuLanguage::Russian;
    spec.definition.form = [](store::ThreadState& state) {
        UpdateKredit(state, QApplication::activeWindow());
    };
    spec.label = QStringLiteral("BrowseKredit");
    spec.caption = QStringLiteral("Кредит");
    spec.format = "80C|M~Кредит~@n_12@";
    spec.tabs = {{QStringLiteral("TAB:1"), QString()}};
    spec.buttons = labels::russianListButtons();
    spec.size = QSize(200, 170);
    return spec;
}

QWidget* BrowseKredit(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowseKreditSpec());
}

} // namespace fund::reference

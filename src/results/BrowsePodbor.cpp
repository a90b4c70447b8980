#include "results/BrowsePodbor.h"

#include "engines/BrowseEngine.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "reports/Reports.h"
#include "results/UpdatePodbor.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fund::results {
namespace {

void addPrintButton(engines::BrowseWindow& window, QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* print =
        new ui::PushButton(QStringLiteral("PRINTLIST"), QStringLiteral("Отпечатать список"), &window);
    row->addWidget(print);
    layout.addLayout(row);
    QObject::connect(print, &ui::PushButton::accepted, &window, [&window] {
        // the report reads the pairs itself; the page stays as it is
        window.engine().ownButton([&window] { reports::ReportPodbor(window.threadState()); });
    });
}

} // namespace

engines::BrowseWindowSpec BrowsePodborSpec(std::shared_ptr<PairSelection> selection) {
    using engines::ListButton;
    engines::BrowseWindowSpec spec;
    spec.definition.file = store::FileId::Podbor;
    spec.definition.procedure = store::Procedure::BrowsePodbor;
    spec.definition.sortOrders = {{store::Podbor::N_KEY, engines::StopKind::Number, true, {}}};
    spec.definition.displayFields = {0, 1, 2};
    spec.definition.menu = engines::MenuLanguage::Russian;
    spec.definition.form = [](store::ThreadState& state) {
        UpdatePodbor(state, QApplication::activeWindow());
    };
    spec.definition.afterNewSelection = [selection](store::ThreadState& state) {
        selection->NUM1 = state.POD.NUM1.value();
        selection->NUM2 = state.POD.NUM2.value();
    };
    spec.label = QStringLiteral("BrowsePodbor");
    spec.caption = QStringLiteral("Подбор пар клиентов");
    spec.format = "20C|M~№~@n4@56C|M~Покупающий~@n4@16C|M~Сдающий~@n4@";
    spec.tabs = {{QStringLiteral("TAB:1"), QString()}};
    // Insert and Change stay hidden: the form refuses them, but keys and the context menu
    // still reach them.
    spec.buttons = {
        {ListButton::Select, QStringLiteral("SELECT:2"), QStringLiteral("&Выбрать")},
        {ListButton::Insert, QStringLiteral("INSERT:3"), QStringLiteral("&Добавить"), true},
        {ListButton::Delete, QStringLiteral("DELETE:3"), QStringLiteral("&Удалить")},
        {ListButton::Change, QStringLiteral("CHANGE:3"), QStringLiteral("&Изменить"), true},
        {ListButton::Close, QStringLiteral("CLOSE"), QStringLiteral("Закрыть")},
    };
    spec.addControls = [](engines::BrowseWindow& window, QVBoxLayout& layout) {
        window.listBox()->setStatusTip(QStringLiteral("Browsing Records"));
        addPrintButton(window, layout);
    };
    spec.size = QSize(160, 180);
    return spec;
}

QWidget* BrowsePodbor(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state), BrowsePodborSpec(std::make_shared<PairSelection>()));
}

} // namespace fund::results

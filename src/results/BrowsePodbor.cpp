/*
 * Turns the general browse window into the pair list by filling in a declaration: file, sort
 * order, columns, captions, buttons and callbacks. BrowsePodborDeclaration() only describes the
 * window; the window that receives the description runs the callbacks later, on its own per-thread
 * state. On a new selection a callback copies the pair's two client numbers from the record buffer
 * into a shared PairSelection. Printing is added as an extra control below the list, outside the
 * declared buttons.
 */
#include "results/BrowsePodbor.h"

#include "engines/BrowseEngine.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "reports/Reports.h"
#include "results/UpdatePodbor.h"
#include "store/ThreadState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fund::results {
namespace {

// The stretch goes in before the button, so the button keeps to the right edge when the window
// widens.
void addPrintButton(engines::BrowseWindow& window, QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* print =
        new ui::PushButton(QStringLiteral("PRINTLIST"), QStringLiteral("Отпечатать список"), &window);
    row->addWidget(print);
    layout.addLayout(row);
    // The window is the connection's context object, so the connection ends with the window and
    // the captured reference cannot be used after it is gone.
    QObject::connect(print, &ui::PushButton::accepted, &window, [&window] {
        // the report reads the pairs itself; the page stays as it is
        window.engine().ownButton([&window] { reports::ReportPodbor(window.threadState()); });
    });
}

} // namespace

engines::BrowseWindowDeclaration BrowsePodborDeclaration(const std::shared_ptr<PairSelection>& selection) {
    using engines::ListButton;
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Podbor;
    declaration.definition.procedure = store::Procedure::BrowsePodbor;
    declaration.definition.sortOrders = {{store::Podbor::N_KEY, engines::StopKind::Number, true, {}}};
    declaration.definition.displayFields = {store::Podbor::N_FIELD, store::Podbor::NUM1_FIELD,
                                            store::Podbor::NUM2_FIELD};
    declaration.definition.menu = engines::MenuLanguage::Russian;
    declaration.definition.startForm = engines::FormDialog::starter(UpdatePodborDeclaration);
    // The shared pointer is captured by value: the selection stays alive as long as the
    // declaration or a copy of it does, even if the caller lets go of its own pointer.
    declaration.definition.afterNewSelection = [selection](store::ThreadState& state) {
        selection->NUM1 = state.POD.NUM1.value();
        selection->NUM2 = state.POD.NUM2.value();
    };
    declaration.label = QStringLiteral("BrowsePodbor");
    declaration.caption = QStringLiteral("Подбор пар клиентов");
    // Three columns for the three displayFields, in the same order: N, NUM1 and NUM2. A field
    // added or moved there needs the same change here.
    declaration.format = "20C|M~№~@n4@56C|M~Покупающий~@n4@16C|M~Сдающий~@n4@";
    declaration.tabs = {{QStringLiteral("TAB:1"), QString()}};
    // Insert and Change stay hidden: the form refuses them, but keys and the context menu
    // still reach them.
    declaration.buttons = {
        {ListButton::Select, QStringLiteral("SELECT:2"), QStringLiteral("&Выбрать")},
        {ListButton::Insert, QStringLiteral("INSERT:3"), QStringLiteral("&Добавить"), true},
        {ListButton::Delete, QStringLiteral("DELETE:3"), QStringLiteral("&Удалить")},
        {ListButton::Change, QStringLiteral("CHANGE:3"), QStringLiteral("&Изменить"), true},
        {ListButton::Close, QStringLiteral("CLOSE"), QStringLiteral("Закрыть")},
    };
    declaration.addControls = [](engines::BrowseWindow& window, QVBoxLayout& layout) {
        window.listBox()->setStatusTip(fund::i18n::Tr::tr("Browsing Records"));
        addPrintButton(window, layout);
    };
    declaration.size = QSize(160, 180);
    return declaration;
}

// Gives the window a PairSelection of its own, so two pair lists open at once do not overwrite
// each other's numbers.
QWidget* BrowsePodbor(std::unique_ptr<store::ThreadState> state) {
    return new engines::BrowseWindow(std::move(state),
                                     BrowsePodborDeclaration(std::make_shared<PairSelection>()));
}

} // namespace fund::results

/*
 * Connects the frame's menu items with the functions that build their windows, and adds one item
 * that opens no window but checks the log's chain and reports the result in a message box. The
 * frame calls a registered factory later, when its item is chosen, and hands it a ThreadState to
 * own.
 */
#include "shell/Windows.h"

#include "journal/BrowseZhurnal.h"
#include "journal/CheckChain.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/MessageService.h"
#include "queue/BrowseBase.h"
#include "reference/BrowseKredit.h"
#include "chains/BrowseCepochka.h"
#include "reference/BrowseNovoe.h"
#include "reference/BrowseRegion.h"
#include "results/BrowsePodbor.h"
#include "results/SelectVariants.h"
#include "shell/MainFrame.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QMenu>

namespace fund::shell {

namespace {

// The check of the log's chain.
void addJournalItems(MainFrame& frame) {
    // The menu is found by its object name, so that name must match the one the frame gives it.
    // Without such a menu the check item is simply left out.
    auto* menu = frame.findChild<QMenu*>(QStringLiteral("Menu-16"));
    if (menu == nullptr) {
        return;
    }
    QAction* check = menu->addAction(QStringLiteral("&Проверить журнал"));
    check->setObjectName(QStringLiteral("Item-18"));
    check->setStatusTip(fund::i18n::Tr::tr("Check that no entry of the change log was edited or removed"));
    // The frame is also the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards.
    QObject::connect(check, &QAction::triggered, &frame, [&frame] {
        // The check has a state of its own, apart from those of open windows, which is destroyed
        // when the handler ends.
        store::ThreadState state(frame.directory());
        const journal::ChainReport report = journal::CheckChain(state);
        ui::messageService().show({"Проверка журнала", report.whole ? ui::Icon::None : ui::Icon::Exclamation,
                                   ui::Ok, ui::Ok, journal::describe(report)});
    });
}

} // namespace

// Each window folder adds its items here as its windows land.
void RegisterWindows(MainFrame& frame) {
    frame.setWindowFactory(FrameItem::Kredit, reference::BrowseKredit);
    frame.setWindowFactory(FrameItem::Region, reference::BrowseRegion);
    frame.setWindowFactory(FrameItem::Novoe, reference::BrowseNovoe);
    frame.setWindowFactory(FrameItem::Podbor, results::BrowsePodbor);
    frame.setWindowFactory(FrameItem::Base, queue::BrowseBase);
    frame.setWindowFactory(FrameItem::Variants, results::SelectVariants::start);
    frame.setWindowFactory(FrameItem::Chains, chains::BrowseCepochka);
    // The state is moved on because a unique_ptr cannot be copied; the window becomes its owner.
    frame.setWindowFactory(FrameItem::Journal,
                           [](std::unique_ptr<store::ThreadState> state) { return journal::BrowseZhurnal(std::move(state)); });
    addJournalItems(frame);
}

} // namespace fund::shell

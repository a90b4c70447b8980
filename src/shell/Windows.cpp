#include "shell/Windows.h"

#include "queue/BrowseBase.h"
#include "reference/BrowseKredit.h"
#include "reference/BrowseNovoe.h"
#include "reference/BrowseRegion.h"
#include "results/BrowsePodbor.h"
#include "results/SelectVariants.h"
#include "shell/MainFrame.h"
#include "store/ThreadState.h"

namespace fund::shell {

// Each window folder adds its items here as its windows land.
void RegisterWindows(MainFrame& frame) {
    frame.setWindowFactory(FrameItem::Kredit, reference::BrowseKredit);
    frame.setWindowFactory(FrameItem::Region, reference::BrowseRegion);
    frame.setWindowFactory(FrameItem::Novoe, reference::BrowseNovoe);
    frame.setWindowFactory(FrameItem::Podbor, results::BrowsePodbor);
    frame.setWindowFactory(FrameItem::Base, queue::BrowseBase);
    frame.setWindowFactory(FrameItem::Variants, results::SelectVariants::start);
}

} // namespace fund::shell

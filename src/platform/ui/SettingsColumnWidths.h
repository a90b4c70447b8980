#pragma once

// The column widths an operator dragged, kept in the program's settings (QSettings: on Linux
// ~/.config/housingfund/housingfund.conf), one group per list with its format and widths.

#include "platform/ui/ColumnWidthStore.h"

namespace fund::ui {

class SettingsColumnWidths final : public ColumnWidthStore {
public:
    std::map<int, int> load(const QString& list, const QString& format) override;
    void save(const QString& list, const QString& format, const std::map<int, int>& widths) override;
};

} // namespace fund::ui

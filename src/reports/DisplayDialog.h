#pragma once

// "Change the Report Display": the number of thumbnails across and down, stored into the
// preview's values as they are changed.

#include <QDialog>

namespace fund::reports {

class DisplayDialog final : public QDialog {
    Q_OBJECT

public:
    DisplayDialog(int& across, int& down, QWidget* parent);
    ~DisplayDialog() override;
    Q_DISABLE_COPY_MOVE(DisplayDialog)
};

} // namespace fund::reports

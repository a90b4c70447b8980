#pragma once

// The small window a report shows while it reads: a bar, the percent done and Cancel.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace fund::reports {

class ProgressWindow final : public QDialog {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;
    Q_DISABLE_COPY_MOVE(ProgressWindow)

    // Bar and text at a whole percent; the window is redrawn at once.
    void showPercent(int percent);

    QProgressBar* thermometer() const { return m_thermometer; }
    QLabel* userString() const { return m_userString; }
    QLabel* percentText() const { return m_percentText; }
    QPushButton* cancelButton() const { return m_cancel; }
    // How often the percent was shown since the window opened.
    int redraws() const { return m_redraws; }

private:
    QProgressBar* m_thermometer = nullptr;
    QLabel* m_userString = nullptr;
    QLabel* m_percentText = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_redraws = 0;
};

} // namespace fund::reports

#pragma once

// A window's resizing facility: the size the window opens with becomes its minimum, and
// every later resize is reported as Sized.

#include <QObject>

class QWidget;

namespace fund::ui {

class Resizer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Resizer)

public:
    // Attaches to `window` (and lives as its child); an open window is measured at once.
    explicit Resizer(QWidget* window);
    ~Resizer() override;

Q_SIGNALS:
    void sized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fixMinimum();

    QWidget* m_window = nullptr;
    bool m_fixed = false;
    bool m_pending = false;
};

} // namespace fund::ui

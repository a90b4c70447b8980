#pragma once

// Validating all fields of a window before it saves: every entry field is read back in tab
// order, as if the user had accepted each; the first refusal stops the pass with Rejected on
// that field, otherwise Completed is posted.

#include <QObject>

class QWidget;

namespace fund::ui {

class EntryField;

class AcceptAllPass final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AcceptAllPass)

public:
    explicit AcceptAllPass(QWidget* window); // lives as the window's child
    ~AcceptAllPass() override;

    // True when every field passed (Completed then follows on a later turn of the event loop).
    bool run();
    // While run() is going, a window leaves its controls alone instead of redisplaying them.
    bool running() const { return m_running; }

Q_SIGNALS:
    void completed();
    void refused(fund::ui::EntryField* field);

private:
    QWidget* m_window = nullptr;
    bool m_running = false;
};

} // namespace fund::ui

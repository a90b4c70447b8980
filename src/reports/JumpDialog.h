#pragma once

// "Jump to a Report Page": asks for a page number between 1 and the page count.

#include <QDialog>

namespace fund::ui {
class SpinField;
}

namespace fund::reports {

class JumpDialog final : public QDialog {
    Q_OBJECT

public:
    JumpDialog(int page, int pageCount, QWidget* parent);
    ~JumpDialog() override;
    Q_DISABLE_COPY_MOVE(JumpDialog)

    int page() const;

private:
    ui::SpinField* m_page = nullptr;
};

} // namespace fund::reports

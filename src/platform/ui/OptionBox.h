#pragma once

// An option box: a group of radio buttons, each standing for one value of the variable.

#include "platform/ui/ValueBinding.h"

#include <QGroupBox>
#include <optional>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

namespace fund::ui {

class OptionBox final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionBox)

public:
    OptionBox(const QString& label, const QString& title, QWidget* parent = nullptr);
    ~OptionBox() override;

    // A radio button named `label` that stores `value` when chosen.
    QRadioButton* addOption(const QString& label, const QString& text, const picture::Value& value);
    // Without a binding the box keeps a value of its own (that of its first option).
    void bind(ValueBinding binding);
    picture::Value value() const;
    // Checks the button of the variable's value; none when no option has it.
    void redisplay();

Q_SIGNALS:
    void accepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onChosen(int index);

    QVBoxLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    std::vector<picture::Value> m_values;
    ValueBinding m_binding;
    std::optional<picture::Value> m_own;
};

} // namespace fund::ui

#pragma once

// Stops typing where a field's positions end: a typed or pasted change that would make the
// text longer than the field shows is refused at the keystroke. Text set by the program is
// not checked, so what does not fit is still refused, with its reason, when it is read back.

#include <QValidator>

namespace fund::ui {

class WidthValidator final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidthValidator)

public:
    WidthValidator(int width, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    int m_width;
};

} // namespace fund::ui

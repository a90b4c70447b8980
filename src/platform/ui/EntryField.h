#pragma once

// An entry field bound to a variable through a display picture: shows the variable's
// display form, reads the typed text back when the user leaves the field or presses Enter,
// and refuses text the picture (or the variable) does not take.

#include "platform/picture/Picture.h"
#include "platform/ui/ValueBinding.h"

#include <QLineEdit>
#include <optional>
#include <set>
#include <string_view>

namespace fund::ui {

class WidthValidator;

class EntryField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryField)

public:
    EntryField(const QString& label, std::string_view picture, QWidget* parent = nullptr);
    ~EntryField() override;

    // False (and the picture kept) when the code is not a picture.
    bool setPicture(std::string_view code);
    const picture::Picture* picture() const { return m_picture ? &*m_picture : nullptr; }

    // Without a binding the field keeps a value of its own.
    void bind(ValueBinding binding);
    picture::Value value() const;
    // Stores through the binding and shows the result; false when the variable refused.
    bool setValue(const picture::Value& value);

    // Shows the variable's display form again, dropping whatever was typed.
    void redisplay();
    // Reads the text back: on success the variable is stored, the field redisplayed and
    // accepted() raised; otherwise rejected() (beep, redisplay, focus back).
    bool accept();

    // The text of the last refusal and why it was refused.
    const QString& rejectedText() const { return m_rejectedText; }
    const QString& rejectReason() const { return m_rejectReason; }

    // Keys reported by alertKey() (the ditto key of a form).
    void armAlertKey(int keyCode);

Q_SIGNALS:
    void accepted();
    void rejected();
    void selected(); // the field received the focus
    void alertKey(int keyCode);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QString displayForm(const picture::Value& value) const;
    void refuse(const QString& typed, const QString& reason);
    void takeFocusBack();

    std::optional<picture::Picture> m_picture;
    WidthValidator* m_widthValidator = nullptr; // owned as a child
    ValueBinding m_binding;
    picture::Value m_own;
    QString m_rejectedText;
    QString m_rejectReason;
    std::set<int> m_alertKeys;
    bool m_inFocusOut = false;
    bool m_refocusing = false;
};

} // namespace fund::ui

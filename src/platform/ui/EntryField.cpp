#include "platform/ui/EntryField.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/QtKeys.h"
#include "platform/ui/WidthValidator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace fund::ui {
namespace {

picture::Value emptyValueFor(const picture::Picture* picture) {
    if (picture && picture->kind() == picture::Kind::Number) {
        return numbers::Decimal();
    }
    if (picture && picture->kind() == picture::Kind::Date) {
        return dates::Date();
    }
    return std::string();
}

// Focus moves the user made, as opposed to a window or a popup coming and going.
bool isUserMove(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

EntryField::EntryField(const QString& label, std::string_view picture, QWidget* parent) : QLineEdit(parent) {
    setObjectName(label);
    setPicture(picture);
    m_own = emptyValueFor(this->picture());
    redisplay();
}

EntryField::~EntryField() = default;

bool EntryField::setPicture(std::string_view code) {
    auto compiled = picture::Picture::compile(code);
    if (!compiled) {
        return false;
    }
    m_picture = std::move(compiled);
    const bool number = m_picture->kind() == picture::Kind::Number;
    setAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // typing stops where the picture's positions end: every value the field can hold shows
    // within them. A text is cut there; numbers and dates set longer are refused on accept.
    const int width = m_picture->width();
    const bool fixedText = m_picture->kind() == picture::Kind::String && width > 0;
    setMaxLength(fixedText ? width : 32767);
    delete m_widthValidator;
    m_widthValidator = !fixedText && width > 0 ? new WidthValidator(width, this) : nullptr;
    setValidator(m_widthValidator);
    return true;
}

void EntryField::bind(ValueBinding binding) {
    m_binding = std::move(binding);
    redisplay();
}

picture::Value EntryField::value() const {
    return m_binding.read ? m_binding.read() : m_own;
}

bool EntryField::setValue(const picture::Value& value) {
    bool stored = true;
    if (m_binding.write) {
        stored = m_binding.write(value).empty();
    } else {
        m_own = value;
    }
    redisplay();
    return stored;
}

QString EntryField::displayForm(const picture::Value& value) const {
    if (!m_picture) {
        const auto* text = std::get_if<std::string>(&value);
        return text ? QString::fromStdString(*text) : QString();
    }
    QString shown = QString::fromStdString(m_picture->format(value));
    if (m_picture->kind() == picture::Kind::String) {
        // the blanks that pad a fixed-width text are no part of what the user typed
        while (shown.endsWith(QLatin1Char(' '))) {
            shown.chop(1);
        }
        return shown;
    }
    return shown.trimmed();
}

void EntryField::redisplay() {
    setText(displayForm(value()));
    setModified(false);
}

bool EntryField::accept() {
    const QString typed = text();
    std::optional<picture::Value> parsed;
    QString reason;
    if (m_picture) {
        picture::ParseResult result = m_picture->parse(typed.toStdString());
        parsed = std::move(result.value);
        reason = QString::fromStdString(result.error);
    } else {
        parsed = typed.toStdString();
    }
    if (parsed) {
        if (m_binding.write) {
            reason = QString::fromStdString(m_binding.write(*parsed));
        } else {
            m_own = *parsed;
        }
    } else if (reason.isEmpty()) {
        reason = fund::i18n::Tr::tr("Invalid entry");
    }
    if (!parsed || !reason.isEmpty()) {
        refuse(typed, reason);
        return false;
    }
    m_rejectedText.clear();
    m_rejectReason.clear();
    redisplay();
    Q_EMIT accepted();
    return true;
}

void EntryField::refuse(const QString& typed, const QString& reason) {
    m_rejectedText = typed;
    m_rejectReason = reason;
    QApplication::beep();
    redisplay();
    takeFocusBack();
    Q_EMIT rejected();
}

void EntryField::takeFocusBack() {
    if (hasFocus()) {
        return;
    }
    const auto refocus = [this] {
        // Our own return to the field is not the user selecting it.
        m_refocusing = true;
        setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
    };
    if (m_inFocusOut) {
        // Qt is still moving the focus away; take it back once it is done.
        QTimer::singleShot(0, this, refocus);
    } else {
        refocus();
    }
}

void EntryField::armAlertKey(int keyCode) {
    m_alertKeys.insert(keyCode);
}

void EntryField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::OtherFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        // the field a form opens on is taken whole, so typing replaces "0" rather than
        // appending to it, as moving in with Tab already does
        selectAll();
    }
    if (!m_refocusing && isUserMove(event->reason())) {
        Q_EMIT selected();
    }
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (isUserMove(event->reason()) && isModified()) {
        m_inFocusOut = true;
        accept();
        m_inFocusOut = false;
    }
}

bool EntryField::focusNextPrevChild(bool next) {
    // Tab reads the text first, so a refused value keeps the focus where it is.
    if (isModified() && !accept()) {
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    const int code = QtKeys::codeOf(*event);
    if (code != 0 && m_alertKeys.count(code) != 0) {
        Q_EMIT alertKey(code);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!accept()) {
            event->accept();
            return;
        }
        // Accepted: Enter goes on to the window's default button.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace fund::ui

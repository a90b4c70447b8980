/*
 * Shows a fixed text or a bound figure. Binding compiles the picture, stores it with the reader
 * and redisplays at once; after that a changed figure appears only when redisplay() is called
 * again.
 */
#include "platform/ui/DisplayString.h"

namespace fund::ui {

DisplayString::DisplayString(const QString& label, const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(label);
}

DisplayString::~DisplayString() = default;

void DisplayString::setColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void DisplayString::setBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void DisplayString::setPointSize(int points) {
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

bool DisplayString::bindValue(std::string_view picture, std::function<picture::Value()> read) {
    // The wrapped reader always returns a value, so the overflow sign cannot come from a binding
    // made here.
    return bindFigure(picture,
                      [read = std::move(read)]() -> std::optional<picture::Value> { return read(); });
}

bool DisplayString::bindFigure(std::string_view picture,
                               std::function<std::optional<picture::Value>()> read) {
    // Compiled into a local first, so a refused code leaves the earlier picture, reader and text
    // as they were.
    auto compiled = picture::Picture::compile(picture);
    if (!compiled) {
        return false;
    }
    m_picture = std::move(compiled);
    m_read = std::move(read);
    redisplay();
    return true;
}

void DisplayString::redisplay() {
    // With nothing bound, the text given at construction stays.
    if (m_picture && m_read) {
        const std::optional<picture::Value> value = m_read();
        setText(
            QString::fromStdString(value ? m_picture->format(*value) : m_picture->overflowSign()).trimmed());
    }
}

} // namespace fund::ui

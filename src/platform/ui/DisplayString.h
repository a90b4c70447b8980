#pragma once

// A display string: a fixed text, or a value shown through a picture, in a colour and
// weight of its own (the remaining credit in bold red).

#include "platform/picture/Picture.h"

#include <QColor>
#include <QLabel>
#include <functional>
#include <optional>
#include <string_view>

namespace fund::ui {

class DisplayString final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayString)

public:
    DisplayString(const QString& label, const QString& text, QWidget* parent = nullptr);
    ~DisplayString() override;

    void setColor(const QColor& color);
    void setBold(bool bold);
    void setPointSize(int points);
    // Shows `read()` through `picture` at every redisplay; false when the code is no picture.
    bool bindValue(std::string_view picture, std::function<picture::Value()> read);
    // The same for a figure that may not fit its field: no value shows the picture's
    // overflow sign, never what was shown before.
    bool bindFigure(std::string_view picture, std::function<std::optional<picture::Value>()> read);
    void redisplay();

private:
    std::optional<picture::Picture> m_picture;
    std::function<std::optional<picture::Value>()> m_read;
};

} // namespace fund::ui

/*
 * Keeps a group of radio buttons in step with one value, held by a binding or, without one, by the
 * box itself. A click, or an arrow key turned into a click, reaches onChosen(), which stores the
 * option's value, redisplays and then reports it. The button id in the group is the index into
 * m_values, so the two must grow together.
 */
#include "platform/ui/OptionBox.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fund::ui {

OptionBox::OptionBox(const QString& label, const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_layout(new QVBoxLayout(this)), m_group(new QButtonGroup(this)) {
    setObjectName(label);
    connect(m_group, &QButtonGroup::idClicked, this, &OptionBox::onChosen);
}

OptionBox::~OptionBox() = default;

QRadioButton* OptionBox::addOption(const QString& label, const QString& text, const picture::Value& value) {
    auto* button = new QRadioButton(text, this);
    button->setObjectName(label);
    m_layout->addWidget(button);
    // The id is taken before the value is appended, so the first option gets 0, the next 1.
    m_group->addButton(button, static_cast<int>(m_values.size()));
    button->installEventFilter(this);
    m_values.push_back(value);
    if (!m_own) {
        m_own = value;
    }
    redisplay();
    return button;
}

void OptionBox::bind(ValueBinding binding) {
    m_binding = std::move(binding);
    redisplay();
}

picture::Value OptionBox::value() const {
    if (m_binding.read) {
        return m_binding.read();
    }
    return m_own ? *m_own : picture::Value(std::string());
}

void OptionBox::redisplay() {
    const picture::Value current = value();
    QAbstractButton* match = nullptr;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // The first match wins: of two options with equal values, the earlier one is checked.
        if (m_values[i] == current) {
            match = m_group->button(static_cast<int>(i));
            break;
        }
    }
    if (match) {
        // setChecked() does not raise idClicked, so redisplaying does not store the value again.
        match->setChecked(true);
        return;
    }
    // An exclusive group cannot show "none" until it is let go for a moment.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons()) {
        button->setChecked(false);
    }
    m_group->setExclusive(true);
}

// The arrow keys choose the option they move to, also while none is chosen yet.
bool OptionBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    int step = 0;
    if (key == Qt::Key_Down || key == Qt::Key_Right) {
        step = 1;
    } else if (key == Qt::Key_Up || key == Qt::Key_Left) {
        step = -1;
    }
    // The group answers -1 for an object that is not one of its buttons.
    const int from = m_group->id(qobject_cast<QAbstractButton*>(watched));
    if (step == 0 || from < 0) {
        return false;
    }
    const int count = static_cast<int>(m_values.size());
    // Adding count keeps the sum from going negative, so the ends wrap: with 3 options, Up from 0
    // gives (0 - 1 + 3) % 3 = 2 and Down from 2 gives 0.
    QAbstractButton* to = m_group->button((from + step + count) % count);
    to->setFocus(Qt::OtherFocusReason);
    // click() raises idClicked as a mouse click would, so the value is stored through onChosen().
    to->click();
    return true;
}

void OptionBox::onChosen(int index) {
    const picture::Value& chosen = m_values.at(static_cast<std::size_t>(index));
    bool stored = true;
    if (m_binding.write) {
        // An empty result from the write counts as stored.
        stored = m_binding.write(chosen).empty();
    } else {
        m_own = chosen;
    }
    // Runs after a refused write too: the click has already checked the new button, and this goes
    // back to the value still in force.
    redisplay();
    if (stored) {
        Q_EMIT accepted();
    }
}

} // namespace fund::ui

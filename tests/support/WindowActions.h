#pragma once

// What the tests of windows do as an operator would: let events run, act on a window as it
// shows (from inside whatever modal loop runs then), read a context menu, type, fill an entry
// and press a button.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

namespace fund::testing {

// Lets queued events and short timers run.
void settle();

// Makes a newly shown window the active one, so that moves of the focus inside it count.
void activate(QWidget* window);

struct ShownWatch {
    QWidget* except = nullptr; // a window of that name already open, not the one awaited
    QObject* owner = nullptr;  // ends the watch with it, should the window never show
};

// Acts on the next visible top-level window named `name` as soon as it shows; the window is
// made the active one first, as a window manager would (the offscreen platform activates
// nothing itself).
void whenShown(const QString& name, std::function<void(QWidget*)> act, const ShownWatch& watch = {});

// Reads the items of the next context menu into `items` ("-" for a separator, "~" before a
// disabled item), then dismisses it; gives up after half a second when no menu came.
void readNextMenu(QStringList& items, QObject* owner = nullptr);

// Types text as the keyboard would, Cyrillic included (Qt Test's own typing takes ASCII only).
void typeText(QWidget* widget, const QString& text);

// Puts `text` into the entry named `field` of `form`, as typed over what it held.
void fill(QWidget* form, const char* field, const QString& text);

// Clicks the enabled button named `label` (its object name) in `window`.
void press(QWidget* window, const char* label);

} // namespace fund::testing

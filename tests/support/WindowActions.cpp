/*
 * Drives widgets through the Qt event loop. whenShown() and readNextMenu() only start a 5 ms
 * polling timer and return, so they are called before the step that opens the window or menu and
 * do their work from inside its loop. The other helpers act at once, and several end with
 * settle(), which runs events for about 50 ms.
 */
#include "WindowActions.h"

#include "platform/ui/EntryField.h"
#include "platform/ui/PushButton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace fund::testing {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(10);
    }
}

void activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
    settle();
}

void whenShown(const QString& name, std::function<void(QWidget*)> act, const ShownWatch& watch) {
    // The timer is also the connection's context, so deleting it, by its owner or by
    // deleteLater(), ends the watch.
    auto* timer = new QTimer(watch.owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, except = watch.except, act = std::move(act)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible() && w != except) {
                // Stopped first, because settle() and act() may run event loops in which a live
                // timer would fire again and act twice on the same window.
                timer->stop();
                timer->deleteLater();
                QApplication::setActiveWindow(w);
                settle();
                act(w);
                // The list may hold windows that act() has just destroyed, so the walk must not go
                // on.
                return;
            }
        }
    });
    timer->start();
}

void readNextMenu(QStringList& items, QObject* owner) {
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    // `items` is held by reference and must outlive the watch.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &items] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            for (QAction* a : menu->actions()) {
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : (a->isEnabled() ? a->text() : QLatin1Char('~') + a->text()));
            }
            menu->close();
        }
    });
    timer->start();
    // The timer is the context here too, so nothing happens if the menu came and the timer is
    // already gone.
    QTimer::singleShot(500, timer, [timer] { timer->deleteLater(); });
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // For ASCII letters Qt's key code is the capital letter: 'a' gives 0x41, Qt::Key_A. Other
        // characters get key 0 and are carried by the event's text alone.
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : 0,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void fill(QWidget* form, const char* field, const QString& text) {
    auto* entry = form->findChild<ui::EntryField*>(QString::fromUtf8(field));
    ASSERT_NE(entry, nullptr) << field;
    entry->setFocus();
    // Selected so that the typing replaces the old text.
    entry->selectAll();
    typeText(entry, text);
}

void press(QWidget* window, const char* label) {
    auto* button = window->findChild<ui::PushButton*>(QString::fromUtf8(label));
    ASSERT_NE(button, nullptr) << label;
    ASSERT_TRUE(button->isEnabled()) << label;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

} // namespace fund::testing

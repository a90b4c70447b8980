#pragma once

// The multiple-document frame with the main menu. Each window item starts its list window
// with a new per-thread state and returns at once; choosing it again opens a second,
// independent window. An item stays disabled until a window is registered for it.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace fund::store {
class ThreadState;
}

namespace fund::shell {

// The window items by their menu numbers.
enum class FrameItem : int {
    Kredit = -5,
    Region = -6,
    Novoe = -7,
    Base = -9,
    Podbor = -10,
    Variants = -11,
    Chains = -16,
    Journal = -17,
};

// Builds a child window that takes over its per-thread state.
using WindowFactory = std::function<QWidget*(std::unique_ptr<store::ThreadState> state)>;

class MainFrame final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainFrame(std::filesystem::path workingDirectory, QWidget* parent = nullptr);
    ~MainFrame() override;
    Q_DISABLE_COPY_MOVE(MainFrame)

    void setWindowFactory(FrameItem item, WindowFactory factory);
    QAction* action(FrameItem item) const;
    QMdiArea* mdiArea() const { return m_mdi; }

    // What the menu item does: a new per-thread state and its window, shown at once.
    QMdiSubWindow* startWindow(FrameItem item);
    const std::filesystem::path& directory() const { return m_directory; }

    static QString titleText();
    // The frame's size on a screen whose free area is `available`: most of it, so that the
    // lists open whole, and never less than 1024x720.
    static QSize sizeOn(const QSize& available);

    // Cascade and tile that never make a window smaller than it can be.
    void cascadeWindows();
    void tileWindows();

protected:
    // Asks before open forms are given up, ends them and their boxes innermost first, then
    // closes the windows.
    void closeEvent(QCloseEvent* event) override;

private:
    void placeWithin(QMdiSubWindow* window);
    void buildMenus();
    // Saving lists, backup and restore, the client import.
    void addOfficeItems(QMenu* file);
    void saveActiveList();
    QAction* addItem(QMenu* menu, const QString& caption, const QString& hint);
    void setupPrinter();
    void arrangeIcons();
    void listOpenWindows();

    std::filesystem::path m_directory;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    std::map<FrameItem, QAction*> m_items;
    std::map<FrameItem, WindowFactory> m_factories;
    bool m_closeAgreed = false; // the user chose to give the open forms up
    int m_closeTries = 0;
};

} // namespace fund::shell

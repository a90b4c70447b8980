/*
 * Runs the main window: its menus, the child windows inside the MDI area, and the way out of the
 * program. Menu items for child windows start disabled and come alive when a factory is registered
 * for them; choosing one gives the factory a new ThreadState and puts the widget it returns into a
 * subwindow. The window menu tiles, cascades and lists those subwindows. Closing is done in
 * repeated passes, because open dialogs have to end before the child windows can be closed.
 */
#include "shell/MainFrame.h"

#include "engines/ListSaving.h"
#include "office/BackupMenu.h"
#include "office/ImportClients.h"
#include "office/SaveList.h"
#include "platform/i18n/Tr.h"
#include "platform/report/PrinterSetup.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowModal.h"
#include "reports/ReportDefinition.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace fund::shell {

MainFrame::MainFrame(std::filesystem::path workingDirectory, QWidget* parent)
    : QMainWindow(parent), m_directory(std::move(workingDirectory)), m_mdi(new QMdiArea(this)) {
    // The menus must exist before a factory is registered, since setWindowFactory() looks its
    // action up in m_items, which buildMenus() fills.
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(titleText());
    m_mdi->setObjectName(QStringLiteral("MDI"));
    setCentralWidget(m_mdi);
    office::InstallListSaving();
    buildMenus();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(sizeOn(screen != nullptr ? screen->availableGeometry().size() : QSize()));
}

// Takes 95 percent of the available space but no less than 1024 by 720, each direction by itself.
// A 1920 by 1080 area gives 1824 by 1026. Without a screen the size passed in is invalid, with -1
// both ways, and the minimum wins.
QSize MainFrame::sizeOn(const QSize& available) {
    return QSize(1024, 720).expandedTo(available * 0.95);
}

MainFrame::~MainFrame() {
    // The constructor installs list saving; an empty saver is put in its place when the frame
    // goes.
    engines::setListSaver({});
}

QString MainFrame::titleText() {
    return QStringLiteral(
        "Фонд жилищного строительства, г. Энск, декабрь 2026, разработка: отдел автоматизации");
}

QAction* MainFrame::addItem(QMenu* menu, const QString& caption, const QString& hint) {
    QAction* action = menu->addAction(caption);
    // the status bar shows the hint while the item is highlighted
    action->setStatusTip(hint);
    return action;
}

void MainFrame::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("Menu-1"));
    QAction* printer =
        addItem(file, QStringLiteral("&Установка принтера"), fund::i18n::Tr::tr("Setup Printer"));
    printer->setObjectName(QStringLiteral("Item-2"));
    connect(printer, &QAction::triggered, this, [this] { setupPrinter(); });
    // contracts on a plain sheet unless the fund prints on its pre-printed forms
    QAction* forms = file->addAction(QStringLiteral("Договоры на &бланке"));
    forms->setObjectName(QStringLiteral("CONTRACTFORMS"));
    forms->setCheckable(true);
    // Set before toggled is connected, so showing the current layout does not write it back as a
    // new choice.
    forms->setChecked(reports::contractLayout() == reports::ContractLayout::PrintedForm);
    forms->setStatusTip(
        fund::i18n::Tr::tr("Print the contracts on the fund's pre-printed forms instead of plain sheets"));
    connect(forms, &QAction::toggled, this, [](bool checked) {
        reports::setContractLayout(checked ? reports::ContractLayout::PrintedForm
                                           : reports::ContractLayout::PlainSheet);
    });
    file->addSeparator();
    addOfficeItems(file);
    file->addSeparator();
    QAction* exit = addItem(file, QStringLiteral("&Выход"), fund::i18n::Tr::tr("Exit this application"));
    exit->setObjectName(QStringLiteral("Item-3"));
    connect(exit, &QAction::triggered, this, [this] { close(); });

    struct Item {
        FrameItem item;
        const char* caption;
    };
    // Makes the items of one menu and files each action in m_items under its FrameItem, which is
    // how setWindowFactory() and action() find it.
    auto addWindowItems = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& i : items) {
            QAction* action = addItem(menu, QString::fromUtf8(i.caption), QString());
            action->setObjectName(QStringLiteral("Item%1").arg(static_cast<int>(i.item)));
            // Stays disabled until setWindowFactory() supplies something to open.
            action->setEnabled(false);
            // Copied because the slot runs long after the initializer list that i refers to has
            // gone.
            const FrameItem which = i.item;
            connect(action, &QAction::triggered, this, [this, which] { startWindow(which); });
            m_items[i.item] = action;
        }
    };
    QMenu* base = menuBar()->addMenu(QStringLiteral("&Базовые данные"));
    base->setObjectName(QStringLiteral("Menu-4"));
    addWindowItems(
        base,
        {{FrameItem::Kredit, "&Кредит"}, {FrameItem::Region, "&Районы"}, {FrameItem::Novoe, "&Новые дома"}});
    QMenu* current = menuBar()->addMenu(QStringLiteral("&Текущие данные"));
    current->setObjectName(QStringLiteral("Menu-8"));
    addWindowItems(current, {{FrameItem::Base, "&Ввод данных"},
                             {FrameItem::Podbor, "&Подбор цепочки"},
                             {FrameItem::Variants, "Подбор &нового жилья"},
                             {FrameItem::Chains, "&Цепочки"}});

    // who changed what; the window registers its items beside this one
    QMenu* journal = menuBar()->addMenu(QStringLiteral("&Журнал"));
    journal->setObjectName(QStringLiteral("Menu-16"));
    addWindowItems(journal, {{FrameItem::Journal, "Журнал &изменений"}});

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    m_windowMenu->setObjectName(QStringLiteral("Menu-12"));
    m_windowMenu->menuAction()->setStatusTip(fund::i18n::Tr::tr("Create and Arrange windows"));
    QAction* tile =
        addItem(m_windowMenu, QStringLiteral("&Часть"), fund::i18n::Tr::tr("Make all open windows visible"));
    tile->setObjectName(QStringLiteral("Item-13"));
    connect(tile, &QAction::triggered, this, [this] { tileWindows(); });
    QAction* cascade =
        addItem(m_windowMenu, QStringLiteral("&Каскад"), fund::i18n::Tr::tr("Stack all open windows"));
    cascade->setObjectName(QStringLiteral("Item-14"));
    connect(cascade, &QAction::triggered, this, [this] { cascadeWindows(); });
    QAction* arrange =
        addItem(m_windowMenu, QStringLiteral("&Выровнять"), fund::i18n::Tr::tr("Align all window icons"));
    arrange->setObjectName(QStringLiteral("Item-15"));
    connect(arrange, &QAction::triggered, this, [this] { arrangeIcons(); });
    // The list is rebuilt at each opening of the menu, so windows opened, closed or renamed in
    // between need no bookkeeping.
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { listOpenWindows(); });
}

void MainFrame::addOfficeItems(QMenu* file) {
    QAction* save = addItem(file, QStringLiteral("Сохранить список…"),
                            QStringLiteral("Сохранить список активного окна в файл .xlsx или .csv"));
    save->setObjectName(QStringLiteral("ItemSaveList"));
    connect(save, &QAction::triggered, this, [this] { saveActiveList(); });
    QAction* load = addItem(file, QStringLiteral("Загрузить клиентов…"),
                            QStringLiteral("Загрузить клиентов из файла .xlsx или .csv"));
    load->setObjectName(QStringLiteral("ItemImportClients"));
    connect(load, &QAction::triggered, this, [this] { office::ImportClientsFromMenu(this, m_directory); });
    file->addSeparator();
    QAction* backup = addItem(file, QStringLiteral("Резервная копия…"),
                              QStringLiteral("Скопировать файлы данных, не прерывая работу"));
    backup->setObjectName(QStringLiteral("ItemBackup"));
    connect(backup, &QAction::triggered, this, [this] { office::BackupFromMenu(this, m_directory); });
    QAction* restore = addItem(file, QStringLiteral("Восстановить…"),
                               QStringLiteral("Восстановить файлы данных из резервной копии"));
    restore->setObjectName(QStringLiteral("ItemRestore"));
    // The last argument says whether child windows are open; it is worked out at the click, not
    // when the menu is built.
    connect(restore, &QAction::triggered, this,
            [this] { office::RestoreFromMenu(this, m_directory, !m_mdi->subWindowList().isEmpty()); });
}

void MainFrame::saveActiveList() {
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    // One message serves both cases: no active window, and an active one for which saveListOf()
    // reports false.
    if (active == nullptr || !engines::saveListOf(active->widget())) {
        ui::messageService().show({"Сохранить список", ui::Icon::Exclamation, ui::Ok, ui::Ok,
                                   "Сделайте активным окно со списком, который нужно сохранить."});
    }
}

// The factory is stored before the item is enabled, so a click cannot come upon an item without
// one. Registering again replaces the factory. at() throws for an item that no menu holds.
void MainFrame::setWindowFactory(FrameItem item, WindowFactory factory) {
    m_factories[item] = std::move(factory);
    m_items.at(item)->setEnabled(true);
}

QAction* MainFrame::action(FrameItem item) const {
    return m_items.at(item);
}

// Opens one more child window for the item; nothing here looks for one already open. Returns null
// when no factory is registered or the factory makes no widget.
QMdiSubWindow* MainFrame::startWindow(FrameItem item) {
    const auto factory = m_factories.find(item);
    if (factory == m_factories.end()) {
        return nullptr;
    }
    // Each window gets a state of its own, on the same data directory, and the factory takes
    // ownership of it.
    QWidget* child = factory->second(std::make_unique<store::ThreadState>(m_directory));
    if (child == nullptr) {
        return nullptr;
    }
    // Measured before the child goes into the subwindow, whose layout may resize it.
    const QSize wanted = child->size().expandedTo(child->sizeHint());
    QMdiSubWindow* window = m_mdi->addSubWindow(child);
    // closing the window deletes it, and with it the child and its per-thread state
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Shown before the decoration is measured, because the difference between the outer and inner
    // size is needed as it is on screen.
    window->show();
    // the window opens at the size its child asks for, within the frame: the frame window
    // would otherwise start from the child's bare layout hint
    const QSize decoration = window->size() - child->size();
    window->resize(
        (wanted + decoration).boundedTo(m_mdi->viewport()->size()).expandedTo(window->minimumSizeHint()));
    // Comes after the resize, since the position depends on the final width and height.
    placeWithin(window);
    return window;
}

namespace {

// The larger of the explicit minimum and the layout's, each direction by itself: 200 by 150 and
// 260 by 100 give 260 by 150.
QSize smallestOf(const QMdiSubWindow* window) {
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

// The windows to arrange: those shown and not minimised, in the order they were opened.
QList<QMdiSubWindow*> arranged(const QMdiArea* mdi) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized()) {
            // Brought back to normal first, since the callers go on to set a geometry of their
            // own.
            if (w->isMaximized()) {
                w->showNormal();
            }
            windows.append(w);
        }
    }
    return windows;
}

} // namespace

// Moves the window so that as much of it as fits lies inside the frame, its title bar first.
void MainFrame::placeWithin(QMdiSubWindow* window) {
    const QSize area = m_mdi->viewport()->size();
    QRect g = window->geometry();
    // A window 500 wide at 700 in an area of 1000 moves to 500. One wider than the area gives a
    // negative limit, and the outer max puts it at 0, so its left and top edges stay in view.
    g.moveLeft(std::max(0, std::min(g.left(), area.width() - g.width())));
    g.moveTop(std::max(0, std::min(g.top(), area.height() - g.height())));
    window->setGeometry(g);
}

void MainFrame::cascadeWindows() {
    const QSize area = m_mdi->viewport()->size();
    // The offset leaves the title bar of each covered window visible: a font 16 high gives 24, and
    // 20 is the least.
    const int step = std::max(20, fontMetrics().height() + 8);
    QPoint at(0, 0);
    for (QMdiSubWindow* w : arranged(m_mdi)) {
        const QSize smallest = smallestOf(w);
        // Tested with the window's minimum, not its present size, because it may still be shrunk
        // to fit the space that is left.
        if (at.x() + smallest.width() > area.width() || at.y() + smallest.height() > area.height()) {
            at = QPoint(0, 0); // the next round starts at the corner again
        }
        // as large as the rest of the frame, never below the window's own minimum
        const QSize size = QSize(area.width() - at.x(), area.height() - at.y())
                               .boundedTo(w->size().expandedTo(area * 2 / 3))
                               .expandedTo(smallest);
        // In an area of 900 by 600 with a step of 24, the second window starts at 24, 24 with 876
        // by 576 left. If it is now 500 by 300 it gets 600 by 400, because the upper limit is
        // never under two thirds of the area.
        w->setGeometry(QRect(at, size));
        w->raise();
        at += QPoint(step, step);
    }
}

void MainFrame::tileWindows() {
    const QList<QMdiSubWindow*> windows = arranged(m_mdi);
    // With no windows the column count would be 0 and the row count a division by zero.
    if (windows.isEmpty()) {
        return;
    }
    const QSize area = m_mdi->viewport()->size();
    const int n = static_cast<int>(windows.size());
    // The smallest square grid that holds all the windows, less the rows it does not need. Five
    // windows give 3 columns and (5 + 3 - 1) / 3 = 2 rows; in an area of 900 by 600 each cell is
    // 300 by 300 and the fifth window lands at 300, 300.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int rows = (n + columns - 1) / columns;
    const QSize cell(area.width() / columns, area.height() / rows);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        // a window that cannot be as small as its cell keeps its minimum and overlaps
        w->setGeometry(QRect(QPoint((i % columns) * cell.width(), (i / columns) * cell.height()),
                             cell.expandedTo(smallestOf(w))));
        // A window that kept a larger minimum may reach past the edge from the last column or row;
        // this pulls it back.
        placeWithin(w);
    }
}

// May run many times for one exit. While dialogs are open each pass refuses the close, rejects
// some of them and schedules another close(); only a pass that finds none goes on to the child
// windows.
void MainFrame::closeEvent(QCloseEvent* event) {
    if (!ui::WindowModal::openDialogs().empty()) {
        // Refused even if the user agrees, because the dialogs cannot have ended yet; a later pass
        // does the closing.
        event->ignore();
        // The question is asked in the first pass only; m_closeAgreed carries the answer through
        // the ones that follow.
        if (!m_closeAgreed) {
            const ui::MessageOwnerScope owner(this);
            ui::MessageBoxDeclaration box;
            box.title = "Выход";
            box.icon = ui::Icon::Question;
            box.buttons = ui::Yes | ui::No;
            box.defaultButton = ui::No;
            box.text = "Открыты формы или вопросы программы. Закрыть их без сохранения и выйти?";
            if (ui::messageService().show(box) != ui::Yes) {
                return;
            }
            m_closeAgreed = true;
            m_closeTries = 0;
        }
        // a box waited for in a local loop ends first: the code that waits for it goes on,
        // and only then can the form under it end
        const std::vector<QDialog*> loops = ui::WindowModal::waitingLoops();
        if (!loops.empty()) {
            // One loop per pass: the others have to wait until the code behind this one has run
            // on.
            loops.front()->reject();
        } else {
            for (QDialog* dialog : ui::WindowModal::openDialogs()) {
                dialog->reject();
            }
        }
        // The first pass counts as 1, so the 101st gives up. Clearing the consent makes the next
        // attempt to exit ask again.
        if (++m_closeTries > 100) {
            m_closeAgreed = false; // something will not end: the program stays
            return;
        }
        // A zero timer goes through the event loop first, so the rejected dialogs can finish
        // before close() is tried again. Calling close() here would only find them still open.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // The consent is used up here, since a child window can still refuse and keep the program
    // running.
    m_closeAgreed = false;
    m_mdi->closeAllSubWindows();
    const QList<QMdiSubWindow*> left = m_mdi->subWindowList();
    // Visibility is what counts, not the length of the list: a closed window is deleted later and
    // may still be listed, while one that refused to close is still shown.
    if (std::any_of(left.begin(), left.end(), [](const QMdiSubWindow* w) { return w->isVisible(); })) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainFrame::setupPrinter() {
    report::OpenPrinterSetup(this);
}

// Lines the icons of minimised windows up along the bottom of the frame.
void MainFrame::arrangeIcons() {
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (w->isMinimized()) {
            // In an area 600 high, an icon 160 by 30 goes to y 570, and the next one starts at x
            // 160.
            w->move(x, bottom - w->height());
            x += w->width();
        }
    }
}

// The list of open child windows at the end of the window menu.
void MainFrame::listOpenWindows() {
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        // removeAction() only takes the action out of the menu, so it has to be deleted as well.
        a->deleteLater();
    }
    m_windowListActions.clear();
    const auto windows = m_mdi->subWindowList();
    if (windows.isEmpty()) {
        return;
    }
    // Kept in the same list as the window entries, so the next rebuild takes the separator away
    // with them.
    m_windowListActions.append(m_windowMenu->addSeparator());
    int n = 1;
    for (QMdiSubWindow* w : windows) {
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, m_mdi, [this, w] { m_mdi->setActiveSubWindow(w); });
        m_windowListActions.append(a);
    }
}

} // namespace fund::shell

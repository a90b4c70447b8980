#include "shell/MainFrame.h"

#include "platform/i18n/Tr.h"
#include "platform/report/PrinterSetup.h"
#include "reports/ReportDefinition.h"
#include "store/ThreadState.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace fund::shell {

MainFrame::MainFrame(std::filesystem::path workingDirectory, QWidget* parent)
    : QMainWindow(parent), m_directory(std::move(workingDirectory)), m_mdi(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(titleText());
    m_mdi->setObjectName(QStringLiteral("MDI"));
    setCentralWidget(m_mdi);
    buildMenus();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(1024, 720);
}

MainFrame::~MainFrame() = default;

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
    forms->setChecked(reports::contractLayout() == reports::ContractLayout::PrintedForm);
    forms->setStatusTip(
        fund::i18n::Tr::tr("Print the contracts on the fund's pre-printed forms instead of plain sheets"));
    connect(forms, &QAction::toggled, this, [](bool checked) {
        reports::setContractLayout(checked ? reports::ContractLayout::PrintedForm
                                           : reports::ContractLayout::PlainSheet);
    });
    file->addSeparator();
    QAction* exit = addItem(file, QStringLiteral("&Выход"), fund::i18n::Tr::tr("Exit this application"));
    exit->setObjectName(QStringLiteral("Item-3"));
    connect(exit, &QAction::triggered, this, [this] { close(); });

    struct Item {
        FrameItem item;
        const char* caption;
    };
    auto addWindowItems = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& i : items) {
            QAction* action = addItem(menu, QString::fromUtf8(i.caption), QString());
            action->setObjectName(QStringLiteral("Item%1").arg(static_cast<int>(i.item)));
            action->setEnabled(false);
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
                             {FrameItem::Variants, "Подбор &нового жилья"}});

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    m_windowMenu->setObjectName(QStringLiteral("Menu-12"));
    m_windowMenu->menuAction()->setStatusTip(fund::i18n::Tr::tr("Create and Arrange windows"));
    QAction* tile =
        addItem(m_windowMenu, QStringLiteral("&Часть"), fund::i18n::Tr::tr("Make all open windows visible"));
    tile->setObjectName(QStringLiteral("Item-13"));
    connect(tile, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    QAction* cascade =
        addItem(m_windowMenu, QStringLiteral("&Каскад"), fund::i18n::Tr::tr("Stack all open windows"));
    cascade->setObjectName(QStringLiteral("Item-14"));
    connect(cascade, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    QAction* arrange =
        addItem(m_windowMenu, QStringLiteral("&Выровнять"), fund::i18n::Tr::tr("Align all window icons"));
    arrange->setObjectName(QStringLiteral("Item-15"));
    connect(arrange, &QAction::triggered, this, [this] { arrangeIcons(); });
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { listOpenWindows(); });
}

void MainFrame::setWindowFactory(FrameItem item, WindowFactory factory) {
    m_factories[item] = std::move(factory);
    m_items.at(item)->setEnabled(true);
}

QAction* MainFrame::action(FrameItem item) const {
    return m_items.at(item);
}

QMdiSubWindow* MainFrame::startWindow(FrameItem item) {
    const auto factory = m_factories.find(item);
    if (factory == m_factories.end()) {
        return nullptr;
    }
    QWidget* child = factory->second(std::make_unique<store::ThreadState>(m_directory));
    if (child == nullptr) {
        return nullptr;
    }
    const QSize wanted = child->size().expandedTo(child->sizeHint());
    QMdiSubWindow* window = m_mdi->addSubWindow(child);
    // closing the window deletes it, and with it the child and its per-thread state
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // the window opens at the size its child asks for, within the frame: the frame window
    // would otherwise start from the child's bare layout hint
    const QSize decoration = window->size() - child->size();
    window->resize(
        (wanted + decoration).boundedTo(m_mdi->viewport()->size()).expandedTo(window->minimumSizeHint()));
    return window;
}

void MainFrame::setupPrinter() {
    report::ChoosePrinter(this);
}

// Lines the icons of minimised windows up along the bottom of the frame.
void MainFrame::arrangeIcons() {
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (w->isMinimized()) {
            w->move(x, bottom - w->height());
            x += w->width();
        }
    }
}

// The list of open child windows at the end of the window menu.
void MainFrame::listOpenWindows() {
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const auto windows = m_mdi->subWindowList();
    if (windows.isEmpty()) {
        return;
    }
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

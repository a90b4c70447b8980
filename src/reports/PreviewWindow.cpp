/*
 * Shows the pages of a finished report either as a grid of thumbnails or as one zoomed page in a
 * scroll area. Menu commands, buttons, bound fields, clicks and resizing all change a little
 * shared state, chiefly m_current, m_across, m_down and m_zoom, and then call showPages(), which
 * brings the canvas, labels and controls into line with it. The two views replace each other:
 * entering one destroys the widgets of the other. Page numbers count from 1, while the list of
 * page names counts from 0. Printing is left to the caller, but a PDF is written from here.
 */
#include "reports/PreviewWindow.h"

#include "platform/i18n/Tr.h"
#include "platform/report/PageOutput.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Icons.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/SpinField.h"
#include "platform/ui/WindowModal.h"
#include "reports/DisplayDialog.h"
#include "reports/JumpDialog.h"
#include "reports/PageImage.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace fund::reports {

namespace {

// The window's tool row of buttons and spins, in dialog units: what ShowThumbnails
// takes off the client height.
constexpr int toolRowUnits = 18;
constexpr int minimumWidthUnits = 315;
// Cells add their index to these bases to form object names. With the largest grid, 10 by 10,
// boxes run from 104 to 203 and images from 204 to 303, so the names never collide.
constexpr int boxNumber = 104;
constexpr int imageNumber = 204;
constexpr int zoomNumber = 102;

// One entry of the zoom choices. A factor of 0 means there is no fixed scale: the level is either
// the thumbnail grid or is computed from the width of the view.
struct ZoomLevel {
    const char* label;
    const char* caption;
    const char* popup;
    const char* status;
    double factor;
};

// The order must match PreviewWindow::Zoom, because its values are used as indexes here and menu
// positions are cast back to it. The texts are only marked for translation in this table and are
// translated where they are used.
const ZoomLevel zoomLevels[] = {
    {"ZOOMNOZOOM", FUND_TRANSLATE_NOOP("Fund", "No &Zoom"), FUND_TRANSLATE_NOOP("Fund", "No Zoom"),
     FUND_TRANSLATE_NOOP("Fund", "No Zoom"), 0},
    {"ZOOMPAGEWIDTH", FUND_TRANSLATE_NOOP("Fund", "Page &Width"), FUND_TRANSLATE_NOOP("Fund", "Page Width"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (Page Width)"), 0},
    {"ZOOM50", FUND_TRANSLATE_NOOP("Fund", "&50 Percent"), FUND_TRANSLATE_NOOP("Fund", "50%"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (50%)"), 0.5},
    {"ZOOM75", FUND_TRANSLATE_NOOP("Fund", "&75 Percent"), FUND_TRANSLATE_NOOP("Fund", "75%"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (75%)"), 0.75},
    {"ZOOM100", FUND_TRANSLATE_NOOP("Fund", "&100 Percent"), FUND_TRANSLATE_NOOP("Fund", "100%"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (100%)"), 1},
    {"ZOOM200", FUND_TRANSLATE_NOOP("Fund", "&200 Percent"), FUND_TRANSLATE_NOOP("Fund", "200%"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (200%)"), 2},
    {"ZOOM300", FUND_TRANSLATE_NOOP("Fund", "&300 Percent"), FUND_TRANSLATE_NOOP("Fund", "300%"),
     FUND_TRANSLATE_NOOP("Fund", "Zoom (300%)"), 3},
};

// A command of the File and View menus.
struct Command {
    const char* label;
    const char* caption;
    const char* status;
    // A pointer to a member function lets one loop in buildMenus() connect every command of both
    // tables.
    void (PreviewWindow::*run)();
};

const Command fileCommands[] = {
    {"PRINT", FUND_TRANSLATE_NOOP("Fund", "&Print"), FUND_TRANSLATE_NOOP("Fund", "Print the report"),
     &PreviewWindow::print},
    {"SAVEPDF", FUND_TRANSLATE_NOOP("Fund", "&Save as PDF…"),
     FUND_TRANSLATE_NOOP("Fund", "Save the report as a PDF file without printing it"), &PreviewWindow::saveAsPdf},
    {"EXIT", FUND_TRANSLATE_NOOP("Fund", "E&xit"), FUND_TRANSLATE_NOOP("Fund", "Exit without printing the report"),
     &PreviewWindow::exitPreview},
};

// Next and Previous come first: they get the page keys.
const Command viewCommands[] = {
    {"NEXT", FUND_TRANSLATE_NOOP("Fund", "&Next Page(s)"),
     FUND_TRANSLATE_NOOP("Fund", "View the next page or pages of the report"), &PreviewWindow::nextPages},
    {"PREVIOUS", FUND_TRANSLATE_NOOP("Fund", "&Previous Page(s)"),
     FUND_TRANSLATE_NOOP("Fund", "View the previous page or pages of the report"), &PreviewWindow::previousPages},
    {"JUMP", FUND_TRANSLATE_NOOP("Fund", "&Jump to a page"),
     FUND_TRANSLATE_NOOP("Fund", "Jump to a specific page of the report"), &PreviewWindow::jumpToPage},
    {"CHANGEDISPLAY", FUND_TRANSLATE_NOOP("Fund", "&Change Display"),
     FUND_TRANSLATE_NOOP("Fund", "Change the number of pages displayed"), &PreviewWindow::changeDisplay},
};

const ZoomLevel& levelOf(PreviewWindow::Zoom zoom) {
    return zoomLevels[static_cast<int>(zoom)];
}

// Ties a field to a member of the window in both directions. Only a reference is kept, so the
// integer must outlive the field's use of the binding.
ui::ValueBinding intBinding(int& value) {
    ui::ValueBinding binding;
    binding.read = [&value] { return picture::Value(numbers::Decimal(value)); };
    binding.write = [&value](const picture::Value& v) {
        value = static_cast<int>(std::get<numbers::Decimal>(v).unitsAt(0));
        return std::string();
    };
    return binding;
}

} // namespace

// Builds the widgets first, then works out the page size, and only then lets showPages() run. The
// tool row and labels must exist by that point because showing pages writes to them.
PreviewWindow::PreviewWindow(const report::PreviewQueue& queue, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PREVIEW:WINDOW"));
    setWindowTitle(fund::i18n::Tr::tr("Report Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Only the image names are taken from the queue; the pages themselves are looked up when they
    // are shown.
    for (const report::PreviewEntry& entry : queue) {
        m_names.push_back(entry.PRINTPREVIEWIMAGE);
    }
    m_pageCount = static_cast<int>(m_names.size());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    layout->addWidget(buildToolRow());
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("PREVIEW:PAGES"));
    m_canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_canvas, 1);
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(true);
    m_pageLabel = new QLabel(m_status);
    m_pageLabel->setObjectName(QStringLiteral("STATUS:2"));
    m_zoomLabel = new QLabel(m_status);
    m_zoomLabel->setObjectName(QStringLiteral("STATUS:3"));
    m_status->addPermanentWidget(m_pageLabel);
    m_status->addPermanentWidget(m_zoomLabel);
    layout->addWidget(m_status);

    const ui::DialogUnits du(font());
    setMinimumWidth(du.toPixelsX(minimumWidthUnits));
    QSize initial = du.toPixels(QSize(420, 300));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        initial = initial.boundedTo(screen->availableSize());
    }
    // The first size is cut to the screen, but the minimum width wins over that cut on a very
    // narrow screen.
    resize(initial.expandedTo(QSize(du.toPixelsX(minimumWidthUnits), 0)));

    // every page is taken to have the size of the first
    m_pageSize = m_names.empty() ? QSize(794, 1123) : PageImage::naturalSize(m_names.front());
    // A first page that cannot be found gives no usable width, and the width is a divisor here and
    // again in the page width zoom.
    if (m_pageSize.width() <= 0) {
        m_pageSize = QSize(794, 1123);
    }
    m_aspect = static_cast<double>(m_pageSize.height()) / m_pageSize.width();

    // With one page or none there is nowhere to go, so the paging controls and the View menu are
    // switched off. Zooming, printing and saving stay available.
    if (m_pageCount <= 1) {
        m_pageSpin->setEnabled(false);
        m_acrossSpin->setEnabled(false);
        m_downSpin->setEnabled(false);
        m_viewMenu->setEnabled(false);
        m_viewMenu->menuAction()->setEnabled(false);
    } else {
        // Replaces the 1 to 10 range that the field got in buildToolRow().
        m_pageSpin->setRange(1, m_pageCount);
        const QString message = fund::i18n::Tr::tr("Enter a page number from 1 to %1").arg(m_pageCount);
        m_pageSpin->setStatusTip(message);
        m_pageSpin->setToolTip(message);
    }
    // Until this is set, showPages() returns at once, so a call during construction cannot use a
    // half-built window.
    m_started = true;
    showPages();
}

PreviewWindow::~PreviewWindow() = default;

// Needs the window's layout to exist already, since the menu bar is hung on it. It also fills
// m_zoomActions, which redisplayControls() indexes by zoom level.
void PreviewWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);

    // Returns the actions in table order, which is how the paging actions are found below.
    const auto addCommands = [this](QMenu* menu, std::span<const Command> commands) {
        std::vector<QAction*> actions;
        for (const Command& command : commands) {
            QAction* action = menu->addAction(fund::i18n::Tr::tr(command.caption));
            action->setObjectName(QString::fromUtf8(command.label));
            action->setStatusTip(fund::i18n::Tr::tr(command.status));
            // The member pointer is copied into the handler because the command variable ends with
            // each turn of the loop.
            connect(action, &QAction::triggered, this, [this, run = command.run] { (this->*run)(); });
            actions.push_back(action);
        }
        return actions;
    };
    QMenu* file = bar->addMenu(fund::i18n::Tr::tr("&File"));
    file->setObjectName(QStringLiteral("FILEMENU"));
    addCommands(file, fileCommands);

    m_viewMenu = bar->addMenu(fund::i18n::Tr::tr("&View"));
    m_viewMenu->setObjectName(QStringLiteral("VIEWMENU"));
    const std::vector<QAction*> view = addCommands(m_viewMenu, viewCommands);
    // These positions rely on Next and Previous being the first two entries of viewCommands.
    m_next = view[0];
    m_previous = view[1];
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    for (QAction* paging : {m_next, m_previous}) {
        // the shortcut works while the window has the action, menu or not
        paging->setShortcutContext(Qt::WindowShortcut);
        addAction(paging);
    }

    QMenu* zoom = bar->addMenu(fund::i18n::Tr::tr("&Zoom"));
    zoom->setObjectName(QStringLiteral("ZOOMMENU"));
    auto* group = new QActionGroup(this);
    // Checking one level unchecks the former one, so redisplayControls() only has to check the
    // current level.
    group->setExclusive(true);
    for (int i = 0; i < static_cast<int>(std::size(zoomLevels)); ++i) {
        QAction* item = zoom->addAction(fund::i18n::Tr::tr(zoomLevels[i].caption));
        item->setObjectName(QString::fromUtf8(zoomLevels[i].label));
        item->setCheckable(true);
        group->addAction(item);
        // The index is captured by value, as the loop variable is gone when the action fires.
        connect(item, &QAction::triggered, this, [this, i] { chooseZoom(static_cast<Zoom>(i)); });
        m_zoomActions.push_back(item);
    }
}

// Creates the buttons and the three bound fields, which work directly on m_current, m_across and
// m_down. The row has a fixed height, so the canvas below takes all the extra space when the
// window grows.
QWidget* PreviewWindow::buildToolRow() {
    const ui::DialogUnits du(font());
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("PREVIEW:TOOLS"));
    row->setFixedHeight(du.toPixelsY(toolRowUnits));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(du.toPixelsX(2), 0, du.toPixelsX(2), 0);
    layout->setSpacing(du.toPixelsX(3));

    auto button = [&](const char* label, QStyle::StandardPixmap icon, const char* tip) {
        auto* b = new QToolButton(row);
        b->setObjectName(QString::fromUtf8(label));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(fund::i18n::Tr::tr(tip));
        b->setStatusTip(fund::i18n::Tr::tr(tip));
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    QToolButton* print =
        button("PRINTBUTTON", QStyle::SP_DialogSaveButton, FUND_TRANSLATE_NOOP("Fund", "Print this report"));
    // The printer icon replaces the standard one that the helper has just set.
    print->setIcon(ui::printerIcon());
    print->setText(fund::i18n::Tr::tr("Print"));
    connect(print, &QToolButton::clicked, this, [this] { this->print(); });
    QToolButton* exit = button("EXITBUTTON", QStyle::SP_DialogCloseButton,
                               FUND_TRANSLATE_NOOP("Fund", "Exit without printing the report"));
    connect(exit, &QToolButton::clicked, this, [this] { exitPreview(); });
    m_zoomButton = button("ZOOMBUTTON", QStyle::SP_FileDialogContentsView,
                          FUND_TRANSLATE_NOOP("Fund", "Zoom in on a page of the report"));
    connect(m_zoomButton, &QToolButton::clicked, this, [this] { zoomPopup(); });

    auto spin = [&](const char* caption, const char* label, int& value, const char* tip) {
        auto* text = new QLabel(fund::i18n::Tr::tr(caption), row);
        auto* s = new ui::SpinField(QString::fromUtf8(label), row);
        s->setRange(1, 10);
        s->setSingleStep(1);
        s->bind(intBinding(value));
        // The page field passes no tip here; the constructor gives it one that names the page
        // count, if there is more than one page.
        if (tip != nullptr) {
            s->setToolTip(fund::i18n::Tr::tr(tip));
            s->setStatusTip(fund::i18n::Tr::tr(tip));
        }
        text->setBuddy(s);
        layout->addSpacing(du.toPixelsX(4));
        layout->addWidget(text);
        layout->addWidget(s);
        return s;
    };
    m_pageSpin = spin(FUND_TRANSLATE_NOOP("Fund", "&Page:"), "CURRENTPAGE", m_current, nullptr);
    m_pageSpin->setMinimumWidth(du.toPixelsX(36));
    m_acrossSpin = spin(FUND_TRANSLATE_NOOP("Fund", "&Across:"), "PAGESACROSS", m_across,
                        FUND_TRANSLATE_NOOP("Fund", "Select the number of thumbnails in a row"));
    m_downSpin = spin(FUND_TRANSLATE_NOOP("Fund", "&Down:"), "PAGESDOWN", m_down,
                      FUND_TRANSLATE_NOOP("Fund", "Select the number of thumbnails in a column"));
    layout->addStretch(1);

    // The handler takes no value from the field, because the field is bound to m_current.
    connect(m_pageSpin, &ui::SpinField::accepted, this, [this] { showPages(); });
    // Changing the grid also leaves any zoom, so that the new grid is seen at once.
    const auto gridChanged = [this] {
        m_zoom = Zoom::NoZoom;
        showPages();
    };
    connect(m_acrossSpin, &ui::SpinField::accepted, this, gridChanged);
    connect(m_downSpin, &ui::SpinField::accepted, this, gridChanged);
    return row;
}

QString PreviewWindow::pageText() const {
    return m_pageLabel->text();
}
QString PreviewWindow::zoomText() const {
    return m_zoomLabel->text();
}

void PreviewWindow::setPageText(const QString& text) {
    m_pageLabel->setText(text);
}

// The one route from state to display: callers change the members first and then call this. It may
// run as often as needed, since existing widgets are reused where they still fit.
void PreviewWindow::showPages() {
    if (!m_started) {
        return;
    }
    if (m_zoom == Zoom::NoZoom) {
        showThumbnails();
    } else {
        destroyThumbnails();
        // The scroll area is kept while zoomed, so going to another page or level only reloads and
        // resizes its image.
        if (m_zoomArea == nullptr) {
            m_zoomArea = new QScrollArea(m_canvas);
            m_zoomArea->setObjectName(QString::number(zoomNumber));
            m_zoomArea->setBackgroundRole(QPalette::Base);
            m_zoomArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            m_zoomArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_zoomImage = new PageImage(QStringLiteral("ZOOMIMAGE"), m_zoomArea);
            // A click on the zoomed page returns to the grid. That destroys the image during its
            // own click, which works because destroyControl() puts off the deletion.
            m_zoomImage->clicked = [this] {
                m_zoom = Zoom::NoZoom;
                showPages();
            };
            m_zoomArea->setWidget(m_zoomImage);
            m_zoomArea->show();
        }
        showZoomedPage();
        m_builtAcross = 0;
        m_builtDown = 0;
    }
    // Runs last so that the fields and the zoom menu show the state just displayed, including a
    // page number changed by a command.
    redisplayControls();
}

void PreviewWindow::showThumbnails() {
    destroyZoom();
    // Widgets are rebuilt only when the grid's shape changes. Paging and resizing keep them and
    // just place and fill them again.
    if (m_across != m_builtAcross || m_down != m_builtDown) {
        destroyThumbnails();
        const int cells = m_across * m_down;
        for (int k = 0; k < cells; ++k) {
            auto* box = new QFrame(m_canvas);
            box->setObjectName(QString::number(boxNumber + k));
            box->setFrameShape(QFrame::Box);
            box->setLineWidth(1);
            box->setAutoFillBackground(true);
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, Qt::white);
            palette.setColor(QPalette::WindowText, Qt::black);
            box->setPalette(palette);
            auto* image = new PageImage(QString::number(imageNumber + k), m_canvas);
            // Cells are reported from 1, so the first thumbnail passes 1 while its index is 0.
            image->clicked = [this, k] { clickThumbnail(k + 1); };
            m_boxes.push_back(box);
            m_images.push_back(image);
        }
        m_builtAcross = m_across;
        m_builtDown = m_down;
    }
    layOutThumbnails();
    fillThumbnails();
    m_zoomLabel->setText(fund::i18n::Tr::tr("No Zoom"));
}

// Gives all cells one size, the largest with the page's proportions that fits the grid into the
// canvas. There must be m_across times m_down widgets by now, which showThumbnails() sees to.
void PreviewWindow::layOutThumbnails() {
    const ui::DialogUnits du(font());
    const int w = static_cast<int>(du.fromPixelsX(m_canvas->width()));
    const int h = static_cast<int>(du.fromPixelsY(m_canvas->height())) + toolRowUnits;
    // The margin takes 1 unit at each edge and 3 between cells. With 419 units and 3 across, 8 go
    // to gaps and each cell may be 137 wide. The lower bound of 1 keeps a tiny canvas from giving
    // a zero divisor or a negative size.
    const int cellWidth = std::max(1, (w - (3 * m_across - 1)) / m_across);
    const int cellHeight = std::max(1, (h - toolRowUnits - (3 * m_down - 1)) / m_down);
    // the page's proportions in dialog units, whose x and y differ
    const double aspect = m_aspect * du.pixelsPerUnitX() / du.pixelsPerUnitY();
    int width = cellWidth;
    int height = cellHeight;
    // A page slimmer than the cell fills its height and gives up width: a 137 by 100 cell with a
    // ratio of 1.3 yields 76 by 100. Otherwise the width is filled and the height follows.
    if (aspect > static_cast<double>(cellHeight) / cellWidth) {
        width = static_cast<int>(cellHeight / aspect);
    } else {
        height = static_cast<int>(cellWidth * aspect);
    }
    int k = 0;
    for (int row = 0; row < m_down; ++row) {
        for (int column = 0; column < m_across; ++column, ++k) {
            const QRect cell =
                du.toPixels(QRect(1 + column * (width + 3), 1 + row * (height + 3), width, height));
            m_boxes[static_cast<std::size_t>(k)]->setGeometry(cell);
            m_images[static_cast<std::size_t>(k)]->setGeometry(cell);
        }
    }
}

// Puts consecutive pages into the cells from m_current on and hides the cells past the end. With 6
// pages, 4 cells and page 5 first, two cells are filled, the text says pages 5-6 of 6, and Next is
// disabled because 5 + 4 is beyond 6.
void PreviewWindow::fillThumbnails() {
    const int shown = cellsShown();
    for (int k = 1; k <= shown; ++k) {
        const int page = m_current + k - 1;
        QWidget* box = m_boxes[static_cast<std::size_t>(k - 1)];
        PageImage* image = m_images[static_cast<std::size_t>(k - 1)];
        if (page <= m_pageCount) {
            image->load(m_names[static_cast<std::size_t>(page - 1)]);
            box->show();
            image->show();
            // Box and image are siblings with the same geometry, so the image must lie on top; its
            // one pixel margin leaves the frame visible.
            image->raise();
        } else {
            box->hide();
            image->hide();
        }
    }
    // With a single page the constructor has already disabled the menu, so the actions are left
    // alone.
    if (m_pageCount > 1) {
        m_previous->setEnabled(m_current != 1);
        m_next->setEnabled(m_current + shown <= m_pageCount);
    }
    // One page is named alone, either because there is one cell or because the last page is the
    // first one shown.
    if (shown == 1 || m_current == m_pageCount) {
        setPageText(fund::i18n::Tr::tr("Page %1 of %2").arg(m_current).arg(m_pageCount));
    } else {
        const int last = std::min(m_current + shown - 1, m_pageCount);
        setPageText(fund::i18n::Tr::tr("Pages %1-%2 of %3").arg(m_current).arg(last).arg(m_pageCount));
    }
}

// Expects the scroll area and image made by showPages(). It sizes the area to the canvas on every
// call, so it also serves resizing.
void PreviewWindow::showZoomedPage() {
    const ZoomLevel& level = levelOf(m_zoom);
    m_zoomArea->setGeometry(m_canvas->rect());
    double factor = level.factor;
    if (m_zoom == Zoom::PageWidth) {
        const int frame = 2 * m_zoomArea->frameWidth();
        const int scrollBar =
            m_zoomArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_zoomArea);
        // The vertical scroll bar is always on, so its width can be taken off beforehand. An area
        // 600 wide with a 1 pixel frame and a 16 pixel bar leaves 582, which is a factor of about
        // 0.73 for a page 794 wide.
        const int viewportWidth = std::max(1, m_zoomArea->width() - frame - scrollBar);
        factor = static_cast<double>(viewportWidth) / m_pageSize.width();
        // The page was just fitted to this width, so there is nothing to scroll sideways.
        m_zoomArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        m_zoomArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    m_zoomLabel->setText(fund::i18n::Tr::tr(level.status));
    m_zoomImage->load(m_names[static_cast<std::size_t>(m_current - 1)]);
    // The size comes from the first page, so a page of another format is also shown at these
    // dimensions.
    m_zoomImage->setFixedSize(static_cast<int>(m_pageSize.width() * factor),
                              static_cast<int>(m_pageSize.height() * factor));
    if (m_pageCount > 1) {
        m_previous->setEnabled(m_current != 1);
        m_next->setEnabled(m_current != m_pageCount);
    }
    setPageText(fund::i18n::Tr::tr("Page %1 of %2").arg(m_current).arg(m_pageCount));
}

namespace {

// A control may be destroyed from its own click: it leaves the window at once and is
// deleted once its event is over.
void destroyControl(QWidget* control) {
    control->hide();
    // With no parent left to own it, the control is freed by deleteLater() alone. Its children go
    // with it.
    control->setParent(nullptr);
    control->deleteLater();
}

} // namespace

// Clearing the built counts as well makes the next showThumbnails() build a new grid even if its
// shape is unchanged.
void PreviewWindow::destroyThumbnails() {
    for (QWidget* box : m_boxes) {
        destroyControl(box);
    }
    for (PageImage* image : m_images) {
        destroyControl(image);
    }
    m_boxes.clear();
    m_images.clear();
    m_builtAcross = 0;
    m_builtDown = 0;
}

// The image belongs to the scroll area and goes with it, so its pointer is only cleared. The null
// area tells showPages() to create both again.
void PreviewWindow::destroyZoom() {
    if (m_zoomArea != nullptr) {
        destroyControl(m_zoomArea);
    }
    m_zoomArea = nullptr;
    m_zoomImage = nullptr;
}

// Checking an action from code does not emit triggered, so this cannot loop back through
// chooseZoom().
void PreviewWindow::redisplayControls() {
    m_zoomActions[static_cast<std::size_t>(m_zoom)]->setChecked(true);
    m_pageSpin->redisplay();
    m_acrossSpin->redisplay();
    m_downSpin->redisplay();
}

// Prints nothing itself: it records the request in m_print and closes as accepted, whereas
// exitPreview() closes as rejected.
void PreviewWindow::print() {
    m_print = true;
    accept();
}

void PreviewWindow::exitPreview() {
    reject();
}

// The grid moves by a full set of cells and stays put if that would pass the end. With 10 pages
// and 4 cells it goes 1, 5, 9 and stops. Zoomed, it moves one page at a time.
void PreviewWindow::nextPages() {
    if (m_zoom == Zoom::NoZoom) {
        if (m_current + cellsShown() <= m_pageCount) {
            m_current += cellsShown();
        }
    } else if (m_current < m_pageCount) {
        ++m_current;
    }
    showPages();
}

void PreviewWindow::previousPages() {
    if (m_zoom == Zoom::NoZoom) {
        // Stops at page 1 when fewer pages than cells lie before the current one, so going back
        // from page 3 with 4 cells shows page 1 first.
        m_current = std::max(1, m_current - cellsShown());
    } else if (m_current > 1) {
        --m_current;
    }
    showPages();
}

// The chosen page becomes the first thumbnail in the grid, or the page shown when zoomed.
// Cancelling leaves m_current as it was.
void PreviewWindow::jumpToPage() {
    JumpDialog dialog(m_current, m_pageCount, this);
    if (ui::WindowModal::exec(dialog, this) == QDialog::Accepted) {
        m_current = std::clamp(dialog.page(), 1, m_pageCount);
    }
    showPages();
}

// The result is ignored because the dialog writes into m_across and m_down directly. A zoom stays
// on, and the new grid then appears once the zoom is left.
void PreviewWindow::changeDisplay() {
    DisplayDialog dialog(m_across, m_down, this);
    ui::WindowModal::exec(dialog, this);
    showPages();
}

void PreviewWindow::chooseZoom(Zoom zoom) {
    m_zoom = zoom;
    showPages();
}

// Describes the menu as one string, with entries parted by bars, a plus before the current level
// and a minus before the others. With no zoom active it begins +No Zoom|-|-Page Width, where the
// lone minus is an entry without text.
void PreviewWindow::zoomPopup() {
    std::string text;
    for (int i = 0; i < static_cast<int>(std::size(zoomLevels)); ++i) {
        if (i > 0) {
            text += "|";
        }
        text += (static_cast<int>(m_zoom) == i ? "+" : "-");
        text += fund::text::Tr::tr(zoomLevels[i].popup);
        if (i == 0) {
            text += "|-";
        }
    }
    const int chosen =
        ui::PopupMenu::choose(text, m_zoomButton->mapToGlobal(QPoint(0, m_zoomButton->height())), this);
    // Entries count from 1 and the lone minus must not be counted: the 50% entry has to come back
    // as 3 to become index 2. A number outside the table leaves the zoom unchanged.
    if (chosen >= 1 && chosen <= static_cast<int>(std::size(zoomLevels))) {
        chooseZoom(static_cast<Zoom>(chosen - 1));
    }
}

// The clicked page becomes the current one: with page 5 first, cell 3 opens page 7. Leaving the
// zoom later starts the grid at the page then current, not at the old first page.
void PreviewWindow::clickThumbnail(int cell) {
    m_current += cell - 1;
    m_zoom = Zoom::PageWidth;
    showPages();
}

// Passes every page of the report, whatever page or zoom is on display.
bool PreviewWindow::writePdf(const QString& path) const {
    return report::writePdf(path, m_names, m_title);
}

// Leaves the preview open whatever happens. Cancelling does nothing, and only a failed write is
// reported, in the status bar.
void PreviewWindow::saveAsPdf() {
    QFileDialog dialog(this, fund::i18n::Tr::tr("Save the Report as PDF"));
    dialog.setObjectName(QStringLiteral("SAVEPDFDIALOG"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(fund::i18n::Tr::tr("PDF files (*.pdf)"));
    // Added by the dialog when the typed name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (ui::WindowModal::exec(dialog, this) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    if (!writePdf(path)) {
        m_status->showMessage(fund::i18n::Tr::tr("The PDF file could not be written: ") + path);
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // the canvas gets its new size from the layout before it is shown again
    if (layout() != nullptr) {
        layout()->activate();
    }
    // The grid's shape has not changed, so resizing moves and scales the existing thumbnails, or
    // refits the zoomed page, without rebuilding anything.
    showPages();
}

} // namespace fund::reports

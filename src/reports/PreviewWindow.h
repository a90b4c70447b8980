#pragma once

// "Report Preview": the finished pages as a grid of thumbnails (up to 10 x 10) or one
// page at a zoom, moved through page by page. It never prints itself: it only tells
// whether Print was chosen. "Save as PDF..." writes all pages to a file the user names.

#include "platform/report/PreviewQueue.h"

#include <QDialog>
#include <QSize>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace fund::ui {
class SpinField;
}

namespace fund::reports {

class PageImage;

class PreviewWindow final : public QDialog {
    Q_OBJECT

public:
    enum class Zoom { NoZoom, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

    explicit PreviewWindow(const report::PreviewQueue& queue, QWidget* parent = nullptr);
    ~PreviewWindow() override;
    Q_DISABLE_COPY_MOVE(PreviewWindow)

    bool printChosen() const { return m_print; }
    int currentPage() const { return m_current; }
    int pageCount() const { return m_pageCount; }
    int pagesAcross() const { return m_across; }
    int pagesDown() const { return m_down; }
    Zoom zoom() const { return m_zoom; }
    QString pageText() const;
    QString zoomText() const;
    // The thumbnails (pairs of frame box and image) existing now; empty in zoom mode.
    int thumbnailCount() const { return static_cast<int>(m_images.size()); }
    const std::vector<std::string>& pageNames() const { return m_names; }

    // The commands of the menus and buttons.
    void print();
    void exitPreview();
    void nextPages();
    void previousPages();
    void jumpToPage();
    void changeDisplay();
    void chooseZoom(Zoom zoom);
    void zoomPopup();
    void saveAsPdf();
    // Writes every page into `path`; false when it could not be written.
    bool writePdf(const QString& path) const;
    // The title a saved PDF carries.
    void setDocumentTitle(const QString& title) { m_title = title; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    QWidget* buildToolRow();
    void showPages();
    void showThumbnails();
    void layOutThumbnails();
    void fillThumbnails();
    void showZoomedPage();
    void destroyThumbnails();
    void destroyZoom();
    void redisplayControls();
    void setPageText(const QString& text);
    void clickThumbnail(int cell);
    int cellsShown() const { return static_cast<int>(m_images.size()); }

    std::vector<std::string> m_names;
    QString m_title;
    int m_current = 1;
    int m_pageCount = 0;
    int m_across = 1;
    int m_down = 1;
    Zoom m_zoom = Zoom::NoZoom;
    QSize m_pageSize; // natural size of the first page
    double m_aspect = 1.0;
    int m_builtAcross = 0;
    int m_builtDown = 0;
    bool m_print = false;
    bool m_started = false;

    QMenu* m_viewMenu = nullptr;
    QAction* m_next = nullptr;
    QAction* m_previous = nullptr;
    std::vector<QAction*> m_zoomActions;
    ui::SpinField* m_pageSpin = nullptr;
    ui::SpinField* m_acrossSpin = nullptr;
    ui::SpinField* m_downSpin = nullptr;
    QToolButton* m_zoomButton = nullptr;
    QWidget* m_canvas = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    std::vector<QWidget*> m_boxes;
    std::vector<PageImage*> m_images;
    QScrollArea* m_zoomArea = nullptr;
    PageImage* m_zoomImage = nullptr;
};

} // namespace fund::reports

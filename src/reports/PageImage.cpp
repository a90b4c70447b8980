/*
 * Draws one stored page, found by name, into whatever size the control has been given, and passes
 * left clicks to a callback set by the owner. load() picks the page and asks for a repaint;
 * paintEvent() does the drawing.
 */
#include "reports/PageImage.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PageStore.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace fund::reports {

namespace {
constexpr double screenPixelsPerMm = 96.0 / 25.4;
}

PageImage::PageImage(const QString& label, QWidget* parent) : QWidget(parent) {
    setObjectName(label);
    setCursor(Qt::PointingHandCursor); // the zoom cursor
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

PageImage::~PageImage() = default;

void PageImage::load(const std::string& name) {
    // A name that found no page is looked up again on the next call, since m_page is still null.
    if (name == m_name && m_page) {
        return;
    }
    m_name = name;
    m_page = report::findPage(name);
    update();
}

// A sheet of 210 by 297 mm gives 794 by 1123 pixels. An unknown page gives an invalid size, which
// callers must check before dividing by it.
QSize PageImage::naturalSize(const std::string& name) {
    const auto page = report::findPage(name);
    if (!page) {
        return {};
    }
    return {static_cast<int>(std::lround(page->extentWidth() * screenPixelsPerMm)),
            static_cast<int>(std::lround(page->extentHeight() * screenPixelsPerMm))};
}

void PageImage::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // one pixel is left for the frame box the thumbnails sit on
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inner, Qt::white);
    if (m_page) {
        report::paintPage(painter, *m_page, QRectF(inner));
    }
}

void PageImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && clicked) {
        // the handler may destroy this control: call a copy
        const auto handler = clicked;
        handler();
        // Nothing of this object may be touched after the handler, so the base class is not
        // called.
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace fund::reports

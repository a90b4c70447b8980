/*
 * Resolves page names to stored pages and paints them one per sheet on a paged device. writePdf
 * derives the paper from the first page, sets up a PDF writer and hands it to paintPages, which
 * looks the names up again, opens a painter and steps through the sheets.
 */
#include "platform/report/PageOutput.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PageStore.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace fund::report {

namespace {

// All or nothing: one unknown name empties the result, which callers take as failure, as they do
// an empty list of names. The shared pointers keep the pages alive while they are painted.
std::vector<std::shared_ptr<const Page>> lookUp(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<const Page>> pages;
    for (const std::string& name : names) {
        auto page = findPage(name);
        if (!page) {
            return {};
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

QPageLayout::Orientation qtOrientation(const Page& page) {
    return page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Paints on a device that has begun, with its page layout already set for the pages.
bool paintAll(QPainter& painter, QPagedPaintDevice& device,
              const std::vector<std::shared_ptr<const Page>>& pages) {
    // Read once, so every page is fitted to the same sheet.
    const QPageLayout layout = device.pageLayout();
    const int resolution = device.logicalDpiX();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The device already stands on its first sheet, so three pages need two newPage calls.
        if (i > 0 && !device.newPage()) {
            return false;
        }
        // positions are measured from the sheet's corner, not from the printable area's
        const QRectF sheet(full.left() - paint.left(), full.top() - paint.top(), full.width(), full.height());
        // With 5 mm margins at 300 dpi the printable area starts about 59 pixels in, so the sheet
        // begins near -59; with zero margins it begins at 0.
        paintPage(painter, *pages[i], sheet);
    }
    return true;
}

} // namespace

bool paintPages(QPagedPaintDevice& device, const std::vector<std::string>& names) {
    const auto pages = lookUp(names);
    if (pages.empty()) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const bool ok = paintAll(painter, device, pages);
    painter.end();
    return ok;
}

QString documentCreator() {
    return QStringLiteral("Жилищный фонд (housingfund)");
}

bool writePdf(const QString& path, const std::vector<std::string>& names, const QString& title) {
    const auto pages = lookUp(names);
    // Checked before the writer exists, so an unknown name leaves the path untouched.
    if (pages.empty()) {
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(300);
    const Page& first = *pages.front();
    const bool landscape = first.orientation == Orientation::Landscape;
    // The paper size is given upright: a 297x210 landscape sheet becomes 210x297 here, and the
    // layout's orientation turns it back.
    const QSizeF paper =
        landscape ? QSizeF(first.sheetHeight, first.sheetWidth) : QSizeF(first.sheetWidth, first.sheetHeight);
    const QPageSize size(QPageSize::id(paper, QPageSize::Millimeter, QPageSize::FuzzyMatch));
    // Must be set before paintPages, which takes sheet size and margins from the device.
    writer.setPageLayout(QPageLayout(size, qtOrientation(first), QMarginsF(0, 0, 0, 0)));
    writer.setCreator(documentCreator());
    writer.setTitle(title);
    return paintPages(writer, names);
}

} // namespace fund::report

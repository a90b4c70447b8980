#pragma once

// One run of a report layout: detail bands printed from the current record buffers flow
// into the body area, a page header and footer frame every page, each finished page is
// stored as a page image and named in the attached preview queue. Closing discards the
// stored pages, after printing them when the print flag is set.

#include "platform/expr/Scope.h"
#include "platform/picture/Picture.h"
#include "platform/report/Page.h"
#include "platform/report/PreviewQueue.h"
#include "platform/report/ReportLayout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fund::report {

class Report {
public:
    // Fields name values of `scope` ("BAS:NUM"); a name it does not bind, or a picture
    // that does not compile, is a fault of the layout and throws std::invalid_argument.
    Report(ReportLayout layout, const expr::Scope& scope);
    ~Report(); // discards the pages not yet closed
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportLayout& layout() const { return m_layout; }

    // Every page finished from now on is also named in `queue`.
    void attach(PreviewQueue& queue);
    // One detail band with the values as they are now; a detail that no longer fits the
    // body area starts a new page.
    void printDetail();
    // Finishes the current page, if one is started.
    void endPage();

    // Sends the named pages to paper; false when that failed.
    using Printer = std::function<bool(const std::vector<std::string>& names)>;

    void setPrint(bool print) { m_print = print; }
    bool print() const { return m_print; }
    // Sends the stored pages to `printer` if the print flag is set, then discards them.
    // Returns false when printing failed.
    bool close(const Printer& printer = {});

    // Pages started so far, the current one included: the page counter.
    int pageNumber() const { return m_pageNumber; }
    const std::vector<std::string>& pageNames() const { return m_pageNames; }

private:
    struct Compiled {
        const Control* control = nullptr;
        std::optional<picture::Picture> picture;
        expr::Scope::Getter getter;
        std::string literal;          // a paragraph's piece of constant text
        std::vector<Compiled> pieces; // a paragraph's literals and fields, in order
        // the control's font in the current page's table, once looked up on that page
        mutable int fontPage = 0;
        mutable std::uint16_t font = 0;
    };

    std::vector<Compiled> compile(const Band& band, const expr::Scope& scope) const;
    void startPage();
    void finishPage();
    // Draws the band at (x, y); returns how much its paragraphs made it grow.
    double draw(const std::vector<Compiled>& band, double x, double y);
    void drawParagraph(const Compiled& c, PageItem item, double& height);
    Compiled compileField(const Control& control, const std::string& name, const std::string& picture,
                          const expr::Scope& scope) const;
    void discard();
    std::uint16_t fontOf(const Compiled& c);

    ReportLayout m_layout;
    std::vector<Compiled> m_header;
    std::vector<Compiled> m_detail;
    std::vector<Compiled> m_footer;
    PreviewQueue* m_queue = nullptr;
    std::optional<Page> m_page;
    bool m_pageHasDetail = false;
    double m_cursor = 0; // top of the next detail on the current page
    int m_pageNumber = 0;
    bool m_print = false;
    std::vector<std::string> m_pageNames;
    std::size_t m_itemsOfLastPage = 0;
};

} // namespace fund::report

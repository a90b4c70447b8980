/*
 * Turns one report layout and the values current at each call into stored page images. The
 * constructor binds each field to its getter and picture once, so drawing a band only calls
 * getters and formats. printDetail opens a page when needed, which draws the header, and moves a
 * cursor down the body; finishing a page draws the footer, stores the page and records its name.
 * An unfinished page has no name yet, so endPage must run before close, or that last page is
 * dropped instead of printed. Page number, cursor and open page are shared by all the drawing
 * methods.
 */
#include "platform/report/Report.h"

#include "platform/report/PageStore.h"
#include "platform/report/Paragraph.h"
#include "platform/text/Cp1251.h"

#include <stdexcept>

namespace fund::report {

namespace {

picture::Value pictureValue(const expr::Value& value) {
    if (value.isText()) {
        return text::fromCp1251(text::trimRight(value.text()));
    }
    return value.number();
}

// The value as the picture shows it, into `out`. Text through a text picture, the most of
// a list's fields, goes straight in: converted once, cut in place.
void formatValue(const picture::Picture& picture, const expr::Value& value, std::string& out) {
    if (value.isText() && picture.kind() == picture::Kind::String) {
        text::fromCp1251(text::trimRight(value.text()), out);
        picture.cutToWidth(out);
        return;
    }
    out = picture.format(pictureValue(value));
}

bool isBlank(const std::string& text) {
    // True for an empty string too; only spaces count as blank.
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

Report::Report(ReportLayout layout, const expr::Scope& scope) : m_layout(std::move(layout)) {
    // Compiled controls point into m_layout, so they are built after the layout has moved into its
    // final place, and its bands must not change afterwards. The class cannot be copied, which
    // keeps those pointers from ending up in another object.
    m_header = compile(m_layout.header, scope);
    m_detail = compile(m_layout.detail, scope);
    m_footer = compile(m_layout.footer, scope);
}

Report::~Report() {
    discard();
}

Report::Compiled Report::compileField(const Control& control, const std::string& name,
                                      const std::string& pictureText, const expr::Scope& scope) const {
    Compiled c;
    c.control = &control;
    c.picture = picture::Picture::compile(pictureText);
    if (!c.picture) {
        throw std::invalid_argument("report " + m_layout.name + ": unknown picture " + pictureText);
    }
    // The counter's value comes from m_pageNumber when drawn, so it has no name to look up and its
    // getter stays empty.
    if (control.kind != ControlKind::PageCounter) {
        const expr::Scope::Getter* getter = scope.find(name);
        if (getter == nullptr) {
            throw std::invalid_argument("report " + m_layout.name + ": unknown field " + name);
        }
        c.getter = *getter;
    }
    return c;
}

std::vector<Report::Compiled> Report::compile(const Band& band, const expr::Scope& scope) const {
    std::vector<Compiled> compiled;
    for (const Control& control : band.controls) {
        Compiled c;
        c.control = &control;
        if (control.kind == ControlKind::Field || control.kind == ControlKind::PageCounter) {
            c = compileField(control, control.text, control.picture, scope);
        } else if (control.kind == ControlKind::Paragraph) {
            for (ParagraphPiece& piece : parseParagraph(control.text)) {
                if (piece.field) {
                    c.pieces.push_back(compileField(control, piece.text, piece.picture, scope));
                } else {
                    // A literal piece is left without a picture; that is how drawParagraph tells
                    // it from a field.
                    Compiled literal;
                    literal.control = &control;
                    literal.literal = std::move(piece.text);
                    c.pieces.push_back(std::move(literal));
                }
            }
        }
        compiled.push_back(std::move(c));
    }
    return compiled;
}

void Report::attach(PreviewQueue& queue) {
    m_queue = &queue;
}

void Report::printDetail() {
    if (!m_page) {
        // The small tolerance absorbs rounding in the summed heights. With a body from 30 to 270
        // and a detail 5 high, the 48th detail ends at 270 and still fits; the 49th would end at
        // 275 and opens a new page.
        startPage();
    } else if (m_pageHasDetail && m_cursor + m_layout.detail.rect.height > m_layout.body.bottom() + 1e-9) {
        finishPage();
        startPage();
    }
    m_cursor += m_layout.detail.rect.height + draw(m_detail, m_layout.body.x, m_cursor);
    m_pageHasDetail = true;
}

void Report::endPage() {
    if (m_page) {
        finishPage();
    }
}

void Report::startPage() {
    // Counted before the header is drawn, since both the page counter and the font lookup in
    // fontOf use the number of the page being drawn.
    ++m_pageNumber;
    m_page.emplace();
    m_page->orientation = m_layout.orientation;
    m_page->sheetWidth = m_layout.sheetWidth();
    m_page->sheetHeight = m_layout.sheetHeight();
    m_page->items.reserve(m_itemsOfLastPage); // pages of a list are alike
    m_pageHasDetail = false;
    m_cursor = m_layout.body.y;
    draw(m_header, m_layout.header.rect.x, m_layout.header.rect.y);
}

void Report::finishPage() {
    // The footer has to be drawn before storePage packs the page, as nothing can be added to it
    // afterwards.
    draw(m_footer, m_layout.footer.rect.x, m_layout.footer.rect.y);
    m_itemsOfLastPage = m_page->items.size();
    std::string name = storePage(*m_page);
    m_page.reset();
    if (m_queue != nullptr) {
        // The queue gets a copy first, because the name is moved into m_pageNames just below.
        m_queue->push_back({name});
    }
    m_pageNames.push_back(std::move(name));
}

double Report::draw(const std::vector<Compiled>& band, double x, double y) {
    // paragraphs that grew: their bottom in the band and how much they grew
    std::vector<std::pair<double, double>> grown;
    // Sums the growth of the paragraphs already drawn that end at or above `top`. If one at 10, 5
    // high, needs 12, it grew by 7: a later control at 15 moves to 22, while one at 12 lies beside
    // it and stays.
    const auto shiftAt = [&grown](double top) {
        double shift = 0;
        for (const auto& [bottom, extra] : grown) {
            shift += top >= bottom - 1e-9 ? extra : 0;
        }
        return shift;
    };
    double growth = 0;
    for (const Compiled& c : band) {
        const Control& control = *c.control;
        PageItem item;
        item.x = static_cast<float>(x + control.rect.x);
        item.y = static_cast<float>(y + control.rect.y + shiftAt(control.rect.y));
        item.width = static_cast<float>(control.rect.width);
        item.height = static_cast<float>(control.rect.height);
        switch (control.kind) {
        case ControlKind::Line:
            item.kind = ItemKind::Line;
            break;
        case ControlKind::Box:
            item.kind = ItemKind::Box;
            break;
        case ControlKind::Paragraph: {
            double height = 0;
            drawParagraph(c, item, height);
            if (height > control.rect.height) {
                grown.emplace_back(control.rect.bottom(), height - control.rect.height);
                growth += height - control.rect.height;
            }
            // The paragraph has added its own items, one a line, so the shared push_back after the
            // switch must be skipped.
            continue;
        }
        case ControlKind::Text:
        case ControlKind::Field:
        case ControlKind::PageCounter: {
            item.kind = ItemKind::Text;
            if (control.kind == ControlKind::Text) {
                item.text = control.text;
            } else if (control.kind == ControlKind::Field) {
                formatValue(*c.picture, c.getter(), item.text);
            } else {
                item.text = c.picture->format(numbers::Decimal(m_pageNumber));
            }
            // a blank value draws nothing: zero amounts and missing dates print blank
            if (isBlank(item.text)) {
                continue;
            }
            if (item.height == 0) {
                item.height = static_cast<float>(
                    naturalTextHeight(control.font ? *control.font : m_layout.defaultFont));
            }
            item.font = fontOf(c);
            item.centred = control.centred;
            break;
        }
        }
        m_page->items.push_back(std::move(item));
    }
    return growth;
}

// The paragraph's text with its fields' values (without their padding), one text item a
// line; `height` is what its lines take.
void Report::drawParagraph(const Compiled& c, PageItem item, double& height) {
    const Control& control = *c.control;
    std::string text;
    bool anyValue = false;
    for (const Compiled& piece : c.pieces) {
        if (piece.picture) {
            std::string value;
            formatValue(*piece.picture, piece.getter(), value);
            const std::size_t first = value.find_first_not_of(' ');
            anyValue = anyValue || first != std::string::npos;
            text += first == std::string::npos ? std::string()
                                               : value.substr(first, value.find_last_not_of(' ') - first + 1);
        } else {
            text += piece.literal;
        }
    }
    // A paragraph with no fields at all also counts as having no value, so its whenBlank text, if
    // set, replaces it.
    if (!anyValue && !control.whenBlank.empty()) {
        text = control.whenBlank;
    }
    const Font& font = control.font ? *control.font : m_layout.defaultFont;
    const double lineHeight = naturalTextHeight(font);
    item.kind = ItemKind::Text;
    item.font = fontOf(c);
    item.centred = control.centred;
    item.height = static_cast<float>(lineHeight);
    const float top = item.y;
    int row = 0;
    for (std::string& line : wrapLines(text, charactersPerLine(control.rect.width, font))) {
        if (!isBlank(line)) {
            PageItem one = item;
            one.y = top + static_cast<float>(row * lineHeight);
            one.text = std::move(line);
            m_page->items.push_back(std::move(one));
        }
        ++row;
    }
    height = row * lineHeight;
}

// Each page has its own table of fonts; a control looks its font up once a page.
std::uint16_t Report::fontOf(const Compiled& c) {
    // Page numbers start at 1 and are never reset, so the initial fontPage of 0 forces a first
    // lookup and an index from an earlier page is never reused.
    if (c.fontPage != m_pageNumber) {
        const Control& control = *c.control;
        c.font = m_page->fontIndex(control.font ? *control.font : m_layout.defaultFont);
        c.fontPage = m_pageNumber;
    }
    return c.font;
}

bool Report::close(const Printer& printer) {
    bool printed = true;
    if (m_print && !m_pageNames.empty() && printer) {
        printed = printer(m_pageNames);
    }
    // Pages go whether or not printing succeeded, so a failed print cannot be repeated from them.
    // Names already put in the preview queue stay there, but findPage returns nullptr for them
    // from here on.
    discard();
    return printed;
}

void Report::discard() {
    m_page.reset();
    for (const std::string& name : m_pageNames) {
        discardPage(name);
    }
    // Clearing the names makes a second call harmless, as when the destructor runs after close.
    m_pageNames.clear();
}

} // namespace fund::report

#include "platform/report/Report.h"

#include "platform/report/PageStore.h"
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

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

Report::Report(ReportLayout layout, const expr::Scope& scope) : m_layout(std::move(layout)) {
    m_header = compile(m_layout.header, scope);
    m_detail = compile(m_layout.detail, scope);
    m_footer = compile(m_layout.footer, scope);
}

Report::~Report() {
    discard();
}

std::vector<Report::Compiled> Report::compile(const Band& band, const expr::Scope& scope) const {
    std::vector<Compiled> compiled;
    for (const Control& control : band.controls) {
        Compiled c;
        c.control = &control;
        if (control.kind == ControlKind::Field || control.kind == ControlKind::PageCounter) {
            c.picture = picture::Picture::compile(control.picture);
            if (!c.picture) {
                throw std::invalid_argument("report " + m_layout.name + ": unknown picture " +
                                            control.picture);
            }
        }
        if (control.kind == ControlKind::Field) {
            const expr::Scope::Getter* getter = scope.find(control.text);
            if (getter == nullptr) {
                throw std::invalid_argument("report " + m_layout.name + ": unknown field " + control.text);
            }
            c.getter = *getter;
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
        startPage();
    } else if (m_pageHasDetail && m_cursor + m_layout.detail.rect.height > m_layout.body.bottom() + 1e-9) {
        finishPage();
        startPage();
    }
    draw(m_detail, m_layout.body.x, m_cursor);
    m_cursor += m_layout.detail.rect.height;
    m_pageHasDetail = true;
}

void Report::endPage() {
    if (m_page) {
        finishPage();
    }
}

void Report::startPage() {
    ++m_pageNumber;
    m_page.emplace();
    m_page->orientation = m_layout.orientation;
    m_page->sheetWidth = m_layout.sheetWidth();
    m_page->sheetHeight = m_layout.sheetHeight();
    m_pageHasDetail = false;
    m_cursor = m_layout.body.y;
    draw(m_header, m_layout.header.rect.x, m_layout.header.rect.y);
}

void Report::finishPage() {
    draw(m_footer, m_layout.footer.rect.x, m_layout.footer.rect.y);
    std::string name = storePage(std::move(*m_page));
    m_page.reset();
    if (m_queue != nullptr) {
        m_queue->push_back({name});
    }
    m_pageNames.push_back(std::move(name));
}

void Report::draw(const std::vector<Compiled>& band, double x, double y) {
    for (const Compiled& c : band) {
        const Control& control = *c.control;
        PageItem item;
        item.x = static_cast<float>(x + control.rect.x);
        item.y = static_cast<float>(y + control.rect.y);
        item.width = static_cast<float>(control.rect.width);
        item.height = static_cast<float>(control.rect.height);
        switch (control.kind) {
        case ControlKind::Line:
            item.kind = ItemKind::Line;
            break;
        case ControlKind::Box:
            item.kind = ItemKind::Box;
            break;
        case ControlKind::Text:
        case ControlKind::Field:
        case ControlKind::PageCounter: {
            item.kind = ItemKind::Text;
            if (control.kind == ControlKind::Text) {
                item.text = control.text;
            } else if (control.kind == ControlKind::Field) {
                item.text = c.picture->format(pictureValue(c.getter()));
            } else {
                item.text = c.picture->format(numbers::Decimal(m_pageNumber));
            }
            // a blank value draws nothing: zero amounts and missing dates print blank
            if (isBlank(item.text)) {
                continue;
            }
            const Font& font = control.font ? *control.font : m_layout.defaultFont;
            if (item.height == 0) {
                item.height = static_cast<float>(naturalTextHeight(font));
            }
            item.font = m_page->fontIndex(font);
            item.centred = control.centred;
            break;
        }
        }
        m_page->items.push_back(std::move(item));
    }
}

bool Report::close(const Printer& printer) {
    bool printed = true;
    if (m_print && !m_pageNames.empty() && printer) {
        printed = printer(m_pageNames);
    }
    discard();
    return printed;
}

void Report::discard() {
    m_page.reset();
    for (const std::string& name : m_pageNames) {
        discardPage(name);
    }
    m_pageNames.clear();
}

} // namespace fund::report

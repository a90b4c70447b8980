#pragma once

// The image control of the preview: shows a stored page image by name, scaled to the
// control, and reports a left click.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace fund::report {
struct Page;
}

namespace fund::reports {

class PageImage final : public QWidget {
    Q_OBJECT

public:
    PageImage(const QString& label, QWidget* parent);
    ~PageImage() override;
    Q_DISABLE_COPY_MOVE(PageImage)

    // Loads the named page; an unknown name shows an empty sheet.
    void load(const std::string& name);
    const std::string& pageName() const { return m_name; }

    // The page's natural size in screen pixels (its sheet at 96 pixels an inch).
    static QSize naturalSize(const std::string& name);

    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::string m_name;
    std::shared_ptr<const report::Page> m_page;
};

} // namespace fund::reports

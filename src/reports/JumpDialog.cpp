/*
 * Asks for one page number in a fixed-size dialog and hands it back through page() once the dialog
 * has closed. The constructor receives the page to start from and the highest page allowed, and
 * the spin field itself holds the answer.
 */
#include "reports/JumpDialog.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/SpinField.h"

#include <QLabel>
#include <QPushButton>

namespace fund::reports {

JumpDialog::JumpDialog(int page, int pageCount, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JUMPWINDOW"));
    setWindowTitle(fund::i18n::Tr::tr("Jump to a Report Page"));
    const ui::DialogUnits du(font());

    auto* label = new QLabel(fund::i18n::Tr::tr("&Page:"), this);
    label->setGeometry(du.toPixels(QRect(4, 7, 24, 10)));
    m_page = new ui::SpinField(QStringLiteral("JUMPPAGE"), this);
    // The range goes in before the value, so the start page is judged against 1 to pageCount and
    // not against the range the field came with.
    m_page->setRange(1, pageCount);
    m_page->setSingleStep(1);
    m_page->setValue(page);
    m_page->setToolTip(fund::i18n::Tr::tr("Select a page of the report"));
    m_page->setGeometry(du.toPixels(QRect(30, 6, 40, 13)));
    // The buddy makes the mnemonic in the label move the focus to the field.
    label->setBuddy(m_page);

    auto* ok = new QPushButton(fund::i18n::Tr::tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKBUTTON"));
    ok->setToolTip(fund::i18n::Tr::tr("Jump to the selected page"));
    ok->setDefault(true);
    ok->setGeometry(du.toPixels(QRect(76, 5, 45, 15)));
    auto* cancel = new QPushButton(fund::i18n::Tr::tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCELBUTTON"));
    cancel->setToolTip(fund::i18n::Tr::tr("Cancel this selection"));
    cancel->setGeometry(du.toPixels(QRect(128, 5, 45, 15)));
    connect(ok, &QPushButton::clicked, this, [this] {
        // a number still being typed counts as entered
        m_page->interpretText();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(du.toPixels(QSize(181, 26)));
}

JumpDialog::~JumpDialog() = default;

// Reads the live field, so the dialog must still exist. After Cancel it still returns whatever the
// field shows; check the result code first.
int JumpDialog::page() const {
    return m_page->value();
}

} // namespace fund::reports

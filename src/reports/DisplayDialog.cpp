/*
 * Builds a small fixed-size form whose two spin fields are bound by reference to the caller's
 * integers. An edit therefore travels from the field through its binding into the caller's
 * variable, and nothing is read back from the dialog afterwards. The OK button only settles
 * unfinished typing and closes.
 */
#include "reports/DisplayDialog.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/SpinField.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace fund::reports {

namespace {

// The binding keeps a reference to value, so the integer must live at least as long as the
// returned field. The parent owns the field. Both grid directions are held to 1 to 10.
ui::SpinField* gridSpin(const QString& label, int& value, QWidget* parent) {
    auto* spin = new ui::SpinField(label, parent);
    spin->setRange(1, 10);
    spin->setSingleStep(1);
    ui::ValueBinding binding;
    binding.read = [&value] { return picture::Value(numbers::Decimal(value)); };
    binding.write = [&value](const picture::Value& v) {
        value = static_cast<int>(std::get<numbers::Decimal>(v).unitsAt(0));
        return std::string();
    };
    spin->bind(std::move(binding));
    return spin;
}

} // namespace

DisplayDialog::DisplayDialog(int& across, int& down, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SELECTWINDOW"));
    setWindowTitle(fund::i18n::Tr::tr("Change the Report Display"));
    // Positions below are dialog units turned into pixels for this font, so the form grows with
    // the font although it has no layout.
    const ui::DialogUnits du(font());

    auto* group = new QGroupBox(fund::i18n::Tr::tr("Pages Displayed"), this);
    group->setGeometry(du.toPixels(QRect(6, 4, 129, 36)));
    auto* acrossLabel = new QLabel(fund::i18n::Tr::tr("Across"), group);
    acrossLabel->setGeometry(du.toPixels(QRect(6, 14, 26, 10)));
    auto* acrossSpin = gridSpin(QStringLiteral("INPUT:PAGESACROSS"), across, group);
    acrossSpin->setGeometry(du.toPixels(QRect(32, 13, 26, 13)));
    auto* downLabel = new QLabel(fund::i18n::Tr::tr("Down"), group);
    downLabel->setGeometry(du.toPixels(QRect(68, 14, 24, 10)));
    auto* downSpin = gridSpin(QStringLiteral("INPUT:PAGESDOWN"), down, group);
    downSpin->setGeometry(du.toPixels(QRect(94, 13, 26, 13)));

    auto* ok = new QPushButton(fund::i18n::Tr::tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKBUTTON"));
    ok->setDefault(true);
    ok->setGeometry(du.toPixels(QRect(46, 45, 50, 15)));
    // Text still being typed in either field is interpreted before the dialog closes, so it is not
    // lost.
    connect(ok, &QPushButton::clicked, this, [this, acrossSpin, downSpin] {
        acrossSpin->interpretText();
        downSpin->interpretText();
        accept();
    });

    setFixedSize(du.toPixels(QSize(141, 64)));
}

DisplayDialog::~DisplayDialog() = default;

} // namespace fund::reports

/*
 * Builds the progress dialog at a fixed size, centred on the primary screen, and redraws it on
 * request. The constructor lays out a bar, two labels and a button in dialog units scaled from the
 * dialog's font. showPercent() then moves the bar and the percent text together, while the caption
 * text and the reaction to Cancel are left to the owner through the accessors.
 */
#include "reports/ProgressWindow.h"

#include "platform/i18n/Tr.h"
#include "platform/picture/Picture.h"
#include "platform/ui/DialogUnits.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace fund::reports {

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PROGRESS"));
    setWindowTitle(fund::i18n::Tr::tr("Progress..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const ui::DialogUnits du(font());

    m_thermometer = new QProgressBar(this);
    m_thermometer->setObjectName(QStringLiteral("PROGRESS:THERMOMETER"));
    m_thermometer->setRange(0, 100);
    m_thermometer->setValue(0);
    m_thermometer->setTextVisible(false);
    m_thermometer->setGeometry(du.toPixels(QRect(15, 15, 111, 12)));

    m_userString = new QLabel(this);
    m_userString->setObjectName(QStringLiteral("PROGRESS:USERSTRING"));
    m_userString->setAlignment(Qt::AlignCenter);
    m_userString->setGeometry(du.toPixels(QRect(0, 3, 141, 10)));

    m_percentText = new QLabel(this);
    m_percentText->setObjectName(QStringLiteral("PROGRESS:PCTTEXT"));
    m_percentText->setAlignment(Qt::AlignCenter);
    m_percentText->setGeometry(du.toPixels(QRect(0, 30, 141, 10)));
    m_percentText->setText(fund::i18n::Tr::tr("0% Completed"));

    m_cancel = new QPushButton(fund::i18n::Tr::tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("PROGRESS:CANCEL"));
    // Keeps Enter from pressing Cancel: a push button in a QDialog is auto-default unless told
    // otherwise.
    m_cancel->setAutoDefault(false);
    m_cancel->setGeometry(du.toPixels(QRect(45, 42, 50, 15)));

    setFixedSize(du.toPixels(QSize(142, 59)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::showPercent(int percent) {
    static const auto picture = picture::Picture::compile("@N3");
    // Keep percent within 0 to 100: QProgressBar ignores a value outside its range, but the text
    // below would still change.
    m_thermometer->setValue(percent);
    m_percentText->setText(QString::fromUtf8(picture->format(numbers::Decimal(percent))) +
                           fund::i18n::Tr::tr("% Completed"));
    ++m_redraws;
    // update() would wait for the event loop, which a busy reading loop may not reach.
    repaint();
}

} // namespace fund::reports

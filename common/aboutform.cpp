// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/aboutform.h"

#include "common/translatelanguage.h"
#include "ui_aboutform.h"

#include <QDesktopServices>
#include <QEvent>

// openUrl is a member so the link action can be replaced; by default it hands the URL to the
// desktop.
TaboutForm::TaboutForm(QWidget* parent, bool linkActive)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(new Ui::aboutForm),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }), m_linkActive(linkActive)
{
    ui->setupUi(this);
    TL = new TTranslateLanguage(this);
    ui->TeleLabel->setText(versionText());
    ui->LicenseLabel->setText(QStringLiteral("License " RINGSUITE_LICENSE));
    // The size is fixed at what the loaded form gives.
    setFixedSize(size());
    // The link starts in its idle look: silver, not underlined.
    setLinkLook(false);
    // The event filters are installed only when the link is active; otherwise the label stays
    // plain text.
    if (m_linkActive) {
        ui->HttpLabel->setCursor(Qt::PointingHandCursor);
        ui->HttpLabel->installEventFilter(this);
        ui->Panel1->installEventFilter(this);
    }
}

QString TaboutForm::versionText()
{
    return QStringLiteral("V" RINGSUITE_VERSION);
}

TaboutForm::~TaboutForm()
{
    delete ui;
}

void TaboutForm::setLinkLook(bool hot)
{
    QFont f = ui->HttpLabel->font();
    f.setUnderline(hot);
    ui->HttpLabel->setFont(f);
    ui->HttpLabel->setStyleSheet(hot ? QStringLiteral("color: yellow;") : QStringLiteral("color: silver;"));
}

bool TaboutForm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering or moving over the label lights it; a release opens the label's own text as the URL
    // and consumes the event.
    if (watched == ui->HttpLabel) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            setLinkLook(true);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            setLinkLook(false);
            openUrl(QUrl(ui->HttpLabel->text()));
            return true;
        }
    } else if (watched == ui->Panel1 &&
               (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        setLinkLook(false);
    }
    return QDialog::eventFilter(watched, event);
}

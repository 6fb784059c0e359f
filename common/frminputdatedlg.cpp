// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/frminputdatedlg.h"

#include "common/translatelanguage.h"
#include "ui_frminputdatedlg.h"

#include <QLocale>
#include <QScreen>

TfrmInputDateDlg::TfrmInputDateDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(new Ui::frmInputDateDlg)
{
    ui->setupUi(this);
    TL = new TTranslateLanguage(this, QStringLiteral("tabvio"));
    // Fixes the dialog at the size its form gives it, so the user cannot resize it.
    setFixedSize(size());
    // The picker shows dates in the current locale's long format.
    ui->DateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
}

TfrmInputDateDlg::~TfrmInputDateDlg()
{
    delete ui;
}

void TfrmInputDateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the dialog's own screen each time it is shown; with no screen it stays where it
    // is.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QDate PickDate(const QString& caption, QWidget* parent)
{
    TfrmInputDateDlg dlg(parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.ui->DateTimePicker1->setDate(QDate::currentDate());
    dlg.ui->CancelBtn->hide();
    // With Cancel hidden, OK moves to the horizontal middle; for example, a 300-wide dialog and an
    // 80-wide button give x = 110.
    dlg.ui->OkBtn->move((dlg.width() - dlg.ui->OkBtn->width()) / 2, dlg.ui->OkBtn->y());
    dlg.exec();
    // exec's result is ignored, so Esc and the close box also return the date in the picker.
    return dlg.ui->DateTimePicker1->date();
}

bool InputDate(QDate& date, const QString& caption, QWidget* parent)
{
    TfrmInputDateDlg dlg(parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.ui->DateTimePicker1->setDate(date);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    date = dlg.ui->DateTimePicker1->date();
    return true;
}

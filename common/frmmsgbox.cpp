// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/frmmsgbox.h"

#include "common/translatelanguage.h"
#include "ui_frmmsgbox.h"

#include <QCoreApplication>

TfrmMsgBox::TfrmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(new Ui::frmMsgBox)
{
    ui->setupUi(this);
    TL = new TTranslateLanguage(this);
    setFixedSize(size());
    Timer1.setObjectName(QStringLiteral("Timer1"));
    // Each 100 ms tick adds 10 to the bar, and ShowCountdownBox sets its maximum to seconds × 100.
    // For example, 5 seconds gives a maximum of 500, which is reached after 50 ticks, or 5
    // seconds.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMsgBox::Timer1Timer);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmMsgBox::~TfrmMsgBox()
{
    delete ui;
}

void TfrmMsgBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The bar restarts from zero on every show. A maximum of zero means there is no countdown: the
    // bar is hidden and the timer stays stopped.
    if (ui->ProgressBar1->maximum() > 0) {
        ui->ProgressBar1->setValue(0);
        ui->ProgressBar1->show();
        Timer1.start();
    } else {
        ui->ProgressBar1->hide();
        Timer1.stop();
    }
}

void TfrmMsgBox::Timer1Timer()
{
    QCoreApplication::processEvents();
    if (!isVisible())
        return;  // answered while the events ran
    // qMin keeps the bar from going past its maximum when that maximum is not a multiple of 10.
    ui->ProgressBar1->setValue(qMin(ui->ProgressBar1->value() + 10, ui->ProgressBar1->maximum()));
    if (ui->ProgressBar1->value() >= ui->ProgressBar1->maximum()) {
        ui->ProgressBar1->repaint();
        Timer1.stop();
        // A full bar closes the box, and exec returns DefaultResult.
        done(DefaultResult);
    }
}

void TfrmMsgBox::reject()
{
    // Returns mrCancel (2) rather than QDialog::Rejected (0), so callers see only 1, 2 or
    // DefaultResult.
    done(mrCancel);
}

int ShowCountdownBox(const QString& caption, const QString& message, int seconds, int result, QWidget* parent)
{
    TfrmMsgBox box(parent);
    box.setWindowTitle(caption);
    box.ui->StaticText1->setText(message);
    // A zero maximum would make the bar busy; the box hides it then.
    box.ui->ProgressBar1->setRange(0, seconds > 0 ? qMin(seconds, 1000000) * 100 : 0);
    box.DefaultResult = result;
    return box.exec();
}

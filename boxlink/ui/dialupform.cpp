// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/dialupform.h"

#include "boxlink/dialline.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ui_dialupform.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

// These name the ini section and keys where SavePositionClick stores the window position and
// showEvent reads it back.
const std::string kSection = "Dialup";
const std::string kTopKey = "Dialup_TOP";
const std::string kLeftKey = "Dialup_left";
// Each dial sets the track bar to this value, and Timer2 lowers it by one per second until the
// window closes.
constexpr int kCountdownSeconds = 30;

}  // namespace

TdialupForm::TdialupForm(boxlink::DialLine& line, QWidget* parent, PhrasePicker pickPhrase)
    : QDialog(parent), ui(new Ui::dialupForm), m_line(line), m_pickPhrase(std::move(pickPhrase))
{
    ui->setupUi(this);
    // The panel stretches across the status bar. setStatus writes to it and statusText reads it
    // back.
    m_panel = new QLabel(ui->StatusBar1);
    m_panel->setMinimumWidth(50);
    m_panel->setContentsMargins(4, 0, 4, 0);
    ui->StatusBar1->addWidget(m_panel, 1);
    TL = new TTranslateLanguage(this);

    QPalette skyBlue = palette();
    skyBlue.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // clSkyBlue
    setPalette(skyBlue);
    setAutoFillBackground(true);
    // The status bar keeps the plain face of the desktop, as status bars do.
    QPalette face = ui->StatusBar1->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    ui->StatusBar1->setPalette(face);
    ui->StatusBar1->setAutoFillBackground(true);
    alignTickLabels();
    // The count-down bar says what it counts and where it stands.
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TdialupForm::showCountdown);
    // valueChanged fires only on later changes, so the label is filled once by hand here.
    showCountdown(ui->TrackBar1->value());
    // As wide as designed, or wider when a translation needs it; no taller than the contents.
    resize(std::max(width(), sizeHint().width()), sizeHint().height());

    Timer1.setObjectName(QStringLiteral("Timer1"));
    // Timer1 retries the dial every 500 ms while the line has no dial tone. Timer2 drives the
    // one-second count-down.
    Timer1.setInterval(500);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TdialupForm::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TdialupForm::Timer2Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TdialupForm::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TdialupForm::Button2Click);
    // The buttons are no dialog defaults, so Enter in the edit dials once.
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TdialupForm::Button1Click);
    connect(ui->miSavePosition, &QAction::triggered, this, &TdialupForm::SavePositionClick);
    connect(ui->miAddPhrase, &QAction::triggered, this, &TdialupForm::AddPhraseClick);
    // Without a picker the phrase item stays disabled. AddPhraseClick checks for the picker as
    // well.
    ui->miAddPhrase->setEnabled(static_cast<bool>(m_pickPhrase));
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(this, pos); });
    connect(ui->Edit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(ui->Edit1, pos); });
}

TdialupForm::~TdialupForm()
{
    delete ui;
}

void TdialupForm::Button1Click()
{
    // Stopping the count-down first means a redial restarts it from kCountdownSeconds rather than
    // carrying on.
    Timer2.stop();
    const QString number = ui->Edit1->text().trimmed();
    // A blank number does nothing and leaves m_number from the previous dial.
    if (number.isEmpty())
        return;
    m_number = number;
    // A nonzero line check starts Timer1. Its tick calls Button1Click again, and this repeats
    // every 500 ms until the check returns 0 or a cancel is pending.
    if (m_line.CheckLine() != 0) {
        setStatus(TL->GetText(QStringLiteral("Handup_Dial"), QStringLiteral("没有拨号音！请摘机")));
        Timer1.start();
        return;
    }
    setStatus(TL->GetText(QStringLiteral("Dialing"), QStringLiteral("正在拨号......")));
    repaint();              // the dial blocks for seconds; show the status first
    m_line.Dial(m_number);  // a refused dial counts down like a good one
    // Setting the value also fires showCountdown through the valueChanged connection.
    ui->TrackBar1->setValue(kCountdownSeconds);
    Timer2.start();
}

void TdialupForm::Button2Click()
{
    // While waiting for the handset, cancel only stops the waiting at the next tick.
    if (Timer1.isActive())
        m_cancel = true;
    else
        close();
}

void TdialupForm::Timer1Timer()
{
    // Timer1 is stopped on every tick and restarted only by another failed line check, so retries
    // never overlap.
    Timer1.stop();
    if (!m_cancel) {
        Button1Click();
        return;
    }
    // A cancelled wait clears the status and the flag and leaves the window open.
    setStatus(QString());
    m_cancel = false;
}

void TdialupForm::Timer2Timer()
{
    // A pending cancel stops the count-down without closing the window.
    if (m_cancel) {
        setStatus(QString());
        m_cancel = false;
        Timer2.stop();
        return;
    }
    // Starting from 30, the value reaches 0 after thirty one-second ticks, and the window then
    // closes.
    ui->TrackBar1->setValue(ui->TrackBar1->value() - 1);
    if (ui->TrackBar1->value() <= 0) {
        Timer2.stop();
        close();
    }
}

void TdialupForm::SavePositionClick()
{
    try {
        // A failed write of either key throws IniWriteError. The catch reports it with the ini
        // file's name.
        WriteIniInteger(kSection, kTopKey, y());
        WriteIniInteger(kSection, kLeftKey, x());
    } catch (const IniWriteError&) {
        TL->MsgBoxFmt(QStringLiteral("UnableToWrite"), QStringLiteral("Unable to write to %s"),
                      {QString::fromStdString(IniFileName())}, MB_OK | MB_ICONERROR);
    }
}

void TdialupForm::AddPhraseClick()
{
    QString picked;
    if (m_pickPhrase && m_pickPhrase(picked))
        ui->Edit1->setText(picked + ui->Edit1->text());
}

QString TdialupForm::statusText() const
{
    return m_panel->text();
}

void TdialupForm::done(int result)
{
    // A closed window no longer talks to the box.
    Timer1.stop();
    // Both timers stop before the base class finishes, so no tick can dial or close the window
    // after it has been dismissed.
    Timer2.stop();
    QDialog::done(result);
}

void TdialupForm::showEvent(QShowEvent* event)
{
    // m_placed limits placement to the first show. Each key defaults to the current coordinate, so
    // a missing key leaves that coordinate as it is.
    if (!m_placed) {
        m_placed = true;
        const int top = ReadIniInteger(kSection, kTopKey, y());
        const int left = ReadIniInteger(kSection, kLeftKey, x());
        if (top != y() || left != x())
            move(left, top);
    }
    QDialog::showEvent(event);
}

void TdialupForm::setStatus(const QString& text)
{
    m_panel->setText(text);
}

void TdialupForm::showPopup(QWidget* from, const QPoint& pos)
{
    ui->PopupMenu1->popup(from->mapToGlobal(pos));
}

void TdialupForm::showCountdown(int seconds)
{
    ui->Label9->setText(TL->GetText(QStringLiteral("Countdown_Fm"), QStringLiteral("自动关闭倒计时：%1 秒"))
                            .arg(seconds));
}

void TdialupForm::alignTickLabels()
{
    // Labels of one width spread by equal gaps: each centre sits under its tick when the row is
    // indented by half the slider's handle.
    const QList<QLabel*> labels = {ui->Label1, ui->Label2, ui->Label3, ui->Label4,
                                   ui->Label5, ui->Label6, ui->Label7};
    int width = 0;
    for (QLabel* label : labels)
        width = std::max(width, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setFixedWidth(width);
    const int handle = ui->TrackBar1->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, ui->TrackBar1);
    // Example: a 40 px handle and 10 px labels give an indent of 20 − 5 = 15. A 20 px handle and
    // 30 px labels would give −5, which is clamped to 0.
    const int indent = std::max(0, handle / 2 - width / 2);
    ui->TickLabels->setContentsMargins(indent, 0, indent, 0);
}

void ShowDialWindow(boxlink::DialLine& line, const QString& number, QWidget* parent, PhrasePicker pickPhrase)
{
    // exec() blocks until the dialog closes, so the window and the DialLine it refers to outlive
    // every timer tick.
    TdialupForm window(line, parent, std::move(pickPhrase));
    window.ui->Edit1->setText(number);
    window.exec();
}

void ShowDialWindow(boxlink::TTeleComport& box, const QString& number, QWidget* parent,
                    PhrasePicker pickPhrase)
{
    // The wrapper exists only for the duration of the modal dialog, because ShowDialWindow returns
    // only after exec() ends.
    boxlink::TeleComportDialLine line(box);
    ShowDialWindow(line, number, parent, std::move(pickPhrase));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/frminputtextdlg.h"

#include "common/translatelanguage.h"
#include "ui_frminputtextdlg.h"

#include <QKeyEvent>
#include <QScreen>

TfrmInputTextDlg::TfrmInputTextDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmInputTextDlg)
{
    ui->setupUi(this);
    TL = new TTranslateLanguage(this, QStringLiteral("tabvio"));
    setFixedSize(size());
    // The filter on the edit lets Return or Enter confirm and keypad plus cancel while the edit
    // has the focus.
    ui->edPassword->installEventFilter(this);
    connect(ui->OKbt, &QPushButton::clicked, this, &TfrmInputTextDlg::OKbtClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TfrmInputTextDlg::CancelBtnClick);
}

TfrmInputTextDlg::~TfrmInputTextDlg()
{
    delete ui;
}

void TfrmInputTextDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The layout change below must run only once: a second show would move the controls down
    // another 10 pixels.
    if (m_activated)
        return;
    m_activated = true;
    // A two-line prompt needs the room of one more line.
    const QString prompt = ui->Label1->text();
    if (prompt.contains(u'\n')) {
        // Each control under the prompt moves down 10 pixels and the dialog grows by 10, so a
        // 120-high dialog becomes 130.
        for (QWidget* w : {static_cast<QWidget*>(ui->edPassword), static_cast<QWidget*>(ui->OKbt),
                           static_cast<QWidget*>(ui->CancelBtn)})
            w->move(w->x(), w->y() + 10);
        ui->Label1->resize(ui->Label1->width(), ui->Label1->height() + 10);
        // setFixedSize is needed again because the constructor fixed the old size.
        setFixedSize(width(), height() + 10);
    }
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The focus goes to the edit so that typing starts there at once.
    ui->edPassword->setFocus();
}

bool TfrmInputTextDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edPassword && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OKbtClick();
            // Returning true consumes the key, so neither the edit nor the dialog handles it as
            // well.
            return true;
        }
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            CancelBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInputTextDlg::OKbtClick()
{
    Cancelled = false;
    done(Accepted);
}

void TfrmInputTextDlg::CancelBtnClick()
{
    // The edit is cleared so that a cancelled dialog holds no typed text.
    ui->edPassword->clear();
    Cancelled = true;
    done(Rejected);
}

void TfrmInputTextDlg::reject()
{
    // Sending reject through CancelBtnClick gives Esc and the close box the same cleared edit and
    // Cancelled flag as the cancel button.
    CancelBtnClick();
}

bool InputText(QString& text, const QString& prompt, const QString& caption, QWidget* parent)
{
    TfrmInputTextDlg dlg(parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!prompt.isEmpty()) {
        QString shown = prompt;
        // Windows and bare "\r" line ends both become "\n"; for example, "a\r\nb" and "a\rb" give
        // "a\nb", so showEvent finds the break and makes room for the second line.
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        dlg.ui->Label1->setText(shown);
    }
    // The edit is set to show its text plainly, whatever echo mode the form gives it.
    dlg.ui->edPassword->setEchoMode(QLineEdit::Normal);
    dlg.ui->edPassword->setText(text);
    dlg.exec();
    // Only OKbtClick clears Cancelled, so every other way of closing returns false and leaves text
    // untouched.
    if (dlg.Cancelled)
        return false;
    text = dlg.ui->edPassword->text();
    return true;
}

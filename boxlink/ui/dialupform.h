// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDialog>
#include <QString>
#include <QTimer>

namespace Ui {
class dialupForm;
}
class QLabel;
class TTranslateLanguage;

namespace boxlink {
class DialLine;
class TTeleComport;
}  // namespace boxlink

// Asks for a common phrase to put in front of the number; true with the phrase when one was picked.
using PhrasePicker = std::function<bool(QString& picked)>;

// The dial window "回拨": waits until the handset is lifted, has the box dial the number, then counts
// down 30 seconds and closes by itself.
class TdialupForm : public QDialog {
    Q_OBJECT

public:
    TdialupForm(boxlink::DialLine& line, QWidget* parent = nullptr, PhrasePicker pickPhrase = {});
    ~TdialupForm() override;

    Ui::dialupForm* ui;
    TTranslateLanguage* TL;
    QTimer Timer1;  // repeats the line check while waiting for the handset
    QTimer Timer2;  // the count-down after dialling

    void Button1Click();  // dial (also Enter in Edit1)
    void Button2Click();  // cancel
    void Timer1Timer();
    void Timer2Timer();
    void SavePositionClick();
    void AddPhraseClick();

    QString statusText() const;
    QString dialledNumber() const { return m_number; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStatus(const QString& text);
    void showPopup(QWidget* from, const QPoint& pos);
    void alignTickLabels();
    void showCountdown(int seconds);

    boxlink::DialLine& m_line;
    PhrasePicker m_pickPhrase;
    QLabel* m_panel;  // the status bar's one panel
    QString m_number;
    bool m_cancel = false;
    bool m_placed = false;
};

// Opens the dial window for number, modally, and frees it afterwards.
void ShowDialWindow(boxlink::DialLine& line, const QString& number, QWidget* parent = nullptr,
                    PhrasePicker pickPhrase = {});
void ShowDialWindow(boxlink::TTeleComport& box, const QString& number, QWidget* parent = nullptr,
                    PhrasePicker pickPhrase = {});

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

namespace Ui {
class aboutForm;
}
class TTranslateLanguage;

// The about box, with the suite's version and licence. The caller sets ProductName (and TeleLabel) and shows it modally. With
// `linkActive` (the desk client) the web address reacts to the mouse and opens on a click.
class TaboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TaboutForm(QWidget* parent = nullptr, bool linkActive = true);
    ~TaboutForm() override;

    // The suite's version as the about box shows it ("V1.0.0").
    static QString versionText();

    Ui::aboutForm* ui;
    TTranslateLanguage* TL;

    // Opens the web address; the system's default handler unless replaced (tests).
    std::function<void(const QUrl&)> openUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkLook(bool hot);

    bool m_linkActive;
};

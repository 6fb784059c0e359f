// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class TTranslateLanguage;

// "添加工具": file, parameters and title of a new entry of the tools menu. OK stores it after the
// others in the settings file; an empty file name keeps the dialog open.
class TfrmAddTools : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddTools(QWidget* parent = nullptr);

    QLineEdit* edFile;
    QLineEdit* edParam;
    QLineEdit* edTitle;
    QToolButton* btnOpenFile;
    QPushButton* btnOK;
    QPushButton* btnClose;
    TTranslateLanguage* TL;

    // The open-file dialog (start folder) -> the chosen path or empty; tests replace it.
    std::function<QString(const QString& start)> chooseFile;

    void btnOpenFileClick();
    void btnOKClick();
    int addedTool() const { return m_added; }  // the stored n after OK, else 0

private:
    int m_added = 0;
};

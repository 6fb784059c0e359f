// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tools/ui/frmaddtools.h"

#include "common/translatelanguage.h"
#include "ringdesk/features/tools/toolentries.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label is named after the edit plus "Label" and has the edit as buddy; the form row shows
// field when given (a row widget holding the edit) or else the edit itself.
QLineEdit* labelledEdit(QWidget* parent, QFormLayout* form, const char* name, const QString& caption,
                        QWidget* field = nullptr)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    label->setBuddy(edit);
    form->addRow(label, field ? field : edit);
    return edit;
}

}  // namespace

TfrmAddTools::TfrmAddTools(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddTools"));
    setWindowTitle(QStringLiteral("添加工具"));
    auto* form = new QFormLayout;

    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    // For the file the form shows fileRow, and the edit is then moved into that row beside the
    // browse button.
    edFile = labelledEdit(this, form, "edFile", QStringLiteral("文件名   "), fileRow);
    edFile->setParent(fileRow);
    btnOpenFile = new QToolButton(fileRow);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnOpenFile->setToolTip(QStringLiteral("选择文件"));
    fileLayout->addWidget(edFile);
    fileLayout->addWidget(btnOpenFile);
    edParam = labelledEdit(this, form, "edParam", QStringLiteral("运行参数    "));
    edTitle = labelledEdit(this, form, "edTitle", QStringLiteral("显示名称    "));
    edFile->setMinimumWidth(320);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // The default opens a file dialog at the given folder; tests replace chooseFile to skip it.
    chooseFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(
            this, QString(), start,
            QStringLiteral("所有文件 (*);;快捷方式 (*.desktop);;执行文件 (*.sh *.py *.AppImage)"));
    };
    connect(btnOpenFile, &QToolButton::clicked, this, &TfrmAddTools::btnOpenFileClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAddTools::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Created last, once every child widget and its object name exist.
    TL = new TTranslateLanguage(this);
}

void TfrmAddTools::btnOpenFileClick()
{
    // The dialog starts in the folder of the file already typed, or with no folder when the edit
    // is empty.
    const QString path =
        chooseFile(edFile->text().isEmpty() ? QString() : QFileInfo(edFile->text()).absolutePath());
    // A cancelled choice gives an empty path and leaves every field as it was.
    if (path.isEmpty())
        return;
    edFile->setText(path);
    // Each chosen file replaces the title, even one typed before.
    edTitle->setText(tools::proposedTitle(path));
}

void TfrmAddTools::btnOKClick()
{
    // Without a file nothing is stored and addedTool keeps its value.
    if (edFile->text().isEmpty())
        return;  // stays open
    // The file is stored as typed; whether it exists is only decided when the tool starts.
    m_added = tools::appendTool(edFile->text(), edParam->text(), edTitle->text());
    accept();
}

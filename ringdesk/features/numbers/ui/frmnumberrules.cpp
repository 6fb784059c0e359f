// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/ui/frmnumberrules.h"

#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/numbers/numbermatching.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>

// A dialog for editing the number rules. On OK it saves them and rebuilds contact number matching.
// installNumberMatching runs the same rebuild by itself behind a progress window. The constructor
// builds four labelled line edits and fills them from numbers::loadRules. rules() turns the edits
// back into a NumberRules by trimming the codes and splitting the prefix lists. OkClick saves
// before it rebuilds, and the rebuild reads the stored rules.
TfrmNumberRules::TfrmNumberRules(TdmTele& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmNumberRules"));
    setWindowTitle(QStringLiteral("号码规则"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one caption-and-edit row to the form and returns the edit, which the caller keeps in
    // its field.
    auto row = [&](const char* labelName, const char* caption, const char* editName) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QLatin1String(labelName));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setMinimumWidth(220);
        form->addRow(label, edit);
        return edit;
    };
    edtRegion = row("lblRegion", "国家或地区代码:", "edtRegion");
    edtAreaCode = row("lblAreaCode", "本地区号:", "edtAreaCode");
    edtOutsideLine = row("lblOutsideLine", "总机出局号:", "edtOutsideLine");
    edtIpPrefixes = row("lblIpPrefixes", "IP长途前缀:", "edtIpPrefixes");
    layout->addLayout(form);
    auto* hint = new QLabel(QStringLiteral("多个前缀用逗号分开；修改后重新整理全部联系人号码。"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmNumberRules::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const numbers::NumberRules r = numbers::loadRules(dm);
    edtRegion->setText(r.region);
    edtAreaCode->setText(r.areaCode);
    // Prefix lists are shown joined by ASCII commas, which rules() splits on again, so a stored
    // list {"9","0"} shows as "9,0" and is read back unchanged.
    edtOutsideLine->setText(r.outsideLinePrefixes.join(u','));
    edtIpPrefixes->setText(r.ipPrefixes.join(u','));
    TL = new TTranslateLanguage(this);
}

numbers::NumberRules TfrmNumberRules::rules() const
{
    auto list = [](const QLineEdit* e) {
        // Splits on any run of ASCII commas, full-width commas or whitespace and drops empty
        // pieces: "9，0 ,,12" gives ["9","0","12"].
        return e->text().split(QRegularExpression(QStringLiteral("[,，\\s]+")), Qt::SkipEmptyParts);
    };
    numbers::NumberRules r;
    // The region is trimmed and upper-cased, so " cn " is stored as "CN"; the area code is only
    // trimmed.
    r.region = edtRegion->text().trimmed().toUpper();
    r.areaCode = edtAreaCode->text().trimmed();
    r.outsideLinePrefixes = list(edtOutsideLine);
    r.ipPrefixes = list(edtIpPrefixes);
    return r;
}

void TfrmNumberRules::OkClick()
{
    numbers::saveRules(m_dm, rules());
    // Saving must come first, because installNumberMatching reads the stored rules, not the edits.
    installNumberMatching(m_dm, this);
    accept();
}

void installNumberMatching(TdmTele& dm, QWidget* owner)
{
    // Without a database connection nothing is rebuilt and no message is shown.
    if (!dm.connected())
        return;
    QProgressDialog progress(TranText(QStringLiteral("NumberRulesReading"), QStringLiteral("正在整理联系人号码…")),
                             QString(), 0, 0, owner);
    progress.setObjectName(QStringLiteral("dlgNumberRulesProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    // The window appears only if the work looks set to last longer than half a second.
    progress.setMinimumDuration(500);
    QString error;
    const bool ok = numbers::installMatching(
        dm,
        [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            // Lets the window repaint while user input is held back, so no other window can be
            // used mid-rebuild; answering true never asks the build to stop.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        },
        &error);
    // The operator sees the store's error text with the warning.
    if (!ok)
        TranMsgBoxData(QStringLiteral("NumberRulesFail"), QStringLiteral("号码表无法建立，来电联系人按号码包含查找"),
                       error, MB_OK | MB_ICONWARNING);
}

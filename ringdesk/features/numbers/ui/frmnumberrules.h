// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/numbers/numberreader.h"

#include <QDialog>

class QLineEdit;
class TTranslateLanguage;
class TdmTele;

// The desk's number rules: country, home area code, the PBX's outside-line and the IP long-distance
// prefixes. OK stores them and reads every contact's numbers again under them.
class TfrmNumberRules : public QDialog {
public:
    explicit TfrmNumberRules(TdmTele& dm, QWidget* parent = nullptr);

    QLineEdit* edtRegion;
    QLineEdit* edtAreaCode;
    QLineEdit* edtOutsideLine;
    QLineEdit* edtIpPrefixes;

    numbers::NumberRules rules() const;

private:
    void OkClick();

    TdmTele& m_dm;
    TTranslateLanguage* TL = nullptr;
};

// Reads the contacts' numbers under the stored rules, showing a progress window when it takes long;
// a failure goes to the operator and leaves the contains rule alone.
void installNumberMatching(TdmTele& dm, QWidget* owner);

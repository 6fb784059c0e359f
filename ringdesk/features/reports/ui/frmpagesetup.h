// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/reporttemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class TTranslateLanguage;

// 页面设置: the paper (a named size or custom), its orientation and the four margins, in millimetres.
class TfrmPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPageSetup(const report::PageFormat& page, QWidget* parent = nullptr);

    report::PageFormat page() const;
    void setPage(const report::PageFormat& page);

    TTranslateLanguage* TL = nullptr;

private:
    void paperChosen();
    void orientationChosen();

    QComboBox* cbPaper = nullptr;
    QComboBox* cbOrientation = nullptr;
    QDoubleSpinBox* sbWidth = nullptr;
    QDoubleSpinBox* sbHeight = nullptr;
    QDoubleSpinBox* sbMargins[4] = {};
    bool m_updating = false;
};

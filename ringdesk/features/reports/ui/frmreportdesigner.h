// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/templateeditor.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class DesignerCanvas;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QToolBar;
class TTranslateLanguage;

namespace report {
class Report;
}

// 设计: the report's template on a millimetre canvas, a property panel, the fields and variables to
// insert, undo, and saving to the report's template file. Edits apply to the report when the window
// closes, saved or not, as the report in memory is the one designed.
class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `fields`: the names of the data set's fields offered for insertion.
    TfrmReportDesigner(report::Report& report, const QStringList& fields, QWidget* parent = nullptr);

    report::TemplateEditor& editor() { return m_editor; }
    report::Report& report() const { return m_report; }
    DesignerCanvas* canvas() const { return m_canvas; }
    QAction* action(const QString& name) const;
    QListWidget* insertList() const { return lbInsert; }

    // Writes the template to the report's file (creating its folder); false with a message.
    bool saveClick();
    void addBand(report::BandKind kind);
    void insertItem(const QString& expression);
    // Fills the property panel from the selection; call after changing the editor directly.
    void showSelection();

    // Replaceable for tests: the question on closing with unsaved edits (Yes, No or Cancel as
    // QMessageBox::StandardButton) and the message box.
    std::function<int()> askSave;
    std::function<void(const QString& text)> showError;

    TTranslateLanguage* TL = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QString text(const QString& key, const QString& def) const;
    void buildToolBar();
    QWidget* buildPanel();
    void edited();
    void applyProperties();
    void applyBand();
    bool confirmClose();

    report::Report& m_report;
    report::TemplateEditor m_editor;
    QStringList m_fields;
    bool m_filling = false;
    QString m_shownFamily;
    bool m_closing = false;

    QToolBar* ToolBar1 = nullptr;
    DesignerCanvas* m_canvas = nullptr;
    QPlainTextEdit* edText = nullptr;
    QFontComboBox* cbFont = nullptr;
    QDoubleSpinBox* sbSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QComboBox* cbHAlign = nullptr;
    QComboBox* cbVAlign = nullptr;
    QCheckBox* chkFrame[4] = {};
    QDoubleSpinBox* sbLineWidth = nullptr;
    QDoubleSpinBox* sbRect[4] = {};
    QDoubleSpinBox* sbBandHeight = nullptr;
    QComboBox* cbDataSet = nullptr;
    QListWidget* lbInsert = nullptr;
    QWidget* m_objectBox = nullptr;
    QGroupBox* m_bandBox = nullptr;
};

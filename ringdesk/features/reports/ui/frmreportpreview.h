// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class ReportPageView;
class TTranslateLanguage;

namespace report {
class Report;
}

// 预览: the prepared pages of a report with zoom, page navigation, find, printing, page setup, PDF
// export, loading and saving the template, and the designer. Opens at 100 %.
class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportPreview(report::Report& report, QWidget* parent = nullptr);

    // Replaceable for tests: file dialogs, the print dialog, the designer, message boxes.
    std::function<QString(const QString& caption, const QString& filter)> chooseSaveFile;
    std::function<QString(const QString& caption, const QString& filter)> chooseOpenFile;
    std::function<bool(QPrinter& printer)> choosePrinter;
    std::function<void(report::Report& report)> openDesigner;
    std::function<void(const QString& text)> showError;

    int pageIndex() const;
    int pageCount() const;
    void goToPage(int page);
    double zoom() const;
    void setZoom(double zoom);
    void zoomToFit();
    void zoomIn();
    void zoomOut();
    // Finds the next text holding `text`, from the marked object on; false when none is left.
    bool findNext(const QString& text);
    int markedItem() const;

    void printClick();
    void pageSetupClick();
    bool exportPdfClick();
    void loadClick();
    void saveClick();
    void designClick();

    QAction* action(const QString& name) const;
    report::Report& report() const { return m_report; }
    ReportPageView* pageView() const { return m_view; }

    TTranslateLanguage* TL = nullptr;

    static const QList<int> kZoomSteps;  // per cent

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text(const QString& key, const QString& def) const;
    void error(const QString& text);
    // Prepares again after the template changed; shows the reason when it cannot be laid out.
    void reprepare();
    void refresh();

    report::Report& m_report;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ReportPageView* m_view = nullptr;
    QComboBox* cbZoom = nullptr;
    QSpinBox* sePage = nullptr;
    QLabel* lblPages = nullptr;
    QLineEdit* edFind = nullptr;
    QLabel* lblStatus = nullptr;
};

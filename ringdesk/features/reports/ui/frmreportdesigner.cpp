// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/frmreportdesigner.h"

#include "common/translatelanguage.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/designercanvas.h"
#include "ringdesk/features/reports/ui/frmpagesetup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace report;

namespace {

// The list of insertable expressions, dragged as plain text.
class ExpressionList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only plain text is offered, so a drag carries nothing but the expressions' words.
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // Several selected items travel as one text joined by single spaces: items "A" and "B"
        // drop as "A B".
        QStringList texts;
        for (const QListWidgetItem* item : items)
            texts << item->text();
        auto* data = new QMimeData;
        data->setText(texts.join(u' '));
        return data;
    }
};

}  // namespace

// The editor is built from the report's layout, and m_report gets a layout back only in saveClick
// and confirmClose.
TfrmReportDesigner::TfrmReportDesigner(Report& report, const QStringList& fields, QWidget* parent)
    : QDialog(parent), m_report(report), m_editor(report.layout()), m_fields(fields)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("设计报表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar is built before the panel, and showSelection runs last, because showSelection
    // looks up actions by name and fills panel widgets that must already exist.
    buildToolBar();
    layout->addWidget(ToolBar1);
    auto* splitter = new QSplitter(this);
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas is built on m_editor, the same editor the panel and toolbar actions change.
    m_canvas = new DesignerCanvas(m_editor);
    scroll->setWidget(m_canvas);
    scroll->setWidgetResizable(true);
    splitter->addWidget(scroll);
    splitter->addWidget(buildPanel());
    // Only the canvas side grows when the window widens; 800 and 400 are the starting widths.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({800, 400});
    layout->addWidget(splitter, 1);

    // Edits made on the canvas go through edited(), which reloads the canvas and refills the
    // panel.
    connect(m_canvas, &DesignerCanvas::changed, this, [this] { edited(); });
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, [this] { showSelection(); });
    // A drop from the expression list becomes a new text object at the drop point, in the band the
    // canvas reports for it.
    connect(m_canvas, &DesignerCanvas::dropped, this, [this](int band, QPointF at, const QString& t) {
        m_editor.addText(band, at, t);
        edited();
    });
    // Focusing the text box with everything selected lets typing replace the object's text at
    // once.
    connect(m_canvas, &DesignerCanvas::editText, this, [this] {
        edText->setFocus();
        edText->selectAll();
    });

    // The answer is returned as the int of a StandardButton, which confirmClose compares with Yes
    // and Cancel.
    askSave = [this] {
        return int(QMessageBox::question(
            this, windowTitle(),
            text(QStringLiteral("ReportSaveChanges"), QStringLiteral("保存对报表的修改吗？")),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    };
    showError = [this](const QString& t) { QMessageBox::warning(this, windowTitle(), t); };
    // TL is created after the widgets, so until here text() returns its defaults; showSelection
    // below already uses it for the band box title.
    TL = new TTranslateLanguage(this);
    showSelection();
}

// Without TL the default text is shown unchanged.
QString TfrmReportDesigner::text(const QString& key, const QString& def) const
{
    return TL ? TL->GetText(key, def) : def;
}

QAction* TfrmReportDesigner::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmReportDesigner::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is parented to the dialog so action() can find it by object name; an empty key
    // sets no shortcut.
    const auto add = [this](QWidget* to, const char* name, const char* caption, const QKeySequence& key,
                            auto slot) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        to->addAction(a);
        return a;
    };
    add(ToolBar1, "actSave", "保存", QKeySequence::Save, [this] { saveClick(); });
    // Undo changes the template as a whole, so the canvas reloads it and the panel is refilled
    // instead of only repainting.
    add(ToolBar1, "actUndo", "撤销", QKeySequence::Undo, [this] {
        m_editor.undo();
        m_canvas->templateChanged();
        showSelection();
    });
    ToolBar1->addSeparator();
    // With no current band a MasterData band is created first, so the new text always has a band;
    // it is placed at the band's origin (0, 0).
    add(ToolBar1, "actAddText", "文本", {}, [this] {
        int band = m_canvas->currentBand();
        if (band < 0)
            band = m_editor.addBand(BandKind::MasterData);
        m_editor.addText(band, QPointF(0, 0), QStringLiteral("Text"));
        edited();
        showSelection();
    });
    add(ToolBar1, "actAddLine", "线条", {}, [this] {
        int band = m_canvas->currentBand();
        if (band < 0)
            band = m_editor.addBand(BandKind::MasterData);
        m_editor.addLine(band, QPointF(0, 0));
        edited();
        showSelection();
    });
    // Deletes whatever is selected; showSelection disables this action when no object is selected.
    add(ToolBar1, "actDelete", "删除", {}, [this] {
        m_editor.deleteObject(m_editor.selection());
        edited();
        showSelection();
    });
    ToolBar1->addSeparator();
    auto* bands = new QMenu(this);
    bands->setObjectName(QStringLiteral("BandMenu"));
    add(bands, "actAddReportTitle", "报表标题", {}, [this] { addBand(BandKind::ReportTitle); });
    add(bands, "actAddPageHeader", "页眉", {}, [this] { addBand(BandKind::PageHeader); });
    add(bands, "actAddMasterData", "主数据", {}, [this] { addBand(BandKind::MasterData); });
    add(bands, "actAddPageFooter", "页脚", {}, [this] { addBand(BandKind::PageFooter); });
    auto* bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("增加栏"));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(bandButton);
    add(ToolBar1, "actDeleteBand", "删除栏", {}, [this] {
        m_editor.removeBand(m_canvas->currentBand());
        // The current band moves to the last remaining band when it fell past the end: with three
        // bands and index 2 removed it becomes min(2, 1) = 1; with no bands left it becomes -1.
        m_canvas->setCurrentBand(std::min(m_canvas->currentBand(), int(m_editor.layout().bands.size()) - 1));
        edited();
        showSelection();
    });
    add(ToolBar1, "actPageSetup", "页面设置", {}, [this] {
        // The page setup dialog starts from the layout's page; only an accepted dialog's page is
        // written back.
        TfrmPageSetup dialog(m_editor.layout().page, this);
        if (dialog.exec() == QDialog::Accepted) {
            m_editor.setPage(dialog.page());
            edited();
        }
    });
}

QWidget* TfrmReportDesigner::buildPanel()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PanelScroll"));
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    // Small factories that give each label and spin box its object name, so action() style lookups
    // and translation can find them.
    const auto label = [panel](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto spin = [panel](const char* name, double min, double max, int decimals = 1) {
        auto* s = new QDoubleSpinBox(panel);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(decimals);
        return s;
    };

    // Kept so showSelection can enable or disable the whole object group at once.
    auto* objectBox = new QGroupBox(QStringLiteral("对象"), panel);
    objectBox->setObjectName(QStringLiteral("gbObject"));
    m_objectBox = objectBox;
    auto* form = new QFormLayout(objectBox);
    edText = new QPlainTextEdit(objectBox);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMaximumHeight(70);
    form->addRow(label("lblText", "文本"), edText);
    cbFont = new QFontComboBox(objectBox);
    // Unnamed: the installed font families are not texts to translate.
    form->addRow(label("lblFont", "字体"), cbFont);
    // Font size runs from 1 to 500 with one decimal.
    sbSize = spin("sbSize", 1, 500);
    form->addRow(label("lblSize", "字号"), sbSize);
    auto* styles = new QHBoxLayout;
    chkBold = new QCheckBox(QStringLiteral("粗体"), objectBox);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("斜体"), objectBox);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    chkUnderline = new QCheckBox(QStringLiteral("下划线"), objectBox);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addWidget(chkUnderline);
    form->addRow(styles);
    cbHAlign = new QComboBox(objectBox);
    cbHAlign->setObjectName(QStringLiteral("cbHAlign"));
    cbHAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    form->addRow(label("lblHAlign", "水平对齐"), cbHAlign);
    cbVAlign = new QComboBox(objectBox);
    cbVAlign->setObjectName(QStringLiteral("cbVAlign"));
    cbVAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    form->addRow(label("lblVAlign", "垂直对齐"), cbVAlign);
    auto* frames = new QGridLayout;
    // Checkbox i stands for frame bit 1 << i, so left is 1, top 2, right 4 and bottom 8; the grid
    // puts left and top on the first row, right and bottom on the second.
    const char* frameNames[4] = {"chkFrameLeft", "chkFrameTop", "chkFrameRight", "chkFrameBottom"};
    const char* frameCaptions[4] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        chkFrame[i] = new QCheckBox(QString::fromUtf8(frameCaptions[i]), objectBox);
        chkFrame[i]->setObjectName(QLatin1String(frameNames[i]));
        frames->addWidget(chkFrame[i], i / 2, i % 2);
    }
    form->addRow(label("lblFrame", "边框"), frames);
    sbLineWidth = spin("sbLineWidth", 0, 10, 2);
    form->addRow(label("lblLineWidth", "线宽 (mm)"), sbLineWidth);
    const char* rectNames[4] = {"sbLeft", "sbTop", "sbWidth", "sbHeight"};
    const char* rectLabels[4] = {"lblLeft", "lblTop", "lblWidth", "lblHeight"};
    const char* rectCaptions[4] = {"左 (mm)", "上 (mm)", "宽 (mm)", "高 (mm)"};
    for (int i = 0; i < 4; ++i) {
        // Left and top accept -1000 to 5000 and width and height 0 to 5000, all in millimetres
        // with one decimal.
        sbRect[i] = spin(rectNames[i], i < 2 ? -1000 : 0, 5000);
        form->addRow(label(rectLabels[i], rectCaptions[i]), sbRect[i]);
    }
    column->addWidget(objectBox);

    auto* bandBox = new QGroupBox(QStringLiteral("栏"), panel);
    bandBox->setObjectName(QStringLiteral("gbBand"));
    m_bandBox = bandBox;
    auto* bandForm = new QFormLayout(bandBox);
    sbBandHeight = spin("sbBandHeight", 0, 5000);
    bandForm->addRow(label("lblBandHeight", "高度 (mm)"), sbBandHeight);
    cbDataSet = new QComboBox(bandBox);
    cbDataSet->setObjectName(QStringLiteral("cbDataSet"));
    cbDataSet->setEditable(true);
    // The choices are an empty entry and kDataSetName; being editable, another name can also be
    // typed.
    cbDataSet->addItems({QString(), kDataSetName});
    bandForm->addRow(label("lblDataSet", "数据集"), cbDataSet);
    column->addWidget(bandBox);

    column->addWidget(label("lblInsert", "数据字段和变量（双击插入）"));
    lbInsert = new ExpressionList(panel);
    lbInsert->setObjectName(QStringLiteral("lbInsert"));
    lbInsert->setDragEnabled(true);  // onto the canvas: a new text where it is dropped
    // The list holds the data set's field expressions, then the template's variables, then the
    // system expressions, in that order.
    for (const QString& e : TemplateEditor::fieldExpressions(kDataSetName, m_fields))
        lbInsert->addItem(e);
    for (const QString& e : m_editor.variableExpressions())
        lbInsert->addItem(e);
    for (const QString& e : TemplateEditor::systemExpressions())
        lbInsert->addItem(e);
    column->addWidget(lbInsert, 1);
    connect(lbInsert, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertItem(item->text()); });

    // Every object widget writes back through applyProperties, which returns early while
    // showSelection is filling them.
    connect(edText, &QPlainTextEdit::textChanged, this, [this] { applyProperties(); });
    connect(cbFont, &QFontComboBox::currentFontChanged, this, [this] { applyProperties(); });
    for (QDoubleSpinBox* s : {sbSize, sbLineWidth, sbRect[0], sbRect[1], sbRect[2], sbRect[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { applyProperties(); });
    for (QCheckBox* c :
         {chkBold, chkItalic, chkUnderline, chkFrame[0], chkFrame[1], chkFrame[2], chkFrame[3]})
        connect(c, &QCheckBox::toggled, this, [this] { applyProperties(); });
    for (QComboBox* c : {cbHAlign, cbVAlign})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { applyProperties(); });
    // The band widgets write back through applyBand, under the same m_filling guard.
    connect(sbBandHeight, &QDoubleSpinBox::valueChanged, this, [this] { applyBand(); });
    connect(cbDataSet, &QComboBox::currentTextChanged, this, [this] { applyBand(); });
    scroll->setWidget(panel);
    // Wide enough for the panel in any language, without a horizontal scroll bar.
    scroll->setMinimumWidth(panel->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    return scroll;
}

void TfrmReportDesigner::showSelection()
{
    // Every setter below emits a change signal; m_filling makes applyProperties and applyBand
    // ignore them, and it must be cleared at the end or all later edits would be dropped.
    m_filling = true;
    const ObjectRef sel = m_editor.selection();
    const ReportObject* o = m_editor.object(sel);
    m_objectBox->setEnabled(o != nullptr);
    const bool isText = o && o->kind == ObjectKind::Text;
    // Only text objects use text, font, alignment and frame; other objects keep just the rectangle
    // and line width enabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edText, cbFont, sbSize, chkBold, chkItalic, chkUnderline, cbHAlign,
                                         cbVAlign, chkFrame[0], chkFrame[1], chkFrame[2], chkFrame[3]})
        w->setEnabled(isText);
    // With nothing selected, the disabled panel shows the values of a default-constructed object.
    const ReportObject blank;
    const ReportObject& shown = o ? *o : blank;
    // setPlainText moves the cursor to the start, so the text is rewritten only when it differs
    // and refilling after typing leaves the caret where it was.
    if (edText->toPlainText() != shown.text)
        edText->setPlainText(shown.text);
    cbFont->setCurrentFont(QFont(shown.font.family));
    // The family the combo actually shows, which can be a substitute when the template's family is
    // not installed; applyProperties compares against it.
    m_shownFamily = cbFont->currentFont().family();
    sbSize->setValue(shown.font.size);
    chkBold->setChecked(shown.font.bold);
    chkItalic->setChecked(shown.font.italic);
    chkUnderline->setChecked(shown.font.underline);
    cbHAlign->setCurrentIndex(int(shown.hAlign));
    cbVAlign->setCurrentIndex(int(shown.vAlign));
    // Bit i of the frame checks box i: a frame of 5 checks left and right.
    for (int i = 0; i < 4; ++i)
        chkFrame[i]->setChecked(shown.frame & (1 << i));
    sbLineWidth->setValue(shown.lineWidth);
    const double rect[4] = {shown.rect.left(), shown.rect.top(), shown.rect.width(), shown.rect.height()};
    for (int i = 0; i < 4; ++i)
        sbRect[i]->setValue(rect[i]);

    // A selected object's band wins over the canvas's current band; applyBand picks the band by
    // the same rule, so both refer to the same band.
    const int band = sel.valid() ? sel.band : m_canvas->currentBand();
    const bool hasBand = band >= 0 && band < m_editor.layout().bands.size();
    m_bandBox->setEnabled(hasBand);
    if (hasBand) {
        const ReportBand& b = m_editor.layout().bands[band];
        // The band's kind as its add action names it: the band's own name is the template's identifier.
        static const char* const kAddActions[] = {"actAddReportTitle", "actAddPageHeader", "actAddMasterData",
                                                  "actAddPageFooter"};
        const QAction* add = action(QLatin1String(kAddActions[int(b.kind)]));
        m_bandBox->setTitle(text(QStringLiteral("ReportBandTitle"), QStringLiteral("栏")) +
                            QStringLiteral(": ") + (add ? add->text().remove(u'&') : b.name));
        sbBandHeight->setValue(b.height);
        // Only a MasterData band has a data set; applyBand ignores the combo for other kinds as
        // well.
        cbDataSet->setEnabled(b.kind == BandKind::MasterData);
        cbDataSet->setCurrentText(b.dataSet);
    }
    // Undo follows the editor, Delete needs a selected object and Delete band needs a valid band.
    action(QStringLiteral("actUndo"))->setEnabled(m_editor.canUndo());
    action(QStringLiteral("actDelete"))->setEnabled(o != nullptr);
    action(QStringLiteral("actDeleteBand"))->setEnabled(hasBand);
    m_filling = false;
}

void TfrmReportDesigner::applyProperties()
{
    // Each property is written only when the panel's value differs from the object's, so toggling
    // Bold leaves rectangle, alignment and frame unwritten.
    const ObjectRef sel = m_editor.selection();
    // Each edit may copy the template for undo: read the object afresh every time.
    const auto current = [this, sel] { return m_editor.object(sel); };
    // Returns while showSelection is filling the widgets or when no object is selected.
    if (m_filling || !current())
        return;
    const QRectF rect(sbRect[0]->value(), sbRect[1]->value(), sbRect[2]->value(), sbRect[3]->value());
    if (rect != current()->rect)
        m_editor.setObjectRect(sel, rect);
    if (current()->kind == ObjectKind::Text) {
        m_editor.setText(sel, edText->toPlainText());
        // The box shows an installed substitute for a missing family: keep the template's name
        // unless another family was chosen.
        const QString family = cbFont->currentFont().family() == m_shownFamily
                                   ? current()->font.family
                                   : cbFont->currentFont().family();
        // The font is compared as a whole: any one of family, size, bold, italic or underline
        // differing writes all five.
        const FontSpec font{family, sbSize->value(), chkBold->isChecked(), chkItalic->isChecked(),
                            chkUnderline->isChecked()};
        if (!(font == current()->font))
            m_editor.setFont(sel, font);
        const HAlign h = HAlign(cbHAlign->currentIndex());
        const VAlign v = VAlign(cbVAlign->currentIndex());
        if (h != current()->hAlign || v != current()->vAlign)
            m_editor.setAlignment(sel, h, v);
    }
    // The mask is rebuilt from the boxes: top and bottom checked give 2 | 8 = 10.
    int frame = 0;
    for (int i = 0; i < 4; ++i)
        if (chkFrame[i]->isChecked())
            frame |= 1 << i;
    // Frame and line width are written together, also for non-text objects, whose frame boxes are
    // disabled and keep what showSelection put in them.
    if (frame != current()->frame || sbLineWidth->value() != current()->lineWidth)
        m_editor.setFrame(sel, frame, sbLineWidth->value());
    // Only a repaint and the undo state: the panel is not refilled, so the widget being edited
    // keeps its focus and contents.
    m_canvas->update();
    action(QStringLiteral("actUndo"))->setEnabled(m_editor.canUndo());
}

void TfrmReportDesigner::applyBand()
{
    const ObjectRef sel = m_editor.selection();
    const int band = sel.valid() ? sel.band : m_canvas->currentBand();
    // Band chosen as in showSelection; nothing is done while filling or when that index is outside
    // the layout's bands.
    if (m_filling || band < 0 || band >= m_editor.layout().bands.size())
        return;
    if (sbBandHeight->value() != m_editor.layout().bands[band].height)
        m_editor.setBandHeight(band, sbBandHeight->value());
    // The band is fetched after any height change, since that edit may replace the template the
    // reference would point into.
    const ReportBand& b = m_editor.layout().bands[band];
    if (b.kind == BandKind::MasterData && cbDataSet->currentText() != b.dataSet)
        m_editor.setBandDataSet(band, cbDataSet->currentText());
    // Unlike applyProperties, a band edit makes the canvas reload the template rather than only
    // repaint.
    m_canvas->templateChanged();
    action(QStringLiteral("actUndo"))->setEnabled(m_editor.canUndo());
}

void TfrmReportDesigner::edited()
{
    // The canvas reloads the template before showSelection reads the canvas's current band and the
    // editor's state.
    m_canvas->templateChanged();
    showSelection();
}

void TfrmReportDesigner::addBand(BandKind kind)
{
    // A negative index means no band was added: the canvas is left as it was, but the panel is
    // still refreshed.
    const int band = m_editor.addBand(kind);
    if (band >= 0) {
        m_canvas->templateChanged();
        m_canvas->setCurrentBand(band);
    }
    showSelection();
}

void TfrmReportDesigner::insertItem(const QString& expression)
{
    // The expression goes into the canvas's current band, whatever insertExpression does when that
    // is -1.
    m_editor.insertExpression(expression, m_canvas->currentBand());
    edited();
}

bool TfrmReportDesigner::saveClick()
{
    // The layout is handed to the report before writing, so the file gets the current edits and
    // the report keeps them even when writing fails.
    m_report.setLayout(m_editor.layout());
    // An empty file name is treated like a failed write; the message is the report's error filled
    // into the translated text.
    if (m_report.fileName().isEmpty() || !m_report.saveToFile(m_report.fileName())) {
        if (showError)
            showError(TL->FormatText(QStringLiteral("ReportSaveFailed"), QStringLiteral("保存失败：%s"),
                                     {m_report.error()}));
        return false;
    }
    // The modified flag is cleared only after a successful write, so a failed save still prompts
    // on close.
    m_editor.setModified(false);
    return true;
}

bool TfrmReportDesigner::confirmClose()
{
    if (m_editor.isModified()) {
        // With askSave unset the answer counts as No: nothing is written to the file, but the
        // edits still reach the report below.
        const int answer = askSave ? askSave() : int(QMessageBox::No);
        if (answer == QMessageBox::Cancel)
            return false;
        // A failed save keeps the window open, just like Cancel.
        if (answer == QMessageBox::Yes && !saveClick())
            return false;
    }
    // The designed report is the one in memory, saved or not.
    m_report.setLayout(m_editor.layout());
    return true;
}

void TfrmReportDesigner::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent rejects a visible dialog, which reaches done(); setting m_closing first
    // makes one close ask only once, and once set no later close asks again.
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

void TfrmReportDesigner::done(int result)
{
    // done() also covers accept, reject and Escape, which do not pass through closeEvent; the same
    // flag stops a second question.
    if (!m_closing && !confirmClose())
        return;
    m_closing = true;
    QDialog::done(result);
}

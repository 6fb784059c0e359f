// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/frmpagesetup.h"

#include "common/translatelanguage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the page setup dialog's fields in code and keeps the paper and orientation combos in step
// with the width and height spin boxes. setPage fills all six spins and works out both combo
// indexes from the size, choosing the custom entry when no named paper matches. Choosing a paper
// or an orientation rewrites the size spins, and typing a size calls setPage again to reselect the
// combos. m_updating is raised around every programmatic change, so these handlers do not react to
// each other's updates.
struct Paper {
    const char* name;
    double width, height;  // portrait, mm
};
// Portrait width then height in mm. The combo lists the papers in this order and adds custom after
// them, so index std::size(kPapers) means custom.
constexpr Paper kPapers[] = {
    {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

}  // namespace

TfrmPageSetup::TfrmPageSetup(const report::PageFormat& page, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(this);
    const auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Spins show millimetres with one decimal from 0 to max; width and height later raise the
    // minimum to 10.
    const auto spin = [this](const char* name, double max) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setDecimals(1);
        s->setRange(0, max);
        s->setSuffix(QStringLiteral(" mm"));
        return s;
    };
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper& p : kPapers)
        cbPaper->addItem(QLatin1String(p.name));
    cbPaper->addItem(QStringLiteral("自定义"));
    form->addRow(label("lblPaper", "纸张"), cbPaper);
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(label("lblOrientation", "方向"), cbOrientation);
    sbWidth = spin("sbWidth", 5000);
    sbHeight = spin("sbHeight", 5000);
    sbWidth->setMinimum(10);
    sbHeight->setMinimum(10);
    form->addRow(label("lblWidth", "宽度"), sbWidth);
    form->addRow(label("lblHeight", "高度"), sbHeight);
    const char* names[4] = {"sbLeft", "sbTop", "sbRight", "sbBottom"};
    const char* labels[4] = {"lblLeft", "lblTop", "lblRight", "lblBottom"};
    const char* captions[4] = {"左边距", "上边距", "右边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        sbMargins[i] = spin(names[i], 1000);
        form->addRow(label(labels[i], captions[i]), sbMargins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    // OK is handled here rather than connected straight to accept, so impossible margins leave the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Margins that leave no printable room are not accepted.
        if (this->page().printableWidth() > 0 && this->page().printableHeight() > 0)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &TfrmPageSetup::paperChosen);
    connect(cbOrientation, &QComboBox::currentIndexChanged, this, &TfrmPageSetup::orientationChosen);
    for (QDoubleSpinBox* s : {sbWidth, sbHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            // m_updating is raised by setPage and paperChosen while they set these spins, so
            // without this check setPage would call itself again on its own updates.
            if (!m_updating)
                setPage(this->page());  // a typed size may match a named paper
        });
    TL = new TTranslateLanguage(this);
    // This runs after every connection is made, so the initial size also selects its paper and
    // orientation, with m_updating keeping the handlers quiet.
    setPage(page);
}

report::PageFormat TfrmPageSetup::page() const
{
    return {sbWidth->value(),      sbHeight->value(),     sbMargins[0]->value(),
            sbMargins[1]->value(), sbMargins[2]->value(), sbMargins[3]->value()};
}

void TfrmPageSetup::setPage(const report::PageFormat& page)
{
    m_updating = true;
    sbWidth->setValue(page.width);
    sbHeight->setValue(page.height);
    sbMargins[0]->setValue(page.left);
    sbMargins[1]->setValue(page.top);
    sbMargins[2]->setValue(page.right);
    sbMargins[3]->setValue(page.bottom);
    // Sizes are compared by short and long side, so a landscape page matches too: 297 by 210 is
    // found as A4.
    const double shortSide = std::min(page.width, page.height);
    const double longSide = std::max(page.width, page.height);
    int paper = int(std::size(kPapers));
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (std::abs(kPapers[i].width - shortSide) < 0.5 && std::abs(kPapers[i].height - longSide) < 0.5)
            paper = i;
    cbPaper->setCurrentIndex(paper);
    // A square page shows as portrait.
    cbOrientation->setCurrentIndex(page.width > page.height ? 1 : 0);
    m_updating = false;
}

void TfrmPageSetup::paperChosen()
{
    const int i = cbPaper->currentIndex();
    // Choosing custom changes nothing, nor does a change that setPage makes itself.
    if (m_updating || i < 0 || i >= int(std::size(kPapers)))
        return;
    const bool landscape = cbOrientation->currentIndex() == 1;
    m_updating = true;
    // In landscape the named paper's long side becomes the width.
    sbWidth->setValue(landscape ? kPapers[i].height : kPapers[i].width);
    sbHeight->setValue(landscape ? kPapers[i].width : kPapers[i].height);
    m_updating = false;
}

void TfrmPageSetup::orientationChosen()
{
    if (m_updating)
        return;
    const bool landscape = cbOrientation->currentIndex() == 1;
    const double w = sbWidth->value(), h = sbHeight->value();
    // The spins are swapped only when the page's shape disagrees with the choice. Turning a square
    // page to landscape swaps equal values, so its size stays the same.
    if ((w > h) != landscape) {
        m_updating = true;
        sbWidth->setValue(h);
        sbHeight->setValue(w);
        m_updating = false;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tags/ui/frmnumbertags.h"

#include "common/translatelanguage.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/dbnavigator.h"
#include "ringdesk/widgets/recordsetmodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The record set is parented to the dialog, which deletes it. The store uses the same connection
// and dialect as the rows it opens.
TfrmNumberTags::TfrmNumberTags(TdmTele& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_store(dm.connectionName(), dm.dialect()),
      m_rows(new RecordSet(dm.connectionName(), dm.dialect(), this))
{
    // The language fragments for this window are looked up under this object name, and tests find
    // the child widgets by theirs.
    setObjectName(QStringLiteral("frmNumberTags"));
    setWindowTitle(QStringLiteral("号码标记"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    DBNavigator1 = new DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    bar->addWidget(DBNavigator1);
    bar->addStretch(1);
    auto* import = new QPushButton(QStringLiteral("从文件导入"), this);
    import->setObjectName(QStringLiteral("btnImport"));
    auto* exportButton = new QPushButton(QStringLiteral("导出数据"), this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    bar->addWidget(import);
    bar->addWidget(exportButton);
    layout->addLayout(bar);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1);
    auto* hint = new QLabel(QStringLiteral("号码或前缀(如 400*)；类别：骚扰 = 拦截，不弹出不响铃；贵宾 = 置顶；其它为自定类别"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    // Each column gives a field, a heading and a width. The Kind column carries three further
    // flags.
    m_model = new RecordSetModel(*m_rows,
                                 {{QStringLiteral("Pattern"), QStringLiteral("号码/前缀"), 140},
                                  {QStringLiteral("Label"), QStringLiteral("标签"), 160},
                                  {QStringLiteral("Kind"), QStringLiteral("类别"), 100, false, false, true}},
                                 this);
    m_model->attach(DBGrid1);
    DBNavigator1->setDataSet(m_rows);
    // The hint list has nine entries, written in the same order as the nine shown buttons.
    DBNavigator1->setShownButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                                   DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit,
                                   DBNavigator::Post, DBNavigator::Cancel});
    DBNavigator1->setHints({QStringLiteral("第一条记录"), QStringLiteral("前一条记录"), QStringLiteral("下一条记录"),
                            QStringLiteral("最后一条记录"), QStringLiteral("插入一条记录"), QStringLiteral("删除当前记录"),
                            QStringLiteral("编辑当前记录"), QStringLiteral("保存当前修改"), QStringLiteral("取消当前修改")});
    connect(import, &QPushButton::clicked, this, &TfrmNumberTags::importRows);
    connect(exportButton, &QPushButton::clicked, this, &TfrmNumberTags::exportRows);

    // Created after every child widget and its object name are in place.
    TL = new TTranslateLanguage(this);
    // The table is made before the first reload, so opening the grid on a fresh database has rows
    // to select from. Failure is not reported here.
    m_store.ensureTable();
    reload();
}

void TfrmNumberTags::reload()
{
    // Reopens the rows with the table's current contents. Importing calls this so the grid shows
    // what the file added.
    m_store.openForEditing(*m_rows);
}

void TfrmNumberTags::exportRows()
{
    // Exports what the model and grid show. chooseFile lets tests supply the file name without a
    // dialog.
    sheets::exportGridResult(this, m_model, DBGrid1, chooseFile);
}

void TfrmNumberTags::importRows()
{
    // Rows of a known pattern take the file's label and kind.
    sheets::importIntoTable(this, m_dm, DBGrid1, tags::kTable, QStringLiteral("Pattern"), chooseFile);
    reload();
}

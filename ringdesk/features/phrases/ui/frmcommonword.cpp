// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/phrases/ui/frmcommonword.h"

#include "common/frminputtextdlg.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/datamodule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The store gets the data module's connection name and dialect; the tree is filled only at the
// end, once the widgets and menu exist.
TfrmCommonWord::TfrmCommonWord(TdmTele& dm, QWidget* parent)
    : QDialog(parent), m_store(dm.connectionName(), dm.dialect())
{
    setObjectName(QStringLiteral("frmCommonWord"));
    setWindowTitle(QStringLiteral("常用文字"));
    resize(320, 400);
    auto* layout = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    // A custom context menu lets the handler below refresh availability before the menu pops up.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TreeView1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmCommonWord::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Double-click goes through OkClick, so double-clicking a category does not close the dialog.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { OkClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action gets an object name, which is how action() finds it for updateMenu() and the
    // tests.
    auto add = [this](const char* name, const char* caption, void (TfrmCommonWord::*slot)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("miAddPhrase", "增加常用文字", &TfrmCommonWord::AddPhrase);
    add("miDeletePhrase", "删除常用文字", &TfrmCommonWord::DeletePhrase);
    PopupMenu1->addSeparator();
    add("miAddCategory", "增加分类", &TfrmCommonWord::AddCategory);
    add("miDeleteCategory", "删除分类", &TfrmCommonWord::DeleteCategory);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateMenu();
        // The request's position is in viewport coordinates, so it is mapped from the viewport to
        // screen.
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
    });

    TL = new TTranslateLanguage(this);
    // The default prompt is the input dialog; tests replace this hook to script the answers.
    inputText = [this](QString& t, const QString& prompt, const QString& caption) {
        return InputText(t, prompt, caption, this);
    };
    load();
}

QString TfrmCommonWord::text(const QString& key, const QString& def) const
{
    // Without a TTranslateLanguage the built-in default text is used.
    return TL ? TL->GetText(key, def) : def;
}

QAction* TfrmCommonWord::action(const QString& name) const
{
    // Yields null for any name other than the four actions made in the constructor.
    return PopupMenu1->findChild<QAction*>(name);
}

void TfrmCommonWord::load()
{
    // A full rebuild from the database: categories added in the tree but never given a phrase are
    // not recreated.
    TreeView1->clear();
    for (const phrases::Category& c : m_store.load()) {
        auto* node = new QTreeWidgetItem(TreeView1, {c.name});
        for (const QString& p : c.phrases)
            new QTreeWidgetItem(node, {p});
    }
    TreeView1->expandAll();
}

QString TfrmCommonWord::selectedPhrase() const
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Only child items are phrases; a top-level item or no selection gives an empty string, and so
    // would a phrase stored as empty text.
    return item && item->parent() ? item->text(0) : QString();
}

void TfrmCommonWord::updateMenu()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    // A phrase can be added from a category or from one of its phrases, since AddPhrase falls back
    // to the parent.
    action("miAddPhrase")->setEnabled(item != nullptr);
    action("miDeletePhrase")->setEnabled(item && item->parent());
    action("miDeleteCategory")->setEnabled(item && !item->parent());
    action("miAddCategory")->setEnabled(true);
}

void TfrmCommonWord::OkClick()
{
    // With nothing or a category selected, OK leaves the dialog open.
    if (!selectedPhrase().isEmpty())
        accept();
}

void TfrmCommonWord::AddPhrase()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return;
    // With the current item "17951" under Prefix, the phrase goes into Prefix.
    QTreeWidgetItem* category = item->parent() ? item->parent() : item;
    QString phrase;
    // A cancelled prompt returns without writing anything.
    if (!inputText(phrase, text(QStringLiteral("InputCommonWord"), QStringLiteral("请输入常用文字")),
                   windowTitle()))
        return;
    // The database is written first and the tree changes only on success, so the tree never shows
    // a row that was not stored.
    if (!m_store.addPhrase(category->text(0), phrase)) {
        TranMsgBoxData(QStringLiteral("AddCommonWordFail"), QStringLiteral("增加常用文字失败："),
                       m_store.lastError(), MB_OK | MB_ICONERROR);
        return;
    }
    // Making the new phrase current means a further AddPhrase targets the same category.
    TreeView1->setCurrentItem(new QTreeWidgetItem(category, {phrase}));
    category->setExpanded(true);
}

void TfrmCommonWord::DeletePhrase()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !item->parent())
        return;
    // Anything but IDYES, including a closed box, cancels the deletion.
    if (TranMsgBoxCaptionFmt(QStringLiteral("DeleteCommonWord_Fm"), QStringLiteral("删除 %s"),
                             {item->text(0)}, QStringLiteral("DeleteCommonWordCaption"),
                             MB_YESNO | MB_ICONQUESTION, QStringLiteral("删除常用文字")) != IDYES)
        return;
    // Rows are matched by category name and phrase text, not by a row id.
    if (!m_store.deletePhrase(item->parent()->text(0), item->text(0))) {
        TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："), m_store.lastError(),
                       MB_OK | MB_ICONERROR);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of the tree; this happens only after the
    // database delete succeeded.
    delete item;
}

void TfrmCommonWord::AddCategory()
{
    QString name;
    // A name equal to an existing category adds a second top-level item; phrases added under
    // either share one Ident and merge on the next load.
    if (!inputText(name, text(QStringLiteral("InputCommonWordClass"), QStringLiteral("请输入常用文字分类")),
                   windowTitle()))
        return;
    // Nothing is written until a phrase is added under it.
    TreeView1->setCurrentItem(new QTreeWidgetItem(TreeView1, {name}));
}

void TfrmCommonWord::DeleteCategory()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || item->parent())
        return;
    if (TranMsgBoxCaptionFmt(QStringLiteral("DeleteCommonWordClass_Fm"), QStringLiteral("删除 %s"),
                             {item->text(0)}, QStringLiteral("DeleteCommonWordClassCaption"),
                             MB_YESNO | MB_ICONQUESTION, QStringLiteral("删除常用文字分类")) != IDYES)
        return;
    // For a category that has no stored phrase yet, this deletes no rows.
    if (!m_store.deleteCategory(item->text(0))) {
        TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："), m_store.lastError(),
                       MB_OK | MB_ICONERROR);
        return;
    }
    // Deleting the top-level item also deletes its child phrase items.
    delete item;
}

bool PickCommonWord(TdmTele& dm, QWidget* owner, QString& picked)
{
    // A stack dialog parented to owner; exec() runs it modally.
    TfrmCommonWord window(dm, owner);
    // The selection is checked again, so an acceptance with no phrase selected still gives false.
    if (window.exec() != QDialog::Accepted || window.selectedPhrase().isEmpty())
        return false;
    // Read while the dialog still exists; it is destroyed on return.
    picked = window.selectedPhrase();
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/phrases/phrasestore.h"

#include <QDialog>
#include <functional>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TdmTele;
class TTranslateLanguage;

// 常用文字: a picker of stored phrases in categories, which the user can also maintain.
class TfrmCommonWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCommonWord(TdmTele& dm, QWidget* parent = nullptr);

    std::function<bool(QString& text, const QString& prompt, const QString& caption)> inputText;

    QTreeWidget* tree() const { return TreeView1; }
    QAction* action(const QString& name) const;
    // The selected phrase, empty when a category or nothing is selected.
    QString selectedPhrase() const;
    void updateMenu();  // availability as the menu opens
    void AddPhrase();
    void DeletePhrase();
    void AddCategory();
    void DeleteCategory();
    void OkClick();

    TTranslateLanguage* TL = nullptr;

private:
    void load();
    QString text(const QString& key, const QString& def) const;

    phrases::PhraseStore m_store;
    QTreeWidget* TreeView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
};

// Shows the picker modally: true with the phrase when it was closed with "确定" on a phrase.
bool PickCommonWord(TdmTele& dm, QWidget* owner, QString& picked);

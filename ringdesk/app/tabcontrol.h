// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTabBar>

// A row of flat tab buttons whose captions a language file can replace (TitleCaptions<i>).
class TabControl : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(QStringList titleCaptions READ titleCaptions WRITE setTitleCaptions)
public:
    explicit TabControl(QWidget* parent = nullptr) : QTabBar(parent) {}

    QStringList titleCaptions() const
    {
        QStringList list;
        for (int i = 0; i < count(); ++i)
            list << tabText(i);
        return list;
    }
    void setTitleCaptions(const QStringList& captions)
    {
        for (int i = 0; i < count() && i < captions.size(); ++i)
            setTabText(i, captions[i]);
    }
};

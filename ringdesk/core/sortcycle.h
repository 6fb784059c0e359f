// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The sort cycle of a grid's column titles: another column starts ascending (0); the same column
// steps ascending, descending, unsorted (0, 1, 2) and round again.
struct SortState {
    QString field;
    int state = 2;

    void click(const QString& clicked)
    {
        if (clicked.compare(field, Qt::CaseInsensitive) != 0) {
            field = clicked;
            state = 0;
        } else {
            state = (state + 1) % 3;
        }
    }
};

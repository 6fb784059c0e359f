// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/layoutstore.h"

#include <QColor>
#include <QFont>
#include <QObject>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TfrmVeskMain;

// The main window's customisation by its user: the saved layout (sizes, fonts, colours), the mouse
// chords on its controls (caption, font, colour), keyboard nudging and resizing of its edits.
// One per window, a child of it.
class VeskMainLayout : public QObject {
    Q_OBJECT
public:
    explicit VeskMainLayout(TfrmVeskMain& window);
    // The window's instance, made on first use.
    static VeskMainLayout& of(TfrmVeskMain& window);

    void ASaveLayoutExecute();
    // command: the user's "恢复窗口布局" (which may reset); otherwise the window's creation.
    void ARestoreLayoutExecute(bool command);

    // The controls whose font and colour are customisable (by name).
    QList<QWidget*> customisable() const;
    WindowLayout currentLayout() const;

    // What the chords ask; tests replace them. True with the value replaced on OK.
    std::function<bool(QFont& font, QWidget* parent)> chooseFont;
    std::function<bool(QColor& color, QWidget* parent)> chooseColor;

    // A control's "colour" (its background) as the settings keep it.
    static QColor colorOf(const QWidget* control);
    static void setColorOf(QWidget* control, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Panel1MouseDown(QWidget* control, const QMouseEvent* event);
    void DBEdit1KeyDown(QWidget* control, const QKeyEvent* event);
    void Panel3Resize(QWidget* panel);
    void applyLayout(const WindowLayout& layout);
    void applyFontsAndColors();
    QWidget* floating(QWidget* control);

    TfrmVeskMain& m_window;
    LayoutStore m_store;
};

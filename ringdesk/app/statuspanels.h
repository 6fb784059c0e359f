// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>
#include <QVector>

class QLabel;

// A status bar of fixed-width text panels, numbered from 0, with the panel under a click reported.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    // A width below 0 makes that panel take the rest of the bar.
    explicit StatusPanels(const QVector<int>& widths, QWidget* parent = nullptr);

    int count() const { return int(m_panels.size()); }
    QString text(int panel) const;
    void setText(int panel, const QString& text);
    int width(int panel) const;
    QLabel* panel(int index) const { return m_panels.value(index); }
    // The panel at x in the bar's coordinates; -1 right of the last.
    int panelAt(int x) const;

signals:
    void panelClicked(int panel);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVector<QLabel*> m_panels;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/firstframe.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Lives as a child of the window: it watches the window for its first show, then the native
// window for its first exposure, and deletes itself after the work.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget& window, std::function<void()> work, int boundMs)
        : QObject(&window), m_window(window), m_work(std::move(work)), m_boundMs(boundMs)
    {
        window.installEventFilter(this);
        if (window.isVisible())
            watchNativeWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show)
            watchNativeWindow();
        else if (watched == m_native && event->type() == QEvent::Expose && m_native->isExposed())
            // Queued: the window paints its exposed frame in the handler that runs after this filter.
            QTimer::singleShot(0, this, &FirstFrameWatcher::run);
        return false;
    }

private:
    void watchNativeWindow()
    {
        if (m_native || !m_window.windowHandle())
            return;
        m_native = m_window.windowHandle();
        m_native->installEventFilter(this);
        if (m_native->isExposed())
            QTimer::singleShot(0, this, &FirstFrameWatcher::run);
        QTimer::singleShot(m_boundMs, this, &FirstFrameWatcher::run);
    }

    void run()
    {
        if (m_done)
            return;
        m_done = true;
        m_window.removeEventFilter(this);
        if (m_native)
            m_native->removeEventFilter(this);
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        work();
    }

    QWidget& m_window;
    QPointer<QWindow> m_native;
    std::function<void()> m_work;
    int m_boundMs;
    bool m_done = false;
};

}  // namespace

void runAfterFirstFrame(QWidget& window, std::function<void()> work, int boundMs)
{
    new FirstFrameWatcher(window, std::move(work), boundMs);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windowmessage.h"

#include <QObject>
#include <QSet>

#include <vector>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Window endpoints, the receiving side: registers a handle on construction, listens on its
// socket and answers every message after the handler ran on the main thread. Unregisters and
// removes the socket on destruction. While the main thread waits in sendMessage for another
// process, messages for the endpoints of this process are still served.
class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    explicit WindowEndpoint(MessageHandler handler, QObject* parent = nullptr);
    ~WindowEndpoint() override;

    WindowHandle handle() const { return m_handle; }

private:
    void acceptConnections();
    void readRequests(QLocalSocket* socket);
    void serveWaiting();
    void appendDescriptors(std::vector<int>& fds) const;
    static void installHook();

    WindowHandle m_handle = 0;
    MessageHandler m_handler;
    QLocalServer* m_server = nullptr;
    QSet<QLocalSocket*> m_busy; // sockets whose message is being handled
};

} // namespace platform

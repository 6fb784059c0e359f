#pragma once

#include "platform/windowmessage.h"

#include <QObject>

class QLocalServer;

namespace platform {

// Window endpoints, the receiving side: registers a handle on construction, listens on its
// socket and answers every message after the handler ran on the main thread. Unregisters and
// removes the socket on destruction.
class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    explicit WindowEndpoint(MessageHandler handler, QObject* parent = nullptr);
    ~WindowEndpoint() override;

    WindowHandle handle() const { return m_handle; }

private:
    void acceptConnections();

    WindowHandle m_handle = 0;
    MessageHandler m_handler;
    QLocalServer* m_server = nullptr;
};

}  // namespace platform

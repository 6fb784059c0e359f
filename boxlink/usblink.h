#pragma once

#include "boxlink/boxprogram.h"
#include "platform/ch375.h"

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {
class Ch375Receiver;
}

namespace boxlink {

// The USB side of the box link. The service drives one box (device 0, the flag UsbOpen); the client
// up to eight (devices 0..7, UsbCount of them open from index 0 without a gap). Bytes of every box
// come out of received() on the main thread; the boxes cannot be told apart there.
class UsbLink : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kTimeoutMs = 500;
    static constexpr int kRetryWaitMs = 1000;

    // key: the translation key of the text (empty for texts shown as they are); text: the default.
    using MessageSink = std::function<void(const QString& key, const QString& text)>;
    using Sleep = std::function<void(int ms)>;

    UsbLink(BoxProgram program, platform::Ch375Library& library, QObject* parent = nullptr);
    ~UsbLink() override;

    void setMessageSink(MessageSink sink) { m_message = std::move(sink); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }

    // OpenUsb: reopens the boxes. Service: true when device 0 is open. Client: true when at least one
    // box is open.
    bool openUsb();
    // Service: closes device 0 when open. Client: closes the boxes counted by UsbCount.
    void closeUsb();
    // Client at program end: closes every device index.
    void closeAll();

    bool UsbOpen() const { return m_usbCount > 0; }
    int UsbCount() const { return m_usbCount; }

signals:
    void received(const QByteArray& bytes);

private:
    bool openService();
    bool openClient();
    void closeDevice(int index);
    void message(const QString& key, const QString& text);

    BoxProgram m_program;
    platform::Ch375Library& m_library;
    platform::Ch375Receiver* m_receiver;
    MessageSink m_message;
    Sleep m_sleep;
    int m_usbCount = 0;
    bool m_missingLibraryShown = false;
};

}  // namespace boxlink

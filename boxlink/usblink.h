// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ch375.h"

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {
class Ch375Receiver;
}

namespace boxlink {

// How many USB boxes a link drives.
enum class UsbBoxes {
    One,        // device 0 only, the flag UsbOpen
    UpToEight,  // devices 0..7, UsbCount of them open from index 0 without a gap
};

// The USB side of the box link, for one box or up to eight. Bytes of every box come out of
// received() on the main thread; the boxes cannot be told apart there.
class UsbLink : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kTimeoutMs = 500;
    static constexpr int kRetryWaitMs = 1000;

    // key: the translation key of the text (empty for texts shown as they are); text: the default.
    using MessageSink = std::function<void(const QString& key, const QString& text)>;
    using Sleep = std::function<void(int ms)>;

    UsbLink(UsbBoxes boxes, platform::Ch375Library& library, QObject* parent = nullptr);
    ~UsbLink() override;

    void setMessageSink(MessageSink sink) { m_message = std::move(sink); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }

    // OpenUsb: reopens the boxes. One: true when device 0 is open. Up to eight: true when at least one
    // box is open.
    bool openUsb();
    // One: closes device 0 when open. Up to eight: closes the boxes counted by UsbCount.
    void closeUsb();
    // At program end: closes every device index.
    void closeAll();

    bool UsbOpen() const { return m_usbCount > 0; }
    int UsbCount() const { return m_usbCount; }

signals:
    void received(const QByteArray& bytes);

private:
    bool openOne();
    bool openUpToEight();
    void closeDevice(int index);
    void message(const QString& key, const QString& text);

    UsbBoxes m_boxes;
    platform::Ch375Library& m_library;
    platform::Ch375Receiver* m_receiver;
    MessageSink m_message;
    Sleep m_sleep;
    int m_usbCount = 0;
    bool m_missingLibraryShown = false;
};

}  // namespace boxlink

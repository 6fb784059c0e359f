// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/telecomport.h"

#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/commandexchange.h"
#include "boxlink/portname.h"
#include "boxlink/serialboxport.h"
#include "boxlink/seriallink.h"
#include "boxlink/protocol/uploadexchange.h"
#include "boxlink/usblink.h"
#include "platform/ch375libusb.h"
#include "platform/codepage.h"
#include "platform/usbwatcher.h"

#include <QCoreApplication>
#include <QTimer>

namespace boxlink {

namespace {

// Spaces and control characters at both ends go.
QString trimSpaces(const QString& text)
{
    // Any character at or below the space counts, control codes included. For example, " 123\n"
    // gives begin 1 and end 4, so the result is "123". A text of only spaces gives an empty
    // string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

// m_policy and m_settings dereference pointers from the moved-in parts without a check, so policy
// and settingsStore must be set. The members are initialised in declaration order, and m_parts
// comes first. m_rules is copied here, so the port rules are read once per session.
TTeleComport::TTeleComport(TeleComportParts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_policy(*m_parts.policy),
      m_rules(m_policy.portRules()), m_settings(*m_parts.settingsStore, m_parts.settingNames),
      m_port(new SerialLink(this))
{
    if (!m_parts.usbLibrary) {
        // With no library given, the session makes its own libusb binding and owns it.
        // m_parts.usbLibrary then points at it, so UsbLink always gets a library.
        m_ownUsbLibrary = std::make_unique<platform::LibusbCh375Library>();
        m_parts.usbLibrary = m_ownUsbLibrary.get();
    }
    m_usb = new UsbLink(m_rules.usbBoxes, *m_parts.usbLibrary, this);
    // USB messages go through showMessage, so they are dropped when there is no ui.
    m_usb->setMessageSink([this](const QString& key, const QString& text) { showMessage(key, text); });
    if (m_parts.sleep)
        m_usb->setSleep(m_parts.sleep);

    // 9600 8N1 are the link's own defaults.
    connect(m_port, &SerialLink::received, this, &TTeleComport::onSerialReceived);
    connect(m_port, &SerialLink::afterOpen, this, &TTeleComport::afterOpen);
    connect(m_port, &SerialLink::afterClose, this, &TTeleComport::afterClose);
    connect(m_port, &SerialLink::deviceLost, this, &TTeleComport::onDeviceLost);
    connect(m_usb, &UsbLink::received, this, &TTeleComport::onUsbReceived);
    // This single-shot timer is restarted by takeRecords for each arrival that leaves a record
    // start waiting. It fires only after kLinePauseMs without a new byte.
    m_linePause = new QTimer(this);
    m_linePause->setSingleShot(true);
    m_linePause->setInterval(kLinePauseMs);
    connect(m_linePause, &QTimer::timeout, this, &TTeleComport::onLinePaused);
    if (m_parts.usbWatcher) {
        // Arrival and removal take the same path; the TUSB pointer and the number are ignored.
        m_parts.usbWatcher->OnArrival = [this](TUSB*, int) { HandleUsbChange(); };
        m_parts.usbWatcher->OnRemove = [this](TUSB*, int) { HandleUsbChange(); };
    }
    // Acknowledgements stay off until CheckStoredCalls finds that the box answers the stored-count
    // query.
    m_receiver.setAckMode(false);
    SendNoAuto = m_parts.sendNoAuto;
    OwnerWindow = m_parts.owner;
    LastTime = now();
}

TTeleComport::~TTeleComport()
{
    if (m_parts.usbWatcher) {
        // The watcher outlives the session, so its callbacks are cleared before this object goes.
        m_parts.usbWatcher->OnArrival = nullptr;
        m_parts.usbWatcher->OnRemove = nullptr;
    }
    // No notices while going away.
    disconnect(m_port, nullptr, this, nullptr);
    // closeUsbAtEnd decides whether open USB boxes are closed when the session ends.
    if (m_rules.closeUsbAtEnd)
        m_usb->closeAll();
    // The USB link's reader routines must end before a library of our own goes.
    delete m_usb;
    m_usb = nullptr;
}

QDateTime TTeleComport::now() const
{
    // An injected clock replaces the PC clock for every time the session takes.
    return m_parts.now ? m_parts.now() : QDateTime::currentDateTime();
}

bool TTeleComport::UsbOpen() const
{
    return m_usb->UsbOpen();
}

int TTeleComport::UsbCount() const
{
    return m_usb->UsbCount();
}

void TTeleComport::showMessage(const QString& key, const QString& text)
{
    if (m_parts.ui)
        m_parts.ui->showMessage(key, text);
}

QString TTeleComport::translate(const QString& key, const QString& def) const
{
    return m_parts.ui ? m_parts.ui->translate(key, def) : def;
}

bool TTeleComport::storePortName(const QString& name)
{
    return storeSettings([&] { m_settings.setPortName(name); });
}

// Returns true when the write does not throw. A std::exception is shown with an empty key and
// gives false; any other exception type is not caught here.
bool TTeleComport::storeSettings(const std::function<void()>& write)
{
    // A settings file or table that refuses the write must not take the program down with it.
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        showMessage(QString(), QString::fromUtf8(e.what()));
        return false;
    }
}

bool TTeleComport::ChoosePort()
{
    QString name = m_settings.portName();
    // False when there is no ui or the dialog is left. Otherwise the edited name is stored, and
    // the result is whether the store took it.
    if (!m_parts.ui || !m_parts.ui->editPortName(name))
        return false;
    return storePortName(name);
}

bool TTeleComport::applyStoredSettings(const QString& name)
{
    m_port->setPortName(name);
    const SerialSettings stored = m_settings.read(m_port->settings());
    // The && chain stops at the first code the link refuses, so later codes keep their previous
    // values.
    return m_port->setBaudCode(stored.baudCode) && m_port->setDataBitsCode(stored.dataBitsCode) &&
           m_port->setStopBitsCode(stored.stopBitsCode) && m_port->setParityCode(stored.parityCode);
}

bool TTeleComport::Open()
{
    QString name = m_settings.portName();
    // Without a stored name, one is asked for and stored first. A refusal at any step ends the
    // open with false.
    if (name.isEmpty()) {
        if (!m_parts.ui || !m_parts.ui->editPortName(name) || !storePortName(name))
            return false;
    }
    // If the link was open, closing it here emits afterClose, which runs the policy's afterClose.
    m_port->close();

    if (isUsbPortName(name)) {
        m_usb->openUsb();
        m_port->setPortName(QLatin1String(kUsbSerialName));
        // portState -1 means open and 0 means closed. For the USB link the shared port number is
        // 0.
        m_policy.portState(UsbOpen() ? -1 : 0);
        m_policy.portNumber(0);
        return UsbOpen();
    }

    // An empty reason means success.
    QString reason;
    if (!applyStoredSettings(name))
        reason = QStringLiteral("a stored line setting is not valid");
    else if (!m_port->open())
        reason = m_port->lastError();
    if (reason.isEmpty()) {
        m_policy.portState(-1);
        m_policy.portNumber(sharedPortNumber(name));
        return true;
    }
    // The port is missing, in use or refused a value: offer another name for the next open.
    QString other = name;
    // The dialog may change the name. It is stored only when the dialog accepts, and the open
    // still returns false; the new name takes effect at the next Open.
    if (m_parts.ui && m_parts.ui->choosePortAfterFailure(other, reason))
        storePortName(other);
    return false;
}

bool TTeleComport::Close()
{
    m_port->close();
    // With closeUsbWithPort the USB boxes always close. Otherwise they close only when the USB
    // name was the one in use and they are open, and the state then drops to 0.
    if (m_rules.closeUsbWithPort) {
        m_usb->closeUsb();
    } else if (m_port->portName() == QLatin1String(kUsbSerialName) && UsbOpen()) {
        m_usb->closeUsb();
        m_policy.portState(0);
    }
    return false;
}

void TTeleComport::afterOpen()
{
    m_policy.afterOpen(*this);
}

void TTeleComport::afterClose()
{
    m_policy.afterClose(*this);
}

void TTeleComport::onDeviceLost(const QString& reason)
{
    // The link already closed itself; it stays closed until someone opens it again.
    if (m_parts.ui)
        m_parts.ui->notice(QStringLiteral("Box port: %1 went away (%2); it stays closed until opened again")
                               .arg(m_port->portName(), reason));
}

bool TTeleComport::SetPortName(const QString& name)
{
    // A USB or COM0 name is stored as the USB name and leaves the serial link untouched. The
    // result is whether the USB link is already open.
    if (isUsbOrCom0(name)) {
        if (!storePortName(QLatin1String(kUsbPortName)))
            return false;
        m_policy.portNumber(0);
        return UsbOpen();
    }
    // The link is reopened only if it was open. For example, with a closed link and a name the
    // store takes, ok is true and portState becomes 0.
    const bool wasOpen = m_port->isOpen();
    m_port->close();
    m_port->setPortName(name);
    // One guarded step: a name that cannot be stored leaves the port closed.
    const bool ok = storePortName(m_port->portName()) && (!wasOpen || m_port->open());
    m_policy.portState(wasOpen && ok ? -1 : 0);
    m_policy.portNumber(sharedPortNumber(m_port->portName()));
    return ok;
}

bool TTeleComport::SetupPort()
{
    // Returns the open state before the call, not whether the reopen worked. A refused store is
    // shown but does not stop the reopen.
    const bool wasOpen = m_port->isOpen();
    m_port->close();
    if (m_parts.ui)
        m_parts.ui->setupSerialPort(*m_port);
    storeSettings([&] { m_settings.write(m_port->settings()); });
    if (wasOpen || m_rules.openAfterSetup)
        m_port->open();
    m_policy.portNumber(sharedPortNumber(m_port->portName()));
    return wasOpen;
}

int TTeleComport::CheckLine()
{
    // Over a closed port (a USB link included) nothing can answer: refuse at once, writing nothing.
    if (!m_port->isOpen())
        return -1;
    // The hold lasts until this method returns. receiveTaken runs while the hold is still on, and
    // the release then queues a report of anything still waiting.
    SerialBoxPort port(*m_port);
    const int state = CommandExchange(port, m_parts.exchangeClock).checkLine();
    receiveTaken(port);
    return state;
}

int TTeleComport::Dial(const QString& digits)
{
    if (!m_port->isOpen())
        return -1;
    SerialBoxPort port(*m_port);
    // More than 254 digits cannot be framed: refused without writing.
    const bool dialled = CommandExchange(port, m_parts.exchangeClock).dial(digits.toLatin1().toStdString());
    receiveTaken(port);
    // A dial refused without writing also gives -1.
    return dialled ? 0 : -1;
}

int TTeleComport::QueryStoredCount()
{
    if (!m_port->isOpen())
        return -1;
    SerialBoxPort port(*m_port);
    const int count = CommandExchange(port, m_parts.exchangeClock).queryStoredCount();
    receiveTaken(port);
    return count;
}

int TTeleComport::UploadStored()
{
    if (!m_port->isOpen())
        return -1;
    SerialBoxPort port(*m_port);
    UploadExchange upload(port, m_parts.exchangeClock);
    // The upload reads into the receiver's buffer and hands each record to handleRecord as it
    // comes, so no receiveTaken follows.
    return upload.run(m_receiver.receiveBuffer(), [this](const BoxRecord& record) { handleRecord(record); });
}

void TTeleComport::CheckStoredCalls()
{
    const int count = QueryStoredCount();
    // A count of -1 (closed link, or no answer) turns acknowledgements off. A count of 0 turns
    // them on without an upload.
    m_receiver.setAckMode(count >= 0);
    if (count > 0)
        UploadStored();
}

bool TTeleComport::DialNumber(const QString& text)
{
    const QString number = trimSpaces(text);
    // The line is checked before the emptiness test, so an empty or blank text still writes a line
    // check and then gives false.
    if (CheckLine() != 0)
        return false;
    if (number.isEmpty())
        return false;
    return Dial(number) == 0;
}

void TTeleComport::receiveTaken(const SerialBoxPort& port)
{
    // The exchange read whatever the box sent meanwhile; a call among it still goes the receive path.
    const Bytes& taken = port.taken();
    // The taken bytes include the exchange's answer frames; the receiver sorts records from the
    // rest.
    arrive(QByteArray(reinterpret_cast<const char*>(taken.data()), static_cast<qsizetype>(taken.size())),
           ReceivePath::Serial);
}

void TTeleComport::onSerialReceived(int count)
{
    // Reads exactly the announced count. This raises the link's read counter, so reportWaiting
    // reports again if more came meanwhile.
    arrive(m_port->read(count), ReceivePath::Serial);
}

void TTeleComport::onUsbReceived(const QByteArray& bytes)
{
    arrive(bytes, ReceivePath::Usb);
}

void TTeleComport::arrive(const QByteArray& got, ReceivePath path)
{
    if (got.isEmpty())
        return;
    const ByteView bytes(reinterpret_cast<const uint8_t*>(got.constData()), static_cast<size_t>(got.size()));
    // The acknowledgement always goes over the serial link, whichever path the bytes came by.
    Arrival arrival = m_receiver.arrive(bytes, path);
    // No acknowledgement is written over a closed port.
    if (arrival.sendAcknowledgement && m_port->isOpen()) {
        const Bytes ack = commandFrame(BoxCommand::Acknowledge);
        m_port->write(
            QByteArray(reinterpret_cast<const char*>(ack.data()), static_cast<qsizetype>(ack.size())));
    }
    takeRecords(std::move(arrival.taken));
}

void TTeleComport::onLinePaused()
{
    takeRecords(m_receiver.linePaused());
}

void TTeleComport::takeRecords(Taken taken)
{
    m_droppedBytes += taken.droppedBytes;
    if (taken.waiting) {
        // While a record start is incomplete, dropped bytes are not yet reported. The report comes
        // when an arrival or the pause ends the episode.
        m_linePause->start();  // from the newest byte on
    } else {
        m_linePause->stop();
        reportDropped();
    }
    for (BoxRecord& record : taken.records)
        m_undelivered.push_back(std::move(record));
    // A delivery may let events run (the client's message pump, a notice that waits for another
    // process): records of a nested arrival queue up behind these, so calls keep their order.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_undelivered.empty()) {
        // The record is moved out and popped before handling. A nested arrival may push to the
        // deque while handleRecord runs, and this copy stays valid.
        const BoxRecord record = std::move(m_undelivered.front());
        m_undelivered.pop_front();
        handleRecord(record);
    }
    m_delivering = false;
}

void TTeleComport::reportDropped()
{
    // Once per episode of a broken line, not once per arrival.
    if (m_droppedBytes == 0)
        return;
    if (m_parts.ui)
        m_parts.ui->notice(
            QStringLiteral("Box line: %1 bytes of a broken record dropped").arg(qulonglong(m_droppedBytes)));
    m_droppedBytes = 0;
}

void TTeleComport::handleRecord(const BoxRecord& record)
{
    // A TypeDigits verdict only types the number. Only a Call verdict is delivered; any other
    // record is ignored.
    const Acceptance verdict = acceptRecord(record, m_policy.acceptanceRules());
    const QString number =
        QString::fromLatin1(record.number.data(), static_cast<qsizetype>(record.number.size()));
    if (verdict == Acceptance::TypeDigits) {
        m_policy.typeDigits(number);
        return;
    }
    if (verdict != Acceptance::Call)
        return;
    m_policy.beforeDelivery(record);
    // The number is read as Latin-1, and the name is converted from file text to UTF-8. The call
    // time comes from the record's date text with the session clock as reference.
    m_policy.deliverCall(*this, BoxCall{number, m_policy.callTime(record.dateText, now()),
                                        QString::fromStdString(platform::fileTextToUtf8(record.name)),
                                        record.isDtmf});
}

void TTeleComport::DeliverCall(const QString& number, const QDateTime& time)
{
    m_policy.deliverCall(*this, BoxCall{number, time});
}

void TTeleComport::DeliverCall(const QString& number, const std::string& dateText)
{
    // The date text is turned into a time by the policy, with the session clock as reference.
    m_policy.deliverCall(*this, BoxCall{number, m_policy.callTime(dateText, now())});
}

void TTeleComport::HandleUsbChange()
{
    // Changes are ignored unless the policy says the stored name selects USB.
    if (!m_policy.selectsUsb(m_settings.portName()))
        return;
    m_usb->openUsb();
    m_policy.usbChanged(*this);
}

QString TTeleComport::ShowBoxVersion()
{
    m_port->close();
    const QString text = m_parts.ui ? m_parts.ui->showBoxVersion(m_port->portName()) : QString();
    // The serial link is reopened after the dialog whether or not it was open before. The text is
    // empty without a ui.
    m_port->open();
    return text;
}

}  // namespace boxlink

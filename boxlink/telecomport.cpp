#include "boxlink/telecomport.h"

#include "boxlink/boxframes.h"
#include "boxlink/callacceptance.h"
#include "boxlink/calldate.h"
#include "boxlink/commandexchange.h"
#include "boxlink/portname.h"
#include "boxlink/serialboxport.h"
#include "boxlink/seriallink.h"
#include "boxlink/uploadexchange.h"
#include "boxlink/usblink.h"
#include "platform/ch375libusb.h"
#include "platform/usbwatcher.h"

#include <QCoreApplication>

namespace boxlink {

namespace {

BoxDateTime toBoxDateTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return {d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second()};
}

QDateTime toQDateTime(const BoxDateTime& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// Spaces and control characters at both ends go.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

TTeleComport::TTeleComport(TeleComportParts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_settings(*m_parts.settingsStore, m_parts.settingNames),
      m_port(new SerialLink(this)), m_receiver(m_parts.program)
{
    if (!m_parts.usbLibrary) {
        m_ownUsbLibrary = std::make_unique<platform::LibusbCh375Library>();
        m_parts.usbLibrary = m_ownUsbLibrary.get();
    }
    m_usb = new UsbLink(m_parts.program, *m_parts.usbLibrary, this);
    m_usb->setMessageSink([this](const QString& key, const QString& text) { showMessage(key, text); });
    if (m_parts.sleep)
        m_usb->setSleep(m_parts.sleep);

    // 9600 8N1 are the link's own defaults.
    connect(m_port, &SerialLink::received, this, &TTeleComport::onSerialReceived);
    connect(m_port, &SerialLink::afterOpen, this, &TTeleComport::afterOpen);
    connect(m_port, &SerialLink::afterClose, this, &TTeleComport::afterClose);
    connect(m_port, &SerialLink::deviceLost, this, &TTeleComport::onDeviceLost);
    connect(m_usb, &UsbLink::received, this, &TTeleComport::onUsbReceived);
    if (m_parts.usbWatcher) {
        m_parts.usbWatcher->OnArrival = [this](TUSB*, int) { HandleUsbChange(); };
        m_parts.usbWatcher->OnRemove = [this](TUSB*, int) { HandleUsbChange(); };
    }
    m_receiver.setAckMode(false);
    SendNoAuto = m_parts.sendNoAuto;
    OwnerWindow = m_parts.owner;
    LastTime = now();
}

TTeleComport::~TTeleComport()
{
    if (m_parts.usbWatcher) {
        m_parts.usbWatcher->OnArrival = nullptr;
        m_parts.usbWatcher->OnRemove = nullptr;
    }
    // No notices while going away.
    disconnect(m_port, nullptr, this, nullptr);
    if (!isService())
        m_usb->closeAll();
    // The USB link's reader routines must end before a library of our own goes.
    delete m_usb;
    m_usb = nullptr;
}

QDateTime TTeleComport::now() const
{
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

void TTeleComport::setComportState(int32_t state)
{
    if (isService() && m_parts.sharedArea)
        m_parts.sharedArea->setComportState(state);
}

void TTeleComport::setComPort(int32_t port)
{
    if (isService() && m_parts.sharedArea)
        m_parts.sharedArea->setComPort(port);
}

bool TTeleComport::storePortName(const QString& name)
{
    return storeSettings([&] { m_settings.setPortName(name); });
}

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
    if (!m_parts.ui || !m_parts.ui->editPortName(name))
        return false;
    return storePortName(name);
}

bool TTeleComport::applyStoredSettings(const QString& name)
{
    m_port->setPortName(name);
    const SerialSettings stored = m_settings.read(m_port->settings());
    return m_port->setBaudCode(stored.baudCode) && m_port->setDataBitsCode(stored.dataBitsCode) &&
           m_port->setStopBitsCode(stored.stopBitsCode) && m_port->setParityCode(stored.parityCode);
}

bool TTeleComport::Open()
{
    QString name = m_settings.portName();
    if (name.isEmpty()) {
        if (!m_parts.ui || !m_parts.ui->editPortName(name) || !storePortName(name))
            return false;
    }
    m_port->close();

    if (isUsbPortName(name)) {
        m_usb->openUsb();
        m_port->setPortName(QLatin1String(kUsbSerialName));
        setComportState(UsbOpen() ? -1 : 0);
        setComPort(0);
        return UsbOpen();
    }

    QString reason;
    if (!applyStoredSettings(name))
        reason = QStringLiteral("a stored line setting is not valid");
    else if (!m_port->open())
        reason = m_port->lastError();
    if (reason.isEmpty()) {
        setComportState(-1);
        setComPort(sharedPortNumber(name));
        return true;
    }
    // The port is missing, in use or refused a value: offer another name for the next open.
    QString other = name;
    if (m_parts.ui && m_parts.ui->choosePortAfterFailure(other, reason))
        storePortName(other);
    return false;
}

bool TTeleComport::Close()
{
    m_port->close();
    if (isService()) {
        if (m_port->portName() == QLatin1String(kUsbSerialName) && UsbOpen()) {
            m_usb->closeUsb();
            setComportState(0);
        }
        return false;
    }
    m_usb->closeUsb();
    return false;
}

void TTeleComport::afterOpen()
{
    if (isService()) {
        setComportState(-1);
        return;
    }
    const QString text =
        m_parts.ui ? m_parts.ui->translate(QStringLiteral("OpenComport"), QStringLiteral("打开通讯端口"))
                   : QStringLiteral("打开通讯端口");
    LastText = now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + text;
    noticeOwner(kNoticePortState);
}

void TTeleComport::afterClose()
{
    if (isService()) {
        setComportState(0);
        return;
    }
    const QString text =
        m_parts.ui ? m_parts.ui->translate(QStringLiteral("CloseComport"), QStringLiteral("关闭通讯端口"))
                   : QStringLiteral("关闭通讯端口");
    LastText = now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + text;
    noticeOwner(kNoticePortState);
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
    if (isUsbOrCom0(name)) {
        if (!storePortName(QLatin1String(kUsbPortName)))
            return false;
        setComPort(0);
        return UsbOpen();
    }
    const bool wasOpen = m_port->isOpen();
    m_port->close();
    m_port->setPortName(name);
    // One guarded step: a name that cannot be stored leaves the port closed.
    const bool ok = storePortName(m_port->portName()) && (!wasOpen || m_port->open());
    setComportState(wasOpen && ok ? -1 : 0);
    setComPort(sharedPortNumber(m_port->portName()));
    return ok;
}

bool TTeleComport::SetupPort()
{
    const bool wasOpen = m_port->isOpen();
    m_port->close();
    if (m_parts.ui)
        m_parts.ui->setupSerialPort(*m_port);
    storeSettings([&] { m_settings.write(m_port->settings()); });
    if (isService()) {
        if (wasOpen)
            m_port->open();
        setComPort(sharedPortNumber(m_port->portName()));
        return wasOpen;
    }
    m_port->open();
    return wasOpen;
}

int TTeleComport::CheckLine()
{
    // Over a closed port (a USB link included) nothing can answer: refuse at once, writing nothing.
    if (!m_port->isOpen())
        return -1;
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
    return upload.run(m_receiver.receiveBuffer(), [this](const BoxRecord& record) { handleRecord(record); });
}

void TTeleComport::CheckStoredCalls()
{
    const int count = QueryStoredCount();
    m_receiver.setAckMode(count >= 0);
    if (count > 0)
        UploadStored();
}

bool TTeleComport::DialNumber(const QString& text)
{
    const QString number = trimSpaces(text);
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
    arrive(QByteArray(reinterpret_cast<const char*>(taken.data()), static_cast<qsizetype>(taken.size())),
           ReceivePath::Serial);
}

void TTeleComport::onSerialReceived(int count)
{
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
    const Arrival arrival = m_receiver.arrive(bytes, path);
    // No acknowledgement is written over a closed port.
    if (arrival.sendAcknowledgement && m_port->isOpen()) {
        const Bytes ack = commandFrame(BoxCommand::Acknowledge);
        m_port->write(
            QByteArray(reinterpret_cast<const char*>(ack.data()), static_cast<qsizetype>(ack.size())));
    }
    if (arrival.record)
        handleRecord(*arrival.record);
}

void TTeleComport::handleRecord(const BoxRecord& record)
{
    const Acceptance verdict =
        acceptRecord(record, m_parts.program, AcceptanceOptions{m_parts.sendDtmfByKeyboard});
    const QString number =
        QString::fromLatin1(record.number.data(), static_cast<qsizetype>(record.number.size()));
    if (verdict == Acceptance::TypeDigits) {
        if (m_parts.digitSender)
            m_parts.digitSender->sendDigits(number);
        return;
    }
    if (verdict != Acceptance::Call)
        return;
    if (isService()) {
        DeliverCall(number, toQDateTime(ParseBoxTime(record.dateText, toBoxDateTime(now()))));
        return;
    }
    // The client lets waiting window messages run before a good record, as its window system did.
    if (record.checksumOk)
        QCoreApplication::processEvents();
    DeliverCall(number, record.dateText);
}

void TTeleComport::DeliverCall(const QString& number, const QDateTime& time)
{
    int count = 0;
    if (m_parts.sharedArea)
        count = m_parts.sharedArea->addCall(number, time);
    if (m_parts.announcer) {
        m_parts.announcer->sendToAll(SendNoAuto ? QStringLiteral("#") + number +
                                                      time.toString(QStringLiteral(" yyyy-MM-dd hh:mm:ss"))
                                                : QStringLiteral("Call ") + QString::number(count));
    }
    if (m_parts.sharedArea && m_parts.notifier) {
        const int32_t handle = m_parts.sharedArea->clientHandle();
        if (handle > 0)
            m_parts.notifier->notify(handle, kNoticeCall);
    }
}

void TTeleComport::DeliverCall(const QString& number, const std::string& dateText)
{
    const QDateTime current = now();
    LastTime =
        m_parts.useComputerTime ? current : toQDateTime(ParseBoxTime(dateText, toBoxDateTime(current)));
    LastText = number;
    noticeOwner(kNoticeCall);
}

void TTeleComport::noticeOwner(int code)
{
    if (OwnerWindow)
        OwnerWindow->boxNotice(code);
}

void TTeleComport::HandleUsbChange()
{
    const QString name = m_settings.portName();
    const bool usb = isService() ? isUsbPortName(name) : name == QLatin1String(kUsbPortName);
    if (!usb)
        return;
    m_usb->openUsb();
    if (isService()) {
        setComportState(UsbOpen() ? -1 : 0);
        // Sent to whatever handle is stored; a zero handle receives nothing.
        if (m_parts.sharedArea && m_parts.notifier) {
            const int32_t handle = m_parts.sharedArea->clientHandle();
            if (handle != 0)
                m_parts.notifier->notify(handle, kNoticeUsbChange);
        }
        return;
    }
    noticeOwner(kNoticeUsbChange);
}

QString TTeleComport::ShowBoxVersion()
{
    m_port->close();
    const QString text = m_parts.ui ? m_parts.ui->showBoxVersion(m_port->portName()) : QString();
    m_port->open();
    return text;
}

}  // namespace boxlink

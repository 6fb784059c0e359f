// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usbeventsource.h"
#include "platform/usbpollingsource.h"

#include <atomic>
#include <thread>

#include <QTimer>

#include <libusb.h>

namespace platform {

namespace {

// Polling interval: each second a full device list is taken and compared with the previous one.
constexpr int kPollIntervalMs = 1000;
// The event thread wakes at least this often to check m_stop, so destruction waits at most about
// this long for the join.
constexpr int kEventWaitMs = 200;

// Packs the bus number, the device address and up to five port numbers, 8 bits each, into one key:
// bus 1, address 4, ports 2 and 3 give 0x01040203. A negative depth from libusb_get_port_numbers
// means no ports are added.
uint64_t deviceKey(libusb_device* dev)
{
    uint8_t ports[8] = {};
    const int depth = libusb_get_port_numbers(dev, ports, sizeof ports);
    uint64_t key = libusb_get_bus_number(dev);
    key = (key << 8) | libusb_get_device_address(dev);
    for (int i = 0; i < depth && i < 5; ++i)
        key = (key << 8) | ports[i];
    return key;
}

// Hotplug callbacks of libusb, run on an event thread of our own.
class HotplugEventSource : public UsbEventSource {
public:
    explicit HotplugEventSource(libusb_context* context) : m_context(context) {}

    // The order matters: m_stop first makes the callback ignore late events and ends the thread
    // loop, the callback is removed, and libusb_exit runs only after the thread no longer uses the
    // context.
    ~HotplugEventSource() override
    {
        m_stop = true;
        if (m_registered)
            libusb_hotplug_deregister_callback(m_context, m_handle);
        if (m_thread.joinable())
            m_thread.join();
        libusb_exit(m_context);
    }

    bool start(Report report) override
    {
        m_report = std::move(report);
        const int rc = libusb_hotplug_register_callback(
            m_context,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &HotplugEventSource::callback, this, &m_handle);
        if (rc != LIBUSB_SUCCESS)
            return false;
        m_registered = true;
        // Hotplug callbacks only run from inside libusb's event handling, so this thread has to
        // keep handling events for reports to arrive.
        m_thread = std::thread([this] {
            while (!m_stop) {
                timeval tv{0, kEventWaitMs * 1000};
                libusb_handle_events_timeout_completed(m_context, &tv, nullptr);
            }
        });
        return true;
    }

private:
    static int LIBUSB_CALL callback(libusb_context*, libusb_device*, libusb_hotplug_event event, void* self)
    {
        auto* source = static_cast<HotplugEventSource*>(self);
        // When start failed or the source is stopping, the event is dropped.
        if (source->m_report && !source->m_stop)
            source->m_report(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        return 0;  // stay registered
    }

    libusb_context* m_context;
    Report m_report;
    libusb_hotplug_callback_handle m_handle = 0;
    bool m_registered = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A source that never reports, for a system without any usable USB subsystem.
class NoEventSource : public UsbEventSource {
public:
    bool start(Report) override { return false; }
};

}  // namespace

PollingUsbEventSource::PollingUsbEventSource(Snapshot snapshot, int intervalMs)
    : m_snapshot(std::move(snapshot)), m_intervalMs(intervalMs)
{
}

PollingUsbEventSource::~PollingUsbEventSource()
{
    delete m_timer;
}

bool PollingUsbEventSource::start(Report report)
{
    m_report = std::move(report);
    // The first snapshot is the baseline, so devices already plugged in at start are not reported
    // as arrivals.
    m_known = m_snapshot();
    // The timer has no parent and is deleted by the destructor; its timeouts run poll on the
    // thread that called start.
    m_timer = new QTimer;
    m_timer->setInterval(m_intervalMs);
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start();
    return true;
}

void PollingUsbEventSource::poll()
{
    const std::set<uint64_t> now = m_snapshot();
    // One report per device that came or went.
    for (uint64_t key : m_known) {
        if (!now.count(key) && m_report)
            m_report(false);
    }
    for (uint64_t key : now) {
        if (!m_known.count(key) && m_report)
            m_report(true);
    }
    m_known = now;
}

std::unique_ptr<UsbEventSource> makeLibusbEventSource()
{
    libusb_context* context = nullptr;
    // When init fails, start on the returned source reports false, so the watcher's watching()
    // stays false.
    if (libusb_init(&context) != 0)
        return std::make_unique<NoEventSource>();
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return std::make_unique<HotplugEventSource>(context);
    // The polling source keeps the context for its snapshots; it is released with the source.
    std::shared_ptr<libusb_context> owner(context, libusb_exit);
    return std::make_unique<PollingUsbEventSource>(
        [owner] {
            std::set<uint64_t> keys;
            libusb_device** list = nullptr;
            const ssize_t count = libusb_get_device_list(owner.get(), &list);
            for (ssize_t i = 0; i < count; ++i)
                keys.insert(deviceKey(list[i]));
            // The list is freed only when it was obtained. An error count leaves the set empty,
            // which poll treats as every known device having left.
            if (count >= 0)
                libusb_free_device_list(list, 1);
            return keys;
        },
        kPollIntervalMs);
}

}  // namespace platform

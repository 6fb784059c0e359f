// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ch375libusb.h"

#include <atomic>
#include <thread>

#include <libusb.h>

namespace platform {

namespace {

// The reader thread wakes up this often to see whether it is to stop.
constexpr unsigned kInterruptPollMs = 100;
// The size of one interrupt packet read by the reader thread; its first byte reaches the routine
// as the waiting count.
constexpr int kInterruptPacket = 8;

// Both defaults have the IN direction bit set. Each address is replaced on its own, so a box that
// shows only an interrupt endpoint keeps the default bulk-in.
struct Endpoints {
    uint8_t interruptIn = 0x81;
    uint8_t bulkIn = 0x82;
};

// The first interrupt-in and bulk-in endpoints of interface 0; the chip's usual ones otherwise.
Endpoints findEndpoints(libusb_device* dev)
{
    Endpoints ep;
    libusb_config_descriptor* config = nullptr;
    // Without a descriptor the defaults are returned and there is nothing to free.
    if (libusb_get_active_config_descriptor(dev, &config) != 0 || !config)
        return ep;
    bool haveInt = false;
    bool haveBulk = false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
        for (int i = 0; i < alt.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& e = alt.endpoint[i];
            // OUT endpoints are skipped by the direction bit of their address.
            if ((e.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) != LIBUSB_ENDPOINT_IN)
                continue;
            const int type = e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
            // Only the first endpoint of each type counts; later ones of the same type are
            // ignored.
            if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT && !haveInt) {
                ep.interruptIn = e.bEndpointAddress;
                haveInt = true;
            } else if (type == LIBUSB_TRANSFER_TYPE_BULK && !haveBulk) {
                ep.bulkIn = e.bEndpointAddress;
                haveBulk = true;
            }
        }
    }
    // libusb allocated the descriptor, so it is freed on every path that got one.
    libusb_free_config_descriptor(config);
    return ep;
}

}  // namespace

bool isCh375Id(uint16_t vendor, uint16_t product)
{
    for (const UsbId& id : kCh375Ids) {
        if (id.vendor == vendor && id.product == product)
            return true;
    }
    return false;
}

// Shared between the slot in m_devices and the reader thread. The timeouts are atomic because
// setTimeout may write them while the reader thread reads through readData.
struct LibusbCh375Library::Device {
    libusb_device_handle* handle = nullptr;
    Endpoints endpoints;
    std::atomic<unsigned> writeTimeoutMs{500};
    std::atomic<unsigned> readTimeoutMs{500};
    std::thread reader;
    // Each reader gets a fresh flag. A detached old reader still sees its own flag set after the
    // device has been given a new reader.
    std::shared_ptr<std::atomic<bool>> stop;  // one flag per reader thread
};

LibusbCh375Library::LibusbCh375Library()
{
    // On failure the message is kept for initError(). The null context makes loaded() false and
    // every open answer kInvalidHandle.
    const int rc = libusb_init(&m_context);
    if (rc != 0) {
        m_initError = libusb_strerror(static_cast<libusb_error>(rc));
        m_context = nullptr;
    }
}

LibusbCh375Library::~LibusbCh375Library()
{
    // Closing every slot stops all reader threads before the context is torn down.
    for (int i = 0; i < kMaxDevices; ++i)
        closeDevice(i);
    if (m_context)
        libusb_exit(m_context);
}

// The shared_ptr is copied under the lock, so the caller keeps the device alive even if
// closeDevice runs meanwhile on another thread.
std::shared_ptr<LibusbCh375Library::Device> LibusbCh375Library::device(int index)
{
    if (index < 0 || index >= kMaxDevices)
        return nullptr;
    std::lock_guard lock(m_mutex);
    return m_devices[index];
}

intptr_t LibusbCh375Library::openDevice(int index)
{
    if (!m_context || index < 0 || index >= kMaxDevices)
        return kInvalidHandle;
    // Reopening an index first closes it, stopping its reader and releasing its interface.
    closeDevice(index);

    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    if (count < 0)
        return kInvalidHandle;
    libusb_device* found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) != 0 || !isCh375Id(desc.idVendor, desc.idProduct))
            continue;
        // Only matching boxes are counted, in enumeration order. If an unrelated device is
        // followed by two boxes, index 1 is the second box, because seen is compared before it is
        // incremented.
        if (seen++ == index)
            found = list[i];
    }
    auto dev = std::make_shared<Device>();
    if (found) {
        dev->endpoints = findEndpoints(found);
        if (libusb_open(found, &dev->handle) != 0)
            dev->handle = nullptr;
    }
    // The list and its references are freed only after libusb_open, which holds its own reference
    // to the device it opened.
    libusb_free_device_list(list, 1);
    if (!dev->handle)
        return kInvalidHandle;
    // libusb detaches a kernel driver bound to the interface on claim and reattaches it on
    // release.
    libusb_set_auto_detach_kernel_driver(dev->handle, 1);
    if (libusb_claim_interface(dev->handle, 0) != 0) {
        libusb_close(dev->handle);
        return kInvalidHandle;
    }
    {
        std::lock_guard lock(m_mutex);
        m_devices[index] = dev;
    }
    // The handle is the index plus one, so the first box answers 1.
    return index + 1;
}

// Sets the flag, then waits. The reader notices within kInterruptPollMs, because each of its
// interrupt transfers times out after that long.
void LibusbCh375Library::stopReader(Device& device)
{
    if (device.stop)
        *device.stop = true;
    // A thread cannot join itself, so a call from inside the routine detaches the reader instead.
    // The reader then ends once the routine returns.
    if (device.reader.joinable() && device.reader.get_id() != std::this_thread::get_id())
        device.reader.join();
    else if (device.reader.joinable())
        device.reader.detach();  // stopped from inside its own routine: it ends after the routine
    device.stop.reset();
}

void LibusbCh375Library::closeDevice(int index)
{
    if (index < 0 || index >= kMaxDevices)
        return;
    std::shared_ptr<Device> dev;
    {
        std::lock_guard lock(m_mutex);
        // The slot is emptied under the lock first, so device() answers null from then on and a
        // second close returns at once.
        dev.swap(m_devices[index]);
    }
    if (!dev)
        return;
    // The reader is stopped (joined, unless called from its own routine) before the interface is
    // released and the handle closed.
    stopReader(*dev);
    libusb_release_interface(dev->handle, 0);
    libusb_close(dev->handle);
}

void LibusbCh375Library::setTimeout(int index, uint32_t writeMs, uint32_t readMs)
{
    if (auto dev = device(index)) {
        dev->writeTimeoutMs = writeMs;
        dev->readTimeoutMs = readMs;
    }
}

bool LibusbCh375Library::setIntRoutine(int index, IntRoutine routine)
{
    auto dev = device(index);
    if (!dev)
        return false;
    // Any earlier reader is stopped first, so a device has at most one reader. An empty routine
    // only stops it and answers true.
    stopReader(*dev);
    if (!routine)
        return true;
    // The thread holds the device alive until it ends, even when the device is closed meanwhile.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    dev->stop = stop;
    dev->reader = std::thread([dev, stop, routine = std::move(routine)] {
        uint8_t data[kInterruptPacket];
        while (!*stop) {
            int got = 0;
            const int rc = libusb_interrupt_transfer(dev->handle, dev->endpoints.interruptIn, data,
                                                     sizeof data, &got, kInterruptPollMs);
            if (rc == LIBUSB_ERROR_NO_DEVICE)
                break;  // unplugged; the watcher reports it and the owner reopens
            // An overflowing packet still delivers its data. The flag is checked again so that a
            // stop requested during the transfer gets no further routine call.
            if ((rc == 0 || rc == LIBUSB_ERROR_OVERFLOW) && got > 0 && !*stop)
                routine(data);
        }
    });
    return true;
}

bool LibusbCh375Library::readData(int index, uint8_t* buffer, uint32_t& length)
{
    auto dev = device(index);
    if (!dev || !buffer)
        return false;
    int got = 0;
    const int rc = libusb_bulk_transfer(dev->handle, dev->endpoints.bulkIn, buffer, static_cast<int>(length),
                                        &got, dev->readTimeoutMs);
    // A timeout that still delivered bytes counts as success: if 3 of 10 bytes arrive, the answer
    // is true with length 3. A timeout with no bytes answers false.
    if (rc != 0 && !(rc == LIBUSB_ERROR_TIMEOUT && got > 0))
        return false;
    length = static_cast<uint32_t>(got);
    return true;
}

}  // namespace platform

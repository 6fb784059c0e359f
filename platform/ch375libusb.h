// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ch375.h"

#include <memory>
#include <mutex>
#include <string>

struct libusb_context;

namespace platform {

// USB ids of the WCH CH375/CH372 chips in their vendor mode, under both of WCH's vendor ids.
struct UsbId {
    uint16_t vendor;
    uint16_t product;
};
inline constexpr UsbId kCh375Ids[] = {{0x4348, 0x5537}, {0x1A86, 0x5537}};
bool isCh375Id(uint16_t vendor, uint16_t product);

// The CH375 library over libusb. The boxes present are numbered in libusb's enumeration order.
// Each open device with a routine has a reader thread of its own that waits on the interrupt
// endpoint and calls the routine; the data are read from the bulk-in endpoint.
class LibusbCh375Library : public Ch375Library {
public:
    LibusbCh375Library();
    ~LibusbCh375Library() override;

    bool loaded() const override { return m_context != nullptr; }
    std::string initError() const { return m_initError; }

    intptr_t openDevice(int index) override;
    void closeDevice(int index) override;
    void setTimeout(int index, uint32_t writeMs, uint32_t readMs) override;
    bool setIntRoutine(int index, IntRoutine routine) override;
    bool readData(int index, uint8_t* buffer, uint32_t& length) override;

private:
    struct Device;
    std::shared_ptr<Device> device(int index);
    static void stopReader(Device& device);

    libusb_context* m_context = nullptr;
    std::string m_initError;
    std::mutex m_mutex;
    std::shared_ptr<Device> m_devices[kMaxDevices];
};

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

// The CH375 USB box library: a caller-ID box behind a WCH CH375/CH372 USB chip, reached by device
// index among the boxes present (0 = the first one found). The functions follow the vendor
// library's: open, close, time-outs, an interrupt routine and a data read.
namespace platform {

class Ch375Library {
public:
    static constexpr intptr_t kInvalidHandle = -1;
    static constexpr int kMaxDevices = 8;
    static constexpr uint32_t kReadBufferSize = 256;

    // Called on the library's reader thread, never on the main thread, with the interrupt data of
    // the device; its first byte is the number of bytes waiting to be read.
    using IntRoutine = std::function<void(const uint8_t* intData)>;

    virtual ~Ch375Library() = default;

    // False when the USB subsystem could not be used at all (every other call then fails).
    virtual bool loaded() const = 0;

    // A handle, or kInvalidHandle when no box has that index or it cannot be opened.
    virtual intptr_t openDevice(int index) = 0;
    virtual void closeDevice(int index) = 0;
    virtual void setTimeout(int index, uint32_t writeMs, uint32_t readMs) = 0;
    // Installs the routine (an empty one removes it); true when it was installed.
    virtual bool setIntRoutine(int index, IntRoutine routine) = 0;
    // Reads up to `length` bytes; on success true with `length` set to the number read.
    virtual bool readData(int index, uint8_t* buffer, uint32_t& length) = 0;
};

}  // namespace platform

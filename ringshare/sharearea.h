// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ringshare/ringshare.h"

// A view of the shared call area over its raw bytes. Every field is read and written at its
// fixed byte offset, little-endian, so the layout never depends on the compiler's struct
// packing. The view neither owns nor checks the memory: it must span RINGSHARE_AREA_SIZE bytes.
class ShareAreaView {
public:
    static constexpr int kCapacity = RINGSHARE_ENTRY_COUNT;
    static constexpr std::size_t kTextMax = RINGSHARE_TEXT_MAX;

    explicit ShareAreaView(uint8_t* bytes) : m_bytes(bytes) {}

    int count() const;
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    // Queue: append drops the oldest entry of a full queue; remove keeps the others in order.
    int append(std::string_view number, double time);
    bool remove(int index);
    void clear();
    std::string number(int index) const;
    double callTime(int index) const;

    int32_t comportState() const { return readI32(RINGSHARE_OFS_COMPORTSTATE); }
    void setComportState(int32_t v) { writeI32(RINGSHARE_OFS_COMPORTSTATE, v); }
    uint8_t comPort() const { return m_bytes[RINGSHARE_OFS_COMPORT]; }
    void setComPort(uint8_t v) { m_bytes[RINGSHARE_OFS_COMPORT] = v; }
    int32_t socketState() const { return readI32(RINGSHARE_OFS_SOCKETSTATE); }
    void setSocketState(int32_t v) { writeI32(RINGSHARE_OFS_SOCKETSTATE, v); }
    int32_t socketPort() const { return readI32(RINGSHARE_OFS_SOCKETPORT); }
    void setSocketPort(int32_t v) { writeI32(RINGSHARE_OFS_SOCKETPORT, v); }
    int32_t serverHandle() const { return readI32(RINGSHARE_OFS_SERVERHANDLE); }
    void setServerHandle(int32_t v) { writeI32(RINGSHARE_OFS_SERVERHANDLE, v); }
    int32_t clientHandle() const { return readI32(RINGSHARE_OFS_CLIENTHANDLE); }
    void setClientHandle(int32_t v) { writeI32(RINGSHARE_OFS_CLIENTHANDLE, v); }
    std::string socketAddress() const { return readText(RINGSHARE_OFS_SOCKETADDRESS); }
    void setSocketAddress(std::string_view v) { writeText(RINGSHARE_OFS_SOCKETADDRESS, v); }
    std::string dialNo() const { return readText(RINGSHARE_OFS_DIALNO); }
    void setDialNo(std::string_view v) { writeText(RINGSHARE_OFS_DIALNO, v); }

private:
    static std::size_t entryOffset(int index) { return RINGSHARE_OFS_ENTRIES + RINGSHARE_ENTRY_SIZE * index; }
    void setCount(int count);
    void copyEntry(int from, int to);

    int32_t readI32(std::size_t offset) const;
    void writeI32(std::size_t offset, int32_t value);
    double readDouble(std::size_t offset) const;
    void writeDouble(std::size_t offset, double value);
    // Length byte then text; a stored length above 20 (a damaged area) reads as 20.
    std::string readText(std::size_t offset) const;
    void writeText(std::size_t offset, std::string_view text);

    uint8_t* m_bytes;
};

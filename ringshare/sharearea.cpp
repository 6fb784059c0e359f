// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/sharearea.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The count is a signed 16-bit little-endian value: bytes 0x05 0x00 give 5, bytes 0xFF 0xFF give
// -1, which the clamp turns into 0, and anything above kCapacity reads as kCapacity.
int ShareAreaView::count() const
{
    const auto raw =
        static_cast<int16_t>(m_bytes[RINGSHARE_OFS_COUNT] | (m_bytes[RINGSHARE_OFS_COUNT + 1] << 8));
    // Another process may have left nonsense here; never index outside the entries.
    return std::clamp<int>(raw, 0, kCapacity);
}

void ShareAreaView::setCount(int count)
{
    // Stored as the low 16 bits in two's complement, the same form count() reads back.
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(count));
    m_bytes[RINGSHARE_OFS_COUNT] = static_cast<uint8_t>(v & 0xFF);
    m_bytes[RINGSHARE_OFS_COUNT + 1] = static_cast<uint8_t>(v >> 8);
}

int ShareAreaView::append(std::string_view number, double time)
{
    int n = count();
    // A full queue shifts entries 1..kCapacity-1 down one slot, dropping entry 0, so the new entry
    // lands in the last slot and the count stays kCapacity.
    if (n >= kCapacity) {
        for (int i = 0; i < kCapacity - 1; ++i)
            copyEntry(i + 1, i);
        n = kCapacity - 1;
        setCount(n);
    }
    writeText(entryOffset(n) + RINGSHARE_ENTRY_OFS_TELENO, number);
    writeDouble(entryOffset(n) + RINGSHARE_ENTRY_OFS_CALLTIME, time);
    setCount(n + 1);
    return n + 1;
}

bool ShareAreaView::remove(int index)
{
    const int n = count();
    if (index < 0 || index >= n)
        return false;
    // Later entries move down over the removed one; the last slot keeps its old bytes but lies
    // beyond the new count.
    for (int i = index; i < n - 1; ++i)
        copyEntry(i + 1, i);
    setCount(n - 1);
    return true;
}

void ShareAreaView::clear()
{
    // Only each entry's length byte is zeroed, so every number reads as empty while times and
    // other bytes stay as they were.
    for (int i = 0; i < kCapacity; ++i)
        m_bytes[entryOffset(i) + RINGSHARE_ENTRY_OFS_TELENO] = 0;
    setCount(0);
}

std::string ShareAreaView::number(int index) const
{
    return readText(entryOffset(index) + RINGSHARE_ENTRY_OFS_TELENO);
}

double ShareAreaView::callTime(int index) const
{
    return readDouble(entryOffset(index) + RINGSHARE_ENTRY_OFS_CALLTIME);
}

void ShareAreaView::copyEntry(int from, int to)
{
    // Length byte with the text, and the time; the reserved bytes between them stay untouched.
    std::memmove(m_bytes + entryOffset(to) + RINGSHARE_ENTRY_OFS_TELENO,
                 m_bytes + entryOffset(from) + RINGSHARE_ENTRY_OFS_TELENO, 1 + kTextMax);
    std::memmove(m_bytes + entryOffset(to) + RINGSHARE_ENTRY_OFS_CALLTIME,
                 m_bytes + entryOffset(from) + RINGSHARE_ENTRY_OFS_CALLTIME, sizeof(double));
}

int32_t ShareAreaView::readI32(std::size_t offset) const
{
    uint32_t v = 0;
    // Bytes are gathered from the highest address down, so offset holds the least significant
    // byte, matching writeI32; readDouble and writeDouble do the same over eight bytes and
    // bit_cast.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[offset + i];
    return static_cast<int32_t>(v);
}

void ShareAreaView::writeI32(std::size_t offset, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i, v >>= 8)
        m_bytes[offset + i] = static_cast<uint8_t>(v & 0xFF);
}

double ShareAreaView::readDouble(std::size_t offset) const
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | m_bytes[offset + i];
    return std::bit_cast<double>(v);
}

void ShareAreaView::writeDouble(std::size_t offset, double value)
{
    auto v = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, v >>= 8)
        m_bytes[offset + i] = static_cast<uint8_t>(v & 0xFF);
}

std::string ShareAreaView::readText(std::size_t offset) const
{
    // Capping the stored length at kTextMax keeps a damaged length byte from reading past the text
    // field.
    const std::size_t len = std::min<std::size_t>(m_bytes[offset], kTextMax);
    return std::string(reinterpret_cast<const char*>(m_bytes + offset + 1), len);
}

void ShareAreaView::writeText(std::size_t offset, std::string_view text)
{
    // Text longer than kTextMax is cut to its first kTextMax bytes; bytes after the new length are
    // left as they were.
    const std::size_t len = std::min(text.size(), kTextMax);
    m_bytes[offset] = static_cast<uint8_t>(len);
    std::memcpy(m_bytes + offset + 1, text.data(), len);
}

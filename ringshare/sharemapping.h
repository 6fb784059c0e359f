// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// This process's hold on the shared call area: the area file mapped shared, and a shared flock on
// its lock file that says "somebody holds the area". The first opener that finds no other holder
// (it gets the lock exclusively) zeroes the file, then keeps a shared lock like everyone else.
// Every look at or change of the area's contents is made under an exclusive flock on the area
// file itself, so that processes never see or make a half-shifted queue.
class ShareMapping {
public:
    enum class OpenResult { Opened, CreateFailed, ViewFailed };

    ShareMapping() = default;
    ~ShareMapping();
    ShareMapping(const ShareMapping&) = delete;
    ShareMapping& operator=(const ShareMapping&) = delete;

    OpenResult open(const std::string& folder);
    // True when every resource was released cleanly.
    bool close();

    bool isOpen() const { return m_bytes != nullptr; }
    uint8_t* bytes() const { return m_bytes; }

    // The lock between processes around one use of the contents. It belongs to the open file,
    // not to a thread: threads of this process must exclude each other themselves.
    void lockContents() const;
    void unlockContents() const;

private:
    void releaseFiles();

    int m_lockFd = -1;
    int m_areaFd = -1;
    uint8_t* m_bytes = nullptr;
};

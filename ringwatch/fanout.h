// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class QTcpSocket;

// Sends the same bytes straight to the system for many sockets (each one that canSendDirect). A
// broadcast to a thousand clients is almost all the system's work per socket, so a large one is
// shared between the calling thread and a helper thread, started at the first such broadcast.
// Only descriptors cross to the helper; the sockets themselves are touched on the calling thread.
class FanOut {
public:
    // Fewer sockets than this are served by the calling thread alone: waking the helper costs more.
    static constexpr std::size_t kShareFrom = 256;

    FanOut() = default;
    ~FanOut();
    FanOut(const FanOut&) = delete;
    FanOut& operator=(const FanOut&) = delete;

    // For each socket, in order, the bytes left in its buffer (see sendDirect).
    std::vector<qint64> send(const std::vector<QTcpSocket*>& sockets, const QByteArray& bytes);

private:
    void helperLoop();
    void work();  // takes chunks of the current job until none is left

    std::thread m_helper;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    bool m_quit = false;
    bool m_helperBusy = false;
    std::size_t m_generation = 0;  // one per job, so that the helper takes each job once

    // The current job: read by both threads while it runs; m_next is taken under m_mutex.
    const std::vector<int>* m_descriptors = nullptr;
    const QByteArray* m_bytes = nullptr;
    std::vector<qint64>* m_taken = nullptr;
    std::size_t m_next = 0;
};

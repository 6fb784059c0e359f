// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/fanout.h"

#include "ringwatch/directsend.h"

#include <QTcpSocket>

namespace {

// Descriptors per turn: small enough that a thread the system holds back leaves little to wait for.
constexpr std::size_t kChunk = 16;

}  // namespace

FanOut::~FanOut()
{
    // No helper was ever started, so there is nothing to stop.
    if (!m_helper.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // m_quit is set under the mutex, so the helper cannot miss it between checking its wait
        // condition and going to sleep.
        m_quit = true;
    }
    m_wake.notify_one();
    m_helper.join();
}

std::vector<qint64> FanOut::send(const std::vector<QTcpSocket*>& sockets, const QByteArray& bytes)
{
    std::vector<int> descriptors;
    descriptors.reserve(sockets.size());
    // Descriptors are read on the calling thread; the helper only ever sees these ints.
    for (QTcpSocket* s : sockets)
        descriptors.push_back(int(s->socketDescriptor()));
    std::vector<qint64> taken(sockets.size(), 0);

    // Example: 100 sockets are sent in this loop alone, while 300 are shared with the helper.
    if (sockets.size() < kShareFrom) {
        for (std::size_t i = 0; i < descriptors.size(); ++i)
            taken[i] = sendToSystem(descriptors[i], bytes);
    } else {
        // The helper is started at the first large send and then kept for later ones.
        if (!m_helper.joinable())
            m_helper = std::thread(&FanOut::helperLoop, this);
        {
            std::lock_guard lock(m_mutex);
            m_descriptors = &descriptors;
            m_bytes = &bytes;
            m_taken = &taken;
            m_next = 0;
            // A new generation makes the helper take this job exactly once.
            ++m_generation;
        }
        m_wake.notify_one();
        // The calling thread takes chunks too, alongside the helper.
        work();
        // The job's data lives on this stack: the helper must be done with its last chunk.
        std::unique_lock lock(m_mutex);
        // All chunks are claimed and the helper is not inside work, so every slot of taken is
        // written. A helper that wakes only later finds m_next at the end or m_descriptors null,
        // and returns without touching anything.
        m_finished.wait(lock, [this] { return !m_helperBusy && m_next >= m_descriptors->size(); });
        m_descriptors = nullptr;
        m_bytes = nullptr;
        m_taken = nullptr;
    }

    std::vector<qint64> left(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i)
        left[i] = keepUnsent(*sockets[i], bytes, taken[i]);
    return left;
}

void FanOut::work()
{
    for (;;) {
        std::size_t begin;
        {
            std::lock_guard lock(m_mutex);
            if (!m_descriptors || m_next >= m_descriptors->size())
                return;
            begin = m_next;
            // The chunk is claimed under the lock before it is sent, so no two threads send the
            // same range. Example: 40 descriptors are split into 0–16, 16–32 and 32–40.
            m_next = std::min(m_next + kChunk, m_descriptors->size());
        }
        const std::size_t end = std::min(begin + kChunk, m_descriptors->size());
        for (std::size_t i = begin; i < end; ++i)
            (*m_taken)[i] = sendToSystem((*m_descriptors)[i], *m_bytes);
    }
}

void FanOut::helperLoop()
{
    std::size_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
        if (m_quit)
            return;
        seen = m_generation;
        // m_helperBusy is set under the lock, so send cannot finish while this thread is still
        // writing into the job's vectors.
        m_helperBusy = true;
        lock.unlock();
        work();
        lock.lock();
        m_helperBusy = false;
        m_finished.notify_one();
    }
}

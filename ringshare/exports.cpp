// SPDX-License-Identifier: GPL-3.0-or-later
// The C interface of libringshare. Every function catches everything: nothing may unwind into a
// caller that is not C++.
#include "ringshare/ringshare.h"

#include "ringshare/callresult.h"
#include "ringshare/controlrequest.h"
#include "platform/oledate.h"
#include "ringshare/servicecontrol.h"
#include "ringshare/sharearea.h"
#include "ringshare/sharemapping.h"
#include "ringshare/statedialog.h"
#include "platform/paths.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

// The C interface runs every exported function through guarded, which clears the calling thread's
// last error, runs the body and turns any exception into the function's failure result plus a
// message. Work on the area goes through onArea and useArea. A shared lock on g_mutex keeps the
// mapping alive, ContentsLock makes the access exclusive among threads and processes, and a
// ShareAreaView over the mapped bytes reads and writes the fields. OpenMapFile and CloseMapFile
// take g_mutex exclusively, so they wait until no other call is using the mapping. Control
// requests store their argument in one locked step, deliver the message with no lock held, then
// read the answer field in a second locked step.
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr const char* kNone = "none";
constexpr const char* kNotOpen = "the shared call area is not open";
constexpr const char* kNoSuchCall = "no call at that place in the queue";

// This process's view of the area. The shared mutex guards the mapping's life against threads of
// this process; every use of the contents is made alone: among this process's threads by the
// mutex, between processes by the mapping's flock (which threads of one process share).
std::shared_mutex g_mutex;
// Taken before the flock, because threads of one process share the flock and it alone would not
// keep them apart.
std::mutex g_contentsMutex;
ShareMapping g_mapping;

// The member initializer takes the thread mutex before the constructor body takes the flock. On
// destruction the flock is released in the body, then the mutex when m_threads is destroyed, which
// is the reverse order.
class ContentsLock {
public:
    ContentsLock() : m_threads(g_contentsMutex) { g_mapping.lockContents(); }
    ~ContentsLock() { g_mapping.unlockContents(); }
    ContentsLock(const ContentsLock&) = delete;
    ContentsLock& operator=(const ContentsLock&) = delete;

private:
    std::lock_guard<std::mutex> m_threads;
};

// True is -1, all bits set, so callers that test with != 0 and callers that compare with -1 both
// work.
int32_t boolResult(bool value)
{
    return value ? kTrue : kFalse;
}

// The last error is cleared first so that a successful call leaves it empty. noexcept together
// with the catch-all keeps every exception inside the library.
template <typename R, typename F> R guarded(R failure, F&& body) noexcept
{
    try {
        callresult::clearLastError();
        return body();
    } catch (const std::exception& e) {
        callresult::setLastError(e.what());
    } catch (...) {
        callresult::setLastError("unexpected failure");
    }
    return failure;
}

// Runs body on the open area under the locks and answers its result, or notOpen (without a
// last error) when the area is not open.
template <typename R, typename F> R onArea(R notOpen, F&& body)
{
    // Shared, so calls that only use the area run side by side while Open and Close wait for the
    // exclusive lock.
    std::shared_lock life(g_mutex);
    if (!g_mapping.isOpen())
        return notOpen;
    // Taken only after isOpen succeeded, so nothing locks or reads an area that is not mapped.
    ContentsLock contents;
    ShareAreaView area(g_mapping.bytes());
    return body(area);
}

// As onArea, with the last error saying why nothing was done.
template <typename R, typename F> R useArea(R notOpen, F&& body)
{
    // The flag separates "not open" from a body that returned the same value as notOpen. Only the
    // real not-open case sets kNotOpen, so an error the body set, such as kNoSuchCall, is not
    // overwritten.
    bool open = false;
    R result = onArea(notOpen, [&](ShareAreaView& a) {
        open = true;
        return body(a);
    });
    if (!open)
        callresult::setLastError(kNotOpen);
    return result;
}

// Answers kTrue whenever the area is open, even if store changed nothing, for example a remove
// with an index out of range.
template <typename F> int32_t setter(F&& store)
{
    return guarded(kFalse, [&] {
        return useArea(kFalse, [&](ShareAreaView& a) {
            store(a);
            return kTrue;
        });
    });
}

// The cast to int32_t widens the uint8 ComPort to 0..255 and the int16 count to 0..100.
template <typename G> int32_t getter(G&& get)
{
    return guarded(
        0, [&] { return useArea(0, [&](ShareAreaView& a) { return static_cast<int32_t>(get(a)); }); });
}

// The number is copied into a std::string while the area is locked and is only turned into
// library-owned text after the locks are gone. When take is set, the entry is removed after the
// copy.
const char* queueNumber(int32_t index, bool take)
{
    return guarded(kNone, [&] {
        std::string number;
        const bool found = useArea(false, [&](ShareAreaView& a) {
            if (!a.validIndex(index)) {
                callresult::setLastError(kNoSuchCall);
                return false;
            }
            number = a.number(index);
            if (take)
                a.remove(index);
            return true;
        });
        return found ? callresult::text(number) : kNone;
    });
}

// All three pointers are checked before any lock is taken, so a bad argument never touches the
// area.
int32_t queueData(int32_t index, bool newest, bool take, char** buffer, double* time)
{
    return guarded(kFalse, [&] {
        if (!buffer || !*buffer || !time) {
            callresult::setLastError("no buffer for the number or the time");
            return kFalse;
        }
        return useArea(kFalse, [&](ShareAreaView& a) {
            // For the newest entry of an empty queue, i is 0 - 1 = -1. validIndex rejects it, so
            // the call answers kFalse with kNoSuchCall.
            const int i = newest ? a.count() - 1 : index;
            if (!a.validIndex(i)) {
                callresult::setLastError(kNoSuchCall);
                return kFalse;
            }
            const std::string number = a.number(i);
            // Copies size+1 bytes including the terminator, at most 21 because a stored number
            // keeps at most 20 bytes. This is the buffer size the header asks of callers.
            std::memcpy(*buffer, number.c_str(), number.size() + 1);
            *time = a.callTime(i);
            if (take)
                a.remove(i);
            return kTrue;
        });
    });
}

// Stores the argument, sends the code, then reads what the service left in the result field.
template <typename Store, typename Result> int32_t controlRequest(int code, Store&& store, Result&& result)
{
    // The request is delivered with no lock held, so a service that uses the area while handling
    // the code is not held up by this call.
    return guarded(0, [&] {
        int32_t server = 0;
        const bool open = useArea(false, [&](ShareAreaView& a) {
            store(a);
            server = a.serverHandle();
            return true;
        });
        if (!open)
            return 0;
        // The delivery result is ignored on purpose. A failure stays as the last error and the
        // field is still read and returned.
        deliverControlRequest(server, code);
        // Keep a delivery failure as the last error; reading the field is no failure of its own.
        return onArea(0, [&](ShareAreaView& a) { return static_cast<int32_t>(result(a)); });
    });
}

// Shared by the getters and as the result readers of the control requests.
auto comportState = [](const ShareAreaView& a) { return a.comportState(); };
auto socketState = [](const ShareAreaView& a) { return a.socketState(); };
auto noArgument = [](ShareAreaView&) {};

// NULL counts as empty text, as the header promises.
std::string textArgument(const char* text)
{
    return text ? std::string(text) : std::string();
}

}  // namespace

extern "C" {

int32_t OpenMapFile(void) noexcept
{
    return guarded(kFalse, [] {
        // Exclusive, so it waits for every call that is using the mapping.
        std::unique_lock lock(g_mutex);
        std::string folder;
        // A failure to find the runtime folder is reported with the same text as a failure to
        // create the file.
        try {
            folder = platform::runtimeDir();
        } catch (const std::exception&) {
            callresult::setLastError("Error creating memory mapped file");
            return kFalse;
        }
        switch (g_mapping.open(folder)) {
        case ShareMapping::OpenResult::Opened:
            return kTrue;
        case ShareMapping::OpenResult::CreateFailed:
            callresult::setLastError("Error creating memory mapped file");
            return kFalse;
        case ShareMapping::OpenResult::ViewFailed:
            callresult::setLastError("Error mapping view of file");
            return kFalse;
        }
        // Answers false for any OpenResult the switch does not list.
        return kFalse;
    });
}

int32_t CloseMapFile(void) noexcept
{
    return guarded(kFalse, [] {
        std::unique_lock lock(g_mutex);
        // -1 means nothing was open, which is kept apart from 0, a close the system refused.
        if (!g_mapping.isOpen())
            return int32_t{-1};
        return g_mapping.close() ? int32_t{1} : int32_t{0};
    });
}

int32_t AddShareData(const char* number, double time) noexcept
{
    return guarded(0, [&] {
        const std::string text = textArgument(number);
        // append answers the count after the append, and that count is the result.
        return useArea(0, [&](ShareAreaView& a) { return a.append(text, time); });
    });
}

int32_t AddShareNo(const char* number) noexcept
{
    return guarded(0, [&] {
        const std::string text = textArgument(number);
        return useArea(0, [&](ShareAreaView& a) { return a.append(text, oledate::now()); });
    });
}

const char* GetShareNo(int32_t index) noexcept
{
    return queueNumber(index, true);
}

const char* ReadShareNo(int32_t index) noexcept
{
    return queueNumber(index, false);
}

const char* ReadLastNo(void) noexcept
{
    return guarded(kNone, [] {
        std::string number;
        const bool found = useArea(false, [&](ShareAreaView& a) {
            if (a.count() == 0) {
                callresult::setLastError(kNoSuchCall);
                return false;
            }
            number = a.number(a.count() - 1);
            return true;
        });
        return found ? callresult::text(number) : kNone;
    });
}

int32_t GetShareData(int32_t index, char** buffer, double* time) noexcept
{
    return queueData(index, false, true, buffer, time);
}

int32_t ReadShareData(int32_t index, char** buffer, double* time) noexcept
{
    return queueData(index, false, false, buffer, time);
}

int32_t ReadLastData(char** buffer, double* time) noexcept
{
    return queueData(0, true, false, buffer, time);
}

int32_t DelShareData(int32_t index) noexcept
{
    return setter([&](ShareAreaView& a) { a.remove(index); });
}

int32_t ClearShareData(void) noexcept
{
    return setter([](ShareAreaView& a) { a.clear(); });
}

int32_t CountShareData(void) noexcept
{
    return getter([](const ShareAreaView& a) { return a.count(); });
}

int32_t GetComportState(void) noexcept
{
    return getter(comportState);
}

int32_t SetComportState(int32_t state) noexcept
{
    return setter([&](ShareAreaView& a) { a.setComportState(state); });
}

int32_t ReadComPort(void) noexcept
{
    return getter([](const ShareAreaView& a) { return a.comPort(); });
}

int32_t SetComPort(int32_t port) noexcept
{
    // Only the low byte is kept, so 257 is stored as 1.
    return setter([&](ShareAreaView& a) { a.setComPort(static_cast<uint8_t>(port & 0xFF)); });
}

int32_t GetSocketState(void) noexcept
{
    return getter(socketState);
}

int32_t SetSocketState(int32_t state) noexcept
{
    return setter([&](ShareAreaView& a) { a.setSocketState(state); });
}

int32_t ReadSocketPort(void) noexcept
{
    return getter([](const ShareAreaView& a) { return a.socketPort(); });
}

int32_t SetSocketPort(int32_t port) noexcept
{
    return setter([&](ShareAreaView& a) { a.setSocketPort(port); });
}

int32_t ReadServerHandle(void) noexcept
{
    return getter([](const ShareAreaView& a) { return a.serverHandle(); });
}

int32_t SetServerHandle(int32_t handle) noexcept
{
    return setter([&](ShareAreaView& a) { a.setServerHandle(handle); });
}

int32_t ReadClientHandle(void) noexcept
{
    return getter([](const ShareAreaView& a) { return a.clientHandle(); });
}

int32_t SetClientHandle(int32_t handle) noexcept
{
    return setter([&](ShareAreaView& a) { a.setClientHandle(handle); });
}

const char* ReadSocketAddress(void) noexcept
{
    return guarded("", [] {
        return callresult::text(useArea(std::string(), [](ShareAreaView& a) { return a.socketAddress(); }));
    });
}

int32_t SetSocketAddress(const char* address) noexcept
{
    return setter([&](ShareAreaView& a) { a.setSocketAddress(textArgument(address)); });
}

const char* ReadDialNo(void) noexcept
{
    return guarded("", [] {
        return callresult::text(useArea(std::string(), [](ShareAreaView& a) { return a.dialNo(); }));
    });
}

int32_t SetDialNo(const char* number) noexcept
{
    return setter([&](ShareAreaView& a) { a.setDialNo(textArgument(number)); });
}

int32_t CloseComPort(void) noexcept
{
    return controlRequest(RINGSHARE_REQUEST_CLOSE_COMPORT, noArgument, comportState);
}

int32_t OpenComPort(void) noexcept
{
    return controlRequest(RINGSHARE_REQUEST_OPEN_COMPORT, noArgument, comportState);
}

int32_t ChangeComPort(int32_t port) noexcept
{
    // The check uses the unsigned low byte: 261 gives 5 and is accepted, while -1 gives 255 and is
    // rejected.
    const auto low = static_cast<uint8_t>(port & 0xFF);
    if (low > 5) {
        // Goes through guarded so the last error is reset and then set, as in every other
        // function.
        return guarded(0, [] {
            callresult::setLastError("COM端口超出范围");
            return 0;
        });
    }
    return controlRequest(
        RINGSHARE_REQUEST_CHANGE_COMPORT, [&](ShareAreaView& a) { a.setComPort(low); }, comportState);
}

int32_t CloseSocket(void) noexcept
{
    return controlRequest(RINGSHARE_REQUEST_CLOSE_SOCKET, noArgument, socketState);
}

int32_t OpenSocket(void) noexcept
{
    return controlRequest(RINGSHARE_REQUEST_OPEN_SOCKET, noArgument, socketState);
}

int32_t ChangeSocketPort(int32_t port) noexcept
{
    return controlRequest(
        RINGSHARE_REQUEST_CHANGE_SOCKET_PORT, [&](ShareAreaView& a) { a.setSocketPort(port); }, socketState);
}

int32_t ChangeSocketAddress(const char* address) noexcept
{
    return controlRequest(
        RINGSHARE_REQUEST_CHANGE_SOCKET_ADDRESS,
        [&](ShareAreaView& a) { a.setSocketAddress(textArgument(address)); }, socketState);
}

int32_t DialTeleNo(const char* number) noexcept
{
    return guarded(kFalse, [&] {
        std::string dial = textArgument(number);
        int32_t server = 0;
        const bool go = useArea(false, [&](ShareAreaView& a) {
            // An empty argument falls back to the stored DialNo before the checks. The port state
            // is checked before the number, so a closed port is reported even when there is no
            // number.
            if (dial.empty())
                dial = a.dialNo();
            if (a.comportState() == 0) {
                callresult::setLastError("the box port is not open");
                return false;
            }
            if (dial.empty()) {
                callresult::setLastError("no number to dial");
                return false;
            }
            // DialNo is written under the lock before delivery, because the service reads the
            // number from that field.
            a.setDialNo(dial);
            server = a.serverHandle();
            return true;
        });
        // The result is whether the delivery succeeded; no field is read back.
        return go ? boolResult(deliverControlRequest(server, RINGSHARE_REQUEST_DIAL)) : kFalse;
    });
}

int32_t ShowVer(void) noexcept
{
    return controlRequest(RINGSHARE_REQUEST_SHOW_VERSION, noArgument, comportState);
}

int32_t StartVeskService(void) noexcept
{
    return guarded(kFalse, [] { return boolResult(controlVeskService(ServiceAction::Start)); });
}

int32_t StopVeskService(void) noexcept
{
    return guarded(kFalse, [] { return boolResult(controlVeskService(ServiceAction::Stop)); });
}

int32_t ShowZozoVovoroState(void) noexcept
{
    // An exception answers 2, the same result as Cancel, with the last error set.
    return guarded(int32_t{2}, [] { return static_cast<int32_t>(showStateDialog()); });
}

const char* GetShareLastError(void) noexcept
{
    // Not wrapped in guarded, so reading the last error does not reset it.
    return callresult::lastError();
}

}  // extern "C"

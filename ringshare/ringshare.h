// SPDX-License-Identifier: GPL-3.0-or-later
/*
 * ringshare.h - the shared call area of the caller-ID suite and its C interface.
 *
 * libringshare.so lets local programs see the incoming calls that the listening service
 * (ringwatch) takes from the caller-ID box, and send it control requests. Any language that can
 * call C can use it (C, C++, Python through ctypes, ...); the library does not use Qt.
 *
 * Conventions of every function below
 *   - C linkage, plain names, the platform's C calling convention. Arguments and results are
 *     32-bit integers, pointers, or (AddShareData) a double by value.
 *   - Booleans are 32-bit: -1 (all bits set) for true, 0 for false. Test them with != 0.
 *   - Text arguments are zero-terminated byte strings; NULL counts as empty text. They are stored
 *     as given (no code-page conversion: the peers of the area use the ANSI code page, GB18030 by
 *     default); at most the first 20 bytes are kept, which may cut a multi-byte character.
 *   - Text results point into a buffer owned by the library. It belongs to the calling thread and
 *     stays valid until that thread's next call of a text-returning function of this library
 *     (GetShareLastError has a buffer of its own). Copy the text at once; never free it.
 *   - Queue reads that find nothing answer the text "none".
 *   - No function throws or aborts the caller: every failure becomes the documented result, and
 *     GetShareLastError tells what failed.
 *   - Before OpenMapFile succeeded in this process, or after CloseMapFile, every function is safe
 *     to call and answers its "not open" result: false (0), "none" for queue reads, "" for the
 *     text fields, 0 for numbers; nothing is stored and no control request is sent.
 *   - Functions that touch the area may be called from any thread and from several processes at
 *     once: each call looks at or changes the area alone, under an exclusive flock on the area
 *     file (another program that reads the file directly may take a shared flock on it to see a
 *     whole queue). A call therefore never loses, doubles or half-moves an entry; a sequence of
 *     calls (count, then read) is not one step, another process may change the queue between.
 *
 * The area is a 3276-byte file "ShareVeskTeleNo" in the suite's runtime folder ($RINGSUITE_RUNDIR,
 * else $XDG_RUNTIME_DIR/ringsuite, else /tmp/ringsuite-<uid>), mapped shared, mode 0600. The first
 * process to open it while nobody else holds it starts from all zeros. Its layout is below.
 *
 * Ordinals: the numbers in brackets are the ordinals under which the original Windows library
 * exported each function; ELF has no ordinals, they are kept here for reference only.
 */
#ifndef RINGSHARE_H
#define RINGSHARE_H

#include <stdint.h>

#if defined(RINGSHARE_BUILDING_LIBRARY)
#define RINGSHARE_API __attribute__((visibility("default")))
#else
#define RINGSHARE_API
#endif

/* C++ callers see that no function of this library throws. */
#ifdef __cplusplus
#define RINGSHARE_NOEXCEPT noexcept
#else
#define RINGSHARE_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Layout of the shared call area (TShareArea / TShareEntry); integers little-endian ---- */

#define RINGSHARE_AREA_NAME "ShareVeskTeleNo"
#define RINGSHARE_AREA_SIZE 3276

#define RINGSHARE_OFS_COUNT 0          /* int16: queued calls, 0..100 */
#define RINGSHARE_OFS_COMPORTSTATE 4   /* int32: -1 box port open, 0 closed */
#define RINGSHARE_OFS_COMPORT 8        /* uint8: 0 = USB ("COM0"), n = "COMn" */
#define RINGSHARE_OFS_SOCKETSTATE 12   /* int32: -1 TCP server listening, 0 not */
#define RINGSHARE_OFS_SOCKETPORT 16    /* int32: TCP port of the server */
#define RINGSHARE_OFS_SOCKETADDRESS 20 /* length byte + 20 bytes of text */
#define RINGSHARE_OFS_SERVERHANDLE 44  /* int32: window handle of the listening service, 0 none */
#define RINGSHARE_OFS_CLIENTHANDLE 48  /* int32: window handle of a local client, 0 none */
#define RINGSHARE_OFS_DIALNO 52        /* length byte + 20 bytes of text: number to dial */
#define RINGSHARE_OFS_ENTRIES 76       /* 100 entries of 32 bytes, oldest first */

#define RINGSHARE_ENTRY_SIZE 32
#define RINGSHARE_ENTRY_COUNT 100
#define RINGSHARE_ENTRY_OFS_TELENO 0    /* length byte + 20 bytes of text: caller number */
#define RINGSHARE_ENTRY_OFS_CALLTIME 24 /* double: OLE automation date, local time */
#define RINGSHARE_TEXT_MAX 20           /* bytes of text a field keeps */

/* Window message sent to a registered client window: WM_USER (0x0400), wParam 0, lParam 100 after
 * each new call (the newest queue entry), lParam 103 after a USB box came back. */
#define RINGSHARE_WM_USER 0x0400

/* Control request codes: lParam of the WM_USER message the control requests below send to the
 * listening service's window (ServerHandle). */
#define RINGSHARE_REQUEST_CLOSE_COMPORT 10          /* CloseComPort */
#define RINGSHARE_REQUEST_OPEN_COMPORT 11           /* OpenComPort */
#define RINGSHARE_REQUEST_CHANGE_COMPORT 12         /* ChangeComPort: the port is in ComPort */
#define RINGSHARE_REQUEST_CLOSE_SOCKET 20           /* CloseSocket */
#define RINGSHARE_REQUEST_OPEN_SOCKET 21            /* OpenSocket */
#define RINGSHARE_REQUEST_CHANGE_SOCKET_PORT 22     /* ChangeSocketPort: the port is in SocketPort */
#define RINGSHARE_REQUEST_CHANGE_SOCKET_ADDRESS 23  /* ChangeSocketAddress: the service ignores it */
#define RINGSHARE_REQUEST_DIAL 30                   /* DialTeleNo: the number is in DialNo */
#define RINGSHARE_REQUEST_SHOW_VERSION 31           /* ShowVer */

/* ---- Opening and closing ---- */

/* [41] Creates or opens the area and maps it. Returns -1 on success, 0 on failure with the last
 * error "Error creating memory mapped file" (file, lock or size could not be set up) or
 * "Error mapping view of file". Calling it again while open keeps the open area and returns -1. */
RINGSHARE_API int32_t OpenMapFile(void) RINGSHARE_NOEXCEPT;

/* [40] Unmaps the area and releases this process's hold on it. Returns 1 when it was closed
 * cleanly, 0 when the system refused to release a resource (the area counts as closed anyway),
 * -1 when nothing was open. */
RINGSHARE_API int32_t CloseMapFile(void) RINGSHARE_NOEXCEPT;

/* ---- Queue of calls (oldest first; entry Count-1 is the newest) ---- */

/* [35] Appends (number, current local date-time). A full queue (100) first drops its oldest
 * entry. Returns Count after the append; when not open, returns 0 and stores nothing. */
RINGSHARE_API int32_t AddShareNo(const char* number) RINGSHARE_NOEXCEPT;

/* [39] As AddShareNo with the given date-time (OLE automation date: days since 1899-12-30,
 * fraction = time of day, local time). */
RINGSHARE_API int32_t AddShareData(const char* number, double time) RINGSHARE_NOEXCEPT;

/* [34] Returns the number of entry index and removes the entry (later entries keep their order).
 * "none" when not open or index is not in 0..Count-1 (nothing removed). Library-owned text. */
RINGSHARE_API const char* GetShareNo(int32_t index) RINGSHARE_NOEXCEPT;

/* [33] As GetShareNo without removing. */
RINGSHARE_API const char* ReadShareNo(int32_t index) RINGSHARE_NOEXCEPT;

/* [32] Number of the newest entry, not removed; "none" when not open or empty. */
RINGSHARE_API const char* ReadLastNo(void) RINGSHARE_NOEXCEPT;

/* [38] Copies the number of entry index, zero-terminated, into the caller's buffer *buffer
 * (at least 21 bytes), stores its time into *time, then removes the entry. Returns -1; 0 with
 * nothing copied or removed when not open, index is not in 0..Count-1, or buffer, *buffer or
 * time is NULL. The caller owns the buffer. */
RINGSHARE_API int32_t GetShareData(int32_t index, char** buffer, double* time) RINGSHARE_NOEXCEPT;

/* [37] As GetShareData without removing. */
RINGSHARE_API int32_t ReadShareData(int32_t index, char** buffer, double* time) RINGSHARE_NOEXCEPT;

/* [36] As ReadShareData for the newest entry; 0 when not open or empty. */
RINGSHARE_API int32_t ReadLastData(char** buffer, double* time) RINGSHARE_NOEXCEPT;

/* [31] Removes entry index when it is in 0..Count-1. Returns whether the area is open (-1 also
 * when index was out of range and nothing changed). */
RINGSHARE_API int32_t DelShareData(int32_t index) RINGSHARE_NOEXCEPT;

/* [30] Empties the queue (Count 0, every entry's number emptied); the state fields keep their
 * values. Returns whether the area is open. */
RINGSHARE_API int32_t ClearShareData(void) RINGSHARE_NOEXCEPT;

/* [29] Count, 0 when not open. */
RINGSHARE_API int32_t CountShareData(void) RINGSHARE_NOEXCEPT;

/* ---- State fields: getters return the field (0 or "" when not open); setters store the value
 * and return whether the area is open (nothing is stored when it is not) ---- */

RINGSHARE_API int32_t GetComportState(void) RINGSHARE_NOEXCEPT;           /* [28] -1 box port open, 0 closed */
RINGSHARE_API int32_t SetComportState(int32_t state) RINGSHARE_NOEXCEPT;  /* [27] */
RINGSHARE_API int32_t ReadComPort(void) RINGSHARE_NOEXCEPT;               /* [26] 0..255; 0 = USB */
RINGSHARE_API int32_t SetComPort(int32_t port) RINGSHARE_NOEXCEPT;        /* [25] stores the low byte */
RINGSHARE_API int32_t GetSocketState(void) RINGSHARE_NOEXCEPT;            /* [21] -1 listening, 0 not */
RINGSHARE_API int32_t SetSocketState(int32_t state) RINGSHARE_NOEXCEPT;   /* [20] */
RINGSHARE_API int32_t ReadSocketPort(void) RINGSHARE_NOEXCEPT;            /* [19] */
RINGSHARE_API int32_t SetSocketPort(int32_t port) RINGSHARE_NOEXCEPT;     /* [18] */
RINGSHARE_API int32_t ReadServerHandle(void) RINGSHARE_NOEXCEPT;          /* [11] window handle, 0 none */
RINGSHARE_API int32_t SetServerHandle(int32_t handle) RINGSHARE_NOEXCEPT; /* [10] */
RINGSHARE_API int32_t ReadClientHandle(void) RINGSHARE_NOEXCEPT;          /* [9] window handle, 0 none */
RINGSHARE_API int32_t SetClientHandle(int32_t handle) RINGSHARE_NOEXCEPT; /* [8] */
/* [16] Library-owned text, "" when not open. */
RINGSHARE_API const char* ReadSocketAddress(void) RINGSHARE_NOEXCEPT;
/* [17] Stores at most 20 bytes. */
RINGSHARE_API int32_t SetSocketAddress(const char* address) RINGSHARE_NOEXCEPT;
/* [6] Library-owned text, "" when not open. */
RINGSHARE_API const char* ReadDialNo(void) RINGSHARE_NOEXCEPT;
/* [7] Stores at most 20 bytes. */
RINGSHARE_API int32_t SetDialNo(const char* number) RINGSHARE_NOEXCEPT;

/* ---- Control requests to the listening service ----
 * Each stores its argument (if any), then sends WM_USER with its code in lParam to the window in
 * ServerHandle and waits until the service has handled it, then returns the named field as the
 * service left it. When ServerHandle is 0 nothing is sent: the call waits 500 ms (or
 * $RINGSUITE_NO_SERVICE_WAIT_MS milliseconds, at most 60000, when set) and reads the
 * field anyway, with the last error "no service window took the control request" (the same text,
 * without the wait, when the handle is set but nobody answers on it). When the area is not open,
 * nothing is stored or sent and the result is 0. The calling thread does nothing else while it
 * waits (a dial can take several seconds): a program that also receives the service's notices
 * (SetClientHandle) should make requests from a thread other than the one serving its window. A
 * request to a window served by the calling thread itself fails at once with a last error. */

RINGSHARE_API int32_t CloseComPort(void) RINGSHARE_NOEXCEPT; /* [23] code 10, returns ComportState */
RINGSHARE_API int32_t OpenComPort(void) RINGSHARE_NOEXCEPT;  /* [24] code 11, returns ComportState */
/* [22] Ports 0..5 only (low byte, unsigned): stores ComPort, code 12, returns ComportState.
 * Any other port: returns 0, changes nothing, last error "COM端口超出范围" (UTF-8). */
RINGSHARE_API int32_t ChangeComPort(int32_t port) RINGSHARE_NOEXCEPT;
RINGSHARE_API int32_t CloseSocket(void) RINGSHARE_NOEXCEPT;              /* [14] code 20, returns SocketState */
RINGSHARE_API int32_t OpenSocket(void) RINGSHARE_NOEXCEPT;               /* [15] code 21, returns SocketState */
RINGSHARE_API int32_t ChangeSocketPort(int32_t port) RINGSHARE_NOEXCEPT; /* [13] stores SocketPort, code 22 */
/* [12] Stores SocketAddress, code 23 (which the service ignores), returns SocketState. */
RINGSHARE_API int32_t ChangeSocketAddress(const char* address) RINGSHARE_NOEXCEPT;
/* [5] Dials number, or the stored DialNo when number is empty. Only when the box port is open
 * (ComportState != 0) and the number is not empty: stores it in DialNo, sends code 30 and returns
 * -1 once the service took the request. Otherwise returns 0 (nothing sent); also 0 when no service
 * window took the request. */
RINGSHARE_API int32_t DialTeleNo(const char* number) RINGSHARE_NOEXCEPT;
RINGSHARE_API int32_t ShowVer(void) RINGSHARE_NOEXCEPT; /* [4] code 31 (box version window), returns ComportState */

/* ---- Service control and the service settings dialog ---- */

/* [2] Starts the systemd unit "VeskService.service" of the system manager (over D-Bus) and waits
 * while it is starting. Returns -1 when it ends up running (active); 0 at once when there is no
 * system manager, no such unit or no right to start it. */
RINGSHARE_API int32_t StartVeskService(void) RINGSHARE_NOEXCEPT;

/* [1] Stops that unit and waits while it is stopping. Returns -1 when it ends up stopped. */
RINGSHARE_API int32_t StopVeskService(void) RINGSHARE_NOEXCEPT;

/* [3] Shows the listening service's settings dialog ("状态设置") by running
 * `ringwatch --state-dialog` (no shell) and waiting for it. The program is the one named by
 * $RINGSUITE_RINGWATCH when that is set; otherwise it is looked for beside this library's
 * installed programs (../bin, ../../bin, the library's folder), then on PATH. Returns 1 after a save, 2 after
 * Cancel or closing the window, and 2 with a last error when the program could not be started. Settings live
 * in "ZozoVovoro.ini" in the suite's settings folder. */
RINGSHARE_API int32_t ShowZozoVovoroState(void) RINGSHARE_NOEXCEPT;

/* ---- Failures ---- */

/* Text (UTF-8) of why the calling thread's last call of this library failed or found nothing
 * ("none", false), "" when it succeeded. Texts include "Error creating memory mapped file",
 * "COM端口超出范围", "no service window took the control request", "the shared call area is not
 * open" and "no call at that place in the queue". Every other function resets it. The buffer is
 * owned by the library and stays valid until the thread's next call of any function of this
 * library. */
RINGSHARE_API const char* GetShareLastError(void) RINGSHARE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* RINGSHARE_H */

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

// Delivers a control request (WM_USER, wParam 0, lParam = code) to the listening service's window
// and returns only after the service handled it. A handle of 0 means no service registered: then
// nothing is sent and the caller waits noServerWait, as requesters always did, so that a service
// that is just starting has a moment. Failures set the thread's last error.
bool deliverControlRequest(int32_t serverHandle, int code, std::chrono::milliseconds noServerWait);
bool deliverControlRequest(int32_t serverHandle, int code);  // waits noServiceWait()

// 500 ms; $RINGSUITE_NO_SERVICE_WAIT_MS replaces it (tests make it long so that a wait shows).
std::chrono::milliseconds noServiceWait();

inline constexpr const char* kNoServiceWindow = "no service window took the control request";

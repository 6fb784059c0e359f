# SPDX-License-Identifier: GPL-3.0-or-later
"""Loads libringshare through ctypes, as a Python program on the machine would, and checks the
conventions of its C interface. Prints what it found; exits non-zero on the first mismatch."""
import ctypes
import sys

lib = ctypes.CDLL(sys.argv[1])
i32, text, dbl = ctypes.c_int32, ctypes.c_char_p, ctypes.c_double

def declare(name, restype, *argtypes):
    f = getattr(lib, name)
    f.restype, f.argtypes = restype, list(argtypes)
    return f

OpenMapFile = declare("OpenMapFile", i32)
CloseMapFile = declare("CloseMapFile", i32)
AddShareData = declare("AddShareData", i32, text, dbl)
CountShareData = declare("CountShareData", i32)
ReadShareNo = declare("ReadShareNo", text, i32)
GetShareNo = declare("GetShareNo", text, i32)
ReadLastData = declare("ReadLastData", i32, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(dbl))
ChangeComPort = declare("ChangeComPort", i32, i32)
ReadComPort = declare("ReadComPort", i32)
GetShareLastError = declare("GetShareLastError", text)

def check(what, got, expected):
    if got != expected:
        print(f"FAIL {what}: got {got!r}, expected {expected!r}")
        sys.exit(1)

check("CountShareData before open", CountShareData(), 0)
check("OpenMapFile", OpenMapFile(), -1)
check("queue left by the other process", ReadShareNo(0), b"10010")
check("GetShareNo out of range", GetShareNo(99), b"none")
check("AddShareData", AddShareData("075512345678".encode(), 46000.25), 2)

buf = ctypes.create_string_buffer(21)
ptr = ctypes.c_char_p(ctypes.addressof(buf))
when = dbl()
check("ReadLastData", ReadLastData(ctypes.byref(ptr), ctypes.byref(when)), -1)
check("ReadLastData number", buf.value, b"075512345678")
check("ReadLastData time", when.value, 46000.25)

check("ChangeComPort(6)", ChangeComPort(6), 0)
check("its error", GetShareLastError().decode("utf-8"), "COM端口超出范围")
check("port unchanged", ReadComPort(), 4)
check("CloseMapFile", CloseMapFile(), 1)
print("ctypes OK")

# SPDX-License-Identifier: GPL-3.0-or-later
# The sources of boxlink_protocol, named once: the suite's library and the fuzzer's instrumented copy
# (boxlink/fuzz, which builds on its own) both take them from here.
set(BOXLINK_PROTOCOL_SOURCES
  ackbuffer.h ackbuffer.cpp
  boxframes.h boxframes.cpp
  boxport.h
  boxreceiver.h boxreceiver.cpp
  boxrecord.h
  bytes.h
  callacceptance.h callacceptance.cpp
  calldate.h calldate.cpp
  commandexchange.h commandexchange.cpp
  portpoller.h portpoller.cpp
  receivebuffer.h receivebuffer.cpp
  recordextractor.h recordextractor.cpp
  replyaccumulator.h replyaccumulator.cpp
  uploadexchange.h uploadexchange.cpp
)
list(TRANSFORM BOXLINK_PROTOCOL_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

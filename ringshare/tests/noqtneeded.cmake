# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DLIBRARY=<built file> -P noqtneeded.cmake
# Fails when the built library needs any Qt library at load time: programs without Qt load it, so
# nothing Qt may come in through a library linked below it either.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${LIBRARY}
  OUTPUT_VARIABLE dynamic ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${LIBRARY}: ${problem}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]\n]+)\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${LIBRARY} names no needed library; is it a shared library?")
endif()
string(REGEX MATCHALL "\\[libQt[^]\n]*\\]" qt "${dynamic}")
if(qt)
  message(FATAL_ERROR "${LIBRARY} needs Qt: ${qt}")
endif()
message(STATUS "${LIBRARY} needs no Qt library")

# SPDX-License-Identifier: GPL-3.0-or-later
# A libFuzzer target of a standalone fuzz project (scripts/fuzz configures each with clang):
#   ringsuite_fuzz_target(<name> <fuzzer source> SOURCES <the suite's sources under test> LIBS <libraries>)
# The sources under test are compiled here with the fuzzer's instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer; nothing else of the suite is configured.
function(ringsuite_fuzz_target name fuzzer)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${fuzzer} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${RINGSUITE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON AUTOMOC OFF)
endfunction()

# SPDX-License-Identifier: GPL-3.0-or-later
# ringsuite_add_test(NAME name SOURCES ... LIBS ... [MAIN plain|core|widgets] [LABELS ...] [TIMEOUT s])
# Builds one GoogleTest program and registers its tests with ctest. Every test runs with its own
# temporary system, runtime and program folders (see testing/testenvironment.cpp) and the offscreen
# Qt platform, and is bounded in time.
find_package(GTest REQUIRED)
include(GoogleTest)

function(ringsuite_add_test)
  cmake_parse_arguments(T "" "NAME;MAIN;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN core)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # List-valued properties pass through gtest_discover_tests only with escaped separators.
  list(PREPEND T_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  string(REPLACE ";" "\\;" environment "${T_ENVIRONMENT}")
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ringsuite_testmain_${T_MAIN} ${T_LIBS}
                        GTest::gtest GTest::gmock ringsuite_flags)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT}
               LABELS "${labels}"
               ENVIRONMENT "${environment}")
endfunction()

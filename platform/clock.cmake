# SPDX-License-Identifier: GPL-3.0-or-later
# Setting the machine's clock (platform_clock): the interface and the systemd-timedated backend.
add_library(platform_clock STATIC clocksetter.h clocksetter_timedated.cpp)
target_include_directories(platform_clock PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_clock PUBLIC Qt6::Core PRIVATE Qt6::DBus ringsuite_flags)

ringsuite_add_test(NAME platform_clock_test SOURCES tests/clocksetter_test.cpp LIBS platform_clock MAIN core)

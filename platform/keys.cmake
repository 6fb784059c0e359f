# SPDX-License-Identifier: GPL-3.0-or-later
# Simulated key strokes (platform_keys) over XTest on X11.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET x11 xtst)

add_library(platform_keys STATIC keysender.h keysender_xtest.cpp)
target_include_directories(platform_keys PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(platform_keys PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(platform_keys PRIVATE PkgConfig::XTST ringsuite_flags)

# SPDX-License-Identifier: GPL-3.0-or-later
# Event sounds: one interface, one file per backend, the backend chosen here.
set(RINGSUITE_SOUND_BACKEND canberra CACHE STRING "Sound backend: canberra (libcanberra) or fake (silent)")
set_property(CACHE RINGSUITE_SOUND_BACKEND PROPERTY STRINGS canberra fake)

add_library(platform_sound STATIC sound.h wavefile.cpp soundfake.h soundfake.cpp)
target_include_directories(platform_sound PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(platform_sound PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(platform_sound PRIVATE ringsuite_flags)
if(RINGSUITE_SOUND_BACKEND STREQUAL "canberra")
  pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
  target_sources(platform_sound PRIVATE sound_canberra.cpp)
  target_link_libraries(platform_sound PRIVATE PkgConfig::CANBERRA)
elseif(RINGSUITE_SOUND_BACKEND STREQUAL "fake")
  target_sources(platform_sound PRIVATE sound_fake.cpp)
else()
  message(FATAL_ERROR "RINGSUITE_SOUND_BACKEND must be canberra or fake, not ${RINGSUITE_SOUND_BACKEND}")
endif()

ringsuite_add_test(NAME platform_sound_test SOURCES tests/sound_test.cpp LIBS platform_sound MAIN plain)
target_compile_definitions(platform_sound_test PRIVATE RINGSUITE_SOUND_BACKEND="${RINGSUITE_SOUND_BACKEND}")

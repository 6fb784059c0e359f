# SPDX-License-Identifier: GPL-3.0-or-later
# Port layer and box session: stored port settings, serial link, USB link, TTeleComport.
add_library(boxlink STATIC
  portname.h portname.cpp
  portchoice.h portchoice.cpp
  portsettingsstore.h
  portsettings.h portsettings.cpp
  seriallink.h seriallink.cpp
  iniportsettingsstore.h iniportsettingsstore.cpp
  usblink.h usblink.cpp
  boxsessionhooks.h
  serialboxport.h serialboxport.cpp
  versiontext.h versiontext.cpp
  boxsessionpolicy.h boxsessionpolicy.cpp
  clientsessionpolicy.h clientsessionpolicy.cpp
  telecomport.h telecomport.cpp
  logboxsessionui.h logboxsessionui.cpp
  endpointnotifier.h endpointnotifier.cpp)
target_include_directories(boxlink PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(boxlink PUBLIC boxlink_protocol Qt6::Core Qt6::SerialPort platform_usb platform common
  PRIVATE ringsuite_flags)

ringsuite_add_test(NAME boxlink_portlayer_tests
  SOURCES tests/portname_test.cpp tests/portsettings_test.cpp tests/seriallink_test.cpp
          tests/ptypair.h tests/ptypair.cpp tests/usblink_test.cpp
  LIBS boxlink platform_usb_fake util Qt6::Test MAIN core)

ringsuite_add_test(NAME boxlink_inistore_tests SOURCES tests/iniportsettingsstore_test.cpp
  LIBS boxlink common MAIN core)

# The box simulator as a child process, for every test that plays a box on a pty.
add_library(boxsim_process STATIC tests/boxsimprocess.h tests/boxsimprocess.cpp)
target_include_directories(boxsim_process PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_definitions(boxsim_process PRIVATE BOXSIM_PATH="$<TARGET_FILE:boxsim>")
target_link_libraries(boxsim_process PUBLIC Qt6::Core PRIVATE ringsuite_flags)
add_dependencies(boxsim_process boxsim)

ringsuite_add_test(NAME boxlink_session_tests
  SOURCES tests/telecomport_test.cpp tests/versiontext_test.cpp
          tests/sessionfakes.h tests/ptypair.h tests/ptypair.cpp
  LIBS boxlink boxsim_process common platform_usb_fake util Qt6::Test MAIN core)

ringsuite_add_test(NAME boxlink_notifier_tests SOURCES tests/endpointnotifier_test.cpp
  LIBS boxlink MAIN core)

# Port layer and box session: stored port settings, serial link, USB link, TTeleComport.
target_sources(boxlink PRIVATE
  portname.h portname.cpp
  portchoice.h portchoice.cpp
  portsettingsstore.h
  portsettings.h portsettings.cpp
  seriallink.h seriallink.cpp
  boxprogram.h
  usblink.h usblink.cpp)
target_link_libraries(boxlink PUBLIC Qt6::Core Qt6::SerialPort platform_usb)

# The settings-file store needs the settings-file helpers of common.
if(TARGET common)
  target_sources(boxlink PRIVATE iniportsettingsstore.h iniportsettingsstore.cpp)
  target_link_libraries(boxlink PUBLIC common)
endif()

ringsuite_add_test(NAME boxlink_portlayer_tests
  SOURCES tests/portname_test.cpp tests/portsettings_test.cpp tests/seriallink_test.cpp
          tests/ptypair.h tests/ptypair.cpp tests/usblink_test.cpp
  LIBS boxlink platform_usb_fake util Qt6::Test MAIN core)

if(TARGET common)
  ringsuite_add_test(NAME boxlink_inistore_tests SOURCES tests/iniportsettingsstore_test.cpp
    LIBS boxlink common MAIN core)
endif()

# The box session over the protocol.
# FIXME: the guard goes once the protocol files are in this branch.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/commandexchange.h)
  target_sources(boxlink PRIVATE
    boxsessionhooks.h
    serialboxport.h serialboxport.cpp
    versiontext.h versiontext.cpp
    telecomport.h telecomport.cpp)

  ringsuite_add_test(NAME boxlink_session_tests
    SOURCES tests/telecomport_test.cpp tests/versiontext_test.cpp tests/boxsimprocess.h tests/boxsimprocess.cpp tests/sessionfakes.h
            tests/ptypair.h tests/ptypair.cpp
    LIBS boxlink platform_usb_fake util Qt6::Test MAIN core)
  target_compile_definitions(boxlink_session_tests PRIVATE BOXSIM_PATH="$<TARGET_FILE:boxsim>")
  add_dependencies(boxlink_session_tests boxsim)
endif()

# Adapters of the service's session to the shared call area and the window endpoints.
if(TARGET ringshare AND TARGET platform)
  target_sources(boxlink PRIVATE
    ringsharecallarea.h ringsharecallarea.cpp
    endpointnotifier.h endpointnotifier.cpp)
  target_link_libraries(boxlink PUBLIC ringshare platform)
  ringsuite_add_test(NAME boxlink_adapter_tests SOURCES tests/ringsharecallarea_test.cpp
    LIBS boxlink MAIN core)
endif()

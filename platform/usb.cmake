# SPDX-License-Identifier: GPL-3.0-or-later
# The CH375 USB box binding and the USB device watcher, over libusb (Qt Core for the hand-over to
# the main thread).
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)

add_library(platform_usb STATIC)
target_include_directories(platform_usb PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_usb PUBLIC Qt6::Core PRIVATE PkgConfig::LIBUSB ringsuite_flags)
target_sources(platform_usb PRIVATE
  ch375.h
  ch375libusb.h ch375libusb.cpp
  ch375receiver.h ch375receiver.cpp
  usbeventsource.h usbpollingsource.h usbeventsource_libusb.cpp
  usbwatcher.h usbwatcher.cpp)

# A CH375 library without hardware, for the tests of everything above the binding.
add_library(platform_usb_fake STATIC ch375fake.h ch375fake.cpp)
target_link_libraries(platform_usb_fake PUBLIC platform_usb PRIVATE ringsuite_flags)

ringsuite_add_test(NAME platform_usb_tests
  SOURCES tests/ch375_test.cpp tests/usbwatcher_test.cpp
  LIBS platform_usb platform_usb_fake PkgConfig::LIBUSB Qt6::Test MAIN core)

# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages by CPack: one package per component. `scripts/package` builds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ringsuite)
set(CPACK_PACKAGE_VENDOR "Ringsuite developers")
set(CPACK_PACKAGE_CONTACT "${RINGSUITE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RINGSUITE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvane.example/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ringwatch ringdesk libringshare1 libringshare_dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs link our own library: found in the build, depended on by name below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/ringshare)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)

set(CPACK_DEBIAN_RINGWATCH_PACKAGE_NAME ringwatch)
set(CPACK_DEBIAN_RINGWATCH_PACKAGE_DEPENDS "libringshare1 (= ${PROJECT_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_RINGWATCH_PACKAGE_RECOMMENDS "systemd")
set(CPACK_DEBIAN_RINGWATCH_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_COMPONENT_RINGWATCH_DESCRIPTION "caller-ID listening service
ringwatch owns a caller-ID box on a serial line or on USB, keeps its calls
in a shared call area for local programs and announces them over TCP to
the desks of the office (ringdesk in network mode) and to Network Caller ID
clients. It runs in the system tray or as the systemd service
ringwatch.service. The package also holds boxsim, a simulated box.")

set(CPACK_DEBIAN_RINGDESK_PACKAGE_NAME ringdesk)
set(CPACK_DEBIAN_RINGDESK_PACKAGE_DEPENDS "libringshare1 (= ${PROJECT_VERSION}), qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_RINGDESK_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-wqy-zenhei")
set(CPACK_DEBIAN_RINGDESK_PACKAGE_SUGGESTS "ringwatch, postgresql-client, libreoffice-calc, python3-uno")
set(CPACK_COMPONENT_RINGDESK_DESCRIPTION "caller-ID desk: the caller's record when the telephone rings
ringdesk shows the caller's record the moment the telephone rings, keeps
the contacts and the call log (SQLite, or PostgreSQL for several desks),
records what each caller wanted and how it was handled, prints tickets
and reports, dials back through the caller-ID box and exports to
spreadsheets. Calls come from a box of its own or from ringwatch.")

set(CPACK_DEBIAN_LIBRINGSHARE1_PACKAGE_NAME libringshare1)
set(CPACK_DEBIAN_LIBRINGSHARE1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBRINGSHARE1_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_COMPONENT_LIBRINGSHARE1_DESCRIPTION "caller-ID suite - shared call area library
libringshare lets local programs read the calls that ringwatch keeps in
its shared call area and send it control requests (dial, open, close).")

set(CPACK_DEBIAN_LIBRINGSHARE_DEV_PACKAGE_NAME libringshare-dev)
set(CPACK_DEBIAN_LIBRINGSHARE_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBRINGSHARE_DEV_PACKAGE_DEPENDS "libringshare1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBRINGSHARE_DEV_DESCRIPTION "caller-ID suite - shared call area library (development files)
The C header ringshare.h, the pkg-config file and an example program for
reading the calls of ringwatch's shared call area from C, C++ or any
language that calls C.")

include(CPack)

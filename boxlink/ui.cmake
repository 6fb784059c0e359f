# SPDX-License-Identifier: GPL-3.0-or-later
# Dialogs of the port layer and the box session (QtWidgets).
add_library(boxlink_ui STATIC)
target_include_directories(boxlink_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(boxlink_ui PUBLIC boxlink common_qt Qt6::Widgets PRIVATE ringsuite_flags)
target_sources(boxlink_ui PRIVATE
  ui/frmcomportsetup.h ui/frmcomportsetup.cpp
  ui/frmserialsetup.h ui/frmserialsetup.cpp
  ui/showhardwarefrm.h ui/showhardwarefrm.cpp
  dialline.h ui/dialupform.h ui/dialupform.cpp ui/dialupform.ui
  ui/widgetboxsessionui.h ui/widgetboxsessionui.cpp)

ringsuite_add_test(NAME boxlink_ui_tests
  SOURCES tests/frmcomportsetup_test.cpp tests/frmserialsetup_test.cpp tests/widgetboxsessionui_test.cpp
  LIBS boxlink_ui Qt6::Test MAIN widgets)

ringsuite_add_test(NAME boxlink_ui_session_tests
  SOURCES tests/showhardwarefrm_test.cpp tests/dialupform_test.cpp
  LIBS boxlink_ui boxsim_process platform_usb_fake Qt6::Test MAIN widgets)

# The language fragments of boxlink's windows: programs with these windows add
# ${PROJECT_SOURCE_DIR}/boxlink/lang/boxlink to their ringsuite_language_files().
ringsuite_add_test(NAME boxlink_lang_test
  SOURCES tests/lang_test.cpp
  LIBS boxlink_ui ringsuite_langfilecheck ringsuite_scriptcheck Qt6::Test MAIN widgets)
# The tests reach the dial window's controls through its generated form class.
set_target_properties(boxlink_ui_session_tests boxlink_lang_test PROPERTIES
  AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR}/ui)
ringsuite_language_files(boxlink_lang_test boxlink_lang_test ${CMAKE_CURRENT_SOURCE_DIR}/lang/boxlink)

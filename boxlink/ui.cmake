# Dialogs of the port layer and the box session (QtWidgets).
add_library(boxlink_ui STATIC)
target_include_directories(boxlink_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(boxlink_ui PUBLIC boxlink Qt6::Widgets PRIVATE ringsuite_flags)
target_sources(boxlink_ui PRIVATE
  ui/frmcomportsetup.h ui/frmcomportsetup.cpp
  ui/frmserialsetup.h ui/frmserialsetup.cpp
  ui/showhardwarefrm.h ui/showhardwarefrm.cpp
  ui/widgetboxsessionui.h ui/widgetboxsessionui.cpp)

ringsuite_add_test(NAME boxlink_ui_tests
  SOURCES tests/frmcomportsetup_test.cpp tests/frmserialsetup_test.cpp tests/widgetboxsessionui_test.cpp
  LIBS boxlink_ui Qt6::Test MAIN widgets)

ringsuite_add_test(NAME boxlink_ui_session_tests
  SOURCES tests/showhardwarefrm_test.cpp
  LIBS boxlink_ui boxsim_process Qt6::Test MAIN widgets)

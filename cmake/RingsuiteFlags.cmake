# SPDX-License-Identifier: GPL-3.0-or-later
# Compiler flags shared by every target of the suite.
add_library(ringsuite_flags INTERFACE)
target_compile_options(ringsuite_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)

if(RINGSUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

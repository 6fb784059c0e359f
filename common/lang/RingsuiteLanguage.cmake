# SPDX-License-Identifier: GPL-3.0-or-later
# Language files beside the programs.
#
#   ringsuite_language_files(<target> <basename> <fragment>...)
#
# Writes <basename>.eng and <basename>.chs into the folder of <target>'s executable, each made of
# <fragment>.eng (or .chs) of the fragments given, in order (a missing fragment file is skipped;
# sections of the same name are joined); the target's property RINGSUITE_LANGUAGE_FILES lists them. Each window owner
# keeps its own fragments (one or more sections) next to its sources, so the complete file of a
# program is put together at build time. The input dialogs' files (tabvio.eng, tabvio.chs) are
# always added beside the program too, since those dialogs read them.
#
#   ringsuite_language_files(ringdesk ringdesk
#       ${RINGSUITE_COMMON_LANG_DIR}/common      # the about box, the count-down box
#       ${CMAKE_CURRENT_SOURCE_DIR}/lang/ringdesk)
include(GNUInstallDirs)
set(RINGSUITE_COMMON_LANG_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "common language fragments")
set(RINGSUITE_LANG_LANGUAGES eng chs CACHE INTERNAL "language-file extensions shipped")

function(ringsuite_language_files target basename)
  set(fragments ${ARGN})
  get_target_property(outdir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT outdir)
    get_target_property(outdir ${target} BINARY_DIR)
  endif()
  set(outputs)
  foreach(pair "${basename}|${fragments}" "tabvio|${RINGSUITE_COMMON_LANG_DIR}/tabvio")
    string(REPLACE "|" ";" parts "${pair}")
    list(POP_FRONT parts name)
    if(name STREQUAL "tabvio" AND basename STREQUAL "tabvio")
      continue()
    endif()
    foreach(ext ${RINGSUITE_LANG_LANGUAGES})
      set(inputs)
      foreach(f ${parts})
        if(EXISTS ${f}.${ext})
          list(APPEND inputs ${f}.${ext})
        endif()
      endforeach()
      set(out ${outdir}/${name}.${ext})
      list(APPEND outputs ${out})
      # Two programs built into one folder share the dialogs' file: one rule makes it.
      get_property(made GLOBAL PROPERTY RINGSUITE_LANG_OUTPUTS)
      if(out IN_LIST made)
        continue()
      endif()
      set_property(GLOBAL APPEND PROPERTY RINGSUITE_LANG_OUTPUTS ${out})
      add_custom_command(OUTPUT ${out}
        COMMAND ${Python3_EXECUTABLE} ${RINGSUITE_COMMON_LANG_DIR}/mergelang.py ${out} ${inputs}
        DEPENDS ${inputs} ${RINGSUITE_COMMON_LANG_DIR}/mergelang.py
        COMMENT "Language file ${name}.${ext} for ${target}" VERBATIM)
    endforeach()
  endforeach()
  add_custom_target(${target}_language_files ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_language_files)
  # The packages install them (packaging/CMakeLists.txt).
  set_target_properties(${target} PROPERTIES RINGSUITE_LANGUAGE_FILES "${outputs}")
endfunction()

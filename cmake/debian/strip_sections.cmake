# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once the files are installed in its staging folder (a folder for each
# package), before it takes the debug symbols out and makes the packages: the programs
# lose the compiler's .comment and .note sections, as dh_strip takes them out.
file(GLOB _programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
foreach(_program IN LISTS _programs)
  execute_process(COMMAND "${CPACK_VERODYNE_OBJCOPY}" --remove-section=.comment --remove-section=.note "${_program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

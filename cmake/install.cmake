# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, in two components that the two Debian
# packages take (cmake/package.cmake): "cli", the command-line companion with its man page
# and shell completions (bash, zsh, fish), and "window", the window program with its man page, the desktop
# entry, the AppStream metainfo, the icon (SVG, and PNGs made from it at build time) and
# the README under share/doc/verodyne/. Man pages are installed compressed.
include(GNUInstallDirs)

set(VERODYNE_LICENCE GPL-3.0-or-later)
# The README's pictures, where the metainfo's screenshots are found.
set(VERODYNE_SCREENSHOT_URL "https://raw.githubusercontent.com/verodyne/verodyne/main/docs")

# verodyne_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian wants it (best
# compression, no name or time stamp in it, so that a build makes the same bytes again).
function(verodyne_gzip source output)
  get_filename_component(_dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dir}"
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" "${source}" "${output}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()

# verodyne_install_program(TARGET COMPONENT): installs the program TARGET; an install that
# strips it (the packages', cmake --install --strip) strips it as Debian strips its own
# (dh_strip): the compiler's .comment and .note sections go too.
function(verodyne_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(CMAKE_OBJCOPY)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component})
  endif()
endfunction()

set(_gz ${CMAKE_CURRENT_BINARY_DIR}/gz)
set(_compressed)
foreach(_page verodyne verodyne-cli)
  verodyne_gzip(${PROJECT_SOURCE_DIR}/res/${_page}.1 ${_gz}/man/${_page}.1.gz)
  list(APPEND _compressed ${_gz}/man/${_page}.1.gz)
endforeach()
# The Debian changelog, with this version as its newest entry.
configure_file(cmake/debian/changelog.in debian/changelog @ONLY)
verodyne_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog ${_gz}/changelog.gz)
list(APPEND _compressed ${_gz}/changelog.gz)
add_custom_target(verodyne_compressed ALL DEPENDS ${_compressed})

verodyne_install_program(verodyne-cli cli)
install(FILES ${_gz}/man/verodyne-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES res/completions/verodyne-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME verodyne-cli COMPONENT cli)
install(FILES res/completions/_verodyne-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions COMPONENT cli)
install(FILES res/completions/verodyne-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT cli)
# The licence text beside the README; the packages hold it as their copyright file.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT source)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT window)
# The README's pictures.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT window FILES_MATCHING PATTERN "*.png")

# What only the packages hold, each in its own doc folder: the copyright file and the
# changelog. (Lintian finds nothing to override in either package.)
install(FILES cmake/debian/copyright ${_gz}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/verodyne-cli
        COMPONENT cli EXCLUDE_FROM_ALL)
install(FILES cmake/debian/copyright ${_gz}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT window EXCLUDE_FROM_ALL)

if(NOT TARGET verodyne)
  return()
endif()

verodyne_install_program(verodyne window)
# The translations, where the program looks for them beside its bin folder.
if(VERODYNE_QM_FILES)
  install(FILES ${VERODYNE_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/verodyne/translations COMPONENT window)
endif()
install(FILES ${_gz}/man/verodyne.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
install(FILES res/${VERODYNE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
configure_file(res/${VERODYNE_APP_ID}.metainfo.xml.in ${VERODYNE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VERODYNE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)

# The icon: res/verodyne.svg as drawn, and PNGs of it in the sizes desktops look for.
set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES res/verodyne.svg DESTINATION ${_icons}/scalable/apps RENAME ${VERODYNE_APP_ID}.svg COMPONENT window)
find_program(VERODYNE_RSVG_CONVERT rsvg-convert)
if(NOT VERODYNE_RSVG_CONVERT)
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: "
                  "only the SVG icon will be installed, no PNG sizes.")
  return()
endif()
set(_pngs)
foreach(_size 16 32 48 64 128 256)
  set(_png ${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}/${VERODYNE_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}
    COMMAND ${VERODYNE_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${PROJECT_SOURCE_DIR}/res/verodyne.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/res/verodyne.svg
    COMMENT "Drawing the ${_size}x${_size} icon"
    VERBATIM)
  list(APPEND _pngs ${_png})
  install(FILES ${_png} DESTINATION ${_icons}/${_size}x${_size}/apps COMPONENT window)
endforeach()
add_custom_target(verodyne_icons ALL DEPENDS ${_pngs})

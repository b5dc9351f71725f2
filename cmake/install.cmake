# What `cmake --install` puts under the prefix: both programs, their man pages, and for
# the window program the desktop entry, the AppStream metainfo and the icon (SVG, and
# PNGs made from it at build time), with the README under share/doc/verodyne/.
include(GNUInstallDirs)

# The desktop id: names the desktop entry, the metainfo and the icon.
set(VERODYNE_APP_ID io.github.verodyne.Verodyne)

install(TARGETS verodyne-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/verodyne-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# TODO: the licence file goes here beside the README once the project has one.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")

if(NOT TARGET verodyne)
  return()
endif()

install(TARGETS verodyne RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/verodyne.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES res/${VERODYNE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(res/${VERODYNE_APP_ID}.metainfo.xml.in ${VERODYNE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VERODYNE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: res/verodyne.svg as drawn, and PNGs of it in the sizes desktops look for.
set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES res/verodyne.svg DESTINATION ${_icons}/scalable/apps RENAME ${VERODYNE_APP_ID}.svg)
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
  install(FILES ${_png} DESTINATION ${_icons}/${_size}x${_size}/apps)
endforeach()
add_custom_target(verodyne_icons ALL DEPENDS ${_pngs})

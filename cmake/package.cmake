# SPDX-License-Identifier: GPL-3.0-or-later
# The two Debian packages (cpack -G DEB, run by scripts/package), each made of one install
# component (cmake/install.cmake) under /usr:
#   verodyne_<version>_<arch>.deb      the window program ("window")
#   verodyne-cli_<version>_<arch>.deb  the command-line companion ("cli"), which needs
#                                      only the C and C++ runtime
# Their library dependencies are found by dpkg-shlibdeps; scripts/package builds them
# with Debian's hardening flags and scripts/check-package runs lintian on them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verodyne)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Verodyne")
set(CPACK_PACKAGE_CONTACT "${VERODYNE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERODYNE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped as dh_strip strips them, their debug symbols kept in a package
# of their own beside each one: verodyne-dbgsym and verodyne-cli-dbgsym, the symbols found
# by the program's build id (/usr/lib/debug/.build-id/). CPack strips them as it takes the
# symbols out (CPACK_STRIP_FILES would strip them before, leaving no symbols to keep); the
# compiler's .comment and .note sections go first (cmake/debian/strip_sections.cmake), and
# the packages of symbols are made again as Debian's are (cmake/debian/debug_packages.cmake). A
# build that asks for nostrip in DEB_BUILD_OPTIONS (scripts/package turns this off) keeps
# the programs as they were built, and has no -dbgsym packages.
option(VERODYNE_PACKAGE_STRIP "Strip the packages' programs and put their debug symbols in -dbgsym packages" ON)
set(CPACK_STRIP_FILES OFF)
if(VERODYNE_PACKAGE_STRIP)
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/strip_sections.cmake)
  set(CPACK_VERODYNE_OBJCOPY "${CMAKE_OBJCOPY}")
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/debug_packages.cmake)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
# The LICENSE file ("source") goes with an install from source only: the packages hold
# the licence as their copyright file.
set(CPACK_COMPONENTS_ALL window cli)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE verodyne)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME verodyne)
# Qt's SVG plugins draw the window icon from the installed SVG (dpkg-shlibdeps cannot see
# plugins); the libraries it links come from dpkg-shlibdeps.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "libqt6svg6")
# The command line compares without a window; Wayland sessions want Qt's plugin for it;
# in another language than English, Qt's own translations name the keys and the buttons
# of its dialogs.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "verodyne-cli, qt6-wayland, qt6-translations-l10n")
# Printing goes to the print queue through lp.
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "cups-client")
# Each package's description holds its own synopsis: no common summary above it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
# Each description: the synopsis, then the long description under it.
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "compare two files by text lines, hex rows or checksums
Verodyne compares two files, the Old File and the New File, and shows where
they differ: line by line (Ascii Text mode), in rows of 16 bytes shown as hex
digits and characters (Hex mode), or as one 32-bit sum per file (Checksum
mode). Results stream in while a worker thread compares; a comparison can be
stopped and its results printed.
.
This package holds the Qt 6 window program verodyne. The command-line
companion verodyne-cli is in a package of its own.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME verodyne-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION "compare two files by text lines, hex rows or checksums, on the command line
verodyne-cli compares two files, the Old File and the New File, and writes
where they differ to standard output: line by line, in rows of 16 bytes
shown as hex digits and characters, or as one 32-bit sum per file. Its exit
status is that of diff and cmp.
.
It needs no window system; the window program is in the package verodyne.")

include(CPack)

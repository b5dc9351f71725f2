# The Debian package (cpack -G DEB, run by scripts/package): what `cmake --install`
# installs, under /usr, as verodyne_<version>_<arch>.deb, with its library
# dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verodyne)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Verodyne")
set(CPACK_PACKAGE_CONTACT "Verodyne developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing goes to the print queue through lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
# The long description, under the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Verodyne compares two files, the Old File and the New File, and shows where
they differ: line by line (Ascii Text mode), in rows of 16 bytes shown as hex
digits and characters (Hex mode), or as one 32-bit sum per file (Checksum mode).
Results stream in while a worker thread compares; a comparison can be stopped
and its results printed.
.
The package holds the Qt 6 window program verodyne and the command-line
companion verodyne-cli, which writes the same results to standard output and
exits with the status of diff and cmp.")

include(CPack)

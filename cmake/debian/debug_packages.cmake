# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once it has made the packages, before it copies them to the build folder:
# each package of debug symbols that it made (NAME-dbgsym_VERSION_ARCH.ddeb, which
# scripts/package names .deb as Debian names its own) is made again as Debian's are: its md5sums name the files as they are in the package (CPack's name the staging folder),
# the symbol files are not executable, and its doc folder is a link to that of the package
# it belongs to (whose copyright and changelog it shares, as it depends on that version).
set(_ddebs ${CPACK_PACKAGE_FILES})
list(FILTER _ddebs INCLUDE REGEX "-dbgsym_[^/]*\\.ddeb$")
foreach(_ddeb IN LISTS _ddebs)
  get_filename_component(_name "${_ddeb}" NAME_WE)
  string(REGEX REPLACE "-dbgsym_.*" "" _package "${_name}")
  set(_root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym/${_package}")
  file(REMOVE_RECURSE "${_root}")
  file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym")
  execute_process(COMMAND dpkg-deb --raw-extract "${_ddeb}" "${_root}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_root}" "${_root}/usr/*")
  list(SORT _files)
  set(_sums "")
  foreach(_file IN LISTS _files)
    file(CHMOD "${_root}/${_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${_root}/${_file}" _md5)
    string(APPEND _sums "${_md5}  ${_file}\n")
  endforeach()
  file(WRITE "${_root}/DEBIAN/md5sums" "${_sums}")
  file(MAKE_DIRECTORY "${_root}/usr/share/doc")
  file(CREATE_LINK "${_package}" "${_root}/usr/share/doc/${_package}-dbgsym" SYMBOLIC)
  file(REMOVE "${_ddeb}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${_root}" "${_ddeb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# cmake -DBUILD=DIR -DPREFIX=PATH [-DLISTS=DIR] -P Install.cmake: what
# `make install` does. Installs the build's install rules under PREFIX (staged
# under DESTDIR when set) and keeps, for `make uninstall` (Uninstall.cmake),
# the list of files it wrote in LISTS/installed-files.txt and of the
# directories it had to make in LISTS/installed-dirs.txt (LISTS: BUILD).
#
# Which directories are new is known before anything is written: the rules are
# installed once into a scratch root first, and every directory above a file
# they write that does not exist yet under DESTDIR is one the install makes.
# An earlier install's list is kept: those directories are still ours.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=DIR -DPREFIX=PATH -P Install.cmake")
endif()
if(NOT LISTS)
  set(LISTS "${BUILD}")
endif()
# Relative folders are taken from where the script runs: the paths the
# scratch install leaves are absolute, and are cut at the scratch root's length.
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
get_filename_component(LISTS "${LISTS}" ABSOLUTE)
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)
set(dirs_list "${LISTS}/installed-dirs.txt")

# The files, from a first install into a scratch root (not from the build's
# install_manifest.txt, which any other install from this build rewrites).
set(scratch "${LISTS}/install-scratch")
file(REMOVE_RECURSE "${scratch}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${scratch}"
  ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${scratch}/*")
file(REMOVE_RECURSE "${scratch}")
set(files)
string(LENGTH "${scratch}" skip)
foreach(path ${staged})
  string(SUBSTRING "${path}" ${skip} -1 file)
  list(APPEND files "${file}")
endforeach()

set(made)
if(EXISTS "${dirs_list}")
  file(STRINGS "${dirs_list}" made)
endif()
foreach(file ${files})
  get_filename_component(dir "${file}" DIRECTORY)
  while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${dir}")
    list(APPEND made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  COMMAND_ERROR_IS_FATAL ANY)
list(JOIN files "\n" file_lines)
file(WRITE "${LISTS}/installed-files.txt" "${file_lines}\n")
list(JOIN made "\n" made_lines)
file(WRITE "${dirs_list}" "${made_lines}\n")

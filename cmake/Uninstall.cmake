# cmake -DMANIFEST=FILE [-DDIRS=FILE] -P Uninstall.cmake: removes every file
# that MANIFEST (the copy of install_manifest.txt `make install` keeps) lists,
# under DESTDIR when set, then the directories DIRS lists (those the install
# made) where they are left empty, and the package's own directories left
# empty. Into a live prefix (no DESTDIR) the system's caches are refreshed
# first, and those that then describe nothing are removed.
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/RefreshCaches.cmake)
file(STRINGS "${MANIFEST}" installed)
set(data_dirs)
foreach(file ${installed})
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  if(file MATCHES "^(.*)/mime/packages/[^/]+$")
    list(APPEND data_dirs "${CMAKE_MATCH_1}")
  endif()
  # share/doc/palomire/examples, share/doc/palomire: removed once empty.
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir MATCHES "/palomire(/[^/]+)?$")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left OR NOT IS_DIRECTORY "${dir}")
      break()
    endif()
    file(REMOVE_RECURSE "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
# The system's caches forget the type, entry and icon before the directories
# go: a live prefix's caches are files in them.
if("$ENV{DESTDIR}" STREQUAL "")
  list(REMOVE_DUPLICATES data_dirs)
  foreach(data ${data_dirs})
    palomire_forget_caches("${data}")
  endforeach()
endif()
# Deepest first, so a directory emptied by removing the one below it goes too;
# one that holds anything else stays.
if(DIRS AND EXISTS "${DIRS}")
  file(STRINGS "${DIRS}" made)
  list(SORT made ORDER DESCENDING)
  foreach(dir ${made})
    set(path "$ENV{DESTDIR}${dir}")
    file(GLOB left LIST_DIRECTORIES true "${path}/*" "${path}/.*")
    if(IS_DIRECTORY "${path}" AND NOT left)
      message(STATUS "Removing ${path}")
      file(REMOVE_RECURSE "${path}")
    endif()
  endforeach()
  file(REMOVE "${DIRS}")
endif()
file(REMOVE "${MANIFEST}")

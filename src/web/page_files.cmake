# Puts the page's files into OUT beside the compiled player (OUT/palomire.js)
# and writes the service worker for them: its version is VERSION and a hash
# of every file of the page, so each build that changes a file is a new
# version for an installed page.
#
#   cmake -DSOURCE=src/web/page -DOUT=DIR -DVERSION=X.Y.Z -P page_files.cmake
cmake_minimum_required(VERSION 3.25)
foreach(name SOURCE OUT VERSION)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "page_files.cmake needs -D${name}=...")
  endif()
endforeach()

file(GLOB sources LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM sources service-worker.js.in)
list(SORT sources)
set(names ${sources} palomire.js)
list(SORT names)

set(hashes "")
set(listed "")
foreach(name ${names})
  if(name STREQUAL "palomire.js")
    set(file ${OUT}/palomire.js)
  else()
    set(file ${SOURCE}/${name})
    file(COPY_FILE ${file} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endif()
  file(SHA256 ${file} hash)
  string(APPEND hashes "${name} ${hash}\n")
  if(listed)
    string(APPEND listed ", ")
  endif()
  string(APPEND listed "'${name}'")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 12 short)

set(PAGE_VERSION ${VERSION}-${short})
set(PAGE_FILES ${listed})
configure_file(${SOURCE}/service-worker.js.in ${OUT}/service-worker.js @ONLY)

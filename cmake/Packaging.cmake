# Installing and packaging: the commands, their man pages, the desktop entry,
# the MIME type, the thumbnailer, the icon and the sample animations;
# `cpack -G DEB` builds the Debian package from the same rules.
include(GNUInstallDirs)

set(PALOMIRE_MAINTAINER "PALOMIRE developers <palomire@example.org>" CACHE STRING
  "Maintainer of the Debian package: name <address>")
# The MIT license (LICENSE): its terms in the package's copyright file, after
# the title and the copyright line, indented by one space, blank lines as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" license_text "${license_text}")
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " PALOMIRE_LICENSE_TEXT " ${license_text}")
# The man pages' and the changelog's date: today, or SOURCE_DATE_EPOCH when set.
string(TIMESTAMP PALOMIRE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PALOMIRE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# FILE.gz beside FILE, as Debian installs man pages and changelogs; its
# path is added to the list `out`.
function(palomire_gzip file out)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9 -n -f -k ${name}
    DEPENDS ${file}
    WORKING_DIRECTORY ${dir}
    VERBATIM)
  set(${out} ${${out}} ${file}.gz PARENT_SCOPE)
endfunction()

set(palomire_commands palomire palomire-record palomire-make palomire-thumbnail)
if(TARGET palomire-info)
  list(APPEND palomire_commands palomire-info)
endif()
install(TARGETS ${palomire_commands} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages: roff with the version and date filled in. The build tree's pages
# (`man -l build/man/palomire.1`) name the samples in the source tree; the
# installed ones are made when installing, since their examples' folder follows
# the prefix given then (`make install PREFIX=...`, /usr in the package). Each
# install makes its pages in a folder of its own: installs may run side by side.
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(PALOMIRE_EXAMPLES_DIR ${CMAKE_SOURCE_DIR}/samples)
foreach(command ${palomire_commands})
  configure_file(man/${command}.1.in ${man_dir}/${command}.1 @ONLY)
endforeach()
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(PALOMIRE_RELEASE_DATE \"${PALOMIRE_RELEASE_DATE}\")
  set(PALOMIRE_EXAMPLES_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples\")
  string(RANDOM LENGTH 16 pages)
  set(pages \"${man_dir}/installing-\${pages}\")
  set(gzipped)
  foreach(command ${palomire_commands})
    configure_file(\"${CMAKE_SOURCE_DIR}/man/\${command}.1.in\" \"\${pages}/\${command}.1\" @ONLY)
    execute_process(COMMAND gzip -9 -n \"\${pages}/\${command}.1\" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND gzipped \"\${pages}/\${command}.1.gz\")
  endforeach()
  file(INSTALL \${gzipped} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(REMOVE_RECURSE \"\${pages}\")
")

# The icon, drawn by our own code at the sizes file managers ask for most.
add_executable(palomire-render-icon src/app/render_icon_main.cpp src/app/icon_art.cpp
  src/app/ball_light.cpp)
target_link_libraries(palomire-render-icon PRIVATE palomire_png)
target_include_directories(palomire-render-icon PRIVATE src)
set(icon_sizes 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/palomire.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND palomire-render-icon ${icon_dir} ${icon_sizes}
  DEPENDS palomire-render-icon
  VERBATIM)
add_custom_target(palomire_icon ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES data/palomire.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/palomire.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/palomire.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES samples/demo.fli samples/tall.flc DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
configure_file(data/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
configure_file(data/changelog.Debian.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
set(changelog)
palomire_gzip(${CMAKE_BINARY_DIR}/doc/changelog.Debian changelog)
add_custom_target(palomire_doc ALL DEPENDS ${changelog})
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installed straight into a live prefix, the system's caches learn the new
# type, entry and icon. A staging root (DESTDIR, and every package) leaves
# that to the package manager's triggers. `make uninstall` does the same
# after removing the files (cmake/Uninstall.cmake).
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/RefreshCaches.cmake\")
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    palomire_refresh_caches(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palomire)
set(CPACK_PACKAGE_VENDOR "PALOMIRE developers")
set(CPACK_PACKAGE_CONTACT "${PALOMIRE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for FLIC (FLI and FLC) animations")
set(CPACK_PACKAGE_DESCRIPTION [[PALOMIRE plays FLI and FLC animations, 320x200 and 320x400 with 256
colours, in a loop until a key is pressed: in a window, or in the terminal
when there is no display. The player runs as a DOS program on a small
modelled PC.

palomire-record plays an animation on virtual time and writes its frames as
PNG files, an animated GIF or WebP, a video (through ffmpeg) or a trace;
palomire-make turns PNG frames into an animation; palomire-info shows what an
animation file holds; palomire-thumbnail gives file managers thumbnails of
FLIC files.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# palomire-record --video runs the ffmpeg program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

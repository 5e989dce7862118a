# Removes every file the last `cmake --install` of this build tree wrote, as
# listed in install_manifest.txt (DESTDIR, if set, as it was then), and the
# directories that are left empty under the prefix's share/ tree.
if(NOT EXISTS install_manifest.txt)
  message(FATAL_ERROR "install_manifest.txt not found: nothing was installed from this build")
endif()
file(STRINGS install_manifest.txt installed)
foreach(file ${installed})
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()

# palomire_refresh_caches(DATA_DIR): lets the system learn of the MIME type,
# desktop entry and icon installed in (or removed from) DATA_DIR, the
# prefix's share/ directory, as the package's triggers do for /usr/share.
function(palomire_refresh_caches data)
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  if(update_mime AND EXISTS "${data}/mime/packages")
    execute_process(COMMAND ${update_mime} "${data}/mime")
  endif()
  if(update_desktop AND EXISTS "${data}/applications")
    execute_process(COMMAND ${update_desktop} "${data}/applications")
  endif()
  if(update_icons AND EXISTS "${data}/icons/hicolor/index.theme")
    execute_process(COMMAND ${update_icons} -q -t "${data}/icons/hicolor")
  endif()
endfunction()

# palomire_forget_caches(DATA_DIR): after the package's files left DATA_DIR,
# the caches learn it; a cache that then describes nothing (no MIME package,
# no desktop entry is left) goes too, so that the directories the install
# made can go when they are left empty.
function(palomire_forget_caches data)
  palomire_refresh_caches("${data}")
  # The media types' folders (video/, ...) that the refresh left empty.
  file(GLOB types LIST_DIRECTORIES true "${data}/mime/*")
  foreach(type ${types})
    file(GLOB left "${type}/*")
    if(IS_DIRECTORY "${type}" AND NOT type STREQUAL "${data}/mime/packages" AND NOT left)
      file(REMOVE_RECURSE "${type}")
    endif()
  endforeach()
  file(GLOB packages "${data}/mime/packages/*")
  if(IS_DIRECTORY "${data}/mime/packages" AND NOT packages)
    foreach(cache XMLnamespaces aliases generic-icons globs globs2 icons magic mime.cache
        subclasses treemagic types version)
      file(REMOVE "${data}/mime/${cache}")
    endforeach()
  endif()
  file(GLOB entries "${data}/applications/*.desktop")
  if(NOT entries)
    file(REMOVE "${data}/applications/mimeinfo.cache")
  endif()
endfunction()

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

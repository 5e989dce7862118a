# The layers both builds share, one static library per folder, each linking
# only the layers below it: record → desktop, controls → player → decode,
# display, timer → machine; flic (the format, header-only) under player,
# decode, encode and inspect. Included by the native build and by the web build
# (src/web), so both build the same graph. Each build adds what differs:
# palomire_png, palomire_gif, palomire_webp and palomire_video (libpng,
# giflib, libwebp and the ffmpeg program natively, none in the browser) and its
# own hosts.
#
# PALOMIRE_ROOT is the source tree.
#
# The frame buffers' type (display/frame_buffers.h, beside the presentation that
# reads them) is a header of its own target, palomire_frame_buffers: the
# decoders write into frame buffers and link that header, not the display's code.

function(palomire_layer name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PALOMIRE_ROOT}/src/${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PALOMIRE_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

add_library(palomire_frame_buffers INTERFACE)
target_include_directories(palomire_frame_buffers INTERFACE ${PALOMIRE_ROOT}/src)

# The FLIC format: records, magics, header offsets and the table of chunk
# kinds. Headers only, which include nothing but the standard library.
add_library(palomire_flic INTERFACE)
target_include_directories(palomire_flic INTERFACE ${PALOMIRE_ROOT}/src)

# The modelled PC.
palomire_layer(palomire_machine machine)
# The millisecond tick timer, its interrupt handler, the mode set-up and
# presentation, and the chunk decoders.
palomire_layer(palomire_timer timer palomire_machine)
palomire_layer(palomire_display display palomire_machine palomire_frame_buffers)
palomire_layer(palomire_decode decode palomire_flic palomire_frame_buffers)
# Start-up, container, playback loop, chunk dispatch, exit.
palomire_layer(palomire_player player palomire_flic palomire_decode palomire_display
  palomire_timer palomire_machine)

# What the commands ask of the host system beside the modelled PC: files
# written whole, the signals that end a process.
find_package(Threads REQUIRED)
target_link_libraries(palomire_machine PUBLIC Threads::Threads)
palomire_layer(palomire_os os Threads::Threads)

# palomire-info's walk of a file by the player's rules, and the FLIC encoder
# behind palomire-make and the test fixtures.
palomire_layer(palomire_inspect inspect palomire_player)
palomire_layer(palomire_encode encode palomire_flic)

# The controls core (pause, step, seek, speed over the host's clock) knows no
# SDL and no threads, so the page compiles it as it is.
palomire_layer(palomire_controls controls palomire_player)
# The real-time run on a desktop: the program's thread, the monotonic clock,
# the signals, the program's text lines printed at the end.
palomire_layer(palomire_desktop desktop palomire_controls palomire_os Threads::Threads)
# palomire-record: virtual time (or the desktop's clock with --realtime),
# PNG frames, the trace, the GIF, the WebP, the video.
palomire_layer(palomire_record record palomire_controls palomire_desktop palomire_png palomire_gif
  palomire_webp palomire_video)

# The program's layers, one static library each, each linking only the layers
# below it: player → decode, display, timer → machine. Included by the native
# build and by the web build (src/host/web), so both build the same graph.
#
# PALOMIRE_ROOT is the source tree; PALOMIRE_LEAVE_OUT, when set, is a regular
# expression of sources a build does without (the web page leaves out the
# desktop's real-time clock, src/machine/realtime_timer.cpp).
#
# The frame buffers' type (display/frame_buffers.h, beside the presentation that
# reads them) is a header of its own target, palomire_frame_buffers: the
# decoders write into frame buffers and link that header, not the display's code.

function(palomire_layer name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PALOMIRE_ROOT}/src/${folder}/*.cpp)
  if(PALOMIRE_LEAVE_OUT)
    list(FILTER sources EXCLUDE REGEX "${PALOMIRE_LEAVE_OUT}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PALOMIRE_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

add_library(palomire_frame_buffers INTERFACE)
target_include_directories(palomire_frame_buffers INTERFACE ${PALOMIRE_ROOT}/src)

# The modelled PC.
palomire_layer(palomire_machine machine)
# The millisecond tick timer, its interrupt handler, the mode set-up and
# presentation, and the chunk decoders.
palomire_layer(palomire_timer timer palomire_machine)
palomire_layer(palomire_display display palomire_machine palomire_frame_buffers)
palomire_layer(palomire_decode decode palomire_frame_buffers)
# Start-up, container, playback loop, chunk dispatch, exit.
palomire_layer(palomire_player player palomire_decode palomire_display palomire_timer
  palomire_machine)

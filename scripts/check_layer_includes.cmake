# Fails when a source outside platform/ includes an SDL, GL or codec header:
# platform/ is the only door to the machine and to the media libraries.
# Run with -DROOT=<source tree> -DSTAMP=<file written when the tree passes>.
set(_forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^/]*\\.h|SDL2/|GL/|GLES[0-9]*/|EGL/|KHR/|vorbis/|ogg/|opus|FLAC/|stb/stb_image|png\\.h|jpeglib\\.h|zlib\\.h|webp/)")
set(_offences "")
foreach(_layer engine game tools tests fuzz bench)
  file(GLOB_RECURSE _files "${ROOT}/${_layer}/*.h" "${ROOT}/${_layer}/*.hpp" "${ROOT}/${_layer}/*.c"
                           "${ROOT}/${_layer}/*.cpp" "${ROOT}/${_layer}/*.inc")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _lines REGEX "${_forbidden}")
    foreach(_line IN LISTS _lines)
      file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
      string(STRIP "${_line}" _line)
      string(APPEND _offences "\n  ${_rel}: ${_line}")
    endforeach()
  endforeach()
endforeach()
if(_offences)
  message(FATAL_ERROR "Only platform/ may include SDL, GL or codec headers; found outside it:${_offences}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()

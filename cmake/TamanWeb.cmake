# The web build (emcc): the libraries scripts/build-web.sh compiled from
# Debian's sources live under TAMAN_WEB_PREFIX; each gets the imported target
# name the desktop build finds, so the kit's CMake files stay the same.
if(NOT TAMAN_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DTAMAN_WEB_PREFIX=DIR (scripts/build-web.sh sets it)")
endif()
function(taman_web_lib target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${TAMAN_WEB_PREFIX}/lib/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
set(_inc ${TAMAN_WEB_PREFIX}/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_inc})
taman_web_lib(SQLite::SQLite3 sqlite3 ${_inc})
taman_web_lib(PkgConfig::UTF8PROC utf8proc ${_inc})
set_target_properties(PkgConfig::UTF8PROC PROPERTIES INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
taman_web_lib(Freetype::Freetype freetype ${_inc}/freetype2)
taman_web_lib(SDL2::SDL2 SDL2 ${_inc}/SDL2)
taman_web_lib(SDL2_image::SDL2_image SDL2_image ${_inc}/SDL2)
taman_web_lib(SDL2_mixer::SDL2_mixer SDL2_mixer ${_inc}/SDL2)
# FFmpeg's libraries, in link order, as the one target the video backend uses.
add_library(PkgConfig::FFMPEG INTERFACE IMPORTED GLOBAL)
set(_ff)
foreach(_l avformat avcodec swscale swresample avutil)
  list(APPEND _ff ${TAMAN_WEB_PREFIX}/lib/lib${_l}.a)
endforeach()
set_target_properties(PkgConfig::FFMPEG PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_inc} INTERFACE_LINK_LIBRARIES "${_ff}")
# The kit reports bad input by throwing: exceptions are caught in the page too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten puts its own SDL 1 headers on the system path: SDL2's go first.
include_directories(BEFORE ${_inc}/SDL2)

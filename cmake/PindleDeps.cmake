# Third-party libraries, all from Debian's packages. Each becomes an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# Textures from JPEG files (PNG files go through libpng).
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# SDL's window on X11: desktop size, window placement, file drops and the clipboard.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

add_library(pindle_thirdparty INTERFACE)
target_link_libraries(pindle_thirdparty INTERFACE
  PkgConfig::SDL
  PkgConfig::PNG PkgConfig::JPEG PkgConfig::PIXMAN PkgConfig::X11 Threads::Threads m
  ${CMAKE_DL_LIBS})
# SDL_mixer's and libcurl's headers only: the audio task opens SDL_mixer when it first needs
# it (vosk/audio/audiomixer.cpp), the first transfer opens libcurl
# (pindle_full/httptransfer.cpp), so neither is loaded before the first frame. Programs that
# call them themselves link PkgConfig::SDL_MIXER or PkgConfig::CURL.
target_include_directories(pindle_thirdparty INTERFACE ${SDL_MIXER_INCLUDE_DIRS} ${CURL_INCLUDE_DIRS})

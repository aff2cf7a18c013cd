# All third-party libraries are found here once, as imported targets, so each
# module only names what it links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
add_library(Gif::Gif UNKNOWN IMPORTED)
set_target_properties(Gif::Gif PROPERTIES IMPORTED_LOCATION ${GIF_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GIF_INCLUDE_DIR})
find_package(Cups REQUIRED)
# Debian's cpp-httplib is a compiled library built with TLS, zlib and brotli support; its
# pkg-config file carries the matching macros, without which the class layouts differ.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(HttpLib INTERFACE)
target_link_libraries(HttpLib INTERFACE PkgConfig::CPPHTTPLIB Threads::Threads)

if(SUITE_GUI)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv html)
  # One interface target instead of wxWidgets' global use file, so the
  # GUI-free core libraries never see wx include paths.
  add_library(Wx INTERFACE)
  target_include_directories(Wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(Wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(Wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(Wx INTERFACE ${wxWidgets_LIBRARIES})
  # The toolkit under wx, for the little wx does not expose (menu-bar entries that act at once).
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
endif()

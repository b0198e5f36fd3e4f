/*
 * Holds the library credits as one constant table and hands it out as a read-only span, in the
 * order written here and without copying. Each row gives name, package, licence and link names in
 * that order; the four are plain texts of one type, so swapped fields would still compile.
 */
#include "ui/dialogs/about/libraries.h"

#include <array>

namespace quodra::ui {

std::span<const LibraryCredit> library_credits() {
  // The 37 must follow the rows: one row too many fails to compile, while one too few leaves a
  // last entry of empty texts in the list. Several link names share one text, separated by a
  // space, as in "libgmp libgmpxx".
  static constexpr std::array<LibraryCredit, 37> kLibraries{{
      {"Dear ImGui", "libimgui-dev", "MIT", "libimgui"},
      {"SDL", "libsdl2-2.0-0", "zlib", "libSDL2"},
      {"OpenGL dispatch (GLVND)", "libopengl0", "MIT", "libOpenGL libGLX"},
      {"GLU", "libglu1-mesa", "SGI Free Software License B", "libGLU"},
      {"Xlib", "libx11-6", "MIT/X11", "libX11"},
      {"cairo", "libcairo2", "LGPL-2.1 or MPL-1.1", "libcairo"},
      {"pixman", "libpixman-1-0", "MIT", "libpixman-1"},
      {"FreeType", "libfreetype6", "FreeType License or GPL-2", "libfreetype"},
      {"HarfBuzz", "libharfbuzz0b", "MIT", "libharfbuzz libharfbuzz-subset"},
      {"Fontconfig", "libfontconfig1", "MIT", "libfontconfig"},
      {"ICU", "libicu72", "Unicode License", "libicuuc libicudata"},
      {"libcurl", "libcurl4", "curl License", "libcurl"},
      {"Expat", "libexpat1", "MIT", "libexpat"},
      {"libpng", "libpng16-16", "libpng License", "libpng16"},
      {"libjpeg-turbo", "libjpeg62-turbo", "IJG and BSD-3-Clause", "libjpeg"},
      {"GIFLIB", "libgif7", "MIT", "libgif"},
      {"libwebp", "libwebp7", "BSD-3-Clause", "libwebp libwebpdemux"},
      {"zlib", "zlib1g", "zlib", "libz"},
      {"libzip", "libzip4", "BSD-3-Clause", "libzip"},
      {"libsecret", "libsecret-1-0", "LGPL-2.1+", ""},
      {"ATK", "libatk1.0-0", "LGPL-2+", "libatk-1"},
      {"ATK bridge for AT-SPI", "libatk-bridge2.0-0", "LGPL-2.1+", "libatk-bridge-2"},
      {"GLib", "libglib2.0-0", "LGPL-2.1+", "libglib-2 libgobject-2 libgio-2"},
      {"libsodium", "libsodium23", "ISC", "libsodium"},
      {"oneTBB", "libtbb12", "Apache-2.0", "libtbb"},
      {"GMP", "libgmp10", "LGPL-3+ or GPL-2+", "libgmp libgmpxx"},
      {"MPFR", "libmpfr6", "LGPL-3+", "libmpfr"},
      {"stb", "libstb0", "MIT or public domain", "libstb"},
      {"HIDAPI", "libhidapi-hidraw0", "BSD-3-Clause, GPL-3 or the HIDAPI License", "libhidapi-hidraw"},
      {"{fmt}", "libfmt9", "MIT", "libfmt"},
      {"spdlog", "libspdlog1.10", "MIT", "libspdlog"},
      {"JSON for Modern C++", "nlohmann-json3-dev", "MIT", ""},
      {"Boost", "libboost-dev", "Boost Software License 1.0", ""},
      {"Eigen", "libeigen3-dev", "MPL-2.0", ""},
      {"CGAL", "libcgal-dev", "GPL-3+ and LGPL-3+", ""},
      {"GNU C Library", "libc6", "LGPL-2.1+", "libdl"},
      {"GNU C++ Library", "libstdc++6", "GPL-3+ with the GCC Runtime Library Exception", ""},
  }};
  // The span points into the static array, so it stays valid for the rest of the run; a local
  // array would be gone on return.
  return kLibraries;
}

}  // namespace quodra::ui

// The libraries this program is built on, as the About window lists them: each with the
// Debian package it comes from and the licence the program uses it under. The list is
// kept by hand beside the build; a test holds it against what the desktop program links.
#pragma once

#include <span>
#include <string_view>

namespace quodra::ui {

struct LibraryCredit {
  std::string_view name;     ///< as its authors call it
  std::string_view package;  ///< the Debian package that installs it
  std::string_view licence;
  /// The names of the files the program links it by ("libz" for libz.so), separated by
  /// spaces; empty for a library of headers only.
  std::string_view linked_as;
};

std::span<const LibraryCredit> library_credits();

}  // namespace quodra::ui

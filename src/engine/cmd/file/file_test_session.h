// The session the file family's tests start from, and the whole bytes of a file read
// and written.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/session/operations.h"

namespace quodra::engine {

/// A session with the built-in file formats and one drawing holding a line.
inline Session session_with_line() {
  install_drawing_hooks();
  Session s = new_session();
  new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 5, 0}});
  return s;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace quodra::engine

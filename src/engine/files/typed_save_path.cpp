/*
 * Appends ".dxf" to a path whose file name has no extension, else returns it unchanged.
 */
#include "engine/files/typed_save_path.h"

#include <filesystem>

namespace quodra::engine {

std::string typed_drawing_save_path(std::string path) {
  const std::filesystem::path p(path);
  if (p.has_filename() && !p.has_extension()) path += ".dxf";
  return path;
}

}  // namespace quodra::engine

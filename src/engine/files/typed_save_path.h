// The file name a user typed for a drawing to be saved under.
#pragma once

#include <string>

namespace quodra::engine {

/// A drawing name typed to be saved under: without an extension ("plan", or a word such
/// as FILEDIA answered at the prompt) it gets ".dxf", the format it is written in, so
/// the file is named for what it holds; otherwise it stays as typed.
std::string typed_drawing_save_path(std::string path);

}  // namespace quodra::engine

// Font look-ups walk the file system, so faces are kept by font name for the process.
#include "render/style_font.h"

#include <map>
#include <mutex>
#include <string>

#include "doc/drawing_lookup.h"
#include "text/font_catalog.h"
#include "text/ft_face.h"
#include "text/stroke_font.h"

namespace quodra::render {

namespace {

struct FontCache {
  std::mutex mu;
  std::map<std::string, std::optional<text::FontFace>, std::less<>> faces;
};

}  // namespace

std::optional<text::FontFace> style_font(const doc::Drawing& d, std::string_view style_name) {
  const doc::TextStyle* style = doc::text_style_by_name(d, style_name);
  const std::string_view font = style ? std::string_view(style->font) : std::string_view{};
  if (font.empty() || text::is_stroke_font_name(font)) return std::nullopt;
  // Each thread keeps its own copies, their bytes shared in a count of its own: every
  // render thread asks for the face of every text, and the shared cache's lock and the
  // face's one count, changed by all of them, cost more than laying out a short text.
  thread_local std::map<std::string, std::optional<text::FontFace>, std::less<>> mine;
  if (auto it = mine.find(font); it != mine.end()) return it->second;
  static FontCache cache;  // faces are immutable once resolved
  std::optional<text::FontFace> face;
  {
    std::lock_guard lock(cache.mu);
    auto it = cache.faces.find(font);
    if (it == cache.faces.end()) it = cache.faces.emplace(std::string(font), text::resolve_font(font)).first;
    face = it->second;
  }
  if (face) face->data = text::thread_font_share(face->data);
  return mine.emplace(std::string(font), std::move(face)).first->second;
}

}  // namespace quodra::render

// Font look-ups walk the file system, so faces are kept by font name for the process.
#include "render/style_font.h"

#include <map>
#include <mutex>
#include <string>

#include "doc/drawing_lookup.h"
#include "text/font_catalog.h"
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
  if (!style) style = doc::text_style_by_name(d, "Standard");
  const std::string font = style ? style->font : std::string{};
  if (font.empty() || text::is_stroke_font_name(font)) return std::nullopt;
  static FontCache cache;  // faces are immutable once resolved
  std::lock_guard lock(cache.mu);
  auto it = cache.faces.find(font);
  if (it == cache.faces.end()) it = cache.faces.emplace(font, text::resolve_font(font)).first;
  return it->second;
}

}  // namespace quodra::render

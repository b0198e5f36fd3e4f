// The interface font stack and its installation into the toolkit's atlas.
#include "ui/look/ui_fonts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "ui/look/diameter_glyph.h"
#include "ui/look/startup_resources.h"
#include "ui/look/translation.h"

namespace quodra::ui {
namespace {

// Latin with its extensions (Vietnamese included), Greek, Cyrillic, punctuation and the
// symbols drawings and the interface use; Arabic, Chinese and Korean join for their
// interface languages, so that the atlas stays small for the others.
constexpr ImWchar kBaseRanges[] = {
    0x0020, 0x024F, 0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF,
    0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x218F, 0x2190, 0x21FF, 0x2200, 0x22FF,
    0x2300, 0x23FF, 0x2500, 0x25FF, 0xFFFD, 0xFFFD, 0};
constexpr ImWchar kArabicRanges[] = {0x0600, 0x06FF, 0x0750, 0x077F, 0xFB50, 0xFDFF, 0xFE70, 0xFEFF, 0};
constexpr ImWchar kDiameter = 0x2300;

struct Installed {
  FontStack stack;  // keeps the bytes the atlas refers to
  ImVector<ImWchar> ranges;
};

std::mutex& installed_mutex() {
  static std::mutex m;
  return m;
}
std::map<const ImFontAtlas*, std::unique_ptr<Installed>>& installed() {
  static std::map<const ImFontAtlas*, std::unique_ptr<Installed>> m;
  return m;
}

// Reads a file and keeps it only when the face at `index` parses.
bool add_file_entry(std::vector<FontEntry>& out, std::string name, const std::string& path, std::uint32_t index) {
  auto data = read_file_limited(path, kFontReadLimit);
  if (!data) return false;
  const auto faces = text::font_file_faces(*data);
  if (std::none_of(faces.begin(), faces.end(), [&](const text::FontFace& f) { return f.index == index; }))
    return false;
  out.push_back(FontEntry{std::move(name), std::span<const std::uint8_t>(**data), *data, index});
  return true;
}

void build_ranges(ImVector<ImWchar>& out, std::string_view code) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kBaseRanges);
  for (const LanguageInfo& row : LANGUAGES) {
    const std::string name(row.native_name);
    builder.AddText(name.c_str());
  }
  if (const LanguageInfo* row = language_info(code)) {
    const std::string catalogue(row->catalogue);
    builder.AddText(catalogue.c_str());
  }
  ImFontAtlas ranges_source;  // the range tables are static data of the toolkit
  if (code == "ar") builder.AddRanges(kArabicRanges);
  if (code == "zh") builder.AddRanges(ranges_source.GetGlyphRangesChineseSimplifiedCommon());
  if (code == "ko") builder.AddRanges(ranges_source.GetGlyphRangesKorean());
  builder.BuildRanges(&out);
}

ImFont* add_family(ImFontAtlas& atlas, const FontStack& stack, const std::vector<std::string>& family, float size,
                   const ImWchar* ranges) {
  ImFont* font = nullptr;
  for (const std::string& name : family) {
    ImFontConfig cfg;
    cfg.MergeMode = font != nullptr;
    cfg.FontDataOwnedByAtlas = false;
    cfg.SizePixels = size;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", name.c_str());
    ImFont* added = nullptr;
    if (name == kToolkitFaceName) {
      added = atlas.AddFontDefault(&cfg);
    } else {
      const auto it = std::find_if(stack.entries.begin(), stack.entries.end(),
                                   [&](const FontEntry& e) { return e.name == name; });
      if (it == stack.entries.end() || it->bytes.empty()) continue;
      cfg.FontNo = static_cast<int>(it->index);
      // The toolkit only reads the bytes: it neither writes nor frees them.
      added = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(it->bytes.data()),
                                         static_cast<int>(it->bytes.size()), size, &cfg, ranges);
    }
    if (font == nullptr) font = added;
  }
  if (font == nullptr) {
    ImFontConfig cfg;
    cfg.SizePixels = size;
    font = atlas.AddFontDefault(&cfg);
  }
  return font;
}

// The diameter sign drawn by the program itself: a ring crossed by a slash, the same in
// every font (several fonts lack it or draw it as an empty set).
void paint_diameter(ImFontAtlas& atlas, int rect_id, const CustomGlyph& glyph) {
  const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(rect_id);
  if (!r->IsPacked()) return;
  unsigned char* alpha = atlas.TexPixelsAlpha8;
  const int stride = atlas.TexWidth;
  for (int y = 0; y < glyph.height && y < r->Height; ++y) {
    for (int x = 0; x < glyph.width && x < r->Width; ++x) {
      const unsigned char v = glyph.image[(std::size_t(y) * std::size_t(glyph.width) + std::size_t(x)) * 4];
      const std::size_t at = static_cast<std::size_t>(r->Y + y) * stride + (r->X + x);
      if (alpha != nullptr) alpha[at] = v;
      if (atlas.TexPixelsRGBA32 != nullptr) atlas.TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, v);
    }
  }
}

}  // namespace

FontSources installed_font_sources() {
  FontSources s;
  s.interface_fonts = interface_font_files();
  s.vietnamese = vietnamese_font_file();
  s.japanese = japanese_font_file();
  s.chinese = chinese_font_file();
  s.arabic = first_fallback_font_file();
  s.symbols = symbol_font_file();
  s.embedded = usable_embedded_faces();
  s.korean = korean_interface_font();
  s.hangul_covered = hangul_covered_by_cjk_fallback();
  return s;
}

FontStack build_font_stack(std::string_view code, const FontSources& sources) {
  FontStack stack;
  stack.monospace.emplace_back(kToolkitFaceName);

  std::optional<std::string> interface_font;
  for (const std::string& path : sources.interface_fonts) {
    if (code == "vi" && (!sources.vietnamese || *sources.vietnamese != path)) continue;
    if (!add_file_entry(stack.entries, "system-ui", path, 0)) continue;
    interface_font = path;
    stack.proportional.insert(stack.proportional.begin(), "system-ui");
    auto toolkit = std::find(stack.monospace.begin(), stack.monospace.end(), kToolkitFaceName);
    stack.monospace.insert(toolkit == stack.monospace.end() ? stack.monospace.begin() : toolkit + 1, "system-ui");
    break;
  }

  std::vector<FontEntry> extra;
  std::vector<text::SystemFontFile> cjk;
  if (code != "zh" && sources.japanese) cjk.push_back(*sources.japanese);
  if (sources.chinese && (cjk.empty() || cjk.front().path != sources.chinese->path)) cjk.push_back(*sources.chinese);
  for (const text::SystemFontFile& f : cjk)
    add_file_entry(extra, "system-cjk-" + std::to_string(extra.size()), f.path, f.index);
  if (code == "ar" && sources.arabic) add_file_entry(extra, "system-arabic", sources.arabic->path, sources.arabic->index);

  std::vector<text::EmbeddedFont> embedded;
  for (const text::EmbeddedFont& f : sources.embedded)
    if (is_regular_cjk_face(f)) embedded.push_back(f);
  order_fonts_gothic_sans_first(embedded, [](const text::EmbeddedFont& f) { return f.family; });
  if (code == "zh")
    order_fonts_hans_first(embedded, [](const text::EmbeddedFont& f) { return face_has_any_script(f, {"Hans"}); });
  if (code == "ar")
    for (const text::EmbeddedFont& f : sources.embedded)
      if (f.style == "Regular" && face_has_any_script(f, {"Arab"})) embedded.push_back(f);
  register_embedded_faces(embedded, extra);

  if (code == "ko" && !sources.hangul_covered && sources.korean && sources.korean->data)
    extra.push_back(FontEntry{"korean-ui", std::span<const std::uint8_t>(*sources.korean->data),
                              sources.korean->data, sources.korean->index});
  // Last of the fallbacks, so that it only fills in the symbols every other face lacks
  // (a glyph comes from the first face that has it), in every language.
  if (sources.symbols && sources.symbols->path != interface_font)
    add_file_entry(extra, "system-symbols", sources.symbols->path, sources.symbols->index);

  for (FontEntry& e : extra) {
    std::erase_if(stack.entries, [&](const FontEntry& have) { return have.name == e.name; });
    stack.proportional.push_back(e.name);
    stack.monospace.push_back(e.name);
    stack.entries.push_back(std::move(e));
  }
  if (std::find(stack.proportional.begin(), stack.proportional.end(), kToolkitFaceName) == stack.proportional.end())
    stack.proportional.emplace_back(kToolkitFaceName);
  return stack;
}

bool install_font_stack(ImFontAtlas& atlas, const FontStack& stack, std::string_view code, float raster_scale) {
  if (!(raster_scale > 0) || !std::isfinite(raster_scale)) raster_scale = 1.0f;
  if (atlas.Locked) return false;
  std::lock_guard lock(installed_mutex());
  auto next = std::make_unique<Installed>();
  next->stack = stack;
  build_ranges(next->ranges, code);
  atlas.Clear();
  // Glyphs are rasterised at the device pixels they are drawn at; each font's scale
  // brings its metrics back to points, so layouts do not change with the zoom.
  const float pixel_size = kProportionalFontSize * raster_scale;
  ImFont* proportional = add_family(atlas, next->stack, next->stack.proportional, pixel_size, next->ranges.Data);
  add_family(atlas, next->stack, next->stack.monospace, kMonospaceFontSize * raster_scale, next->ranges.Data);
  // The toolkit places a glyph from the line's top, which lies about 0.8 of the size
  // above the baseline.
  const std::optional<CustomGlyph> sign = rasterize_diameter_glyph("\xE2\x8C\x80", pixel_size);
  const int diameter =
      sign ? atlas.AddCustomRectFontGlyph(proportional, kDiameter, sign->width, sign->height, sign->advance,
                                          ImVec2(sign->offset_x, std::round(pixel_size * 0.8f) + sign->offset_y))
           : -1;
  bool ok = atlas.Build();
  if (ok) {
    if (sign) paint_diameter(atlas, diameter, *sign);
  } else {
    atlas.Clear();
    ImFontConfig cfg;  // the toolkit's own face as it comes by default, at its own size
    cfg.OversampleH = cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    cfg.SizePixels = 13.0f * raster_scale;
    atlas.AddFontDefault(&cfg);
    atlas.Build();
  }
  for (ImFont* font : atlas.Fonts) font->Scale = 1.0f / raster_scale;
  // Installed only now: the previous stack's bytes were in use until the atlas was cleared.
  installed()[&atlas] = std::move(next);
  return ok;
}

bool load_ui_fonts(std::string_view code, float raster_scale) {
  return install_font_stack(*ImGui::GetIO().Fonts, build_font_stack(code, installed_font_sources()), code,
                            raster_scale);
}

namespace {

struct Prebuilt {
  std::string code;
  float raster_scale = 1;
  std::future<ImFontAtlas*> atlas;
};

std::mutex& prebuilt_mutex() {
  static std::mutex m;
  return m;
}
std::optional<Prebuilt>& prebuilt() {
  static std::optional<Prebuilt> p;
  return p;
}

void discard_atlas(ImFontAtlas* atlas) {
  if (!atlas) return;
  {
    std::lock_guard lock(installed_mutex());
    installed().erase(atlas);
  }
  IM_DELETE(atlas);
}

// The prebuilt atlas when it was made for this code and scale; it is waited for.
ImFontAtlas* take_prebuilt(std::string_view code, float raster_scale) {
  std::optional<Prebuilt> taken;
  {
    std::lock_guard lock(prebuilt_mutex());
    taken = std::exchange(prebuilt(), std::nullopt);
  }
  if (!taken) return nullptr;
  ImFontAtlas* atlas = taken->atlas.get();
  if (taken->code == code && taken->raster_scale == raster_scale) return atlas;
  discard_atlas(atlas);
  return nullptr;
}

}  // namespace

void prebuild_ui_fonts(std::string code, float raster_scale) {
  Prebuilt next{code, raster_scale, {}};
  try {
    next.atlas = std::async(std::launch::async, [code = std::move(code), raster_scale] {
      auto* atlas = IM_NEW(ImFontAtlas)();
      install_font_stack(*atlas, build_font_stack(code, installed_font_sources()), code, raster_scale);
      return atlas;
    });
  } catch (const std::system_error&) {
    return;  // no thread: the first frame loads the fonts itself
  }
  std::optional<Prebuilt> replaced;
  {
    std::lock_guard lock(prebuilt_mutex());
    replaced = std::exchange(prebuilt(), std::move(next));
  }
  if (replaced) discard_atlas(replaced->atlas.get());
}

void wait_for_prebuilt_ui_fonts() {
  std::lock_guard lock(prebuilt_mutex());
  if (prebuilt() && prebuilt()->atlas.valid()) prebuilt()->atlas.wait();
}

bool ensure_ui_fonts(std::string_view code, float raster_scale) {
  thread_local std::optional<std::pair<std::string, float>> loaded;
  if (loaded && loaded->first == code && loaded->second == raster_scale) return false;
  ImGuiContext* context = ImGui::GetCurrentContext();
  ImFontAtlas* ready = context ? take_prebuilt(code, raster_scale) : nullptr;
  // The context frees an atlas it owns when it ends, so the prebuilt one can stand in
  // for the one it made; a shared atlas stays its owner's.
  if (ready && context->FontAtlasOwnedByContext && !ImGui::GetIO().Fonts->Locked) {
    discard_atlas(std::exchange(ImGui::GetIO().Fonts, ready));
  } else {
    discard_atlas(ready);
    load_ui_fonts(code, raster_scale);
  }
  loaded = std::pair(std::string(code), raster_scale);
  return true;
}

ImFont* ui_monospace_font() {
  if (ImGui::GetCurrentContext() == nullptr) return nullptr;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas->Fonts.Size > 1 ? atlas->Fonts[1] : nullptr;
}

bool vietnamese_ui_font_ready(std::string_view code) {
  const auto& vi = vietnamese_font_file();
  if (!vi) return false;
  if (code == "vi") return true;
  const auto& primary = interface_font_files();
  return !primary.empty() && primary.front() == *vi;
}

}  // namespace quodra::ui

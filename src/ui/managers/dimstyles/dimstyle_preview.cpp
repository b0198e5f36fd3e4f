/*
 * Paints a dimension style's sample and shows it through one kept texture. Each frame hashes the
 * inputs into a key; only when the key differs, or no texture exists yet, is the sample built with
 * drawing commands in a private session, rendered, rasterised and uploaded. The sample's geometry
 * is laid out in multiples of a unit taken from the style's text size, so styles of very different
 * sizes fill the picture alike. The source drawing is only read.
 */
#include "ui/managers/dimstyles/dimstyle_preview.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/ascii.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/forms/style_json.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/render_view.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/look/style_forms.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

// JSON has no infinity or NaN, so such a coordinate is passed as null.
json preview_coord(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
// The comparison with 0 also catches negative zero, so both are written as a plain integer 0.
json preview_pt(double x, double y) { return json::array({x == 0 ? json(0) : preview_coord(x), y == 0 ? json(0) : preview_coord(y)}); }

// Takes "handle" if the result has one, else the first of a non-empty "handles" array, else null.
json preview_handle_of(const json& result) {
  if (!result.is_object()) return nullptr;
  if (auto h = result.find("handle"); h != result.end()) return *h;
  if (auto hs = result.find("handles"); hs != result.end() && hs->is_array() && !hs->empty()) return hs->front();
  return nullptr;
}

// The view fitting the extents with a 3% margin on each side.
render::ImageView preview_fitted_view(const geom::Extents& box, std::uint32_t w, std::uint32_t h) {
  // An empty box keeps this view, centred on the origin at scale 1.
  render::ImageView view{.center_x = 0, .center_y = 0, .scale = 1, .width = w, .height = h};
  if (box.is_empty()) return view;
  // A flat box would divide by zero, so its span is raised to 1e-9; a difference that overflows to
  // infinity is cut to the largest double.
  auto span = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isfinite(d) ? std::max(d, 1e-9) : std::numeric_limits<double>::max();
  };
  // With ends of opposite sign, `hi - lo` can overflow, so each end is halved first: -1e308 and
  // 1e308 give 0. With equal signs the difference cannot overflow, and 0 and 14 give 7.
  auto middle = [](double lo, double hi) { return (lo < 0) != (hi < 0) ? lo / 2 + hi / 2 : lo + (hi - lo) / 2; };
  // The tighter side decides. A 14 × 9 box in 300 × 225 pixels allows 21.4 across and 25 down, so
  // the scale is 0.94 × 21.4, about 20.1, and the box covers 282 of the 300 pixels.
  const double scale = 0.94 * std::min(w / span(box.min.x, box.max.x), h / span(box.min.y, box.max.y));
  view.center_x = middle(box.min.x, box.max.x);
  view.center_y = middle(box.min.y, box.max.y);
  view.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
  return view;
}

// FNV-1a over the inputs: equal inputs give equal keys, which is all the cache needs.
struct PreviewHasher {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  }
  void text(std::string_view s) {
    bytes(s.data(), s.size());
    // The end byte never occurs in UTF-8, so it keeps neighbouring texts apart: "ab" then "c"
    // hashes other bytes than "a" then "bc".
    const unsigned char end = 0xFF;
    bytes(&end, 1);
  }
  template <class T>
  void value(const T& v) { bytes(&v, sizeof v); }
};

// Texture 0 stands for nothing kept yet, so the key counts only beside a non-zero texture.
struct DimStylePreviewEntry {
  std::uint64_t key = 0;
  unsigned texture = 0;
};

// One per interface context: every preview shares it.
DimStylePreviewEntry& kept_preview() {
  static DimStylePreviewEntry kept;
  return kept;
}

}  // namespace

// Scale 2 with text height 0.25 gives 0.5; a text style with fixed height 2.5 gives 2.5 whatever
// the scale, since a fixed height replaces the product.
double dimstyle_sample_unit(const doc::Drawing& source, const doc::DimStyle& style) {
  const double s = std::isfinite(style.scale) && style.scale > 0 ? style.scale : 1.0;
  double u = s * style.text_height;
  if (!source.text_styles.empty())
    if (const doc::TextStyle* t = doc::text_style_by_name(source, style.text_style); t && t->height > 0) u = t->height;
  // The comparison is false for NaN too, so zero, negative, NaN and infinite sizes all end at
  // 0.18.
  return std::isfinite(u) && u > 1e-9 ? u : 0.18;
}

std::optional<render::RgbaImage> paint_dimstyle_preview(const doc::Drawing& source, const doc::DimStyle& style,
                                                        std::uint32_t width_px, std::uint32_t height_px,
                                                        Rgba background) {
  engine::Session session = engine::new_session();
  engine::new_drawing_document(session, false);
  {
    doc::Drawing& d = engine::dimstyles::writable_drawing(session);
    // The style refers to linetypes and text styles by name, so the private drawing needs the
    // source's tables for those names to be found.
    d.linetypes = source.linetypes;
    d.text_styles = source.text_styles;
    doc::DimStyle preview = doc::clone_dim_style(style);
    preview.name = "Preview";
    // The copy becomes the only dimension style and DIMSTYLE names it, both before the header
    // variables are synchronised, so that step already sees the style the dimensions are to use.
    d.dim_styles = {std::move(preview)};
    doc::set_header_text(d.header, "DIMSTYLE", "Preview");
    doc::sync_dim_header_vars(d);
  }
  const double u = dimstyle_sample_unit(source, style);
  auto call = [&](std::string_view id, const json& args) { return engine::run_command_handler(session, id, args); };
  // The box is 14 by 9 units with its top right corner cut from (14, 5.4) to (9.8, 9). The slanted
  // edge gives the aligned and angular dimensions something to measure. At a unit of 0.5 the box
  // is 7 by 4.5.
  const json box{{"vertices", json::array({preview_pt(0, 0), preview_pt(14 * u, 0), preview_pt(14 * u, 5.4 * u), preview_pt(9.8 * u, 9 * u), preview_pt(0, 9 * u)})},
                 {"closed", true}};
  if (!call("pline", box)) return std::nullopt;
  // The result is kept because the diameter dimension needs the circle's handle.
  auto circle = call("circle", json{{"center", preview_pt(4.9 * u, 4.5 * u)}, {"radius", preview_coord(1.8 * u)}});
  if (!circle) return std::nullopt;
  // A dimension the style cannot make is left out; the rest still show it.
  (void)call("dimlinear", json{{"p1", preview_pt(0, 0)}, {"p2", preview_pt(14 * u, 0)}, {"at", preview_pt(7 * u, -3 * u)}});
  (void)call("dimlinear", json{{"p1", preview_pt(0, 0)}, {"p2", preview_pt(0, 9 * u)}, {"at", preview_pt(-3 * u, 4.5 * u)}});
  (void)call("dimaligned", json{{"p1", preview_pt(14 * u, 5.4 * u)}, {"p2", preview_pt(9.8 * u, 9 * u)}, {"at", preview_pt(15.5 * u, 10.5 * u)}});
  (void)call("dimangular", json{{"vertex", preview_pt(9.8 * u, 9 * u)}, {"p1", preview_pt(0, 9 * u)}, {"p2", preview_pt(14 * u, 5.4 * u)},
                               {"at", preview_pt(7.7 * u, 7.2 * u)}});
  (void)call("dimdiameter", json{{"handle", preview_handle_of(*circle)}, {"at", preview_pt(7.7 * u, 1.98 * u)}});

  const engine::DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  render::RenderOptions options;
  const render::DisplayList list = render::render_view(*doc->drawing, std::nullopt, options, false);
  // The view is fitted to the rendered extents, not to the box, because the dimensions lie outside
  // it: the lower one runs 3 units below.
  const render::ImageView view = preview_fitted_view(list.extents, width_px, height_px);
  render::RasterStyle raster;
  raster.min_line_px = 1;
  raster.px_per_mm = 0;
  raster.background[0] = background.r;
  raster.background[1] = background.g;
  raster.background[2] = background.b;
  raster.anti_alias = true;
  return render::rasterize_display_list(list, view, raster);
}

std::uint64_t dimstyle_preview_key(const doc::Drawing& source, const doc::DimStyle& style, std::uint32_t width_px,
                                   std::uint32_t height_px, Rgba background) {
  PreviewHasher h;
  // The style's and the text styles' JSON forms: a change of any of their fields is a
  // new picture. A form that cannot be written keys as empty text.
  std::string form;
  // The form is cleared on failure so that text written before the failure cannot reach the key.
  if (!dim_style_to_json_text(style, form)) form.clear();
  h.text(form);
  form.clear();
  if (!text_styles_to_json_text(source.text_styles, form)) form.clear();
  h.text(form);
  h.value(width_px);
  h.value(height_px);
  // Copying the channels into an array hashes exactly four bytes, whatever the layout of the
  // colour type.
  const unsigned char bg[4] = {background.r, background.g, background.b, background.a};
  h.bytes(bg, 4);
  return h.h;
}

std::uint32_t preview_pixels(float points) {
  // Written as a negated comparison so that NaN, for which each comparison is false, also gives
  // 16.
  if (!(points >= 16)) return 16;
  // As a float this constant rounds up to 2^32, so whatever passes the test fits the cast below,
  // which would be undefined for a larger value. The fraction is dropped: 300.7 gives 300.
  if (points >= 4294967295.0f) return 4294967295u;
  return static_cast<std::uint32_t>(points);
}

void show_dimstyle_preview(const doc::Drawing& source, const doc::DimStyle& style, float width, float height) {
  const std::uint32_t w = preview_pixels(width), h = preview_pixels(height);
  const Rgba background = theme_palette()[palette_index::kModelBackground];
  const std::uint64_t key = dimstyle_preview_key(source, style, w, h, background);
  DimStylePreviewEntry& kept = kept_preview();
  if (kept.texture == 0 || kept.key != key) {
    std::optional<render::RgbaImage> image = paint_dimstyle_preview(source, style, w, h, background);
    const unsigned tex =
        image ? gpu::upload_rgba_texture(image->width, image->height, image->pixels.data(), "dimstyle_preview") : 0;
    // On failure the kept entry stays as it is, so the next frame tries again, and the earlier
    // picture is still there if its inputs return.
    if (tex == 0) {
      ImGui::Dummy({width, height});
      return;
    }
    // The old texture is released only once the new one exists; assigning first would lose its
    // handle.
    gpu::release_texture(kept.texture);
    kept = {key, tex};
  }
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(kept.texture)), {width, height});
}

}  // namespace quodra::ui

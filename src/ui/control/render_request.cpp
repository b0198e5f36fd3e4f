/*
 * Draws the current drawing into a PNG and answers it as JSON. render_drawing_png builds a display
 * list, chooses the view from a given window, the current view or the extents, and rasterises it;
 * render_request adds the optional file and render_reply_json shapes the answer. Malformed sizes
 * and windows are not errors: they are clamped or ignored, and the picture is drawn with a default
 * in their place.
 */
#include "ui/control/render_request.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"
#include "mcp/base64.h"
#include "render/raster_output.h"
#include "render/render_view.h"
#include "ui/control/control_params.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// [[x1, y1], [x2, y2]] with finite corners and spans that are positive and normal;
// anything else is no window.
std::optional<render::Rect> param_window(const Json& params) {
  const Json* w = param_member(params, "window");
  if (!w || !w->is_array() || w->size() != 2) return std::nullopt;
  double c[4];
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& p = (*w)[i];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
    c[2 * i] = p[0].get<double>();
    c[2 * i + 1] = p[1].get<double>();
  }
  for (double v : c)
    if (!std::isfinite(v)) return std::nullopt;
  // The corners may come in any order: [[10, 5], [0, 0]] gives the same rectangle as [[0, 0], [10,
  // 5]].
  render::Rect r{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
  // isnormal turns away zero and subnormal spans, and also infinite ones: corners at -1e308 and
  // 1e308 are finite, but their distance is not.
  if (!std::isnormal(r.max_x - r.min_x) || !std::isnormal(r.max_y - r.min_y)) return std::nullopt;
  return r;
}

std::uint32_t side(double v) {
  // NaN passes through clamp unchanged and cannot be converted to an integer, so it is caught
  // first. Otherwise 5 becomes 16, 40.9 becomes 40 and 100000 becomes 8192.
  if (std::isnan(v)) return kMinRenderSide;
  return std::uint32_t(std::clamp(v, double(kMinRenderSide), double(kMaxRenderSide)));
}

std::optional<std::uint32_t> side_if(std::optional<double> v) {
  if (!v) return std::nullopt;
  return side(*v);
}

}  // namespace

base::JsonValue render_reply_json(std::span<const std::uint8_t> png, std::uint32_t width, std::uint32_t height,
                                  const std::optional<std::string>& written_path) {
  Json o = Json::object();
  o["pngBase64"] = mcp::base64_encode(png);
  o["width"] = width;
  o["height"] = height;
  // The size of the PNG itself, not of its Base64 text.
  o["bytes"] = png.size();
  if (written_path) o["path"] = *written_path;
  return o;
}

std::expected<RenderedPicture, std::string> render_drawing_png(AppState& app, const base::JsonValue& params) {
  const Json& p = params.get();
  const std::optional<double> width = param_f64(p, "width"), height = param_f64(p, "height");
  engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(std::string("no drawing"));
  const std::optional<render::Rect> window = param_window(p);

  render::RenderOptions options;
  options.window = window;
  options.curve_tolerance = 0.001;
  options.point_budget = 100000000;
  options.text = options.fills = options.linetypes = true;
  options.lineweights = false;
  options.transparency = app.session.settings.transparencyDisplay;
  const std::optional<std::string> layout = engine::current_space(app.session);
  render::DisplayList list = render::render_view(*doc->drawing, layout, options, false);

  render::ImageView view;
  if (window) {
    geom::Extents box;
    box.min = {window->min_x, window->min_y};
    box.max = {window->max_x, window->max_y};
    // A side that was not given stays empty for the helper to derive: a 10 by 5 window with width
    // 400 gives 400 by 200. The derived side has not been through side(), hence the caps below.
    view = render::image_view_for_extents(box, side_if(width), side_if(height));
    view.width = std::min(view.width, kMaxRenderSide);
    view.height = std::min(view.height, kMaxRenderSide);
  } else {
    view.width = side(width.value_or(1600));
    view.height = side(height.value_or(1000));
    if (!param_flag(p, "fit", true)) {
      engine::SpaceView current = engine::current_view(*doc);
      view.center_x = current.center.x;
      view.center_y = current.center.y;
      // Pixels per drawing unit: 1000 pixels over a view 50 units high gives 20. The lower bound
      // avoids a division by zero.
      view.scale = view.height / std::max(current.height, 1e-12);
    } else if (!list.extents.is_empty()) {
      view = render::fit_view_to_image(list.extents, view.width, view.height, 0.05);
    }
  }
  std::optional<std::vector<std::uint8_t>> png;
  // A scale that is zero, negative or not finite never reaches the rasteriser; png then stays
  // empty and the request fails.
  if (std::isfinite(view.scale) && view.scale > 0) png = render::render_png(list, view, render::RasterStyle{});
  if (!png) return std::unexpected(std::string("render failed"));
  return RenderedPicture{std::move(*png), view.width, view.height};
}

std::expected<base::JsonValue, std::string> render_request(AppState& app, const base::JsonValue& params,
                                                           bool from_assistant) {
  std::expected<RenderedPicture, std::string> png = render_drawing_png(app, params);
  if (!png) return std::unexpected(std::move(png.error()));
  const Json& p = params.get();
  std::optional<std::string> written;
  // The file is written only after the picture was drawn. A path from the assistant is ignored
  // without an error, while a failed write fails the whole request and no picture is returned.
  if (std::optional<std::string> path = param_str(p, "path"); path && !from_assistant) {
    std::string_view bytes(reinterpret_cast<const char*>(png->png.data()), png->png.size());
    if (auto w = engine::write_file_atomic(*path, bytes); !w)
      return std::unexpected(w.error().message);
    written = std::move(path);
  }
  return render_reply_json(png->png, png->width, png->height, written);
}

}  // namespace quodra::ui

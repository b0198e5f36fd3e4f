/*
 * Renders one sheet to a PNG and returns it as base64 text with its size, layout and paper.
 * preview_handler first settles which space to show; a layout is then rendered through
 * run_on_host_drawing, model space directly on the session. Optional arguments of the wrong type
 * are dropped without an error, while a layout name that can't be resolved ends the call.
 */
#include "engine/cmd/plot/plot_preview_call.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/args/list_arg_readers.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/files/base64_text.h"
#include "engine/session/session.h"
#include "render/plot_preview.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kPreviewCmd = "preview";

// Gives nullopt for a missing key and for a value of the wrong type alike, so {"fit": "yes"} acts
// as if `fit` had not been given. A double also accepts whole numbers: a scale of 2 reads as 2.0.
template <typename T>
std::optional<T> typed(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) return it->get<std::string>();
  } else if constexpr (std::is_same_v<T, double>) {
    if (it->is_number()) return it->get<double>();
  } else {
    // For the unsigned case 800 is taken, while -5 and 800.0 are dropped: the first is negative,
    // the second a floating-point value in JSON.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  }
  return std::nullopt;
}

// The space a preview shows: "Model", a layout, else the current space.
std::expected<std::optional<std::string>, CommandError> preview_space(Session& session, const Json& args) {
  if (auto layout = arg_str(args, "layout")) {
    // The outer layer carries an error, and an empty inner optional means model space. Callers
    // have to test the two separately.
    if (base::ascii_iequal(*layout, "model")) return std::optional<std::string>{};
    const DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    auto name = resolve_layout_name(kPreviewCmd, *slot->drawing, *layout);
    if (!name) return std::unexpected(name.error());
    return std::optional<std::string>(std::move(*name));
  }
  return current_space(session);
}

HandlerResult plot_preview_api(Session& session, const Json& args, const std::optional<std::string>& space) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  render::PlotPreviewRequest request;
  // Arguments that are not an object leave the request at its defaults; the two session settings
  // below are applied either way.
  if (args.is_object()) {
    request.paper = typed<std::string>(args, "paper");
    request.landscape = typed<bool>(args, "landscape");
    request.plot_style_table = typed<std::string>(args, "plotStyleTable");
    request.plot_with_plot_styles = typed<bool>(args, "plotWithPlotStyles");
    request.scale_lineweights = typed<bool>(args, "scaleLineweights");
    request.lineweights = typed<bool>(args, "lineweights");
    request.plot_transparency = typed<bool>(args, "plotTransparency");
    request.fit = typed<bool>(args, "fit");
    request.scale = typed<double>(args, "scale");
    request.center = typed<bool>(args, "center");
    request.width = typed<std::uint64_t>(args, "width");
  }
  request.plot_transparency_override = session.settings.plotTransparencyOverride;
  request.offset_from_paper_edge = session.settings.plotoffset == 1;
  const doc::SharedDrawing drawing = slot->drawing;
  auto r = render::plot_preview(*drawing, space ? std::optional<std::string_view>(*space) : std::nullopt, request);
  // A failure of the renderer is reported as a fault in the call's arguments, with the renderer's
  // own text.
  if (!r) return std::unexpected(CommandError::invalid_params(std::string(kPreviewCmd), r.error()));
  // A view of the bytes held by `r`, not a copy, so it has to be encoded before `r` goes.
  std::string_view png(reinterpret_cast<const char*>(r->png.data()), r->png.size());
  return Json{{"data", encode_base64(png)}, {"width", r->width},   {"height", r->height},
              {"layout", r->layout},        {"paper", r->paper},  {"landscape", r->landscape}};
}

}  // namespace

HandlerResult preview_handler(Session& session, const Json& args) {
  auto space = preview_space(session, args);
  if (!space) return std::unexpected(space.error());
  // The error was ruled out above, so `*space` is the inner optional, and it being empty means
  // model space.
  if (!*space) return plot_preview_api(session, args, *space);
  // While the Block Editor is open, a layout is shown from the drawing outside the block.
  return run_on_host_drawing(session, [&](Session& s) { return plot_preview_api(s, args, *space); });
}

}  // namespace quodra::engine

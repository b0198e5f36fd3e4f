/*
 * Changes floating viewports from JSON arguments: their scale, view, lock, frozen layers, and
 * colours and plot styles per layer. A call first settles which viewports it means, then reads all
 * its arguments into one `Changes` value, and only then applies that value to each viewport in
 * turn. The edits collect in a working drawing that is stored in the document at the very end, so
 * an error at any point leaves the document as it was. The lock toggle works out the new state and
 * hands it to the same path.
 */
#include "engine/cmd/pagesetup/viewport_props.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/cmd/pagesetup/name_lists.h"
#include "engine/cmd/pagesetup/pagesetup_internal.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/plotting/viewport_scale_text.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

using pagesetup_detail::bad;

// Names the call in its refusals. A lock toggle that fails after its targets are found reports
// under this name too, since it ends in `viewport_set_api`.
constexpr std::string_view kSet = "viewport.set";
// Bounds each layer list and each map of overrides. Entries past the bound are left out without an
// error.
constexpr std::size_t kMaxLayerItems = 10000;
constexpr std::size_t kMaxLayerNameChars = 255;

// Gives null for an unknown handle, an entity of another kind and the viewport with id 1. The
// pointer leads into the drawing's own entity, so it must not be used after that drawing is
// edited.
const doc::Viewport* floating_viewport(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  if (!e) return nullptr;
  const auto* vp = (*e)->kind.get_if<doc::Viewport>();
  return vp && vp->id != 1 ? vp : nullptr;
}

// JSON has no infinity or NaN, so such values are written as null.
Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
Json point(double x, double y) { return Json::array({real(x), real(y)}); }

// The scale is paper height over view height: a viewport 100 high that shows 50 units has scale 2.
// A view height of zero or less gives 0 instead of a division.
Json viewport_json(doc::Handle h, const doc::Viewport& v) {
  return Json{{"handle", doc::handle_hex(h)},
              {"id", v.id},
              {"center", point(v.center.x, v.center.y)},
              {"width", real(v.width)},
              {"height", real(v.height)},
              {"viewCenter", point(v.view_center.x, v.view_center.y)},
              {"viewHeight", real(v.view_height)},
              {"scale", real(v.view_height > 0 ? v.height / v.view_height : 0.0)},
              {"locked", v.locked},
              {"on", v.on},
              {"clip", v.clip ? Json(doc::handle_hex(*v.clip)) : Json(nullptr)},
              {"frozenLayers", v.frozen_layers},
              {"layerColors", viewport_color_rows(v.layer_colors)},
              {"layerPlotStyles", viewport_plot_style_rows(v.layer_plot_styles)}};
}

// Takes one string of names or an array of them. An absent key or a value of another type gives an
// empty list, and array items that are not strings are skipped, so nothing here fails.
std::vector<std::string> layer_names(const Json& args, std::string_view key) {
  std::vector<std::string> out;
  auto take = [&](std::string_view piece) {
    piece = base::trim_unicode(piece);
    if (!piece.empty() && out.size() < kMaxLayerItems) out.emplace_back(piece);
  };
  auto it = args.find(key);
  if (it == args.end()) return out;
  if (it->is_string()) {
    out = comma_pieces(it->get_ref<const std::string&>(), kMaxLayerItems);
  } else if (it->is_array()) {
    for (const Json& e : *it)
      if (e.is_string()) take(e.get_ref<const std::string&>());
  }
  return out;
}

using ColorChange = std::pair<std::string, std::optional<doc::Color>>;

// An empty optional stands for null in the arguments and removes the layer's override. The first
// bad value refuses the whole call. An absent `colors`, or one that is no object, means no change.
std::expected<std::vector<ColorChange>, CommandError> color_changes(const Json& args) {
  std::vector<ColorChange> out;
  auto it = args.find("colors");
  if (it == args.end() || !it->is_object()) return out;
  for (const auto& [layer, value] : it->items()) {  // object keys come in byte order
    if (out.size() >= kMaxLayerItems) break;
    if (value.is_null()) {
      out.emplace_back(layer, std::nullopt);
    } else if (value.is_number()) {
      // The range is tested on the wide value, before the cast to eight bits, where 300 would turn
      // into 44. Numbers such as 1.5 fail the integer test.
      double n = value.get<double>();
      if (!value.is_number_integer() || n < 1 || n > 255) return std::unexpected(bad(kSet, "colour index 1..255"));
      out.emplace_back(layer, doc::Color::index(static_cast<std::uint8_t>(n)));
    } else if (value.is_string()) {
      auto c = doc::parse_color(value.get_ref<const std::string&>());
      if (!c) return std::unexpected(bad(kSet, fmt::format("bad colour for `{}`", layer)));
      // An override has to hold a colour of its own; going back to the layer's colour is asked for
      // with null.
      if (c->is_by_layer() || c->is_by_block())
        return std::unexpected(bad(kSet, "a viewport layer colour must be an index or true colour"));
      out.emplace_back(layer, *c);
    } else {
      return std::unexpected(bad(kSet, "`colors` values are colours or null"));
    }
  }
  return out;
}

// One layer's plot style in a viewport; no style removes the layer's override.
struct PlotStyleOverride {
  std::string layer;
  std::optional<std::string> style;
};

// Per-viewport plot styles exist only where objects print by named styles.
std::expected<std::vector<PlotStyleOverride>, CommandError> read_viewport_plot_style_overrides(std::string_view command,
                                                                          const doc::Drawing& drawing, const Json& args) {
  std::vector<PlotStyleOverride> out;
  auto it = args.is_object() ? args.find("plotStyles") : args.end();
  // Leaves before the mode check, so calls without `plotStyles` work in any drawing. Once the key
  // is there, even an empty object is refused in a colour-dependent drawing.
  if (!args.is_object() || it == args.end()) return out;
  if (!it->is_object()) return std::unexpected(bad(command, "`plotStyles` must be {layer: plot style name | null}"));
  if (plot_style_mode(drawing) == PlotStyleMode::ColorDependent)
    return std::unexpected(bad(command,
                               "viewport plot style overrides need named plot styles: this drawing uses colour-dependent "
                               "plot styles, so objects print by their colour (CONVERTPSTYLES converts it to named plot "
                               "styles)"));
  for (const auto& [key, value] : it->items()) {
    if (out.size() >= kMaxLayerItems) break;
    // A longer layer name is cut to the limit, not refused.
    std::string layer(base::first_chars(key, kMaxLayerNameChars));
    if (value.is_null()) {
      out.push_back({std::move(layer), std::nullopt});
    } else if (value.is_string()) {
      // Refuses names that cannot be normalized and the special ones. Whether a plot style table
      // holds the style is not checked here.
      auto name = normalize_plot_style_name(value.get_ref<const std::string&>());
      if (!name || is_special_plot_style_name(*name))
        return std::unexpected(bad(command, fmt::format("the plot style for `{}` must be a style name", layer)));
      out.push_back({std::move(layer), std::move(*name)});
    } else {
      return std::unexpected(bad(command, "`plotStyles` values are plot style names or null"));
    }
  }
  return out;
}

// Erases first and then appends, so a layer has at most one entry whatever its letter case.
// Setting "RED" in a list of Red and Blue leaves Blue, then RED: the entry moves to the end and
// takes the new spelling. Without a value only the erasing happens.
template <typename Value>
void set_layer_entry(std::vector<std::pair<std::string, Value>>& list, const std::string& layer,
                     const std::optional<Value>& value) {
  std::erase_if(list, [&](const auto& e) { return base::ascii_iequal(e.first, layer); });
  if (value) list.emplace_back(layer, *value);
}

// An empty optional leaves that property as it is. In `colors` and `styles` an entry without a
// value removes an override, so a missing entry and an empty one mean different things.
struct Changes {
  std::optional<double> scale, view_height;
  std::optional<geom::Vec2> center;
  std::optional<bool> locked;
  std::vector<std::string> freeze, thaw;
  std::vector<ColorChange> colors;
  std::vector<PlotStyleOverride> styles;
  // Tests whether values are present, not what they are, so a centre of [0, 0] counts as a change
  // of view. A locked viewport refuses just these three.
  bool view() const { return scale || view_height || center; }
};

// `styles` stays empty here because reading it needs the drawing's plot style mode;
// `viewport_set_api` fills it in afterwards.
std::expected<Changes, CommandError> read_changes(const Json& args) {
  Changes c;
  if (!args.is_object()) return c;
  if (auto it = args.find("scale"); it != args.end()) {
    c.scale = parse_viewport_scale(*it);
    if (!c.scale) return std::unexpected(bad(kSet, "`scale` must be a positive number or \"a:b\""));
  }
  if (auto it = args.find("viewHeight"); it != args.end()) {
    // A value that is not a number becomes 0 and so fails the same test as a number that is not
    // positive.
    double v = it->is_number() ? it->get<double>() : 0.0;
    if (!(std::isfinite(v) && v > 0)) return std::unexpected(bad(kSet, "`viewHeight` must be positive"));
    c.view_height = v;
  }
  if (auto it = args.find("center"); it != args.end()) {
    c.center = json_point2(*it);
    if (!c.center) return std::unexpected(bad(kSet, "`center` must be [x, y]"));
  }
  // A `locked` that is not a boolean is ignored, whereas a bad scale, view height or centre is
  // refused.
  if (auto it = args.find("locked"); it != args.end() && it->is_boolean()) c.locked = it->get<bool>();
  c.freeze = layer_names(args, "freeze");
  c.thaw = layer_names(args, "thaw");
  auto colors = color_changes(args);
  if (!colors) return std::unexpected(colors.error());
  c.colors = std::move(*colors);
  return c;
}

// The order of the steps decides between arguments that overlap: `viewHeight` overrides the height
// worked out from `scale`, and a layer both frozen and thawed ends up thawed.
void apply(doc::Viewport& v, const Changes& c) {
  if (c.scale) {
    // Height 200 at scale 0.5 shows 400 units. If the division overflows or gives no positive
    // height, the old view height stays.
    double h = v.height / *c.scale;
    if (std::isfinite(h) && h > 0) v.view_height = h;
  }
  if (c.view_height) v.view_height = *c.view_height;
  if (c.center) v.view_center = *c.center;
  if (c.locked) v.locked = *c.locked;
  for (const std::string& f : c.freeze)
    if (std::none_of(v.frozen_layers.begin(), v.frozen_layers.end(), [&](const std::string& l) { return base::ascii_iequal(l, f); }))
      v.frozen_layers.push_back(f);
  std::erase_if(v.frozen_layers, [&](const std::string& l) {
    return std::any_of(c.thaw.begin(), c.thaw.end(), [&](const std::string& t) { return base::ascii_iequal(l, t); });
  });
  // Names that differ only in case meet in one entry and the last one wins: with "RED" and "red"
  // both given, byte order puts "red" last.
  for (const auto& [layer, color] : c.colors) set_layer_entry(v.layer_colors, layer, color);
  for (const PlotStyleOverride& o : c.styles) set_layer_entry(v.layer_plot_styles, o.layer, o.style);
}

}  // namespace

// Candidates that are not floating viewports are dropped, so a mixed selection still works. On
// success the list has at least one handle, which `viewport_lock_api` relies on.
std::expected<std::vector<doc::Handle>, CommandError> target_viewports(const Session& session, std::string_view command,
                                                                       const Json& args) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto candidates = args_handles(session, args);
  if (!candidates) return std::unexpected(candidates.error());
  std::vector<doc::Handle> out;
  for (doc::Handle h : *candidates)
    if (floating_viewport(*slot->drawing, h)) out.push_back(h);
  if (!out.empty()) return out;
  // The active viewport steps in only when the caller named no handles. Otherwise a wrong handle
  // would change a viewport nobody asked for.
  const bool named = args.is_object() && (args.contains("handle") || args.contains("handles"));
  if (!named)
    if (auto active = active_viewport(*slot)) return std::vector<doc::Handle>{active->first};
  return std::unexpected(bad(command, "no viewport given (pass `handle` or select a viewport)"));
}

HandlerResult viewport_set_api(Session& session, const Json& args) {
  auto targets = target_viewports(session, kSet, args);
  if (!targets) return std::unexpected(targets.error());
  auto changes = read_changes(args);
  if (!changes) return std::unexpected(changes.error());
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto styles = read_viewport_plot_style_overrides(kSet, *slot->drawing, args);
  if (!styles) return std::unexpected(styles.error());
  changes->styles = std::move(*styles);
  // The viewports change on a working copy that replaces the drawing only when every
  // one of them took its change, so a refusal half-way leaves none changed.
  doc::SharedDrawing work = slot->drawing;
  Json out = Json::array();
  for (doc::Handle h : *targets) {
    // Looked up in the working copy on each turn, because earlier turns may have edited it. The
    // pointer must not be used after the edit at the end of the turn.
    const doc::Viewport* stored = floating_viewport(*work, h);
    if (!stored) continue;
    doc::Viewport v = *stored;
    // The test uses the lock state from before this call. A scale together with `locked` false
    // therefore passes on a locked viewport, and one with `locked` true passes on an unlocked one.
    if (changes->view() && v.locked && changes->locked != false)
      return std::unexpected(bad(kSet, fmt::format("viewport {} is locked", doc::handle_hex(h))));
    apply(v, *changes);
    // The row is added before the test for equality, so viewports that did not change are reported
    // as well.
    out.push_back(viewport_json(h, v));
    // Without a difference no writable drawing is asked for, and `work` can go on sharing the
    // stored one.
    if (v == *stored) continue;
    if (auto r = doc::set_viewport_geometry(doc::drawing_make_mut(work), h, v); !r)
      return std::unexpected(bad(kSet, r.error().message()));
  }
  // The one place where the document changes; each return above leaves its drawing untouched.
  slot->drawing = std::move(work);
  return out;
}

// Unlocks only when every target is locked, else locks them all. With one of two viewports locked,
// the first call locks both and the next unlocks both.
HandlerResult viewport_lock_api(Session& session, const Json& args) {
  auto targets = target_viewports(session, "viewport.lock", args);
  if (!targets) return std::unexpected(targets.error());
  // The document needs no check here, since `target_viewports` has already failed if there is
  // none.
  const doc::Drawing& d = *session.current_document()->drawing;
  bool all_locked = std::all_of(targets->begin(), targets->end(), [&](doc::Handle h) {
    const doc::Viewport* v = floating_viewport(d, h);
    return v && v->locked;
  });
  Json handles = Json::array();
  for (doc::Handle h : *targets) handles.push_back(doc::handle_hex(h));
  // The handles are passed on by name so that the change reaches exactly the viewports just
  // examined. With `locked` as the only change, the refusal for locked viewports does not apply.
  return viewport_set_api(session, Json{{"handles", std::move(handles)}, {"locked", !all_locked}});
}

}  // namespace quodra::engine

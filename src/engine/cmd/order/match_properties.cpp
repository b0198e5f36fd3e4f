// Match properties operation and call.
#include "engine/cmd/order/match_properties.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Copies properties from one source entity onto targets, each group of properties under its own
// switch. matchprop_api turns JSON into handles and settings and hands them to match_properties,
// which edits every eligible target through copy_common and copy_kind and puts the old drawing
// back if an edit fails. The Switch values, the rows of kSwitches and the MatchSettings array
// share one index order and must change together. The session functions keep switches between
// runs, but matchprop_api does not read them and starts with everything on.
constexpr std::string_view kName = "matchprop";

// Unscoped, so a value indexes the settings array without a cast. A new switch needs the same
// position here and in kSwitches, and a higher MatchSettings::kCount.
enum Switch : std::size_t {
  kColor, kLayer, kLinetype, kLtscale, kLineweight, kTransparency, kThickness, kPlotStyle,
  kDimension, kText, kHatch, kPolyline, kViewport, kTable, kMultileader
};

struct SwitchNames {
  std::string_view json, keyword, display;
};

// Row i describes switch i. Too many rows fail to compile, but too few would leave empty names at
// the end without an error.
constexpr SwitchNames kSwitches[MatchSettings::kCount] = {
    {"color", "Color", "Color"},
    {"layer", "LAyer", "Layer"},
    {"linetype", "LType", "Ltype"},
    {"ltscale", "LTScale", "Ltscale"},
    {"lineweight", "LWeight", "Lineweight"},
    {"transparency", "TRansparency", "Transparency"},
    {"thickness", "THickness", "Thickness"},
    {"plotStyle", "PLotstyle", "PlotStyle"},
    {"dimension", "DImension", "Dim"},
    {"text", "TExt", "Text"},
    {"hatch", "Hatch", "Hatch"},
    {"polyline", "POlyline", "Polyline"},
    {"viewport", "Viewport", "Viewport"},
    {"table", "TAble", "Table"},
    {"multileader", "Multileader", "Multileader"},
};

// The layer is copied by name, so the drawing must already have a layer of that name;
// match_properties sees to that before the first edit.
void copy_common(const doc::Common& from, doc::Common& to, const MatchSettings& s) {
  if (s.on[kColor]) to.color = from.color;
  if (s.on[kLayer]) to.layer = from.layer;
  if (s.on[kLinetype]) to.linetype = from.linetype;
  if (s.on[kLtscale]) to.set_ltscale(from.ltscale());
  if (s.on[kLineweight]) to.lineweight = from.lineweight;
  if (s.on[kTransparency]) to.transparency = from.transparency;
  if (s.on[kThickness]) to.set_thickness(from.thickness());
  if (s.on[kPlotStyle]) to.set_plot_style(from.plot_style());
}

// Each block acts only when its switch is on and source and target are of fitting kinds. Between a
// hatch and a table, for instance, nothing is copied here and just the common properties change.
void copy_kind(const doc::EntityKind& from, doc::EntityKind& to, const MatchSettings& s) {
  if (s.on[kPolyline])
    if (const auto* a = from.get_if<doc::LwPolyline>())
      if (auto* b = to.get_if<doc::LwPolyline>()) {
        // A source width of 0 is copied as well, but then the target's vertex widths stay as they
        // are.
        b->const_width = a->const_width;
        b->plinegen = a->plinegen;
        // A constant width takes over from the vertex widths.
        if (a->const_width > 0)
          for (geom::PolyVertex& v : b->vertices) v.start_width = v.end_width = 0;
      }
  // Text and multiline text match each other across kinds, but share just style and height; width
  // factor and oblique angle pass only from Text to Text.
  if (s.on[kText]) {
    const auto* ft = from.get_if<doc::Text>();
    const auto* fm = from.get_if<doc::MText>();
    if (auto* t = to.get_if<doc::Text>()) {
      if (ft) {
        t->style = ft->style;
        t->height = ft->height;
        t->width_factor = ft->width_factor;
        t->oblique = ft->oblique;
      } else if (fm) {
        t->style = fm->style;
        t->height = fm->height;
      }
    } else if (auto* m = to.get_if<doc::MText>()) {
      if (ft || fm) {
        // An entity has one kind, so at most one of ft and fm is set, and the check above
        // guarantees one of them before it is read.
        m->style = ft ? ft->style : fm->style;
        m->height = ft ? ft->height : fm->height;
      }
    }
  }
  if (s.on[kDimension]) {
    if (const auto* a = from.get_if<doc::Dimension>())
      if (auto* b = to.get_if<doc::Dimension>()) {
        b->style = a->style;
        b->overrides = a->overrides;
        b->block.reset();  // drawn again under the new style
      }
    // Leaders come under the dimension switch too, with their style alone.
    if (const auto* a = from.get_if<doc::Leader>())
      if (auto* b = to.get_if<doc::Leader>()) b->style = a->style;
  }
  if (s.on[kMultileader])
    if (const auto* a = from.get_if<doc::MLeader>())
      if (auto* b = to.get_if<doc::MLeader>()) {
        b->style = a->style;
        b->dogleg = a->dogleg;
        b->arrow_size = a->arrow_size;
        b->spline = a->spline;
      }
  if (s.on[kHatch])
    if (const auto* a = from.get_if<doc::Hatch>())
      if (auto* b = to.get_if<doc::Hatch>()) {
        // The pattern, its lines, scale and angle are copied together; taking some of them would
        // leave the target with a mix of two hatches.
        b->pattern = a->pattern;
        b->solid = a->solid;
        b->scale = a->scale;
        b->angle = a->angle;
        b->gradient = a->gradient;
        b->pattern_lines = a->pattern_lines;
      }
  if (s.on[kViewport])
    if (const auto* a = from.get_if<doc::Viewport>())
      if (auto* b = to.get_if<doc::Viewport>()) {
        b->locked = a->locked;
        // The target shows the source's scale.
        if (a->height > 0) {
          // k is the height of the view per unit of viewport height. A source 200 high that shows
          // 100 gives 0.5, so a target 50 high gets a view height of 25 and keeps its own size.
          const double k = a->view_height / a->height;
          // A view height of zero or a ratio that is not finite would give the target an unusable
          // view, so it then keeps its own.
          if (std::isfinite(k) && k > 0 && b->height > 0) b->view_height = b->height * k;
        }
      }
  if (s.on[kTable])
    if (const auto* a = from.get_if<doc::Table>())
      if (auto* b = to.get_if<doc::Table>()) b->style = a->style;
}

}  // namespace

// These three lookups do not check the index; it must be below MatchSettings::kCount.
std::string_view match_setting_json_name(std::size_t i) { return kSwitches[i].json; }
std::string_view match_setting_keyword(std::size_t i) { return kSwitches[i].keyword; }
std::string_view match_setting_display_name(std::size_t i) { return kSwitches[i].display; }

// Names are compared whole, so "LTYPE" sets linetype through its keyword, while the short form
// "LA" matches nothing. On false the settings are unchanged.
bool set_match_flag_by_name(MatchSettings& settings, std::string_view name, bool on) {
  const std::string folded = base::ascii_to_lower(name);
  for (std::size_t i = 0; i < MatchSettings::kCount; ++i)
    if (folded == base::ascii_to_lower(kSwitches[i].json) || folded == base::ascii_to_lower(kSwitches[i].keyword)) {
      settings.on[i] = on;
      return true;
    }
  return false;
}

// Lists the JSON names in switch order, so the message follows the table when a switch is added.
CommandError unknown_match_property_error(std::string_view name) {
  std::string known;
  for (const SwitchNames& s : kSwitches) known += (known.empty() ? "" : ", ") + std::string(s.json);
  return invalid_params(kName, "unknown property `" + std::string(name) + "` (known: " + known + ")");
}

// The two forms start from opposite ends: ["color"] turns on color alone, while {"color": false}
// leaves the other fourteen on. An empty list therefore means no switch and an empty object means
// all of them.
std::expected<MatchSettings, CommandError> parse_match_properties(const Json& value) {
  MatchSettings s;
  if (value.is_array()) {
    for (const Json& e : value) {
      if (!e.is_string()) return std::unexpected(invalid_params(kName, "`properties` holds names, got " + e.dump()));
      if (!set_match_flag_by_name(s, e.get<std::string>(), true))
        return std::unexpected(unknown_match_property_error(e.get<std::string>()));
    }
    return s;
  }
  if (value.is_object()) {
    s = MatchSettings::all();
    // When two keys name the same switch the later one wins: with {"linetype": true, "ltype":
    // false} the switch ends up off.
    for (const auto& [key, v] : value.items()) {  // nlohmann keeps object keys in byte order
      if (!v.is_boolean())
        return std::unexpected(invalid_params(kName, "`properties." + key + "` must be true or false"));
      if (!set_match_flag_by_name(s, key, v.get<bool>())) return std::unexpected(unknown_match_property_error(key));
    }
    return s;
  }
  return std::unexpected(
      invalid_params(kName, "`properties` must be a list of names or {name: bool}, got " + value.dump()));
}

// Until switches have been stored in the session, every one counts as on.
MatchSettings session_match_settings(const Session& session) {
  if (!session.match_switches) return MatchSettings::all();
  MatchSettings s;
  s.on = *session.match_switches;
  return s;
}

void set_session_match_settings(Session& session, const MatchSettings& settings) {
  session.match_switches = settings.on;
}

// With just color and layer on this gives "Current active settings: Color Layer".
std::string match_settings_listing(const MatchSettings& settings) {
  std::string names;
  for (std::size_t i = 0; i < MatchSettings::kCount; ++i)
    if (settings.on[i]) names += (names.empty() ? "" : " ") + std::string(kSwitches[i].display);
  return "Current active settings: " + (names.empty() ? std::string("None") : names);
}

// Either the whole set of targets is processed or the drawing is put back as it was. Targets that
// are skipped are not errors; they are just missing from the count.
std::expected<std::size_t, CommandError> match_properties(Session& session, doc::Handle source,
                                                          const std::vector<doc::Handle>& targets,
                                                          const MatchSettings& settings) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, source);
  if (!found || !*found) return std::unexpected(invalid_params(kName, "no such source object"));
  const doc::SharedEntity from = *found;  // holds the source as it was for every target

  // Must be taken before the mutable drawing is requested, since both restores below put this one
  // back.
  const DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // Runs before the loop so that the copied layer name refers to an existing layer. With the layer
  // switch off, no layer is made.
  const bool layer_made = settings.on[kLayer] && doc::ensure_layer(d, from->common.layer);
  std::size_t changed = 0;
  for (doc::Handle h : targets) {
    if (h == source) continue;
    const doc::SharedEntity* target = doc::entity_by_handle(d, h);
    if (!target || !*target) continue;
    // What counts is the lock on the layer the target is on now, before the copy. A locked source
    // layer does not stop objects from being moved onto it, and a layer that is not found counts
    // as unlocked.
    const doc::Layer* layer = doc::layer_by_name(d, (*target)->common.layer);
    if (layer && layer->locked) continue;
    std::expected<void, doc::DocError> edited = doc::edit_entity(d, h, [&](doc::Entity& e) {
      copy_common(from->common, e.common, settings);
      copy_kind(from->kind, e.kind, settings);
    });
    if (!edited) {
      // One failed edit also takes back the targets already changed and a layer made above. The
      // reference d must not be used after this assignment, because the drawing it refers to may
      // be gone.
      slot->drawing = before;
      return std::unexpected(command_error_from_display(edited.error()));
    }
    ++changed;
  }
  // Nothing matched and no layer made leaves the drawing as it was.
  if (changed == 0 && !layer_made) slot->drawing = before;
  return changed;
}

// Source, targets and properties are all parsed before the drawing is touched, so a bad argument
// changes nothing. A null for `targets` or `properties` counts as absent.
HandlerResult matchprop_api(Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("source") || args["source"].is_null())
    return std::unexpected(invalid_params(kName, "`source` (object handle) is required"));
  // The value is wrapped under the key args_handles reads, so a source is written in the same way
  // as handles in other calls.
  std::expected<std::vector<doc::Handle>, CommandError> source = args_handles(session, Json{{"handle", args["source"]}});
  if (!source) return std::unexpected(source.error());
  std::vector<doc::Handle> targets;
  if (args.contains("targets") && !args["targets"].is_null()) {
    std::expected<std::vector<doc::Handle>, CommandError> t = args_handles(session, Json{{"handles", args["targets"]}});
    if (!t) return std::unexpected(t.error());
    targets = std::move(*t);
  } else {
    // Without `targets` the empty object leaves the choice of objects to args_handles.
    std::expected<std::vector<doc::Handle>, CommandError> t = args_handles(session, Json::object());
    if (!t) return std::unexpected(t.error());
    targets = std::move(*t);
  }
  MatchSettings settings = MatchSettings::all();
  if (args.contains("properties") && !args["properties"].is_null()) {
    std::expected<MatchSettings, CommandError> p = parse_match_properties(args["properties"]);
    if (!p) return std::unexpected(p.error());
    settings = *p;
  }
  // The source may parse to no handle at all, and front on an empty vector is undefined, so this
  // check has to come first. Of several handles the first is the source.
  if (source->empty()) return std::unexpected(invalid_params(kName, "`source` (object handle) is required"));
  std::expected<std::size_t, CommandError> changed = match_properties(session, source->front(), targets, settings);
  if (!changed) return std::unexpected(changed.error());
  // A count of 0 is a success, for instance when the source is the sole target.
  return Json{{"changed", *changed}};
}

}  // namespace quodra::engine

// The tincreate command: gather, triangulate, replace the faces of the surface layer.
#include "engine/cmd/survey/ground_surface_command.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/layer.h"
#include "engine/args/call_args.h"
#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kTinCreateCmd = "tincreate";
constexpr std::size_t MAX_SURVEY_FACES = 200000;

}  // namespace

std::expected<GroundPoints, CommandError> gather_ground_points(const Session& session,
                                                               const std::vector<doc::Handle>& handles) {
  if (auto ok = check_levelled_selection(kTinCreateCmd, handles.size()); !ok) return std::unexpected(ok.error());
  LevelledPoints lp = collect_levelled_points(session, handles, std::nullopt, false);
  GroundPoints g;
  g.points = std::move(lp.own_levels);
  g.text_first = g.points.size();
  g.points.insert(g.points.end(), lp.text_levels.begin(), lp.text_levels.end());
  g.text_end = g.points.size();
  g.points.insert(g.points.end(), lp.zero_levels.begin(), lp.zero_levels.end());
  g.zero_levels = lp.zero_level_plain;
  if (g.points.size() < 3)
    return std::unexpected(invalid_params(
        kTinCreateCmd,
        fmt::format("a ground surface needs at least 3 levelled points; the selection gives {} (POINTs and "
                    "blocks at their levels, or level text such as 25.340)",
                    g.points.size())));
  return g;
}

std::string ground_surface_message(const survey::SurfaceTriangulation& t, std::uint64_t from_text, std::string_view layer,
                                   std::uint64_t replaced) {
  const std::uint64_t triangles = t.triangles.size();
  std::string m = fmt::format("Ground surface on layer {}: {} triangle{} from {} point{}", layer, triangles,
                              plural(triangles), t.distinct, plural(t.distinct));
  if (from_text) m += fmt::format(" ({} from level text)", from_text);
  if (t.merged) m += fmt::format("; {} duplicate{} dropped ({} at a different level)", t.merged, plural(t.merged), t.conflicting);
  if (t.unusable) m += fmt::format("; {} point{} beyond ±1e9 skipped", t.unusable, plural(t.unusable));
  if (t.dropped_long) m += fmt::format("; {} triangle{} with a long side left out", t.dropped_long, plural(t.dropped_long));
  if (replaced) m += fmt::format("; replaced {} face{}", replaced, plural(replaced));
  return m;
}

std::expected<std::vector<doc::Handle>, CommandError> replace_surface_faces(doc::Drawing& d, const doc::Space& space,
                                                                          const doc::Common& props, std::string_view layer,
                                                                          const std::vector<doc::Handle>& old_faces,
                                                                          std::vector<NewEntity> faces) {
  doc::EntityStore* store = doc::space_entities_mut(d, space);
  if (!store) return std::unexpected(CommandError::message("the current space has gone"));
  for (doc::Handle h : old_faces) (void)doc::store_remove_entity(*store, h);
  return add_entities_on_layer(d, space, props, layer, doc::Color::index(8), std::move(faces));
}

HandlerResult create_ground_surface(Session& session, const std::vector<doc::Handle>& handles,
                                    std::optional<double> max_edge, std::string_view layer) {
  auto gathered = gather_ground_points(session, handles);
  if (!gathered) return std::unexpected(gathered.error());
  auto tin = survey::build_ground_surface(gathered->points, max_edge);
  if (!tin) return std::unexpected(invalid_params(kTinCreateCmd, tin.error().text()));
  std::uint64_t from_text = 0;
  for (std::size_t i = gathered->text_first; i < gathered->text_end; ++i) from_text += tin->used[i];
  if (tin->triangles.size() > MAX_SURVEY_FACES)
    return std::unexpected(CommandError::message(fmt::format("that would add {} faces; a survey command adds at most {}",
                                                             tin->triangles.size(), MAX_SURVEY_FACES)));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());

  std::vector<doc::Handle> old_faces;
  if (const doc::EntityStore* store = current_space_store(session)) old_faces = faces_on_layer(*store, layer);
  if (!old_faces.empty())
    for (const doc::Layer& l : slot->drawing->layers)
      if (l.locked && base::ascii_iequal(l.name, layer))
        return std::unexpected(CommandError::message(
            fmt::format("Layer {} is locked: unlock it to replace its ground surface.", layer)));
  auto props = survey_entity_properties(session);
  if (!props) return std::unexpected(props.error());

  std::vector<NewEntity> faces;
  faces.reserve(tin->triangles.size());
  for (const survey::SurfaceTriangle& t : tin->triangles) faces.push_back({doc::Face3d{{t.a, t.b, t.c, t.c}}, {}});
  const DrawingPtr backup = slot->drawing;
  const std::optional<std::string> layout = current_space(session);
  const doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  if (auto added = replace_surface_faces(doc::drawing_make_mut(slot->drawing), space, *props, layer, old_faces,
                                         std::move(faces));
      !added) {
    slot->drawing = backup;  // the drawing is exactly as it was
    return std::unexpected(added.error());
  }

  Json result{{"triangles", tin->triangles.size()},
              {"points", tin->distinct},
              {"from_text", from_text},
              {"duplicates", tin->merged},
              {"conflicting", tin->conflicting},
              {"skipped", tin->unusable},
              {"dropped_long", tin->dropped_long},
              {"replaced", old_faces.size()},
              {"message", ground_surface_message(*tin, from_text, layer, old_faces.size())}};
  result = add_units_note(session, std::move(result));
  if (gathered->zero_levels) {
    result["zero_levels"] = gathered->zero_levels;
    warn(session, result, zero_level_warning(gathered->zero_levels));
  }
  return result;
}

HandlerResult tincreate_api(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  std::optional<double> max_edge;
  if (auto it = args.find("max_edge"); it != args.end() && !it->is_null()) {
    if (!it->is_number() || !(it->get<double>() > 0) || !std::isfinite(it->get<double>()))
      return std::unexpected(invalid_params(kTinCreateCmd, "`max_edge` must be positive"));
    max_edge = it->get<double>();
  }
  auto layer = layer_from_args(kTinCreateCmd, args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  if (*layer == "0" || base::ascii_iequal(*layer, "defpoints"))
    return std::unexpected(
        invalid_params(kTinCreateCmd, "Pick a layer of its own for the ground surface, not 0 or DEFPOINTS."));
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  return create_ground_surface(session, *handles, max_edge, *layer);
}

}  // namespace quodra::engine

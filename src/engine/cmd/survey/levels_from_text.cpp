// The levelpoints call.
#include "engine/cmd/survey/levels_from_text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"

namespace quodra::engine {

// Every argument and the selection are checked before add_survey_entities runs, so a refusal at
// any of those steps draws nothing. A raw value that isn't an object is treated as an empty one,
// which leaves each argument absent.
HandlerResult levelpoints_api(Session& session, const Json& raw) {
  constexpr std::string_view kCommand = "levelpoints";
  const Json args = raw.is_object() ? raw : Json::object();
  // The last argument lets zero through: -1 and the text "5" are refused, 0 is not. An absent
  // radius stays an empty optional, and the search then uses twice the text height.
  auto radius = require_positive_number_arg(args, "radius", kCommand, true);
  if (!radius) return std::unexpected(radius.error());
  auto integers_arg = arg_optional_bool(kCommand, args, "integers", false);
  if (!integers_arg) return std::unexpected(integers_arg.error());
  const bool integers = *integers_arg;
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (auto ok = check_levelled_selection(kCommand, handles->size()); !ok) return std::unexpected(ok.error());
  const LevelledPoints lp = collect_levelled_points(session, *handles, *radius, integers);
  if (lp.text_levels.empty())
    return std::unexpected(invalid_params(
        kCommand, std::string("none of the selected objects is level text: ") +
                      (integers ? "a number, such as 25.340, 25 or RL 25.340"
                                : "a number with a decimal point, such as 25.340 or RL 25.340")));
  std::vector<SurveyEntity> points;
  points.reserve(lp.text_levels.size());
  // Only text_levels is drawn. The selected POINTs and blocks, own_levels included, stay
  // untouched.
  for (const geom::Vec3& p : lp.text_levels) points.emplace_back(doc::Point{p}, base::ThinVec<doc::RawTag>{});
  auto added = add_survey_entities(session, kLevelsLayer, doc::Color::index(7), std::move(points));
  if (!added) return std::unexpected(added.error());

  const std::uint64_t count = lp.text_levels.size();
  std::string parts;
  if (lp.texts_at_mark) parts = fmt::format("{} at a mark beside the text", lp.texts_at_mark);
  // The comma goes in only when the first part was written, so a run with no marks reads "(1 at
  // the text)".
  if (lp.texts_at_text) parts += fmt::format("{}{} at the text", parts.empty() ? "" : ", ", lp.texts_at_text);
  std::string message = fmt::format("Placed {} levelled point{} on layer {} ({})", count, plural(count), kLevelsLayer, parts);
  // Selected marks count as others: two POINTs and three level texts report 2 other objects. The
  // result's `ignored` carries this sum, not lp.ignored alone.
  const std::uint64_t others = lp.ignored + lp.point_count;
  if (others > 0) message += fmt::format("; {} other object{} left as {}", others, plural(others), others == 1 ? "it is" : "they are");
  return add_units_note(session, Json{{"count", count},
                                      {"texts_at_mark", lp.texts_at_mark},
                                      {"texts_at_text", lp.texts_at_text},
                                      {"ignored", others},
                                      {"message", std::move(message)}});
}

}  // namespace quodra::engine

// The surveyexport call.
#include "engine/cmd/survey/survey_export.h"
#include "engine/cmd/survey/survey_export_command.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/files/export_file_saving.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

using survey_detail::kPreviewLines;

constexpr std::string_view kSurveyExportCmd = "surveyexport";
// Counts objects with a level and level texts together, after texts standing on an object have
// been dropped.
constexpr std::size_t MAX_EXPORT_POINTS = 100000;
// In bytes, and applied only to text returned in the result; a file that is written has no such
// limit.
constexpr std::size_t MAX_INLINE_EXPORT_TEXT = 4194304;

// Plan positions compared exactly, a negative zero taken as zero.
std::pair<double, double> plan_key(double x, double y) { return {x + 0.0, y + 0.0}; }

}  // namespace

// Every handle is checked before anything is gathered, so one object outside the current space
// refuses the whole selection. The result lists objects with a level first and free-standing level
// texts after them.
std::expected<ExportedPoints, CommandError> export_survey_points(const Session& session, const std::vector<doc::Handle>& handles,
                                                                 std::optional<double> radius, bool integers) {
  if (auto ok = check_levelled_selection(kSurveyExportCmd, handles.size()); !ok) return std::unexpected(ok.error());
  for (doc::Handle h : handles)
    if (auto ok = check_in_current_space(session, kSurveyExportCmd, h); !ok) return std::unexpected(ok.error());
  const LevelledPoints lp = collect_levelled_points(session, handles, radius, integers);
  // A level text at exactly the plan position of a gathered object is taken as that object's
  // label, so the place is not written twice. Only objects go into this set: two texts at one
  // position with no object there are both kept.
  std::set<std::pair<double, double>> selected_at;
  for (const LevelledPoint& p : lp.points) selected_at.insert(plan_key(p.at.x, p.at.y));
  std::vector<geom::Vec3> texts;
  std::uint64_t ignored = lp.ignored;
  for (const geom::Vec3& t : lp.text_levels) {
    if (selected_at.contains(plan_key(t.x, t.y))) {
      // A dropped label joins the count of objects that gave no point, which the caller reports.
      ++ignored;
    } else {
      texts.push_back(t);
    }
  }
  const std::size_t total = lp.points.size() + texts.size();
  if (total > MAX_EXPORT_POINTS)
    return std::unexpected(invalid_params(
        kSurveyExportCmd, fmt::format("{} points to write; a survey file holds at most {}", total, MAX_EXPORT_POINTS)));
  const doc::EntityStore* store = current_space_store(session);
  if (!store) return std::unexpected(CommandError::no_active_document());

  ExportedPoints out;
  for (const LevelledPoint& lp_point : lp.points) {
    const geom::Vec3& at = lp_point.at;
    survey::SurveyPoint p{std::nullopt, at.x, at.y, at.z, std::nullopt};
    const doc::SharedEntity* e = doc::store_entity_by_handle(*store, lp_point.handle);
    // A stored number counts only if something is left after trimming, though it is written as
    // stored. The description is taken only along with a number; an object without one is treated
    // as unnumbered.
    if (const std::optional<SurveyPointData> d = e ? survey_point_data((*e)->common) : std::nullopt;
        d && !base::trim_unicode(d->number).empty()) {
      p.number = d->number;
      if (!d->description.empty()) p.description = d->description;
    }
    out.points.push_back(std::move(p));
  }
  for (const geom::Vec3& t : texts) out.points.push_back({std::nullopt, t.x, t.y, t.z, std::nullopt});
  // Runs once the list is complete, because the new numbers must go past every number already in
  // use, wherever it stands in the list.
  survey::number_unnamed_points(out.points);
  // The hint follows `integers`: a bare "25" is offered as level text only when whole numbers are
  // accepted.
  if (out.points.empty())
    return std::unexpected(invalid_params(
        kSurveyExportCmd,
        std::string("none of the selected objects is a levelled point (a POINT or block with a level) or level text ") +
            (integers ? "such as 25.340, 25 or RL 25.340" : "with a decimal point, such as 25.340 or RL 25.340")));
  out.ignored = ignored;
  out.zero_levels = lp.zero_level_plain;
  return out;
}

// The line count comes from the CRLF endings in the written text, one line to a point, and the
// points without a line are those left out: 3 points giving 2 lines means 1 left out.
SurveyExportText survey_export_text(const std::vector<survey::SurveyPoint>& points, survey::SurveyPointOrder order) {
  SurveyExportText out;
  out.text = survey::write_survey_points_text(points, order);
  for (std::size_t at = out.text.find("\r\n"); at != std::string::npos; at = out.text.find("\r\n", at + 2)) ++out.lines;
  // The counts are unsigned, so the comparison keeps the difference from wrapping round.
  out.left_out = points.size() > out.lines ? points.size() - out.lines : 0;
  return out;
}

// Empty lines are skipped and don't use up the preview. A last line without CRLF is still shown:
// "a\r\n\r\nb" gives "a" and "b", and the step past the end then stops the loop.
std::vector<std::string> survey_export_preview(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size() && lines.size() < kPreviewLines;) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// All arguments are checked before the drawing is read, and the file is written only after the
// points have been gathered, so a refused call writes nothing. Arguments that aren't a JSON object
// are taken as none given.
HandlerResult surveyexport_api(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  auto order = survey_order_argument(kSurveyExportCmd, args);
  if (!order) return std::unexpected(order.error());
  auto radius = require_positive_number_arg(args, "radius", kSurveyExportCmd, true);
  if (!radius) return std::unexpected(radius.error());
  auto integers_arg = arg_optional_bool(kSurveyExportCmd, args, "integers", false);
  if (!integers_arg) return std::unexpected(integers_arg.error());
  const bool integers = *integers_arg;
  std::optional<std::string> path;
  // A null path means the same as no path and returns the text. A blank or non-text path is
  // refused, so a caller who meant to write a file doesn't get a preview instead.
  if (auto it = args.find("path"); it != args.end() && !it->is_null()) {
    const std::string_view p = it->is_string() ? base::trim_unicode(it->get_ref<const std::string&>()) : std::string_view();
    if (p.empty())
      return std::unexpected(invalid_params(kSurveyExportCmd, "`path` must be the name of the file to write, as text"));
    // Copied out because `p` only points into the argument's string.
    path = std::string(p);
  }
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto exported = export_survey_points(session, *handles, *radius, integers);
  if (!exported) return std::unexpected(exported.error());

  const SurveyExportText exported_text = survey_export_text(exported->points, *order);
  const std::string& text = exported_text.text;
  const std::uint64_t count = exported_text.lines;
  const std::uint64_t dropped = exported_text.left_out;
  Json result{{"count", count}, {"ignored", exported->ignored}};
  if (path) {
    // The absolute path is used for writing, while the messages and the result show the path as it
    // was given.
    if (auto ok = write_file_or_message(absolute_path(session, *path), text, *path); !ok)
      return std::unexpected(ok.error());
    result["path"] = *path;
    result["message"] = fmt::format("Wrote {} point{} to {}", count, plural(count), *path);
  } else {
    Json preview = Json::array();
    for (std::string& line : survey_export_preview(text)) preview.push_back(std::move(line));
    result["preview"] = std::move(preview);
    result["message"] = fmt::format("{} point{} to write", count, plural(count));
    // Over the limit `text` is null and `truncated` is set, while the count and preview are still
    // returned.
    if (text.size() > MAX_INLINE_EXPORT_TEXT) {
      result["text"] = nullptr;
      result["truncated"] = true;
    } else {
      result["text"] = text;
    }
  }
  // Warnings go to the command line only when a file was written.
  auto warn_export = [&](const std::string& w) {
    if (path) session_echo(session, w);
    add_result_warning(result, w);
  };
  // `dropped` and `zero_levels` appear in the result only when they aren't zero.
  if (dropped) {
    result["dropped"] = dropped;
    warn_export(survey_left_out_message(dropped));
  }
  if (exported->zero_levels) {
    result["zero_levels"] = exported->zero_levels;
    warn_export(zero_level_warning(exported->zero_levels));
  }
  if (auto note = units_note(session)) warn_export(*note);
  return result;
}

}  // namespace quodra::engine

// The calculator behind the catalog.
#include "engine/cmd/inquiry/calculator_commands.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/calculator.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Answers calculator requests in two forms: structured JSON calls that return a result object, and
// interactive commands that echo one line. cal_handler picks one branch per call and wraps each
// refusal through cal_error. razivoduz_pick_handler only reshapes its arguments into a `pick`
// request for cal_handler, so its errors name `cal` as well. The interactive commands bypass both
// handlers and call evaluate_expression or compute_pick themselves, and the two catalog entries at
// the end join each id to its factory and handler.
constexpr std::string_view kCalName = "cal";

CommandError cal_error(std::string message) { return invalid_params(kCalName, std::move(message)); }

// The message is rounded for reading while the number beside it keeps full precision: 1/3 gives
// the message 0.3333333333.
Json with_message(const CalcValue& v) {
  Json out = calc_value_json(v);
  out["message"] = calc_value_text(v);
  return out;
}

// The value is settled before the units are looked at, so a request lacking both is refused for
// the value. The caller must have checked that `convert` exists, because operator[] on a const
// Json does not insert a missing key.
HandlerResult convert(const Json& args, const Json& vars) {
  const Json& c = args["convert"];
  if (!c.is_object() || !c.contains("value")) return std::unexpected(cal_error("`convert.value` is required"));
  double value = 0;
  if (c["value"].is_number()) {
    value = c["value"].get<double>();
  } else if (c["value"].is_string()) {
    auto v = evaluate_expression(c["value"].get<std::string>(), vars);
    if (!v) return std::unexpected(cal_error(v.error()));
    // std::get<double> would throw on a point, so a value such as "[1,2]" has to be turned away
    // first.
    if (v->is_point()) return std::unexpected(cal_error("the result is a point, not a number"));
    value = std::get<double>(v->v);
  } else {
    return std::unexpected(cal_error("`convert.value` must be a number or an expression"));
  }
  for (const char* key : {"from", "to"})
    if (!c.contains(key) || !c[key].is_string()) return std::unexpected(cal_error(fmt::format("`convert.{}` is required", key)));
  const std::string from = c["from"].get<std::string>(), to = c["to"].get<std::string>();
  std::optional<std::string> type;
  // A type that is not a string is ignored rather than refused, and the conversion then goes by
  // the two units alone.
  if (c.contains("type") && c["type"].is_string()) type = c["type"].get<std::string>();
  auto w = convert_units(type, from, to, value);
  if (!w) return std::unexpected(cal_error(w.error()));
  return Json{{"message", fmt::format("{} {} = {} {}", format_calc_number(value), from, format_calc_number(*w), to)},
              {"value", std::isfinite(*w) ? Json(*w) : Json(nullptr)}};
}

HandlerResult pick(const Json& args) {
  const Json& m = args["pick"];
  // A non-string and an unknown word both end as nullopt and share one message.
  const std::optional<PickMode> mode = m.is_string() ? parse_pick_mode(m.get<std::string>()) : std::nullopt;
  if (!mode) return std::unexpected(cal_error("`pick` must be point, distance, angle or intersection"));
  std::optional<std::vector<geom::Vec2>> points;
  if (args.contains("points") && args["points"].is_array()) points = arg_points(args, "points");
  if (!points) return std::unexpected(cal_error("`points` must be a list of [x, y] points"));
  // The number of points is checked in compute_pick, not here: "distance" with three points comes
  // back as "2 point(s) are needed".
  auto v = compute_pick(*mode, *points);
  if (!v) return std::unexpected(cal_error(v.error()));
  return with_message(*v);
}

// A one-shot command: whatever the first input is, it ends. Blank text or a non-text input ends it
// without an echo, and typed expressions get an empty variable object.
class CalCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "CAL"; }
  Prompt prompt(Session&) override { return new_prompt(">> Expression", false, false, true, false, true); }
  StepResult input(Session& s, const CommandInput& in) override {
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v); t && !base::trim_unicode(t->text).empty()) {
      auto v = evaluate_expression(base::trim_unicode(t->text), Json::object());
      session_echo(s, v ? calc_value_text(*v) : fmt::format("CAL: {}", v.error()));
    }
    return Step::Done;
  }
};

// Collects clicks until the mode has its points, then echoes the result. The first click fixes the
// mode as Point if no keyword came before it, so points_ is empty as long as mode_ is unset.
class RazivOduzCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "RAZIVODUZ"; }

  Prompt prompt(Session&) override {
    if (!mode_)
      return prompt_with_keywords(new_prompt("Get from the drawing or", true, false, false, false, true),
                                  {"Point", "Distance", "Angle", "Intersection"});
    const std::size_t n = points_.size();
    std::string_view text = "Specify point";
    if (*mode_ == PickMode::Distance || *mode_ == PickMode::Angle)
      text = n == 0 ? "Specify first point" : "Specify second point";
    if (*mode_ == PickMode::Intersection)
      text = n == 0   ? "Specify first point of first line"
             : n == 1 ? "Specify second point of first line"
             : n == 2 ? "Specify first point of second line"
                      : "Specify second point of second line";
    Prompt p = new_prompt(text, true, false, false, false, true);
    // An odd count means a segment has its start but not its end, so the cursor is tied to that
    // start. The test also keeps back() off an empty vector.
    if (n % 2 == 1) p.base_point = points_.back();
    return p;
  }

  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      // Once set, the mode stays, so a later keyword can't change how many points are needed. An
      // unrecognised one leaves it unset and the first prompt returns.
      if (!mode_) mode_ = parse_pick_mode(k->text);
      return Step::Continue;
    }
    const auto p = clicked_point(in);
    if (!p) return Step::Continue;
    if (!mode_) mode_ = PickMode::Point;
    points_.push_back(*p);
    // Distance continues at size 1 and computes at size 2. Since the command ends there,
    // compute_pick receives exactly the count it needs.
    if (points_.size() < pick_point_count(*mode_)) return Step::Continue;
    auto v = compute_pick(*mode_, points_);
    session_echo_string(s, fmt::format("RazivOduz: {}", v ? calc_value_text(*v) : v.error()));
    return Step::Done;
  }

  // Draws a line from the last point to the cursor only while a segment is open. After two points
  // of an intersection nothing is drawn, as the second line starts afresh.
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    if (points_.size() % 2 == 0) return {};
    const geom::Vec2 from = points_.back();
    return {doc::Line{{from.x, from.y, 0}, {cursor.x, cursor.y, 0}}};
  }

 private:
  std::vector<geom::Vec2> points_;
  std::optional<PickMode> mode_;
};

std::expected<CommandPtr, CommandError> new_cal_command(Session&) { return std::make_unique<CalCommand>(); }
std::expected<CommandPtr, CommandError> new_razivoduz_command(Session&) { return std::make_unique<RazivOduzCommand>(); }

}  // namespace

// The order of the tests is the precedence: units, convert, pick, expr. `units` counts only when
// true, and a null `convert` or `pick` is treated as absent, so {units: false, expr: "1"} reaches
// the expression.
HandlerResult cal_handler(Session&, const Json& args) {
  if (!args.is_object()) return std::unexpected(cal_error("`expr` is required"));
  const Json vars = args.contains("vars") && args["vars"].is_object() ? args["vars"] : Json::object();
  if (args.contains("units") && args["units"].is_boolean() && args["units"].get<bool>())
    return Json{{"units", unit_lists_json()}};
  if (args.contains("convert") && !args["convert"].is_null()) return convert(args, vars);
  if (args.contains("pick") && !args["pick"].is_null()) return pick(args);
  if (args.contains("expr") && args["expr"].is_string()) {
    auto v = evaluate_expression(args["expr"].get<std::string>(), vars);
    if (!v) return std::unexpected(cal_error(v.error()));
    return with_message(*v);
  }
  return std::unexpected(cal_error("`expr` is required"));
}

HandlerResult razivoduz_pick_handler(Session& session, const Json& args) {
  const bool object = args.is_object();
  // A missing or non-string mode becomes "point", while a misspelt string is passed on to be
  // refused. Missing points become null, which pick rejects because it is not an array.
  Json request{{"pick", object && args.contains("mode") && args["mode"].is_string() ? args["mode"] : Json("point")},
               {"points", object && args.contains("points") ? args["points"] : Json(nullptr)}};
  return cal_handler(session, request);
}

QUODRA_CATALOG_LIST CommandSpec cal_entry() {
  CommandSpec s;
  s.id = "cal";
  s.title = "RazivOduz";
  s.menu_path = {"Tools", "Inquiry", "Quick"};
  s.aliases = {"razivoduz", "qc"};
  s.argument_text =
      "{expr: \"(3+4)*2^2\" | \"dist([0,0],[3,4])\", vars?: {x: 1, p: [x, y]}} \u2192 {value} | {point} | {convert: "
      "{type?: length|area|volume|angle, from, to, value}} \u2192 {value} | {units: true} \u2192 unit lists | {pick: "
      "point|distance|angle|intersection, points}";
  s.factory = &new_cal_command;
  s.handler = &cal_handler;
  s.transparent = true;
  return s;
}

QUODRA_CATALOG_LIST CommandSpec razivoduz_pick_entry() {
  CommandSpec s;
  s.id = "razivoduz.pick";
  s.title = "RazivOduz Pick";
  s.argument_text = "{mode: point|distance|angle|intersection, points: [[x,y],...]} \u2192 {value} | {point}";
  s.factory = &new_razivoduz_command;
  s.precondition = &require_document;
  s.handler = &razivoduz_pick_handler;
  return s;
}

}  // namespace quodra::engine

// SURVEYIMPORT, TINCREATE and SURFACEAREA at the command line.
#include "engine/cmd/survey/survey_commands.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/survey/ground_surface_command.h"
#include "engine/cmd/survey/level_tools.h"
#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/surface_commands.h"
#include "engine/cmd/survey/survey_boundary.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/files/export_file_saving.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "survey/point_file.h"

namespace quodra::engine {

namespace {

using survey_detail::fail;


// Prints the "message" string of a command's JSON result one line at a time; a result that is not
// an object, or has no string there, prints nothing. The views point into result, so nothing is
// copied. "a\r\nb\n" gives the two lines "a" and "b": the carriage return is cut, and the final
// newline leaves an empty rest that ends the loop. A blank line in the middle is still echoed.
void echo_message(Session& session, const Json& result) {
  if (!result.is_object() || !result.contains("message") || !result["message"].is_string()) return;
  std::string_view text = result["message"].get_ref<const std::string&>();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    session_echo(session, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// Treats a matched keyword and free text alike, so an answer such as "Yes" reads the same
// whichever way the input was classed. Enter, points and other inputs give nullopt. The view
// points into the input and must not outlive it.
std::optional<std::string_view> typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  return std::nullopt;
}

// Which question is asked depends only on survey_text: the file name while it is unset, the column
// order once it holds the file's contents. input() branches on the same field, so the two must
// change together.
Prompt SurveyImportCommand::prompt(Session&) {
  if (!survey_text) {
    Prompt p = new_prompt("Enter survey file name", false, false, true, false, true);
    p.literal_text = true;  // file names may hold blanks
    return p;
  }
  std::vector<std::string> orders;
  for (survey::SurveyPointOrder o : survey::ALL_SURVEY_POINT_ORDERS) orders.emplace_back(survey::survey_point_order_name(o));
  // The default shown here must stay the same as the order input() starts from when the user
  // presses Enter.
  return prompt_with_default(prompt_with_keywords(new_prompt("Column order?", false, false, true, false, true), orders),
                             "PENZD");
}

// Takes two answers in turn. A file that cannot be read leaves survey_text unset, so the file name
// is still the open question; an unknown order or a failed import leaves it set, so only the order
// is asked again and the file is not read twice.
StepResult SurveyImportCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const std::optional<std::string_view> typed = typed_text(in);
  if (!survey_text) {
    // The file name has no default, so Enter here gives the command up, whereas at the column
    // order it accepts PENZD.
    if (enter) return Step::Cancel;
    if (!typed) return Step::Continue;
    std::string_view name = base::trim_unicode(*typed);
    // A quoted path loses one quote at each end, each tested on its own, and is trimmed again for
    // blanks inside the quotes: "\" a b.csv \"" becomes "a b.csv". A pair of quotes with nothing
    // between them ends up empty and cancels.
    if (name.starts_with('"')) name.remove_prefix(1);
    if (name.ends_with('"')) name.remove_suffix(1);
    name = base::trim_unicode(name);
    if (name.empty()) return Step::Cancel;
    auto text = read_survey_file(session, name);
    if (!text) return std::unexpected(text.error());
    survey_text = std::move(*text);
    return Step::Continue;
  }
  if (!enter && !typed) return Step::Continue;
  // Enter keeps this default. Typed text replaces it, and a name that is not recognised turns it
  // into nullopt, which the next check refuses.
  std::optional<survey::SurveyPointOrder> order = survey::SurveyPointOrder::PENZD;
  if (typed) order = survey::survey_point_order_from_name(*typed);
  if (!order) return fail(fmt::format("Enter one of {}.", survey::survey_point_order_names()));
  SurveyImportOptions options;
  options.order = *order;
  auto r = import_survey_points(session, *survey_text, options);
  if (!r) return std::unexpected(r.error());
  echo_message(session, *r);
  return Step::Done;
}

// An unset handles_ means the objects are still being selected; once it is set, only the edge
// length remains to be asked.
Prompt TincreateCommand::prompt(Session&) {
  if (!handles_) return object_selection_prompt(selection_);
  return prompt_with_default(new_prompt("Maximum edge length", false, true, true, false, true), "none");
}

// Objects already selected when the command starts are used at once, so the first question is then
// the edge length. An empty selection goes through the normal selecting steps.
StepResult TincreateCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) return take_selection(session, selection_.selected);
  return Step::Continue;
}

// The handles come by value because start() passes selection_.selected, and the refusal below
// resets selection_. handles_ is set only after the points pass, so a refusal leaves the command
// in its selecting stage.
StepResult TincreateCommand::take_selection(Session& session, std::vector<doc::Handle> handles) {
  // Too few levelled points is refused before the edge length is asked for, and the
  // user selects again.
  set_selection(session, {});
  // The points are gathered here only to see whether they will do. The handles are what is kept,
  // and create_ground_surface is given those together with the edge length.
  auto points = gather_ground_points(session, handles);
  if (!points) {
    selection_ = ObjectSelection{};
    return std::unexpected(points.error());
  }
  handles_ = std::move(handles);
  return Step::Continue;
}

StepResult TincreateCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (!handles_) {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return take_selection(session, std::move(done->handles));
    return Step::Continue;
  }
  // Left empty, this means no limit on edge length. Enter, the keyword "none" and the typed text
  // "none" all leave it so; any other keyword is ignored and the question stays open.
  std::optional<double> max_edge;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (!base::ascii_iequal(base::trim_unicode(k->text), "none")) return Step::Continue;
  } else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
    const std::string_view text = base::trim_unicode(t->text);
    if (!base::ascii_iequal(text, "none")) {
      max_edge = parse_distance(text);
      // Infinity would pass a plain "above zero" test, so finiteness is checked as well. 0 and -5
      // are refused, and the command keeps its handles for another try.
      if (!max_edge || !std::isfinite(*max_edge) || !(*max_edge > 0))
        return fail("Enter a length above zero, in metres, or press Enter for none.");
    }
  } else if (!std::holds_alternative<CommandInput::Enter>(in.v)) {
    return Step::Continue;
  }
  // If this fails, handles_ is still set, so the edge length stays the open question and the
  // selection is not lost.
  auto r = create_ground_surface(session, *handles_, max_edge, kSurfaceLayer);
  if (!r) return std::unexpected(r.error());
  echo_message(session, *r);
  return Step::Done;
}

Prompt SurfaceAreaCommand::prompt(Session&) {
  Prompt p = object_selection_prompt(selection_);
  p.text = "Select boundary";
  return p;
}

// The surface is loaded before any selecting, so the user is not asked for a boundary when there
// is nothing to measure. measure() relies on surface_ being set here.
StepResult SurfaceAreaCommand::start(Session& session) {
  surface_ = load_default_ground_surface(session);
  if (!surface_) return Step::Done;  // the reason is on the command line already
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) return measure(session, selection_.selected);
  return Step::Continue;
}

StepResult SurfaceAreaCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  SelectionStep step = select_objects_step(selection_, session, in);
  // Finishing with nothing selected goes to measure() with an empty list, so it is refused as "0
  // objects selected" instead of ending without a word.
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return measure(session, {});
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return measure(session, done->handles);
  return Step::Continue;
}

// handles may refer to selection_.selected, as it does when called from start(), so selection_
// must not be reset in here while handles is still in use.
StepResult SurfaceAreaCommand::measure(Session& session, const std::vector<doc::Handle>& handles) {
  // The command ends after one measurement, whether or not it could be made; a refusal
  // still fails the script line that ran it.
  set_selection(session, {});
  if (handles.size() != 1)
    return finish_refused(session, fmt::format("{} objects selected: select one boundary", handles.size()));
  auto r = surface_area_report(session, *surface_, handles[0]);
  if (!r) return finish_refused(session, r.error().text());
  echo_message(session, *r);
  return Step::Done;
}

// Two questions share this command: the point, and the Yes/No reached through the Label keyword.
// The current setting is offered as the default, so Enter leaves it as it is.
Prompt LevelAtCommand::prompt(Session&) {
  if (asking_label_)
    return prompt_with_default(
        prompt_with_keywords(new_prompt("Label each level?", false, false, true, false, true), {"Yes", "No"}),
        label_ ? "Yes" : "No");
  return prompt_with_keywords(new_prompt("Specify point", true, false, false, false, true), {"Label"});
}

StepResult LevelAtCommand::start(Session& session) {
  surface_ = load_default_ground_surface(session);
  return surface_ ? Step::Continue : Step::Done;  // the reason is on the command line already
}

// Runs as a loop: each point reports its level and leaves the command open for the next, and Enter
// at the point question ends it. The label setting holds for all later points until it is changed.
StepResult LevelAtCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string_view> typed = typed_text(in);
  if (asking_label_) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      asking_label_ = false;
    } else if (typed) {
      // Accepts the full words and their first letters in any case. Since only these four answers
      // get past the check, the first letter alone then decides the setting.
      const std::string answer = base::ascii_to_lower(base::trim_unicode(*typed));
      if (answer != "yes" && answer != "y" && answer != "no" && answer != "n") return fail("Enter Yes or No.");
      label_ = answer[0] == 'y';
      asking_label_ = false;
    }
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  // Keywords are handled before free text, because "Label" has to switch to the Yes/No question
  // while other text is refused.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (base::ascii_iequal(base::trim_unicode(k->text), "label")) asking_label_ = true;
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Text>(in.v)) return fail("Point or option keyword required.");
  const auto* p = std::get_if<CommandInput::Point>(&in.v);
  if (!p) return Step::Continue;
  // The surface is looked up in coordinates relative to its own origin, so the origin is
  // subtracted first: with an origin of (5000, 2000), the point (5012.5, 2003) is looked up at
  // (12.5, 3). A coordinate that is not finite counts as having no level and is refused like a
  // point outside the surface.
  const std::optional<double> level =
      std::isfinite(p->x) && std::isfinite(p->y)
          ? survey::surface_level_at(*surface_, p->x - surface_->origin.x, p->y - surface_->origin.y)
          : std::nullopt;
  if (!level) return fail(fmt::format("({}, {}) is outside the ground surface on layer {}", survey::format_survey_number(p->x), survey::format_survey_number(p->y), kSurfaceLayer));
  // The label is placed before the level is echoed, so if placing fails the user sees the error
  // and no level line.
  if (label_)
    if (auto placed = place_level_points(session, {{p->x, p->y, *level}}, true); !placed) return std::unexpected(placed.error());
  session_echo_string(session, fmt::format("Level = {}", survey::format_survey_number(*level)));
  return Step::Continue;
}

// The stages are tested in the same order as in input(): a position waiting for its level, picking
// on the line, the spacing, and otherwise selecting a point. first_ tells whether the first or the
// second point is meant, in both the level and the selecting questions.
Prompt LevelInterpCommand::prompt(Session&) {
  const char* which = first_ ? "second" : "first";
  if (pending_) {
    // A spot level may be written "RL 25.340": the whole line is the answer.
    Prompt p = new_prompt(fmt::format("Level of {} point", which), false, false, true, false, false);
    p.literal_text = true;
    return p;
  }
  if (line_ && pick_mode_) return new_prompt("Specify point on the line", true, false, false, false, true);
  if (line_) return prompt_with_keywords(new_prompt("Spacing", false, true, false, false, true), {"Pick"});
  Prompt p = object_selection_prompt(selection_);
  p.text = fmt::format("Select {} levelled point", which);
  return p;
}

// Begins with an empty selection instead of taking up objects already selected, since the two
// points are asked for one after the other.
StepResult LevelInterpCommand::start(Session& session) {
  selection_ = ObjectSelection{};
  if (auto note = units_note(session)) session_echo(session, *note);
  return Step::Continue;
}

// Both ways of getting a point, a selected level and a typed one, end here. The first call stores
// first_; the second must pass the pair check before line_ is set. A refused second point leaves
// first_ in place, so only the second is asked for again.
StepResult LevelInterpCommand::take_point(Session& session, geom::Vec3 p) {
  if (!first_) {
    first_ = p;
    session_echo_string(session, fmt::format("First point ({}, {}) at level {}", survey::format_survey_number(p.x), survey::format_survey_number(p.y), survey::format_survey_number(p.z)));
    return Step::Continue;
  }
  auto pair = check_levelled_pair(*first_, p);
  if (!pair) return std::unexpected(pair.error());
  line_ = *pair;
  session_echo_string(session, fmt::format("Second point ({}, {}) at level {}", survey::format_survey_number(p.x), survey::format_survey_number(p.y), survey::format_survey_number(p.z)));
  return Step::Continue;
}

// Finds one position from the selected objects. One levelled position goes straight to
// take_point(); if there is none, a single plain position is stored in pending_ and its level is
// asked for. Both selections are cleared first, so every refusal leads back to a fresh selecting
// step.
StepResult LevelInterpCommand::take_selection(Session& session, const std::vector<doc::Handle>& handles) {
  set_selection(session, {});
  selection_ = ObjectSelection{};
  if (auto ok = check_levelled_selection("levelinterp", handles.size()); !ok) return std::unexpected(ok.error());
  for (doc::Handle h : handles)
    if (auto ok = check_in_current_space(session, "levelinterp", h); !ok) return std::unexpected(ok.error());
  const LevelledPoints found = collect_levelled_points(session, handles, std::nullopt, false);
  // At most 101 distinct plan positions are kept: enough to tell "more than 100".
  constexpr std::size_t kKept = 101;
  // Positions within 0.001 of each other in plan count as one, whatever their levels, and the
  // first one added stays. The cap also bounds the work, as each new position is compared with at
  // most 101 others.
  auto add_distinct = [](std::vector<geom::Vec3>& kept, geom::Vec3 p) {
    if (kept.size() >= kKept) return;
    for (const geom::Vec3& k : kept)
      if (std::hypot(k.x - p.x, k.y - p.y) <= 0.001) return;
    kept.push_back(p);
  };
  // A full list means the true count is unknown: 250 distinct positions stop at 101 and read "More
  // than 100", while 7 read "7".
  auto too_many = [](std::size_t n, std::string_view what) {
    return n >= kKept ? fmt::format("More than {} {} selected: select one", kKept - 1, what)
                      : fmt::format("{} {} selected: select one", n, what);
  };
  std::vector<geom::Vec3> levelled;
  // The objects' own levels go in before those read from text, so where both lie at the same plan
  // position the object's own level is the one used.
  for (const geom::Vec3& p : found.own_levels) add_distinct(levelled, p);
  for (const geom::Vec3& p : found.text_levels) add_distinct(levelled, p);
  if (levelled.size() == 1) return take_point(session, levelled[0]);
  if (levelled.size() > 1) return fail(too_many(levelled.size(), "levelled points"));

  // No level among them: a position whose level the user then types.
  std::vector<geom::Vec3> candidates;
  // Drops positions that are not finite or lie beyond 1e9 on either axis. The zero level is only a
  // filler, as pending_ keeps just x and y.
  auto add_candidate = [&](geom::Vec3 p) {
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 1e9 && std::abs(p.y) <= 1e9)
      add_distinct(candidates, {p.x, p.y, 0});
  };
  // Duplicates merge here too: a point with no level at the centre of a selected circle makes one
  // candidate, not two.
  for (const geom::Vec3& p : found.zero_levels) add_candidate(p);
  const doc::Drawing& d = *session.current_document()->drawing;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h);
    // The model is searched first, then each layout in turn until the handle is found. A handle
    // found in neither is skipped.
    for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = doc::store_entity_by_handle(d.layouts[i].entities, h);
    if (!e) continue;
    if (const auto* m = (*e)->kind.get_if<doc::MText>()) {
      add_candidate(m->insert);
    } else if (const auto* t = (*e)->kind.get_if<doc::Text>()) {
      // Text is located by its alignment point when it has one and its justification uses it. Left
      // baseline, aligned and fit text go by the insertion point: centred text inserted at (8, 4)
      // and aligned on (10, 5) gives (10, 5), while the same text left on the baseline gives (8,
      // 4).
      const bool left_baseline = t->halign == doc::TextHAlign::Left && t->valign == doc::TextVAlign::Baseline;
      const bool aligned_or_fit = t->halign == doc::TextHAlign::Aligned || t->halign == doc::TextHAlign::Fit;
      add_candidate(t->align_pt && !left_baseline && !aligned_or_fit ? *t->align_pt : t->insert);
    } else if (const auto* c = (*e)->kind.get_if<doc::Circle>()) {
      add_candidate(c->center);
    }
  }
  if (candidates.empty())
    return fail("Select a levelled point or block, level text, or a point, circle or text whose level you then enter.");
  if (candidates.size() > 1) return fail(too_many(candidates.size(), "objects"));
  pending_ = geom::Vec2{candidates[0].x, candidates[0].y};
  return Step::Continue;
}

// The branches go from the most specific stage to the plainest, because the fields build up: line_
// stays set during picking, and first_ stays set throughout. Testing line_ before pick_mode_ would
// send picked points to the spacing question.
StepResult LevelInterpCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const std::optional<std::string_view> typed = typed_text(in);
  if (pending_) {
    if (enter) return Step::Done;
    if (!typed) return Step::Continue;
    const std::optional<double> level = survey::parse_level_text(base::trim_unicode(*typed), true);
    if (!level) return fail("Enter a level, such as 25.340.");
    // The position is copied out before pending_ is cleared, and cleared before take_point() runs.
    // If the pair is then refused, the command returns to selecting the second point, not to
    // asking for another level at the same place.
    const geom::Vec2 at = *pending_;
    pending_.reset();
    return take_point(session, {at.x, at.y, *level});
  }
  if (line_ && pick_mode_) {
    if (enter) return Step::Done;
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      // The picked point need not lie exactly on the line: it is projected onto it, and the level
      // is placed at the projected position, not where the user clicked. Picking then goes on
      // until Enter.
      const std::optional<geom::Vec3> at = project_on_levelled_line(*line_, {p->x, p->y});
      if (!at) return fail("That point is beyond the ends of the line between the two levelled points.");
      if (auto placed = place_level_points(session, {*at}, true); !placed) return std::unexpected(placed.error());
      session_echo_string(session, fmt::format("Level = {}", survey::format_survey_number(at->z)));
      return Step::Continue;
    }
    if (typed) return fail("Point required.");
    return Step::Continue;
  }
  if (line_) {
    if (enter) return Step::Done;
    // Only "Pick" is taken as a keyword here. Any other keyword falls through and is read as a
    // spacing, which refuses it if it is not a length.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (base::ascii_iequal(base::trim_unicode(k->text), "pick")) {
        // Nothing sets this back, so after Pick the command keeps to picking until it ends.
        pick_mode_ = true;
        return Step::Continue;
      }
    }
    if (!typed) return Step::Continue;
    const std::optional<double> spacing = parse_distance(base::trim_unicode(*typed));
    if (!spacing || !std::isfinite(*spacing) || *spacing <= 0) return fail("Enter a spacing above zero, in metres, or Pick.");
    // All stations are worked out before any is placed, so a spacing that is refused adds nothing
    // to the drawing and can be entered again.
    auto stations = level_interp_stations(*line_, *spacing);
    if (!stations) return std::unexpected(stations.error());
    if (auto placed = place_level_points(session, *stations, true); !placed) return std::unexpected(placed.error());
    session_echo(session, levelinterp_message(stations->size(), *line_, *spacing));
    return Step::Done;
  }
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return take_selection(session, done->handles);
  return Step::Continue;
}

// Four stages, told apart by boundary_, report_ and saving_: select the boundary, enter the level,
// offer the CSV, name the file. boundary_ stays set after the report is made, so the later stages
// have to be tested first, here and in input().
Prompt SurveyVolumeCommand::prompt(Session& session) {
  if (report_ && saving_) return export_file_prompt(pending_overwrite_, session, "Save Volume as CSV", "volume", "csv");
  if (report_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Save as CSV?", false, false, true, false, true), {"Yes", "No"}),
                               "No");
  if (boundary_) return new_prompt("Specify formation level", false, true, false, false, true);
  Prompt p = object_selection_prompt(selection_);
  p.text = "Select boundary";
  return p;
}

StepResult SurveyVolumeCommand::start(Session& session) {
  surface_ = load_default_ground_surface(session);
  if (!surface_) return Step::Done;  // the reason is on the command line already
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) {
    // A copy is needed because take_boundary() takes its list by reference and resets selection_
    // before reading it.
    const std::vector<doc::Handle> handles = selection_.selected;
    return take_boundary(session, handles);
  }
  return Step::Continue;
}

StepResult SurveyVolumeCommand::take_boundary(Session& session, const std::vector<doc::Handle>& handles) {
  set_selection(session, {});
  selection_ = ObjectSelection{};
  if (handles.size() != 1) return fail(fmt::format("{} objects selected: select one boundary", handles.size()));
  // The outline is read here only to refuse an unsuitable object before the level is asked for.
  // Just the handle is kept, and volume_report() is given that.
  if (auto ring = read_survey_boundary(session, "surveyvolume", handles[0]); !ring) return std::unexpected(ring.error());
  boundary_ = handles[0];
  return Step::Continue;
}

StepResult SurveyVolumeCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string_view> typed = typed_text(in);
  if (report_ && saving_) {
    // The figures are already text in report_, so saving does not work out the volume again. The
    // step returned by the save decides whether the command goes on or ends.
    return save_export_file(pending_overwrite_, session, in, "csv", *report_, "Saved the figures to");
  }
  if (report_) {
    // Enter accepts the default "No": the figures have been echoed by now, so the command ends
    // without writing a file.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (!typed) return Step::Continue;
    const std::string answer = base::ascii_to_lower(base::trim_unicode(*typed));
    if (answer == "yes" || answer == "y") {
      saving_ = true;
      return Step::Continue;
    }
    if (answer == "no" || answer == "n") return Step::Done;
    return fail("Enter Yes or No.");
  }
  if (boundary_) {
    // There is no default level, so Enter leaves this empty and gets the refusal below. Zero and
    // negative levels are accepted, unlike the lengths asked for by the other commands.
    std::optional<double> level;
    if (typed) level = parse_distance(base::trim_unicode(*typed));
    else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;
    if (!level || !std::isfinite(*level) || std::abs(*level) > 1e9)
      return fail("Enter the formation level (m), a number within ±1e9.");
    auto r = volume_report(session, *surface_, *boundary_, *level);
    if (!r) return std::unexpected(r.error());
    // The figures are shown before the CSV question. Setting report_ is what moves the command on
    // to that question, so the result must hold its CSV text as a string under "csv".
    echo_message(session, *r);
    report_ = (*r)["csv"].get<std::string>();
    return Step::Continue;
  }
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return take_boundary(session, done->handles);
  return Step::Continue;
}

}  // namespace quodra::engine

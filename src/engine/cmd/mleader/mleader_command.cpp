// MLEADER: prompts, picks, the options menu and the finished multileader.
#include "engine/cmd/mleader/mleader_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/mleader/mleader_build.h"
#include "engine/cmd/mleader/mleader_internal.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using mleader_detail::is_enter;
using mleader_detail::typed_text;

using Mode = MleaderCommand::Mode;

// An interactive command is run as a small state machine: prompt() words the question for the
// current state and input() applies the answer. In Main mode the picks collect in points_, the
// text goes into text_, and points_done_ marks the end of picking; the other modes form the
// options menu and its submenus. Choices live in a copy of the session's settings, which is
// written back after each options answer and each keyword taken before the first point. Both the
// preview and the finished entity come from build(), so they follow the same rules.
const std::string* keyword(const CommandInput& input) {
  const auto* k = std::get_if<CommandInput::Keyword>(&input.v);
  return k ? &k->text : nullptr;
}
// A pick on an object counts as a plain point too; its picked position is used.
std::optional<geom::Vec2> point_of(const CommandInput& input) {
  if (const auto* p = std::get_if<CommandInput::Point>(&input.v)) return geom::Vec2{p->x, p->y};
  if (const auto* p = std::get_if<CommandInput::Pick>(&input.v)) return p->pick.point;
  return std::nullopt;
}

Prompt keyword_prompt(std::string_view text, const std::vector<std::string>& keywords, std::string_view fallback) {
  return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords),
                             fallback);
}
Prompt value_prompt(std::string_view text) { return new_prompt(text, false, true, false, false, true); }

// Maxpoints is a plain whole number: digits with an optional leading plus sign.
std::optional<std::uint32_t> whole_number(std::string_view text) {
  // Surrounding blanks and a single plus are dropped, so "+3" gives 3, while "2.5", "-3", "++3"
  // and a lone "+" give nothing.
  text = base::trim_ascii(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for 32 bits, such as 4294967296, is reported through ec and refused instead
  // of wrapping round.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

// The command works on its own copy of the settings, so the corrections made here reach the
// session only when store() is called.
MleaderCommand::MleaderCommand(const Session& session) : s_(session.mleader_settings) {
  // A stored count outside the range is pulled into it: 0 becomes 2, the fewest points that give
  // an arrowhead and a landing.
  s_.maxpoints = std::clamp<std::uint32_t>(s_.maxpoints, 2, kMaxPoints);
  const DocumentSlot* slot = session.current_document();
  // Block content only where the drawing has the block; the name is kept as it was.
  s_.block_content = s_.block_content && slot && slot->drawing && doc::block_by_name(*slot->drawing, s_.block_name);
}

void MleaderCommand::store(Session& session) const { session.mleader_settings = s_; }

// Tells whether the next answer is the leader text. That is so once the points are done, or right
// after the first point when the content comes first. An empty answer still sets text_, so the
// question is not asked twice.
bool MleaderCommand::waiting_for_text() const {
  if (!s_.content || s_.block_content || text_) return false;
  return points_done_ || (s_.order == MleaderOrder::ContentFirst && points_.size() == 1 &&
                          s_.leader_type != MleaderLeaderType::None);
}

// The first and second segments may be held to multiples of an angle; the length picked
// is kept, only the direction snaps.
geom::Vec2 MleaderCommand::constrained(geom::Vec2 p) const {
  // points_ holds the picks before p: one means p ends the first segment, two the second. The
  // first pick and those from the fourth on are free.
  if (points_.empty() || points_.size() > 2) return p;
  const double c = points_.size() == 1 ? s_.first_angle : s_.second_angle;
  const geom::Vec2 q = points_.back();
  const double d = std::hypot(p.x - q.x, p.y - q.y);
  // A constraint of 0 means no snapping, and a pick on top of the previous point has no direction
  // to snap.
  if (!(d > 1e-12) || !(c > 1e-9) || !std::isfinite(c)) return p;
  double a = std::atan2(p.y - q.y, p.x - q.x);
  // Multiples are counted from 0 upwards through a full turn, which matters when the constraint
  // does not divide 360 degrees. With 50 degrees, a direction of -10 becomes 350 and snaps to 7 *
  // 50 = 350; left at -10 it would snap to 0.
  if (a < 0) a += 2 * std::numbers::pi;
  // Adding a full turn to a tiny negative angle can round to exactly a full turn, which is the
  // same direction as 0.
  if (a >= 2 * std::numbers::pi) a = 0;
  // With a 45 degree constraint, a pick at 50 degrees gives 50 / 45 = 1.11, rounded to 1, so the
  // segment runs at 45 degrees.
  const double k = std::round(a / c);
  return {q.x + d * std::cos(k * c), q.y + d * std::sin(k * c)};
}

// The keyword strings offered here are compared letter for letter, capitals included, in
// main_input and options_input. A spelling changed in one place only would fall through to the
// last branch there.
Prompt MleaderCommand::prompt(Session&) {
  switch (mode_) {
    case Mode::Options:
      return keyword_prompt("Enter an option",
                            {"Leader type", "leader lAnding", "Content type", "Maxpoints", "First angle",
                             "Second angle", "eXit options"},
                            "eXit options");
    case Mode::LeaderType: return keyword_prompt("Select a leader type", {"Straight", "sPline", "None"}, "Straight");
    case Mode::Landing: return keyword_prompt("Use landing", {"Yes", "No"}, "Yes");
    case Mode::ContentType: return keyword_prompt("Select a content type", {"Block", "Mtext", "None"}, "Mtext");
    case Mode::Maxpoints: return value_prompt("Enter the maximum points for leader line");
    case Mode::FirstAngle: return value_prompt("Enter first angle constraint");
    case Mode::SecondAngle: return value_prompt("Enter second angle constraint");
    case Mode::BlockName: return new_prompt("Enter block name", false, false, true, false, true);
    case Mode::BlockAttachment:
      return keyword_prompt("Specify block attachment", {"Center extents", "Insertion point"}, "Center extents");
    case Mode::Main: break;
  }
  // This comes before the point prompts because, with content first, the text is asked for while
  // points are still missing.
  if (waiting_for_text()) {
    Prompt p = new_prompt("Enter leader text", false, false, true, false, true);
    p.literal_text = true;
    return p;
  }
  auto first_point = [](std::string_view text, std::vector<std::string> keywords) {
    return prompt_with_default(prompt_with_keywords(new_prompt(text, true, false, false, false, true), keywords),
                               "Options");
  };
  if (points_.empty()) {
    if (s_.leader_type == MleaderLeaderType::None)
      return first_point(s_.block_content ? "Specify location of the block" : "Specify location of the text",
                         {"Options"});
    switch (s_.order) {
      case MleaderOrder::ArrowheadFirst:
        return first_point("Specify leader arrowhead location", {"leader Landing first", "Content first", "Options"});
      case MleaderOrder::LandingFirst:
        return first_point("Specify leader landing location", {"leader arrowHead first", "Content first", "Options"});
      case MleaderOrder::ContentFirst:
        return first_point("Specify location of the text",
                           {"leader arrowHead first", "leader Landing first", "Options"});
    }
  }
  // True when the coming pick reaches the limit. With maxpoints 3, after one point 2 >= 3 is false
  // and the prompt asks for the next point; after two, 3 >= 3 names the closing end of the leader.
  const bool last = points_.size() + 1 >= s_.maxpoints;
  const char* text = !last ? "Specify next point"
                     : s_.order == MleaderOrder::ArrowheadFirst ? "Specify leader landing location"
                                                                : "Specify leader arrowhead location";
  Prompt p = new_prompt(text, true, false, false, false, true);
  p.base_point = points_.back();
  return p;
}

// Main mode is left out of the storing on purpose of effect: a run that does not touch the options
// leaves the session's block choice alone, even where the constructor switched it off for this
// drawing. Storing after each options answer also means that cancelling later keeps the choices
// made so far.
StepResult MleaderCommand::input(Session& session, const CommandInput& input) {
  if (mode_ == Mode::Main) return main_input(session, input);
  StepResult r = options_input(session, input);
  store(session);
  return r;
}

StepResult MleaderCommand::main_input(Session& session, const CommandInput& input) {
  // Checked before points, keywords and Enter, so whatever arrives now answers the text question;
  // input that is not typed text gives an empty text.
  if (waiting_for_text()) {
    const std::string* t = typed_text(input);
    text_ = t ? *t : std::string();
    // With content first the text comes between the picks, so the command goes on to ask for the
    // remaining points.
    return points_done_ ? finish(session) : StepResult(Step::Continue);
  }
  if (std::optional<geom::Vec2> p = point_of(input)) {
    // The constraint depends on how many points are already stored, so it is applied before the
    // new one is added.
    points_.push_back(constrained(*p));
    // Without a leader line a single point places the content, whatever the maximum is.
    if (points_.size() >= s_.maxpoints || s_.leader_type == MleaderLeaderType::None) points_done_ = true;
    return points_done_ ? after_points_done(session) : StepResult(Step::Continue);
  }
  if (const std::string* k = keyword(input)) {
    // The order of picking cannot change once a point is stored, because build() applies one order
    // to the whole list.
    if (!points_.empty()) return Step::Continue;
    if (*k == "Content first") s_.order = MleaderOrder::ContentFirst;
    else if (*k == "leader arrowHead first") s_.order = MleaderOrder::ArrowheadFirst;
    else if (*k == "leader Landing first") s_.order = MleaderOrder::LandingFirst;
    else mode_ = Mode::Options;
    store(session);
    return Step::Continue;
  }
  // Enter means three things by the number of points: none opens the options, one ends the command
  // with nothing drawn, and two or more finish the leader before the maximum is reached.
  if (is_enter(input)) {
    if (points_.empty()) {
      mode_ = Mode::Options;
      return Step::Continue;
    }
    if (points_.size() == 1) return Step::Done;
    points_done_ = true;
    return after_points_done(session);
  }
  return Step::Continue;
}

StepResult MleaderCommand::after_points_done(Session& session) {
  // Text content still has to be asked for. Continuing leaves points_done_ set, so the next prompt
  // and input take the text branch and then finish.
  if (s_.content && !s_.block_content && !text_) return Step::Continue;
  return finish(session);
}

StepResult MleaderCommand::options_input(Session& session, const CommandInput& input) {
  const std::string* k = keyword(input);
  const std::string* t = typed_text(input);
  const bool enter = is_enter(input);
  // Returns to the options menu, not to picking; only the menu's own exit leads back to Main.
  auto back = [&] {
    mode_ = Mode::Options;
    return Step::Continue;
  };
  switch (mode_) {
    case Mode::Options:
      if (k) {
        if (*k == "Leader type") mode_ = Mode::LeaderType;
        else if (*k == "leader lAnding") mode_ = Mode::Landing;
        else if (*k == "Content type") mode_ = Mode::ContentType;
        else if (*k == "Maxpoints") mode_ = Mode::Maxpoints;
        else if (*k == "First angle") mode_ = Mode::FirstAngle;
        else if (*k == "Second angle") mode_ = Mode::SecondAngle;
        else mode_ = Mode::Main;
      } else if (enter) {
        mode_ = Mode::Main;
      }
      break;
    case Mode::LeaderType:
      if (k) {
        s_.leader_type = *k == "None"     ? MleaderLeaderType::None
                         : *k == "sPline" ? MleaderLeaderType::Spline
                                          : MleaderLeaderType::Straight;
        return back();
      }
      break;
    case Mode::Landing:
      if (k) {
        s_.use_landing = *k == "Yes";
        return back();
      }
      break;
    case Mode::ContentType:
      if (k) {
        s_.content = *k != "None";
        // Block content stays off until a name has been resolved in the BlockName step, so the
        // settings do not claim a block that was not confirmed.
        s_.block_content = false;
        if (*k == "Block") {
          mode_ = Mode::BlockName;
          return Step::Continue;
        }
        return back();
      }
      break;
    case Mode::BlockAttachment:
      if (k) {
        s_.center_attachment = *k == "Center extents";
        return back();
      }
      break;
    case Mode::Maxpoints:
      if (t) {
        const std::optional<std::uint32_t> n = whole_number(*t);
        // A refused count changes neither the setting nor the mode, so the same question is asked
        // again.
        if (!n || *n < 2 || *n > kMaxPoints) {
          echo_refused_input(session, fmt::format("Requires an integer between 2 and {}.", kMaxPoints));
          return Step::Continue;
        }
        s_.maxpoints = *n;
        return back();
      }
      break;
    case Mode::FirstAngle:
    case Mode::SecondAngle:
      if (t) {
        const DocumentSlot* slot = session.current_document();
        // Typed angles are read in the drawing's angular units, with 0 as the unit code when there
        // is no drawing.
        const std::int64_t aunits = slot && slot->drawing ? angle_settings(slot->drawing->header).aunits : 0;
        const std::optional<AngleReading> a = parse_angle(*t, aunits);
        // Zero is accepted and switches the constraint off, since constrained() ignores angles
        // that small.
        if (!a || !std::isfinite(a->radians) || a->radians < 0) {
          echo_refused_input(session, valid_angle_required());
          return Step::Continue;
        }
        (mode_ == Mode::FirstAngle ? s_.first_angle : s_.second_angle) = a->radians;
        return back();
      }
      break;
    case Mode::BlockName:
      if (t || enter) {
        // Enter tries the name kept from before, which may not exist in this drawing; the refusal
        // then uses a general message instead of the lookup's own.
        std::expected<std::string, CommandError> name = resolve_mleader_block(session, t ? *t : s_.block_name);
        if (!name) {
          echo_refused_input(session, t ? name.error().text() : "Requires the name of a block defined in the drawing.");
          return Step::Continue;
        }
        s_.block_name = std::move(*name);
        s_.block_content = true;
        mode_ = Mode::BlockAttachment;
        return Step::Continue;
      }
      break;
    case Mode::Main: break;
  }
  // Enter in a submenu goes back to the options with its setting unchanged. BlockName does not get
  // here with Enter, as its case has already returned.
  if (enter && mode_ != Mode::Options && mode_ != Mode::Main) return back();
  // Text that is not a keyword is refused in the modes that offer a list; the modes that expect
  // typed values have dealt with it in their own cases.
  if (t && (mode_ == Mode::Options || mode_ == Mode::LeaderType || mode_ == Mode::Landing ||
            mode_ == Mode::ContentType || mode_ == Mode::BlockAttachment))
    echo_refused_input(session, "Invalid option keyword.");
  return Step::Continue;
}

StepResult MleaderCommand::finish(Session& session) {
  // Possible only through the options: leader type None together with content None leaves nothing
  // to build.
  if (s_.leader_type == MleaderLeaderType::None && !s_.content) {
    return finish_refused(session, "A multileader needs a leader line or content; nothing was drawn.");
  }
  std::expected<doc::EntityKind, CommandError> geometry = build(session, points_);
  if (!geometry) return std::unexpected(geometry.error());
  if (auto h = add_entity_to_current_space(session, std::move(*geometry)); !h) return std::unexpected(h.error());
  return Step::Done;
}

std::vector<doc::EntityKind> MleaderCommand::preview(Session& session, geom::Vec2 cursor) {
  // Nothing follows the cursor in a menu, before the first point, or while text is awaited.
  if (mode_ != Mode::Main || points_.empty() || waiting_for_text() || points_done_) return {};
  std::vector<geom::Vec2> pts = points_;
  // The cursor is snapped like a real pick, so the preview shows where a click would put the
  // point.
  pts.push_back(constrained(cursor));
  std::expected<doc::EntityKind, CommandError> geometry = build(session, std::move(pts));
  // A shape that cannot be built yet is simply not shown; the error matters only in finish().
  if (!geometry) return {};
  return {std::move(*geometry)};
}

// The points come in picking order; the multileader wants them from the arrowhead on.
std::expected<doc::EntityKind, CommandError> MleaderCommand::build(Session& session,
                                                                   std::vector<geom::Vec2> pts) const {
  // With the landing picked first at (10, 0) and the arrowhead at (0, 0), reversing gives (0, 0),
  // (10, 0), so the last point is the landing in every order.
  if (s_.order != MleaderOrder::ArrowheadFirst) std::reverse(pts.begin(), pts.end());
  std::optional<doc::MLeader> built = build_mleader(session, pts, text_ ? *text_ : std::string(), s_.use_landing);
  if (!built) return std::unexpected(CommandError::message("bad leader"));
  MleaderOptions options;
  // The block name stays in the settings even when text is used, so it is passed on only when
  // block content is in force.
  if (s_.content && s_.block_content) options.block = s_.block_name;
  options.center_attachment = s_.center_attachment;
  options.leader_type = s_.leader_type;
  return apply_mleader_options(session, std::move(*built), options);
}

}  // namespace quodra::engine

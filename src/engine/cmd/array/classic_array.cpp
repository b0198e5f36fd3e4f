// The classic -ARRAY command and its structured call.
#include "engine/cmd/array/classic_array.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/array/array_answers.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/entities/entity_reference_point.h"
#include "engine/modify/array_transforms.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using array_detail::msg;

// Copies the chosen objects into a rectangular grid or around a centre, either through questions
// answered one at a time or through one JSON call. Both routes turn their answers into a list of
// transforms, check the resulting size, and pass handles and transforms to
// copy_objects_for_each_transform. The interactive route is a state machine whose current step
// selects both the question shown and the way the next input is read. Polar spacing and the polar
// base point come from helpers that both routes share, so equal answers give equal geometry.
constexpr std::string_view kCall = "-array";

// The step of polar items: the fill shared among N items on a full circle, else
// among the N − 1 gaps between them.
double polar_step(std::uint64_t items, double fill_degrees) {
  // A fill within 1e-9 of a whole turn counts as full in either direction, so -360 does too. On a
  // full circle the gap from the last item back to the first counts as well: 6 items over 360 step
  // by 60 degrees, but over 180 by 180 / 5 = 36.
  const bool full = std::fabs(std::fabs(fill_degrees) - 360) < 1e-9;
  const std::uint64_t divisor = full ? items : (items > 0 ? items - 1 : 0);
  // The result is in radians. The floor of 1 covers a single item on an open fill, where zero gaps
  // would otherwise divide by zero.
  return fill_degrees * std::numbers::pi / 180 / double(std::max<std::uint64_t>(divisor, 1));
}

// The base point of a polar array: the one chosen, else the last object's group 10
// point, else the centre.
geom::Vec2 polar_base(const Session& session, const std::vector<doc::Handle>& handles, std::optional<geom::Vec2> chosen,
                      geom::Vec2 center) {
  if (chosen) return *chosen;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || handles.empty()) return center;
  // With several objects the last handle decides, so the order of the handles matters. A handle
  // that finds no entity falls back to the centre instead of failing.
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handles.back());
  if (!e || !*e) return center;
  return entity_reference_point(*slot->drawing, **e).value_or(center);
}

// A missing key or a null reads as 1, so `rows` and `cols` can be left out; text, reals, zero and
// negative numbers give an error that names the key. Unsigned values are tested on their own
// because one above the signed 64-bit range would turn negative in the other test.
std::expected<std::uint64_t, CommandError> whole_number_arg(const Json& args, std::string_view key) {
  if (!args.is_object() || !args.contains(std::string(key))) return 1;
  const Json& v = args[std::string(key)];
  if (v.is_null()) return 1;
  // Integers written in the call, not reals with no fraction: 2.0 is refused.
  const bool whole =
      v.is_number_unsigned() ? v.get<std::uint64_t>() >= 1 : v.is_number_integer() && v.get<std::int64_t>() >= 1;
  if (whole) return v.get<std::uint64_t>();
  return std::unexpected(invalid_params(kCall, fmt::format("`{}` must be a whole number of at least 1", key)));
}

// Unlike whole_number_arg this never reports an error: a missing, non-numeric or non-finite value
// quietly becomes the fallback.
double number_or(const Json& args, std::string_view key, double fallback) {
  if (!args.is_object() || !args.contains(std::string(key))) return fallback;
  const Json& v = args[std::string(key)];
  if (!v.is_number()) return fallback;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : fallback;
}


// One run of the command. Each accepted answer is stored in a member and moves step_ on; an answer
// that is refused or does not apply leaves step_ alone, so the same question stands. Every path
// that builds the array ends in make().
class ClassicArrayCommand final : public InteractiveCommand {
 public:
  // A rectangular run goes Type, Rows, Columns, then RowDistance and ColumnDistance as the counts
  // require, or Corner when a point answers RowDistance. A polar run goes Type, Center, Items,
  // Angle, Rotate, with a detour to Base and back from Center.
  enum class S : std::uint8_t {
    Select,
    Type,
    Rows,
    Columns,
    RowDistance,
    Corner,
    ColumnDistance,
    Center,
    Base,
    Items,
    Angle,
    Rotate
  };

  std::string_view name() const override { return "-ARRAY"; }

  // Objects selected beforehand skip the Select step, so the first answer is then the array type.
  // Otherwise step_ keeps its initial Select and input() collects the objects.
  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      step_ = S::Type;
    }
    return Step::Continue;
  }

  // Depends on step_ and the answers so far and moves nothing on. A default shown here must match
  // what input() does on Enter for the same step, since the two are written separately.
  Prompt prompt(Session& session) override {
    auto ask = [](std::string_view text, bool point, bool number, bool text_input = false) {
      return new_prompt(text, point, number, text_input, false, true);
    };
    switch (step_) {
      case S::Select:
        return object_selection_prompt(selection_);
      case S::Type:
        return prompt_with_default(
            prompt_with_keywords(ask("Enter the type of array", false, false, true), {"Rectangular", "Polar"}),
            session.classic_array_polar ? "P" : "R");
      case S::Rows:
        return prompt_with_default(ask("Enter the number of rows (---)", false, true), "1");
      case S::Columns:
        return prompt_with_default(ask("Enter the number of columns (|||)", false, true), "1");
      case S::RowDistance:
        return ask("Enter the distance between rows or specify unit cell (---)", true, true);
      case S::Corner: {
        Prompt p = ask("Specify opposite corner", true, false);
        // The first corner goes along with the prompt, as the distances are measured from it.
        p.base_point = corner_;
        return p;
      }
      case S::ColumnDistance:
        return ask("Specify the distance between columns (|||)", false, true);
      case S::Center:
        return prompt_with_keywords(ask("Specify center point of array", true, false), {"Base"});
      case S::Base:
        return ask("Specify base point of objects", true, false);
      case S::Items:
        return ask("Enter the number of items in the array", false, true);
      case S::Angle:
        return prompt_with_default(ask("Specify the angle to fill (+=ccw, -=cw)", false, true), "360");
      case S::Rotate:
        return prompt_with_default(
            prompt_with_keywords(ask("Rotate arrayed objects?", false, false, true), {"Yes", "No"}), "Y");
    }
    return ask("", false, false);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    // At least 1, so that the limit for the counts is never worked out with zero objects.
    const std::size_t n = std::max<std::size_t>(handles_.size(), 1);
    switch (step_) {
      case S::Select: {
        // Done carries the handles and moves on, Nothing ends the command without an array, and
        // other results stay in Select for more input.
        SelectionStep r = select_objects_step(selection_, session, in);
        if (auto* done = std::get_if<SelectionStep::Done>(&r.v)) {
          handles_ = std::move(done->handles);
          step_ = S::Type;
        } else if (std::holds_alternative<SelectionStep::Nothing>(r.v)) {
          return Step::Done;
        }
        return Step::Continue;
      }
      case S::Type: {
        std::string_view word;
        if (keyword)
          word = keyword->text;
        else if (text)
          word = text->text;
        else if (enter)
          word = session.classic_array_polar ? "p" : "r";
        else
          return Step::Continue;
        word = base::trim_ascii(word);
        while (word.starts_with('_')) word.remove_prefix(1);
        // The first letter alone decides, after blanks and leading underscores are dropped: "_r",
        // "R" and "Rectangular" all mean rectangular. The cast to unsigned char is needed because
        // tolower is undefined for negative values.
        const char c = word.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(word.front())));
        if (c != 'p' && c != 'r') return std::unexpected(msg("Invalid option keyword."));
        // Stored in the session as soon as it is answered, so the next run offers this type even
        // if the present one is cancelled.
        session.classic_array_polar = c == 'p';
        step_ = c == 'p' ? S::Center : S::Rows;
        return Step::Continue;
      }
      case S::Rows:
      case S::Columns:
      case S::Items: {
        // The item count has no default, so Enter leaves the question open, whereas Enter for rows
        // or columns gives 1.
        if (step_ == S::Items && !text) return Step::Continue;
        // Rows already chosen use up part of the limit for columns. With MAXARRAY 100 and 30
        // objects, up to 3 rows are allowed; after 3 rows, 100 / 90 leaves 1 column.
        const std::uint64_t limit = count_limit(session, step_ == S::Columns ? rows_ : 1, 1, n);
        Answer<std::uint64_t> a = read_count_answer(in, 1, limit);
        if (const std::string* e = a.error()) return std::unexpected(msg(*e));
        const std::uint64_t* v = a.value();
        if (!v) return Step::Continue;
        if (step_ == S::Rows) {
          rows_ = *v;
          step_ = S::Columns;
          return Step::Continue;
        }
        if (step_ == S::Items) {
          items_ = *v;
          step_ = S::Angle;
          return Step::Continue;
        }
        cols_ = *v;
        // Distances are asked only along directions with more than one item. A grid of 1 by 1 has
        // no copies, so make() gets an empty list and the command ends.
        if (rows_ > 1)
          step_ = S::RowDistance;
        else if (cols_ >= 2)
          step_ = S::ColumnDistance;
        else
          return make(session, {});
        return Step::Continue;
      }
      case S::RowDistance:
        // A point in place of a number starts a unit cell: it is kept as the first corner, and the
        // second will give both distances at once.
        if (point) {
          corner_ = {point->x, point->y};
          step_ = S::Corner;
          return Step::Continue;
        }
        if (!text) return Step::Continue;
        {
          std::optional<double> d = parse_distance(text->text);
          if (!d || !std::isfinite(*d)) return std::unexpected(msg(distance_required()));
          row_distance_ = *d;
        }
        if (cols_ >= 2) {
          step_ = S::ColumnDistance;
          return Step::Continue;
        }
        // With a single column there is no column distance to ask for, so 0 stands in.
        return make(session, rectangular_array_transforms(rows_, cols_, 0, row_distance_));
      case S::Corner:
        if (!point) return Step::Continue;
        // The x difference is the column distance and the y difference the row distance, signs
        // kept. Corners (0, 0) and (-2, 3) put columns 2 to the left and rows 3 up.
        return make(session, rectangular_array_transforms(rows_, cols_, point->x - corner_.x, point->y - corner_.y));
      case S::ColumnDistance: {
        if (!text) return Step::Continue;
        std::optional<double> d = parse_distance(text->text);
        if (!d || !std::isfinite(*d)) return std::unexpected(msg(distance_required()));
        // When there is one row its distance was never asked, and row_distance_ is still 0.
        return make(session, rectangular_array_transforms(rows_, cols_, *d, row_distance_));
      }
      case S::Center:
        if (point) {
          center_ = {point->x, point->y};
          step_ = S::Items;
        } else if (keyword && base::ascii_to_lower(keyword->text) == "base") {
          step_ = S::Base;
        }
        return Step::Continue;
      // Returns to Center after the point is taken, because the centre is still unanswered.
      case S::Base:
        if (point) {
          base_ = geom::Vec2{point->x, point->y};
          step_ = S::Center;
        }
        return Step::Continue;
      case S::Angle: {
        const DocumentSlot* slot = session.current_document();
        // A typed angle is read in the drawing's angle units, with 0 used when no drawing is open.
        // The value kept in fill_ is in degrees, as polar_step expects.
        const std::int64_t aunits = slot && slot->drawing ? angle_settings(slot->drawing->header).aunits : 0;
        Answer<double> a = read_angle_answer(in, aunits, 360);
        if (const std::string* e = a.error()) return std::unexpected(msg(*e));
        if (const double* v = a.value()) {
          fill_ = *v;
          step_ = S::Rotate;
        }
        return Step::Continue;
      }
      case S::Rotate: {
        // Enter counts as yes here; a point is ignored, and a word that is neither yes nor no is
        // refused.
        if (!keyword && !text && !enter) return Step::Continue;
        std::optional<bool> rotate = read_yes_no_answer(in, true);
        if (!rotate) return std::unexpected(msg("Invalid option keyword."));
        const geom::Vec2 base = polar_base(session, handles_, base_, center_);
        return make(session, polar_array_transforms(1, items_, polar_step(items_, fill_), *rotate, center_, base));
      }
    }
    return Step::Continue;
  }

 private:
  // The originals count as one item, hence the 1 added: a 3 by 4 grid has 11 transforms but 12
  // items. The size is checked before anything is copied, and the selection is cleared only after
  // copying succeeds.
  StepResult make(Session& session, const std::vector<geom::Affine2>& transforms) {
    if (auto size = check_array_size(std::uint64_t(transforms.size()) + 1, handles_.size(), session); !size)
      return std::unexpected(size.error());
    if (auto r = copy_objects_for_each_transform(session, handles_, transforms); !r) return std::unexpected(r.error());
    set_selection(session, {});
    return Step::Done;
  }

  // Empty until the Base option is used; polar_base then picks a point from the last object.
  std::optional<geom::Vec2> base_;
  S step_ = S::Select;
  geom::Vec2 corner_;
  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  std::uint64_t rows_ = 0, cols_ = 0;
  double row_distance_ = 0;
  geom::Vec2 center_;
  std::uint64_t items_ = 0;
  double fill_ = 0;
};

}  // namespace

// Each run gets a new object, so no answer carries over except the array type, which lives in the
// session.
std::expected<CommandPtr, CommandError> classic_array_command_factory(Session&) {
  return CommandPtr(std::make_unique<ClassicArrayCommand>());
}

HandlerResult classic_array_handler(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  bool polar = false;
  // Case does not matter. A `type` that is not text yields no value here and so means rectangular,
  // while an unknown word is an error.
  if (std::optional<std::string_view> type = arg_str(args, "type")) {
    const std::string t = base::ascii_to_lower(*type);
    if (t != "rectangular" && t != "polar")
      return std::unexpected(invalid_params(kCall, "type must be \"rectangular\" or \"polar\""));
    polar = t == "polar";
  }
  std::vector<geom::Affine2> transforms;
  if (!polar) {
    auto rows = whole_number_arg(args, "rows");
    if (!rows) return std::unexpected(rows.error());
    auto cols = whole_number_arg(args, "cols");
    if (!cols) return std::unexpected(cols.error());
    // Checked before the transforms are built, so a huge grid is refused without filling memory
    // with them. The product saturates because a wrapped one could come out small and pass.
    if (auto size = check_array_size(saturating_mul(*rows, *cols), handles->size(), session); !size)
      return std::unexpected(size.error());
    transforms =
        rectangular_array_transforms(*rows, *cols, number_or(args, "colSpacing", 0), number_or(args, "rowSpacing", 0));
  } else {
    std::expected<geom::Vec2, CommandError> center = require_point_arg(args, "center", kCall);
    if (!center) return std::unexpected(center.error());
    auto count = whole_number_arg(args, "count");
    if (!count) return std::unexpected(count.error());
    if (auto size = check_array_size(*count, handles->size(), session); !size) return std::unexpected(size.error());
    const geom::Vec2 base = polar_base(session, *handles, arg_point(args, "base"), *center);
    // Taken as degrees whatever the drawing's angle units are, unlike the typed answer in the
    // command.
    const double fill = number_or(args, "angle", 360);
    transforms =
        polar_array_transforms(1, *count, polar_step(*count, fill), arg_bool(args, "rotate", true), *center, base);
  }
  // A failure can come after some copies have been made, for example when handles run out. Those
  // copies stay in the drawing, and the caller gets the error instead of a count.
  std::expected<std::uint64_t, CommandError> created = copy_objects_for_each_transform(session, *handles, transforms);
  if (!created) return std::unexpected(created.error());
  return Json{{"created", *created}};
}

}  // namespace quodra::engine

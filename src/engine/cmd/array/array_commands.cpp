// ARRAYRECT, ARRAYPOLAR, ARRAYPATH and ARRAY at the command line.
#include "engine/cmd/array/array_commands.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/array/array_answers.h"
#include "engine/cmd/array/array_calls.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/cmd/array/array_source_edit.h"
#include "engine/curves/curve_helpers.h"
#include "engine/modify/array_transforms.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using array_detail::ask;
using array_detail::kNoKeyPoints;
using array_detail::msg;
using array_detail::u32;

// Runs the array commands as step machines at the command line. Each command first lets the
// selection sub-machine choose objects, then repeats prompt and input: prompt shows the question
// for the current step, and input stores the answer and moves to the next step. Nothing is created
// until the last answer, when the rectangular and polar commands call create_array and the path
// command calls path_array. The general command asks for a type and then forwards its calls to one
// of those three. The closing command ends an open edit of an array's source objects.
const std::string* keyword_of(const CommandInput& in) {
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  return k ? &k->text : nullptr;
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }
const CommandInput::Point* point_of(const CommandInput& in) { return std::get_if<CommandInput::Point>(&in.v); }

void echo_type(Session& session, std::string_view type, bool associative) {
  session_echo_string(session, fmt::format("Type = {}  Associative = {}", type, associative ? "Yes" : "No"));
}

// Shown after the level spacing step and again when the array is made. With associativity off,
// params() and finish() use one level whatever count was entered.
constexpr std::string_view kLevelsWarning = "Levels need an associative array; the copies are made on one level.";
constexpr std::string_view kElevationWarning =
    "Row elevations need an associative array; the copies stay at the same elevation.";
// Given as the error when a point is picked at the options prompt, which accepts points although
// no option takes one.
constexpr std::string_view kNoGrips = "Editing the array with grips is not available yet; choose an option.";

// The outcome of an answer reader applied to a field: continue on success, the message
// as error, or continue unchanged when the input is of another kind.
template <class T, class F>
StepResult apply_answer(const Answer<T>& a, F&& set) {
  // `set` runs just for a real value, so a message or input of another kind leaves both the field
  // and the step as they were, and the same question stands.
  if (const std::string* e = a.error()) return std::unexpected(msg(*e));
  if (const T* v = a.value()) set(*v);
  return Step::Continue;
}

// The row elevation step shared by both commands.
StepResult row_elevation_input(Session& session, const CommandInput& in, double& elevation, bool associative,
                               bool& advance) {
  // The flag tells the caller whether the question was answered. The result alone cannot, because
  // ignored input also returns Continue.
  advance = false;
  if (is_enter(in)) {
    advance = true;
    return Step::Continue;
  }
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  if (!t) return Step::Continue;
  std::optional<double> v = parse_distance(t->text);
  // Zero and negative elevations pass, unlike the distances read by read_distance_answer, because
  // rows at one height or stepping down are valid.
  if (!v || !std::isfinite(*v)) return std::unexpected(msg("Requires a number."));
  elevation = *v;
  // This is a notice, not a refusal: the elevation is stored already and the step still advances.
  // It appears at once, since associativity may be switched on later.
  if (std::fabs(*v) > 1e-12 && !associative) session_echo(session, kElevationWarning);
  advance = true;
  return Step::Continue;
}

// The answers of the count, distance and total steps and the option table of the
// options step, shared by the rectangular and the polar command: each stores the answer
// and moves to the next step.
template <class S>
struct StepAnswers {
  Session& session;
  const CommandInput& in;
  // A reference to the command's own step, so a reader moves the command on by assigning to it.
  // The object lives for one input call.
  S& step;
  geom::Vec2 reference;  // a picked point stands for its distance from here
  // The number of source objects, which lowers the largest count accepted.
  std::size_t objects;

  // `a` and `b` are the other two counts of the array. With maxarray 100000, 3 rows, 1 level and 2
  // objects, the column prompt accepts up to 100000 / 6 = 16666. A refused count leaves the field
  // unchanged.
  StepResult count(std::uint64_t& field, std::uint64_t a, std::uint64_t b, S next) const {
    return apply_answer(read_count_answer(in, field, count_limit(session, a, b, objects)), [&](std::uint64_t v) {
      field = v;
      step = next;
    });
  }
  // Enter hands the field's own value back, so it is stored again unchanged and the step still
  // moves on.
  StepResult distance(double& field, S next) const {
    return apply_answer(read_distance_answer(reference, in, field), [&](double v) {
      field = v;
      step = next;
    });
  }
  // The distance from the first to the last of `count`, stored as a spacing.
  StepResult total(double& field, std::uint64_t count, S next) const {
    // Four columns have three gaps, so a total of 30 gives a spacing of 10. A count of 0 is
    // treated as no gaps, because subtracting 1 from an unsigned 0 would wrap.
    const double gaps = double(count > 0 ? count - 1 : 0);
    return apply_answer(read_distance_answer(reference, in, field * gaps), [&](double v) {
      // With one item there are no gaps; the divisor is then 1, which avoids a division by zero
      // and stores a typed total as the spacing.
      field = v / std::max(gaps, 1.0);
      step = next;
    });
  }
  // A spacing, or with the option ("Total") the step that asks for the total instead.
  StepResult spacing(const std::string* k, double& field, S total_step, S next) const {
    // Any keyword is taken as the option without comparing its text. The prompts that use this
    // method must therefore offer one keyword and no more.
    if (!k) return distance(field, next);
    step = total_step;
    return Step::Continue;
  }
  StepResult option(const std::string* k, std::initializer_list<std::pair<std::string_view, S>> options) const {
    // The match is exact, including case, so the texts in the table must equal the keywords listed
    // in the prompt. Typed text and other input without a keyword end in the error below.
    if (k)
      for (const auto& [text, next] : options)
        if (*k == text) {
          step = next;
          return Step::Continue;
        }
    return std::unexpected(msg("Invalid option keyword."));
  }
};

// The objects chosen so far and the selection sub-machine, shared by the commands.
struct Selecting {
  ObjectSelection selection;
  // The commands work on this list, not on the selection's own. It is filled when the selection
  // ends, so it must not be relied on before finished() is true.
  std::vector<doc::Handle> handles;
  bool finished() const { return selection.done; }
};

// The rectangular command. Answers go straight into the working fields, from which both the
// preview and the final array are built, so the preview shows what finish() would make.
class ArrayRectCommand final : public InteractiveCommand {
 public:
  enum class S : std::uint8_t {
    // Columns and rows can each be asked on two routes. COUnt goes through CountColumns and
    // CountRows back to the options, while Columns and Rows lead on to their spacing. The steps
    // are separate so that input() knows which route it is on.
    Options, Associativity, BasePoint, CountColumns, CountRows, SpacingColumns, SpacingRows, UnitCell, Columns,
    ColumnSpacing, ColumnTotal, Rows, RowSpacing, RowTotal, RowElevation, Levels, LevelSpacing, LevelTotal
  };

  ArrayRectCommand() = default;
  // For objects that are already chosen. The caller must follow with prepare() and not start(),
  // because start() replaces the selection with a new one.
  explicit ArrayRectCommand(std::vector<doc::Handle> handles) {
    sel_.selection.done = true;
    sel_.selection.selected = handles;
    sel_.handles = std::move(handles);
  }

  std::string_view name() const override { return "ARRAYRECT"; }

  StepResult start(Session& session) override {
    sel_.selection = new_object_selection(session);
    // The new selection can be complete from the outset; the object prompt is then skipped and the
    // working values are set at once.
    if (!sel_.selection.done) return Step::Continue;
    sel_.handles = sel_.selection.selected;
    return prepare(session);
  }

  // Working values from the chosen objects' extents.
  StepResult prepare(Session& session) {
    // Runs once the objects are known, since the default spacings and base point are measured from
    // them. It resets the working values and puts the command at the options step.
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const geom::Extents box = objects_extents(*slot->drawing, sel_.handles);
    const double w = geom::bbox_width(box), h = geom::bbox_height(box);
    // Extents that are not finite or have practically no size cannot give a spacing, as it would
    // be invalid or put the copies on top of each other.
    auto usable = [](double v) { return std::isfinite(v) && v > 1e-9; };
    cols_ = 4;
    rows_ = 3;
    levels_ = 1;
    row_elevation_ = 0;
    col_spacing_ = usable(w) ? 1.5 * w : usable(h) ? 1.5 * h : 1;
    row_spacing_ = usable(h) ? 1.5 * h : usable(w) ? 1.5 * w : 1;
    level_spacing_ = row_spacing_;
    associative_ = array_associativity_default(session);
    // The middle is kept twice: base_ may be moved by the user, and default_base_ brings it back
    // on Enter at the base point prompt.
    base_ = default_base_ = box_middle(box);
    step_ = S::Options;
    echo_type(session, "Rectangular", associative_);
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (!sel_.finished()) return object_selection_prompt(sel_.selection);
    const std::string cs = four_decimals(col_spacing_), rs = four_decimals(row_spacing_);
    switch (step_) {
      case S::Options:
        // The keywords here and the table in input() belong together; one that appears in this
        // list alone would be refused as invalid.
        return ask("Select grip to edit array", true, false,
                   {"ASsociative", "Base point", "COUnt", "Spacing", "COLumns", "Rows", "Levels", "eXit"}, "eXit");
      case S::Associativity: return ask("Create associative array", false, false, {"Yes", "No"}, associative_ ? "Yes" : "No");
      case S::BasePoint: return ask("Specify base point", true, false, {"Key point"}, "centroid");
      case S::CountColumns:
      case S::Columns: return ask("Enter the number of columns", false, true, {}, std::to_string(cols_));
      case S::CountRows:
      case S::Rows: return ask("Enter the number of rows", false, true, {}, std::to_string(rows_));
      case S::SpacingColumns: return ask("Specify the distance between columns", true, true, {"Unit cell"}, cs, base_);
      case S::SpacingRows: return ask("Specify the distance between rows", true, true, {}, rs, base_);
      case S::UnitCell: {
        // One step asks two questions, and corner_set_ tells which is due. Before the first corner
        // the base point is passed as the anchor, afterwards the first corner.
        if (!corner_set_) return ask("Specify first corner of the unit cell", true, false, {}, std::nullopt, base_);
        Prompt p = ask("Specify other corner", true, false, {}, std::nullopt, first_corner_);
        p.rectangle = true;
        return p;
      }
      case S::ColumnSpacing: return ask("Specify the distance between columns", true, true, {"Total"}, cs, base_);
      case S::ColumnTotal:
        // The default is the current spacing times the gaps: 4 columns at 15 show 45.0000. The
        // guard keeps an unsigned count of 0 from wrapping.
        return ask("Specify the distance between the first and last column", true, true, {},
                   four_decimals(col_spacing_ * double(cols_ > 0 ? cols_ - 1 : 0)), base_);
      case S::RowSpacing: return ask("Specify the distance between rows", true, true, {"Total"}, rs, base_);
      case S::RowTotal:
        return ask("Specify the distance between the first and last row", true, true, {},
                   four_decimals(row_spacing_ * double(rows_ > 0 ? rows_ - 1 : 0)), base_);
      case S::RowElevation:
        return ask("Specify the incrementing elevation between rows", false, true, {}, four_decimals(row_elevation_));
      case S::Levels: return ask("Enter the number of levels", false, true, {}, std::to_string(levels_));
      case S::LevelSpacing:
        return ask("Specify the distance between levels", true, true, {"Total"}, four_decimals(level_spacing_), base_);
      case S::LevelTotal:
        return ask("Specify the distance between the first and last level", true, true, {},
                   four_decimals(level_spacing_ * double(levels_ > 0 ? levels_ - 1 : 0)), base_);
    }
    // Each step has returned above, so this empty prompt just gives the function a value on every
    // path.
    return ask("", false, false);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!sel_.finished()) {
      SelectionStep step = select_objects_step(sel_.selection, session, in);
      // Ending the selection with nothing chosen finishes the command without an array and without
      // an error.
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        // The handles must be stored before prepare(), which measures them.
        sel_.handles = done->handles;
        sel_.selection.done = true;
        return prepare(session);
      }
      return Step::Continue;
    }
    const std::string* k = keyword_of(in);
    // Built anew for each input. It copies the base point and the object count as they are now,
    // but refers to step_ itself so that its methods can move the command on.
    const StepAnswers<S> answer{session, in, step_, base_, sel_.handles.size()};
    switch (step_) {
      case S::Options: {
        if (point_of(in)) return std::unexpected(msg(kNoGrips));
        // Enter and eXit accept the array as previewed and create it; they do not abandon the
        // command.
        if (is_enter(in) || (k && *k == "eXit")) return finish(session);
        return answer.option(k, {{"ASsociative", S::Associativity}, {"Base point", S::BasePoint},
                                 {"COUnt", S::CountColumns}, {"Spacing", S::SpacingColumns},
                                 {"COLumns", S::Columns}, {"Rows", S::Rows}, {"Levels", S::Levels}});
      }
      case S::Associativity: {
        std::optional<bool> yes = read_yes_no_answer(in, associative_);
        if (!yes) return std::unexpected(msg("Requires Yes or No."));
        associative_ = *yes;
        step_ = S::Options;
        return Step::Continue;
      }
      case S::BasePoint:
        if (const auto* p = point_of(in)) {
          base_ = {p->x, p->y};
          step_ = S::Options;
        } else if (is_enter(in)) {
          // Enter drops a base point picked earlier and returns to the middle of the objects.
          base_ = default_base_;
          step_ = S::Options;
        } else if (k) {
          // The keyword is answered with a notice and the step stays, so the user can still pick a
          // point.
          session_echo(session, kNoKeyPoints);
        }
        return Step::Continue;
      case S::CountColumns: return answer.count(cols_, rows_, levels_, S::CountRows);
      case S::CountRows: return answer.count(rows_, cols_, levels_, S::Options);
      case S::SpacingColumns:
        if (k) {
          // Clears a corner that might be left from an earlier visit, so the unit cell starts with
          // its first corner.
          corner_set_ = false;
          step_ = S::UnitCell;
          return Step::Continue;
        }
        return answer.distance(col_spacing_, S::SpacingRows);
      case S::SpacingRows: return answer.distance(row_spacing_, S::Options);
      case S::UnitCell:
        if (const auto* p = point_of(in)) {
          if (!corner_set_) {
            first_corner_ = {p->x, p->y};
            corner_set_ = true;
            return Step::Continue;
          }
          // The sign is kept, so the corner order sets the direction. Corners (0, 0) and (-5, 3)
          // give a column spacing of -5 and a row spacing of 3, and the columns run to the left.
          const geom::Vec2 d{p->x - first_corner_.x, p->y - first_corner_.y};
          // Both sides need a size, or columns or rows would coincide. On this error corner_set_
          // remains true, so the first corner is kept and the other one can be picked again.
          if (!(std::fabs(d.x) > 1e-12) || !(std::fabs(d.y) > 1e-12))
            return std::unexpected(msg("The unit cell must have a width and a height."));
          col_spacing_ = d.x;
          row_spacing_ = d.y;
          corner_set_ = false;
          step_ = S::Options;
        } else if (is_enter(in)) {
          corner_set_ = false;
          step_ = S::Options;
        }
        return Step::Continue;
      case S::Columns: return answer.count(cols_, rows_, levels_, S::ColumnSpacing);
      case S::ColumnSpacing: return answer.spacing(k, col_spacing_, S::ColumnTotal, S::Options);
      case S::ColumnTotal: return answer.total(col_spacing_, cols_, S::Options);
      case S::Rows: return answer.count(rows_, cols_, levels_, S::RowSpacing);
      // Rows have one more question than columns: after the spacing or the total comes the
      // elevation, and then the options.
      case S::RowSpacing: return answer.spacing(k, row_spacing_, S::RowTotal, S::RowElevation);
      case S::RowTotal: return answer.total(row_spacing_, rows_, S::RowElevation);
      case S::RowElevation: {
        bool advance = false;
        StepResult r = row_elevation_input(session, in, row_elevation_, associative_, advance);
        if (advance) step_ = S::Options;
        return r;
      }
      case S::Levels: return answer.count(levels_, cols_, rows_, S::LevelSpacing);
      case S::LevelSpacing: {
        StepResult r = answer.spacing(k, level_spacing_, S::LevelTotal, S::Options);
        // The step is compared after the answer, so the notice waits for an accepted spacing and
        // does not appear when Total is chosen or the answer is refused.
        if (r && step_ == S::Options && !associative_ && levels_ >= 2) session_echo(session, kLevelsWarning);
        return r;
      }
      case S::LevelTotal: return answer.total(level_spacing_, levels_, S::Options);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    if (!sel_.finished()) return {};
    // The copies are drawn from the stored answers and do not follow the cursor. The cursor `c` is
    // used for the extra guide line below.
    std::vector<doc::EntityKind> out =
        array_preview_geometry(session, sel_.handles, array_item_transforms(params(), base_));
    switch (step_) {
      case S::SpacingColumns:
      case S::SpacingRows:
      case S::ColumnSpacing:
      case S::ColumnTotal:
      case S::RowSpacing:
      case S::RowTotal:
      case S::LevelSpacing:
      // At the distance steps a picked point means its distance from the base point, and this line
      // shows that distance.
      case S::LevelTotal: out.push_back(doc::Line{{base_.x, base_.y, 0}, {c.x, c.y, 0}}); break;
      case S::UnitCell:
        if (corner_set_) out.push_back(doc::Line{{first_corner_.x, first_corner_.y, 0}, {c.x, c.y, 0}});
        break;
      default: break;
    }
    return out;
  }

 private:
  doc::ArrayParams params() const {
    return doc::ArrayParams{.source = "*",
                            .kind = doc::RectArray{std::uint32_t(u32(cols_)), std::uint32_t(u32(rows_)), col_spacing_,
                                                   row_spacing_, 0.0, row_elevation_},
                            .levels = std::uint32_t(associative_ ? u32(levels_) : 1),
                            .level_spacing = level_spacing_};
  }

  StepResult finish(Session& session) {
    // Must follow the same level rule as params(), or the size tested would differ from the array
    // that is made.
    const std::uint64_t items = saturating_mul(saturating_mul(cols_, rows_), associative_ ? levels_ : 1);
    // The count prompts test each answer, but the starting 4 columns and 3 rows never passed one,
    // so the whole size is tested once more.
    if (auto size = check_array_size(items, sel_.handles.size(), session); !size) return std::unexpected(size.error());
    if (!associative_ && levels_ >= 2) session_echo(session, kLevelsWarning);
    auto r = create_array(session, sel_.handles, base_, params(), associative_);
    if (!r) return std::unexpected(r.error());
    // The selection is cleared after success; an error above returns earlier and leaves it as it
    // was.
    set_selection(session, {});
    return Step::Done;
  }

  Selecting sel_;
  bool corner_set_ = false;
  geom::Vec2 first_corner_;
  std::uint64_t cols_ = 0, rows_ = 0, levels_ = 0;
  double col_spacing_ = 0, row_spacing_ = 0, level_spacing_ = 0, row_elevation_ = 0;
  // The base point in use and the one taken from the extents by prepare().
  geom::Vec2 base_, default_base_;
  bool associative_ = false;
  S step_ = S::Options;
};

// The polar command. It asks for the center before it offers any options, because the layout
// cannot be computed without one. The working values have usable defaults from the start, and
// prepare() adjusts the spacings and the associativity.
class ArrayPolarCommand final : public InteractiveCommand {
 public:
  enum class S : std::uint8_t {
    Center, CenterBasePoint, Options, Associativity, BasePoint, Items, AngleBetween, FillAngle, RotateItems, Rows,
    RowSpacing, RowTotal, RowElevation, Levels, LevelSpacing, LevelTotal
  };

  ArrayPolarCommand() = default;
  explicit ArrayPolarCommand(std::vector<doc::Handle> handles) {
    sel_.selection.done = true;
    sel_.selection.selected = handles;
    sel_.handles = std::move(handles);
  }

  std::string_view name() const override { return "ARRAYPOLAR"; }

  StepResult start(Session& session) override {
    sel_.selection = new_object_selection(session);
    if (sel_.selection.done) {
      sel_.handles = sel_.selection.selected;
      prepare(session);
    }
    return Step::Continue;
  }

  // Cannot fail, unlike its rectangular counterpart: without a drawing the default spacings of 1
  // stay and associativity is taken as on.
  void prepare(Session& session) {
    step_ = S::Center;
    const DocumentSlot* slot = session.current_document();
    if (slot && slot->drawing) {
      associative_ = array_associativity_default(session);
      if (!sel_.handles.empty()) {
        const geom::Extents box = objects_extents(*slot->drawing, sel_.handles);
        // Rows and levels share one spacing from the larger side, so objects 10 by 4 get 15 for
        // both.
        const double t = std::max(geom::bbox_width(box), geom::bbox_height(box));
        if (std::isfinite(t) && t > 1e-9) row_spacing_ = level_spacing_ = 1.5 * t;
      }
    } else {
      associative_ = true;
    }
    echo_type(session, "Polar", associative_);
  }

  Prompt prompt(Session&) override {
    if (!sel_.finished()) return object_selection_prompt(sel_.selection);
    switch (step_) {
      case S::Center: {
        Prompt p = ask("Specify center point of array", true, false, {"Base point", "Axis of rotation"});
        return p;
      }
      // The same question is asked on two routes; input() returns to the center prompt from the
      // first and to the options from the second.
      case S::CenterBasePoint:
      case S::BasePoint: return ask("Specify base point", true, false, {"Key point"}, "centroid");
      case S::Options:
        return ask("Select grip to edit array", true, false,
                   {"ASsociative", "Base point", "Items", "Angle between", "Fill angle", "ROWs", "Levels",
                    "ROTate items", "eXit"},
                   "eXit");
      case S::Associativity: return ask("Create associative array", false, false, {"Yes", "No"}, associative_ ? "Yes" : "No");
      case S::Items: return ask("Enter number of items in array", false, true, {}, std::to_string(items_));
      case S::AngleBetween:
        return ask("Specify the angle between items", false, true, {}, four_decimals(angle_between()));
      case S::FillAngle: return ask("Specify the angle to fill (+=ccw, -=cw)", false, true, {}, four_decimals(fill_));
      case S::RotateItems: return ask("Rotate arrayed items?", false, false, {"Yes", "No"}, rotate_ ? "Yes" : "No");
      case S::Rows: return ask("Enter the number of rows", false, true, {}, std::to_string(rows_));
      case S::RowSpacing:
        return ask("Specify the distance between rows", true, true, {"Total"}, four_decimals(row_spacing_), center_);
      case S::RowTotal:
        return ask("Specify the distance between the first and last row", true, true, {},
                   four_decimals(row_spacing_ * double(rows_ > 0 ? rows_ - 1 : 0)), center_);
      case S::RowElevation:
        return ask("Specify the incrementing elevation between rows", false, true, {}, four_decimals(row_elevation_));
      case S::Levels: return ask("Enter the number of levels", false, true, {}, std::to_string(levels_));
      case S::LevelSpacing:
        return ask("Specify the distance between levels", true, true, {"Total"}, four_decimals(level_spacing_), center_);
      case S::LevelTotal:
        return ask("Specify the distance between the first and last level", true, true, {},
                   four_decimals(level_spacing_ * double(levels_ > 0 ? levels_ - 1 : 0)), center_);
    }
    return ask("", false, false);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!sel_.finished()) {
      SelectionStep step = select_objects_step(sel_.selection, session, in);
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        sel_.handles = done->handles;
        sel_.selection.done = true;
        prepare(session);
      }
      return Step::Continue;
    }
    const std::string* k = keyword_of(in);
    const DocumentSlot* slot = session.current_document();
    // The drawing's angle unit setting decides how typed angles are parsed; 0 is used when there
    // is no drawing.
    const std::int64_t aunits = slot && slot->drawing ? angle_settings(slot->drawing->header).aunits : 0;
    // Picked points are measured from the array's center here, where the rectangular command
    // measures from its base point. The prompts pass the same center.
    const StepAnswers<S> answer{session, in, step_, center_, sel_.handles.size()};
    // Handles both base point steps, which differ in where they go next. Enter clears the point,
    // which hands the choice back to polar_array_base_point.
    auto base_point = [&](S next) -> StepResult {
      if (const auto* p = point_of(in)) {
        base_point_ = geom::Vec2{p->x, p->y};
        step_ = next;
      } else if (is_enter(in)) {
        base_point_.reset();
        step_ = next;
      } else if (k) {
        session_echo(session, kNoKeyPoints);
      }
      return Step::Continue;
    };
    switch (step_) {
      case S::Center:
        if (const auto* p = point_of(in)) {
          center_ = {p->x, p->y};
          step_ = S::Options;
          return Step::Continue;
        }
        if (k && *k == "Base point") {
          step_ = S::CenterBasePoint;
          return Step::Continue;
        }
        // Base point was handled above, so the keyword left from this prompt is the axis of
        // rotation. The error leaves the step at the center.
        if (k) {
          return std::unexpected(CommandError::message("A rotation axis (3D) is not available yet; specify the center point."));
        }
        return std::unexpected(msg("Requires a point or an option keyword."));
      case S::CenterBasePoint: return base_point(S::Center);
      case S::BasePoint: return base_point(S::Options);
      case S::Options: {
        if (point_of(in)) return std::unexpected(msg(kNoGrips));
        if (is_enter(in) || (k && *k == "eXit")) return finish(session);
        return answer.option(k, {{"ASsociative", S::Associativity}, {"Base point", S::BasePoint},
                                 {"Items", S::Items}, {"Angle between", S::AngleBetween},
                                 {"Fill angle", S::FillAngle}, {"ROWs", S::Rows}, {"Levels", S::Levels},
                                 {"ROTate items", S::RotateItems}});
      }
      case S::Associativity:
      case S::RotateItems: {
        // Must be bound before step_ is changed, since the step decides which flag the answer goes
        // to.
        bool& field = step_ == S::Associativity ? associative_ : rotate_;
        std::optional<bool> yes = read_yes_no_answer(in, field);
        if (!yes) return std::unexpected(msg("Requires Yes or No."));
        field = *yes;
        step_ = S::Options;
        return Step::Continue;
      }
      // The angle to fill is kept, so a new item count changes the angle between items: going from
      // 6 to 8 in a full circle takes it from 60 to 45 degrees.
      case S::Items: return answer.count(items_, rows_, levels_, S::Options);
      case S::AngleBetween: {
        // Enter leaves the fill angle untouched. Sending the displayed angle through the
        // conversion would recompute a value that is already stored.
        if (is_enter(in)) {
          step_ = S::Options;
          return Step::Continue;
        }
        Answer<double> a = read_angle_answer(in, aunits, angle_between());
        if (const std::string* e = a.error()) return std::unexpected(msg(*e));
        if (!a.value()) return Step::Continue;
        // The angle between items is not a field of its own. It is turned into a fill angle for
        // the current item count, and a refused result leaves fill_ as it was.
        auto fill = fill_from_angle_between(*a.value(), items_);
        if (!fill) return std::unexpected(msg(fill.error()));
        fill_ = *fill;
        step_ = S::Options;
        return Step::Continue;
      }
      case S::FillAngle: {
        Answer<double> a = read_angle_answer(in, aunits, fill_);
        if (const std::string* e = a.error()) return std::unexpected(msg(*e));
        if (!a.value()) return Step::Continue;
        // Enter comes this way too, with the current fill angle, so a value is stored here only
        // after clamp_fill_angle accepts it.
        auto fill = clamp_fill_angle(*a.value());
        if (!fill) return std::unexpected(msg(fill.error()));
        fill_ = *fill;
        step_ = S::Options;
        return Step::Continue;
      }
      case S::Rows: return answer.count(rows_, items_, levels_, S::RowSpacing);
      case S::RowSpacing: return answer.spacing(k, row_spacing_, S::RowTotal, S::RowElevation);
      case S::RowTotal: return answer.total(row_spacing_, rows_, S::RowElevation);
      case S::RowElevation: {
        bool advance = false;
        StepResult r = row_elevation_input(session, in, row_elevation_, associative_, advance);
        if (advance) step_ = S::Options;
        return r;
      }
      case S::Levels: return answer.count(levels_, items_, rows_, S::LevelSpacing);
      case S::LevelSpacing: {
        StepResult r = answer.spacing(k, level_spacing_, S::LevelTotal, S::Options);
        if (r && step_ == S::Options && !associative_ && levels_ >= 2) session_echo(session, kLevelsWarning);
        return r;
      }
      case S::LevelTotal: return answer.total(level_spacing_, levels_, S::Options);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    if (!sel_.finished()) return {};
    // Until the center is picked the cursor stands in for it, so the ring of copies follows the
    // mouse. From the options step on, the stored center is used.
    const geom::Vec2 center = step_ == S::Center || step_ == S::CenterBasePoint ? c : center_;
    const geom::Vec2 base = polar_array_base_point(base_point_, session, sel_.handles).value_or(center);
    return array_preview_geometry(session, sel_.handles, array_item_transforms(params(center, base), base));
  }

 private:
  double angle_between() const {
    // One item has no neighbor, and the division below would be by zero, so the fill angle itself
    // is returned.
    if (items_ < 2) return fill_;
    // In a full circle the last item is followed by the first, so 6 items in 360 degrees are 60
    // apart. In a partial fill the items sit on both ends, so 6 in 180 degrees are 180 / 5 = 36
    // apart. The inner fabs treats -360 as full as well.
    const bool full = std::fabs(std::fabs(fill_) - 360.0) < 1e-9;
    return fill_ / double(full ? items_ : items_ - 1);
  }

  doc::ArrayParams params(geom::Vec2 center, geom::Vec2 base) const {
    // The parameters hold the center relative to the base point, so `base` must be the same point
    // that is given to the transforms or to create_array.
    return polar_array_params(center - base, items_, fill_, rotate_, rows_, row_spacing_, row_elevation_,
                              associative_ ? levels_ : 1, level_spacing_);
  }

  StepResult finish(Session& session) {
    const std::uint64_t items = saturating_mul(saturating_mul(items_, rows_), associative_ ? levels_ : 1);
    if (auto size = check_array_size(items, sel_.handles.size(), session); !size) return std::unexpected(size.error());
    if (!associative_ && levels_ >= 2) session_echo(session, kLevelsWarning);
    // Found by the same rule as in preview(), with the picked center as the fallback, so the array
    // lands where it was shown.
    const geom::Vec2 base = polar_array_base_point(base_point_, session, sel_.handles).value_or(center_);
    auto r = create_array(session, sel_.handles, base, params(center_, base), associative_);
    if (!r) return std::unexpected(r.error());
    set_selection(session, {});
    return Step::Done;
  }

  Selecting sel_;
  // Empty means that no point was picked, and polar_array_base_point then chooses.
  std::optional<geom::Vec2> base_point_;
  geom::Vec2 center_;
  std::uint64_t items_ = 6;
  // In degrees, counterclockwise when positive and clockwise when negative.
  double fill_ = 360;
  std::uint64_t rows_ = 1;
  double row_spacing_ = 1, row_elevation_ = 0;
  std::uint64_t levels_ = 1;
  double level_spacing_ = 1;
  bool associative_ = true;
  bool rotate_ = true;
  S step_ = S::Center;
};

class ArrayPathCommand;
// Declared ahead of the class so that the friend declaration inside refers to this function.
std::unique_ptr<ArrayPathCommand> arraypath_from_selection(std::vector<doc::Handle> handles);

// The path command. It has no step field: whether the selection is finished and whether path_ is
// set tell which of its three questions is due. It has no preview of its own.
class ArrayPathCommand final : public InteractiveCommand {
 public:

  std::string_view name() const override { return "ARRAYPATH"; }

  StepResult start(Session& session) override {
    sel_.selection = new_object_selection(session);
    if (sel_.selection.done) sel_.handles = sel_.selection.selected;
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (!sel_.finished()) return object_selection_prompt(sel_.selection);
    if (!path_) return ask("Select path curve", true, false);
    return ask("Enter number of items along path", false, true, {}, "6");
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!sel_.finished()) {
      SelectionStep step = select_objects_step(sel_.selection, session, in);
      // An empty selection cancels the command, whereas the rectangular and polar commands end as
      // done.
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Cancel;
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        sel_.handles = done->handles;
        sel_.selection.done = true;
      }
      return Step::Continue;
    }
    if (!path_) {
      if (is_enter(in)) return Step::Cancel;
      const auto* p = point_of(in);
      if (!p) return Step::Continue;
      std::optional<doc::Handle> h = pick_object_at_point(session, p->x, p->y);
      if (!h) return std::unexpected(msg("*Invalid selection*"));
      auto e = require_current_entity(session, *h);
      if (!e) return std::unexpected(e.error());
      // The curve test is made at the pick so that an unsuitable object is refused before the
      // count is asked. path_array tests again, since structured calls reach it without this step.
      std::optional<CurvePath> chain = curve_path_of_entity(e->kind);
      if (!chain || chain->segments.empty()) return std::unexpected(msg("Select a curve as the path."));
      path_ = *h;
      return Step::Continue;
    }
    std::uint64_t count = 6;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> v = parse_distance(t->text);
      if (!v || !(*v >= 1)) return std::unexpected(msg("Requires a count of 1 or more."));
      // Values beyond the 64-bit range become the largest count, because converting them would be
      // undefined. path_array then applies the array size limit.
      count = *v >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(*v);
    } else if (!is_enter(in)) {
      return Step::Continue;
    }
    // No spacing is passed, so the count decides the distances, and the copies turn with the path.
    auto made = path_array(session, sel_.handles, *path_, count, std::nullopt, true);
    if (!made) return std::unexpected(made.error());
    set_selection(session, {});
    // The number shown includes the source objects, which stand as the first item: 6 items mean up
    // to 5 sets of copies.
    session_echo_string(session, fmt::format("Type = Path  Associative = No ({} items)", count));
    return Step::Done;
  }

 private:
  friend std::unique_ptr<ArrayPathCommand> arraypath_from_selection(std::vector<doc::Handle> handles);
  Selecting sel_;
  std::optional<doc::Handle> path_;
};

// ARRAYPATH with its objects already chosen, as ARRAY's Path option hands them over: it
// goes straight on to the path prompt.
std::unique_ptr<ArrayPathCommand> arraypath_from_selection(std::vector<doc::Handle> handles) {
  // The selection is marked done and both lists are filled by hand, which takes the place of
  // start(). Calling start() afterwards would replace them.
  auto command = std::make_unique<ArrayPathCommand>();
  command->sel_.selection.done = true;
  command->sel_.selection.selected = handles;
  command->sel_.handles = std::move(handles);
  return command;
}

// The general command. It works in two phases: first its own selection and type question, then,
// once delegate_ is set, it passes prompts, inputs, previews and drag transforms on to the chosen
// command.
class ArrayCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ARRAY"; }

  StepResult start(Session& session) override {
    sel_.selection = new_object_selection(session);
    if (sel_.selection.done) sel_.handles = sel_.selection.selected;
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    // The delegate is tested first because sel_ stays finished after the handover, and the type
    // question would otherwise be shown again.
    if (delegate_) return delegate_->prompt(session);
    if (!sel_.finished()) return object_selection_prompt(sel_.selection);
    return ask("Enter array type", false, false, {"Rectangular", "PAth", "POlar"}, "Rectangular");
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (delegate_) return delegate_->input(session, in);
    if (!sel_.finished()) {
      SelectionStep step = select_objects_step(sel_.selection, session, in);
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        sel_.handles = done->handles;
        sel_.selection.done = true;
      }
      return Step::Continue;
    }
    std::string type;
    if (is_enter(in)) type = "Rectangular";
    else if (const std::string* k = keyword_of(in)) type = *k;
    else return std::unexpected(msg("Invalid option keyword."));
    if (type == "POlar") {
      auto polar = std::make_unique<ArrayPolarCommand>(sel_.handles);
      // prepare() stands in for start(), which would begin a new selection and lose the objects
      // chosen here.
      polar->prepare(session);
      delegate_ = std::move(polar);
      return Step::Continue;
    }
    if (type == "PAth") {
      delegate_ = arraypath_from_selection(sel_.handles);
      return Step::Continue;
    }
    // Reached by Enter, by Rectangular and by a keyword that matches neither of the two types
    // above.
    auto rect = std::make_unique<ArrayRectCommand>(sel_.handles);
    StepResult r = rect->prepare(session);
    // On failure the command is not handed over, so delegate_ stays empty and the type question
    // remains current.
    if (!r) return r;
    delegate_ = std::move(rect);
    return r;
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    return delegate_ ? delegate_->preview(session, c) : std::vector<doc::EntityKind>{};
  }

  std::optional<DragTransform> drag_transform(Session& session) override {
    return delegate_ ? delegate_->drag_transform(session) : std::nullopt;
  }

 private:
  Selecting sel_;
  // Empty until a type is chosen, then the command that does the rest of the work. It has its own
  // copy of the handles.
  CommandPtr delegate_;
};

// Asks one question and ends the open source edit with the answer. The drawing is checked in
// start(), before the question is shown.
class ArrayCloseCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ARRAYCLOSE"; }

  StepResult start(Session& session) override {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // Nothing to ask then: the command says so and ends at once.
    if (!find_open_source_edit(*slot->drawing)) {
      return finish_refused(session, "No array is being edited.");
    }
    return Step::Continue;
  }

  Prompt prompt(Session&) override { return ask("Save changes to array?", false, false, {"Yes", "No"}, "Yes"); }

  StepResult input(Session& session, const CommandInput& in) override {
    // Enter means Yes, in line with the default shown in the prompt.
    std::optional<bool> save = read_yes_no_answer(in, true);
    if (!save) return std::unexpected(msg("Requires Yes or No."));
    // Closing does the work for both answers; the flag says whether the edits are kept. If it
    // fails, its error is returned and the command does not report that it is done.
    auto r = close_source_edit(session, *save);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
};

}  // namespace

// The factories only construct the command and cannot fail here. The session is not needed yet, as
// the checks and the selection are left to start().
std::expected<CommandPtr, CommandError> arrayclose_command_factory(Session&) {
  return std::make_unique<ArrayCloseCommand>();
}

std::expected<CommandPtr, CommandError> arrayrect_command_factory(Session&) {
  return std::make_unique<ArrayRectCommand>();
}
std::expected<CommandPtr, CommandError> arraypolar_command_factory(Session&) {
  return std::make_unique<ArrayPolarCommand>();
}
std::expected<CommandPtr, CommandError> arraypath_command_factory(Session&) {
  return std::make_unique<ArrayPathCommand>();
}
std::expected<CommandPtr, CommandError> array_command_factory(Session&) { return std::make_unique<ArrayCommand>(); }

}  // namespace quodra::engine

// ARRAYEDIT at the command line: each answer changes one field of the array's
// parameters, read afresh from the drawing, and rebuilds the array at once.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <span>

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/cmd/array/array_answers.h"
#include "engine/cmd/array/array_commands.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/cmd/array/array_source_edit.h"
#include "engine/grips/transform_entities.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using array_detail::ask;
using array_detail::kNoKeyPoints;
using array_detail::msg;
using array_detail::u32;

// Runs the interactive array editor as a state machine: `step_` names the open question, `prompt`
// words it with the array's current values as defaults, and `input` reads the answer and picks the
// next step. Between answers the command keeps the array's handle, not its parameters, so both
// methods look the array up again. Changes to counts, spacings, angles and replaced items go
// through `edit`, which advances the step once the rebuild has succeeded. Base points and source
// edits use their own calls, and clicked items are found from their displayed boxes.
constexpr std::string_view kNoArray = "No array selected.";
constexpr std::string_view kNoItem = "No array item there; select an item of the array.";

// The item whose displayed box holds the point (widened by the tolerance); of several,
// the one whose box centre is nearest, ties to the first listed.
std::optional<ArrayItem> array_item_at_point(const doc::Drawing& d, doc::Handle handle, geom::Vec2 p, double tol) {
  auto a = array_by_handle(d, handle);
  if (!a) return std::nullopt;
  const geom::Affine2 t = array_placement(*a);
  struct Box {
    geom::Vec2 base;
    geom::Extents box;
  };
  // Items that show the same block share one measured box, so the objects of a block are walked
  // once per call however many items repeat it. Replaced items bring in further block names and so
  // further entries.
  std::map<std::string, Box> cache;
  std::optional<ArrayItem> best;
  double best_distance = 0;
  for (const ArrayItem& it : array_item_offsets(a->params)) {
    const std::string& name = doc::array_item_block(a->params, it.i, it.j, it.level);
    auto c = cache.find(name);
    if (c == cache.end()) {
      // One item whose block is missing ends the whole search with no result, even if the point
      // lies on another item.
      doc::SharedBlock b = doc::block_by_name(d, name);
      if (!b) return std::nullopt;
      geom::Extents box;
      b->entities.for_each([&](const doc::Entity& e) { box = geom::extents_union(box, doc::entity_extents(d, e)); });
      c = cache.emplace(name, Box{{b->base_point.x, b->base_point.y}, box}).first;
    }
    // A block without measurable objects shows nothing to click, so its items are passed over.
    if (c->second.box.is_empty()) continue;
    // Read from right to left: the block's base point goes to the origin, the item's own turn and
    // offset follow, and the array's placement comes last. Another order would turn the item about
    // the wrong point.
    const geom::Affine2 m = affine2_compose(
        t, affine2_compose(array_item_affine(it), geom::Affine2::translation(-c->second.base.x, -c->second.base.y)));
    geom::Extents moved;
    const geom::Extents& b = c->second.box;
    // All four corners are needed because a turn can make any of them the outermost. The result is
    // an upright box around the turned one, so it can be larger than the item: a 2 by 2 square
    // turned by 45 degrees gets a box about 2.83 wide.
    for (geom::Vec2 corner : {b.min, b.max, geom::Vec2{b.min.x, b.max.y}, geom::Vec2{b.max.x, b.min.y}})
      moved.add(m.apply(corner));
    if (moved.is_empty()) continue;
    if (p.x < moved.min.x - tol || p.x > moved.max.x + tol || p.y < moved.min.y - tol || p.y > moved.max.y + tol)
      continue;
    const double dist = std::hypot(p.x - (moved.min.x + moved.max.x) / 2, p.y - (moved.min.y + moved.max.y) / 2);
    // The small margin keeps rounding noise from letting a later item displace an earlier one at
    // practically the same distance.
    if (!best || dist < best_distance - 1e-12) {
      best = it;
      best_distance = dist;
    }
  }
  return best;
}

// The lifecycle is `start`, then `prompt` and `input` by turns until a step returns Done. An error
// returned from `input` leaves `step_` as it was, so the same question stands again.
class ArrayEditCommand final : public InteractiveCommand {
 public:
  // The step that waits for an answer. `prompt` and `input` both switch on it, so a new step needs
  // a case in each and a way to reach it from `options` or from another step.
  enum class S : std::uint8_t {
    SelectArray, Options, BasePoint, Columns, ColumnSpacing, ColumnTotal, Rows, RowSpacing, RowTotal, RowElevation,
    Levels, LevelSpacing, LevelTotal, Items, AngleBetween, FillAngle, RotateItems, ReplacementObjects,
    ReplacementBase, ReplaceItem, SourceItem
  };

  std::string_view name() const override { return "ARRAYEDIT"; }

  StepResult start(Session& session) override {
    // Checked before the selection is looked at: a second array edit can't begin while the copies
    // of a source edit are still open.
    if (auto ok = refuse_while_source_edit_open(session); !ok) return std::unexpected(ok.error());
    const DocumentSlot* slot = session.current_document();
    // An array selected beforehand is taken over only when it is the single selected object. With
    // two arrays selected the command can't tell which is meant and asks.
    if (slot && slot->drawing && slot->selection.size() == 1 && is_array(session, slot->selection.front())) {
      array_ = slot->selection.front();
      step_ = S::Options;
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    // Absent parameters are not an error here: the values below fall back to a count of 1 and a
    // spacing of 0, so a prompt can be built before an array is chosen.
    const std::optional<doc::ArrayParams> p = selected_array_params(session);
    const auto* rect = p ? std::get_if<doc::RectArray>(&p->kind) : nullptr;
    const auto* polar = p ? std::get_if<doc::PolarArray>(&p->kind) : nullptr;
    // `first` is the count along the first direction: columns for a rectangular array, items for a
    // polar one. Both are edited through the same helper, `set_first_count`.
    const std::uint64_t first = rect ? rect->cols : polar ? polar->items : 1;
    const std::uint64_t rows = rect ? rect->rows : polar ? polar->rows : 1;
    const std::uint64_t levels = p ? p->levels : 1;
    const double col_spacing = rect ? rect->col_spacing : 0;
    const double row_spacing = rect ? rect->row_spacing : polar ? polar->row_spacing : 0;
    const double level_spacing = p ? p->level_spacing : 0;
    // The distance from first to last spans the gaps, not the items: 4 columns spaced 10 apart
    // give 10 * 3 = 30. A count of zero is caught before the subtraction, which would wrap around
    // in unsigned arithmetic.
    auto total = [](double spacing, std::uint64_t n) { return four_decimals(spacing * double(n > 0 ? n - 1 : 0)); };
    switch (step_) {
      case S::SelectArray: {
        Prompt q = new_prompt("Select array", true, false, false, true, true);
        return q;
      }
      case S::Options:
        // The keyword texts offered here are compared letter for letter in `options`, so a changed
        // spelling has to be changed in both places.
        if (polar)
          return ask("Enter an option", false, false,
                     {"Source", "REPlace", "Base point", "Items", "Angle between", "Fill angle", "Rows", "Levels",
                      "ROTate items", "RESet", "eXit"},
                     "eXit");
        return ask("Enter an option", false, false,
                   {"Source", "REPlace", "Base point", "Rows", "Columns", "Levels", "RESet", "eXit"}, "eXit");
      case S::BasePoint: return ask("Specify base point", true, false, {"Key point"}, "centroid");
      case S::Columns: return ask("Enter the number of columns", false, true, {}, std::to_string(first));
      case S::ColumnSpacing:
        return ask("Specify the distance between columns", true, true, {"Total"}, four_decimals(col_spacing));
      case S::ColumnTotal:
        return ask("Specify the distance between the first and last column", true, true, {}, total(col_spacing, first));
      case S::Rows: return ask("Enter the number of rows", false, true, {}, std::to_string(rows));
      case S::RowSpacing:
        return ask("Specify the distance between rows", true, true, {"Total"}, four_decimals(row_spacing));
      case S::RowTotal:
        return ask("Specify the distance between the first and last row", true, true, {}, total(row_spacing, rows));
      case S::RowElevation: {
        const double e = rect ? rect->row_elevation : polar ? polar->row_elevation : 0;
        return ask("Specify the incrementing elevation between rows", false, true, {}, four_decimals(e));
      }
      case S::Levels: return ask("Enter the number of levels", false, true, {}, std::to_string(levels));
      case S::LevelSpacing:
        return ask("Specify the distance between levels", true, true, {"Total"}, four_decimals(level_spacing));
      case S::LevelTotal:
        return ask("Specify the distance between the first and last level", true, true, {},
                   total(level_spacing, levels));
      case S::Items: return ask("Enter number of items in array", false, true, {}, std::to_string(first));
      case S::AngleBetween: return ask("Specify the angle between items", false, true, {}, four_decimals(angle_between(p)));
      case S::FillAngle:
        return ask("Specify the angle to fill (+=ccw, -=cw)", false, true, {}, four_decimals(polar ? polar->fill : 360));
      case S::RotateItems:
        return ask("Rotate arrayed items?", false, false, {"Yes", "No"}, !polar || polar->rotate ? "Yes" : "No");
      case S::ReplacementObjects: {
        Prompt q = object_selection_prompt(replacement_selection_);
        q.text = "Select replacement objects";
        return q;
      }
      case S::ReplacementBase:
        return ask("Select base point of replacement objects", true, false, {"Key point"}, "centroid");
      case S::ReplaceItem: return ask("Select an item in array to replace", true, false, {"Source objects"});
      case S::SourceItem: return ask("Select item in array", true, false);
    }
    return ask("", false, false);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
    const std::string* k = kw ? &kw->text : nullptr;
    // Choosing the array and gathering replacement objects are handled ahead of the parameter
    // lookup, since the first has no array yet and the second passes its input to the shared
    // object selection.
    if (step_ == S::SelectArray) return select_array(session, in);
    if (step_ == S::ReplacementObjects) {
      SelectionStep step = select_objects_step(replacement_selection_, session, in);
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        // The picked handles are kept for the base point step that follows, and the session's
        // selection is then emptied so that these objects don't stay selected.
        replacement_handles_ = done->handles;
        set_selection(session, {});
        step_ = S::ReplacementBase;
      } else if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
        // Finishing the selection with nothing picked goes back to the options and leaves the
        // array as it is. In the remaining case the step is unchanged and the selection goes on.
        step_ = S::Options;
      }
      return Step::Continue;
    }
    if (!array_) return std::unexpected(msg(kNoArray));
    const std::optional<doc::ArrayParams> p = selected_array_params(session);
    const auto* rect = p ? std::get_if<doc::RectArray>(&p->kind) : nullptr;
    const auto* polar = p ? std::get_if<doc::PolarArray>(&p->kind) : nullptr;
    const std::uint64_t first = rect ? rect->cols : polar ? polar->items : 1;
    const std::uint64_t rows = rect ? rect->rows : polar ? polar->rows : 1;
    const std::uint64_t levels = p ? p->levels : 1;
    const std::size_t per_item = source_count(session, p);
    // Shared by the four count questions. `a` and `b` are the two counts that stay as they are;
    // with the objects per item they let `count_limit` bound the answer before a rebuild is tried.
    // `set` writes the new number and `next` is the step after a successful rebuild.
    auto count = [&](std::uint64_t current, std::uint64_t a, std::uint64_t b, auto set, S next) -> StepResult {
      Answer<std::uint64_t> r = read_count_answer(in, current, count_limit(session, a, b, per_item));
      if (const std::string* e = r.error()) return std::unexpected(msg(*e));
      // An answer that is neither a value nor an error changes nothing, and the same question is
      // asked again.
      if (!r.value()) return Step::Continue;
      const std::uint32_t v = u32(*r.value());
      return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
        set(q, v);
        return {};
      }, next);
    };
    switch (step_) {
      case S::Options: return options(session, in, k, polar != nullptr);
      case S::BasePoint:
        // A picked point goes in as drawn; the engine call maps it into the array's frame itself,
        // so it must not be converted here.
        if (point) {
          if (auto ok = set_array_base_point(session, *array_, {point->x, point->y}); !ok)
            return std::unexpected(ok.error());
          step_ = S::Options;
        } else if (enter) {
          auto b = default_base_point(session);
          if (!b) return std::unexpected(b.error());
          // A centre that isn't finite is passed over without an error, and the command returns to
          // the options with the base point unchanged.
          if (std::isfinite(b->x) && std::isfinite(b->y))
            if (auto ok = set_array_base_point(session, *array_, *b); !ok) return std::unexpected(ok.error());
          step_ = S::Options;
        } else if (k) {
          session_echo(session, kNoKeyPoints);
        }
        return Step::Continue;
      case S::Columns:
        // Columns lead on to their spacing, while the items of a polar array return to the
        // options, because their spacing comes from the fill angle.
        return count(first, levels, rows, [](doc::ArrayParams& q, std::uint32_t v) { set_first_count(q, v); },
                     S::ColumnSpacing);
      case S::Items:
        return count(first, levels, rows, [](doc::ArrayParams& q, std::uint32_t v) { set_first_count(q, v); },
                     S::Options);
      case S::Rows:
        return count(rows, levels, first,
                     [](doc::ArrayParams& q, std::uint32_t v) {
                       // Both kinds of array have a `rows` field, so one visitor serves both. A
                       // further kind without that field would not compile here.
                       std::visit([&](auto& kind) { kind.rows = v; }, q.kind);
                     },
                     S::RowSpacing);
      case S::Levels:
        return count(levels, rows, first, [](doc::ArrayParams& q, std::uint32_t v) { q.levels = v; },
                     S::LevelSpacing);
      case S::ColumnSpacing:
      case S::RowSpacing:
      case S::LevelSpacing:
        // A keyword at a spacing step switches to the matching total step. The other answers fall
        // through to `spacing`, which tells from `step_` whether the number is one gap or the
        // whole distance.
        if (k) {
          step_ = step_ == S::ColumnSpacing ? S::ColumnTotal : step_ == S::RowSpacing ? S::RowTotal : S::LevelTotal;
          return Step::Continue;
        }
        [[fallthrough]];
      case S::ColumnTotal:
      case S::RowTotal:
      case S::LevelTotal: return spacing(session, in, p);
      case S::RowElevation: {
        if (enter) {
          step_ = S::Options;
          return Step::Continue;
        }
        const auto* t = std::get_if<CommandInput::Text>(&in.v);
        if (!t) return Step::Continue;
        std::optional<double> v = parse_distance(t->text);
        // The row elevation may be zero or negative; only text that doesn't parse and values that
        // aren't finite are refused.
        if (!v || !std::isfinite(*v)) return std::unexpected(msg("Requires a number."));
        return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
          std::visit([&](auto& kind) { kind.row_elevation = *v; }, q.kind);
          return {};
        }, S::Options);
      }
      case S::AngleBetween:
      case S::FillAngle: {
        if (enter) {
          step_ = S::Options;
          return Step::Continue;
        }
        const DocumentSlot* slot = session.current_document();
        Answer<double> a = read_angle_answer(in, angle_settings(slot->drawing->header).aunits, 0);
        if (const std::string* e = a.error()) return std::unexpected(msg(*e));
        if (!a.value()) return Step::Continue;
        const double deg = *a.value();
        const bool fill_step = step_ == S::FillAngle;
        return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
          auto* pq = std::get_if<doc::PolarArray>(&q.kind);
          if (!pq) return {};
          // A polar array stores the fill angle alone, so an angle between items is converted with
          // the present item count: 30 degrees with 6 items becomes 30 * 5 = 150. A refused angle
          // is returned from inside the change function, which stops `edit` before the rebuild.
          auto fill = fill_step ? clamp_fill_angle(deg) : fill_from_angle_between(deg, pq->items);
          if (!fill) return std::unexpected(msg(fill.error()));
          pq->fill = *fill;
          return {};
        }, S::Options);
      }
      case S::RotateItems: {
        // The array's current setting is passed as the default, in agreement with the default
        // shown in the prompt.
        std::optional<bool> yes = read_yes_no_answer(in, !polar || polar->rotate);
        if (!yes) return std::unexpected(msg("Requires Yes or No."));
        return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
          if (auto* pq = std::get_if<doc::PolarArray>(&q.kind)) pq->rotate = *yes;
          return {};
        }, S::Options);
      }
      case S::ReplacementBase: {
        if (k) {
          session_echo(session, kNoKeyPoints);
          return Step::Continue;
        }
        if (!point && !enter) return Step::Continue;
        const DocumentSlot* slot = session.current_document();
        // Enter takes the middle of the replacement objects' own extents as base point, not that
        // of the array's source.
        const geom::Vec2 base = point ? geom::Vec2{point->x, point->y}
                                      : handles_extents_center(*slot->drawing, replacement_handles_);
        auto block = replacement_block_from_objects(session, *array_, replacement_handles_, base);
        if (!block) return std::unexpected(block.error());
        // The block is built once and its name is kept, so several items can be replaced in a row
        // without gathering the objects again.
        replacement_block_ = *block;
        step_ = S::ReplaceItem;
        return Step::Continue;
      }
      case S::ReplaceItem: {
        if (enter) {
          step_ = S::Options;
          return Step::Continue;
        }
        // The keyword makes the replacement block the source of the whole array instead of
        // replacing a single item. The list of replaced items is left as it stands.
        if (k) {
          if (!replacement_block_) return std::unexpected(msg("No replacement objects."));
          return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
            q.source = *replacement_block_;
            return {};
          }, S::Options);
        }
        if (!point) return Step::Continue;
        auto item = item_at(session, {point->x, point->y});
        if (!item) return std::unexpected(item.error());
        if (!replacement_block_) return std::unexpected(msg("No replacement objects."));
        // The item is recorded by its three indices and not by its position, so the entry does not
        // depend on the spacing. The step stays at ReplaceItem, which lets the next click replace
        // another item until Enter.
        return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
          q.replaced.push_back({item->i, item->j, item->level, *replacement_block_});
          return {};
        }, S::ReplaceItem);
      }
      case S::SourceItem: {
        if (enter) {
          step_ = S::Options;
          return Step::Continue;
        }
        if (!point) return Step::Continue;
        auto item = item_at(session, {point->x, point->y});
        if (!item) return std::unexpected(item.error());
        // A successful start ends this command, since the source objects are then edited with
        // other commands. `start` refuses a new array edit until that one is closed.
        auto copies = start_source_edit(session, *array_, *item);
        if (!copies) return std::unexpected(copies.error());
        return Step::Done;
      }
      default: break;
    }
    return Step::Continue;
  }

 private:
  // Relies on an array being either rectangular or polar: anything not rectangular is read as
  // polar, and `std::get` would throw for a third kind.
  static void set_first_count(doc::ArrayParams& q, std::uint32_t v) {
    if (auto* r = std::get_if<doc::RectArray>(&q.kind)) r->cols = v;
    else std::get<doc::PolarArray>(q.kind).items = v;
  }

  // Needs a current document with a drawing, as it dereferences both. A handle that finds no
  // entity gives false.
  static bool is_array(const Session& session, doc::Handle h) {
    const doc::SharedEntity* e = stored_entity_in_spaces(*session.current_document()->drawing, h);
    return e && *e && associative_array_of(*session.current_document()->drawing, **e);
  }

  // Reads the parameters from the drawing on each call, so a change made by an earlier answer
  // shows up in the next default. No chosen array, no drawing or a failed lookup gives nothing
  // instead of an error.
  std::optional<doc::ArrayParams> selected_array_params(const Session& session) const {
    const DocumentSlot* slot = session.current_document();
    if (!array_ || !slot || !slot->drawing) return std::nullopt;
    auto a = array_by_handle(*slot->drawing, *array_);
    return a ? std::optional(a->params) : std::nullopt;
  }

  // Reports at least 1, so that an empty or missing source block still counts as one object per
  // item in the count limit.
  static std::size_t source_count(const Session& session, const std::optional<doc::ArrayParams>& p) {
    if (!p) return 1;
    doc::SharedBlock b = doc::block_by_name(*session.current_document()->drawing, p->source);
    return b ? std::max<std::size_t>(b->entities.count(), 1) : 1;
  }

  // The reverse of `fill_from_angle_between`. A full circle has as many gaps as items, because the
  // last item is followed by the first: 360 with 6 items gives 60. An open arc has one gap fewer:
  // 150 with 6 items gives 150 / 5 = 30. With fewer than two items there is no gap to divide by,
  // and the fill itself is shown.
  static double angle_between(const std::optional<doc::ArrayParams>& p) {
    const auto* q = p ? std::get_if<doc::PolarArray>(&p->kind) : nullptr;
    if (!q) return 0;
    if (q->items < 2) return q->fill;
    return q->fill / double(std::fabs(std::fabs(q->fill) - 360) < 1e-9 ? q->items : q->items - 1);
  }

  StepResult select_array(Session& session, const CommandInput& in) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    std::vector<doc::Handle> picked;
    if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) picked = h->handles;
    else if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) picked = {p->pick.handle};
    else return Step::Continue;
    // The first array among the picked objects is taken and the others are ignored. If none is an
    // array, the error leaves the step unchanged and the question stands.
    for (doc::Handle h : picked)
      if (is_array(session, h)) {
        array_ = h;
        step_ = S::Options;
        return Step::Continue;
      }
    return std::unexpected(msg("The object is not an associative array."));
  }

  // Enter counts as eXit, the default shown in the prompt. Apart from RESet the options change no
  // drawing data; they set the step whose answer will.
  StepResult options(Session& session, const CommandInput& in, const std::string* k, bool polar) {
    if (std::holds_alternative<CommandInput::Enter>(in.v) || (k && *k == "eXit")) return Step::Done;
    if (!k) return std::unexpected(msg("Invalid option keyword."));
    if (*k == "RESet") {
      // Resetting empties the list and rebuilds, and the rebuild also purges replacement blocks
      // that nothing refers to any longer. The message is echoed only if the rebuild worked.
      StepResult r = edit(session, [](doc::ArrayParams& q) -> std::expected<void, CommandError> {
        q.replaced.clear();
        return {};
      }, S::Options);
      if (r) session_echo(session, "Replaced items were restored.");
      return r;
    }
    if (*k == "REPlace") {
      // Starts from an empty selection, so objects gathered in an earlier round of replacing don't
      // come back.
      replacement_selection_ = ObjectSelection{};
      step_ = S::ReplacementObjects;
      return Step::Continue;
    }
    const std::pair<std::string_view, S> common[] = {
        {"Source", S::SourceItem}, {"Base point", S::BasePoint}, {"Rows", S::Rows}, {"Levels", S::Levels}};
    const std::pair<std::string_view, S> rect_only[] = {{"Columns", S::Columns}};
    const std::pair<std::string_view, S> polar_only[] = {{"Items", S::Items},
                                                          {"Angle between", S::AngleBetween},
                                                          {"Fill angle", S::FillAngle},
                                                          {"ROTate items", S::RotateItems}};
    for (const auto& [text, next] : common)
      if (*k == text) return go(next);
    using Options = std::span<const std::pair<std::string_view, S>>;
    // Keywords of the other kind of array are refused: "Columns" on a polar array reaches the
    // error below.
    for (const auto& [text, next] : polar ? Options(polar_only) : Options(rect_only))
      if (*k == text) return go(next);
    return std::unexpected(msg("Invalid option keyword."));
  }

  StepResult go(S next) {
    step_ = next;
    return Step::Continue;
  }

  // The distance answer of a spacing or total step; a picked point counts from the
  // array block's origin, measured in the array's own frame.
  StepResult spacing(Session& session, const CommandInput& in, const std::optional<doc::ArrayParams>& p) {
    // The parameters are required here, since the count and the current value both come from them.
    if (!p) return std::unexpected(msg(kNoArray));
    const auto* rect = std::get_if<doc::RectArray>(&p->kind);
    const auto* polar = std::get_if<doc::PolarArray>(&p->kind);
    const bool cols = step_ == S::ColumnSpacing || step_ == S::ColumnTotal;
    const bool rows = step_ == S::RowSpacing || step_ == S::RowTotal;
    const bool total = step_ == S::ColumnTotal || step_ == S::RowTotal || step_ == S::LevelTotal;
    // The count along the direction being edited, used for the number of gaps. Without a
    // rectangular array, rows are read from the polar one.
    const std::uint64_t n = cols ? (rect ? rect->cols : 1) : rows ? (rect ? rect->rows : polar->rows) : p->levels;
    const double current = cols ? (rect ? rect->col_spacing : 0)
                           : rows ? (rect ? rect->row_spacing : polar->row_spacing)
                                  : p->level_spacing;
    const double gaps = double(n > 0 ? n - 1 : 0);
    // The value offered as default has to match what was asked: with spacing 10 and 4 rows it is
    // 10 at the spacing step and 30 at the total step.
    const double shown = total ? current * gaps : current;
    // Works on a copy of the input so that a point can be swapped for its local position; typed
    // distances pass through unchanged.
    CommandInput measured = in;
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
      auto a = array_by_handle(*session.current_document()->drawing, *array_);
      if (!a) return std::unexpected(a.error());
      // A flattened placement measures no distance at all, so the prompt asks again
      // for a nonzero one rather than reporting the scale.
      auto inv = array_placement_inverse(*a);
      if (!inv) return std::unexpected(msg("Requires a nonzero distance."));
      // In an array inserted at twice its size, a point 20 units from the insertion is 10 units
      // away in the array's frame, and 10 is the spacing that puts an item there.
      const geom::Vec2 local = inv->apply({pt->x, pt->y});
      measured = CommandInput::point(local.x, local.y);
    }
    Answer<double> r = read_distance_answer({0, 0}, measured, shown);
    if (const std::string* e = r.error()) return std::unexpected(msg(*e));
    if (!r.value()) return Step::Continue;
    // A total is shared out over the gaps: 100 over 5 columns gives 100 / 4 = 25. With a single
    // column there is no gap, so the divisor is held at 1 and the total becomes the spacing.
    const double v = total ? *r.value() / std::max(gaps, 1.0) : *r.value();
    return edit(session, [&](doc::ArrayParams& q) -> std::expected<void, CommandError> {
      auto* qr = std::get_if<doc::RectArray>(&q.kind);
      auto* qp = std::get_if<doc::PolarArray>(&q.kind);
      // The change writes into the fresh copy that `edit` supplies, not into `p`, which was read
      // for the defaults.
      if (cols && qr) qr->col_spacing = v;
      else if (rows) (qr ? qr->row_spacing : qp->row_spacing) = v;
      else q.level_spacing = v;
      return {};
    }, rows ? S::RowElevation : S::Options);
  }

  // One field changed on the parameters read afresh, and the array rebuilt.
  StepResult edit(Session& session, const std::function<std::expected<void, CommandError>(doc::ArrayParams&)>& change,
                  S next) {
    if (!array_) return std::unexpected(msg(kNoArray));
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    auto a = array_by_handle(*slot->drawing, *array_);
    if (!a) return std::unexpected(a.error());
    // The change function works on a copy held by `a`, so a refusal here leaves the drawing
    // untouched.
    if (auto ok = change(a->params); !ok) return std::unexpected(ok.error());
    if (auto ok = rebuild_array(session, *array_, std::move(a->params), std::nullopt); !ok)
      return std::unexpected(ok.error());
    // Reached only after the rebuild has succeeded. Moving the step earlier would leave the user
    // at the next question although the value was not accepted.
    step_ = next;
    return Step::Continue;
  }

  std::expected<geom::Vec2, CommandError> default_base_point(const Session& session) const {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    auto a = array_by_handle(*slot->drawing, *array_);
    if (!a) return std::unexpected(a.error());
    doc::SharedBlock src = doc::block_by_name(*slot->drawing, a->params.source);
    if (!src) return std::unexpected(msg("The array's source block is missing."));
    geom::Extents box;
    src->entities.for_each([&](const doc::Entity& e) { box = geom::extents_union(box, doc::entity_extents(*slot->drawing, e)); });
    const geom::Vec2 c = box_middle(box);
    // The centre is measured in the source block's coordinates, so the block's base point is taken
    // off before the array's placement maps it into the drawing. No item offset is applied: the
    // result is the centre as shown by an item with neither offset nor turn.
    return affine2_compose(array_placement(*a), geom::Affine2::translation(-src->base_point.x, -src->base_point.y))
        .apply(c);
  }

  std::expected<ArrayItem, CommandError> item_at(const Session& session, geom::Vec2 p) const {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // Turns the pickbox from pixels into drawing units: a pickbox of 5 in a view 200 units high on
    // a canvas of 1000 pixels gives 5 * 200 / 1000 = 1. The lower bound of 1 prevents a division
    // by zero before the canvas has a height.
    const double tolerance = session.settings.pickbox * current_view(*slot).height / std::max(session.canvas_height, 1.0);
    std::optional<ArrayItem> item = array_item_at_point(*slot->drawing, *array_, p, tolerance);
    if (!item) return std::unexpected(msg(kNoItem));
    return *item;
  }

  // Set by `start` or `select_array` and not cleared afterwards; the steps past SelectArray depend
  // on it.
  std::optional<doc::Handle> array_;
  ObjectSelection replacement_selection_;
  std::vector<doc::Handle> replacement_handles_;
  // Empty until a replacement block has been built. ReplaceItem checks it before it writes a name
  // into the parameters.
  std::optional<std::string> replacement_block_;
  S step_ = S::SelectArray;
};

}  // namespace

// A new object for each run, so no step, array or replacement block carries over from an earlier
// one.
std::expected<CommandPtr, CommandError> arrayedit_command_factory(Session&) {
  return std::make_unique<ArrayEditCommand>();
}

}  // namespace quodra::engine

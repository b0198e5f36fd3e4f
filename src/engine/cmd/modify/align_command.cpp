// ALIGN: the transform of one or two point pairs, the structured call and the typed
// command (objects, then up to two pairs, then the scale question).
#include "engine/cmd/modify/align_command.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/grips/transform_entities.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

std::expected<std::vector<doc::Handle>, CommandError> align_objects(Session& session,
                                                                   const std::vector<doc::Handle>& handles,
                                                                   const std::vector<Vec2>& points, bool scale) {
  std::optional<std::pair<Vec2, Vec2>> second;
  if (points.size() >= 4) second = std::pair{points[2], points[3]};
  return copy_entities_transformed(session, handles, align_transform(points[0], points[1], second, scale), false);
}

class AlignCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ALIGN"; }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      selecting_ = false;
    }
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (selecting_) return object_selection_prompt(selection_);
    if (asking_scale_) {
      Prompt p = prompt_with_keywords(new_prompt("Scale objects based on alignment points?", false, false, true, false, true),
                                      {"Yes", "No"});
      return prompt_with_default(std::move(p), "No");
    }
    static constexpr const char* kTexts[] = {"Specify first source point", "Specify first destination point",
                                             "Specify second source point", "Specify second destination point",
                                             "Specify third source point or <continue>"};
    Prompt p = new_prompt(kTexts[points_.size()], true, false, false, false, true);
    if (points_.size() == 1) p.base_point = points_[0];
    if (points_.size() == 3) p.base_point = points_[2];
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    if (selecting_) {
      SelectionStep step = select_objects_step(selection_, session, in);
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        if (done->handles.empty()) return Step::Cancel;
        handles_ = done->handles;
        selecting_ = false;
      }
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Cancel;
      return Step::Continue;
    }
    if (asking_scale_) {
      std::string word;
      if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = k->text;
      if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = t->text;
      return apply(session, !word.empty() && (word[0] == 'y' || word[0] == 'Y'));
    }
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      if (points_.size() < 4) {
        points_.push_back({p->x, p->y});
      } else {
        session_echo(session, "Third pair ignored (2D align).");
        asking_scale_ = true;
      }
      return Step::Continue;
    }
    if (enter) {
      if (points_.size() == 4) {
        asking_scale_ = true;
        return Step::Continue;
      }
      if (points_.size() < 2) return Step::Cancel;
      points_.resize(2);  // an unfinished second pair is not used
      return apply(session, false);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session&, Vec2 cursor) override {
    if (selecting_ || asking_scale_ || (points_.size() != 1 && points_.size() != 3)) return {};
    const Vec2 from = points_.back();
    return {doc::Line{{from.x, from.y, 0}, {cursor.x, cursor.y, 0}}};
  }

 private:
  StepResult apply(Session& session, bool scale) {
    if (points_.size() < 2) return Step::Cancel;
    auto moved = align_objects(session, handles_, points_, scale);
    if (!moved) return std::unexpected(moved.error());
    set_selection(session, *moved);
    return Step::Done;
  }

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  std::vector<Vec2> points_;
  bool selecting_ = true;
  bool asking_scale_ = false;
};

}  // namespace

geom::Affine2 align_transform(Vec2 s1, Vec2 d1, std::optional<std::pair<Vec2, Vec2>> second, bool scale) {
  geom::Affine2 t = geom::Affine2::translation(d1.x - s1.x, d1.y - s1.y);
  if (!second) return t;
  const Vec2 u = second->first - s1, v = second->second - d1;
  const double lu = geom::length(u), lv = geom::length(v);
  if (!(lu > 1e-12) || !(lv > 1e-12)) return t;
  const double theta = geom::normalize_angle(geom::normalize_angle(std::atan2(v.y, v.x)) -
                                             geom::normalize_angle(std::atan2(u.y, u.x)));
  const double k = scale ? lv / lu : 1.0;
  const double cs = k * std::cos(theta), sn = k * std::sin(theta);
  return geom::Affine2{cs, sn, -sn, cs, d1.x - (cs * s1.x - sn * s1.y), d1.y - (sn * s1.x + cs * s1.y)};
}

HandlerResult align_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto s1 = require_point_arg(args, "s1", "align");
  if (!s1) return std::unexpected(s1.error());
  auto d1 = require_point_arg(args, "d1", "align");
  if (!d1) return std::unexpected(d1.error());
  std::vector<Vec2> points{*s1, *d1};
  std::optional<Vec2> s2 = arg_point(args, "s2"), d2 = arg_point(args, "d2");
  if (s2 && d2) points.insert(points.end(), {*s2, *d2});
  auto moved = align_objects(session, *handles, points, arg_bool(args, "scale", false));
  if (!moved) return std::unexpected(moved.error());
  Json out = Json::array();
  for (doc::Handle h : *moved) out.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(out)}};
}

std::expected<CommandPtr, CommandError> align_command_factory(Session&) { return std::make_unique<AlignCommand>(); }

}  // namespace quodra::engine

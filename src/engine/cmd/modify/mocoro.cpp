// MOCORO: the operation parser and core shared by the structured call and the typed
// command, and the typed command with its own undo of each operation.
#include "engine/cmd/modify/mocoro.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/modify/modify_internal.h"
#include "engine/grips/transform_entities.h"
#include "engine/modify/modify_helpers.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using modify_detail::kDegree;
using modify_detail::kPreviewLimit;

constexpr std::size_t kMaxOps = 10000;
constexpr std::size_t kMaxUndo = 1000;

CommandError op_error(std::size_t index, std::string_view message) {
  return invalid_params("mocoro", fmt::format("`ops[{}]`: {}", index, message));
}

geom::Affine2 op_transform(const MocoroOp& op, geom::Vec2 b) {
  if (const auto* m = std::get_if<MocoroOp::Move>(&op.v)) return geom::Affine2::translation(m->to.x - b.x, m->to.y - b.y);
  if (const auto* c = std::get_if<MocoroOp::Copy>(&op.v)) return geom::Affine2::translation(c->to.x - b.x, c->to.y - b.y);
  if (const auto* r = std::get_if<MocoroOp::Rotate>(&op.v)) return geom::rotation_about_point(b, r->angle);
  if (const auto* s = std::get_if<MocoroOp::Scale>(&op.v))
    return geom::Affine2{s->factor, 0, 0, s->factor, b.x - s->factor * b.x, b.y - s->factor * b.y};
  return geom::Affine2::identity();
}

}  // namespace

std::expected<MocoroOp, CommandError> parse_mocoro_op(std::size_t index, const Json& e) {
  if (!e.is_object() || e.size() != 1)
    return std::unexpected(op_error(index, "one of {move|copy|base: [x,y]} | {rotate: degrees} | {scale: factor}"));
  const std::string& key = e.begin().key();
  const Json& value = e.begin().value();
  if (key == "move" || key == "copy" || key == "base") {
    std::optional<geom::Vec2> p = json_point2(value);
    if (!p) return std::unexpected(op_error(index, "a point [x, y] is required"));
    if (key == "move") return MocoroOp{MocoroOp::Move{*p}};
    if (key == "copy") return MocoroOp{MocoroOp::Copy{*p}};
    return MocoroOp{MocoroOp::Base{*p}};
  }
  if (key == "scale") {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || !(value.get<double>() > 1e-12))
      return std::unexpected(op_error(index, "`scale` is a factor above zero"));
    return MocoroOp{MocoroOp::Scale{value.get<double>()}};
  }
  if (key == "rotate") {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return std::unexpected(op_error(index, "`rotate` is an angle in degrees"));
    return MocoroOp{MocoroOp::Rotate{value.get<double>() * kDegree}};
  }
  return std::unexpected(op_error(index, "unknown option (move, copy, rotate, scale, base)"));
}

std::expected<std::vector<doc::Handle>, CommandError> apply_mocoro_op(Session& session,
                                                                     const std::vector<doc::Handle>& handles,
                                                                     geom::Vec2& base, const MocoroOp& op) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  if (const auto* b = std::get_if<MocoroOp::Base>(&op.v)) {
    base = b->point;
    return std::vector<doc::Handle>{};
  }
  const doc::Drawing& d = *doc->drawing;
  std::size_t found = 0, locked = 0;
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = stored_entity_in_spaces(d, h); e && *e) {
      ++found;
      const doc::Layer* layer = doc::layer_by_name(d, (*e)->common.layer);
      if (layer && layer->locked) ++locked;
    }
  const geom::Affine2 t = op_transform(op, base);
  if (std::holds_alternative<MocoroOp::Copy>(op.v)) {
    if (found == 0) return std::vector<doc::Handle>{};
    return copy_entities_transformed(session, handles, t, true);
  }
  echo_locked_objects(session, locked);
  if (locked < found) {
    if (auto r = copy_entities_transformed(session, handles, t, false); !r) return std::unexpected(r.error());
    if (const auto* m = std::get_if<MocoroOp::Move>(&op.v)) base = m->to;
  }
  return std::vector<doc::Handle>{};
}

HandlerResult mocoro_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = require_point_arg(args, "base", "mocoro");
  if (!base) return std::unexpected(base.error());
  const Json* ops = args.is_object() && args.contains("ops") && args.at("ops").is_array() ? &args.at("ops") : nullptr;
  if (!ops) return std::unexpected(invalid_params_str("mocoro", "`ops` (array) is required"));
  if (ops->size() > kMaxOps) return std::unexpected(invalid_params("mocoro", fmt::format("at most {} `ops`", kMaxOps)));
  std::vector<MocoroOp> parsed;
  parsed.reserve(ops->size());
  for (std::size_t i = 0; i < ops->size(); ++i) {
    auto op = parse_mocoro_op(i, (*ops)[i]);
    if (!op) return std::unexpected(op.error());
    parsed.push_back(*op);
  }
  Json made = Json::array();
  geom::Vec2 running = *base;
  for (const MocoroOp& op : parsed) {
    auto r = apply_mocoro_op(session, *handles, running, op);
    if (!r) return std::unexpected(r.error());
    for (doc::Handle h : *r) made.push_back(doc::handle_hex(h));
  }
  return Json{{"handles", std::move(made)}};
}

namespace {

class MocoroCommand final : public InteractiveCommand {
 public:
  enum class State : std::uint8_t { Selecting, BasePoint, Menu, Move, Copy, Rotate, Scale, Base };

  std::string_view name() const override { return "MOCORO"; }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      state_ = State::BasePoint;
    }
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    auto banded = [&](Prompt p) {
      p.base_point = base_;
      return p;
    };
    switch (state_) {
      case State::Selecting: return object_selection_prompt(selection_);
      case State::BasePoint: return new_prompt("Specify base point", true, false, false, false, true);
      case State::Menu: {
        Prompt p = prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                        {"Move", "Copy", "Rotate", "Scale", "Base", "Undo", "eXit"});
        return prompt_with_default(std::move(p), "eXit");
      }
      case State::Move:
      case State::Copy: return banded(new_prompt("Specify second point", true, false, false, false, true));
      case State::Rotate: return banded(new_prompt("Specify rotation angle", true, true, true, false, true));
      case State::Scale: return banded(new_prompt("Specify scale factor", true, true, true, false, true));
      case State::Base: return banded(new_prompt("Specify base point", true, false, false, false, true));
    }
    return new_prompt("", true, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    switch (state_) {
      case State::Selecting: {
        SelectionStep step = select_objects_step(selection_, session, in);
        if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
          handles_ = done->handles;
          state_ = State::BasePoint;
        }
        if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
        return Step::Continue;
      }
      case State::BasePoint:
        if (point) {
          base_ = {point->x, point->y};
          state_ = State::Menu;
        }
        return enter ? leave(session) : StepResult(Step::Continue);
      case State::Menu: return menu_input(session, in);
      default: break;
    }
    if (enter) {
      state_ = State::Menu;
      return Step::Continue;
    }
    if (point) {
      const geom::Vec2 p{point->x, point->y};
      switch (state_) {
        case State::Move: return apply(session, MocoroOp{MocoroOp::Move{p}});
        case State::Copy: return apply(session, MocoroOp{MocoroOp::Copy{p}});
        case State::Base: return apply(session, MocoroOp{MocoroOp::Base{p}});
        case State::Rotate:
          return apply(session, MocoroOp{MocoroOp::Rotate{geom::normalize_angle(std::atan2(p.y - base_.y, p.x - base_.x))}});
        case State::Scale: {
          const double f = geom::length(p - base_);
          if (!std::isfinite(f) || !(f > 1e-12)) return std::unexpected(requires_positive_number_error());
          return apply(session, MocoroOp{MocoroOp::Scale{f}});
        }
        default: break;
      }
    }
    if (text && state_ == State::Rotate) {
      const AngleSettings angles = current_angle_settings(session);
      std::optional<AngleReading> a = parse_angle(text->text, angles.aunits);
      if (!a || !std::isfinite(a->radians)) return std::unexpected(requires_angle_or_point_error());
      return apply(session, MocoroOp{MocoroOp::Rotate{angles.clockwise ? -a->radians : a->radians}});
    }
    if (text && state_ == State::Scale) {
      std::optional<double> f = parse_distance(text->text);
      if (!f || !std::isfinite(*f) || !(*f > 1e-12)) return std::unexpected(requires_positive_number_error());
      return apply(session, MocoroOp{MocoroOp::Scale{*f}});
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    std::vector<doc::EntityKind> out;
    std::optional<geom::Affine2> t = transform_at(c);
    const DocumentSlot* doc = session.current_document();
    if (!t || !doc || !doc->drawing) return out;
    out = transformed_geometries(*doc->drawing, std::span(handles_).first(std::min(handles_.size(), kPreviewLimit)), *t);
    out.push_back(doc::Line{{base_.x, base_.y, 0}, {c.x, c.y, 0}});
    return out;
  }

  std::optional<DragTransform> drag_transform(Session& session) override {
    const geom::Vec2 c = session.cursor_point;
    std::optional<geom::Affine2> t = transform_at(c);
    if (!t) return std::nullopt;
    return DragTransform{*t, {doc::Line{{base_.x, base_.y, 0}, {c.x, c.y, 0}}}, handles_, nullptr, 0};
  }

 private:
  struct UndoRecord {
    DrawingPtr drawing;
    geom::Vec2 base;
  };

  StepResult leave(Session& session) {
    set_selection(session, {});
    return Step::Done;
  }

  StepResult menu_input(Session& session, const CommandInput& in) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return leave(session);
    const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
    if (!k) return std::unexpected(CommandError::message("Invalid option keyword."));
    if (k->text == "Move") state_ = State::Move;
    else if (k->text == "Copy") state_ = State::Copy;
    else if (k->text == "Rotate") state_ = State::Rotate;
    else if (k->text == "Scale") state_ = State::Scale;
    else if (k->text == "Base") state_ = State::Base;
    else if (k->text == "Undo") undo(session);
    else return leave(session);
    return Step::Continue;
  }

  StepResult apply(Session& session, const MocoroOp& op) {
    const DocumentSlot* doc = session.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    const DrawingPtr before = doc->drawing;
    const geom::Vec2 old_base = base_;
    auto r = apply_mocoro_op(session, handles_, base_, op);
    if (!r) return std::unexpected(r.error());
    if (session.current_document()->drawing != before || !(base_ == old_base)) {
      if (undo_.size() >= kMaxUndo) undo_.pop_front();
      undo_.push_back(UndoRecord{before, old_base});
    }
    state_ = State::Menu;
    return Step::Continue;
  }

  // Puts back the drawing before the last operation; header variables set meanwhile stay.
  void undo(Session& session) {
    if (undo_.empty()) {
      session_echo(session, "Nothing to undo.");
      return;
    }
    UndoRecord last = std::move(undo_.back());
    undo_.pop_back();
    DocumentSlot* doc = session.current_document();
    if (!doc) return;
    DrawingPtr restored = last.drawing;
    if (doc->drawing && restored->header != doc->drawing->header)
      doc::drawing_make_mut(restored).header = doc->drawing->header;
    doc->drawing = std::move(restored);
    base_ = last.base;
  }

  std::optional<geom::Affine2> transform_at(geom::Vec2 c) const {
    switch (state_) {
      case State::Move:
      case State::Copy: return geom::Affine2::translation(c.x - base_.x, c.y - base_.y);
      case State::Rotate: return geom::rotation_about_point(base_, geom::normalize_angle(std::atan2(c.y - base_.y, c.x - base_.x)));
      case State::Scale: {
        const double f = std::hypot(base_.x - c.x, base_.y - c.y);
        if (!std::isfinite(f) || !(f > 1e-12)) return std::nullopt;
        return geom::Affine2{f, 0, 0, f, base_.x - f * base_.x, base_.y - f * base_.y};
      }
      default: return std::nullopt;
    }
  }

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  std::deque<UndoRecord> undo_;
  geom::Vec2 base_;
  State state_ = State::Selecting;
};

}  // namespace

std::expected<CommandPtr, CommandError> mocoro_command_factory(Session&) { return std::make_unique<MocoroCommand>(); }

}  // namespace quodra::engine

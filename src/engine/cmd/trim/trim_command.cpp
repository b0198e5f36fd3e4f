#include "engine/cmd/trim/trim_command.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/trim/trim_calls.h"
#include "engine/cmd/trim/trim_entry.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/edges/cut_edges.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/session/tool_errors.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

enum class State { Pick, EdgeSelection, FencePoints, CrossingWindow, ModeOption, ProjectionOption, EdgeOption, EraseSelection };

struct TrimUndoStep {
  DrawingPtr drawing;
  std::optional<std::vector<doc::Handle>> edges;
};

// The edges met by the object under the cursor, with what they were gathered for.
struct PreviewEdges {
  DrawingPtr drawing;
  bool extend = false;
  bool edge_mode = false;
  std::uint8_t projmode = 0;
  std::optional<std::string> layout;
  doc::Handle handle;
  std::optional<std::vector<doc::Handle>> edges;
  EdgeSegments segments;

  bool same_key(const PreviewEdges& o) const {
    return drawing == o.drawing && extend == o.extend && edge_mode == o.edge_mode && projmode == o.projmode &&
           layout == o.layout && handle == o.handle && edges == o.edges;
  }
};

// Edge pieces times the points of the hovered object beyond which no preview is drawn.
constexpr double kPreviewWorkLimit = 4000000.0;

std::vector<doc::Handle> objects_of(const CommandInput& in) {
  if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) return h->handles;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return {p->pick.handle};
  return {};
}

std::optional<Vec2> point_of(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return Vec2{p->x, p->y};
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return p->pick.point;
  return std::nullopt;
}

std::optional<std::string> word_of(const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

void add_unique(std::vector<doc::Handle>& list, const std::vector<doc::Handle>& more) {
  for (doc::Handle h : more)
    if (std::ranges::find(list, h) == list.end()) list.push_back(h);
}

class TrimExtendCommand final : public InteractiveCommand {
 public:
  explicit TrimExtendCommand(bool extend) : extend_(extend) {}

  std::string_view name() const override { return extend_ ? "EXTEND" : "TRIM"; }

  StepResult start(Session& session) override {
    std::vector<doc::Handle> pre;
    if (session.settings.pickfirst && session.current_document()) pre = selection_handles(session);
    set_selection(session, {});
    static constexpr const char* kProjection[] = {"None", "UCS", "View"};
    session_echo_string(session, fmt::format("Current settings: Projection={}, Edge={}, Mode={}",
                                             kProjection[std::min<int>(session.settings.projmode, 2)],
                                             session.settings.edgemode ? "Extend" : "None", quick(session) ? "Quick" : "Standard"));
    if (!quick(session)) {
      if (!pre.empty())
        edges_ = pre;
      else
        begin_edge_selection(session);
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    switch (state_) {
      case State::Pick: {
        Prompt p = new_prompt(extend_ ? "Select object to extend or shift-select to trim"
                                      : "Select object to trim or shift-select to extend",
                              true, false, false, false, true);
        p.accepts_pick = true;
        p.accepts_path = quick(session);
        std::vector<std::string> k{extend_ ? "Boundary edges" : "cuTting edges", "Fence", "Crossing", "mOde", "Project"};
        if (!quick(session)) k.push_back("Edge");
        if (!extend_) k.push_back("eRase");
        k.push_back("Undo");
        return prompt_with_keywords(p, k);
      }
      case State::EdgeSelection:
        return prompt_with_default(new_prompt("Select objects or", false, false, false, true, true), "select all");
      case State::FencePoints:
        if (fence_.empty()) return new_prompt("Specify first fence point", true, false, false, false, true);
        {
          Prompt p = prompt_with_keywords(new_prompt("Specify next fence point", true, false, false, false, true), {"Undo"});
          p.base_point = fence_.back();
          return p;
        }
      case State::CrossingWindow:
        if (!corner_) return new_prompt("Specify first corner", true, false, false, false, true);
        {
          Prompt p = new_prompt("Specify opposite corner", true, false, false, false, true);
          p.base_point = corner_;
          p.rectangle = true;
          return p;
        }
      case State::ModeOption:
        return prompt_with_default(
            prompt_with_keywords(new_prompt(extend_ ? "Enter an extend mode option" : "Enter a trim mode option", false,
                                            false, true, false, true),
                                 {"Quick", "Standard"}),
            quick(session) ? "Quick" : "Standard");
      case State::ProjectionOption: {
        static constexpr const char* kNames[] = {"None", "Ucs", "View"};
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Enter a projection option", false, false, true, false, true),
                                 {"None", "Ucs", "View"}),
            kNames[std::min<int>(session.settings.projmode, 2)]);
      }
      case State::EdgeOption:
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Enter an implied edge extension mode", false, false, true, false, true),
                                 {"Extend", "No extend"}),
            session.settings.edgemode ? "Extend" : "No extend");
      case State::EraseSelection:
        return prompt_with_default(new_prompt("Select objects to erase or", false, false, false, true, true), "exit");
    }
    return new_prompt("", false, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    switch (state_) {
      case State::Pick: return pick_input(session, in, enter);
      case State::EdgeSelection:
        if (enter) {
          set_selection(session, {});
          edges_ = chosen_.empty() ? std::nullopt : std::optional(chosen_);
          state_ = State::Pick;
        } else if (auto objs = objects_of(in); !objs.empty()) {
          add_unique(chosen_, objs);
          set_selection(session, chosen_);
        }
        return Step::Continue;
      case State::FencePoints:
        if (auto p = point_of(in)) {
          fence_.push_back(*p);
        } else if (word_of(in) == "Undo") {
          if (!fence_.empty()) fence_.pop_back();
        } else if (enter) {
          state_ = State::Pick;
          if (fence_.size() >= 2) run_batch(session, [&](const TrimEdges& e) {
              return trim_extend_by_fence(session, fence_, extend_, e, quick(session));
            });
          fence_.clear();
        }
        return Step::Continue;
      case State::CrossingWindow:
        if (auto p = point_of(in)) {
          if (!corner_) {
            corner_ = *p;
            return Step::Continue;
          }
          state_ = State::Pick;
          const Vec2 c0 = *corner_;
          corner_.reset();
          const DocumentSlot* slot = session.current_document();
          double twist = slot ? current_view_twist(*slot) : 0.0;
          if (!std::isfinite(twist)) twist = 0;
          run_batch(session, [&](const TrimEdges& e) {
            return trim_extend_by_crossing(session, c0, *p, twist, extend_, e, quick(session));
          });
        } else if (enter) {
          corner_.reset();
          state_ = State::Pick;
        }
        return Step::Continue;
      case State::ModeOption:
      case State::ProjectionOption:
      case State::EdgeOption: return option_input(session, in, enter);
      case State::EraseSelection:
        if (enter) return erase_chosen(session);
        if (auto objs = objects_of(in); !objs.empty()) {
          add_unique(chosen_, objs);
          set_selection(session, chosen_);
        }
        return Step::Continue;
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, Vec2 cursor) override {
    if (state_ == State::FencePoints && !fence_.empty()) {
      std::vector<Vec2> path = fence_;
      path.push_back(cursor);
      return lines_between_points(path);
    }
    if (state_ == State::CrossingWindow && corner_) {
      const DocumentSlot* slot = session.current_document();
      double t = slot ? current_view_twist(*slot) : 0.0;
      if (!std::isfinite(t)) t = 0;
      const Vec2 p0 = *corner_, u{std::cos(t), -std::sin(t)}, v{std::sin(t), std::cos(t)};
      doc::LwPolyline box;
      box.closed = true;
      for (Vec2 q : {p0, p0 + u * geom::dot(cursor - p0, u), cursor, p0 + v * geom::dot(cursor - p0, v)})
        box.vertices.push_back({q, 0.0, 0.0, 0.0});
      return {box};
    }
    if (state_ == State::Pick && picks_extend(session)) return trim_preview_geometry(session, cursor, true);
    return {};
  }

  std::vector<doc::EntityKind> hover_preview(Session& session) override {
    if (state_ != State::Pick || picks_extend(session)) return {};
    return trim_preview_geometry(session, session.cursor_point, false);
  }

  std::vector<doc::Handle> highlighted(Session&) override {
    if (!edges_ || state_ == State::EdgeSelection || state_ == State::EraseSelection) return {};
    return *edges_;
  }

 private:
  static bool quick(const Session& s) { return s.settings.trimextendmode; }
  // Shift held at a pick or a freehand drag runs the other operation; fences and
  // crossing windows keep the command's own.
  bool picks_extend(const Session& s) const { return extend_ != s.shift_held; }

  // What a pick at the cursor would add (extend) or take away (trim), drawn half a
  // pixel fine; nothing over objects that cannot be edited. The edges met by the object
  // under the cursor are kept while the cursor rests on it, and an object whose pick
  // would cost too much against them shows nothing, so that moving the mouse stays fast.
  std::vector<doc::EntityKind> trim_preview_geometry(Session& session, Vec2 cursor, bool extend) {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return {};
    const std::optional<doc::Handle> h = pick_object_at_point(session, cursor.x, cursor.y);
    if (!h || entity_is_locked(session, *h)) return {};
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *h);
    if (!e) return {};
    const doc::EntityKind original = (*e)->kind;
    const doc::Drawing& d = *slot->drawing;
    const double tol = current_view(*slot).height / std::max(session.canvas_height, 1.0) * 0.5;
    const TrimEdges edges = edge_set(session);
    PreviewEdges key{slot->drawing, extend, edges.extend_edges, session.settings.projmode, current_space(session), *h,
                     edges.edges, {}};
    if (!preview_edges_ || !preview_edges_->same_key(key)) {
      auto segments = gather_cut_edges(session, edges, **e, extend);
      // No edge to cut or reach: the pick has nothing to be measured against.
      if (!segments || segments->empty()) return {};
      key.segments = std::move(*segments);
      preview_edges_ = std::move(key);
    }
    const EdgeSegments& segments = preview_edges_->segments;
    std::size_t points = 0;
    for (const auto& chain : pick::entity_to_polylines(d, **e, tol, false)) points += chain.size();
    const bool curved = original.is<doc::Ellipse>() || original.is<doc::Spline>();
    points = std::max<std::size_t>(points, curved ? 720 : 1);
    if (static_cast<double>(segments.size()) * static_cast<double>(points) > kPreviewWorkLimit) return {};
    if (extend) {
      auto grown = extend_geometry_at_pick(original, segments, cursor);
      if (!grown) return {};
      return uncovered_outline(d, *grown, {original}, tol);
    }
    auto kept = trim_geometry_at_pick(original, segments, cursor);
    if (!kept) {
      if (!quick(session) || !is_no_intersection_error(kept.error())) return {};
      kept = TrimPieces{};
    }
    return uncovered_outline(d, original, *kept, tol);
  }

  TrimEdges edge_set(const Session& session) const {
    return TrimEdges{quick(session) ? std::nullopt : edges_, !quick(session) && session.settings.edgemode};
  }

  void begin_edge_selection(Session& session) {
    session_echo(session, extend_ ? "Select boundary edges ..." : "Select cutting edges ...");
    set_selection(session, {});
    chosen_.clear();
    state_ = State::EdgeSelection;
  }

  void push_undo_if_changed(Session& session, const DrawingPtr& before, std::optional<std::vector<doc::Handle>> edges) {
    const DocumentSlot* slot = session.current_document();
    if (slot && slot->drawing != before) undo_.push_back({before, std::move(edges)});
  }

  template <class Run>
  void run_batch(Session& session, Run run) {
    const DocumentSlot* slot = session.current_document();
    const DrawingPtr before = slot ? slot->drawing : nullptr;
    const auto saved = edges_;
    auto r = run(edge_set(session));
    if (r) {
      if (r->second) edges_ = r->second;
    } else {
      echo_refused_input(session, r.error().text());
    }
    push_undo_if_changed(session, before, saved);
  }

  StepResult pick_input(Session& session, const CommandInput& in, bool enter) {
    if (enter) return Step::Done;
    if (const auto* path = std::get_if<CommandInput::Points>(&in.v)) {
      if (quick(session) && path->points.size() >= 2) run_batch(session, [&](const TrimEdges& e) {
          return trim_extend_by_fence(session, path->points, picks_extend(session), e, true);
        });
      return Step::Continue;
    }
    if (auto p = point_of(in)) {
      std::optional<doc::Handle> target;
      if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) {
        target = pk->pick.handle;
      } else {
        const SessionPick found = pick_entity_at_point(session, p->x, p->y);
        if (found.no_document) return std::unexpected(CommandError::no_active_document());
        target = found.handle;
      }
      if (!target) {
        corner_ = *p;
        state_ = State::CrossingWindow;
        return Step::Continue;
      }
      if (auto r = trim_extend_pick(session, *target, *p); !r) echo_refused_input(session, r.error().text());
      return Step::Continue;
    }
    const std::optional<std::string> w = word_of(in);
    if (!w) return Step::Continue;
    const std::optional<std::string> k = match_prompt_keyword(prompt(session), *w);
    if (k == "cuTting edges" || k == "Boundary edges") begin_edge_selection(session);
    else if (k == "Fence") fence_.clear(), state_ = State::FencePoints;
    else if (k == "Crossing") corner_.reset(), state_ = State::CrossingWindow;
    else if (k == "mOde") state_ = State::ModeOption;
    else if (k == "Project") state_ = State::ProjectionOption;
    else if (k == "Edge") state_ = State::EdgeOption;
    else if (k == "eRase") {
      set_selection(session, {});
      chosen_.clear();
      state_ = State::EraseSelection;
    } else if (k == "Undo") {
      return undo(session);
    } else if (!k) {
      return std::unexpected(invalid_option_keyword_error());
    }
    return Step::Continue;
  }

  // One pick: a trimmed edge keeps cutting through its pieces. Returns the handles the
  // trim left (the object itself, or its pieces).
  std::expected<std::vector<doc::Handle>, CommandError> trim_extend_pick(Session& session, doc::Handle target,
                                                                          Vec2 p) {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const DrawingPtr before = slot->drawing;
    const auto saved = edges_;
    auto r = trim_or_extend_object(session, target, p, picks_extend(session), edge_set(session), quick(session));
    if (r && edges_ && std::ranges::find(*edges_, target) != edges_->end()) {
      std::erase(*edges_, target);
      add_unique(*edges_, *r);
    }
    push_undo_if_changed(session, before, saved);
    return r;
  }

  StepResult undo(Session& session) {
    if (undo_.empty()) {
      session_echo(session, "Nothing to undo.");
      return Step::Continue;
    }
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    TrimUndoStep last = std::move(undo_.back());
    undo_.pop_back();
    DrawingPtr restored = last.drawing;
    if (restored && restored->header != slot->drawing->header)
      doc::drawing_make_mut(restored).header = slot->drawing->header;
    slot->drawing = restored;
    if (last.edges && edges_) edges_ = last.edges;
    return Step::Continue;
  }

  StepResult option_input(Session& session, const CommandInput& in, bool enter) {
    std::string w = enter ? "" : base::ascii_to_lower(base::trim_ascii(word_of(in).value_or("")));
    if (!enter && !word_of(in)) return Step::Continue;
    const State was = state_;
    if (was == State::ModeOption) {
      char c = w.empty() ? (quick(session) ? 'q' : 's') : w[0];
      if (c != 'q' && c != 's') return std::unexpected(invalid_option_keyword_error());
      session.settings.trimextendmode = c == 'q';
      if (c == 's') {
        begin_edge_selection(session);
      } else {
        edges_.reset();
        state_ = State::Pick;
      }
      return Step::Continue;
    }
    if (w.empty()) {
      state_ = State::Pick;
      return Step::Continue;
    }
    if (was == State::ProjectionOption) {
      const std::string_view letters = "nuv";
      const auto at = letters.find(w[0]);
      if (at == std::string_view::npos) return std::unexpected(invalid_option_keyword_error());
      session.settings.projmode = static_cast<std::uint8_t>(at);
    } else {
      if (w[0] != 'e' && w[0] != 'n') return std::unexpected(invalid_option_keyword_error());
      session.settings.edgemode = w[0] == 'e';
    }
    state_ = State::Pick;
    return Step::Continue;
  }

  StepResult erase_chosen(Session& session) {
    set_selection(session, {});
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const DrawingPtr before = slot->drawing;
    bool removed = false;
    for (doc::Handle h : chosen_) {
      const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
      if (!e) continue;
      if (const doc::Layer* l = doc::layer_by_name(*slot->drawing, (*e)->common.layer); l && l->locked) continue;
      doc::remove_entity_by_handle(doc::drawing_make_mut(slot->drawing), h);
      removed = true;
    }
    if (removed) undo_.push_back({before, edges_});
    chosen_.clear();
    state_ = State::Pick;
    return Step::Continue;
  }

  bool extend_;
  State state_ = State::Pick;
  std::optional<std::vector<doc::Handle>> edges_;
  std::vector<doc::Handle> chosen_;
  std::vector<Vec2> fence_;
  std::optional<Vec2> corner_;
  std::vector<TrimUndoStep> undo_;
  std::optional<PreviewEdges> preview_edges_;
};

}  // namespace

std::expected<CommandPtr, CommandError> trim_command_factory(Session&) {
  return CommandPtr(std::make_unique<TrimExtendCommand>(false));
}
std::expected<CommandPtr, CommandError> extend_command_factory(Session&) {
  return CommandPtr(std::make_unique<TrimExtendCommand>(true));
}

}  // namespace quodra::engine

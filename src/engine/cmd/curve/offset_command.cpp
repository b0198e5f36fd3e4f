// The OFFSET command: settles the distance, then repeats object pick and side pick.
#include "engine/cmd/curve/offset_command.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/curve/offset_engine.h"
#include "engine/curves/offset_helpers.h"
#include "engine/pick/picking.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

CommandError positive_distance_error() { return CommandError::message("Requires a positive distance."); }

// Null without a document or drawing, or for an unknown handle. The pointer leads into the current
// drawing, so it must not be kept across a change to it; the command stores handles and looks them
// up again.
const doc::Entity* find_entity(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
  return e && *e ? e->get() : nullptr;
}

// OFFSETDIST as the distance prompt reads it; −1 when it cannot be read.
double offset_dist(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return -1;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "OFFSETDIST");
  // A point value is turned away before the conversion to a number.
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return -1;
  std::optional<double> r = doc::header_value_as_real(*v);
  return r && std::isfinite(*r) ? *r : -1;
}

bool layer_current_flag(const Session& session) { return offset_option_flags(session).second; }

// stage_ 0 asks about erasing, 1 about the layer, and 2 is the normal flow, which first settles a
// distance or through mode and then alternates between object and side. The distance holds for the
// rest of the command. The selection is kept equal to source_, so the object being offset is the
// one shown as selected.
class OffsetCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "OFFSET"; }

  StepResult start(Session& session) override {
    const DocumentSlot* slot = session.current_document();
    // A single selected object that can be offset is taken as the source when pickfirst is on, and
    // the command then goes from the distance straight to the side. In other cases the selection
    // is dropped and an object is asked for.
    if (slot && slot->selection.size() == 1 && session.settings.pickfirst) {
      const doc::Entity* e = find_entity(session, slot->selection.front());
      if (e && offsettable_kind(e->kind)) source_ = e->handle;
    }
    set_selection(session, source_ ? std::vector<doc::Handle>{*source_} : std::vector<doc::Handle>{});
    session_echo_string(session, fmt::format("Current settings: Erase source={}  Layer={}  OFFSETGAPTYPE={}",
                                             session.settings.offseterase ? "Yes" : "No",
                                             layer_current_flag(session) ? "Current" : "Source",
                                             session.settings.offsetgaptype));
    return Step::Continue;
  }

  // The tests run in the order input uses, so the question shown is the one the next input
  // answers.
  Prompt prompt(Session& session) override {
    if (stage_ == 0)
      return prompt_with_default(prompt_with_keywords(new_prompt("Erase source object after offsetting?", false, false,
                                                                 true, false, true),
                                                      {"Yes", "No"}),
                                 session.settings.offseterase ? "Yes" : "No");
    if (stage_ == 1)
      return prompt_with_default(prompt_with_keywords(new_prompt("Enter layer option for offset objects", false, false,
                                                                 true, false, true),
                                                      {"Current", "Source"}),
                                 layer_current_flag(session) ? "Current" : "Source");
    if (distance_stage()) {
      if (first_) {
        Prompt p = new_prompt("Specify second point", true, false, false, false, false);
        p.base_point = first_;
        return p;
      }
      // A negative value stands for Through, as when the Through option stores −1; a distance of
      // 2.5 is offered as 2.5000.
      const double d = offset_dist(session);
      Prompt p = prompt_with_keywords(new_prompt("Specify offset distance", true, true, true, false, true),
                                      {"Through", "Erase", "Layer"});
      return prompt_with_default(std::move(p), d < 0 ? std::string("Through") : fmt::format("{:.4f}", d));
    }
    if (!source_)
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Select object to offset", true, false, false, false, true), {"Exit", "Undo"}),
          "Exit");
    // Multiple is offered only while it is off; once it is on, the default for Enter becomes the
    // next object.
    Prompt p = new_prompt(through_ ? "Specify through point" : "Specify point on side to offset", true, false, false,
                          false, true);
    if (multiple_) return prompt_with_default(prompt_with_keywords(std::move(p), {"Exit", "Undo"}), "next object");
    return prompt_with_default(prompt_with_keywords(std::move(p), {"Exit", "Multiple", "Undo"}), "Exit");
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // The questions are opened from the distance prompt while no distance is set, so stage_ has to
    // be tested before distance_stage.
    if (stage_ != 2) return question_input(session, in);
    if (distance_stage()) return distance_input(session, in);
    return pick_input(session, in);
  }

  std::vector<doc::EntityKind> preview(Session& session, Vec2 c) override {
    // While a distance is being measured by two points, the preview is a line from the first one
    // to the cursor.
    if (first_) {
      if (!geom::is_finite(c)) return {};
      return {doc::Line{{first_->x, first_->y, 0}, {c.x, c.y, 0}}};
    }
    if (!source_) return {};
    const doc::Entity* e = find_entity(session, *source_);
    if (!e) return {};
    std::optional<double> d = distance_;
    // In through mode, or before a distance is settled, the cursor sets the distance, so the
    // preview passes through it. A cursor on the object itself gives no copy to show.
    if (through_ || !d) {
      d = through_point_distance(e->kind, c);
      if (!d || through_point_on_object(*d, c)) return {};
    }
    // With a fixed distance, the signed value stays the same while the cursor remains on one side,
    // so the cached copies serve until it crosses over. In through mode the value follows the
    // cursor, and the copies are worked out anew when it changes.
    if (e->kind.is<doc::Spline>() || e->kind.is<doc::Ellipse>()) {
      std::optional<double> signed_d = offset_signed_distance(e->kind, *d, c);
      if (!signed_d) return {};
      // The geometry is compared as well as the handle, because an object can be changed and keep
      // its handle.
      if (cache_ && cache_->handle == *source_ && cache_->signed_distance == *signed_d &&
          doc::entity_geometry_eq(cache_->geometry, e->kind))
        return cache_->copies;
      // The gap type is fixed at 0 here, so it need not be part of what the cache is checked
      // against.
      std::vector<doc::EntityKind> copies = offset_geometries(e->kind, *d, c, 0);
      cache_ = PreviewCache{e->kind, *source_, *signed_d, copies};
      return copies;
    }
    return offset_geometries(e->kind, *d, c, offset_gap_type(session));
  }

 private:
  // The drawing as it was before one offset, with the object that was offset, so that undo can
  // make it the source again in Multiple.
  struct UndoRecord {
    DrawingPtr drawing;
    doc::Handle source;
  };
  // The last spline or ellipse preview: fitting a spline costs too much for every move.
  struct PreviewCache {
    doc::EntityKind geometry;
    doc::Handle handle;
    double signed_distance;
    std::vector<doc::EntityKind> copies;
  };

  // Nothing in the class clears distance_ or through_ once set, so this stage is passed once and
  // does not come back.
  bool distance_stage() const { return !distance_ && !through_; }

  // Takes a keyword, typed text or Enter; other input is ignored and the question stays. A wrong
  // answer returns before stage_ changes, so the same question is asked again.
  StepResult question_input(Session& session, const CommandInput& in) {
    std::string answer;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) answer = k->text;
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) answer = t->text;
    else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;
    // Enter keeps the present setting.
    if (answer.empty()) {
      stage_ = 2;
      return Step::Continue;
    }
    // Only the first letter counts, in either case, so Y and yes are the same answer. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(answer.front())));
    if (stage_ == 0) {
      if (c != 'y' && c != 'n') return std::unexpected(CommandError::message("Invalid option keyword."));
      session.settings.offseterase = c == 'y';
    } else {
      if (c != 'c' && c != 's') return std::unexpected(CommandError::message("Invalid option keyword."));
      DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      // This option is stored in the drawing's header, unlike the erase option, which is a session
      // setting.
      doc::set_drawing_header_var(slot->drawing, "OFFSETLAYER", doc::HeaderValue{std::int64_t{c == 'c' ? 1 : 0}});
    }
    stage_ = 2;
    return Step::Continue;
  }

  std::expected<void, CommandError> set_offset_dist(Session& session, double v) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    doc::set_drawing_header_var(slot->drawing, "OFFSETDIST", doc::HeaderValue{v});
    return {};
  }

  // Used for typed and measured distances alike. The value is stored before distance_ is set, so a
  // failure leaves the command at the distance prompt. Two equal points measure 0 and are refused;
  // first_ stays, and only the second point is asked for again.
  StepResult set_distance(Session& session, double x) {
    if (!std::isfinite(x) || !(x > 0)) return std::unexpected(positive_distance_error());
    if (auto r = set_offset_dist(session, x); !r) return std::unexpected(r.error());
    distance_ = x;
    first_.reset();
    return Step::Continue;
  }

  // A distance comes from two points, typed text or Enter for the stored value. Points (0, 0) and
  // (3, 4) give 5.
  StepResult distance_input(Session& session, const CommandInput& in) {
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      const Vec2 q{p->x, p->y};
      if (!geom::is_finite(q)) return std::unexpected(CommandError::message("Invalid point."));
      if (!first_) {
        first_ = q;
        return Step::Continue;
      }
      return set_distance(session, geom::length(q - *first_));
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Erase") stage_ = 0;
      else if (k->text == "Layer") stage_ = 1;
      else if (k->text == "Through") {
        // Storing −1 makes Through the default the next time the command asks for a distance.
        if (auto r = set_offset_dist(session, -1); !r) return std::unexpected(r.error());
        through_ = true;
        first_.reset();
      }
      return Step::Continue;
    }
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> v = parse_distance(t->text);
      if (!v) return std::unexpected(positive_distance_error());
      return set_distance(session, *v);
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      first_.reset();
      // A missing value reads as −1, so Enter then means through mode. A stored 2 becomes the
      // distance, and the header is not written.
      const double d = doc::header_real_or(slot->drawing->header, "OFFSETDIST", -1);
      if (d > 0) distance_ = d;
      else through_ = true;
    }
    return Step::Continue;
  }

  StepResult finish(Session& session) {
    set_selection(session, {});
    return Step::Done;
  }

  // A refusal is echoed and not returned as an error; source_ stays unset, so the next input is
  // again taken as an object.
  void take_source(Session& session, doc::Handle h) {
    const doc::Entity* e = find_entity(session, h);
    if (!e || !offsettable_kind(e->kind)) {
      echo_refused_input(session, "Cannot offset that object.");
      return;
    }
    source_ = h;
    set_selection(session, {h});
  }

  StepResult pick_input(Session& session, const CommandInput& in) {
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Exit") return finish(session);
      if (k->text == "Undo") return undo(session);
      if (k->text == "Multiple" && source_) multiple_ = true;
      return Step::Continue;
    }
    // In Multiple, Enter ends the series for this object and goes back to picking one; otherwise
    // it ends the command.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      if (source_ && multiple_) {
        multiple_ = false;
        source_.reset();
        set_selection(session, {});
        return Step::Continue;
      }
      return finish(session);
    }
    // A source can come as a list of handles, of which the first is used, as a pick, or as a point
    // that is searched for an object.
    if (!source_) {
      if (const auto* h = std::get_if<CommandInput::Handles>(&in.v); h && !h->handles.empty())
        take_source(session, h->handles.front());
      else if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v))
        take_source(session, pk->pick.handle);
      else if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
        // No document at all is an error; a point that hits nothing is only echoed, and the prompt
        // stays.
        SessionPick pick = pick_entity_at_point(session, p->x, p->y);
        if (pick.no_document) return std::unexpected(CommandError::no_active_document());
        if (!pick.handle) echo_refused_input(session, "*Invalid selection*");
        else take_source(session, *pick.handle);
      }
      return Step::Continue;
    }
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return offset_at(session, {p->x, p->y});
    return Step::Continue;
  }

  StepResult offset_at(Session& session, Vec2 p) {
    // offset_source is given a clone because adding the copies changes the drawing that this
    // pointer leads into.
    const doc::Entity* e = find_entity(session, *source_);
    if (!e) {
      if (!multiple_) source_.reset();  // gone since it was picked
    } else if (auto r = offset_source(session, clone_entity_for_offset(*e), p); !r) {
      return std::unexpected(r.error());
    }
    // The offset may have cleared source_ or moved it to the new copy, so the selection is set
    // again from it.
    set_selection(session, source_ ? std::vector<doc::Handle>{*source_} : std::vector<doc::Handle>{});
    return Step::Continue;
  }

  // One offset of the source towards p; the next source is settled here too.
  std::expected<void, CommandError> offset_source(Session& session, const doc::Entity& e, Vec2 p) {
    const doc::Entity source = e;
    std::optional<doc::Handle> made;
    // Run on each outcome that is not an error. In Multiple the first new copy becomes the source,
    // so a circle of radius 2 offset outward by 1 gives 3, then 4, then 5; a refused offset leaves
    // made empty and the source as it was. Outside Multiple the source is cleared and another
    // object is asked for.
    auto next = [&] {
      if (multiple_) {
        if (made) source_ = made;
      } else {
        source_.reset();
      }
    };
    double d = distance_.value_or(0);
    // The distance is worked out anew for this point and is not stored, so each through point sets
    // its own.
    if (through_) {
      std::optional<double> t = through_point_distance(source.kind, p);
      if (!t) {
        echo_refused_input(session, "Cannot offset that object.");
        next();
        return {};
      }
      if (through_point_on_object(*t, p)) {
        session_echo(session, "The through point is on the object.");
        next();
        return {};
      }
      d = *t;
    }
    const std::vector<doc::EntityKind> copies = offset_geometries(source.kind, d, p, offset_gap_type(session));
    if (copies.empty()) {
      echo_refused_input(session, "Cannot offset that object.");
      next();
      return {};
    }
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // Must be taken before the copies are added, since it is what undo puts back.
    DrawingPtr snapshot = slot->drawing;
    const auto [erase, layer_current] = offset_option_flags(session);
    auto r = add_offset_copies(session, source, copies, layer_current, erase);
    if (!r) return std::unexpected(r.error());
    // Recorded only after the copies are in, so a failed offset leaves no undo step behind.
    undo_.push_back(UndoRecord{std::move(snapshot), source.handle});
    if (!r->empty()) made = r->front();
    next();
    return {};
  }

  // Puts back the drawing before the last offset; the system variables keep their
  // current values.
  StepResult undo(Session& session) {
    // With no offset left to take back, the command goes on with its source unchanged.
    if (undo_.empty()) {
      session_echo(session, "Nothing to undo.");
      return Step::Continue;
    }
    DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    UndoRecord last = std::move(undo_.back());
    undo_.pop_back();
    DrawingPtr restored = last.drawing;
    // The header is carried over only if it differs, so otherwise the saved drawing goes back
    // without being opened for writing.
    if (slot->drawing && restored->header != slot->drawing->header)
      doc::drawing_make_mut(restored).header = slot->drawing->header;
    slot->drawing = std::move(restored);
    // In Multiple the present source may be the copy that has just gone, so the object it was made
    // from takes its place. Outside Multiple an object is asked for again.
    if (multiple_) source_ = last.source;
    else source_.reset();
    set_selection(session, source_ ? std::vector<doc::Handle>{*source_} : std::vector<doc::Handle>{});
    return Step::Continue;
  }

  // Stays empty in through mode, where each point gives its own distance.
  std::optional<double> distance_;
  // Set only between the two points that measure a distance; while it is set, the prompt and the
  // preview work from it.
  std::optional<Vec2> first_;
  std::optional<doc::Handle> source_;
  // Last in, first out, and it lives as long as the command, so Undo here reaches no further back
  // than the command's own offsets.
  std::vector<UndoRecord> undo_;
  std::optional<PreviewCache> cache_;
  bool through_ = false;
  bool multiple_ = false;
  int stage_ = 2;
};

}  // namespace

std::expected<CommandPtr, CommandError> offset_command_factory(Session&) { return std::make_unique<OffsetCommand>(); }

}  // namespace quodra::engine

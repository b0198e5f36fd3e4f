// The interactive TEXTEDIT command.
#include "engine/cmd/text/textedit_command.h"

#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "engine/cmd/text/text_internal.h"
#include "engine/cmd/text/textedit_call.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

using text_detail::fail;

// Runs the command as a small state machine: asking_mode_, attdef_edit_ and current_text_ say
// which question is open, and with none of them set the command waits for an object. prompt and
// input test these in the same order, so a question and its answer stay matched. A picked point
// goes to select_at, which opens either the three attribute questions or the single text question;
// new text can also arrive from the in-place editor through text_input. A finished edit passes
// through edit_done, which stores what undo_last needs and goes back to selection, or finishes in
// Single mode.
constexpr std::size_t kMaxInPlaceBytes = 1000000;

Prompt text_question(std::string_view text, std::string_view shown) {
  Prompt p = new_prompt(text, false, false, true, false, true);
  p.literal_text = true;
  // The 40 characters are for display only. Enter arrives without a text, and the callers then
  // keep the full stored value, so a 60-character prompt is shown cut but kept whole.
  if (!shown.empty()) p.default_keyword = std::string(base::first_chars(shown, 40));
  return p;
}

}  // namespace

// Builds a command that is already past selection: with current_text_ set, the first prompt is the
// text question. The checks select_at would make are therefore made here, including the one for a
// locked layer.
std::expected<TexteditCommand, CommandError> TexteditCommand::on_entity(Session& session, doc::Handle handle,
                                                                        geom::Vec2 point) {
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  if (!e->kind.is<doc::Text>() && !e->kind.is<doc::MText>()) return fail("The object is not a text or mtext.");
  if (entity_is_locked(session, handle)) return std::unexpected(locked_layer_message(1));
  TexteditCommand c;
  c.pick_point_ = point;
  c.handle_ = handle;
  c.current_text_ = editable_text(e->kind).value_or("");
  // Matches the serial a first pick through select_at would get, which counts up from 0.
  c.edit_serial_ = 1;
  c.in_place_ = text_editable_in_place(e->kind);
  c.single_ = true;
  return c;
}

Prompt TexteditCommand::prompt(Session&) {
  if (asking_mode_) {
    Prompt p = prompt_with_keywords(new_prompt("Enter a text edit mode option", false, false, false, false, true),
                                    {"Single", "Multiple"});
    // Shows the mode in force, since Enter at this question leaves single_ as it is.
    p.default_keyword = single_ ? "Single" : "Multiple";
    return p;
  }
  if (attdef_edit_) {
    const doc::AttDef& d = attdef_edit_->definition;
    if (!attdef_edit_->tag_answer) {
      // The three texts may be answered together in a dialog; only the first question
      // carries them, so one asked again shows that its answer was refused.
      Prompt p = text_question("Enter attribute tag name", d.tag);
      p.attributes = AttributeDefinitionRequest{d.tag, d.prompt, d.text.value};
      return p;
    }
    if (!attdef_edit_->prompt_answer) return text_question("Enter attribute prompt", d.prompt);
    return text_question("Enter default attribute value", d.text.value);
  }
  if (!current_text_)
    return prompt_with_keywords(new_prompt("Select an annotation object", true, false, false, false, true),
                                {"Undo", "Mode"});
  Prompt p = text_question("Enter new text", *current_text_);
  // text_question sets no default for an empty text. Here an empty one is set explicitly, so an
  // object whose text is empty still has a default.
  if (current_text_->empty()) p.default_keyword = std::string();
  return p;
}

// Common end of a successful edit. Clearing current_text_ is what closes the edit: handle_ keeps
// its old value, but it is read only while current_text_ is set.
Step TexteditCommand::edit_done(doc::Handle handle, TexteditUndo undo) {
  undo_.emplace_back(handle, std::move(undo));
  current_text_.reset();
  pick_point_.reset();
  in_place_ = false;
  return single_ ? Step::Done : Step::Continue;
}

// Takes back the newest edit still on the stack; repeated calls walk back to the first edit of the
// run.
StepResult TexteditCommand::undo_last(Session& session) {
  if (undo_.empty()) {
    session_echo(session, "Everything has been undone");
    return Step::Continue;
  }
  auto [handle, step] = std::move(undo_.back());
  undo_.pop_back();
  // Only the kind is put back, so properties held outside it, such as the layer, stay as they are
  // now.
  if (auto* g = std::get_if<TexteditUndo::PreviousGeometry>(&step.v)) {
    if (auto r = active_doc_set_entity_geometry(session, handle, std::move(g->kind)); !r) return std::unexpected(r.error());
    return Step::Continue;
  }
  auto& removed = std::get<TexteditUndo::RemovedEntity>(step.v);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Looks for the layout before the drawing is made writable, because the layout may have gone
  // since the entity was removed. The unchecked dereference below depends on this.
  if (!removed.space.is_model()) {
    const auto& layout = std::get<doc::Space::Paper>(removed.space.v).layout;
    if (!doc::space_entities(*slot->drawing, std::string_view(layout))) return fail("no such space");
  }
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // The layer may also have disappeared in the meantime, and the entity must not come back naming
  // a layer the drawing lacks.
  doc::ensure_layer(d, removed.entity.common.layer);
  // The entity returns under its old handle, so older undo steps that name this handle can find it
  // again.
  doc::store_upsert_entity(*doc::space_entities_mut(d, removed.space), std::move(removed.entity));
  return Step::Continue;
}

// Nothing in the command's state changes until the object has passed all checks, so after a
// refusal the selection question is simply asked again.
StepResult TexteditCommand::select_at(Session& session, geom::Vec2 point) {
  const std::optional<doc::Handle> hit = pick_object_at_point(session, point.x, point.y);
  if (!hit) return fail("*Invalid selection*");
  auto e = require_current_entity(session, *hit);
  if (!e) return std::unexpected(e.error());
  std::optional<std::string> text = editable_text(e->kind);
  if (!text) return fail("Select a text, mtext, attribute definition or dimension.");
  if (entity_is_locked(session, *hit)) return std::unexpected(locked_layer_message(1));
  // An attribute definition leaves current_text_ empty and takes the three-question path. The copy
  // made here supplies the defaults for all three questions.
  if (const auto* a = e->kind.get_if<doc::AttDef>()) {
    attdef_edit_ = AttdefEdit{*a, std::nullopt, std::nullopt, *hit};
    return Step::Continue;
  }
  in_place_ = text_editable_in_place(e->kind);
  handle_ = *hit;
  current_text_ = std::move(text);
  pick_point_ = point;
  // The serial becomes the editor's generation, which tells a new pick from the last one even when
  // both hit the same object. It stops at the maximum instead of wrapping to 0.
  if (edit_serial_ < std::numeric_limits<std::uint64_t>::max()) ++edit_serial_;
  return Step::Continue;
}

// Called once per answer, with nullopt for a plain Enter. The first two answers are only
// collected; the drawing changes once, on the third, so leaving halfway changes nothing.
StepResult TexteditCommand::answer_attdef(Session& session, std::optional<std::string> answer) {
  AttdefEdit& a = *attdef_edit_;
  if (!a.tag_answer) {
    // The old tag is normalized too when Enter keeps it. A refused tag leaves tag_answer empty, so
    // the tag is asked for again.
    auto tag = normalize_attribute_tag(answer.value_or(a.definition.tag));
    if (!tag) return fail(tag.error());
    a.tag_answer = std::move(*tag);
    return Step::Continue;
  }
  if (!a.prompt_answer) {
    a.prompt_answer = answer.value_or(a.definition.prompt);
    return Step::Continue;
  }
  // Read before the edit, as the old kind is needed for undo and the edit overwrites it.
  auto before = require_current_entity(session, a.handle);
  if (!before) return std::unexpected(before.error());
  if (auto r = edit_attribute_definition(session, a.handle, a.tag_answer, a.prompt_answer, answer); !r)
    return std::unexpected(r.error());
  // Copied because `a` refers into attdef_edit_, which the next line destroys.
  const doc::Handle h = a.handle;
  attdef_edit_.reset();
  return edit_done(h, {TexteditUndo::PreviousGeometry{before->kind}});
}

StepResult TexteditCommand::input(Session& session, const CommandInput& in) {
  const std::string* typed = nullptr;
  // A text answer may arrive as a keyword or as plain text, so both count as typed.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) typed = &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) typed = &t->text;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (asking_mode_) {
    const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
    if (k && (k->text == "Single" || k->text == "Multiple")) {
      single_ = k->text == "Single";
    } else if (!enter) {
      // asking_mode_ stays set, so the same question comes back.
      return fail("Enter Single or Multiple.");
    }
    asking_mode_ = false;
    return Step::Continue;
  }
  if (attdef_edit_) {
    if (typed) return answer_attdef(session, *typed);
    if (enter) return answer_attdef(session, std::nullopt);
    return Step::Continue;
  }
  if (current_text_) {
    if (typed) {
      auto before = require_current_entity(session, handle_);
      if (!before) return std::unexpected(before.error());
      // On failure current_text_ stays set and no undo step is stored, so the user can type
      // another text.
      if (auto r = apply_entity_text(session, handle_, *typed); !r) return std::unexpected(r.error());
      return edit_done(handle_, {TexteditUndo::PreviousGeometry{before->kind}});
    }
    // Enter keeps the text. No undo step is stored, so a later Undo goes to the last real change.
    if (enter) {
      current_text_.reset();
      pick_point_.reset();
      in_place_ = false;
      return single_ ? Step::Done : Step::Continue;
    }
    return Step::Continue;
  }
  if (enter) return Step::Done;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (k->text == "Undo") return undo_last(session);
    if (k->text == "Mode") asking_mode_ = true;
    return Step::Continue;
  }
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return select_at(session, {p->x, p->y});
  return Step::Continue;
}

std::optional<TextEditorState> TexteditCommand::text_editor(Session& session) {
  if (asking_mode_ || attdef_edit_ || !in_place_ || !current_text_) return std::nullopt;
  // Looked up on every call, since the object may have changed or gone since it was picked.
  auto e = require_current_entity(session, handle_);
  if (!e || !(e->kind.is<doc::Text>() || e->kind.is<doc::MText>())) return std::nullopt;
  TextEditorState state;
  state.target = handle_;
  state.geometry = e->kind;
  state.generation = edit_serial_;
  state.multiline = e->kind.is<doc::MText>();
  // A pick point that is not finite is left out, but the editor still opens.
  if (pick_point_ && std::isfinite(pick_point_->x) && std::isfinite(pick_point_->y)) state.pick_point = pick_point_;
  return state;
}

StepResult TexteditCommand::text_input(Session& session, std::string_view text, std::optional<double> height) {
  if (!current_text_ || attdef_edit_ || asking_mode_) return fail("This command takes no text.");
  // Checked again here because the layer may have been locked after the pick.
  if (entity_is_locked(session, handle_)) return std::unexpected(locked_layer_message(1));
  // Counts bytes, not characters: exactly 1000000 bytes pass, and a letter such as é takes two of
  // them in UTF-8.
  if (text.size() > kMaxInPlaceBytes) return fail("The text is too long.");
  auto before = require_current_entity(session, handle_);
  if (!before) return std::unexpected(before.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (text.empty()) {
    // The space must be found before the removal; afterwards the drawing can no longer tell where
    // undo should put the entity.
    const std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, handle_);
    if (!space) return fail("no such object");
    doc::remove_entity_by_handle(doc::drawing_make_mut(slot->drawing), handle_);
    // Drops the handle from the selection, which would otherwise name an entity that no longer
    // exists.
    std::vector<doc::Handle> selection = selection_handles(session);
    std::erase(selection, handle_);
    set_selection(session, std::move(selection));
    return edit_done(handle_, {TexteditUndo::RemovedEntity{*space, std::move(*before)}});
  }
  if (!before->kind.is<doc::Text>() && !before->kind.is<doc::MText>()) return fail("This command takes no text.");
  if (auto r = active_doc_set_entity_geometry(session, handle_, set_text_contents(before->kind, text, height)); !r)
    return std::unexpected(r.error());
  return edit_done(handle_, {TexteditUndo::PreviousGeometry{before->kind}});
}

}  // namespace quodra::engine

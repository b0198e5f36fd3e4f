/*
 * Opens, switches, saves and closes the block under edit, for both the structured calls and the
 * typed commands. While the editor is open, the slot's `drawing` is the working drawing and the
 * host is reached through `state->parent.drawing`, so the same lookup means something different
 * before and after opening. The structured handlers reduce their JSON to a name and flags, then
 * pass these to the shared checks and operations. A switch goes through `bedit_switch_check`,
 * `bclose_run` and `open_block_editor` in that order, so a refused target leaves the current block
 * open with its changes.
 */
#include "engine/cmd/bedit/bedit_calls.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_editor_merge.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_reference_names.h"
#include "engine/cmd/bedit/bedit_internal.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/views/view_requests.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using bedit_detail::trimmed;

constexpr std::string_view kNotOpen = "The Block Editor is not open.";

CommandError invalid(std::string_view id, std::string message) {
  return CommandError::invalid_params(std::string(id), std::move(message));
}

// Decides whether `name` can be edited in `d`, which may be the host or the result of a trial
// save. The current-drawing name passes before any block lookup. With `create`, a name no block
// has needs only to be valid; an existing block, or any name without `create`, is judged by
// `check_block_editable`.
std::expected<void, CommandError> target_check(const doc::Drawing& d, std::string_view name, bool create) {
  if (base::ascii_iequal(name, kCurrentDrawing)) return {};
  if (create && !doc::block_by_name(d, name)) {
    if (is_valid_block_name(name)) return {};
    return std::unexpected(CommandError::message("\"" + std::string(name) + "\" is not a valid block name"));
  }
  if (auto refusal = check_block_editable(d, name)) return std::unexpected(CommandError::message(*refusal));
  return {};
}

// Gives the bare text of a Message error, so that callers can wrap it again as an
// invalid-parameter error of `bedit`; other kinds fall back to their general text.
std::string message_of(const CommandError& e) {
  if (const auto* m = std::get_if<CommandError::Message>(&e.v)) return m->text;
  return e.text();
}

// Keeps three cases apart: absent or null gives nullopt, meaning unspecified, a boolean gives its
// value, and any other type sets `bad`. `bad` is never reset here, so the caller must start it at
// false. The `contains` test has to come first, because `operator[]` on a const JSON object must
// not be given a missing key.
std::optional<bool> save_arg(const Json& args, bool& bad) {
  if (!args.is_object() || !args.contains("save") || args["save"].is_null()) return std::nullopt;
  if (!args["save"].is_boolean()) bad = true;
  return args["save"].is_boolean() ? std::optional<bool>(args["save"].get<bool>()) : std::nullopt;
}

}  // namespace

std::optional<std::string> bedit_precondition(const Session& session) {
  if (session.settings.blockeditlock) return "The Block Editor is locked (BLOCKEDITLOCK is 1); set it to 0 to edit blocks.";
  const DocumentSlot* doc = session.current_document();
  if (!doc) return CommandError::no_active_document().text();
  if (doc->drawing->reference_edit)
    return "A block reference is being edited in place (REFEDIT); finish it with REFCLOSE first.";
  return std::nullopt;
}

std::optional<std::string> editor_open_precondition(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return CommandError::no_active_document().text();
  if (!block_editor_state(*doc)) return std::string(kNotOpen);
  return std::nullopt;
}

std::optional<std::string> bsaveas_precondition(const Session& session) {
  if (auto r = editor_open_precondition(session)) return r;
  // The dereference relies on the check above, which has already returned when there is no
  // document or no open editor.
  if (block_editor_state(*session.current_document())->edits_drawing_itself)
    return "The Block Editor is open on the current drawing; there is no block to save under another name.";
  return std::nullopt;
}

// Compares the target with the drawing that would exist after the current block is closed. Unsaved
// changes with `save` true are tested against a trial save alone; discarded or absent changes
// against the host alone. With `save` unspecified, either outcome is enough, since the answer is
// still to come. For example, a block found only in the trial result passes with nullopt or true
// but is refused with false.
std::expected<void, CommandError> bedit_switch_check(Session& session, std::string_view raw, bool create,
                                                     std::optional<bool> save) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto state = block_editor_state(*doc);
  if (!state) return std::unexpected(invalid("bedit", "the Block Editor is not open"));
  const std::string name = trimmed(raw);
  const doc::Drawing& host = *state->parent.drawing;
  const bool unsaved = block_editor_has_unsaved_changes(*doc);
  auto on_trial_save = [&]() -> std::expected<void, CommandError> {
    auto trial = save_block_editor_block(*state, *doc->drawing, state->name);
    if (!trial) return std::unexpected(trial.error());
    return target_check(trial->first, name, create);
  };
  std::expected<void, CommandError> r;
  if (!save && unsaved) {
    r = target_check(host, name, create);
    // The host's error stays in `r` when the trial fails too, so the caller hears why the host
    // refused the name, not why the trial did.
    if (!r && on_trial_save()) r = {};
  } else if (save.value_or(false) && unsaved) {
    auto trial = save_block_editor_block(*state, *doc->drawing, state->name);
    if (!trial) return std::unexpected(trial.error());
    r = target_check(trial->first, name, create);
  } else {
    r = target_check(host, name, create);
  }
  if (!r) return std::unexpected(invalid("bedit", message_of(r.error())));
  return {};
}

HandlerResult bclose_run(Session& session, bool save) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto state = block_editor_state(*doc);
  // The name and the `saved` flag are taken before closing, because both depend on the editor
  // state that the close ends. `saved` reports an actual save: asking for one with no changes
  // pending gives false.
  const std::string name = state ? state->name : "";
  const bool saved = save && state && block_editor_has_unsaved_changes(*doc);
  if (auto closed = close_block_editor(*doc, save); !closed) return std::unexpected(closed.error());
  if (saved) session_echo(session, "Block \"" + name + "\" saved.");
  return Json{{"block", name}, {"saved", saved}};
}

HandlerResult bedit_open(Session& session, std::string_view raw, bool create, std::optional<bool> save) {
  const std::string name = trimmed(raw);
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  std::optional<bool> saved;
  if (auto state = block_editor_state(*doc)) {
    // Naming the block already being edited is not a switch: nothing is saved, discarded or
    // reopened, whatever `save` says, and the result has no `saved` key.
    if (same_block_name(name, state->name)) {
      session_echo(session, "The Block Editor is already editing \"" + state->name + "\".");
      return Json{{"block", state->name}, {"new", false}};
    }
    const bool unsaved = block_editor_has_unsaved_changes(*doc);
    // Must run before `bclose_run`, which may save or discard the changes. With nothing unsaved,
    // `save` has no effect and false is passed, so only the host is consulted. With changes and no
    // `save`, a bad target is reported ahead of the request for `save`.
    if (auto ok = bedit_switch_check(session, name, create, unsaved ? save : std::optional<bool>(false)); !ok)
      return std::unexpected(ok.error());
    if (unsaved && !save)
      return std::unexpected(invalid("bedit", "Block \"" + state->name +
                                                  "\" has changes not saved; pass `save: true` to save them or "
                                                  "`save: false` to discard them"));
    // `*save` is read only when `unsaved` is true, and the test above has by then returned if
    // `save` was empty.
    auto closed = bclose_run(session, unsaved && *save);
    if (!closed) return closed;
    saved = (*closed)["saved"].get<bool>();
  } else if (auto ok = target_check(*doc->drawing, name, create); !ok) {
    return std::unexpected(invalid("bedit", message_of(ok.error())));
  }
  // Worked out before opening, while `doc->drawing` is still the host; afterwards it is the
  // working drawing, and the lookup would answer a different question.
  const bool is_new = create && !base::ascii_iequal(name, kCurrentDrawing) && !doc::block_by_name(*doc->drawing, name);
  if (auto opened = open_block_editor(*doc, name, create); !opened) return std::unexpected(opened.error());
  // Read back from the editor state, so the messages and the result carry the name the editor
  // holds rather than the caller's spelling.
  const std::string edited = block_editor_state(*doc)->name;
  if (auto z = zoom_extents_view(session); !z) return std::unexpected(z.error());
  // The view is fetched after the zoom to extents, so the 0.75 zoom is taken about the centre of
  // that new view.
  const SpaceView v = current_view(*doc);
  zoom_view_about_point(session, 0.75, v.center);
  if (is_new)
    session_echo(session, "Block Editor: new block \"" + edited + "\". BSAVE creates it in the drawing; BCLOSE closes the editor.");
  else
    session_echo(session, "Block Editor: editing \"" + edited + "\". BSAVE saves it into the drawing; BCLOSE closes the editor.");
  if (editing_dynamic_block(static_cast<const DocumentSlot*>(doc)))
    session_echo(session, "This is a dynamic block: its parameters and actions are kept but can't be edited in Quodra yet.");
  Json out{{"block", edited}, {"new", is_new}};
  // Present only when this call closed another block first; false then means that block was closed
  // without a save.
  if (saved) out["saved"] = *saved;
  return out;
}

// Tests run from the name itself to the drawing: validity, then the block being edited, which may
// be saved under its own name without `replace`, then an existing block. `replace` lifts only the
// "already exists" refusal; the block must still pass `check_block_editable`.
std::expected<void, CommandError> bsaveas_check(Session& session, std::string_view name, bool replace) {
  if (!is_valid_block_name(name))
    return std::unexpected(invalid("bsaveas", "\"" + std::string(name) + "\" is not a valid block name"));
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto state = block_editor_state(*doc);
  if (state && same_block_name(name, state->name)) return {};
  if (doc::block_by_name(*doc->drawing, name)) {
    if (!replace)
      return std::unexpected(
          invalid("bsaveas", "Block \"" + std::string(name) + "\" already exists; pass `replace: true` to redefine it"));
    if (auto refusal = check_block_editable(*doc->drawing, name)) return std::unexpected(invalid("bsaveas", *refusal));
  }
  return {};
}

// Picks the block from the first source that applies: a text `name`, a non-null `handle`, then the
// selected block reference. A `name` that is not text is passed over, but a `handle` that is given
// and unusable is an error and does not fall back to the selection.
HandlerResult bedit_api(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  std::string name;
  if (args.contains("name") && args["name"].is_string()) {
    name = args["name"].get<std::string>();
  } else if (args.contains("handle") && !args["handle"].is_null()) {
    // A handle may be hex text or a non-negative integer. The signed test matters for JSON built
    // in code, where 5 may be stored as a signed integer; -5 meets neither test and is refused.
    const Json& h = args["handle"];
    std::optional<doc::Handle> handle;
    if (h.is_string())
      handle = doc::parse_hex_handle(h.get<std::string>());
    else if (h.is_number_unsigned() || (h.is_number_integer() && h.get<std::int64_t>() >= 0))
      handle = doc::Handle{h.get<std::uint64_t>()};
    if (!handle) return std::unexpected(invalid("bedit", "`handle` must be a handle"));
    DocumentSlot* doc = session.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    auto block = block_reference_name(*doc->drawing, *handle);
    if (!block) return std::unexpected(invalid("bedit", "`handle` is not a block reference"));
    name = *block;
  } else if (auto selected = selected_block_reference_name(session)) {
    name = *selected;
  } else {
    return std::unexpected(invalid("bedit", "`name` or `handle` is required (or select one block reference)"));
  }
  bool bad = false;
  const std::optional<bool> save = save_arg(args, bad);
  if (bad) return std::unexpected(invalid("bedit", "`save` must be true or false"));
  const bool create = args.contains("create") && args["create"].is_boolean() && args["create"].get<bool>();
  const DocumentSlot* doc = session.current_document();
  // `check` has an effect only while the editor is open; otherwise the call goes on to open the
  // block. Passing nullopt accepts a target reachable by either saving or discarding, and nothing
  // is closed.
  if (args.contains("check") && args["check"] == true && doc && block_editor_state(*doc)) {
    if (auto ok = bedit_switch_check(session, name, create, std::nullopt); !ok) return std::unexpected(ok.error());
    return Json{{"block", trimmed(name)}, {"checked", true}};
  }
  return bedit_open(session, name, create, save);
}

HandlerResult bsave_api(Session& session, const Json&) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  if (auto saved = save_block_editor(*doc); !saved) return std::unexpected(saved.error());
  // The editor stays open after a save, so its state can still be read for the name.
  const std::string name = block_editor_state(*doc)->name;
  session_echo(session, "Block \"" + name + "\" saved.");
  return Json{{"block", name}};
}

HandlerResult bsaveas_api(Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("name") || !args["name"].is_string())
    return std::unexpected(invalid("bsaveas", "`name` is required"));
  const std::string name = trimmed(args["name"].get<std::string>());
  const bool replace = args.contains("replace") && args["replace"] == true;
  if (auto ok = bsaveas_check(session, name, replace); !ok) return std::unexpected(ok.error());
  DocumentSlot* doc = session.current_document();
  if (auto saved = save_block_editor(*doc, name); !saved) return std::unexpected(saved.error());
  // Taken from the state after the save, because the editor has moved on to the block of the new
  // name.
  const std::string edited = block_editor_state(*doc)->name;
  session_echo(session, "Block \"" + edited + "\" saved; the Block Editor now edits it.");
  return Json{{"block", edited}};
}

HandlerResult bclose_api(Session& session, const Json& args) {
  // Only a boolean false discards the changes. A missing `save`, or one of another type such as
  // the text "no", counts as true, unlike in `bedit_api`, which refuses a wrong type.
  const bool save = !(args.is_object() && args.contains("save") && args["save"].is_boolean()) || args["save"].get<bool>();
  return bclose_run(session, save);
}

}  // namespace quodra::engine

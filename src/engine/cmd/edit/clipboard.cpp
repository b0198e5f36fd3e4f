// Cut, copy and paste through the session's clipboard, and clearing the selection's
// objects.
#include "engine/cmd/edit/clipboard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "engine/args/call_args.h"
#include "engine/grips/transform_entities.h"
#include "engine/files/file_hooks.h"
#include "engine/args/arg_helpers.h"
#include "engine/clipboard/clipboard_snapshot.h"
#include "engine/selection/object_selection.h"
#include "engine/session/current_properties.h"
#include "engine/session/operations.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

// Holds copied entities in one clipboard that lives outside any session, and edits drawings by
// taking from and adding to it. Copy and cut fill it with the objects, a base point and a snapshot
// of the source drawing; paste merges that snapshot first, because the names its blocks end up
// with are needed to prepare each object. Edits run on a working pointer that replaces the slot's
// drawing after the last step that can fail, so an early return drops them. The structured
// handlers and the interactive commands at the end share the same core functions.
constexpr std::size_t kMaxPreviewObjects = 500;
// Applies both when writing the clipboard out as DXF and when reading it in; a larger set is
// refused whole, not cut short.
constexpr std::size_t kMaxExchangeObjects = 50000;
// 256 MiB, tested on incoming text before it is parsed.
constexpr std::size_t kMaxExchangeBytes = 268435456;
constexpr std::string_view kExchangeName = "clipboard.dxf";

Json handles_json(const std::vector<doc::Handle>& handles) {
  Json a = Json::array();
  for (doc::Handle h : handles) a.push_back(doc::handle_hex(h));
  return a;
}

std::optional<std::string> paste_space(const Session& session) { return current_space(session); }

// No layout name means model space. The result can be null, which paste_clipboard tests before it
// merges anything.
doc::EntityStore* target_store(doc::Drawing& d, const std::optional<std::string>& layout) {
  return doc::space_entities_mut(d, layout ? doc::Space::paper(*layout) : doc::Space::model());
}

bool clipboard_empty() { return session_clipboard().objects.empty(); }

// The snapshot's records and blocks merged into the drawing; the names its blocks took.
std::expected<BlockRenames, CommandError> merge_snapshot(doc::Drawing& d, const doc::Drawing& snapshot) {
  // On success the merged tables are already in d and the block renames are moved out for the
  // caller; on failure the text becomes a command error.
  auto merged = merge_drawing_tables(d, snapshot);
  if (!merged) return std::unexpected(CommandError::message(merged.error()));
  return std::move(merged->blocks);
}

// Objects stored while no drawing was open have no snapshot. They give an empty rename map, which
// is a success, so the paste goes on without merging.
std::expected<BlockRenames, CommandError> merge_clipboard_snapshot(doc::Drawing& d, const Clipboard& clip) {
  if (!clip.snapshot) return BlockRenames{};
  return merge_snapshot(d, *clip.snapshot);
}

}  // namespace

// The function-local static is built on first use and shared by every session in the process, so a
// copy in one drawing can be pasted in another.
Clipboard& session_clipboard() {
  static Clipboard clipboard;
  return clipboard;
}

void clear_clipboard() { session_clipboard() = Clipboard{}; }

// Builds a fresh drawing from the clipboard and has the save hook write it. An empty or oversized
// clipboard, a missing hook, a failed merge or a failed write all give nullopt; the clipboard
// itself is not changed.
std::optional<std::string> clipboard_to_dxf() {
  const Clipboard& clip = session_clipboard();
  if (clip.objects.empty() || clip.objects.size() > kMaxExchangeObjects) return std::nullopt;
  const SaveHook* write = save_hook();
  if (!write || !write->write_drawing_with_options) return std::nullopt;
  doc::Drawing d = doc::new_drawing();
  // The source header goes in before the merge and before INSBASE is set, so the base point below
  // overrides whatever insertion base the source drawing had.
  if (clip.snapshot) d.header = clip.snapshot->header;
  const auto renames = merge_clipboard_snapshot(d, clip);
  if (!renames) return std::nullopt;
  // INSBASE carries the base point through the DXF text: a base of (10, 5) is written as (10, 5,
  // 0), and clipboard_from_dxf reads it back as (10, 5).
  doc::set_header_var(d.header, "INSBASE", geom::Vec3{clip.base_point.x, clip.base_point.y, 0});
  for (const doc::Entity& source : clip.objects) {
    // The entity must be prepared with the renames from the merge, since its block may have taken
    // another name in d.
    doc::Entity e = prepare_pasted_entity(d, source, *renames);
    doc::ensure_layer(d, e.common.layer);
    doc::store_upsert_entity(d.model, std::move(e));
  }
  auto bytes = write->write_drawing_with_options(d, std::string(kExchangeName), SaveOptions{});
  // The result is handed on as text, so output that is not valid UTF-8 is refused.
  if (!bytes || !base::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

// Replaces the clipboard with the objects of a DXF text. Every false return comes before the final
// assignment, so text that is refused leaves the earlier contents in place.
bool clipboard_from_dxf(std::string_view text) {
  // Returns the trimmed line at the offset and moves the offset past its newline. Trimming lets a
  // padded group code such as "  0" compare equal to "0". When no newline follows, the offset ends
  // at size + 1.
  auto line = [&](std::size_t& at) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view l = text.substr(at, end - at);
    at = end + 1;
    return base::trim_unicode(l);
  };
  std::size_t at = 0;
  // Cheap test for a DXF opening before the whole text is parsed. The middle check must precede
  // the second read: for the text "0" the offset becomes 2 with a size of 1, and substr from there
  // would throw.
  if (line(at) != "0" || at > text.size() || line(at) != "SECTION") return false;
  if (text.size() > kMaxExchangeBytes) return false;
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return false;
  auto read = hooks->read_drawing(text, std::string(kExchangeName));
  if (!read) return false;
  const std::size_t count = read->model.count();
  // Counts model space entities, the same ones copied below; a file with objects only in its
  // layouts is refused.
  if (count == 0 || count > kMaxExchangeObjects) return false;
  Clipboard clip;
  read->model.for_each([&](const doc::Entity& e) { clip.objects.push_back(e); });
  clip.base_point = {0, 0};
  // A missing INSBASE, one of another type, or one with a non-finite x or y leaves the base point
  // at the origin.
  if (const doc::HeaderValue* v = doc::header_var(read->header, "INSBASE"))
    if (const auto* p = std::get_if<geom::Vec3>(v); p && std::isfinite(p->x) && std::isfinite(p->y))
      clip.base_point = {p->x, p->y};
  // The snapshot is made for the objects in the list, so the list has to be filled first.
  clip.snapshot = std::make_shared<const doc::Drawing>(clipboard_snapshot(*read, clip.objects));
  clip.generation = session_clipboard().generation + 1;
  session_clipboard() = std::move(clip);
  return true;
}

// Returns the reason a paste is refused, or nullopt when it may go ahead.
std::optional<std::string> paste_precondition(const Session& session) {
  if (!session.has_document()) return std::string("no drawing open");
  if (clipboard_empty()) return std::string("the clipboard is empty");
  return std::nullopt;
}

std::optional<std::string> paste_orig_precondition(const Session& session) {
  if (auto r = paste_precondition(session)) return r;
  // The general check must come first: it has established that a document is open, and the pointer
  // is dereferenced here without another test.
  if (session_clipboard().source_document == session.current_document()->id)
    return std::string(
        "the clipboard holds objects from this drawing; Paste to Original Coordinates pastes into another drawing");
  return std::nullopt;
}

// Returns the number of distinct objects stored, which can be smaller than the number of handles
// given. Without a base point it uses the lower left corner of the objects' joint extents.
std::expected<std::size_t, CommandError> copy_to_clipboard(Session& session, const std::vector<doc::Handle>& handles,
                                                           std::optional<geom::Vec2> base) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  std::vector<doc::Entity> objects = distinct_entities_of(handles, d);
  geom::Extents box;
  if (!base)
    for (const doc::Entity& e : objects) {
      geom::Extents x = render::entity_extents(d, e);
      // Extents whose minimum exceeds their maximum are empty and are left out. Boxes with minimum
      // corners (2, 3) and (5, 1) give the base point (2, 1).
      if (!(x.min.x > x.max.x) && !(x.min.y > x.max.y)) box = geom::extents_union(box, x);
    }
  geom::Vec2 base_point = base ? *base : box.min;
  // Covers objects that have no usable extents as well as a caller's non-finite point; later
  // displacements subtract this value, so it has to be finite.
  if (!geom::is_finite(base_point)) base_point = {0, 0};
  // Counted before the list is moved into the clipboard.
  const std::size_t n = objects.size();
  store_clipboard(session, std::move(objects), base_point);
  return n;
}

// Builds the new contents completely, then replaces the old in one assignment. Without a current
// document the objects are still stored, but with no source document and no snapshot.
void store_clipboard(Session& session, std::vector<doc::Entity> objects, geom::Vec2 base_point) {
  Clipboard clip;
  clip.objects = std::move(objects);
  clip.base_point = base_point;
  if (const DocumentSlot* doc = session.current_document()) {
    clip.source_document = doc->id;
    if (doc->drawing)
      clip.snapshot = std::make_shared<const doc::Drawing>(clipboard_snapshot(*doc->drawing, clip.objects));
  }
  // One more than the contents being replaced, read before they are overwritten, so a holder of
  // the old number can tell that the objects changed.
  clip.generation = session_clipboard().generation + 1;
  session_clipboard() = std::move(clip);
}

// Returns the number of objects cut and an optional message about locked layers. Having nothing to
// cut is a success with a count of 0, and then the clipboard, the drawing and the selection stay
// as they were.
std::expected<std::pair<std::size_t, std::optional<std::string>>, CommandError> cut_objects(
    Session& session, const std::vector<doc::Handle>& handles, std::optional<geom::Vec2> base) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> found, editable;
  std::set<doc::Handle> seen;
  // Drops repeated handles and those not stored in the drawing, so the locked count below covers
  // real objects, each counted once.
  for (doc::Handle h : handles)
    if (seen.insert(h).second && stored_entity_in_spaces(*doc->drawing, h)) found.push_back(h);
  std::size_t locked = 0;
  // The useful effect is the push_back for objects that are not locked; the addition of 0 leaves
  // the counter alone.
  for (doc::Handle h : found) (entity_is_locked(session, h) ? locked : (editable.push_back(h), locked)) += 0;
  // The count comes from the difference: 5 found and 3 editable give 2 locked.
  locked = found.size() - editable.size();
  std::optional<std::string> message;
  if (locked == 1) message = "1 object was on a locked layer.";
  if (locked > 1) message = fmt::format("{} objects were on a locked layer.", locked);
  if (editable.empty()) return std::pair{std::size_t{0}, message ? *message + " Nothing was cut." : "Nothing was cut."};
  // Copying has to precede removal, because it reads the entities and their extents from the
  // session's drawing. If it fails, nothing has been removed yet.
  auto copied = copy_to_clipboard(session, editable, base);
  if (!copied) return std::unexpected(copied.error());
  DrawingPtr working = doc->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  for (doc::Handle h : editable) doc::remove_entity_by_handle(d, h);
  doc->drawing = std::move(working);
  // The removed objects must not stay selected, so the whole selection is dropped, locked objects
  // included.
  set_selection(session, {});
  return std::pair{*copied, message};
}

// Adds the clipboard's objects to the current space, moved by the transform, and selects them. It
// does not test for an empty clipboard; callers that want an error check beforehand.
std::expected<std::vector<doc::Handle>, CommandError> paste_clipboard(Session& session, const geom::Affine2& transform) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const Clipboard& clip = session_clipboard();
  std::optional<std::string> layout = paste_space(session);
  DrawingPtr working = doc->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  std::vector<doc::Handle> added;
  // If the current space has no entity store, nothing is merged or added, and the call succeeds
  // with an empty list and an empty selection.
  if (target_store(d, layout)) {
    const auto renames = merge_clipboard_snapshot(d, clip);
    if (!renames) return std::unexpected(renames.error());
    for (const doc::Entity& source : clip.objects) {
      // A seed at the largest 64-bit value means no handle is left to give. It is tested for each
      // object, because the seed can reach the end partway through; the objects already added are
      // then dropped with the working drawing.
      if (d.handle_seed == ~0ull) return std::unexpected(CommandError::message(doc::kHandlesExhausted));
      doc::Entity e = prepare_pasted_entity(d, source, *renames);
      doc::transform_entity(e.kind, transform);
      doc::ensure_layer(d, e.common.layer);
      // The handle is read before the entity is moved into the store on the next line.
      added.push_back(e.handle);
      target_store(d, layout)->upsert(std::move(e));
    }
  }
  doc->drawing = std::move(working);
  set_selection(session, added);
  return added;
}

// A new block of the clipboard's objects with its base point, referenced once at the
// point in the current space.
static std::expected<std::pair<doc::Handle, std::string>, CommandError> paste_clipboard_as_block(Session& session,
                                                                                                geom::Vec2 at) {
  constexpr std::string_view id = "pasteblock";
  const Clipboard& clip = session_clipboard();
  if (clip.objects.empty()) return std::unexpected(invalid_params_str(id, "the clipboard is empty"));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  DrawingPtr working = doc->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  // The blocks come with what their contents need; the pasted objects' own layers are
  // added below with layer 0's defaults when the drawing lacks them.
  const auto renames = clip.snapshot ? merge_snapshot(d, snapshot_without_entity_layers(*clip.snapshot, clip.objects))
                                     : BlockRenames{};
  if (!renames) return std::unexpected(renames.error());
  // Named after the handle seed once the merge has taken the handles of the blocks it copied.
  std::optional<std::string> name;
  // Takes the low 32 bits of the seed as the starting number. A seed of 0x2F gives "A$C0000002F";
  // if that name is taken, "A$C00000030" is tried next, up to a million names.
  std::uint32_t n = static_cast<std::uint32_t>(d.handle_seed);
  for (std::uint32_t i = 0; i < 1000000 && !name; ++i, ++n) {
    std::string candidate = fmt::format("A$C{:08X}", n);
    if (!doc::block_by_name(d, candidate)) name = std::move(candidate);
  }
  if (!name) return std::unexpected(invalid_params_str(id, "no free block name"));
  doc::BlockDefinition block = doc::new_block_definition(*name);
  // The contents keep their copied coordinates. With the clipboard's base point as the block's
  // base, that point lands on the insertion point of the reference.
  block.base_point = {clip.base_point.x, clip.base_point.y, 0};
  for (const doc::Entity& source : clip.objects) {
    if (d.handle_seed == ~0ull) return std::unexpected(CommandError::message(doc::kHandlesExhausted));
    doc::Entity e = prepare_pasted_entity(d, source, *renames);
    doc::ensure_layer(d, e.common.layer);
    block.entities.upsert(std::move(e));
  }
  // The definition is in the drawing before the reference that names it is added.
  d.blocks[*name] = std::make_shared<doc::BlockDefinition>(std::move(block));
  doc::Insert ref;
  ref.block = *name;
  ref.insert = {at.x, at.y, 0};
  std::optional<std::string> layout = paste_space(session);
  auto h = doc::add_entity(d, layout ? doc::Space::paper(*layout) : doc::Space::model(), current_properties(session),
                           ref);
  // The slot still holds the former drawing here, so a failed insert leaves no unused block behind
  // in it.
  if (!h) return std::unexpected(command_error_from_display(h.error()));
  doc->drawing = std::move(working);
  set_selection(session, {*h});
  return std::pair{*h, *name};
}

HandlerResult cutclip_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto r = cut_objects(session, *handles, std::nullopt);
  if (!r) return std::unexpected(r.error());
  Json out{{"cut", r->first}};
  if (r->second) out["message"] = *r->second;
  return out;
}

HandlerResult cutbase_api(Session& session, const Json& args) {
  // The base point is required, and is checked before the handles are resolved.
  auto base = require_point_arg(args, "base", "cutbase");
  if (!base) return std::unexpected(base.error());
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto r = cut_objects(session, *handles, *base);
  if (!r) return std::unexpected(r.error());
  Json out{{"cut", r->first}};
  if (r->second) out["message"] = *r->second;
  return out;
}

HandlerResult copyclip_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto r = copy_to_clipboard(session, *handles, std::nullopt);
  if (!r) return std::unexpected(r.error());
  return Json{{"copied", *r}};
}

HandlerResult copybase_api(Session& session, const Json& args) {
  auto base = require_point_arg(args, "base", "copybase");
  if (!base) return std::unexpected(base.error());
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto r = copy_to_clipboard(session, *handles, *base);
  if (!r) return std::unexpected(r.error());
  return Json{{"copied", *r}};
}

// Tests for an empty clipboard itself, since paste_clipboard does not refuse one.
HandlerResult pasteclip_api(Session& session, const Json& args) {
  if (clipboard_empty()) return std::unexpected(invalid_params_str("pasteclip", "the clipboard is empty"));
  geom::Vec2 d{0, 0};
  // The base point moves to "at": a base of (10, 5) and "at" of (100, 50) give a shift of (90,
  // 45). Without "at" the objects keep their copied coordinates.
  if (auto at = arg_point(args, "at")) d = *at - session_clipboard().base_point;
  auto r = paste_clipboard(session, geom::Affine2::translation(d.x, d.y));
  if (!r) return std::unexpected(r.error());
  return Json{{"handles", handles_json(*r)}};
}

HandlerResult pasteorig_api(Session& session, const Json&) {
  auto r = paste_clipboard(session, geom::Affine2::identity());
  if (!r) return std::unexpected(r.error());
  return Json{{"handles", handles_json(*r)}};
}

HandlerResult pasteblock_api(Session& session, const Json& args) {
  // Defaulting to the base point puts the block's contents back at the coordinates they were
  // copied from. The empty check happens inside the call below.
  geom::Vec2 at = arg_point(args, "at").value_or(session_clipboard().base_point);
  auto r = paste_clipboard_as_block(session, at);
  if (!r) return std::unexpected(r.error());
  return Json{{"handle", doc::handle_hex(r->first)}, {"block", r->second}};
}

namespace {

// The entities of the handles out of the space that holds each (model space first, then
// the layouts in order). Taking them one by one shifts a chunk's entities for every one
// taken, so a space losing more than half of its entities is built afresh from the
// ones it keeps, in their draw order.
std::size_t erase_selected_entities(doc::Drawing& d, const std::vector<doc::Handle>& handles) {
  // Handles still to be found. Each leaves the set once a space claims it, so a repeated handle is
  // not erased or counted twice.
  std::unordered_set<doc::Handle> left(handles.begin(), handles.end());
  std::size_t erased = 0;
  const auto erase_from = [&](doc::EntityStore& store) {
    std::vector<doc::Handle> here;
    for (doc::Handle h : handles)
      if (left.contains(h) && store.indexes(h)) here.push_back(h), left.erase(h);
    if (here.empty()) return;
    // Of 100 entities, erasing 50 goes one by one, while erasing 51 rebuilds the store.
    if (here.size() * 2 <= store.count()) {
      for (doc::Handle h : here)
        if (doc::store_remove_entity(store, h)) ++erased;
      return;
    }
    const std::unordered_set<doc::Handle> gone(here.begin(), here.end());
    doc::EntityStore kept;
    for (const doc::SharedChunk& chunk : store.chunks())
      for (const doc::SharedEntity& e : chunk->entities)
        if (!gone.contains(e->handle)) kept.upsert(e);
    // Must be computed before the store is replaced, while its old count can still be read.
    erased += store.count() - kept.count();
    store = std::move(kept);
  };
  erase_from(d.model);
  for (doc::DrawingLayout& l : d.layouts)
    if (!left.empty()) erase_from(l.entities);
  return erased;
}

}  // namespace

// Erases the selected objects that are stored in the drawing and not on a locked layer, without
// touching the clipboard. The selection is emptied afterwards even when locked objects were left
// in place.
HandlerResult erase_selection_api(Session& session, const Json&) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> erasable;
  for (doc::Handle h : doc->selection)
    if (!entity_is_locked(session, h) && stored_entity_in_spaces(*doc->drawing, h)) erasable.push_back(h);
  std::size_t erased = 0;
  // With nothing to erase, the drawing pointer is not replaced.
  if (!erasable.empty()) {
    DrawingPtr working = doc->drawing;
    erased = erase_selected_entities(doc::drawing_make_mut(working), erasable);
    doc->drawing = std::move(working);
  }
  set_selection(session, {});
  return Json{{"erased", erased}};
}

namespace {

// Shows an error's text or a result's message. A result without a message prints nothing, so an
// ordinary cut or copy ends silently.
void echo_result(Session& session, const HandlerResult& r) {
  if (!r) {
    session_echo(session, r.error().text());
    return;
  }
  if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    session_echo(session, (*r)["message"].get<std::string>());
}

// CUTCLIP and COPYCLIP: the objects (the pre-selection, else a selection prompt), then
// the entry's structured handler on them.
class ClipCommand : public InteractiveCommand {
 public:
  // The name is kept as a view, so its characters must outlive the command; the factories below
  // pass string literals.
  ClipCommand(std::string_view name, bool cut) : name_(name), cut_(cut) {}
  std::string_view name() const override { return name_; }

  StepResult start(Session& session) override {
    handles_ = selection_handles(session);
    if (handles_.empty()) return Step::Continue;
    return act(session);
  }

  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }

  StepResult input(Session& session, const CommandInput& in) override {
    SelectionStep step = select_objects_step(selection_, session, in);
    // Ending the selection with nothing chosen finishes the command and leaves the clipboard as it
    // was.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    auto* done = std::get_if<SelectionStep::Done>(&step.v);
    if (!done) return Step::Continue;
    handles_ = std::move(done->handles);
    return act(session);
  }

 private:
  // Ends the command whatever the handler returns: an error is echoed, not passed up, unlike in
  // BasePointCopy.
  StepResult act(Session& session) {
    Json args{{"handles", handles_json(handles_)}};
    echo_result(session, cut_ ? cutclip_api(session, args) : copyclip_api(session, args));
    return Step::Done;
  }

  std::string_view name_;
  bool cut_;
  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
};

// CUTBASE and COPYBASE: the base point first, then the objects. Objects selected
// before the command are taken as soon as the base point is given.
class BasePointCopy : public InteractiveCommand {
 public:
  explicit BasePointCopy(bool cut) : cut_(cut) {}
  std::string_view name() const override { return cut_ ? "CUTBASE" : "COPYBASE"; }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (base_) return object_selection_prompt(selection_);
    return new_prompt("Specify base point", true, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // Until the base point is set, input other than a point is ignored and the prompt stays. After
    // that, all input goes to object selection.
    if (!base_) {
      const auto* p = std::get_if<CommandInput::Point>(&in.v);
      if (!p) return Step::Continue;
      base_ = geom::Vec2{p->x, p->y};
      // A selection that was complete before the command needs no objects prompt, so the action
      // runs at once and is marked as not picked.
      if (!selection_.done) return Step::Continue;
      return act(session, std::vector<doc::Handle>(selection_.selected), false);
    }
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    auto* done = std::get_if<SelectionStep::Done>(&step.v);
    if (!done) return Step::Continue;
    return act(session, std::move(done->handles), true);
  }

 private:
  // A failure keeps the command at the objects prompt. Objects picked at the prompt
  // leave the selection empty afterwards; pre-selected ones stay selected after a copy.
  StepResult act(Session& session, std::vector<doc::Handle> handles, bool picked) {
    if (cut_) {
      auto r = cut_objects(session, handles, *base_);
      if (!r) return std::unexpected(r.error());
      if (r->second) session_echo(session, *r->second);
    } else {
      auto r = copy_to_clipboard(session, handles, *base_);
      if (!r) return std::unexpected(r.error());
    }
    // cut_objects empties the selection itself when it cuts something; this also covers a copy,
    // and a cut that found nothing editable.
    if (picked) set_selection(session, {});
    return Step::Done;
  }

  bool cut_;
  std::optional<geom::Vec2> base_;
  ObjectSelection selection_;
};

// One command for three pastes, chosen by mode: 0 pastes the objects at a point, 1 pastes them as
// a block at a point, and 2 pastes at the original coordinates without prompting.
class PasteCommand : public InteractiveCommand {
 public:
  explicit PasteCommand(std::uint8_t mode) : mode_(mode) {}
  std::string_view name() const override {
    return mode_ == 0 ? "PASTECLIP" : mode_ == 1 ? "PASTEBLOCK" : "PASTEORIG";
  }
  StepResult start(Session& session) override {
    if (clipboard_empty()) {
      return finish_refused(session, "Clipboard is empty.");
    }
    // Modes 0 and 1 wait for a point; mode 2 needs none and finishes here.
    if (mode_ != 2) return Step::Continue;
    auto r = paste_clipboard(session, geom::Affine2::identity());
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
  Prompt prompt(Session&) override { return new_prompt("Specify insertion point", true, false, false, false, true); }
  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    std::optional<geom::Vec2> p;
    // A plain point and a pick both serve as the insertion point; other input apart from Enter
    // keeps the prompt open.
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) p = geom::Vec2{pt->x, pt->y};
    if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) p = pk->pick.point;
    if (!p) return Step::Continue;
    if (mode_ == 1) {
      auto r = paste_clipboard_as_block(session, *p);
      if (!r) return std::unexpected(r.error());
    } else {
      // The same shift as in pasteclip_api: it brings the clipboard's base point onto the chosen
      // point.
      geom::Vec2 d = *p - session_clipboard().base_point;
      auto r = paste_clipboard(session, geom::Affine2::translation(d.x, d.y));
      if (!r) return std::unexpected(r.error());
    }
    return Step::Done;
  }
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 c) override {
    std::vector<doc::EntityKind> out;
    const Clipboard& clip = session_clipboard();
    geom::Vec2 d = c - clip.base_point;
    // Copies and moves at most the first 500 objects, which bounds the work of a preview; the
    // paste itself still takes them all.
    for (std::size_t i = 0; i < clip.objects.size() && i < kMaxPreviewObjects; ++i) {
      doc::EntityKind g = clip.objects[i].kind;
      doc::transform_entity(g, geom::Affine2::translation(d.x, d.y));
      out.push_back(std::move(g));
    }
    return out;
  }
  std::optional<DragTransform> drag_transform(Session& session) override {
    if (clipboard_empty() || mode_ == 2) return std::nullopt;
    const Clipboard& clip = session_clipboard();
    geom::Vec2 d = session.cursor_point - clip.base_point;
    // Passes the address of the clipboard's own list, not a copy. That address stays the same when
    // new contents are stored, so the generation goes with it to show that the objects differ.
    return DragTransform{geom::Affine2::translation(d.x, d.y), {}, {}, &clip.objects, clip.generation};
  }

 private:
  std::uint8_t mode_;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_cutclip_command(Session&) {
  return std::make_unique<ClipCommand>("CUTCLIP", true);
}
std::expected<CommandPtr, CommandError> new_copyclip_command(Session&) {
  return std::make_unique<ClipCommand>("COPYCLIP", false);
}
std::expected<CommandPtr, CommandError> new_cutbase_command(Session&) {
  return std::make_unique<BasePointCopy>(true);
}
std::expected<CommandPtr, CommandError> new_copybase_command(Session&) {
  return std::make_unique<BasePointCopy>(false);
}
// The numbers given here and below are the modes that PasteCommand tests.
std::expected<CommandPtr, CommandError> new_pasteclip_command(Session&) { return std::make_unique<PasteCommand>(0); }
std::expected<CommandPtr, CommandError> new_pasteblock_command(Session&) { return std::make_unique<PasteCommand>(1); }
std::expected<CommandPtr, CommandError> new_pasteorig_command(Session&) { return std::make_unique<PasteCommand>(2); }

}  // namespace quodra::engine

// The PEDIT steps shared by its single-polyline and Multiple modes.
#include "engine/cmd/pedit/pedit_support.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/pedit/pedit_edit.h"
#include "engine/cmd/pedit/pedit_internal.h"
#include "engine/curves/piece_gathering.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {


// Holds the steps that move a PEDIT record through its selection, convert and option states and
// carry out its edits, which both modes hand to `pedit_apply_option`. Single mode saves the
// target's geometry before an edit, Multiple mode the whole drawing with its edit set and saved
// vertices. A fit in Multiple mode has to go through `pedit_multi_fit`, which keeps the vertices
// that `pedit_multi_decurve` puts back. The record keeps handles, not pointers, and each step
// looks them up again because an edit can replace or remove an entity.
const doc::Entity* entity_in(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
  return e && *e ? e->get() : nullptr;
}

// Changes only the ASCII letters and leaves other bytes alone, so the result does not depend on
// the locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

CommandError pedit_no_object_error() { return command_failed("No object."); }
CommandError pedit_cannot_convert_error() { return command_failed("Cannot convert."); }
CommandError pedit_invalid_selection_error() { return command_failed("*Invalid selection*"); }
CommandError no_polyline_error() { return command_failed("No polyline."); }

// Objects selected beforehand are accepted at once and the selection prompt is skipped. Otherwise
// the selection is cleared and the record waits in `MultiSelect`.
StepResult pedit_multi_start(PeditRecord& rec, Session& session) {
  rec.state = PeditState::MultiSelect;
  rec.multi_selection = new_object_selection(session);
  if (!rec.multi_selection.selected.empty())
    return pedit_multi_accept_selection(rec, session, rec.multi_selection.selected);
  set_selection(session, {});
  return Step::Continue;
}

// Filters the handles down to editable polylines, lines and arcs, dropping the rest silently. The
// call is refused only when nothing is left, and then the record's edit set is not touched.
StepResult pedit_multi_accept_selection(PeditRecord& rec, Session& session, const std::vector<doc::Handle>& handles) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> kept;
  bool curves = false;
  for (doc::Handle h : handles) {
    const doc::Entity* e = entity_in(session, h);
    if (!e || !handle_is_editable(session, h)) continue;
    const bool curve = e->kind.is<doc::Line>() || e->kind.is<doc::Arc>();
    if (!curve && !e->kind.is<doc::LwPolyline>()) continue;
    // A single line or arc among the objects is enough to send the whole set through the convert
    // question first.
    curves = curves || curve;
    kept.push_back(h);
  }
  if (kept.empty()) {
    return finish_refused(session, "No polylines, lines or arcs selected.");
  }
  rec.edit_set = kept;
  rec.state = curves ? PeditState::MultiConvert : PeditState::MultiOptions;
  set_selection(session, std::move(kept));
  return Step::Continue;
}

Outcome pedit_multi_push_undo(PeditRecord& rec, Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The oldest snapshot makes room for the new one, so the stack stays within its limit and the
  // latest edits remain undoable.
  if (rec.multi_undo_stack.size() >= kMaxMultiSnapshots) rec.multi_undo_stack.pop_front();
  rec.multi_undo_stack.push_back({slot->drawing, rec.edit_set, rec.saved_vertex_map});
  return {};
}

Outcome pedit_multi_apply(PeditRecord& rec, Session& session, std::string_view option, const Json& args) {
  // The snapshot comes before the edit set is trimmed, so it holds the handles that belong to the
  // saved drawing.
  if (auto r = pedit_multi_push_undo(rec, session); !r) return r;
  // An earlier join may have absorbed members of the set, and applying an option to a handle that
  // is gone would fail the whole edit.
  std::erase_if(rec.edit_set, [&](doc::Handle h) { return entity_in(session, h) == nullptr; });
  // The first failure ends the loop. Polylines already edited stay edited, and the snapshot taken
  // before them stays on the stack.
  for (doc::Handle h : rec.edit_set)
    if (auto r = pedit_apply_option(session, h, option, args); !r) return std::unexpected(r.error());
  return {};
}

Outcome pedit_multi_fit(PeditRecord& rec, Session& session, std::string_view option) {
  for (doc::Handle h : rec.edit_set) {
    // Only the first fit saves the vertices. A second fit would otherwise store the fitted list,
    // say 9 vertices in place of the 5 that were there before.
    if (rec.saved_vertex_map.contains(h.value)) continue;
    if (const doc::Entity* e = entity_in(session, h))
      if (const auto* pl = e->kind.get_if<doc::LwPolyline>()) rec.saved_vertex_map.emplace(h.value, pl->vertices);
  }
  return pedit_multi_apply(rec, session, option, Json::object());
}

Outcome pedit_multi_decurve(PeditRecord& rec, Session& session) {
  // The common decurve runs first, and it also covers polylines that were never fitted here. For
  // the others the saved vertices then replace the denser fitted list.
  if (auto r = pedit_multi_apply(rec, session, "decurve", Json::object()); !r) return r;
  for (doc::Handle h : rec.edit_set) {
    auto saved = rec.saved_vertex_map.find(h.value);
    if (saved == rec.saved_vertex_map.end()) continue;
    const doc::Entity* e = entity_in(session, h);
    const auto* now = e ? e->kind.get_if<doc::LwPolyline>() : nullptr;
    if (!now) continue;
    // Starts from the polyline as it is now, so changes to its closed flag or constant width since
    // the fit are kept and only the vertices go back.
    doc::LwPolyline pl = *now;
    pl.vertices = saved->second;
    for (geom::PolyVertex& v : pl.vertices) v.bulge = 0;
    if (auto r = active_doc_set_entity_geometry(session, h, std::move(pl)); !r) return std::unexpected(r.error());
  }
  return {};
}

void pedit_single_push_undo(PeditRecord& rec, Session& session) {
  if (!rec.has_target) return;
  if (const doc::Entity* e = entity_in(session, rec.target)) rec.undo_stack.push_back(e->kind);
}

Outcome pedit_single_apply(PeditRecord& rec, Session& session, std::string_view option, const Json& args) {
  if (!rec.has_target) return std::unexpected(no_polyline_error());
  // The depth is noted because the push adds nothing when the target can't be found. Cutting back
  // to it after a failure removes exactly what this call added.
  const std::size_t depth = rec.undo_stack.size();
  pedit_single_push_undo(rec, session);
  if (auto r = pedit_apply_option(session, rec.target, option, args); !r) {
    rec.undo_stack.resize(depth);
    return std::unexpected(r.error());
  }
  return {};
}

Outcome pedit_undo_added_entities(PeditRecord& rec, Session& session) {
  // Looks at the latest group only, and removes it when the undo stack is at the depth recorded
  // with it: a group recorded at depth 2 waits until the stack holds 2 entries again.
  if (rec.added_entities.empty() || rec.added_entities.back().undo_depth != rec.undo_stack.size()) return {};
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  for (doc::Handle h : rec.added_entities.back().handles) doc::remove_entity_by_handle(d, h);
  rec.added_entities.pop_back();
  return {};
}

// Gives a copy, so the caller may change it or edit the drawing meanwhile. A target that is gone
// or still a line or arc gives nothing.
std::optional<doc::LwPolyline> pedit_target_polyline(bool has_target, doc::Handle target, const Session& session) {
  if (!has_target) return std::nullopt;
  const doc::Entity* e = entity_in(session, target);
  const auto* pl = e ? e->kind.get_if<doc::LwPolyline>() : nullptr;
  if (!pl) return std::nullopt;
  return *pl;
}

std::optional<Json> vertex_tangent_entry(const std::vector<VertexTangent>& tangents, std::size_t index,
                                         const geom::PolyVertex& vertex) {
  // Tangents are tied to a position, not to an index, so inserting a vertex before this one does
  // not shift them. The first within 1e-9 wins.
  auto it = std::find_if(tangents.begin(), tangents.end(), [&](const VertexTangent& t) {
    return std::hypot(t.point.x - vertex.p.x, t.point.y - vertex.p.y) <= 1e-9;
  });
  if (it == tangents.end()) return std::nullopt;
  // JSON has no infinity or NaN, so such a component is written as null.
  auto component = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  return Json{{"index", index}, {"direction", {component(it->direction.x), component(it->direction.y)}}};
}

// Builds the list that `parse_fit_tangents` reads, with indices from the current vertices.
// Vertices without a tangent are left out and get an estimated one.
Json pedit_fit_tangents_json(const PeditRecord& rec, const Session& session) {
  Json out = Json::array();
  const std::optional<doc::LwPolyline> pl = pedit_target_polyline(rec.has_target, rec.target, session);
  if (!pl) return out;
  for (std::size_t i = 0; i < pl->vertices.size(); ++i)
    if (std::optional<Json> entry = vertex_tangent_entry(rec.tangents, i, pl->vertices[i])) out.push_back(std::move(*entry));
  return out;
}

std::expected<bool, CommandError> parse_yes_no_answer(const CommandInput& input) {
  // Enter alone means Yes. Input that is neither a keyword nor text leaves the word empty and ends
  // in the error below.
  if (std::holds_alternative<CommandInput::Enter>(input.v)) return true;
  std::string word;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) word = lower(k->text);
  else if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) word = lower(t->text);
  if (word == "y" || word == "yes") return true;
  if (word == "n" || word == "no") return false;
  return std::unexpected(command_failed("Enter Yes or No."));
}

}  // namespace quodra::engine

/*
 * Builds a JSON report of a session and turns it into text. session_state_json gathers the
 * document list, the selection, the prompt and the settings into a plain nlohmann::json, whose
 * objects sort their keys, so the order in which members are assigned here is lost.
 * session_state_wire_text then puts the members of each document back in the order of
 * kDocumentKeys, which is why text for readers has to come from it and not from a plain dump.
 */
#include "engine/session/block_editor_state.h"
#include "engine/session/session_state_json.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/state/settings.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

// JSON has no NaN or infinity. Storing null here, not only when dumping, keeps the value equal to
// what parsing its text gives back.
Json member_value(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
Json member_value(const geom::Vec2& p) { return Json{{"x", member_value(p.x)}, {"y", member_value(p.y)}}; }
// Starts as an array, so an empty list gives [] and not null.
Json member_value(const std::vector<double>& list) {
  Json out = Json::array();
  for (double v : list) out.push_back(member_value(v));
  return out;
}
// Takes the types without an overload above. A float would match here exactly and miss the finite
// check, which covers double only.
template <class T>
Json member_value(const T& v) {
  return Json(v);
}

// The members of one open document in the order readers of the wire form see them.
constexpr std::array<std::string_view, 8> kDocumentKeys{"index",    "title",  "path",     "dirty",
                                                        "entities", "active", "revision", "blockEditor"};

std::size_t entity_count(const doc::Drawing& d) {
  std::size_t n = d.model.count();
  for (const doc::DrawingLayout& layout : d.layouts) n += layout.entities.count();
  return n;
}

}  // namespace

std::string_view isoplane_to_json(IsoPlane plane) {
  constexpr std::string_view names[] = {"left", "top", "right"};
  const auto i = static_cast<std::uint8_t>(plane);
  // A value past 2 reads as "left", so the index stays inside the table.
  return names[i <= 2 ? i : 0];
}

// Each name is both a member of Settings and its key on the wire, so renaming a field renames the
// key, and a new field stays out until it is listed. These 74 and the three written by hand below
// make the 77.
#define QUODRA_SETTINGS_FIELDS(X)                                                                                   \
  X(osmode) X(orthomode) X(polarmode) X(tempoverrides) X(polarang) X(gridmode) X(snapmode) X(snapang) X(osnaphatch) \
  X(gridmajor) X(zoomfactor) X(measureinit) X(viewLayerSnapshot) X(dynmode) X(dyndigrip) X(dyndivis)                \
  X(dynpiCartesian) X(dynpiAbsolute) X(dynprompt) X(lwdisplay) X(transparencyDisplay) X(plotTransparencyOverride)   \
  X(plotoffset) X(selectionCycling) X(selectionCyclingDisplay) X(selectsimilarmode) X(otrack) X(autosnap)           \
  X(trackpath) X(pickbox) X(aperture) X(pickfirst) X(acadlspasdoc) X(cmdecho) X(filedia) X(pickadd) X(pickdrag)     \
  X(pickstyle) X(gripsize) X(cursorsize) X(maxarray) X(offsetgaptype) X(isodraft) X(annoallvisible)                \
  X(annoautoscale) X(qpmode) X(highlight) X(selectioneffect) X(selectionpreview) X(previeweffect) X(previewfilter)  \
  X(grips) X(gripobjlimit) X(selectionarea) X(windowareacolor) X(crossingareacolor) X(selectionareaopacity)         \
  X(polarFlags) X(polarsnap) X(polardist) X(trimextendmode) X(edgemode) X(projmode) X(offseterase) X(blockeditlock) \
  X(pstylepolicy) X(defplstyle) X(deflplstyle) X(dblclkedit) X(mtextfit) X(xfadectl) X(auditctl) X(attreq)          \
  X(polaraddang)

Json serialize_settings(const Settings& s) {
  Json o = Json::object();
// X(osmode) becomes o["osmode"] = member_value(s.osmode).
#define QUODRA_SETTINGS_MEMBER(name) o[#name] = member_value(s.name);
  QUODRA_SETTINGS_FIELDS(QUODRA_SETTINGS_MEMBER)
#undef QUODRA_SETTINGS_MEMBER
#undef QUODRA_SETTINGS_FIELDS
  o["isoplane"] = isoplane_to_json(s.isoplane);
  o["snapunit"] = member_value(s.snapunit);
  o["gridunit"] = member_value(s.gridunit);
  return o;
}

// Entries already in the list stay in front. "index" counts from the session's first document, so
// after one existing entry the document at position 1 has index 0.
Json open_documents_json(const Session& session, Json documents) {
  for (std::size_t i = 0; i < session.documents.size(); ++i) {
    const DocumentSlot& slot = session.documents[i];
    Json d = Json::object();
    d["index"] = i;
    d["title"] = slot.title;
    d["path"] = slot.path ? Json(*slot.path) : Json(nullptr);
    // With the Block Editor open the slot holds the working drawing, which is never the
    // saved one: the drawing kept aside and the edits since opening tell instead.
    auto editor = block_editor_state(slot);
    // Either half is enough: a parent edited before the editor opened stays dirty with nothing
    // changed inside.
    d["dirty"] = editor ? editor->parent.modified() || block_editor_has_unsaved_changes(slot) : slot.modified();
    d["entities"] = slot.drawing ? entity_count(*slot.drawing) : 0;
    d["active"] = i == session.current;
    d["revision"] = slot.change_counter;
    d["blockEditor"] = editor ? Json(editor->name) : Json(nullptr);
    documents.push_back(std::move(d));
  }
  return documents;
}

Json session_state_json(Session& session) {
  Json documents = open_documents_json(session, Json::array());
  Json selection = Json::array();
  // Uppercase hex without prefix or padding: 255 becomes "FF".
  for (doc::Handle h : selection_handles(session)) selection.push_back(fmt::format("{:X}", h.value));
  Json o = Json::object();
  o["documents"] = std::move(documents);
  o["prompt"] = prompt_line(session);
  o["running"] = session.running ? Json(session.running->name) : Json(nullptr);
  o["selection"] = std::move(selection);
  o["settings"] = serialize_settings(drafting_grid_settings(session));
  return o;
}

std::string session_state_wire_text(const Json& state) {
  nlohmann::ordered_json out(state);
  if (out.is_object())
    if (auto documents = out.find("documents"); documents != out.end() && documents->is_array())
      for (nlohmann::ordered_json& d : *documents) {
        if (!d.is_object()) continue;
        // An ordered object appends new keys at its end, so the order is set by filling a fresh
        // one: extra, index, title comes out as index, title, extra.
        nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
        for (std::string_view key : kDocumentKeys)
          if (auto it = d.find(key); it != d.end()) ordered[std::string(key)] = std::move(*it);
        // Members outside kDocumentKeys follow in byte order. Those moved above are still in d as
        // emptied values, and the contains test keeps them from overwriting the real ones.
        for (auto& [key, value] : d.items())
          if (!ordered.contains(key)) ordered[key] = std::move(value);
        d = std::move(ordered);
      }
  // Bytes that are not valid UTF-8, as a path may hold, become U+FFFD; the default handler would
  // throw.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quodra::engine

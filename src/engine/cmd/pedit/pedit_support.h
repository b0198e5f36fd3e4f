// The editing state of the typed PEDIT command and the steps it shares between its
// single-polyline and Multiple modes: undo snapshots, the edit set, the vertex lists
// kept from before a fit, and the options applied through the structured editing.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

struct Session;

enum class PeditState : std::uint8_t {
  SelectPolyline = 0,
  ConfirmConvert = 1,
  Options = 2,
  PolylineWidth = 3,
  JoinSelect = 4,
  VertexOptions = 5,
  MoveVertex = 6,
  InsertVertex = 7,
  StartWidth = 8,
  EndWidth = 9,
  MarkOptions = 10,
  TangentDirection = 11,
  MultiSelect = 12,
  MultiConvert = 13,
  MultiOptions = 14,
  MultiWidth = 15,
  MultiFuzz = 16,
};

/// A tangent set at a vertex position during vertex editing, used by a later Fit.
struct VertexTangent {
  geom::Vec2 point;
  geom::Vec2 direction;  ///< unit, or (0, 0)
};

/// The objects a vertex Break added, and the single-edit undo depth at that moment.
struct AddedEntitiesRecord {
  std::uint64_t undo_depth = 0;
  std::vector<doc::Handle> handles;
};

using SavedVertexMap = std::unordered_map<std::uint64_t, std::vector<geom::PolyVertex>>;

/// One Multiple-mode undo step: the drawing, the edit set and the saved vertex lists.
struct MultiSnapshot {
  DrawingPtr drawing;
  std::vector<doc::Handle> edit_set;
  SavedVertexMap saved_vertex_map;
};

inline constexpr std::size_t kMaxMultiSnapshots = 64;

struct PeditRecord {
  bool has_target = false;
  doc::Handle target{};
  std::vector<doc::EntityKind> undo_stack;  ///< the target's geometries, newest last
  ObjectSelection join_selection;
  std::vector<VertexTangent> tangents;
  std::vector<AddedEntitiesRecord> added_entities;
  std::vector<doc::Handle> edit_set;
  ObjectSelection multi_selection;
  std::deque<MultiSnapshot> multi_undo_stack;
  std::optional<std::vector<geom::PolyVertex>> saved_vertices;
  SavedVertexMap saved_vertex_map;
  std::uint64_t vertex_index = 0;
  double start_width = 0;
  std::uint64_t second_mark = 0;
  bool breaking = false;
  PeditState state = PeditState::SelectPolyline;
};

StepResult pedit_multi_start(PeditRecord& rec, Session& session);
StepResult pedit_multi_accept_selection(PeditRecord& rec, Session& session, const std::vector<doc::Handle>& handles);
Outcome pedit_multi_push_undo(PeditRecord& rec, Session& session);
Outcome pedit_multi_apply(PeditRecord& rec, Session& session, std::string_view option, const nlohmann::json& args);
/// Fit or Spline, keeping each polyline's vertices from before its first fit.
Outcome pedit_multi_fit(PeditRecord& rec, Session& session, std::string_view option);
/// Decurve, giving fitted polylines their vertices from before the fit back, straight.
Outcome pedit_multi_decurve(PeditRecord& rec, Session& session);

void pedit_single_push_undo(PeditRecord& rec, Session& session);
Outcome pedit_single_apply(PeditRecord& rec, Session& session, std::string_view option, const nlohmann::json& args);
/// Removes what the newest Break added when its undo depth is the current one.
Outcome pedit_undo_added_entities(PeditRecord& rec, Session& session);
std::optional<doc::LwPolyline> pedit_target_polyline(bool has_target, doc::Handle target, const Session& session);
/// The entry of the `tangents` argument of Fit for one vertex: {"index", "direction"}
/// from the first tangent recorded within 1e-9 of its position (components that are
/// not finite as null), or none.
std::optional<nlohmann::json> vertex_tangent_entry(const std::vector<VertexTangent>& tangents, std::size_t index,
                                                   const geom::PolyVertex& vertex);
/// The `tangents` argument of Fit from the tangents recorded at the vertex positions.
nlohmann::json pedit_fit_tangents_json(const PeditRecord& rec, const Session& session);

/// Enter and "y"/"yes" mean yes, "n"/"no" no; else "Enter Yes or No.".
std::expected<bool, CommandError> parse_yes_no_answer(const CommandInput& input);

CommandError pedit_no_object_error();
CommandError pedit_cannot_convert_error();
CommandError pedit_invalid_selection_error();
CommandError no_polyline_error();

}  // namespace quodra::engine

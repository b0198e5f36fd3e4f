// DIVIDE and MEASURE: marks (points or block references) along a curve in equal parts
// or every given length; the interactive command builds the structured call's
// arguments and runs its handler, so both roads share checks and messages.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

CurvePath reversed_path(const CurvePath& path);

/// A piece of a polyline from one vertex to the next, as stored: zero-length ones too.
struct VertexPairPiece {
  geom::Vec2 start;
  geom::Vec2 end;
  double bulge = 0;
  friend bool operator==(const VertexPairPiece&, const VertexPairPiece&) = default;
};

/// The pieces with index in [first, last), piece i running from vertex i to vertex
/// (i + 1) mod count with vertex i's bulge; indices without both vertices give none.
std::vector<VertexPairPiece> vertex_pair_pieces(std::span<const geom::PolyVertex> vertices, std::size_t first,
                                                std::size_t last);
/// The same over a 3D polyline's plan points: straight pieces, z left out.
std::vector<VertexPairPiece> vertex_pair_pieces_3d(std::span<const geom::Vec3> vertices, std::size_t first,
                                                   std::size_t last);

/// {handle, segments, block?, align?} → {"handles": [...]}.
HandlerResult divide_api(Session& session, const Json& args);
/// {handle, length, block?, align?, from?} → {"handles": [...]}.
HandlerResult measure_api(Session& session, const Json& args);

class DivideMeasureCommand : public InteractiveCommand {
 public:
  enum class StepKind : std::uint8_t { SelectObject, Amount, BlockName, AlignBlock };
  explicit DivideMeasureCommand(bool measure) : measure_(measure) {}
  std::string_view name() const override { return measure_ ? "MEASURE" : "DIVIDE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult run(Session& session, double amount);

  bool measure_;
  StepKind step_ = StepKind::SelectObject;
  std::optional<std::pair<doc::Handle, geom::Vec2>> picked_;
  std::optional<std::string> block_name_;
  bool align_ = true;
};

}  // namespace quodra::engine

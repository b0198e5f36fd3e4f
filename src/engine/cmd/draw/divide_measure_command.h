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

/// One span of a polyline from a to b, as stored (zero-length ones too): straight for
/// bulge 0, else the arc of that bulge.
struct BulgeSpan {
  geom::Vec2 a;
  geom::Vec2 b;
  double bulge = 0;
  friend bool operator==(const BulgeSpan&, const BulgeSpan&) = default;
};

/// From each vertex to the next with the vertex's bulge, and the last to the first when
/// closed: n spans closed, n - 1 open.
std::vector<BulgeSpan> polyline_spans(std::span<const geom::PolyVertex> vertices, bool closed);
/// The same over a 3D polyline's plan points: straight spans, z left out.
std::vector<BulgeSpan> polyline_spans(std::span<const geom::Vec3> vertices, bool closed);
/// Where the point nearest p lies along the spans: the nearest span's index plus the
/// fraction along it; zero-length spans are passed over, and no span gives 0.
double chain_parameter_at_point(const std::vector<BulgeSpan>& spans, geom::Vec2 p);
/// The same along a path's segments, a segment of no length giving its start.
double path_parameter_at_point(const CurvePath& path, geom::Vec2 p);
/// The places dividing the path into n equal parts: the n - 1 inner ones of an open
/// path, n from its start on a closed one.
std::vector<geom::PathPoint> divide_placements(const CurvePath& path, std::uint64_t n);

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

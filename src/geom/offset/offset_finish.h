// Finishing one chain of surviving offset pieces: closing outer corners by the gap
// type (with validation), merging pieces of one source, and the length and area tests.
#pragma once

#include <optional>
#include <vector>

#include "geom/offset/offset_piece.h"
#include "geom/offset/offset_polyline.h"
#include "geom/offset/piece_index.h"
#include "geom/offset/raw_offset.h"

namespace quodra::geom {

/// Accepted gap pieces with their own index. One offset call keeps a list of them, of
/// falling size (see add_gap_batch); every query on them counts on the call's budget.
struct GapIndex {
  std::vector<OffsetSeg> segs;
  PieceIndex index;
};

/// What every chain of one offset call shares. The survivor list and its index hold the
/// geometry from before any gap filling.
struct FinishContext {
  const std::vector<OffsetCorner>& corners;
  const std::vector<OffsetPiece>& input;
  const PieceIndex& input_index;
  const std::vector<OffsetPiece>& survivors;
  const PieceIndex& survivor_index;
  double abs_distance = 0;
  double last_start_width = 0;
  double last_end_width = 0;
  double eps = 0;
  double tol = 0;
  OffsetGapType gap = OffsetGapType::Rounded;
  WorkBudget& budget;
};

/// The chain as a polyline, or nothing when it is too short or a closed one encloses no
/// area. `gaps` grows with the gap pieces accepted.
std::optional<BulgePolyline> finish_offset_chain(std::vector<OffsetPiece> pieces, bool closed, const FinishContext& ctx,
                                                 std::vector<GapIndex>& gaps);

/// One chain of surviving pieces, in order.
struct OffsetChain {
  std::vector<OffsetPiece> pieces;
  bool closed = false;
};
/// Every chain finished by finish_offset_chain, one after another, with one list of gap
/// indexes; the polylines in chain order.
std::vector<BulgePolyline> finish_offset_chains(std::vector<OffsetChain> chains, const FinishContext& ctx);

/// True when a gap piece comes too near the input or crosses another survivor (other
/// than the group's own join) or an accepted gap piece, or the budget ran out.
bool gap_pieces_rejected(const std::vector<OffsetSeg>& gap_pieces, std::size_t corner, const FinishContext& ctx,
                         const std::vector<GapIndex>& gaps);

/// The parameter on `piece` where the chamfer line's carrier meets it nearest to the
/// reference point, after the start (or before the end) by more than the slack.
std::optional<double> chamfer_param(double tol, const OffsetSeg& chamfer, const OffsetSeg& piece, Vec2 reference,
                                    bool after_start);

/// Adds a batch of gap pieces, first absorbing the trailing indexes not larger than it.
void add_gap_batch(std::vector<GapIndex>& gaps, std::vector<OffsetSeg> batch, WorkBudget& budget);

}  // namespace quodra::geom

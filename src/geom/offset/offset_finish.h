// Finishing one chain of surviving offset pieces: closing outer corners by the gap
// type (with validation), merging pieces of one source, and the length and area tests.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geom/offset/offset_piece.h"
#include "geom/offset/offset_polyline.h"
#include "geom/offset/piece_index.h"
#include "geom/offset/raw_offset.h"

namespace quodra::geom {

/// Accepted gap pieces with their own index; an offset keeps a few of falling size.
struct GapIndex {
  std::vector<OffsetSeg> segs;
  PieceIndex index;
};

/// All accepted gap pieces of one offset. Pieces up to a few cells across sit in a hash
/// grid of cells as wide as the offset distance, which takes each insertion at constant
/// cost; larger ones (or all, when the cell size is unusable) go to the indexes.
class GapPieces {
 public:
  explicit GapPieces(double cell);

  /// Adds the pieces of one accepted corner.
  void add(std::vector<OffsetSeg> batch, WorkBudget& budget);
  /// Pieces held, in the grid and in the indexes.
  std::size_t count() const;
  /// Visits every piece whose box meets q, as PieceIndex::query does (a grid piece may
  /// be visited more than once).
  template <class Visit>
  QueryEnd query(const Extents& q, WorkBudget& budget, Visit&& visit) const;

 private:
  struct Cells {
    std::int64_t x0, y0, x1, y1;
  };
  struct Entry {
    std::size_t piece;
    std::size_t next;  ///< next entry of the same cell, or npos
  };
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::optional<Cells> cells_of(const Extents& box) const;
  static std::uint64_t key(std::int64_t x, std::int64_t y);

  double cell_;
  std::vector<OffsetSeg> segs_;
  std::vector<Extents> boxes_;
  std::vector<Entry> entries_;
  std::unordered_map<std::uint64_t, std::size_t> heads_;
  std::vector<GapIndex> large_;
};

template <class Visit>
QueryEnd GapPieces::query(const Extents& q, WorkBudget& budget, Visit&& visit) const {
  auto visit_entry = [&](std::size_t k) {
    if (!budget.step()) return QueryEnd::Exhausted;
    if (boxes_meet(boxes_[k], q) && !visit(segs_[k])) return QueryEnd::Stopped;
    return QueryEnd::Done;
  };
  std::optional<Cells> c = q.is_empty() ? std::nullopt : cells_of(q);
  if (c && (c->x1 - c->x0 + 1) * (c->y1 - c->y0 + 1) <= 1024) {
    for (std::int64_t x = c->x0; x <= c->x1; ++x)
      for (std::int64_t y = c->y0; y <= c->y1; ++y) {
        auto head = heads_.find(key(x, y));
        if (head == heads_.end()) continue;
        for (std::size_t e = head->second; e != npos; e = entries_[e].next)
          if (QueryEnd end = visit_entry(entries_[e].piece); end != QueryEnd::Done) return end;
      }
  } else if (!q.is_empty()) {
    for (std::size_t k = 0; k < segs_.size(); ++k)
      if (QueryEnd end = visit_entry(k); end != QueryEnd::Done) return end;
  }
  for (const GapIndex& gi : large_) {
    QueryEnd end = gi.index.query(q, [&](std::size_t i) { return visit(gi.segs[i]); }, budget);
    if (end != QueryEnd::Done) return end;
  }
  return QueryEnd::Done;
}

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
                                                 GapPieces& gaps);

/// One chain of surviving pieces, in order.
struct OffsetChain {
  std::vector<OffsetPiece> pieces;
  bool closed = false;
};
/// Every chain finished as finish_offset_chain does them one after another with one
/// set of gap pieces; the polylines in chain order.
std::vector<BulgePolyline> finish_offset_chains(std::vector<OffsetChain> chains, const FinishContext& ctx);

/// True when a gap piece comes too near the input or crosses another survivor (other
/// than the group's own join) or an accepted gap piece, or the budget ran out.
bool gap_pieces_rejected(const std::vector<OffsetSeg>& gap_pieces, std::size_t corner, const FinishContext& ctx,
                         const GapPieces& gaps);

/// The parameter on `piece` where the chamfer line's carrier meets it nearest to the
/// reference point, after the start (or before the end) by more than the slack.
std::optional<double> chamfer_param(double tol, const OffsetSeg& chamfer, const OffsetSeg& piece, Vec2 reference,
                                    bool after_start);

/// Adds a batch of gap pieces, first absorbing the trailing indexes not larger than it.
void add_gap_batch(std::vector<GapIndex>& gaps, std::vector<OffsetSeg> batch, WorkBudget& budget);

}  // namespace quodra::geom

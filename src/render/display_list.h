// The display list: the flat, draw-ordered primitives every output of a drawing
// (canvas, previews, PNG, SVG, PDF, plotting) consumes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "geom/types.h"

namespace quodra::render {

using geom::Extents;
using geom::Vec2;

/// The allocator of the display list's large arrays. It constructs as the standard one
/// does, except while `leave_unset` is set on the same thread (`resize_for_overwrite`):
/// there new elements are left unset, for a merge that writes every one of them on all
/// threads; sizing hundreds of megabytes of zeros on one thread cost more than the copy.
template <typename T>
struct ListAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = ListAllocator<U>;
  };
  ListAllocator() noexcept = default;
  template <typename U>
  ListAllocator(const ListAllocator<U>&) noexcept {}
  static inline thread_local bool leave_unset = false;
  // Sets `leave_unset` for its lifetime, also when the sizing throws.
  struct Unset {
    Unset() noexcept { leave_unset = true; }
    ~Unset() { leave_unset = false; }
    Unset(const Unset&) = delete;
    Unset& operator=(const Unset&) = delete;
  };
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if (leave_unset) return;
    ::new (static_cast<void*>(p)) U();
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  friend bool operator==(const ListAllocator&, const ListAllocator<U>&) noexcept {
    return true;
  }
};

/// A display list's large array.
template <typename T>
using ListArray = std::vector<T, ListAllocator<T>>;

/// Sizes `v` to `n`, leaving the new elements unset: every one must be written before
/// it is read.
template <typename T>
void resize_for_overwrite(ListArray<T>& v, std::size_t n) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  const typename ListAllocator<T>::Unset unset;
  v.resize(n);
}

/// The colour handed to emitters: `flags` non-zero paints in the output's foreground
/// colour; `aci` is the colour index it came from (0 for a true colour).
struct PackedColor {
  std::uint8_t flags = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t aci = 0;
  friend bool operator==(const PackedColor&, const PackedColor&) = default;
};

enum class PrimitiveKind : std::uint8_t { Xline = 0, Ray = 1, Stroke = 2, Fill = 3, Mask = 4, Point = 5 };

/// One primitive; `first`/`count` index `vertices` (xline, ray, stroke, point) or
/// `fill_vertices` (fill, mask: every three points one triangle).
struct DisplayPrimitive {
  std::uint64_t entity = 0;
  float width = 0.0f;  // millimetres; 0 is the thinnest line of the output
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t transparency = 0;  // 0..90
  PrimitiveKind kind = PrimitiveKind::Stroke;
  std::uint8_t color_flags = 0;
  friend bool operator==(const DisplayPrimitive&, const DisplayPrimitive&) = default;
};

/// One filled font glyph of plot output (or of a render asking for glyph outlines),
/// linked to its fill primitive. A stand-in's fill is the glyph's box, not its
/// shape: the glyph is drawn from the record, or from its triangles where a clip cuts it.
/// The stand-in's fill keeps no points (count 0) where the render drew it: its box
/// follows from the record (stand_in_triangles), whose detail `box_detail` names; a
/// viewport's clip gives the stand-ins it keeps their six points.
/// A text-heavy view holds millions of these, written once by the layout and once more
/// by the merge, so the record keeps only what its readers use, packed (72 bytes), and
/// names its face's bytes by a plain pointer: the list holding it keeps them alive
/// (`DisplayList::faces`), as a count per record bumped by every thread was the cost.
struct GlyphRecord {
  const void* font_data = nullptr;  // a text::FontData's bytes, held by the record's list
  Vec2 origin;
  double matrix[4] = {1, 0, 0, 1};
  std::uint32_t face_index = 0;
  std::uint32_t character = 0;
  std::uint32_t primitive = 0xFFFFFFFFu;
  std::uint16_t glyph_id = 0;
  bool stand_in = false;
  std::uint8_t box_detail = 0;  // pack_glyph_detail of the stand-in box's detail
};
static_assert(std::is_trivially_copyable_v<GlyphRecord>);
static_assert(sizeof(GlyphRecord) <= 72, "a glyph record is written millions of times: keep it small");

struct TextBox {
  Vec2 corners[4];
  friend bool operator==(const TextBox&, const TextBox&) = default;
};

/// A plot style's line end, join and fill still to apply to one primitive; all zero
/// means nothing to do.
struct PendingStrokeStyle {
  std::uint8_t end = 0, join = 0, fill = 0;
  friend bool operator==(const PendingStrokeStyle&, const PendingStrokeStyle&) = default;
};

/// The sheet of a layout render, in paper units.
struct SheetInfo {
  Vec2 area_min, area_max;
  Vec2 size;
  double mm_per_unit = 1.0;
};

/// What a render left out because one of its limits stopped it: block references it met
/// nested kMaxBlockDepth deep (drawn without their blocks), fills with more edges than
/// the fill may take (kMaxScanFillEdges), array references with more columns or rows than
/// are drawn (doc::kMaxArraySide) and the copies not drawn, texts longer than text::kMaxTextCharacters and their characters not
/// drawn, texts whose glyphs need more than text::kTextPointBudget outline points and
/// their glyphs not drawn, block instances met at the render's limit of instances
/// (kMaxBlockInstances) and the entities inside them not drawn, the entities of the
/// view met once the render's point budget was spent (with that budget); counted where
/// they were met.
struct LeftOut {
  std::uint64_t deep_references = 0;
  std::uint64_t large_fills = 0;
  std::uint64_t cut_arrays = 0;
  std::uint64_t array_copies = 0;
  std::uint64_t long_texts = 0;
  std::uint64_t text_characters = 0;
  std::uint64_t heavy_texts = 0;
  std::uint64_t text_glyphs = 0;
  std::uint64_t cut_instances = 0;
  std::uint64_t instance_entities = 0;
  std::uint64_t past_point_budget = 0;
  std::uint64_t point_budget = 0;  ///< set with past_point_budget
  friend bool operator==(const LeftOut&, const LeftOut&) = default;
};

/// Primitives in draw order (later ones paint over earlier ones). Invariants: every
/// primitive's range lies inside its point array; `pending_styles` is never longer
/// than `primitives`, nor is `primitive_layers`; `extents` holds only finite points of
/// strokes, fills and dots.
struct DisplayList {
  std::optional<SheetInfo> sheet;
  ListArray<DisplayPrimitive> primitives;
  ListArray<Vec2> vertices;
  ListArray<Vec2> fill_vertices;
  std::vector<std::uint32_t> primitive_layers;
  ListArray<GlyphRecord> glyphs;
  // The font bytes the glyph records name, each once: every road that copies records
  // from one list into another carries these along (keep_faces).
  std::vector<std::shared_ptr<const void>> faces;
  std::vector<TextBox> text_boxes;
  std::vector<PendingStrokeStyle> pending_styles;
  Extents extents;
  // The points the glyph stand-ins that keep none count for against the point budget
  // (six each), as if they held them.
  std::uint64_t stand_in_points = 0;
  std::uint64_t block_instances = 0;
  std::uint64_t cached_block_draws = 0;
  LeftOut left_out;
};

/// Keeps the face `face` alive for the list's records, once.
inline void keep_face(DisplayList& l, const std::shared_ptr<const void>& face) {
  if (!face || (!l.faces.empty() && l.faces.back() == face)) return;
  for (const auto& f : l.faces)
    if (f == face) return;
  l.faces.push_back(face);
}
/// The same for a share of the face's own type, converted only when the list does not
/// hold the face yet: a glyph's text is mostly the face the list took last, and the
/// conversion's count up and down cost more than that look.
template <typename T>
inline void keep_face(DisplayList& l, const std::shared_ptr<T>& face) {
  if (!face || (!l.faces.empty() && l.faces.back().get() == static_cast<const void*>(face.get()))) return;
  keep_face(l, std::shared_ptr<const void>(face));
}
/// Keeps the faces of `source`'s records alive for `dest`, into which they are copied.
inline void keep_faces(DisplayList& dest, const DisplayList& source) {
  for (const auto& f : source.faces) keep_face(dest, f);
}
/// The list's share of the face bytes at `font`; none when it holds none.
inline const std::shared_ptr<const void>* held_face(const DisplayList& l, const void* font) {
  for (const auto& f : l.faces)
    if (f.get() == font) return &f;
  return nullptr;
}

/// The points a glyph's stand-in box would hold: two triangles.
inline constexpr std::uint64_t kStandInPoints = 6;

/// The lists of one picture in draw order, read as the list that appending them in
/// turn gives: primitive pi of the whole is primitive pi - first(k) of list k. For the
/// outputs that walk a view drawn side by side without a merged copy of it.
class ListParts {
 public:
  explicit ListParts(std::span<const DisplayList> lists);
  std::size_t primitives() const { return first_.back(); }
  std::span<const DisplayList> lists() const { return lists_; }
  std::size_t first(std::size_t k) const { return first_[k]; }
  bool any_glyphs() const;

  /// Finds the list of a primitive of the whole, quickest when asked in ascending order.
  class Reader {
   public:
    explicit Reader(const ListParts& parts) : parts_(parts) {}
    /// For pi below primitives().
    const DisplayList& list_of(std::size_t pi) {
      while (parts_.first_[k_] > pi) --k_;
      while (pi >= parts_.first_[k_ + 1]) ++k_;
      return parts_.lists_[k_];
    }
    /// The index in its own list of a primitive of the whole.
    std::size_t local(std::size_t pi) {
      list_of(pi);
      return pi - parts_.first_[k_];
    }
    const DisplayPrimitive& primitive(std::size_t pi) {
      const DisplayList& l = list_of(pi);
      return l.primitives[pi - parts_.first_[k_]];
    }

   private:
    const ListParts& parts_;
    std::size_t k_ = 0;
  };

 private:
  std::span<const DisplayList> lists_;
  std::vector<std::size_t> first_;
};

/// True for the kinds whose points live in `fill_vertices`.
inline bool uses_fill_vertices(PrimitiveKind k) { return k == PrimitiveKind::Fill || k == PrimitiveKind::Mask; }

/// Appends `source` after `dest`, re-basing its point indices; the order of the result
/// is dest's primitives then source's.
void append_display_list(DisplayList& dest, DisplayList&& source);
/// The same as appending each source in turn (leaving them empty), with the copying of
/// their primitives, points and glyphs shared out over threads.
void append_display_lists(DisplayList& dest, std::vector<DisplayList>&& sources);

/// Grows `into` by `more` as appending a list of extents `more` grows the list's.
void add_extents(Extents& into, const Extents& more);

/// Lets go of the list's storage, the work shared out over threads: a text-heavy view
/// holds hundreds of megabytes, whose freeing on one thread outlasted its painting.
void release_display_list(DisplayList&& list);
/// The same for several lists at once; `lists` is left empty.
void release_display_lists(std::vector<DisplayList>&& lists);
/// Lets go of the list's points (`vertices` and `fill_vertices`, left empty), their
/// pages handed back to the system at once however small the arrays: freed memory of a
/// worker's arena otherwise stays with the process.
void release_list_points(DisplayList& list);
/// Hands the whole pages of a large block of `bytes` at `data` back to the system, side
/// by side, ahead of its free: the block stays usable and reads as zeros there.
void give_back_pages(void* data, std::size_t bytes);

/// Adds without wrapping past the largest value.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a + b < a ? ~0ull : a + b; }

inline void add_left_out(LeftOut& into, const LeftOut& more) {
  into.deep_references = saturating_add(into.deep_references, more.deep_references);
  into.large_fills = saturating_add(into.large_fills, more.large_fills);
  into.cut_arrays = saturating_add(into.cut_arrays, more.cut_arrays);
  into.array_copies = saturating_add(into.array_copies, more.array_copies);
  into.long_texts = saturating_add(into.long_texts, more.long_texts);
  into.text_characters = saturating_add(into.text_characters, more.text_characters);
  into.heavy_texts = saturating_add(into.heavy_texts, more.heavy_texts);
  into.text_glyphs = saturating_add(into.text_glyphs, more.text_glyphs);
  into.cut_instances = saturating_add(into.cut_instances, more.cut_instances);
  into.instance_entities = saturating_add(into.instance_entities, more.instance_entities);
  into.past_point_budget = saturating_add(into.past_point_budget, more.past_point_budget);
  if (more.point_budget > into.point_budget) into.point_budget = more.point_budget;
}

}  // namespace quodra::render

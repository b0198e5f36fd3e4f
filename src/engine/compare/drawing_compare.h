// Drawing comparison: which entities of the active document's current space exist
// only there (added), only in another drawing (removed), in both under one handle but
// different (changed), or the same (common); the regions of change to step through,
// and the comparison the session keeps until it is closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// At most this many entities of each space are compared.
inline constexpr std::size_t kCompareEntityLimit = 200000;
/// At most this many items of each list are reported; counts and regions cover all.
inline constexpr std::size_t kCompareListLimit = 1000;

struct CompareEntry {
  doc::SharedEntity entity;
  std::uint64_t geometry = 0;
  std::uint64_t properties = 0;
};

/// One entity present under the same handle in both drawings that differs; at least
/// one flag is set.
struct ChangedPair {
  doc::Handle handle;
  doc::Handle other;
  bool geometry_differs = false;
  bool properties_differs = false;
};

struct CompareOutcome {
  std::vector<doc::Handle> added;    // active drawing, draw order
  std::vector<doc::Handle> removed;  // other drawing, draw order
  std::vector<ChangedPair> changed;  // active drawing's draw order
  std::uint64_t common = 0;
  bool truncated = false;
};

/// The comparison a session keeps; it holds the other drawing alive.
struct DrawingComparison {
  std::uint64_t document_id = 0;
  std::string other_name;
  std::optional<std::string> other_path;
  std::shared_ptr<const doc::Drawing> other;
  std::optional<std::string> layout;
  std::vector<doc::Handle> added, removed;
  std::vector<std::pair<doc::Handle, doc::Handle>> changed;
  std::vector<geom::Extents> regions;  // navigation order
  std::uint64_t common = 0;
  bool truncated = false;
  std::optional<std::size_t> current_region;
};

/// The session's comparison, absent when none is open.
std::optional<DrawingComparison>& session_comparison(Session& session);

/// Rounds every real to 6 decimals (halves away from zero; -0 becomes 0, non-finite
/// null), below depth 64.
void round_json_floats(Json& value, int depth);

std::vector<CompareEntry> collect_compare_entries(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                                  bool& truncated);
CompareOutcome compare_drawings(const doc::Drawing& active, const doc::Drawing& other,
                                const std::optional<std::string>& layout);
/// The boxes of every change gathered into at most 32 × 32 cells, top row first.
std::vector<geom::Extents> compare_regions(const doc::Drawing& active, const doc::Drawing& other,
                                           const CompareOutcome& outcome);

/// The structured handlers of the compare family.
HandlerResult compare_handler(Session& session, const Json& args);
HandlerResult step_compare_region(Session& session, int direction);
Json close_comparison(Session& session);
HandlerResult export_comparison(Session& session, const Json& args);

/// {handle, other, type, what} of one changed pair; none when the active drawing has
/// no such entity.
std::optional<Json> changed_item_json(const doc::Drawing& active, const ChangedPair& pair);

}  // namespace quodra::engine

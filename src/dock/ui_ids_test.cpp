/*
 * Fixes the numeric ids that the dock derives from text, numbers and parent ids, then checks the
 * frame-edge and drag-focus decisions. The id tests use literal constants, inequality between
 * nearby inputs, and composition, where a focus or pointer id must equal the child id built by
 * hand from its parts. The edge test feeds each returned record into the next call, since the
 * state is kept there; the drag test passes plain flags and reads the decisions back.
 */
#include "dock/ui_ids.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

// Literal values catch a change of the algorithm that the relative checks below would let through:
// a different hash could still be stable, non-zero and distinct.
TEST(UiIds, KnownValues) {
  EXPECT_EQ(ui_id_from_text_b("abc"), 0x4f1203fa6524b8aaULL);
  EXPECT_EQ(ui_id_from_text_c("abc"), 0xf9b501cf47008e7eULL);
  EXPECT_EQ(ui_id_from_text_and_number_b("abc", 1), 0xf52dab108e934fe4ULL);
  EXPECT_EQ(ui_id_from_text_b(""), 0x7fd7289161f983f0ULL);
  EXPECT_EQ(child_id_from_text(ui_id_from_text_c("abc"), "abc"), 0x06b585ca53fcabc3ULL);
  EXPECT_EQ(child_id_from_id(kRootViewportId, ui_id_from_text_b("abc")), 0xa709be1c9b158b99ULL);
}

TEST(UiIds, EveryLengthBranchGivesItsOwnStableNonZeroId) {
  std::set<UiId> seen;
  for (std::size_t n : {0, 1, 2, 3, 4, 8, 9, 16, 17, 32, 33}) {
    std::string s(n, 'x');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    UiId id = ui_id_from_text_b(s);
    EXPECT_NE(id, 0u) << n;
    EXPECT_EQ(id, ui_id_from_text_b(s)) << n;
    EXPECT_TRUE(seen.insert(id).second) << n;
    // A change in the first or the last byte reaches the id.
    if (n > 0) {
      std::string first = s, last = s;
      // Flips the lowest bit, so 'a' (0x61) becomes 0x60; at length 1 both edits hit the same
      // byte.
      first.front() ^= 1;
      last.back() ^= 1;
      EXPECT_NE(ui_id_from_text_b(first), id) << n;
      EXPECT_NE(ui_id_from_text_b(last), id) << n;
    }
  }
  // For 17 bytes and more the middle bytes count too.
  std::string a(33, 'q'), b = a;
  b[20] = 'r';
  EXPECT_NE(ui_id_from_text_b(a), ui_id_from_text_b(b));
}

TEST(UiIds, KeysCountEveryPartInOrder) {
  // Both pairs join to "abc", so the id has to depend on where the first text ends.
  EXPECT_NE(child_id_from_text_pair(7, "ab", "c"), child_id_from_text_pair(7, "a", "bc"));
  EXPECT_NE(child_id_from_text_pair(7, "a", "b"), child_id_from_text_pair(7, "b", "a"));
  EXPECT_NE(child_id_from_text_pair(7, "a", "b"), child_id_from_text_pair(8, "a", "b"));
  EXPECT_NE(hash_ui_key(std::nullopt), hash_ui_key(""));
  EXPECT_EQ(hash_ui_key("x"), hash_ui_key(std::string_view("x")));
}

TEST(UiIds, FocusAndPointerIdsAreChildrenOfTheirParts) {
  EXPECT_EQ(window_focus_id(kRootViewportId),
            child_id_from_id(ui_id_from_text_c("velder-ui-window-focus"), viewport_ui_id(kRootViewportId)));
  EXPECT_NE(window_focus_id(1), window_focus_id(2));
  EXPECT_EQ(pointer_focus_id(42), child_id_from_id(42, ui_id_from_text_b("pointer-focus")));
}

TEST(FrameEdge, AnswersOnlyInTheFrameAfterTheValueTurnedOff) {
  struct Step {
    std::uint64_t frame;
    bool value;
    bool turned_off;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"true then false", {{1, true, false}, {2, false, true}}},
      {"gap of a frame starts over", {{1, true, false}, {3, false, false}}},
      {"first call ever", {{5, false, false}}},
      {"same frame twice", {{1, true, false}, {2, false, true}, {2, true, true}}},
      {"stays off", {{1, true, false}, {2, false, true}, {3, false, false}}},
  };
  for (const auto& c : cases) {
    std::optional<FrameEdgeRecord> stored;
    for (const auto& s : c.steps) {
      auto u = update_frame_edge(stored, s.frame, s.value);
      // A second call within frame 2 must repeat the answer, even when its value is true again.
      EXPECT_EQ(u.turned_off, s.turned_off) << c.name << " frame " << s.frame;
      // In the gap case, frame 3 gets the record of frame 1; as 3 is not 1 + 1, the drop from true
      // to false goes unreported.
      stored = u.record;
    }
  }
}

TEST(FrameEdge, DragFocusIsGivenBackOnlyWhenTheDragTookIt) {
  // Focused from the keyboard before the drag: no marker, nothing given up.
  auto start = hold_focus_while_dragging(true, false, /*has_focus=*/true, false);
  EXPECT_FALSE(start.set_marker);
  EXPECT_TRUE(start.request_focus);
  // The focus is held here too, yet the absent marker keeps it from being released.
  auto stop = hold_focus_while_dragging(false, true, true, /*marker_present=*/false);
  EXPECT_FALSE(stop.release_focus);
  // Not focused: the drag takes the focus and gives it back at its end.
  start = hold_focus_while_dragging(true, false, false, false);
  EXPECT_TRUE(start.set_marker);
  EXPECT_TRUE(start.request_focus);
  stop = hold_focus_while_dragging(false, true, true, true);
  EXPECT_TRUE(stop.clear_marker);
  EXPECT_TRUE(stop.release_focus);
}

}  // namespace
}  // namespace quodra::dock

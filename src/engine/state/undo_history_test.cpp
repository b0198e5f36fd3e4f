// Undo steps under the three control modes, the step limit with marks and an open
// group, group closing and marks.
#include <gtest/gtest.h>

#include "engine/state/undo_history.h"

namespace quodra::engine {
namespace {

// No test here reads the drawing, so a null snapshot will do.
UndoStep step(std::string label) { return UndoStep{std::move(label), {}, nullptr}; }

std::vector<std::string> labels(const UndoHistory& h) {
  std::vector<std::string> out;
  for (const auto& s : h.steps) out.push_back(s.label);
  return out;
}

TEST(UndoHistory, ControlOneKeepsTheLastAndNoneKeepsNothing) {
  UndoHistory h;
  h.redo.push_back(step("r"));
  set_undo_control(h, UndoControl::One);
  for (auto l : {"a", "b", "c"}) record_undo_step(h, step(l));
  EXPECT_EQ(labels(h), std::vector<std::string>{"c"});
  EXPECT_TRUE(h.redo.empty());
  // The redo list is checked before another step is recorded, so it is set_undo_control itself
  // that must empty it.
  h.redo.push_back(step("r"));
  set_undo_control(h, UndoControl::None);
  EXPECT_TRUE(h.steps.empty());
  EXPECT_TRUE(h.redo.empty());
  record_undo_step(h, step("d"));
  EXPECT_TRUE(h.steps.empty());
}

TEST(UndoHistory, LimitDropsTheOldestAndLowersMarks) {
  UndoHistory h;
  add_undo_mark(h);  // at 0
  for (std::size_t i = 0; i < kMaxUndoSteps; ++i) {
    record_undo_step(h, step(std::to_string(i)));
    if (i == 4) add_undo_mark(h);  // at 5
  }
  // This is step 2001, one over the limit: step 0 goes, the mark at 5 drops to 4 and the mark at 0
  // cannot go lower.
  record_undo_step(h, step("new"));
  EXPECT_EQ(h.steps.size(), kMaxUndoSteps);
  EXPECT_EQ(h.steps.front().label, "1");
  EXPECT_EQ(h.marks, (std::vector<std::size_t>{0, 4}));
}

TEST(UndoHistory, AnOpenGroupProtectsItsFirstStep) {
  UndoHistory h;
  for (int i = 0; i < 3; ++i) record_undo_step(h, step("pre" + std::to_string(i)));
  h.open_group = 3;
  while (h.steps.size() < kMaxUndoSteps) record_undo_step(h, step("g"));
  // One step too many while three lie before the group: pre0 goes and the group start moves from 3
  // to 2.
  record_undo_step(h, step("last"));
  EXPECT_EQ(h.steps.size(), kMaxUndoSteps);
  EXPECT_EQ(*h.open_group, 2u);
  EXPECT_EQ(h.steps.front().label, "pre1");

  UndoHistory g;
  g.open_group = 0;
  // The group starts at 0, so there is no earlier step to give up. The labels after the first
  // equal their positions, which shows that step 1 is the one removed.
  record_undo_step(g, step("first"));
  while (g.steps.size() < kMaxUndoSteps) record_undo_step(g, step(std::to_string(g.steps.size())));
  record_undo_step(g, step("last"));
  EXPECT_EQ(g.steps.size(), kMaxUndoSteps);
  EXPECT_EQ(g.steps[0].label, "first");
  EXPECT_EQ(g.steps[1].label, "2");  // the step right after the group's first went
  EXPECT_TRUE(label_undo_step(g, "Group"));
  EXPECT_EQ(labels(g), std::vector<std::string>{"Group"});
}

TEST(UndoHistory, ClosingGroupsAndMarks) {
  UndoHistory h;
  EXPECT_FALSE(label_undo_step(h, "x"));
  record_undo_step(h, step("a"));
  h.open_group = 1;
  add_undo_mark(h);
  // A mark beyond the one recorded step; closing the group at 1 must drop it and keep the mark at
  // 1.
  h.marks.push_back(5);
  EXPECT_TRUE(label_undo_step(h, "Group"));  // nothing recorded: steps unchanged
  EXPECT_EQ(labels(h), std::vector<std::string>{"a"});
  EXPECT_EQ(h.marks, std::vector<std::size_t>{1});
  EXPECT_FALSE(h.open_group);

  UndoHistory m;
  for (std::size_t i = 0; i < kMaxUndoMarks + 1; ++i) {
    record_undo_step(m, step("s"));
    add_undo_mark(m);
  }
  EXPECT_EQ(m.marks.size(), kMaxUndoMarks);
  // Marks were set at 1 to 1001, and the limit of 1000 pushed out the mark at 1.
  EXPECT_EQ(m.marks.front(), 2u);
  // Below a mark (after undo), recording drops it.
  m.redo.push_back(std::move(m.steps.back()));
  m.steps.pop_back();
  // With 1000 steps left, the mark at 1001 goes and the one at 1000 becomes the last.
  record_undo_step(m, step("t"));
  EXPECT_TRUE(m.redo.empty());
  EXPECT_LE(m.marks.back(), m.steps.size());
}

}  // namespace
}  // namespace quodra::engine

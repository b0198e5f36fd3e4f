// Listed handles against the current drawing's spaces, and the same-pattern check.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "engine/entities/handle_checks.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

// Builds a drawing with a line and a hatch in both model space and a layout, then checks which
// handles are reported gone and when a list counts as hatches of one pattern. The empty session
// comes first, because the case without a drawing can only be tested before the document is made.
TEST(HandleChecks, GoneHandlesAndHatchPatterns) {
  Session s = new_session();
  EXPECT_TRUE(handles_in_no_space(s, std::vector<doc::Handle>{doc::Handle{1}}).empty());  // no drawing
  new_drawing_document(s, false);
  // Refers to the session's own drawing, so entities added or removed through `d` are seen by
  // handles_in_no_space(s, ...).
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  ASSERT_FALSE(d.layouts.empty());
  auto add = [&](const doc::Space& space, doc::EntityKind k) { return *doc::add_entity(d, space, doc::default_common(), std::move(k)); };
  doc::Hatch ansi;
  ansi.pattern = "ANSI31";
  const doc::Handle line = add(doc::Space::model(), doc::Line{}), h1 = add(doc::Space::model(), ansi);
  const doc::Handle h2 = add(doc::Space::paper(d.layouts.front().name), ansi);
  const doc::Handle on_paper = add(doc::Space::paper(d.layouts.front().name), doc::Line{});

  const std::vector<doc::Handle> all{line, h1, h2, on_paper};
  EXPECT_TRUE(handles_in_no_space(s, all).empty());
  doc::remove_entity_by_handle(d, on_paper);
  // A handle never added, a live one and a removed one: the live one drops out and the other two
  // keep their list order.
  const std::vector<doc::Handle> listed{doc::Handle{0xFFFF}, line, on_paper};
  EXPECT_EQ(handles_in_no_space(s, listed), (std::vector<doc::Handle>{doc::Handle{0xFFFF}, on_paper}));

  const std::vector<doc::Handle> hatches{h1, h2}, with_line{h1, line};
  EXPECT_TRUE(all_hatches_with_pattern(d, hatches, "ANSI31"));
  EXPECT_FALSE(all_hatches_with_pattern(d, hatches, "ansi31"));  // case counts
  EXPECT_FALSE(all_hatches_with_pattern(d, with_line, "ANSI31"));
  EXPECT_TRUE(all_hatches_with_pattern(d, {}, "ANSI31"));
}

}  // namespace
}  // namespace quodra::engine

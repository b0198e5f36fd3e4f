// HIDEOBJECTS by structured call and at the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Hides two model space lines of a new drawing, the first by structured call and the second by
// typing the command and picking. It follows the counts and messages, the hidden set and, after
// the interactive run, the selection.
TEST(HideObjects, HidesForTheSessionAndCountsOnlyNewOnes) {
  Session s = new_session();
  new_drawing_document(s, false);
  DocumentSlot& doc = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  Handle a = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}});
  Handle b = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 1, 0}, {1, 1, 0}});

  EXPECT_EQ(run_command_handler(s, "hideobjects", Json::object()).error().text(),
            "invalid parameters for `hideobjects`: select objects to hide");
  // "FFFFF" names no object here, so it is passed over without an error and the count is 1, not 2.
  auto r = run_command_handler(s, "hideobjects", {{"handles", {doc::handle_hex(a), "FFFFF"}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"hidden", 1}, {"message", "1 object hidden"}}));
  // Read through the slot and not through d, as the slot may hold another drawing once a command
  // has edited it.
  EXPECT_TRUE(doc.drawing->hidden_handles.contains(a.value));
  EXPECT_EQ(*run_command_handler(s, "hideobjects", {{"handle", doc::handle_hex(a)}}),
            (Json{{"hidden", 0}, {"message", "0 objects hidden"}}));

  // Interactive: pick, Enter; the message is echoed and the selection cleared.
  ASSERT_TRUE(submit_typed_line(s, "hideobjects"));
  ASSERT_TRUE(submit_input(s, CommandInput::handles({b})));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  // Enter ended the picking and ran the command, so none is left running.
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.history.back(), "1 object hidden");
  EXPECT_TRUE(doc.selection.empty());
  EXPECT_TRUE(doc.drawing->hidden_handles.contains(b.value));
}

}  // namespace
}  // namespace quodra::engine

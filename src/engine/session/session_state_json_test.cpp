// The open-documents list of the session report.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/session_state_json.h"

namespace quodra::engine {
namespace {

TEST(OpenDocumentsJson, OnePerDocumentInOrder) {
  Session s = new_session();
  EXPECT_EQ(open_documents_json(s, nlohmann::json::array()), nlohmann::json::array());
  new_drawing_document(s, false);
  new_drawing_document(s, false);
  nlohmann::json fresh = open_documents_json(s, nlohmann::json::array());
  ASSERT_EQ(fresh.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fresh[i]["index"], i);
    EXPECT_EQ(fresh[i]["path"], nullptr);
    EXPECT_EQ(fresh[i]["dirty"], false);
    EXPECT_EQ(fresh[i]["revision"], 1);
    EXPECT_EQ(fresh[i]["blockEditor"], nullptr);
    EXPECT_EQ(fresh[i]["active"], i == s.current);
  }

  // Entities of model space and of every layout count; a copied drawing is dirty even
  // when nothing visible changed.
  doc::Drawing& d = doc::drawing_make_mut(s.documents[0].drawing);
  ASSERT_FALSE(d.layouts.empty());
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}});
  (void)doc::add_entity(d, doc::Space::paper(d.layouts[0].name), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
  doc::drawing_make_mut(s.documents[1].drawing);
  nlohmann::json after = open_documents_json(s, nlohmann::json::array());
  EXPECT_EQ(after[0]["entities"], 2);
  EXPECT_EQ(after[0]["dirty"], true);
  EXPECT_EQ(after[1]["entities"], 0);
  EXPECT_EQ(after[1]["dirty"], true);
}

// The Block Editor swaps in a working drawing: opening it is no change, an edit in it is.
TEST(OpenDocumentsJson, DirtyWithTheBlockEditorOpen) {
  Session s = new_session();
  new_drawing_document(s, false);
  DocumentSlot& slot = s.documents[0];
  ASSERT_TRUE(open_block_editor(slot, "Door", true));
  nlohmann::json opened = open_documents_json(s, nlohmann::json::array());
  EXPECT_EQ(opened[0]["blockEditor"], "Door");
  EXPECT_EQ(opened[0]["dirty"], false);
  (void)doc::add_entity(doc::drawing_make_mut(slot.drawing), doc::Space::model(), doc::default_common(),
                        doc::Line{{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(open_documents_json(s, nlohmann::json::array())[0]["dirty"], true);
}

TEST(SessionStateJson, WireTextKeepsEachDocumentsMemberOrder) {
  Session s = new_session();
  new_drawing_document(s, false);
  const nlohmann::json state = session_state_json(s);
  const std::string text = session_state_wire_text(state);
  EXPECT_EQ(nlohmann::json::parse(text), state);
  const std::size_t at = text.find("\"documents\":[{");
  ASSERT_NE(at, std::string::npos);
  std::size_t last = at;
  for (const char* key : {"index", "title", "path", "dirty", "entities", "active", "revision", "blockEditor"}) {
    const std::size_t found = text.find(fmt::format("\"{}\":", key), at);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GT(found, last) << key;
    last = found;
  }
  // The rest keeps byte order; a value that is no state is written as it is.
  EXPECT_LT(text.find("\"documents\""), text.find("\"prompt\""));
  EXPECT_EQ(session_state_wire_text("not-run"), "\"not-run\"");
}

}  // namespace
}  // namespace quodra::engine

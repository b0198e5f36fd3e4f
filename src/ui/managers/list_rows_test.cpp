/*
 * Checks which records become rows and in what order, using small tables built in memory. The
 * inputs are arranged so that sorting, or a looser name match, would give a different result.
 */
#include "ui/managers/list_rows.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/linetype.h"

namespace quodra::ui {
namespace {

std::vector<std::string> names(const std::vector<LinetypeRow>& rows) {
  std::vector<std::string> out;
  for (const LinetypeRow& r : rows) out.push_back(r.name);
  return out;
}

TEST(LinetypeRows, FixedRowsFirstAndTheDrawingsOwnInTableOrder) {
  // BYLAYER and byblock stand at different places and in different cases, and both must go;
  // bylayer2 must stay, as only the whole name counts. Five linetypes thus give three rows after
  // the two fixed ones.
  const std::vector<doc::Linetype> table = {
      doc::simple_linetype("BYLAYER", "", {}),         doc::simple_linetype("Continuous", "Solid line", {}),
      doc::simple_linetype("bylayer2", "", {0.5}),     doc::simple_linetype("byblock", "", {}),
      doc::simple_linetype("DASHED", "Dashed __ __", {0.5, -0.25}),
  };
  const std::vector<LinetypeRow> rows = linetype_list_for(table);
  EXPECT_EQ(names(rows), (std::vector<std::string>{"ByLayer", "ByBlock", "Continuous", "bylayer2", "DASHED"}));
  EXPECT_EQ(rows[2], (LinetypeRow{"Continuous", "Solid line", {}}));
  EXPECT_EQ(rows[4], (LinetypeRow{"DASHED", "Dashed __ __", {0.5, -0.25}}));
  EXPECT_TRUE(rows[0].description.empty() && rows[0].dashes.empty());
}

TEST(AttributeOrderRows, DefinitionsInDrawOrderOnly) {
  doc::Drawing d = doc::new_drawing();
  auto attdef = [](std::string tag, std::string prompt, std::string value) {
    doc::AttDef a;
    a.tag = std::move(tag);
    a.prompt = std::move(prompt);
    a.text.value = std::move(value);
    return a;
  };
  // Tag B is added before A, so a list sorted by tag would fail, and the insert between them must
  // leave no row.
  doc::add_entity(d, doc::Space::model(), doc::Common{}, attdef("B", "Second?", "2"));
  doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Insert{});
  doc::add_entity(d, doc::Space::model(), doc::Common{}, attdef("A", "First?", "1"));
  EXPECT_EQ(attribute_order_rows(d.model),
            (std::vector<AttributeOrderRow>{{"B", "Second?", "2"}, {"A", "First?", "1"}}));
  // A new drawing has no attribute definitions, which gives an empty list.
  EXPECT_TRUE(attribute_order_rows(doc::new_drawing().model).empty());
}

}  // namespace
}  // namespace quodra::ui

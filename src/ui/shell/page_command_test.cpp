/*
 * Checks the parts of the page helpers that need no drawn frame: number formatting and parsing,
 * the notice for ignored keys, and the life of a refusal across runs. The last test runs a real
 * command on a fresh drawing and reads the header variable back, so it covers the effect on the
 * document as well as the kept text.
 */
#include "ui/shell/page_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(PageCommand, NumberTextsAndEntries) {
  struct Shown {
    double value;
    const char* text;
  };
  // The tiny negative rounds to "-0.0000" and keeps its sign once the zeros are stripped;
  // 1234.56789 rounds up in its fourth decimal.
  for (const Shown& c : {Shown{1.0, "1"}, {1.0 / 3, "0.3333"}, {2.5, "2.5"}, {-0.00001, "-0"}, {1234.56789, "1234.5679"}})
    EXPECT_EQ(format_field_number(c.value), c.text) << c.value;

  using K = NumberEntry::Kind;
  struct Typed {
    const char* typed;
    K kind;
    double value;
  };
  // Every case is typed over a field showing "1". 1e400 is beyond the range of a double, and the
  // comma is not taken as a decimal point.
  const Typed cases[] = {
      {"1", K::None, 0},         // the text shown, untouched
      {"1 ", K::None, 0},        // the text shown, with spaces around it
      {" 1 ", K::None, 0},       {"2", K::Value, 2},
      {"   ", K::None, 0},       // blank
      {" 0.5 ", K::Value, 0.5},  {"-1", K::Value, -1}, {"1e400", K::Invalid, 0},
      {"abc", K::Invalid, 0},    {"inf", K::Invalid, 0}, {"1,5", K::Invalid, 0},
  };
  for (const Typed& c : cases) {
    const NumberEntry e = number_entry_from_text(c.typed, "1");
    EXPECT_EQ(e.kind, c.kind) << c.typed;
    if (c.kind == K::Value) {
      EXPECT_EQ(e.value, c.value) << c.typed;
    }
  }
}

TEST(PageCommand, IgnoredKeysNotice) {
  // The number 3 is skipped without leaving an empty place between the commas.
  EXPECT_EQ(ignored_notice(Json{{"ignored", {"textHeight", 3, "margin"}}}),
            "Ignored invalid value for: textHeight, margin");
  // An empty array, a missing key, a result that is no object, and a text in place of the array.
  for (const Json& quiet : {Json{{"ignored", Json::array()}}, Json{{"ok", true}}, Json(nullptr), Json{{"ignored", "x"}}})
    EXPECT_FALSE(ignored_notice(quiet)) << quiet;
}

TEST(PageCommand, RefusalIsKeptUntilTheCommandSucceeds) {
  // The texts outlive a single test, so leftovers of an earlier one are dropped first.
  forget_page_texts();
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::add_document(app->session, std::make_shared<doc::Drawing>(doc::new_drawing()), "A", std::nullopt);
  run_page_command(*app, PageCommand{"ltscale", Json{{"scale", -2}}});
  ASSERT_TRUE(page_refusal("ltscale"));
  EXPECT_NE(page_refusal("ltscale")->find("scale must be positive"), std::string::npos) << *page_refusal("ltscale");
  // The refused command must leave the scale at 1, which is also the fallback when the variable is
  // absent.
  EXPECT_EQ(doc::header_real_or(app->session.current_document()->drawing->header, "LTSCALE", 1.0), 1.0);

  run_page_command(*app, PageCommand{"ltscale", Json{{"scale", 0.5}}});
  EXPECT_FALSE(page_refusal("ltscale"));
  EXPECT_EQ(doc::header_real_or(app->session.current_document()->drawing->header, "LTSCALE", 1.0), 0.5);
  run_page_command(*app, std::nullopt);  // no command, nothing run
  EXPECT_FALSE(page_refusal("ltscale"));
}

}  // namespace
}  // namespace quodra::ui

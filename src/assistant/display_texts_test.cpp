/*
 * Checks the display texts with small tables of calls and with texts that sit on or just past a
 * limit, where a wrong count of bytes or characters would show.
 */
#include "assistant/display_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

// An empty filter is passed over for the layer, and input without a usable member, or that isn't
// an object, gives the call's name. Eighty characters stay whole, while 100 become 79 and an
// ellipsis.
TEST(DisplayTexts, Labels) {
  struct Case {
    const char* name;
    std::string input;
    std::string label;
  } cases[] = {
      {"command_line", R"({"text":"  line   0,0  10,0  "})", "line 0,0 10,0"},
      {"query_entities", R"({"filter":"","layer":"Walls"})", "Walls"},
      {"cancel", "{}", "cancel"},
      {"cancel", "[1]", "cancel"},
      {"routine", R"({"name":" offset all ","does":" moves lines "})", "OFFSET ALL: moves lines"},
      {"command_line", "{\"text\":\"" + std::string(100, 'x') + "\"}", std::string(79, 'x') + "\xE2\x80\xA6"},
      {"command_line", "{\"text\":\"" + std::string(80, 'x') + "\"}", std::string(80, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(call_label(c.name, Json::parse(c.input)), c.label) << c.input;
}

// The raw strings use the delimiter j because the LISP text contains a parenthesis followed by a
// quote, which would end a plain raw string early.
TEST(DisplayTexts, TheCodeACallRuns) {
  const struct {
    const char* name;
    const char* input;
    std::optional<std::string> code;
  } cases[] = {
      {"routine", R"j({"name":"A","code":"(defun A () 1)"})j", "(defun A () 1)"},
      {"routine", R"j({"name":"A","values":[]})j", std::nullopt},  // a kept routine run by name
      {"routine", R"j({"name":"A","code":5})j", std::nullopt},
      {"script", R"j({"text":"line\n0,0\n1,1\n"})j", "line\n0,0\n1,1\n"},
      {"command_line", R"j({"text":"line 0,0 1,1"})j", std::nullopt},
      {"script", "[1]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(call_code(c.name, Json::parse(c.input)), c.code) << c.input;
}

TEST(DisplayTexts, SummaryAndDetail) {
  Json content = Json::parse(R"([{"type":"image","source":{}},{"type":"text","text":"ok"}])");
  EXPECT_EQ(result_text(content), "[image]\nok");
  EXPECT_EQ(call_summary(content), "[image]");
  EXPECT_EQ(call_summary(Json::parse(R"([{"type":"text","text":" \n\r\n second line"}])")), "second line");
  EXPECT_EQ(call_summary(Json::parse(R"([{"type":"text","text":"  "}])")), "(no output)");

  Json input{{"text", std::string(2000, 'a')}};
  std::string detail = call_detail("script", input, Json::array());
  // The call's name and a space take 7 bytes, and the JSON is cut at 1024 - 3 = 1021 bytes to make
  // room for the ellipsis. The empty result adds nothing after the newline.
  EXPECT_EQ(detail.substr(0, 7 + 1021), "script " + input.dump().substr(0, 1021));
  EXPECT_EQ(detail.substr(7 + 1021), "\xE2\x80\xA6\n");
}

TEST(DisplayTexts, CutsNeverSplitACharacter) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "\xE2\x82\xAC";  // 30 bytes of €
  std::string cut = cut_with_ellipsis(text, 10);
  EXPECT_EQ(cut, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x80\xA6");
  EXPECT_LE(cut.size(), 10u);
  EXPECT_EQ(cut_with_ellipsis(text, 30), text);
  std::string long_line;
  for (int i = 0; i < 100; ++i) long_line += "\xC3\xA9";
  std::string one = one_line(long_line);
  // Each é is two bytes but one character: 79 of them and the three-byte ellipsis make 161 bytes.
  EXPECT_EQ(one.size(), 79u * 2 + 3);
}

}  // namespace
}  // namespace quodra::assistant

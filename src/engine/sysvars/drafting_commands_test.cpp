// The drafting aids: toggles that set or flip, ortho and polar excluding each other,
// object snap words, isometric planes and the drafting-settings values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session_state_json.h"
#include "engine/state/settings.h"
#include "engine/sysvars/drafting_commands.h"

namespace quodra::engine {
namespace {

Json call(Session& s, std::string_view id, const Json& args) {
  for (const CommandSpec& e : drafting_toggle_command_specs())
    if (e.id == id) {
      auto r = e.handler(s, args);
      return r ? *r : Json("error: " + r.error().text());
    }
  ADD_FAILURE() << "no entry " << id;
  return Json();
}

TEST(DraftingCommands, TogglesAndTheirMessages) {
  Session s = new_session();  // no drawing: the toggles work all the same
  s.settings.polarmode = true;
  s.settings.orthomode = false;
  EXPECT_EQ(call(s, "ortho", {{"on", true}}), (Json{{"on", true}, {"message", "<Ortho on>"}}));
  EXPECT_FALSE(s.settings.polarmode);
  EXPECT_EQ(call(s, "ortho", {{"on", true}})["message"], "<Ortho on>");
  EXPECT_EQ(call(s, "polar", {{"on", false}})["message"], "<Polar off>");
  EXPECT_TRUE(s.settings.orthomode);
  const bool grid = s.settings.gridmode;
  EXPECT_EQ(call(s, "grid", {{"on", 1}})["on"], !grid);  // not a boolean: flips
  EXPECT_EQ(call(s, "grid", nullptr)["on"], grid);
  EXPECT_EQ(call(s, "otrack", {{"on", false}})["message"], "<Object Snap Tracking off>");
  EXPECT_EQ(call(s, "selectioncycling", {{"on", true}})["message"], "<Selection Cycling on>");

  new_drawing_document(s, false);
  const std::uint64_t before = s.current_document()->change_counter;
  call(s, "snap", Json::object());
  EXPECT_EQ(s.current_document()->change_counter, before + 1);
}

TEST(DraftingCommands, ObjectSnapWords) {
  Session s = new_session();
  struct Case {
    Json args;
    std::uint32_t osmode;
    bool on;
  };
  s.settings.osmode = 1;
  const Case cases[] = {
      {Json::object(), 1 | 16384, false},
      {nullptr, 1, true},
      {{{"modes", {"Endpoint", "mid", "gcen", "Geometric Center", 7}}}, 1 + 2 + 1024, true},
      {{{"modes", Json::array()}}, 0, true},
      {{{"osmode", 16385}}, 16385, false},
      {{{"osmode", 65537}}, 1, true},
      {{{"osmode", -1}, {"on", false}}, 1, true},
      {{{"on", false}}, 1 | 16384, false},
  };
  for (const Case& c : cases) {
    const Json r = call(s, "osnap", c.args);
    EXPECT_EQ(r["osmode"], c.osmode) << c.args.dump();
    EXPECT_EQ(r["on"], c.on) << c.args.dump();
  }
  EXPECT_EQ(call(s, "osnap", {{"osmode", 16385}})["modes"], Json::array({"Endpoint"}));
}

TEST(DraftingCommands, IsometricPlanesAndSettings) {
  Session s = new_session();
  EXPECT_EQ(call(s, "isodraft", {{"plane", "to"}}),
            (Json{{"on", true}, {"plane", "Top"}, {"snapstyl", 1}, {"snapisopair", 1}, {"message", "<Isodraft Top>"}}));
  EXPECT_EQ(call(s, "isodraft", {{"plane", "o"}})["message"], "<Isodraft off>");
  EXPECT_EQ(s.settings.isoplane, 1);
  EXPECT_EQ(call(s, "isodraft", {{"plane", "front"}}),
            "error: invalid parameters for `isodraft`: `plane` is left, top, right or orthographic");
  EXPECT_EQ(settings_json(s.settings)["isoplane"], "top");
  EXPECT_EQ(call(s, "isoplane", Json::object())["message"], "<Isoplane Right>");
  EXPECT_EQ(settings_json(s.settings)["isoplane"], "right");
  EXPECT_EQ(call(s, "isoplane", Json::object())["message"], "<Isoplane Left>");
  EXPECT_EQ(call(s, "isoplane", {{"plane", "orthographic"}}),
            "error: invalid parameters for `isoplane`: `plane` is left, top or right");
  EXPECT_FALSE(s.settings.isodraft);

  new_drawing_document(s, false);
  call(s, "dsettings", {{"gridmajor", 250}, {"polarang", 15}});
  EXPECT_EQ(s.settings.gridmajor, 100u);
  EXPECT_NEAR(s.settings.polarang, 0.2618, 1e-4);
  call(s, "dsettings", {{"gridmajor", 0}, {"polarang", -15}});
  EXPECT_EQ(s.settings.gridmajor, 1u);
  EXPECT_NEAR(s.settings.polarang, 0.2618, 1e-4);
}

}  // namespace
}  // namespace quodra::engine

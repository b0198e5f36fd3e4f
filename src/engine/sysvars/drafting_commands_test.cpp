// The drafting aids: toggles that set or flip, ortho and polar excluding each other,
// object snap words, isometric planes and the drafting-settings values.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session_state_json.h"
#include "engine/state/settings.h"
#include "engine/sysvars/drafting_commands.h"

namespace quodra::engine {
namespace {

// Runs the entry's handler directly, without its precondition or factory. An error is turned into
// a JSON string, so that tests can compare answers and errors in the same way. An unknown id fails
// the test and gives null.
Json call(Session& s, std::string_view id, const Json& args) {
  for (const CommandSpec& e : drafting_settings_command_specs())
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
  // Only switching polar on clears ortho; switching it off must not touch it.
  EXPECT_TRUE(s.settings.orthomode);
  const bool grid = s.settings.gridmode;
  EXPECT_EQ(call(s, "grid", {{"on", 1}})["on"], !grid);  // not a boolean: flips
  // Null arguments flip as well, so the second flip brings back the starting value.
  EXPECT_EQ(call(s, "grid", nullptr)["on"], grid);
  EXPECT_EQ(call(s, "otrack", {{"on", false}})["message"], "<Object Snap Tracking off>");
  EXPECT_EQ(call(s, "selectioncycling", {{"on", true}})["message"], "<Selection Cycling on>");

  // The counter belongs to a document, so this part needs a drawing where the toggles above did
  // not.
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
  // The cases share one session, so their order matters: each starts from the osmode the one
  // before it left. The second undoes the first, and {"osmode": -1, "on": false} keeps the 1 that
  // 65537 was masked to and stays on, because the mere presence of `osmode` hides `on`.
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
  // The chosen modes are still named while the suppress bit is set.
  EXPECT_EQ(call(s, "osnap", {{"osmode", 16385}})["modes"], Json::array({"Endpoint"}));
}

TEST(DraftingCommands, IsometricPlanesAndSettings) {
  Session s = new_session();
  EXPECT_EQ(call(s, "isodraft", {{"plane", "to"}}),
            (Json{{"on", true}, {"plane", "Top"}, {"snapstyl", 1}, {"snapisopair", 1}, {"message", "<Isodraft Top>"}}));
  EXPECT_EQ(call(s, "isodraft", {{"plane", "o"}})["message"], "<Isodraft off>");
  // Going orthographic keeps the stored plane, and the refused "front" below does not change it
  // either. The isoplane steps further down therefore start from Top.
  EXPECT_EQ(s.settings.isoplane, IsoPlane::Top);
  EXPECT_EQ(call(s, "isodraft", {{"plane", "front"}}),
            "error: invalid parameters for `isodraft`: `plane` is left, top, right or orthographic");
  EXPECT_EQ(serialize_settings(s.settings)["isoplane"], "top");
  EXPECT_EQ(call(s, "isoplane", Json::object())["message"], "<Isoplane Right>");
  EXPECT_EQ(serialize_settings(s.settings)["isoplane"], "right");
  // From Right the cycle wraps round to Left.
  EXPECT_EQ(call(s, "isoplane", Json::object())["message"], "<Isoplane Left>");
  EXPECT_EQ(call(s, "isoplane", {{"plane", "orthographic"}}),
            "error: invalid parameters for `isoplane`: `plane` is left, top or right");
  // Drafting was switched off by "o" above, and the isoplane calls since then have not switched it
  // on.
  EXPECT_FALSE(s.settings.isodraft);

  new_drawing_document(s, false);
  call(s, "dsettings", {{"gridmajor", 250}, {"polarang", 15}});
  EXPECT_EQ(s.settings.gridmajor, 100u);
  EXPECT_NEAR(s.settings.polarang, 0.2618, 1e-4);
  // Zero is clamped up to 1, while the negative angle is ignored and the 15 degrees from before
  // remain.
  call(s, "dsettings", {{"gridmajor", 0}, {"polarang", -15}});
  EXPECT_EQ(s.settings.gridmajor, 1u);
  EXPECT_NEAR(s.settings.polarang, 0.2618, 1e-4);
}

// The drafting settings command answers with the settings form, as the session state
// carries it: every member, the spacing as {x, y} from the drawing, radians.
TEST(DraftingCommands, SettingsAnswerInTheirJsonForm) {
  Session s = new_session();
  new_drawing_document(s, false);
  Json r = call(s, "dsettings", {{"polarang", 45}});
  // Pins the number of members, so adding one to the settings form means changing this number too.
  EXPECT_EQ(r.size(), 77u);
  // 4133 is 4096 + 32 + 4 + 1: Extension, Intersection, Center and Endpoint.
  EXPECT_EQ(r["osmode"], 4133);
  EXPECT_EQ(r["polarang"], 0.7853981633974483);
  EXPECT_EQ(r["snapunit"], (Json{{"x", 0.5}, {"y", 0.5}}));
  EXPECT_EQ(r["isoplane"], "left");
  EXPECT_EQ(r["polaraddang"], Json::array());
  // Zero is a valid grid spacing, though not a valid snap spacing.
  r = call(s, "dsettings", {{"snapunit", {2, 3}}, {"gridunit", {0, 0}}});
  EXPECT_EQ(r["snapunit"], (Json{{"x", 2.0}, {"y", 3.0}}));
  EXPECT_EQ(r["gridunit"], (Json{{"x", 0.0}, {"y", 0.0}}));
  EXPECT_EQ(r, serialize_settings(drafting_grid_settings(s)));

  Settings odd;
  // JSON has no NaN or infinity, so both come out as null. In the array the null holds its place,
  // and the other values keep their positions.
  odd.polarang = NAN;
  odd.polaraddang = {0.5, INFINITY};
  const Json form = serialize_settings(odd);
  EXPECT_TRUE(form["polarang"].is_null());
  EXPECT_EQ(form["polaraddang"], (Json{0.5, nullptr}));
}

}  // namespace
}  // namespace quodra::engine

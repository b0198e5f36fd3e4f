// System variables: names, homes, readers, bounds, read-only refusals, the assistant
// rule, the drawing rules, the listing, the OPTIONS call and SETVAR at the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "engine/session/operations.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/drawing_rules.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using nlohmann::json;
using testing::drawing_session;

// Success and failure become one string, so a table of cases can hold "ok" beside the expected
// messages.
std::string error_text(const std::expected<void, CommandError>& r) { return r ? std::string("ok") : r.error().text(); }

// The session must have a current document, since it is dereferenced unchecked. The result is null
// when the header lacks the name. It points into the drawing, so the tests call this again after
// each change instead of keeping the pointer.
const doc::HeaderValue* header(const Session& s, std::string_view name) {
  return doc::header_var(s.current_document()->drawing->header, name);
}

// is_sorted accepts equal neighbours, while EXPECT_LT on the rules also rules out a name that
// appears twice.
TEST(SysvarTables, SortedAndSized) {
  EXPECT_TRUE(std::is_sorted(DRAWING_SYSVARS.begin(), DRAWING_SYSVARS.end()));
  // Writing i + 1 < size() keeps the loop right for an empty table, where size() - 1 would wrap to
  // a huge number.
  for (std::size_t i = 0; i + 1 < SYSVAR_RULES.size(); ++i) EXPECT_LT(SYSVAR_RULES[i].name, SYSVAR_RULES[i + 1].name);
  EXPECT_EQ(normalize_sysvar_name(" osmode "), "OSMODE");
  EXPECT_EQ(normalize_sysvar_name("OsMode"), "OSMODE");
}

// INT64_MIN is the hard case: its magnitude, 9223372036854775808, does not fit in an int64, so a
// conversion that negates first would overflow.
TEST(SysvarTables, AllowedValuesAsText) {
  const std::int64_t values[] = {0, -5, INT64_MIN};
  EXPECT_EQ(integers_as_text(values), (std::vector<std::string>{"0", "-5", "-9223372036854775808"}));
}

// The readers differ on purpose-made edge values, so the same input can pass one and fail another:
// true is 1 as an integer and on as a flag, but is no real number.
TEST(SysvarReaders, AcceptedForms) {
  EXPECT_EQ(sysvar_int_value(json("3")), 3);
  EXPECT_EQ(sysvar_int_value(json("+3")), 3);
  EXPECT_EQ(sysvar_int_value(json(true)), 1);
  EXPECT_FALSE(sysvar_int_value(json(3.0)));
  EXPECT_FALSE(sysvar_int_value(json("+")));
  // 2^63 is one above the largest int64, so it must be refused and not wrap to a negative number.
  EXPECT_FALSE(sysvar_int_value(json(std::uint64_t{1} << 63)));
  EXPECT_EQ(sysvar_flag_value(json(true)), true);
  EXPECT_EQ(sysvar_flag_value(json(2)), true);
  EXPECT_EQ(sysvar_flag_value(json(" -1 ")), true);
  // The JSON value true is accepted above, but the word in text is not, because text is read as
  // signed digits.
  EXPECT_FALSE(sysvar_flag_value(json("true")));
  EXPECT_FALSE(sysvar_flag_value(json(0.5)));
  // Five feet of twelve inches and six more make 66.
  EXPECT_EQ(sysvar_real_value(json("5'6\"")), 66.0);
  EXPECT_FALSE(sysvar_real_value(json(true)));
  EXPECT_EQ(sysvar_pair_value(json(2)), (geom::Vec2{2, 2}));
  EXPECT_EQ(sysvar_pair_value(json("3,4")), (geom::Vec2{3, 4}));
  // json_value_as_int takes a whole float, which sysvar_int_value refuses. Text with a decimal
  // point is still refused, and so is 1e15 although it is whole.
  EXPECT_EQ(json_value_as_int(json(3.0)), 3);
  EXPECT_FALSE(json_value_as_int(json("3.0")));
  EXPECT_FALSE(json_value_as_int(json(1e15)));

  // The blanks go first and the lone dot then clears the template, so the stored text is empty.
  set_qnew_template(" . ");
  EXPECT_EQ(qnew_template(), "");
  set_save_file_path("  D:\\Saves  ");
  EXPECT_EQ(save_file_path(), "D:\\Saves");
  // The path is shared by the whole process, so it is emptied again for the tests that run after
  // this one.
  set_save_file_path("");
}

// The session has no drawing, so session variables such as OSMODE can be set while valid values
// for drawing variables answer "no active document".
TEST(SetSysvar, SessionRulesAndBounds) {
  Session s = new_session();
  // The rows run in order on one session, so a refused row must leave what an earlier row stored.
  struct Case {
    const char* name;
    json value;
    const char* result;
  } cases[] = {
      {"OSMODE", "+15", "ok"},        {"OSMODE", -1, "invalid parameters for `setvar`: invalid value for OSMODE"},
      {"OSMODE", true, "invalid parameters for `setvar`: invalid value for OSMODE"},
      {"osmode", 32768, "invalid parameters for `setvar`: invalid value for OSMODE"},
      {"GRIPS", 3, "invalid parameters for `setvar`: invalid value for GRIPS"},
      {"GRIPS", "2", "ok"},          {"PICKDRAG", 1, "invalid parameters for `setvar`: invalid value for PICKDRAG"},
      {"SAVETIME", 601, "invalid parameters for `setvar`: invalid value for SAVETIME"},
      {"DATE", 1, "invalid parameters for `setvar`: DATE is read-only"},
      {"cannoscalevalue", 1, "invalid parameters for `setvar`: CANNOSCALEVALUE is read-only"},
      {"WINDOWAREACOLOR", 0, "invalid parameters for `setvar`: invalid value for WINDOWAREACOLOR"},
      {"LUNITS", 9, "invalid parameters for `setvar`: invalid value for LUNITS"},
      {"LUNITS", 2, "no active document"},
      {"TRIMMODE", 2, "invalid parameters for `setvar`: invalid value for TRIMMODE (0, 1)"},
      {"TRIMMODE", 1, "no active document"},
      {"MYVAR", 1, "no active document"},
      {"AUDITCTL", 1, "ok"},
  };
  // The value is checked before the drawing is looked for: LUNITS 9 is reported as invalid, and
  // only the valid LUNITS 2 gets as far as "no active document". TRIMMODE 2 and 1 show the same
  // order for a variable with a rule.
  for (const Case& c : cases) EXPECT_EQ(error_text(apply_system_variable(s, c.name, c.value)), c.result) << c.name;
  // Still the 15 of the first row, although -1, true and 32768 were tried after it.
  EXPECT_EQ(s.settings.osmode, 15u);
  EXPECT_EQ(s.settings.grips, 2);
  EXPECT_TRUE(s.settings.auditctl);

  // These variables move an out-of-range number to the nearest bound instead of refusing it:
  // PICKBOX 75 becomes 50 and -3 becomes 0, APERTURE 0 becomes 1 and MAXARRAY 5 becomes 100. GRIPS
  // 3 in the table above is refused instead.
  ASSERT_TRUE(apply_system_variable(s, "PICKBOX", 75));
  EXPECT_EQ(s.settings.pickbox, 50);
  ASSERT_TRUE(apply_system_variable(s, "PICKBOX", -3));
  EXPECT_EQ(s.settings.pickbox, 0);
  ASSERT_TRUE(apply_system_variable(s, "APERTURE", 0));
  EXPECT_EQ(s.settings.aperture, 1);
  ASSERT_TRUE(apply_system_variable(s, "MAXARRAY", 5));
  EXPECT_EQ(s.settings.maxarray, 100u);
  // PICKDRAG takes 2 although the smaller 1 was refused above, so its allowed values are not a
  // plain range.
  ASSERT_TRUE(apply_system_variable(s, "PICKDRAG", 2));
  EXPECT_EQ(get_system_variable(s, "PICKDRAG"), json(2));

  // Ortho and polar tracking exclude each other. ORTHOMODE 1 leaves polar off, and bit 8 of
  // AUTOSNAP then turns ortho off again.
  ASSERT_TRUE(apply_system_variable(s, "ORTHOMODE", 1));
  EXPECT_FALSE(s.settings.polarmode);
  ASSERT_TRUE(apply_system_variable(s, "AUTOSNAP", 8));
  EXPECT_FALSE(s.settings.orthomode);
  // Bit 8 acts on the polar setting and is not kept in the autosnap field, which therefore stays
  // 0.
  EXPECT_EQ(s.settings.autosnap, 0u);

  // The negative value keeps its sign; it is not raised to 0 as PICKBOX -3 was.
  ASSERT_TRUE(apply_system_variable(s, "SELECTIONCYCLING", -2));
  EXPECT_EQ(get_system_variable(s, "SELECTIONCYCLING"), json(-2));

  // Blanks around each angle are dropped, and reading joins the angles with bare semicolons, so
  // the text read back differs from the text typed.
  ASSERT_TRUE(apply_system_variable(s, "POLARADDANG", " 15 ;22.5; 40"));
  EXPECT_EQ(s.settings.polaraddang.size(), 3u);
  EXPECT_EQ(get_system_variable(s, "POLARADDANG"), json("15;22.5;40"));
  // Refused for a piece that is no number, a number too large for a double, and eleven angles. The
  // last text also holds eleven, because its blank piece is passed over and not counted. Each
  // refusal must leave the earlier list whole.
  for (const char* refused : {"15;abc", "1e400", "1;2;3;4;5;6;7;8;9;10;11", "1;2;3;4;5;6;7;8;9;10; ;11"}) {
    EXPECT_FALSE(apply_system_variable(s, "POLARADDANG", refused)) << refused;
    EXPECT_EQ(get_system_variable(s, "POLARADDANG"), json("15;22.5;40")) << refused;
  }
  // Empty pieces hold no angle and are passed over.
  ASSERT_TRUE(apply_system_variable(s, "POLARADDANG", "15; ;22.5"));
  EXPECT_EQ(get_system_variable(s, "POLARADDANG"), json("15;22.5"));
  // On a failed parse value_or supplies an empty list, so the size check fails with the text shown
  // instead of reading a missing value.
  for (const char* text : {"10; 20 ;", ";10;;20", "10;20"})
    EXPECT_EQ(parse_angle_list(text).value_or(std::vector<double>{}).size(), 2u) << text;
  // Ten angles are the most allowed, and the closing semicolon adds only an empty piece, which
  // does not count as an eleventh.
  ASSERT_TRUE(apply_system_variable(s, "POLARADDANG", "1;2;3;4;5;6;7;8;9;10;"));
  // Text without any angle is accepted and clears the list, unlike the refused texts above, which
  // keep it.
  ASSERT_TRUE(apply_system_variable(s, "POLARADDANG", " "));
  EXPECT_TRUE(s.settings.polaraddang.empty());
  // A plain number counts as a list of one angle.
  ASSERT_TRUE(apply_system_variable(s, "POLARADDANG", 30));
  EXPECT_EQ(s.settings.polaraddang.size(), 1u);

  // The time is held in whole minutes, so 2.5 is rounded and reads back as 3.
  ASSERT_TRUE(apply_system_variable(s, "SAVETIME", 2.5));
  EXPECT_EQ(get_system_variable(s, "SAVETIME"), json(3));
  // SAVETIME belongs to the process and not to this session, so its initial value is put back for
  // later tests.
  ASSERT_TRUE(apply_system_variable(s, "SAVETIME", 10));

  // The fields are set directly to show how a read is put together: bits 8 and 16 come from
  // polarmode and otrack, whatever the autosnap field holds. With polar on and otrack off, 63
  // loses 16 and reads as 47.
  s.settings.autosnap = 63;
  s.settings.polarmode = true;
  s.settings.otrack = false;
  EXPECT_EQ(get_system_variable(s, "AUTOSNAP"), json(47));
}

TEST(SetSysvar, DrawingVariables) {
  Session s = drawing_session();
  // Angles are brought into one turn and stored in radians: 450 - 360 = 90 degrees is pi/2, and
  // -90 + 360 = 270 degrees is 3 pi/2.
  ASSERT_TRUE(apply_system_variable(s, "ANGBASE", 450));
  EXPECT_NEAR(std::get<double>(*header(s, "ANGBASE")), std::numbers::pi / 2, 1e-12);
  ASSERT_TRUE(apply_system_variable(s, "ANGBASE", -90));
  EXPECT_NEAR(std::get<double>(*header(s, "ANGBASE")), 3 * std::numbers::pi / 2, 1e-12);
  // A zero spacing is refused for SNAPUNIT but accepted for GRIDUNIT, so the two cannot share one
  // check.
  EXPECT_FALSE(apply_system_variable(s, "SNAPUNIT", json::array({0, 1})));
  ASSERT_TRUE(apply_system_variable(s, "GRIDUNIT", json::array({0, 1})));
  // A single number fills both members of the pair.
  ASSERT_TRUE(apply_system_variable(s, "SNAPUNIT", 2));
  EXPECT_EQ(get_system_variable(s, "SNAPUNIT"), json::array({2.0, 2.0}));
  ASSERT_TRUE(apply_system_variable(s, "LUNITS", 2.0));
  // std::get throws if the header holds another kind, so this also checks that 2.0 was stored as
  // an integer and not as a real.
  EXPECT_EQ(std::get<std::int64_t>(*header(s, "LUNITS")), 2);
  EXPECT_FALSE(apply_system_variable(s, "LUNITS", 6));

  // Dimension variables override the style through the header.
  ASSERT_TRUE(apply_system_variable(s, "DIMSCALE", 2));
  EXPECT_EQ(std::get<double>(*header(s, "DIMSCALE")), 2.0);
  EXPECT_EQ(get_system_variable(s, "DIMSCALE"), json(2.0));
  // DIMASZ has not been set in this test, yet reading it must give a value.
  EXPECT_TRUE(get_system_variable(s, "DIMASZ").has_value());
  // Values the style cannot take are refused; loose forms are read as every override is.
  EXPECT_FALSE(apply_system_variable(s, "DIMTXT", 0));
  EXPECT_FALSE(apply_system_variable(s, "DIMJOGANG", 100));
  ASSERT_TRUE(apply_system_variable(s, "DIMTXT", " 0.3 "));
  EXPECT_EQ(std::get<double>(*header(s, "DIMTXT")), 0.3);
  // A lineweight typed at the prompt arrives as text and is read as the number.
  ASSERT_TRUE(apply_system_variable(s, "DIMLWD", " 25 "));
  EXPECT_EQ(get_system_variable(s, "DIMLWD"), json(25));
  // A boolean is read as a number too, so true is stored as lineweight 1.
  ASSERT_TRUE(apply_system_variable(s, "DIMLWE", true));
  EXPECT_EQ(get_system_variable(s, "DIMLWE"), json(1));
  // DIMSTYLE set as a variable stores the name and nothing else: the dimension variables
  // the header holds stay the drawing's overrides, of a new style as of the same one.
  doc::DimStyle big = doc::standard_dim_style();
  // Its text height of 5 differs from the 2.5 set below, so the checks can tell the style's own
  // value from the drawing's override.
  big.name = "Big";
  big.text_height = 5;
  // drawing_make_mut gives the drawing in a form that may be changed; the tests go through it for
  // every direct edit.
  doc::drawing_make_mut(s.current_document()->drawing).dim_styles.push_back(big);
  ASSERT_TRUE(apply_system_variable(s, "DIMTXT", 2.5));
  ASSERT_TRUE(apply_system_variable(s, "DIMSTYLE", "Big"));
  EXPECT_EQ(std::get<std::string>(*header(s, "DIMSTYLE")), "Big");
  EXPECT_EQ(std::get<double>(*header(s, "DIMTXT")), 2.5);
  EXPECT_EQ(get_system_variable(s, "DIMTXT"), json(2.5));
  // The style is named in another case here, and the override of 2.5 must survive this as well.
  ASSERT_TRUE(apply_system_variable(s, "DIMSTYLE", "BIG"));
  EXPECT_EQ(std::get<double>(*header(s, "DIMTXT")), 2.5);

  // A header variable the drawing lacks is made with the kind of its first value, and
  // later values must fit that kind.
  ASSERT_TRUE(apply_system_variable(s, "MYVAR", "12"));
  EXPECT_EQ(std::get<std::int64_t>(*header(s, "MYVAR")), 12);
  EXPECT_EQ(error_text(apply_system_variable(s, "MYVAR", "abc")), "invalid parameters for `setvar`: invalid value for MYVAR");
  EXPECT_EQ(std::get<std::int64_t>(*header(s, "MYVAR")), 12);
  ASSERT_TRUE(apply_system_variable(s, "myvar2", "abc"));
  EXPECT_EQ(std::get<std::string>(*header(s, "MYVAR2")), "abc");
  // MYVAR2 began as text, so "12.5" stays text here, although it could be read as a number.
  ASSERT_TRUE(apply_system_variable(s, "MYVAR2", "12.5"));
  EXPECT_EQ(std::get<std::string>(*header(s, "MYVAR2")), "12.5");
  // A leading $ and the letter case are both ignored when a variable is looked up.
  EXPECT_EQ(get_system_variable(s, "$myvar2"), json("12.5"));
  // Null gives no kind for a new variable, so the call is refused and must not leave an empty
  // entry in the header.
  EXPECT_EQ(error_text(apply_system_variable(s, "MYVAR3", nullptr)), "invalid parameters for `setvar`: invalid value for MYVAR3");
  EXPECT_FALSE(header(s, "MYVAR3"));
  // PDMODE and PDSIZE have no rule of their own: the header keeps any value of their kind
  // (a negative point size is a share of the view).
  ASSERT_TRUE(apply_system_variable(s, "PDSIZE", -5));
  // The whole number -5 is stored as a real, because PDSIZE already has that kind in the header.
  EXPECT_EQ(std::get<double>(*header(s, "PDSIZE")), -5.0);
  ASSERT_TRUE(apply_system_variable(s, "PDMODE", 5));
  EXPECT_EQ(std::get<std::int64_t>(*header(s, "PDMODE")), 5);
  // The kind is the limit here: PDMODE is an integer, so 2.5 is refused while 5 is kept.
  EXPECT_EQ(error_text(apply_system_variable(s, "PDMODE", 2.5)), "invalid parameters for `setvar`: invalid value for PDMODE");
  EXPECT_FALSE(find_sysvar_rule("FILLETRAD") || find_sysvar_rule("PDMODE"));
  // With HPORIGIN taken out of the header, setting it has to create it again from a pair of
  // numbers.
  doc::remove_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "HPORIGIN");
  EXPECT_TRUE(apply_system_variable(s, "HPORIGIN", json::array({1, 2})));
}

// Limits and deviation tolerances exclude each other: turning one on turns the other off,
// turning one off leaves the other as it is.
TEST(SetSysvar, LimitsAndTolerancesExcludeEachOther) {
  Session s = drawing_session();
  // Reads both switches together. A missing value becomes JSON null, which equals neither 0 nor 1,
  // so it shows up as a failed comparison and not as a bad access.
  auto flags = [&] {
    return std::pair{get_system_variable(s, "DIMLIM").value_or(json()), get_system_variable(s, "DIMTOL").value_or(json())};
  };
  // DIMTOL goes on first, so that switching DIMLIM on has something to turn off.
  ASSERT_TRUE(apply_system_variable(s, "DIMTOL", 1));
  ASSERT_TRUE(apply_system_variable(s, "DIMLIM", "1"));
  EXPECT_EQ(flags(), std::pair(json(1), json(0)));
  ASSERT_TRUE(apply_system_variable(s, "DIMTOL", true));
  EXPECT_EQ(flags(), std::pair(json(0), json(1)));
  // DIMLIM is already off at this point; setting it to 0 must not switch DIMTOL off or flip it.
  ASSERT_TRUE(apply_system_variable(s, "DIMLIM", 0));
  EXPECT_EQ(flags(), std::pair(json(0), json(1)));
}

// By name these keep to what their commands allow when typed: a refusal leaves the
// header as it was.
TEST(SetSysvar, VariablesSetByCommandsKeepTheCommandsRules) {
  Session s = drawing_session();
  // CLAYER accepts names of layers that exist, so the drawing needs one to point to.
  doc::Layer walls;
  walls.name = "Walls";
  doc::drawing_make_mut(s.current_document()->drawing).layers.push_back(walls);
  // Good values are stored first, so the end of the test can show that none of the refusals
  // changed them. They also sit on the edges: a fillet radius of 0 and a thickness of exactly
  // -1e12 are allowed.
  ASSERT_TRUE(set_system_variable(s, "LTSCALE", 2.5));
  ASSERT_TRUE(set_system_variable(s, "CLAYER", "walls"));
  ASSERT_TRUE(set_system_variable(s, "TEXTSIZE", "3.5"));
  ASSERT_TRUE(set_system_variable(s, "FILLETRAD", 0));
  ASSERT_TRUE(set_system_variable(s, "THICKNESS", -1e12));
  EXPECT_EQ(std::get<std::string>(*header(s, "CLAYER")), "Walls");  // the layer's own spelling
  // Each message carries the rule in brackets. A CLAYER given as the number 3 is looked up as the
  // name "3", so it fails as an unknown layer and not as a wrong kind.
  const struct {
    const char* name;
    json value;
    const char* error;
  } refused[] = {
      {"LTSCALE", -1.0, "invalid value for LTSCALE (a number above 0)"},
      {"LTSCALE", 0, "invalid value for LTSCALE (a number above 0)"},
      {"LTSCALE", "abc", "invalid value for LTSCALE (a number above 0)"},
      {"CLAYER", "", "invalid value for CLAYER (no layer ``)"},
      {"CLAYER", "Nowhere", "invalid value for CLAYER (no layer `Nowhere`)"},
      {"CLAYER", 3, "invalid value for CLAYER (no layer `3`)"},
      {"TEXTSIZE", -5, "invalid value for TEXTSIZE (a number above 0)"},
      {"TEXTSIZE", "0", "invalid value for TEXTSIZE (a number above 0)"},
      {"FILLETRAD", -0.5, "invalid value for FILLETRAD (a number of at least 0)"},
      {"THICKNESS", 2e12, "invalid value for THICKNESS (a number from -1e12 to 1e12)"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(error_text(set_system_variable(s, c.name, c.value)), std::string("invalid parameters for `setvar`: ") + c.error)
        << c.name << " " << c.value;
  }
  // These are the values from the start of the test, after ten refused attempts to replace them.
  EXPECT_EQ(std::get<double>(*header(s, "LTSCALE")), 2.5);
  EXPECT_EQ(std::get<std::string>(*header(s, "CLAYER")), "Walls");
  EXPECT_EQ(std::get<double>(*header(s, "TEXTSIZE")), 3.5);
  EXPECT_EQ(std::get<double>(*header(s, "FILLETRAD")), 0.0);
  EXPECT_EQ(std::get<double>(*header(s, "THICKNESS")), -1e12);
}

TEST(DrawingRules, ValidateStoreAndRead) {
  Session s = drawing_session();
  // Rows for one variable build on each other: POLYSIDES 3.0 is stored, then 3.5, "3.0" and 1e15
  // are refused and must leave it. DONUTOD must be above 0, while DONUTID may be 0.
  struct Case {
    const char* name;
    json value;
    const char* result;
  } cases[] = {
      {"TRIMMODE", true, "ok"},
      {"TRIMMODE", "yes", "invalid parameters for `setvar`: invalid value for TRIMMODE (0, 1)"},
      {"POLYSIDES", 3.0, "ok"},
      {"POLYSIDES", 3.5, "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)"},
      {"POLYSIDES", "3.0", "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)"},
      {"POLYSIDES", 1e15, "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)"},
      {"DONUTOD", 0, "invalid parameters for `setvar`: invalid value for DONUTOD (a number above 0)"},
      {"DONUTID", 0, "ok"},
      {"CHAMFERA", -0.1, "invalid parameters for `setvar`: invalid value for CHAMFERA (a number of at least 0)"},
      {"CMLSCALE", "2.5", "ok"},
      {"CMLSCALE", true, "invalid parameters for `setvar`: invalid value for CMLSCALE (a number)"},
      {"OFFSETDIST", -3, "ok"},
      {"HPNAME", " ansi37 ", "ok"},
      {"HPNAME", "NOPE", "invalid parameters for `setvar`: invalid value for HPNAME (a hatch pattern name)"},
      {"INSNAME", std::string(256, 'b'), "invalid parameters for `setvar`: invalid value for INSNAME (a name, or . for none)"},
      {"LWDEFAULT", 7,
       "invalid parameters for `setvar`: invalid value for LWDEFAULT (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, "
       "70, 80, 90, 100, 106, 120, 140, 158, 200, 211)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(apply_system_variable(s, c.name, c.value)), c.result) << c.name;
  // The value set as 3.0 reads back as 3, unchanged by the refused rows that followed it.
  EXPECT_EQ(get_system_variable(s, "POLYSIDES"), json(3));
  // The text "2.5" was stored as a number, and the boolean refused after it left it in place.
  EXPECT_EQ(get_system_variable(s, "CMLSCALE"), json(2.5));
  // The typed name is trimmed and comes back in upper case, not as it was entered.
  EXPECT_EQ(get_system_variable(s, "HPNAME"), json("ANSI37"));

  // Angles are stored in radians and shown in degrees as typed: a number and a typed
  // text of 30 land a step apart in radians, and both show as 30.
  const struct {
    const char* name;
    json in;
    double shown;
  } angles[] = {{"HPANG", 450.0, 90.0}, {"HPANG", -90.0, 270.0}, {"HPANG", 360.0, 0.0},  {"HPANG", 30.0, 30.0},
                {"HPANG", "30", 30.0},  {"CHAMFERD", "12.5", 12.5}, {"VIEWTWIST", 30.0, 30.0}, {"VIEWTWIST", 0.1, 0.1},
                {"HPANG", 1e-7, 1e-7}};
  for (const auto& a : angles) {
    ASSERT_TRUE(apply_system_variable(s, a.name, a.in)) << a.name << " " << a.in;
    // The comparison is exact and not within a tolerance, so the way through radians and back must
    // return the typed number itself, even for 0.1 and 1e-7.
    EXPECT_EQ(get_system_variable(s, a.name)->get<double>(), a.shown) << a.name << " " << a.in;
  }
  // A lone dot stands for no name, and it reads back as empty text.
  ASSERT_TRUE(apply_system_variable(s, "INSNAME", "."));
  EXPECT_EQ(get_system_variable(s, "INSNAME"), json(""));
  std::string wide;
  // Each letter takes two bytes in UTF-8, so this name has 255 characters in 510 bytes. It is
  // accepted while 256 plain letters were refused above, which shows that the limit counts
  // characters.
  for (int i = 0; i < 255; ++i) wide += "é";
  EXPECT_TRUE(apply_system_variable(s, "INSNAME", wide));

  // CENTEREXE is not set in this test, so a default is read. It follows the drawing's MEASUREMENT
  // at the time of reading: 0.12 before the change and 3.5 once that is 1.
  EXPECT_EQ(get_system_variable(s, "CENTEREXE"), json(0.12));
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "MEASUREMENT", std::int64_t{1});
  EXPECT_EQ(get_system_variable(s, "CENTEREXE"), json(3.5));

  // PSTYLEMODE is read-only to callers, so the test writes the header directly. With it at 1,
  // CPLOTSTYLE reads ByColor and cannot be changed; the refusal has to name the command
  // CONVERTPSTYLES.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "PSTYLEMODE", std::int64_t{1});
  EXPECT_EQ(get_system_variable(s, "CPLOTSTYLE"), json("ByColor"));
  EXPECT_TRUE(error_text(apply_system_variable(s, "CPLOTSTYLE", "ByLayer")).find("CONVERTPSTYLES") != std::string::npos);
}

// The first half shows which variables answer without a drawing. CTAB and TILEMODE give stand-by
// values, VIEWCTR and TRIMMODE give none, and session variables read as usual.
TEST(GetSysvar, HomesWithAndWithoutADrawing) {
  Session s = new_session();
  EXPECT_EQ(get_system_variable(s, "CTAB"), json(""));
  EXPECT_EQ(get_system_variable(s, "TILEMODE"), json(0));
  EXPECT_FALSE(get_system_variable(s, "VIEWCTR"));
  EXPECT_FALSE(get_system_variable(s, "TRIMMODE"));
  EXPECT_TRUE(get_system_variable(s, "LASTPOINT"));
  // JSON numbers compare by value, so this holds whether PICKBOX is read as 3 or 3.0.
  EXPECT_EQ(get_system_variable(s, "PICKBOX"), json(3.0));
  EXPECT_EQ(get_system_variable(s, "AUDITCTL"), json(0));
  EXPECT_FALSE(get_system_variable(s, "NOSUCHVAR"));

  new_drawing_document(s, false);
  EXPECT_EQ(get_system_variable(s, "ctab"), json("Model"));
  EXPECT_EQ(get_system_variable(s, "TILEMODE"), json(1));
  // An empty drawing has no extents, so x and y are null while z is 0.
  EXPECT_EQ(get_system_variable(s, "EXTMIN"), json::array({nullptr, nullptr, 0.0}));
  {
    // The extents reach the top of an arc whose ends lie lower.
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    // The arc has radius 2 about (10, 10) and runs from 45 to 135 degrees. Both ends lie at y = 10
    // + sqrt(2), about 11.41, and the top at 90 degrees reaches y = 12. Extents taken from the end
    // points alone would miss it.
    d.model.upsert({doc::Handle{0x500}, doc::Common{}, doc::Arc{{10, 10, 0}, 2, std::numbers::pi / 4, 3 * std::numbers::pi / 4}});
    const json lo = *get_system_variable(s, "EXTMIN"), hi = *get_system_variable(s, "EXTMAX");
    EXPECT_NEAR(lo[1].get<double>(), 10 + std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(hi[1].get<double>(), 12, 1e-9);
    EXPECT_NEAR(hi[0].get<double>(), 10 + std::sqrt(2.0), 1e-9);
    // The arc is removed so that the checks below run on an empty drawing again.
    d.model.remove(doc::Handle{0x500});
  }
  EXPECT_EQ(get_system_variable(s, "TRIMMODE"), json(1));
  EXPECT_EQ(get_system_variable(s, "PLATFORM"), json("windows"));

  json all = list_system_variables(s);
  EXPECT_TRUE(all.contains("OSMODE"));
  EXPECT_TRUE(all.contains("POLYSIDES"));
  EXPECT_TRUE(all.contains("DIMSCALE"));
  EXPECT_TRUE(all.contains("TRANSPARENCYDISPLAY"));
  // The variable is in the header all the same; the listing leaves it out.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "VANTEL_X", std::int64_t{1});
  EXPECT_FALSE(list_system_variables(s).contains("VANTEL_X"));
}

TEST(SetSysvar, AssistantRule) {
  Session s = drawing_session();
  // The title holds a full path, so the test can see whether the folder is cut off.
  s.current_document()->title = "C:\\Work\\plan.dwg";
  set_save_file_path("D:\\Saves");
  {
    // The rule holds while this object lives. The inner block ends it, so the reads after the
    // block must show the full paths again.
    AssistantScope assistant(true);
    // DATE is read-only, yet it gets the assistant's refusal, so that rule is applied before the
    // variable's own checks.
    for (const char* closed : {"OSMODE", "SAVETIME", "FONTALT", "DATE", "AUDITCTL"})
      EXPECT_EQ(error_text(set_system_variable(s, closed, 1)),
                "command `setvar` is not available right now: Scrivel can't do that; ask the user.")
          << closed;
    // Drawing variables stay open to the assistant: a header variable, a dimension variable and
    // one with a drawing rule.
    EXPECT_TRUE(set_system_variable(s, "LTSCALE", 2));
    EXPECT_TRUE(set_system_variable(s, "DIMSCALE", 2));
    EXPECT_TRUE(set_system_variable(s, "POLYSIDES", 5));
    // SAVEFILEPATH reads empty inside the scope, whereas DWGNAME keeps its file name and loses the
    // folder.
    EXPECT_EQ(get_system_variable(s, "SAVEFILEPATH"), json(""));
    EXPECT_EQ(get_system_variable(s, "DWGNAME"), json("plan.dwg"));
  }
  EXPECT_EQ(get_system_variable(s, "SAVEFILEPATH"), json("D:\\Saves"));
  EXPECT_EQ(get_system_variable(s, "DWGNAME"), json("C:\\Work\\plan.dwg"));
  // The save path outlives this session, so it is emptied for the tests that follow.
  set_save_file_path("");
}

TEST(DraftingSettings, OptionsCall) {
  Session s = drawing_session();
  // A null argument asks for the settings and changes none.
  auto shown = drafting_settings_api(s, json(nullptr));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->contains("message"));
  // The count takes in the message entry, so a setting added to the answer changes this number.
  EXPECT_EQ(shown->size(), 58u);

  std::uint64_t revision = s.current_document()->change_counter;
  s.settings.pickbox = 9;
  s.settings.pickstyle = 3;
  // A reset brings PICKBOX back to 3 and leaves PICKSTYLE as the test set it. It raises the
  // document's change counter by exactly one step.
  ASSERT_TRUE(drafting_settings_api(s, json{{"reset", true}}));
  EXPECT_EQ(s.settings.pickbox, 3);
  EXPECT_EQ(s.settings.pickstyle, 3);
  EXPECT_EQ(s.current_document()->change_counter, revision + 1);

  // The call is all or nothing: PICKBOX 5 is valid, but the unknown FOO refuses the whole object,
  // and PICKBOX stays 3.
  auto bad = drafting_settings_api(s, json{{"PICKBOX", 5}, {"FOO", 1}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "invalid parameters for `options`: FOO is not a profile setting");
  EXPECT_EQ(s.settings.pickbox, 3);
  // Keys are trimmed and matched in any case, as variable names are.
  ASSERT_TRUE(drafting_settings_api(s, json{{" pickbox ", 5}}));
  EXPECT_EQ(s.settings.pickbox, 5);
  EXPECT_EQ(drafting_settings_api(s, json{{"reset", "yes"}}).error().text(),
            "invalid parameters for `options`: `reset` must be true or false");
  EXPECT_EQ(drafting_settings_api(s, json::array()).error().text(), "invalid parameters for `options`: expected an object");

  // Unlike the call above, this one passes over what it cannot use: FOO and the out-of-range GRIPS
  // 9 are skipped, and PICKBOX 7 is still applied.
  apply_drafting_settings(s, json{{"FOO", 1}, {"GRIPS", 9}, {"PICKBOX", 7}});
  EXPECT_EQ(s.settings.pickbox, 7);
  EXPECT_EQ(s.settings.grips, 1);
}

TEST(SetvarCommand, TypedAtTheCommandLine) {
  Session s = drawing_session();
  // A read-only variable typed as a command prints its value and ends at once, with no prompt left
  // running.
  ASSERT_TRUE(start_command(s, "dbmod"));
  EXPECT_TRUE(s.history.back().starts_with("DBMOD = ")) << s.history.back();
  EXPECT_TRUE(s.history.back().ends_with(" (read only)"));
  EXPECT_FALSE(s.running);

  ASSERT_TRUE(start_command(s, "setvar"));
  ASSERT_TRUE(submit_input(s, CommandInput::text("nosuchvar")));
  // The unknown name is reported in upper case, which is its normalized form.
  EXPECT_EQ(s.history.back(), "Unknown variable NOSUCHVAR. Type SETVAR ? to list variables.");

  // A variable's name starts SETVAR; a refused value asks again.
  ASSERT_TRUE(start_command(s, "osmode"));
  ASSERT_TRUE(s.running);
  ASSERT_TRUE(submit_input(s, CommandInput::text("99999")));
  EXPECT_EQ(s.history.back(), "invalid parameters for `setvar`: invalid value for OSMODE");
  // The command must still be running after the refusal, or the 7 sent next would have no prompt
  // to answer.
  ASSERT_TRUE(s.running);
  ASSERT_TRUE(submit_input(s, CommandInput::text("7")));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.settings.osmode, 7u);
  // The dash form that "-layer" uses does not exist for variable names.
  EXPECT_FALSE(start_command(s, "-osmode"));
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

TEST(SetvarCommand, TransparentAndListing) {
  Session s = new_session();
  new_drawing_document(s, false);
  ASSERT_TRUE(start_command(s, "setvar"));
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("?")));
  EXPECT_FALSE(s.running);
  bool found = false;
  // The blanks after the name are part of the check: they are the padding of the listing's name
  // column. Once a line has matched, found stays true.
  for (const std::string& line : s.history) found = found || line.starts_with("OSMODE       ");
  EXPECT_TRUE(found);
  EXPECT_EQ(get_system_variable(s, "UNDOCTL"), nlohmann::json(53));
  EXPECT_TRUE(match_prompt_keyword(prompt_with_keywords(new_prompt("x", false, false, false, false, true), {"?"}),
                                   "\xe2\x80\x83?\xc2\xa0"));  // Unicode blanks around the word
}

TEST(Cmdnames, LabelElseTheStartNameInUpperCase) {
  Session s = drawing_session();
  EXPECT_EQ(get_system_variable(s, "CMDNAMES"), json(""));
  ASSERT_TRUE(start_command(s, "-layer"));  // the -LAYER command of the `layer` entry
  // The name shown has no dash, although the command was started with one.
  EXPECT_EQ(get_system_variable(s, "CMDNAMES"), json("LAYER"));

  // A command with just enough in it to run; its label differs from its name, so the test can tell
  // which of the two is shown.
  struct Labelled final : InteractiveCommand {
    std::string_view name() const override { return "X"; }
    std::optional<std::string> label() const override { return "Block Editor: Door"; }
    Prompt prompt(Session&) override { return new_prompt("", false, false, false, false, true); }
    StepResult input(Session&, const CommandInput&) override { return Step::Continue; }
  };
  // No command object is set yet, so the start name is shown. Only ASCII letters are raised, which
  // leaves the ü and ß as they are.
  RunningCommand rc{"grüße-x", {}, nullptr, nullptr};
  EXPECT_EQ(active_command_display_name(rc), "GRüßE-X");
  // Once the command has a label, the label replaces the start name and is shown as written, not
  // in upper case.
  rc.command = std::make_unique<Labelled>();
  EXPECT_EQ(active_command_display_name(rc), "Block Editor: Door");
}

// Without PSTYLEMODE the page setups' tables decide, found by name before their
// endings are read; then whether anything names a named plot style.
TEST(PlotStyleMode, TablesByNameThenNamedStyles) {
  doc::Drawing d = doc::new_drawing();
  // The lines from here to the first check take away or neutralise each source that could decide
  // the mode. A layer style of " NORMAL " and a ByLayer current style do not count as named
  // styles.
  doc::remove_header_var(d.header, "PSTYLEMODE");
  doc::set_header_text(d.header, "CPLOTSTYLE", "ByLayer");
  for (doc::DrawingLayout& l : d.layouts) l.plot_settings.plot_style_table.clear();
  d.model_page_setup.reset();
  for (doc::Layer& l : d.layers) l.plot_style = " NORMAL ";
  d.plot_style_names = {"Style 9"};  // a stored list of names decides nothing
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Undecided);

  doc::PlotStyleTable odd;  // a colour-dependent table whose name ends as a named one's
  odd.name = "odd.stb";
  // "Office" has no ending at all, so it can be known as a named table only by finding it here.
  d.plot_style_tables = {odd, doc::new_named_plot_style_table("Office", "", {})};
  d.model_page_setup = doc::PlotSettings{};
  for (const auto& [table, mode] : std::vector<std::pair<std::string, PlotStyleMode>>{
           {" odd.stb ", PlotStyleMode::ColorDependent},
           {"monochrome", PlotStyleMode::ColorDependent},  // the built-in monochrome.ctb
           {"Office", PlotStyleMode::Named},
           {"office.STB", PlotStyleMode::Named},  // found nowhere: its ending
           {"abc", PlotStyleMode::Undecided},
           {" none ", PlotStyleMode::Undecided},
       }) {
    // Blanks around the name are ignored. " odd.stb " is found among the tables and goes by its
    // kind, while "office.STB" matches none and goes by its ending. "abc" and "none" settle
    // nothing.
    d.model_page_setup->plot_style_table = table;
    EXPECT_EQ(plot_style_mode(d), mode) << table;
  }

  d.model_page_setup.reset();
  // A viewport without plot style overrides leaves the mode undecided, so the next step can show
  // that the override alone decides it.
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Viewport{});
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Undecided);
  // One layer override inside one viewport is enough, since it names a style that is not among the
  // special ones.
  d.model.edit(h)->kind.get_if<doc::Viewport>()->layer_plot_styles = {{"0", "Style 1"}};
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Named);
}

}  // namespace
}  // namespace quodra::engine

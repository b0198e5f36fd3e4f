/*
 * Drives the two plot style commands through a session and checks replies, refusal texts, the
 * drawing and the files left on disk. Each test gets a fixture with its own settings folder and
 * goes through `manage` for calls that must succeed and `refusal` for those that must not. Steps
 * inside a test build on each other: tables and files made early are renamed, reloaded or collided
 * with later, so their order matters.
 */
#include "engine/cmd/plot/plot_style_manager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doc/plot_style_binary.h"
#include "doc/plot_style_lookup.h"
#include "engine/cmd/plot/plot_test_support.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/base64_text.h"
#include "engine/files/plot_style_folder.h"
#include "engine/log/engine_log.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

struct StylesManager : testing::SessionFixture {
  // A member of the fixture, so every test starts with a fresh settings folder and leaves none of
  // its tables to the next.
  testing::PlotSettingsFolder folder;
  void SetUp() override {
    testing::SessionFixture::SetUp();
    // The cache is not part of the fixture and could outlive a test, so tables from the previous
    // test's folder are dropped here.
    clear_plot_style_cache();
  }
  // A refusal is recorded as a failure but doesn't stop the test; the null JSON returned then
  // makes the later comparisons fail too.
  Json manage(const Json& args) {
    auto r = call("stylesmanager", args);
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  // Gives the whole error text, with the prefix that names the command, so the tests pin down that
  // prefix as well.
  std::string refusal(const Json& args) {
    auto r = call("stylesmanager", args);
    EXPECT_FALSE(r) << args.dump();
    return r ? "" : r.error().text();
  }
  fs::path styles() { return folder.dir.path / "plotstyles"; }
};

TEST_F(StylesManager, ListsBuiltInDrawingAndFolderTables) {
  // A file stream creates no directories, so the folder must exist before the files below are
  // written.
  fs::create_directories(styles());
  {
    // The inner block closes the stream, so the bytes are on disk before the listing reads them.
    // The capital extension checks that folder files are recognised in any case.
    std::ofstream out(styles() / "Office.CTB", std::ios::binary);
    const auto bytes = doc::write_ctb_stb(*doc::builtin_plot_style_table("monochrome.ctb")).bytes;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A binary file's opening followed by junk: it gets as far as the reader and fails there.
  std::ofstream(styles() / "broken.ctb") << "PIAFILEVERSION_2.0 nonsense";
  // 4 * 1024 * 1024 + 1 = 4194305 blanks, refused for their size, as the warning below confirms,
  // and not for their content.
  std::ofstream(styles() / "big.stb") << std::string(4 * 1024 * 1024 + 1, ' ');
  manage({{"action", "new"}, {"name", "Plain.STB"}});
  std::vector<std::string> warnings;
  // The sink writes into the local `warnings`, so it has to be taken off again before that vector
  // goes away.
  set_log_sink({LogLevel::Info, [&](LogLevel level, std::string_view target, std::string_view text) {
                  if (level == LogLevel::Warning) warnings.push_back(std::string(target) + " " + std::string(text));
                }});
  // The listing and the lookup after it both come across the damaged files, which gives a repeated
  // warning the chance to show up.
  Json tables = manage(Json::object())["tables"];
  (void)doc::find_plot_style_table(drawing(), "broken.ctb");
  set_log_sink({});
  // Each damaged file is reported once in the engine's log, by its name and then the
  // store's message (which names it too) or the reader's, and not read again.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "vantel_engine::cmd::plotters plot styles folder: big.stb: big.stb: the plot style table file is too large");
  // Compares the beginning alone, since the rest is the reader's own message.
  EXPECT_TRUE(warnings[1].starts_with("vantel_engine::cmd::plotters plot styles folder: broken.ctb: ")) << warnings[1];
  std::vector<std::string> names;
  for (const Json& t : tables) names.push_back(t["name"]);
  // The drawing's table comes first, then the built-in ones, then the folder's. The two damaged
  // files are missing from the list, yet didn't make it fail.
  EXPECT_EQ(names, (std::vector<std::string>{"Plain.STB", "default.ctb", "monochrome.ctb", "grayscale.ctb", "default.stb",
                                             "monochrome.stb", "Office.CTB"}));
  EXPECT_EQ(tables[0]["inDrawing"], true);
  EXPECT_EQ(tables[0]["kind"], "named");
  EXPECT_EQ(tables[1]["builtin"], true);
  EXPECT_EQ(tables[6]["inFolder"], true);
  // The folder's table plots like any other: a page setup may name it by any case.
  EXPECT_EQ(doc::find_plot_style_table(drawing(), "office.ctb")->styles[0].color, (doc::Rgb{0, 0, 0}));
}

TEST_F(StylesManager, NewCopyRenameDelete) {
  // Names are counted up for each extension: `new.ctb` is taken the second time and gives
  // `new1.ctb`, while `new.stb` is still free for the named table.
  EXPECT_EQ(manage({{"action", "new"}})["name"], "new.ctb");
  EXPECT_EQ(manage({{"action", "new"}})["name"], "new1.ctb");
  EXPECT_EQ(manage({{"action", "new"}, {"kind", "named"}})["name"], "new.stb");
  Json copy = manage({{"action", "new"}, {"from", "default.stb"}});
  EXPECT_EQ(copy["name"], "default-copy.stb");
  EXPECT_EQ(copy["styles"], 4);
  // Gives a layout the table that is renamed next, so the rename has a page setup to carry along.
  ASSERT_TRUE(call("pagesetup", {{"layout", drawing().layouts.at(0).name}, {"plotStyleTable", "new.ctb"}}));
  // Asked for in capitals and given a new name without extension: the lookup ignores case and the
  // table's kind supplies `.ctb`.
  Json renamed = manage({{"action", "rename"}, {"name", "NEW.ctb"}, {"to", "plan"}});
  EXPECT_EQ(renamed["to"], "plan.ctb");
  EXPECT_EQ(renamed["layouts"], Json::array({drawing().layouts.at(0).name}));
  EXPECT_EQ(drawing().layouts.at(0).plot_settings.plot_style_table, "plan.ctb");
  EXPECT_EQ(manage({{"action", "delete"}, {"name", "plan.ctb"}})["deleted"], "plan.ctb");
  EXPECT_EQ(manage({{"action", "get"}, {"name", "monochrome.stb"}})["styles"].size(), 2u);
}

TEST_F(StylesManager, Refusals) {
  // Several cases below need this table to exist. None of them may change it, because the last
  // line of the test renames it.
  manage({{"action", "new"}, {"name", "a.ctb"}});
  struct Case {
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {{{"action", ""}}, "unknown action `` (list, get, new, set, delete, rename, load, save)"},
      {{{"action", "get"}}, "`name` (the table) is required"},
      {{{"action", "get"}, {"name", "nope.ctb"}}, "no plot style table `nope.ctb`"},
      {{{"action", "new"}, {"name", "x.stb"}, {"kind", "ctb"}}, "a colour-dependent table's name ends in .ctb"},
      {{{"action", "new"}, {"name", "x"}, {"kind", "pens"}}, "`kind` must be colorDependent or named"},
      {{{"action", "new"}, {"from", "default.ctb"}, {"name", "default.ctb"}}, "plot style table `default.ctb` already exists"},
      {{{"action", "delete"}, {"name", "default.ctb"}},
       "the drawing keeps no plot style table `default.ctb` (built-in tables can't be deleted)"},
      {{{"action", "delete"}, {"name", "a.ctb"}, {"folder", "yes"}}, "`folder` must be true or false"},
      {{{"action", "delete"}, {"name", "a.ctb"}, {"folder", true}}, "the plot styles folder has no table `a.ctb`"},
      {{{"action", "rename"}, {"name", "a.ctb"}}, "`to` (the new name) is required"},
      {{{"action", "rename"}, {"name", "a.ctb"}, {"to", "b.stb"}}, "a colour-dependent table's name ends in .ctb"},
      {{{"action", "rename"}, {"name", "grayscale.ctb"}, {"to", "g"}},
       "built-in tables can't be renamed: copy one with `new` and `from`"},
      {{{"action", "load"}}, "`path`, `text` or `data` is required"},
      {{{"action", "load"}, {"text", 5}, {"data", "AAAA"}}, "`text` must be the table file's text"},
      {{{"action", "load"}, {"data", "!!"}}, "`data` must be the table file in base64"},
      // Only the standard alphabet: no URL-safe digits, no blanks or line breaks.
      {{{"action", "load"}, {"data", "QUJ-"}}, "`data` must be the table file in base64"},
      {{{"action", "load"}, {"data", "QU JD"}}, "`data` must be the table file in base64"},
      {{{"action", "load"}, {"data", "QUJD\n"}}, "`data` must be the table file in base64"},
      {{{"action", "save"}, {"name", "a.ctb"}, {"format", "pdf"}}, "`format` must be binary or json"},
  };
  // All cases run in one session; the printed arguments tell which one failed.
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.args), "invalid parameters for `stylesmanager`: " + c.message) << c.args.dump();
  // A new spelling of the table's own name must not be refused as already existing.
  EXPECT_EQ(manage({{"action", "rename"}, {"name", "a.ctb"}, {"to", "A.CTB"}})["to"], "A.CTB");
}

TEST_F(StylesManager, SaveAndLoadBothForms) {
  const fs::path ctb = folder.dir.path / "out.CTB";
  // No format is given, so the capital `.CTB` of the path has to be what selects binary.
  Json saved = manage({{"action", "save"}, {"name", "monochrome.ctb"}, {"path", ctb.string()}});
  EXPECT_EQ(saved["format"], "binary");
  // The file is written under a temporary name first, and that name must be gone after a
  // successful save.
  EXPECT_FALSE(fs::exists(folder.dir.path / "out.CTB.quodra-tmp"));
  Json loaded = manage({{"action", "load"}, {"path", ctb.string()}, {"name", "mine"}});
  EXPECT_EQ(loaded["name"], "mine.ctb");
  EXPECT_EQ(loaded["inDrawing"], true);
  // The file's content says colour-dependent, and a `.stb` name can't overrule that.
  EXPECT_EQ(refusal({{"action", "load"}, {"path", ctb.string()}, {"name", "mine.stb"}}),
            "invalid parameters for `stylesmanager`: a colour-dependent table's name ends in .ctb");
  // A file cut short is refused whole, with the reader's message as the same bytes
  // sent as data get, and adds nothing.
  const fs::path cut = folder.dir.path / "cut.ctb";
  // Declared outside the block because the same half is sent as base64 further down.
  std::string half;
  {
    std::ifstream in(ctb, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    half = bytes.substr(0, bytes.size() / 2);
    // The temporary stream closes at the end of the statement, so the load below sees the complete
    // half.
    std::ofstream(cut, std::ios::binary) << half;
  }
  // Kept to show after the refused loads that the list of tables is the same as before.
  const Json before = manage({{"action", "list"}});
  const std::string damaged = refusal({{"action", "load"}, {"path", cut.string()}});
  EXPECT_EQ(damaged, "invalid parameters for `stylesmanager`: the plot style table file is damaged");
  EXPECT_EQ(damaged, refusal({{"action", "load"}, {"data", encode_base64(half)}}));
  // What is no regular file is refused as every command that takes a file refuses it.
  const fs::path fifo = folder.dir.path / "pipe.ctb";
  // Opening a pipe that has no writer would normally block, and `/dev/zero` never ends, so a load
  // that did not refuse them up front would hang or run on.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& p : {fifo.string(), std::string("/dev/zero"), folder.dir.path.string()})
    EXPECT_EQ(refusal({{"action", "load"}, {"path", p}}),
              "invalid parameters for `stylesmanager`: " + p + ": not a regular file");
  EXPECT_EQ(manage({{"action", "list"}}), before);
  Json text = manage({{"action", "save"}, {"name", "default.stb"}});
  EXPECT_EQ(text["format"], "json");
  // The text came from a JSON save, yet the folder gets binary, because this table loses nothing
  // in that form.
  Json into_folder = manage({{"action", "load"}, {"text", text["text"]}, {"name", "shop"}, {"folder", true}});
  EXPECT_EQ(into_folder["format"], "binary");
  EXPECT_TRUE(fs::exists(styles() / "shop.stb"));
  EXPECT_EQ(manage({{"action", "get"}, {"name", "SHOP.stb"}})["inFolder"], true);
  // `stb` as a format asks for binary, and with no path or folder the bytes come back in the reply
  // as `data`.
  Json data = manage({{"action", "save"}, {"name", "shop.stb"}, {"format", "stb"}});
  ASSERT_TRUE(data.contains("data"));
  // Loads the saved bytes again, which closes the circle from JSON text to folder file to base64
  // and back to a table.
  EXPECT_EQ(manage({{"action", "load"}, {"data", data["data"]}, {"name", "back"}})["name"], "back.stb");
  // A change of letter case alone leaves one file, under the new spelling.
  EXPECT_EQ(manage({{"action", "rename"}, {"name", "shop.stb"}, {"to", "Shop"}})["to"], "Shop.stb");
  EXPECT_TRUE(fs::exists(styles() / "Shop.stb"));
  EXPECT_FALSE(fs::exists(styles() / "shop.stb"));
  // Still asks for the old spelling `shop.stb`; `folder` in the reply shows that the file was
  // renamed, not a drawing table.
  EXPECT_EQ(manage({{"action", "rename"}, {"name", "shop.stb"}, {"to", "works"}})["folder"], true);
  EXPECT_TRUE(fs::exists(styles() / "works.stb"));
  EXPECT_FALSE(fs::exists(styles() / "shop.stb"));
  EXPECT_EQ(manage({{"action", "delete"}, {"name", "works.stb"}, {"folder", true}})["folder"], true);
  // Nothing may be left over, neither an old spelling nor a temporary file.
  EXPECT_TRUE(fs::is_empty(styles()));
}

TEST_F(StylesManager, SetChangesACopyThatShadowsTheBuiltInTable) {
  // The built-in style is black already, so this edit changes nothing.
  Json same = manage({{"action", "set"}, {"name", "default.stb"}, {"style", {{"name", "black"}, {"color", "#000000"}}}});
  EXPECT_EQ(same["name"], "default.stb");
  EXPECT_TRUE(drawing().plot_style_tables.empty());  // nothing changed, nothing stored
  // Mixes an own setting of the table with a new style. `Red` is not among the four built-in
  // styles, so it is added as the fifth.
  Json changed = manage({{"action", "set"}, {"name", "default.stb"}, {"description", "Ours"}, {"scaleFactor", 2},
                         {"style", {{"name", "Red"}, {"color", "##c80a14"}, {"lineweight", 0.35}, {"pen", "Automatic"},
                                    {"screening", 49.5}, {"end", "round"}}}});
  ASSERT_EQ(changed["styles"].size(), 5u);
  // Shows the conversions: 0.35 mm is kept as 35, 49.5 is rounded to 50, and the doubled `#` is
  // reduced to one. The whole object is compared, so the automatic pen has to be absent from it.
  EXPECT_EQ(changed["styles"][4], (Json{{"name", "Red"}, {"color", "#c80a14"}, {"lineweight", 35}, {"screening", 50}, {"end", "round"}}));
  // The edited table now belongs to the drawing and therefore leads the list.
  EXPECT_EQ(manage({{"action", "list"}})["tables"][0]["inDrawing"], true);
  // Only the bare word "object" clears; padded, it is an ordinary text, kept trimmed.
  Json padded = manage({{"action", "set"}, {"name", "default.stb"},
                        {"style", {{"name", "Red"}, {"linetype", " object "}, {"description", " OBJECT"}}}});
  // The rest of the style must survive an edit that names other fields, which the colour check two
  // lines down covers.
  EXPECT_EQ(padded["styles"][4]["linetype"], "object");
  EXPECT_EQ(padded["styles"][4]["description"], "OBJECT");
  EXPECT_EQ(padded["styles"][4]["color"], "#c80a14");
  Json all = manage({{"action", "set"}, {"name", "default.ctb"}, {"styles", "all"}, {"style", {{"grayscale", true}}}});
  // Index 254 is the last of the 255 styles, so `all` did reach the end.
  EXPECT_EQ(all["styles"][254]["grayscale"], true);
  struct Case {
    Json args;
    std::string message;
  };
  // Many values sit just past a limit or in the wrong spelling: 2.2 against 2.11 mm, 1000000.5 as
  // a scale factor, 3.0 as a pen where a whole number is wanted, `Miter` with a capital.
  const Case cases[] = {
      {{{"scaleFactor", 0}}, "`scaleFactor` must be a positive number"},
      {{{"scaleFactor", 1000000.5}}, "`scaleFactor` must be a positive number"},
      {{{"removeStyle", "normal"}}, "the Normal style can't be removed"},
      {{{"removeStyle", "Gone"}}, "`default.stb` has no style `Gone`"},
      {{{"styles", {"Black"}}}, "`style` holds the fields to set on `styles`"},
      {{{"style", {{"color", "red"}}}}, "`style.name` is required"},
      {{{"style", {{"name", "Black"}, {"color", "red"}}}}, "`color` must be \"#rrggbb\" or null"},
      {{{"style", {{"name", "Black"}, {"color", " object "}}}}, "`color` must be \"#rrggbb\" or null"},
      {{{"style", {{"name", "Black"}, {"pen", 3.0}}}}, "`pen` must be 0 (automatic) to 32"},
      {{{"style", {{"name", "Black"}, {"lineweight", 2.2}}}}, "`lineweight` must be 0 to 2.11 mm or null"},
      {{{"style", {{"name", "Black"}, {"join", "Miter"}}}}, "`join` must be object, miter, bevel, round or diamond"},
      {{{"style", {{"name", "Black"}, {"fill", "Solid"}}}},
       "`fill` must be object, solid, checkerboard, crosshatch, diamonds, horizontalBars, slantLeft, slantRight, "
       "squareDots or verticalBars"},
  };
  // Each case lists the part that matters; the action and the table are added to a copy because
  // the cases are const.
  for (const Case& c : cases) {
    Json args = c.args;
    args["action"] = "set";
    args["name"] = "default.stb";
    EXPECT_EQ(refusal(args), "invalid parameters for `stylesmanager`: " + c.message) << args.dump();
  }
  // A colour-dependent table has a fixed set of styles, so even one that exists can't be removed,
  // and an unknown name is refused instead of added as a named table would.
  EXPECT_EQ(refusal({{"action", "set"}, {"name", "default.ctb"}, {"removeStyle", "Color_1"}}),
            "invalid parameters for `stylesmanager`: a colour-dependent table always has 255 styles");
  EXPECT_EQ(refusal({{"action", "set"}, {"name", "default.ctb"}, {"style", {{"name", "Red"}}}}),
            "invalid parameters for `stylesmanager`: `default.ctb` has no style `Red` (colour-dependent styles are Color_1 "
            "to Color_255)");
}

TEST_F(StylesManager, ColourDependentTableToNamed) {
  // The blanks around the name are on purpose: `from` is trimmed before the lookup and the reply
  // gives the table's own name.
  auto r = call("convertctb", {{"from", " default.ctb "}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["name"], "default1.stb");  // default.stb is built in
  EXPECT_EQ((*r)["from"], "default.ctb");
  EXPECT_EQ((*r)["colors"].size(), 255u);
  EXPECT_EQ((*r)["colors"][254], "Style 1");
  EXPECT_EQ((*r)["inDrawing"], true);
  // Takes the name and folder road. The `Grey.stb` it leaves behind is what the last refusal case
  // below collides with.
  Json saved = *call("convertctb", {{"from", "grayscale.ctb"}, {"name", "Grey"}, {"folder", true}});
  EXPECT_EQ(saved["name"], "Grey.stb");
  EXPECT_EQ(saved["format"], "binary");
  EXPECT_TRUE(fs::exists(styles() / "Grey.stb"));
  struct Case {
    Json args;
    std::string message;
  };
  // The first case relies on the current layout having no plot style table, and the last on `grey`
  // being completed to `grey.stb` and matching `Grey.stb` despite the case.
  for (const Case& c : {Case{Json::object(), "pass `from`, the colour-dependent table to convert (the current layout has none)"},
                        {{{"from", " "}}, "`from` must be a table name"},
                        {{{"from", "default.stb"}}, "`default.stb` is a named table already"},
                        {{{"from", "default.ctb"}, {"folder", "yes"}}, "`folder` must be true or false"},
                        {{{"from", "default.ctb"}, {"name", "Plot.ctb"}}, "a named table's name ends in .stb"},
                        {{{"from", "default.ctb"}, {"name", "grey"}}, "plot style table `grey.stb` already exists"}}) {
    auto e = call("convertctb", c.args);
    // Stops the test here, because the next line reads the error and there is none if the call
    // succeeded.
    ASSERT_FALSE(e) << c.args.dump();
    EXPECT_EQ(e.error().text(), "invalid parameters for `convertctb`: " + c.message);
  }
}

}  // namespace
}  // namespace quodra::engine

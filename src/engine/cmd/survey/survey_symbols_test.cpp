/*
 * Exercises symbol placement through the structured call, the helper functions and the typed
 * command, on a small drawing with survey points and blocks. One fixture builds the points, blocks
 * and a mixed selection, and the typed tests extend it with checks on the running command and its
 * echo history. The tests compare whole messages, so a change of wording in the command has to be
 * made here too. They also check the session's remembered pairs and the number of undo steps,
 * which show whether a refused or previewed call left a trace.
 */
#include "engine/cmd/survey/survey_symbols.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Each test starts with two placeable blocks, TREE1 and MANHOLE, and no survey points.
struct SurveySymbols : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    block("TREE1");
    block("MANHOLE");
  }

  // Writes straight to the drawing through edit(), which the tests count on to add no undo step. A
  // path in xref makes the block an external reference.
  void block(const std::string& name, std::optional<std::string> xref = std::nullopt) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.xref_path = std::move(xref);
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  doc::Handle point(double x, double y, double z, std::optional<std::string> description) {
    doc::Drawing& d = edit();
    doc::Common c = doc::default_common();
    // The extended data imitates an imported point: an application name record, then strings of
    // which the second is the description. Without a description the point carries none of this.
    if (description) {
      c.xdata_mut().push_back({1001, "QUODRA_SURVEY"});
      c.xdata_mut().push_back({1000, "1"});
      c.xdata_mut().push_back({1000, *description});
    }
    return *doc::add_entity(d, doc::Space::model(), c, doc::Point{{x, y, z}});
  }
  Json hexes(const std::vector<doc::Handle>& hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a;
  }
  // The pointers lead into the drawing, so they should be read before it is edited again.
  std::vector<const doc::Entity*> references() {
    std::vector<const doc::Entity*> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (e.kind.is<doc::Insert>()) out.push_back(&e);
    });
    return out;
  }
  // Two TREE points, one MH, one FENCE, one with a blank description, a line, and a
  // repeated handle.
  std::vector<doc::Handle> site() {
    // Kept in a variable so that its handle can be listed twice. The six distinct objects give
    // TREE 2, MH 1, FENCE 1, one point with no code and one ignored line.
    const doc::Handle t1 = point(1, 2, 30, "tree oak");
    return {t1, point(3, 4, 31, " ,, tree 12"), point(5, 6, 32, "MH"), point(7, 8, 33, "FENCE post"),
            point(9, 9, 9, "  "), line(0, 0, 1, 1), t1};
  }
  // Builds the full error a refused call should return, so the comparison covers the error's kind
  // and command as well as its text.
  CommandError refusal(std::string text) { return CommandError::invalid_params("surveysymbols", std::move(text)); }
};

// The keys are in lower case and one block name has blanks around it, so the call must normalise
// both before codes and blocks meet.
TEST_F(SurveySymbols, PlacesTheBlockOfEachCodeAtItsPointsAndRemembersThePairs) {
  auto r = call("surveysymbols", Json{{"handles", hexes(site())},
                                      {"map", {{"tree", " tree1 "}, {"MH", "MANHOLE"}, {"fence", nullptr}}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"],
            "Inserted 3 blocks on layer SURVEY-SYMBOLS: MH 1 (MANHOLE), TREE 2 (TREE1); no block for FENCE 1; 1 point "
            "with no code; 1 other object left out");
  EXPECT_EQ((*r)["by_code"], (Json{{"MH", 1}, {"TREE", 2}}));
  EXPECT_EQ((*r)["unmatched"], (Json{{"FENCE", 1}}));
  EXPECT_EQ((*r)["no_code"], 1);
  EXPECT_EQ((*r)["ignored"], 1);
  // One unmatched code is far below the 1000 that the result lists, so the member is absent.
  EXPECT_FALSE(r->contains("more_unmatched"));

  const auto refs = references();
  ASSERT_EQ(refs.size(), 3u);
  const auto* first = refs[0]->kind.get_if<doc::Insert>();
  EXPECT_EQ(first->block, "TREE1");
  EXPECT_EQ(first->insert, (doc::Vec3{1, 2, 30}));  // at the point's level
  // References follow the order of the points: the two TREE points come first, which makes MH the
  // third.
  EXPECT_EQ(refs[2]->kind.get_if<doc::Insert>()->block, "MANHOLE");
  EXPECT_EQ(refs[2]->common.layer, "SURVEY-SYMBOLS");
  // Three references and a new layer together count as a single step to undo.
  EXPECT_EQ(undo_steps(), 1u);
  // FENCE was given null, so no pair is stored for it.
  EXPECT_EQ(survey_symbol_map(s), (std::map<std::string, std::string>{{"MH", "MANHOLE"}, {"TREE", "TREE1"}}));

  // A later pairing of MH with no block forgets it.
  (void)call("surveysymbols", Json{{"handles", hexes(site())}, {"map", {{"tree", "TREE1"}, {"mh", nullptr}}}});
  EXPECT_EQ(survey_symbol_map(s), (std::map<std::string, std::string>{{"TREE", "TREE1"}}));
}

TEST_F(SurveySymbols, ExistingLayerInItsStoredCaseAndTheScale) {
  // The layer exists as MARKS and is asked for as "marks"; message and references must both use
  // the stored spelling.
  doc::ensure_layer(edit(), "MARKS");
  const doc::Handle p = point(1, 1, 5, "TREE");
  auto r = call("surveysymbols", Json{{"handle", hex(p)}, {"map", {{"TREE", "TREE1"}}}, {"layer", "marks"}, {"scale", 2.5}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"], "Inserted 1 block on layer MARKS: TREE 1 (TREE1)");
  const auto refs = references();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->common.layer, "MARKS");
  EXPECT_EQ(refs[0]->kind.get_if<doc::Insert>()->scale, (doc::Vec3{2.5, 2.5, 2.5}));
}

TEST_F(SurveySymbols, RefusalsLeaveTheDrawingAndTheRememberedPairsAsTheyWere) {
  // Made without the anonymous flag, so this covers hiding a block by its leading '*' alone.
  block("*U1");
  block("XR", "site.dwg");
  block("XR|TREE");
  const std::vector<doc::Handle> h = site();
  const std::vector<doc::Handle> lines{line(0, 0, 2, 2)};
  // 40 + 1 + 29 makes 70 characters in two words, so the key is refused and its quotation in the
  // message is cut at 60.
  const std::string long_key = std::string(40, 'a') + " " + std::string(29, 'b');
  // Seeds a pair so that the final check can tell an untouched map from an emptied one.
  remember_symbol_map(s, {{"TREE", "TREE1"}});
  struct Case {
    Json args;
    std::string message;
  };
  // Each case breaks one rule. In the one that maps TREE to null and OAK to TREE1, OAK occurs at
  // no point, so no code found has a block and the error lists the codes that were there.
  const std::vector<Case> cases{
      {{{"handles", hexes(h)}}, "`map` (point code → block name) is required"},
      {{{"handles", hexes(h)}, {"map", Json::array()}},
       "`map` must be an object of point code → block name, such as {\"TREE\": \"TREE1\"}"},
      {{{"handles", hexes(h)}, {"map", {{"tree", "TREE1"}, {"TREE", "TREE1"}}}}, "`map` gives code TREE more than once"},
      {{{"handles", hexes(h)}, {"map", {{"big tree", "TREE1"}}}}, "`map`: \"big tree\" is not a point code (one word)"},
      {{{"handles", hexes(h)}, {"map", {{"", "TREE1"}}}}, "`map`: \"\" is not a point code (one word)"},
      {{{"handles", hexes(h)}, {"map", {{long_key, "TREE1"}}}},
       "`map`: \"" + long_key.substr(0, 60) + "…\" is not a point code (one word)"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", 5}}}},
       "`map`: the block for code TREE must be a block name, or null for none"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "  "}}}},
       "`map`: the block for code TREE must be a block name, or null for none"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "OAK"}}}}, "`map`: the drawing has no block \"OAK\" (for code TREE)"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "*U1"}}}}, "`map`: the drawing has no block \"*U1\" (for code TREE)"},
      {{{"handles", hexes(h)}, {"map", {{"MH", "xr"}}}},
       "`map`: block XR is an external reference, not a symbol (for code MH)"},
      {{{"handles", hexes(h)}, {"map", {{"MH", "XR|TREE"}}}},
       "`map`: block XR|TREE belongs to an attached external reference (for code MH)"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "TREE1"}}}, {"scale", 0}}, "`scale` must be positive"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "TREE1"}}}, {"scale", 2e6}}, "`scale` must be at most 1000000"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", "TREE1"}}}, {"preview", "yes"}}, "`preview` must be true or false"},
      {{{"map", {{"TREE", "TREE1"}}}}, "select the survey points"},
      {{{"handles", hexes(h)}, {"map", {{"TREE", nullptr}, {"OAK", "TREE1"}}}},
       "no code found has a block in `map` (codes found: FENCE 1, MH 1, TREE 2)"},
      {{{"handles", hexes(lines)}, {"map", {{"TREE", "TREE1"}}}},
       "none of the selected objects is a survey point with a code (the first word of an imported point's "
       "description)"},
  };
  // Taken after the points and lines are in place, so any difference would come from the refused
  // calls.
  const std::size_t before = model_count();
  for (const Case& c : cases) {
    auto r = call("surveysymbols", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), refusal(c.message)) << r.error().text();
  }
  EXPECT_EQ(model_count(), before);
  EXPECT_EQ(undo_steps(), 0u);
  EXPECT_EQ(survey_symbol_map(s), (std::map<std::string, std::string>{{"TREE", "TREE1"}}));
}

// Two limits are covered: twenty codes in a message and a thousand unmatched codes in the
// structured result.
TEST_F(SurveySymbols, PreviewCountsAndListsAtMostTwentyCodes) {
  std::vector<doc::Handle> h;
  // The padded numbers make the codes sort in numeric order, so the expected list runs from C00 to
  // C19.
  for (int i = 0; i < 25; ++i) h.push_back(point(i, 0, 0, fmt::format("C{:02}", i)));
  // An empty map is accepted, and a preview that would insert nothing succeeds where a real run
  // would be refused.
  auto r = call("surveysymbols", Json{{"handles", hexes(h)}, {"map", Json::object()}, {"preview", true}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["inserted"], 0);
  EXPECT_EQ((*r)["message"],
            "0 blocks to insert on layer SURVEY-SYMBOLS; no block for C00 1, C01 1, C02 1, C03 1, C04 1, C05 1, C06 1, "
            "C07 1, C08 1, C09 1, C10 1, C11 1, C12 1, C13 1, C14 1, C15 1, C16 1, C17 1, C18 1, C19 1, and 5 more");
  EXPECT_TRUE(references().empty());
  // A preview must not change the remembered pairs.
  EXPECT_TRUE(survey_symbol_map(s).empty());

  // Adds 977 codes to the first 25. Of the 1002, C00 has a block and 1001 do not, so the result
  // lists 1000 and reports 1 more.
  for (int i = 25; i < 1002; ++i) h.push_back(point(i, 0, 0, fmt::format("C{:04}", i)));
  r = call("surveysymbols", Json{{"handles", hexes(h)}, {"map", {{"C00", "TREE1"}}}, {"preview", true}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["inserted"], 1);
  EXPECT_EQ((*r)["unmatched"].size(), 1000u);
  EXPECT_EQ((*r)["more_unmatched"], 1);
}

TEST_F(SurveySymbols, RememberedPairs) {
  // Pairs are stored without checking their blocks. OLD never exists and XR becomes an external
  // reference, so both must be dropped when looked up.
  remember_symbol_map(s, {{"TREE", "tree1"}, {"GONE", "OLD"}, {"XR", "XR"}});
  block("XR", "site.dwg");
  EXPECT_EQ(remembered_symbol_block(s, "TREE"), "TREE1");  // as the drawing spells it
  // The lookup does not change case; the caller has to pass the code in upper case.
  EXPECT_EQ(remembered_symbol_block(s, "tree"), std::nullopt);
  EXPECT_EQ(remembered_symbol_block(s, "GONE"), std::nullopt);
  EXPECT_EQ(remembered_symbol_block(s, "XR"), std::nullopt);

  // Past 1000 pairs the lowest codes not just given are forgotten.
  std::vector<SymbolEntry> many;
  for (int i = 0; i < 1000; ++i) many.push_back({fmt::format("C{:04}", i), "TREE1"});
  // The three earlier pairs bring the map to 1003. GONE, TREE and XR were not given this time, so
  // they are the ones removed, and adding A then pushes out C0000.
  remember_symbol_map(s, many);
  remember_symbol_map(s, {{"A", "TREE1"}});
  const auto& map = survey_symbol_map(s);
  EXPECT_EQ(map.size(), 1000u);
  EXPECT_TRUE(map.contains("A"));
  EXPECT_FALSE(map.contains("C0000"));
  EXPECT_TRUE(map.contains("C0999"));
}

TEST(SurveyCodeLines, ShortenTheCodeOnlyAndStopAtTheTakenCount) {
  // Code and block name are equally long, which shows that the code alone is shortened.
  const std::string long_code(70, 'C'), long_block(70, 'B');
  const std::map<std::string, std::pair<std::uint64_t, std::string>> blocks = {{long_code, {3, long_block}}, {"TREE", {1, "Oak"}}};
  EXPECT_EQ(code_block_lines(blocks, 20),
            (std::vector<std::string>{std::string(60, 'C') + "\u2026 3 (" + long_block + ")", "TREE 1 (Oak)"}));
  const std::map<std::string, std::uint64_t> counts = {{"A", 2}, {"B", 5}, {"C", 1}};
  EXPECT_EQ(code_count_lines(counts, 2), (std::vector<std::string>{"A 2", "B 5"}));
  // Taking none gives an empty list, not a line saying how many were left out.
  EXPECT_TRUE(code_count_lines(counts, 0).empty());
}

TEST_F(SurveySymbols, OfferedBlocksLeaveOutAnonymousReferencedAndEditedOnes) {
  // The set mixes cases to test the sort, and "b|X" stands for a block belonging to an external
  // reference.
  for (const char* name : {"b", "A", "a", "b|X", "Tree"}) block(name);
  block("XR", "site.dwg");
  doc::BlockDefinition anonymous = doc::new_block_definition("*U1");
  // block() leaves the flag unset, so this definition is built by hand to have both the flag and
  // the '*' name.
  anonymous.anonymous = true;
  edit().blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(std::move(anonymous));
  // Names equal but for case keep the drawing's (byte) order: A before a.
  EXPECT_EQ(placeable_block_names(s), (std::vector<std::string>{"A", "a", "b", "MANHOLE", "Tree", "TREE1"}));
  // Opening Tree in the Block Editor must take it off the list, since it cannot be placed in
  // itself.
  ASSERT_TRUE(open_block_editor(doc(), "Tree", false));
  EXPECT_EQ(placeable_block_names(s), (std::vector<std::string>{"A", "a", "b", "MANHOLE", "TREE1"}));
  // The map order, before the caller's sort; the excluded name matches ignoring case.
  EXPECT_EQ(symbol_block_names(drawing().blocks, std::string("tree1")),
            (std::vector<std::string>{"A", "MANHOLE", "Tree", "a", "b"}));
}

// Adds what the typed tests need to observe: whether the command still waits for input and which
// lines it has echoed.
struct TypedSymbols : SurveySymbols {
  bool running() { return s.running.has_value(); }
  bool echoed(std::string_view line) { return std::find(s.history.begin(), s.history.end(), line) != s.history.end(); }
};

TEST_F(TypedSymbols, AsksABlockPerCodeThenConfirms) {
  const std::vector<doc::Handle> h = site();
  remember_symbol_map(s, {{"TREE", "TREE1"}});
  // Selecting beforehand makes the command go straight to the codes, so the first input typed
  // answers a question about a block.
  set_selection(s, h);
  type("SURVEYSYMBOLS");
  ASSERT_TRUE(running());
  EXPECT_TRUE(echoed("Codes found: FENCE 1, MH 1, TREE 2; 1 point with no code; 1 other object left out"))
      << ::testing::PrintToString(s.history);
  // The command takes over the selection and clears it.
  EXPECT_TRUE(selection_handles(s).empty());

  // FENCE has no remembered block, so no keyword is offered and "none" is understood after the
  // search for a block of that name fails.
  type("none");  // FENCE
  type("OAK");   // MH: no such block, asked again
  EXPECT_EQ(last_echo(),
            "The drawing has no block \"OAK\"; the blocks in this drawing are MANHOLE, TREE1.");
  // Blanks and quotes are stripped, and the block is found although the case differs.
  type("  \"manhole\" ");
  enter();  // TREE: the remembered block
  EXPECT_TRUE(echoed("3 blocks to insert on layer SURVEY-SYMBOLS: MH 1 (MANHOLE), TREE 2 (TREE1); no block for FENCE 1; "
                     "1 point with no code; 1 other object left out"));
  // The new pair for MH is already stored here, before the insertion is confirmed.
  EXPECT_EQ(survey_symbol_map(s), (std::map<std::string, std::string>{{"MH", "MANHOLE"}, {"TREE", "TREE1"}}));
  ASSERT_TRUE(running());
  // Neither the beginning of a word nor a prefixed form counts as an answer, and the command must
  // keep asking.
  for (const char* not_an_answer : {"maybe", "ye", "_yes"}) {
    type(not_an_answer);
    EXPECT_EQ(last_echo(), "Enter Yes or No.") << not_an_answer;
  }
  EXPECT_TRUE(references().empty());
  type("YES");
  EXPECT_FALSE(running());
  EXPECT_EQ(references().size(), 3u);
  // The questions and the preview add no undo steps; the insertion alone accounts for this one.
  EXPECT_EQ(undo_steps(), 1u);
  EXPECT_EQ(last_echo(),
            "Inserted 3 blocks on layer SURVEY-SYMBOLS: MH 1 (MANHOLE), TREE 2 (TREE1); no block for FENCE 1; 1 point "
            "with no code; 1 other object left out");
}

TEST_F(TypedSymbols, NothingToInsertAndNothingToMark) {
  const std::vector<doc::Handle> h = site();
  remember_symbol_map(s, {{"MH", "MANHOLE"}});
  set_selection(s, h);
  type("SURVEYSYMBOLS");
  // One answer each for FENCE, MH and TREE; the command ends by itself without asking for
  // confirmation.
  for (int i = 0; i < 3; ++i) type("none");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Nothing to insert: no code was given a block.");
  // Answering none for MH erased its pair, although nothing was inserted.
  EXPECT_TRUE(survey_symbol_map(s).empty());

  // A line alone yields no code, so the command stops before its first question about a block.
  set_selection(s, {line(0, 0, 3, 3)});
  type("SURVEYSYMBOLS");
  EXPECT_EQ(last_echo(),
            "None of the selected objects is a survey point with a code (the first word of an imported point's "
            "description).");
  EXPECT_TRUE(references().empty());
  EXPECT_EQ(undo_steps(), 0u);
}

// At the block question only "none" spelled out is None: "N" and "No" are block names.
TEST_F(TypedSymbols, ABlockNamedLikeAShortFormIsAnAnswer) {
  const std::vector<doc::Handle> h = site();
  block("N");
  block("No");
  // Every code has a remembered block, so every question offers [None].
  remember_symbol_map(s, {{"FENCE", "MANHOLE"}, {"MH", "MANHOLE"}, {"TREE", "TREE1"}});
  set_selection(s, h);
  type("SURVEYSYMBOLS");
  type("n");     // FENCE
  type("No");    // MH
  type("NONE");  // TREE
  // NONE matched the keyword in spite of its case and removed TREE's pair, while "n" and "No" were
  // taken as blocks.
  EXPECT_EQ(survey_symbol_map(s), (std::map<std::string, std::string>{{"FENCE", "N"}, {"MH", "No"}}));
  // At the confirmation the short form is accepted. One FENCE and one MH point give the two
  // references.
  type("y");
  EXPECT_EQ(references().size(), 2u);
}

}  // namespace
}  // namespace quodra::engine

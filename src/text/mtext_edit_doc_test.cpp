// The MText edit document: parsing, writing, text replacement and the splice.
#include "text/mtext_edit_doc.h"

#include <gtest/gtest.h>

#include <random>

#include "base/utf8.h"

namespace quodra::text {
namespace {

// Exercises the edit document through its public functions: contents are parsed, changed and
// written, and the results compared as text, formats, paragraphs or contents. Most tests are
// tables of small inputs, with edge cases beside the ordinary ones. The last one builds random
// contents and checks properties that must hold for any input, above all one format per character,
// one paragraph more than line feeds, and agreement between the parser and the source ranges.
std::u32string chars(const MTextEditDoc& d) { return base::utf8_to_u32(d.text); }

MTextEditDoc parse(std::string_view s) { return parse_mtext_edit_doc(s).doc; }

CharFormat with_color(CharColor c) {
  CharFormat f;
  f.color = c;
  return f;
}

TEST(MTextEditDoc, ParsesTextBreaksAndGroups) {
  // Empty contents still have one paragraph, as every later function that indexes paragraphs
  // expects.
  const MTextEditDoc empty = parse("");
  EXPECT_TRUE(empty.text.empty());
  EXPECT_EQ(empty.paragraphs.size(), 1u);

  // A carriage return is skipped, so a CR LF pair makes one break, just as the code does.
  for (std::string_view s : {"A\\PB", "A\r\nB"}) {
    const MTextEditDoc d = parse(s);
    EXPECT_EQ(d.text, "A\nB") << s;
    EXPECT_EQ(d.paragraphs.size(), 2u);
    EXPECT_EQ(d.formats.size(), 3u);
  }

  const MTextEditDoc red = parse("{\\C1;red}x");
  EXPECT_EQ(red.text, "redx");
  EXPECT_EQ(red.formats[0], with_color(CharIndexColor{1}));
  // The closing brace brings back the format saved at the opening one.
  EXPECT_EQ(red.formats[3], CharFormat{});

  EXPECT_EQ(parse("a\\\\b\\{c\\}").text, "a\\b{c}");
  EXPECT_EQ(parse("ab\\").text, "ab");
  EXPECT_EQ(parse("}a{b}").text, "ab");
  EXPECT_EQ(parse("\\Lu\\lv").formats[0].underline, true);
  EXPECT_EQ(parse("\\Lu\\lv").formats[1].underline, false);

  const MTextEditDoc para = parse("\\pxi1,l2;A\\PB");
  ASSERT_EQ(para.paragraphs.size(), 2u);
  // The code stands in the first paragraph, and the second takes its values over at the break.
  EXPECT_EQ(para.paragraphs[1].first_indent, 1);
  EXPECT_EQ(para.paragraphs[1].left_indent, 2);
}

TEST(MTextEditDoc, CharacterCodes) {
  struct Case {
    std::string_view contents;
    CharFormat first;  // the format of the last character
  };
  CharFormat h25, h5, bold;
  h25.height = 2.5;
  h5.height = 5;
  bold.font = "Arial";
  bold.bold = true;
  CharFormat start_red = with_color(CharRgbColor{255});
  // The cases pair good codes with bad ones to fix what a bad one does. A bad colour index clears
  // the colour, while a bad true-colour number keeps the 255 set before it; a negative height
  // keeps 2.5, while the bad factor "zx" removes it.
  const Case cases[] = {
      {"\\C0;a", {}},
      {"\\C256;a", {}},
      {"\\C-1;a", {}},
      {"\\C+7;a", with_color(CharIndexColor{7})},
      {"\\c255;a", with_color(CharRgbColor{255})},
      {"\\c255;\\cabc;a", start_red},
      {"\\c16777472;a", with_color(CharRgbColor{256})},
      {"\\H2.5;a", h25},
      {"\\H2.5;a\\H2x;b", h5},
      {"\\H2x;a", {}},
      {"\\H2.5;\\H-1;a", h25},
      {"\\H2.5;\\Hzx;a", {}},
      {"\\fArial|b1|i0|c0|p34;Bold", bold},
      {"\\f|b1;x", {}},
  };
  for (const Case& c : cases) {
    const MTextEditDoc d = parse(c.contents);
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(d.formats.empty()) << c.contents;
    EXPECT_EQ(d.formats.back(), c.first) << c.contents;
  }
}

TEST(MTextEditDoc, PreservedCodes) {
  struct Case {
    std::string_view contents;
    std::string text;
    std::vector<std::string> codes;
    std::string_view written = {};  // when not the contents
  };
  // The UTF-8 bytes of U+E000 and U+E001, the placeholders of the first two codes.
  const std::string ph0 = "\xEE\x80\x80", ph1 = "\xEE\x80\x81";
  // Includes codes without an end: "\Qtext" takes all the rest as one code, and "\S1\" ends in a
  // dangling backslash. Both come back as they were, because nothing follows them.
  const Case cases[] = {
      {"\\S1/2;", ph0, {"\\S1/2;"}},
      {"\\S1\\;2;x", ph0 + "x", {"\\S1\\;2;"}},
      {"\\Q15;text", ph0 + "text", {"\\Q15;"}},
      {"\\Qtext", ph0, {"\\Qtext"}},
      {"\\S1\\", ph0, {"\\S1\\"}},
      {"a\\~b\\Nc", "a" + ph0 + "b" + ph1 + "c", {"\\~", "\\N"}},
  };
  for (const Case& c : cases) {
    const MTextEditDoc d = parse(c.contents);
    EXPECT_EQ(d.text, c.text) << c.contents;
    EXPECT_EQ(d.codes, c.codes) << c.contents;
    EXPECT_EQ(mtext_edit_doc_to_contents(d), c.written.empty() ? c.contents : c.written) << c.contents;
    // The length comes from the source ranges, the size from the parser, so this fails when the
    // two disagree on what makes a character.
    EXPECT_EQ(mtext_visible_length(c.contents), chars(d).size()) << c.contents;
  }
}

TEST(MTextEditDoc, Limits) {
  std::string plain(kMaxEditChars, 'a');
  // Exactly at the limit nothing is lost: the loop ends before the limit is tested again.
  EXPECT_FALSE(parse_mtext_edit_doc(plain).truncated);
  plain += 'b';
  const ParsedEditDoc cut = parse_mtext_edit_doc(plain);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.doc.text.size(), kMaxEditChars);

  // One brace more than the depth limit. The last one saves no format, yet the colour after it
  // still applies.
  std::string deep(65, '{');
  const ParsedEditDoc nested = parse_mtext_edit_doc(deep + "\\C1;a");
  EXPECT_TRUE(nested.truncated);
  EXPECT_EQ(nested.doc.formats[0], with_color(CharIndexColor{1}));

  std::string codes;
  // The <= makes 1001 codes, one too many.
  for (std::size_t i = 0; i <= kMaxEditCodes; ++i) codes += "\\~";
  const ParsedEditDoc many = parse_mtext_edit_doc(codes);
  EXPECT_TRUE(many.truncated);
  EXPECT_EQ(many.doc.codes.size(), kMaxEditCodes);

  std::string breaks;
  // 19999 breaks make 20000 paragraphs, which fills the list.
  for (std::size_t i = 0; i + 1 < kMaxEditParagraphs; ++i) breaks += "\\P";
  // With the list full, "\P" no longer breaks. It is kept as a code that runs to the next
  // semicolon, so "ab" becomes part of it and "c" is ordinary text.
  const ParsedEditDoc full = parse_mtext_edit_doc(breaks + "\\Pab;c");
  EXPECT_EQ(full.doc.paragraphs.size(), kMaxEditParagraphs);
  ASSERT_EQ(full.doc.codes.size(), 1u);
  EXPECT_EQ(full.doc.codes[0], "\\Pab;");
}

TEST(MTextEditDoc, ParagraphRangeAndTabStops) {
  MTextEditDoc d = parse("ab\\Pcd");
  EXPECT_EQ(mtext_edit_doc_paragraph_range(d, 1, 4), (std::pair<std::size_t, std::size_t>{0, 2}));
  // Index 4 lies in "cd". The end before it is raised to the start, so the first paragraph is not
  // included.
  EXPECT_EQ(mtext_edit_doc_paragraph_range(d, 4, 1), (std::pair<std::size_t, std::size_t>{1, 2}));

  MTextEditDoc t = parse("\\pxt10,30;x");
  mtext_edit_doc_add_tab_stop(t, 0, 0, 20, TabKind::Right);
  // Half a millionth from the stop just added, so it is skipped, and that stop stays a right one
  // as checked below.
  mtext_edit_doc_add_tab_stop(t, 0, 0, 20.0000005, TabKind::Left);
  mtext_edit_doc_add_tab_stop(t, 0, 0, -1, TabKind::Left);
  ASSERT_EQ(t.paragraphs[0].tab_stops.size(), 3u);
  EXPECT_EQ(t.paragraphs[0].tab_stops[1], (TabStop{20, TabKind::Right}));
}

TEST(MTextEditDoc, Writer) {
  EXPECT_EQ(mtext_edit_doc_to_contents(mtext_edit_doc_default()), "");
  EXPECT_EQ(mtext_edit_doc_to_contents(parse("a\\Pb")), "a\\Pb");

  MTextEditDoc d;
  CharFormat b;
  b.bold = true;
  ASSERT_TRUE(mtext_edit_doc_set_text(d, "ab", b));
  // The run has no font of its own, so the default name is written to carry the bold flag.
  EXPECT_EQ(mtext_edit_doc_to_contents(d), "{\\fArial|b1|i0;ab}");

  CharFormat all;
  all.underline = true;
  // The semicolon would end the code and the bar would start a flag; the writer drops both, which
  // leaves "Times".
  all.font = "Ti;m|es";
  all.height = 2.5;
  all.color = CharIndexColor{1};
  // "ab" and "text" share neither start nor end, so the whole text is replaced and all four
  // characters take the new format.
  ASSERT_TRUE(mtext_edit_doc_set_text(d, "text", all));
  EXPECT_EQ(mtext_edit_doc_to_contents(d), "{\\L\\fTimes|b0|i0;\\H2.5;\\C1;text}");

  // Heights are written without needless zeros, and one too small for the decimals written comes
  // out as 0.
  for (auto [h, code] : {std::pair{3.0, "{\\H3;x}"}, {0.00001, "{\\H0;x}"}, {0.125, "{\\H0.125;x}"}}) {
    CharFormat f;
    f.height = h;
    MTextEditDoc one;
    ASSERT_TRUE(mtext_edit_doc_set_text(one, "x", f));
    EXPECT_EQ(mtext_edit_doc_to_contents(one), code);
  }

  MTextEditDoc ghost;
  // The bytes stand for U+E005, but this document has no codes, so the writer drops the character.
  // Braces and the backslash are plain text and come out escaped.
  mtext_edit_doc_set_text(ghost, "a\xEE\x80\x85{b}\\", {});
  EXPECT_EQ(mtext_edit_doc_to_contents(ghost), "a\\{b\\}\\\\");

  MTextEditDoc paras = parse("a\\Pb\\Pc");
  paras.paragraphs[1].first_indent = 1;
  paras.paragraphs[2].first_indent = 1;
  // The third paragraph equals the second, so one code serves both.
  EXPECT_EQ(mtext_edit_doc_to_contents(paras), "a\\P\\pxi1,l0;b\\Pc");
}

// A paragraph code keeps whatever it leaves out, so a value that the first paragraph has
// and the second lacks must still read back as absent in the second.
TEST(MTextEditDoc, EachParagraphReadsBackWithItsOwnFormat) {
  MTextEditDoc d = parse("Plain\\PTwo");
  // Selects the first paragraph alone, so the writer must take the tab stop away again for the
  // second.
  mtext_edit_doc_add_tab_stop(d, 0, 0, 10, TabKind::Left);
  MTextEditDoc back = parse(mtext_edit_doc_to_contents(d));
  EXPECT_TRUE(back.paragraphs == d.paragraphs) << mtext_edit_doc_to_contents(d);
  back.paragraphs[0].tab_stops.clear();
  // Without the stop both paragraphs are back to the default, and no paragraph code may remain.
  EXPECT_EQ(mtext_edit_doc_to_contents(back), "Plain\\PTwo");

  // Each entry sets one property. The first and third paragraphs get it and the middle one does
  // not, so the written codes have to set it, clear it and set it again.
  const std::vector<void (*)(ParagraphFormat&)> sets = {
      [](ParagraphFormat& f) { f.right_indent = 2; },
      [](ParagraphFormat& f) { f.space_before = 1; },
      [](ParagraphFormat& f) { f.space_after = 0.5; },
      [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Center; },
      [](ParagraphFormat& f) { f.tab_stops = {{4, TabKind::Right}, {8, TabKind::Decimal}}; },
  };
  for (std::size_t i = 0; i < sets.size(); ++i) {
    MTextEditDoc two = parse("a\\Pb\\Pc");
    sets[i](two.paragraphs[0]);
    sets[i](two.paragraphs[2]);
    two.paragraphs[2].first_indent = 1;
    const std::string written = mtext_edit_doc_to_contents(two);
    EXPECT_TRUE(parse(written).paragraphs == two.paragraphs) << i << ": " << written;
  }
}

TEST(MTextEditDoc, SetText) {
  MTextEditDoc d = parse("ab");
  EXPECT_TRUE(mtext_edit_doc_set_text(d, "ab", {}));
  EXPECT_FALSE(mtext_edit_doc_set_text(d, std::string(kMaxEditChars + 1, 'x'), {}));
  // 20000 line feeds would need 20001 paragraphs, one over the limit, though the character count
  // is fine.
  EXPECT_FALSE(mtext_edit_doc_set_text(d, std::string(kMaxEditParagraphs, '\n'), {}));
  EXPECT_EQ(d.text, "ab");

  MTextEditDoc two = parse("one\\P\\pxi1,l0;two");
  const ParagraphFormat p0 = two.paragraphs[0], p1 = two.paragraphs[1];
  MTextEditDoc three = two;
  ASSERT_TRUE(mtext_edit_doc_set_text(three, "one\n\ntwo", {}));
  // The common start is "one\n", so the change lies in the second paragraph, and the added one
  // copies that paragraph's format, not the first one's.
  EXPECT_EQ(three.paragraphs, (std::vector<ParagraphFormat>{p0, p1, p1}));
  EXPECT_EQ(three.formats.size(), chars(three).size());
  MTextEditDoc joined = two;
  ASSERT_TRUE(mtext_edit_doc_set_text(joined, "onetwo", {}));
  // Removing the break drops the second paragraph's entry; the joined text keeps the first one's
  // format.
  EXPECT_EQ(joined.paragraphs, (std::vector<ParagraphFormat>{p0}));

  MTextEditDoc red = parse("{\\C1;ab}cd");
  ASSERT_TRUE(mtext_edit_doc_set_text(red, "aXbcd", {}));
  EXPECT_EQ(red.formats[0], with_color(CharIndexColor{1}));
  // The typed X takes the format passed in, even between two red characters.
  EXPECT_EQ(red.formats[1], CharFormat{});
  EXPECT_EQ(red.formats[2], with_color(CharIndexColor{1}));
}

TEST(MTextEditDoc, Splice) {
  struct Case {
    std::string_view original;
    std::string new_text;
    CharFormat typing;
    // Left empty with a non-empty new text, it stands for the full rewrite of the edited document.
    std::string expected;
  };
  const CharFormat red = with_color(CharIndexColor{1});
  // Where the typed format matches the character before the change, the original bytes stay around
  // the new text; where it differs, the whole is rewritten. Removing both letters of "a\H2;b" also
  // takes the rewrite, because the height code lies between them.
  const Case cases[] = {
      {"ab{\\C1;cd}ef", "abXdef", {}, "abX{\\C1;d}ef"},
      {"ab{\\C1;cd}ef", "abXdef", red, ""},
      {"{\\C1;red}x", "Zredx", red, "{\\C1;Zred}x"},
      {"{\\C1;red}x", "Zredx", {}, "Z{\\C1;red}x"},
      {"a\\H2;b", "", {}, ""},
      {"x\\S1/2;y\\Pz", "x\xEE\x80\x80y!\nz", {}, "x\\S1/2;y!\\Pz"},
      {"\\fArial|b1;x{y}", "x\\{y}", {}, ""},
  };
  for (const Case& c : cases) {
    const MTextEditDoc opened = parse(c.original);
    MTextEditDoc edited = opened;
    ASSERT_TRUE(mtext_edit_doc_set_text(edited, c.new_text, c.typing));
    const std::string out = splice_mtext_contents(c.original, opened, edited);
    const std::string expected = c.expected.empty() && !c.new_text.empty() ? mtext_edit_doc_to_contents(edited)
                                                                           : c.expected;
    EXPECT_EQ(out, expected) << c.original;
    // Whichever way was taken, the result must read back as the edited document.
    EXPECT_EQ(mtext_edit_doc_to_contents(parse(out)), mtext_edit_doc_to_contents(edited)) << c.original;
  }
  // An open code is closed only where text follows it.
  MTextEditDoc open = parse("\\Qa");
  EXPECT_EQ(mtext_edit_doc_to_contents(open), "\\Qa");
  // The added letter follows the placeholder. Without a semicolon it would become part of the "\Q"
  // code on the next reading.
  ASSERT_TRUE(mtext_edit_doc_set_text(open, open.text + "b", {}));
  EXPECT_EQ(mtext_edit_doc_to_contents(open), "\\Qa;b");
  MTextEditDoc stack = parse("{\\C1;\\S1\\");
  // The closing brace of the group also counts as something that follows, so the fraction is
  // closed and its loose backslash dropped.
  EXPECT_EQ(mtext_edit_doc_to_contents(stack), "{\\C1;\\S1;}");

  const std::string_view own = "{\\H2.12345;\\Q9;x}\\S1/2;";
  // An unchanged document takes the early return and does not pass through the writer.
  EXPECT_EQ(splice_mtext_contents(own, parse(own), parse(own)), own);
}

TEST(MTextEditDoc, SourceRanges) {
  using R = std::vector<std::pair<std::size_t, std::size_t>>;
  // The colour code, the braces and the last backslash have no range. The fraction with its
  // escaped semicolon is one range from 10 to 17, and the two-byte letter takes 17 to 19.
  EXPECT_EQ(mtext_source_ranges("a{\\C1;\\Pb}\\S1\\;2;\xC3\xA9\\"), (R{{0, 1}, {6, 8}, {8, 9}, {10, 17}, {17, 19}}));
  // The two are "x" and the unclosed "\Qy".
  EXPECT_EQ(mtext_visible_length("\\H2;\\Lx\\Qy"), 2u);
}

TEST(MTextEditDoc, ApplyList) {
  MTextEditDoc d = parse("Alpha\\PBeta\\PGamma");
  // Index 2 is in "Alpha" and 8 in "Beta", so "Gamma" gets neither marker nor indent. An indent of
  // 0 is replaced by 3.
  mtext_edit_doc_apply_list(d, 2, 8, ListKind::Number, 0);
  EXPECT_EQ(d.text, "1.\tAlpha\n2.\tBeta\nGamma");
  EXPECT_EQ(d.formats.size(), chars(d).size());
  EXPECT_EQ(d.paragraphs[1].first_indent, -3);
  EXPECT_EQ(d.paragraphs[1].tab_stops, (std::vector<TabStop>{{3, TabKind::Left}}));
  EXPECT_EQ(d.paragraphs[2], ParagraphFormat{});

  MTextEditDoc red = parse("{\\C1;x}");
  mtext_edit_doc_apply_list(red, 0, 0, ListKind::Bullet, 5000000);
  EXPECT_EQ(red.text, "\u2022\tx");
  // The bullet is red like the letter behind it.
  EXPECT_EQ(red.formats[0], red.formats[2]);
  EXPECT_EQ(red.paragraphs[0].left_indent, 1000000);

  std::string many;
  // Builds 28 paragraphs of one letter each, enough to go past Z.
  for (int i = 0; i < 28; ++i) many += i ? "\\Pp" : "p";
  MTextEditDoc letters = parse(many);
  // The end of 200 lies beyond the 55 characters and selects up to the last paragraph.
  mtext_edit_doc_apply_list(letters, 0, 200, ListKind::Upper, 1);
  // After the 26 single letters come AA for the 27th paragraph and AB for the 28th.
  EXPECT_NE(letters.text.find("\nAB.\tp"), std::string::npos);

  MTextEditDoc full;
  ASSERT_TRUE(mtext_edit_doc_set_text(full, std::string(99999, 'a'), {}));
  mtext_edit_doc_apply_list(full, 0, 0, ListKind::Bullet, 1);
  // The bullet and its tab would bring the text to 100001 characters, so nothing is changed.
  EXPECT_EQ(full.text.size(), 99999u);

  MTextEditDoc empty;
  mtext_edit_doc_apply_list(empty, 0, 0, ListKind::Bullet, 1);
  EXPECT_EQ(empty.text, "\u2022\t");
  // An empty document has one empty paragraph, which gets its marker; the bullet and the tab each
  // need a format.
  EXPECT_EQ(empty.formats.size(), 2u);
}

// Random contents built from code fragments: parsing keeps the invariants, writing keeps
// the text, and a random edit splices into contents that read back as the edit.
TEST(MTextEditDoc, FuzzRoundTrip) {
  // Mixes whole codes with unclosed ones, loose braces and backslashes, an invalid byte and a
  // literal placeholder, since joining them at random makes the odd boundaries.
  const std::vector<std::string> pieces = {
      "a", "b", " ", "\\P", "\\", "{", "}", "\\{", "\\\\", "\\C1;", "\\C", "\\c255;", "\\H2;", "\\H1.5x;",
      "\\fArial|b1|i1;", "\\F", "\\L", "\\l", "\\O", "\\S1/2;", "\\S1\\;", "\\pxi1,l2,t3;", "\\p", "\\Q5;",
      "\\~", "\n", "\r", ";", "\xC3\xA9", "\xFF", "\xEE\x80\x80", "|"};
  // The seed is fixed, so every run tests the same 3000 inputs and a failure can be repeated.
  std::mt19937 rng(36);
  for (int round = 0; round < 3000; ++round) {
    std::string contents;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) contents += pieces[rng() % pieces.size()];
    const ParsedEditDoc parsed = parse_mtext_edit_doc(contents);
    const MTextEditDoc& d = parsed.doc;
    const std::u32string t = chars(d);
    ASSERT_EQ(d.formats.size(), t.size()) << contents;
    ASSERT_EQ(d.paragraphs.size(), static_cast<std::size_t>(std::count(t.begin(), t.end(), U'\n')) + 1) << contents;
    // With at most 23 pieces no limit is reached, so the parser and the ranges, which know no
    // limits, must count the same.
    ASSERT_EQ(mtext_visible_length(contents), t.size()) << contents;
    // Writing keeps the text; font names cleaned by the writer may merge groups once.
    const std::string written = mtext_edit_doc_to_contents(d);
    ASSERT_EQ(parse(written).text, d.text) << contents;
    const std::string again = mtext_edit_doc_to_contents(parse(written));
    // The first rewrite may still change the form, so the test asks that a second one settles it.
    ASSERT_EQ(mtext_edit_doc_to_contents(parse(again)), again) << contents;

    MTextEditDoc edited = d;
    std::u32string nt = t;
    // May equal the size, which appends at the end instead of changing a character inside.
    const std::size_t at = nt.empty() ? 0 : rng() % (nt.size() + 1);
    if (rng() % 2 && at < nt.size()) {
      nt.erase(at, 1 + rng() % 2);
    } else {
      // Picks one of four characters: a plain letter, a line feed that must become a break, and
      // two that need escaping.
      nt.insert(at, 1, U"x\n{\\"[rng() % 4]);
    }
    // Typing takes the format of the character before, as the splice requires, so many rounds can
    // reach the spliced path and not just the rewrite.
    const CharFormat typing = at > 0 && at <= d.formats.size() ? d.formats[at - 1] : CharFormat{};
    ASSERT_TRUE(mtext_edit_doc_set_text(edited, base::u32_to_utf8(nt), typing));
    ASSERT_EQ(edited.formats.size(), chars(edited).size());
    const std::string spliced = splice_mtext_contents(contents, d, edited);
    ASSERT_EQ(parse(spliced).text, parse(mtext_edit_doc_to_contents(edited)).text) << contents;
  }
}

}  // namespace
}  // namespace quodra::text

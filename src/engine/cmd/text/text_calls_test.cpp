// The structured text, mtext and textedit calls, and the MText argument readers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/text_justification.h"
#include "engine/cmd/text/mtext_args.h"
#include "engine/cmd/text/mtext_call.h"
#include "engine/cmd/text/text_call.h"
#include "engine/cmd/text/textedit_call.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

Session drawing_session() {
  Session s = new_session();
  new_drawing_document(s, false);
  return s;
}

// Returns "ok" on success, so one string comparison covers both outcomes and an unexpected success
// shows up clearly.
std::string call_error(Session& s, std::string_view id, const Json& args) {
  HandlerResult r = run_command_handler(s, id, args);
  return r ? std::string("ok") : r.error().text();
}

// The call returns its handle as hexadecimal text, hence base 16: "1F" becomes 31. A failed call
// is recorded with its message and gives a default handle, so the test goes on.
doc::Handle created(Session& s, std::string_view id, const Json& args) {
  HandlerResult r = run_command_handler(s, id, args);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().text());
  return r ? doc::Handle{std::stoull(r->at("handle").get<std::string>(), nullptr, 16)} : doc::Handle{};
}

// Returns a copy, so a value taken before an edit still holds the old state afterwards. A missing
// entity or one of another kind fails the expectation and gives a default T.
template <class T>
T kind_of(const Session& s, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(*s.current_document()->drawing, h);
  EXPECT_TRUE(e && (*e)->kind.is<T>());
  return e && (*e)->kind.is<T>() ? *(*e)->kind.get_if<T>() : T{};
}

TEST(TextCall, PlacesTextAndRefusesBadArguments) {
  Session s = drawing_session();
  // The justification is in lower case and the rotation in degrees; the checks below expect Center
  // and Middle, and pi/2.
  const doc::Text mc = kind_of<doc::Text>(s, created(s, "text", {{"at", {1, 2}}, {"text", "A"}, {"justify", "mc"},
                                                                {"rotation", 90}}));
  EXPECT_EQ(mc.halign, doc::TextHAlign::Center);
  EXPECT_EQ(mc.valign, doc::TextVAlign::Middle);
  // An assertion, not an expectation: this text is not left-baseline, so it must carry an
  // alignment point.
  ASSERT_TRUE(mc.align_pt);
  EXPECT_DOUBLE_EQ(mc.rotation, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(mc.height, 0.2);
  // The point may also be given as "x,y" text, and an integer height is taken as a real.
  const doc::Text plain = kind_of<doc::Text>(s, created(s, "text", {{"at", "3,4"}, {"text", ""}, {"height", 2}}));
  // Without `justify` the text is left-baseline and so has no alignment point.
  EXPECT_FALSE(plain.align_pt);
  EXPECT_EQ(plain.height, 2);

  // Compared again after the refused calls, to show that none of them touched the document.
  const std::uint64_t before = s.current_document()->change_counter;
  struct Case {
    Json args;
    const char* error;
  };
  // Each row breaks one thing. The long text is a single byte over the limit, and "\xC3" opens a
  // two-byte UTF-8 sequence that never ends.
  const Case cases[] = {
      {{{"text", "A"}}, "invalid parameters for `text`: `at` ([x, y]) is required"},
      {{{"at", {0, 0}}}, "invalid parameters for `text`: `text` is required"},
      {{{"at", {0, 0}}, {"text", "A"}, {"height", 0}}, "invalid parameters for `text`: height must be positive"},
      {{{"at", {0, 0}}, {"text", "A"}, {"justify", " mc"}}, "invalid parameters for `text`: unknown justification"},
      {{{"at", {0, 0}}, {"text", std::string(kMaxTextCallBytes + 1, 'a')}}, "invalid parameters for `text`: text is too long"},
      {{{"at", {0, 0}}, {"text", "\xC3"}}, "invalid parameters for `text`: text is not valid UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(call_error(s, "text", c.args), c.error) << c.error;
  EXPECT_EQ(s.current_document()->change_counter, before);
}

// Unlike `parse_attach_keyword`, which accepts " mc ", this reader does not trim, so " MC" gives
// none.
TEST(TextJustification, WordsInAnyCaseButUntrimmed) {
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  using Codes = std::optional<std::pair<H, V>>;
  // One-word forms such as "Fit" and "ALIGN" pair with the baseline. "T" alone gives none, because
  // a vertical letter needs a horizontal one beside it.
  const std::pair<std::string_view, Codes> cases[] = {
      {"mc", std::pair{H::Center, V::Middle}}, {"Fit", std::pair{H::Fit, V::Baseline}},
      {"l", std::pair{H::Left, V::Baseline}},  {"ALIGN", std::pair{H::Aligned, V::Baseline}},
      {"tR", std::pair{H::Right, V::Top}},     {"bl", std::pair{H::Left, V::Bottom}},
      {"X", std::nullopt},                     {" MC", std::nullopt},
      {"", std::nullopt},                      {"T", std::nullopt},
  };
  for (const auto& [word, codes] : cases) EXPECT_EQ(parse_text_justification(word), codes) << word;
}

TEST(TextCall, HeightAndStyleFromTheDrawing) {
  Session s = drawing_session();
  // Writes the header directly, without a command, so the tests can store kinds of value a command
  // might not accept.
  auto set = [&](std::string_view name, doc::HeaderValue v) {
    doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, name, std::move(v));
  };
  set("TEXTSIZE", std::string(" 2.5 "));
  set("TEXTSTYLE", std::string(""));
  // A height held as text is read as a number, with the spaces around it ignored.
  EXPECT_EQ(current_text_height(s), 2.5);
  EXPECT_EQ(current_textstyle_name(s), "");
  set("TEXTSIZE", std::string("abc"));
  set("TEXTSTYLE", std::int64_t{3});
  // Text that isn't a number falls back to 0.2.
  EXPECT_EQ(current_text_height(s), 0.2);
  // A style held as an integer is not converted to a name; the standard style is used instead.
  EXPECT_EQ(current_textstyle_name(s), "Standard");
}

TEST(MTextArgs, Readers) {
  // Spaces and case don't matter, and 5 is the middle of the nine attachments.
  EXPECT_EQ(parse_attach_keyword(" mc "), 5);
  // The whole word must match; a valid beginning is not enough.
  EXPECT_EQ(parse_attach_keyword("MCX"), std::nullopt);
  // 1000 is accepted while 1000.5 gets the same message as a text value.
  EXPECT_EQ(optional_number_arg({{"indent", 1000}}, "indent").value(), 1000);
  EXPECT_EQ(optional_number_arg({{"indent", 1000.5}}, "indent").error().text(),
            "invalid parameters for `mtext`: `indent` must be a number");
  EXPECT_EQ(optional_number_arg({{"indent", "5"}}, "indent").error().text(),
            "invalid parameters for `mtext`: `indent` must be a number");
  // Entries that aren't positive numbers are skipped without an error, and the rest keep their
  // order: only 2 and 1.5 remain.
  EXPECT_EQ(positive_numbers_of_array(Json::parse(R"([2, -1, "3", 0, 1.5, null, true])"), 1000),
            (std::vector<double>{2, 1.5}));
  // The second argument caps how many are taken: 2 of these 3.
  EXPECT_EQ(positive_numbers_of_array(Json::array({1, 2, 3}), 2), (std::vector<double>{1, 2}));
  EXPECT_TRUE(positive_numbers_of_array(Json(5), 1000).empty());

  // One row for `mtext_columns_arg`. `want` is compared only when `error` is empty; a row that
  // wants no columns still expects success.
  struct Columns {
    Json args;
    double width;
    std::string error;  // empty: the columns below
    std::optional<doc::MTextColumns> want;
  };
  auto cols = [](doc::MTextColumnKind k, std::uint16_t n, double gutter, double h, bool autoh,
                 std::vector<double> hs) {
    doc::MTextColumns c;
    c.kind = k;
    c.count = n;
    c.gutter = gutter;
    c.height = h;
    c.auto_height = autoh;
    c.heights = std::move(hs);
    return c;
  };
  using K = doc::MTextColumnKind;
  // The gutter of 1 in most rows comes from the 1.0 passed in the loop, which also replaces the
  // negative gutter. Without a type the columns are static. A count of 0 is raised to 1, 500 is
  // cut to 100, and 3.5 falls back to 2. Of the heights 10, -1 and 20 the negative one is dropped,
  // and giving heights turns the automatic height off.
  const Columns cases[] = {
      {{{"columns", {{"height", 5}}}}, 10, "", cols(K::Static, 2, 1, 5, false, {})},
      {{{"columns", {{"type", "Dynamic"}, {"height", 15}}}}, 10, "", cols(K::Dynamic, 1, 1, 15, true, {})},
      {{{"columns", {{"type", "d"}, {"heights", {10, -1, 20}}}}}, 10, "", cols(K::Dynamic, 1, 1, 20, false, {10, 20})},
      {{{"columns", {{"type", "none"}}}}, 0, "", std::nullopt},
      {{{"columns", {{"height", 5}, {"count", 0}, {"gutter", -1}}}}, 10, "", cols(K::Static, 1, 1, 5, false, {})},
      {{{"columns", {{"height", 5}, {"count", 500}, {"gutter", 2}}}}, 10, "", cols(K::Static, 100, 2, 5, false, {})},
      {{{"columns", {{"height", 5}, {"count", 3.5}}}}, 10, "", cols(K::Static, 2, 1, 5, false, {})},
      {{{"columns", {{"type", "x"}}}}, 10, "`columns.type` must be static or dynamic", std::nullopt},
      {{{"columns", {{"height", 5}}}}, 0, "columns need a `width` (the width of one column)", std::nullopt},
      {{{"columns", Json::object()}}, 10, "columns need a positive `height`", std::nullopt},
  };
  for (const Columns& c : cases) {
    // The row's width is passed as a separate argument: 0 stands for none, which is accepted for
    // type "none" but refused for real columns.
    auto r = mtext_columns_arg(c.args, 1.0, c.width);
    if (!c.error.empty()) {
      EXPECT_EQ(r ? "" : r.error().text(), "invalid parameters for `mtext`: " + c.error) << c.args.dump();
    } else {
      ASSERT_TRUE(r) << c.args.dump();
      EXPECT_EQ(*r, c.want) << c.args.dump();
    }
  }

  // One row for `mtext_paragraph_args`, holding either the rewritten contents or the message
  // without its common prefix.
  struct Para {
    Json args;
    std::string result;  // or the error message
  };
  // Builds 70 entries: 64 down to 1, then six texts. Only the entries after the 64th are unusable.
  Json seventy = Json::array();
  for (int i = 0; i < 64; ++i) seventy.push_back(64 - i);
  for (int i = 0; i < 6; ++i) seventy.push_back("x");
  // In the first row the list decides the layout, so the unknown alignment "middle" isn't refused
  // there, though it is when given alone. List items are split at the paragraph breaks. An indent
  // of -2 leaves the contents unchanged, and tabs come out in rising order.
  const Para paras[] = {
      {{{"list", "Numbered"}, {"align", "middle"}}, "\\pxi-3,l3,t3;1.\ta\\P2.\tb"},
      {{{"indent", 2}}, "\\pxi0,l2;a\\Pb"},
      {{{"indent", -2}}, "a\\Pb"},
      {{{"tabs", {30, 10, 20}}}, "\\pxi0,l0,t10,20,30;a\\Pb"},
      {{{"align", "centre"}}, "\\pxi0,l0,qc;a\\Pb"},
      {{{"align", "middle"}}, "`align` must be left, center, right, justify or distributed"},
      {{{"list", "stars"}}, "`list` must be bullet, number, lower or upper"},
      {{{"tabs", {1, "x"}}}, "`tabs` must be an array of numbers"},
  };
  for (const Para& p : paras) {
    auto r = mtext_paragraph_args(p.args, "a\\Pb", 1.0);
    // The expected string depends on the outcome: the plain result on success, the prefixed
    // message on failure.
    EXPECT_EQ(r ? *r : r.error().text(), r ? p.result : "invalid parameters for `mtext`: " + p.result)
        << p.args.dump();
  }
  // Succeeds although a single "x" among two tabs is refused above, so entries past the 64th are
  // ignored, not checked.
  auto many = mtext_paragraph_args({{"tabs", seventy}}, "x", 1.0);
  ASSERT_TRUE(many);
  // `rfind` with position 0 is a prefix test. The stops were given from 64 downwards, so a start
  // of 1, 2, 3 also proves the sorting.
  EXPECT_EQ(many->rfind("\\pxi0,l0,t1,2,3,", 0), 0u);
}

TEST(MTextCall, PlacesMTextAndRefusesBadArguments) {
  Session s = drawing_session();
  // Bottom-right attachment moves the insertion point from `at` to the opposite corner (10, -4),
  // and the width is the distance of 10 between the corners. The style is given in lower case and
  // stored with the drawing's spelling.
  const doc::MText m = kind_of<doc::MText>(
      s, created(s, "mtext", {{"at", {0, 0}}, {"corner", {10, -4}}, {"justify", "BR"}, {"text", "one\r\ntwo"},
                              {"style", "standard"}, {"height", 2.5}}));
  EXPECT_EQ(m.insert.x, 10);
  EXPECT_EQ(m.insert.y, -4);
  EXPECT_EQ(m.width, 10);
  EXPECT_EQ(m.attach, 9);
  EXPECT_EQ(m.contents, "one\\Ptwo");
  EXPECT_EQ(m.style, "Standard");
  const doc::MText cols = kind_of<doc::MText>(
      s, created(s, "mtext", {{"at", {0, 0}}, {"text", "x"}, {"width", 5}, {"columns", {{"height", 9}}}}));
  ASSERT_TRUE(cols.columns);
  // With no gutter given, it equals the drawing's default text height of 0.2.
  EXPECT_EQ(cols.columns->gutter, 0.2);
  // The key the argument text names, and the older spelling callers may still send.
  for (const char* key : {"lineSpacingExact", "exact"})
    EXPECT_TRUE(kind_of<doc::MText>(s, created(s, "mtext", {{"at", {0, 0}}, {"text", "x"}, {key, true}}))
                    .line_spacing_exact)
        << key;
  // `attach` numbers the attachment when `justify` gives none: past 9 is the last, anything
  // but a whole number the first, and a `justify` text wins.
  const std::pair<Json, int> attachments[] = {{{{"attach", 5}}, 5},   {{{"attach", 12}}, 9},
                                              {{{"attach", 0}}, 1},   {{{"attach", -3}}, 1},
                                              {{{"attach", 2.5}}, 1}, {{{"attach", 1}, {"justify", "BR"}}, 9}};
  for (const auto& [extra, attach] : attachments) {
    Json args{{"at", {0, 0}}, {"text", "x"}};
    // `update` adds the row's keys to the minimal arguments, so each row lists only what it tests.
    args.update(extra);
    EXPECT_EQ(kind_of<doc::MText>(s, created(s, "mtext", args)).attach, attach) << extra.dump();
  }

  // Calls the builder directly, without a session or JSON arguments.
  MTextSettings tl;
  tl.columns = doc::MTextColumns{};
  const doc::MText at_corner = build_mtext_geometry(tl, {0, 0}, geom::Vec2{10, -4}, "x");
  // With the default attachment the insertion point stays at the first corner, in contrast to the
  // BR case above.
  EXPECT_EQ(at_corner.insert, (doc::Vec3{0, 0, 0}));
  // With no opposite corner passed, the result has no columns, although the settings carry them.
  EXPECT_FALSE(build_mtext_geometry(tl, {0, 0}, std::nullopt, "x").columns);

  const std::uint64_t before = s.current_document()->change_counter;
  struct Case {
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"at", {0, 0}}}, "`text` is required"},
      {{{"at", {0, 0}}, {"text", "a"}, {"height", -1}}, "height must be positive"},
      {{{"at", {0, 0}}, {"text", std::string(kMaxTextCallBytes + 1, 'a')}}, "text is too long"},
      {{{"at", {0, 0}}, {"text", "a\xFF"}}, "text is not valid UTF-8"},
      {{{"at", {0, 0}}, {"text", "a"}, {"justify", "XX"}}, "`justify` must be TL, TC, TR, ML, MC, MR, BL, BC or BR"},
      {{{"at", {0, 0}}, {"text", "a"}, {"style", "Missing"}}, "no text style \"Missing\""},
      {{{"at", {0, 0}}, {"text", "a"}, {"columns", {{"height", 5}}}},
       "columns need a `width` (the width of one column)"},
      {{{"at", {0, 0}}, {"text", "a"}, {"list", 3}}, "`list` must be bullet, number, lower or upper"},
      // Of several faults, the style is named before the attachment, the paragraph options
      // before the columns.
      {{{"at", {0, 0}}, {"text", "a"}, {"justify", "XX"}, {"style", "Missing"}}, "no text style \"Missing\""},
      {{{"at", {0, 0}}, {"text", "a"}, {"list", 3}, {"columns", {{"height", 5}}}},
       "`list` must be bullet, number, lower or upper"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call_error(s, "mtext", c.args), "invalid parameters for `mtext`: " + c.error) << c.error;
  EXPECT_EQ(s.current_document()->change_counter, before);

  // A negative wrapping width means none; a TEXTSIZE of 0 refuses text that takes its height.
  EXPECT_EQ(kind_of<doc::MText>(s, created(s, "mtext", {{"at", {0, 0}}, {"text", "x"}, {"width", -3}})).width, 0);
  // Last in this test, because from here on the drawing's own height is unusable.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "TEXTSIZE", 0.0);
  for (const char* id : {"text", "mtext"})
    EXPECT_EQ(call_error(s, id, {{"at", {0, 0}}, {"text", "x"}}),
              fmt::format("invalid parameters for `{}`: height must be positive", id));
  // A height given in the call still works, which shows that the refusal concerns only the
  // fallback.
  EXPECT_EQ(kind_of<doc::MText>(s, created(s, "mtext", {{"at", {0, 0}}, {"text", "x"}, {"height", 1}})).height, 1);
}

// Values are stored as given, not brought into range or tidied up.
TEST(MTextCall, KeepsTheGivenValues) {
  Session s = drawing_session();
  // Reduces a call to one line of text, either the error or style, contents, rotation and line
  // spacing, so every row is a plain string comparison.
  auto outcome = [&s](const Json& extra) {
    Json args{{"at", {0, 0}}, {"text", "m"}};
    args.update(extra);
    HandlerResult r = run_command_handler(s, "mtext", args);
    if (!r) return r.error().text();
    const doc::Handle h{std::stoull(r->at("handle").get<std::string>(), nullptr, 16)};
    const doc::MText m = kind_of<doc::MText>(s, h);
    return fmt::format("{} | {} | {} | {}", m.style, m.contents, m.rotation, m.line_spacing);
  };
  // 450 degrees becomes 2.5 pi and isn't reduced to a quarter turn, and negative angles stay
  // negative. Line spacings of 5 and 0.1 pass here, although the prompt step accepts only 0.25 to
  // 4. The style name is not trimmed, so spaces around it make it unknown.
  const std::pair<Json, std::string> rows[] = {
      {{{"style", " standard "}}, "invalid parameters for `mtext`: no text style \" standard \""},
      {{{"rotation", 450}}, "Standard | m | 7.853981633974483 | 1"},
      {{{"rotation", -90}}, "Standard | m | -1.5707963267948966 | 1"},
      {{{"lineSpacing", 5}}, "Standard | m | 0 | 5"},
      {{{"lineSpacing", 0.1}}, "Standard | m | 0 | 0.1"},
      // The CR of a CR LF belongs to the line end the paragraph break replaces; a CR on
      // its own is left as given.
      {{{"text", "a\r\nb\rc"}}, "Standard | a\\Pb\rc | 0 | 1"},
  };
  for (const auto& [extra, expected] : rows) EXPECT_EQ(outcome(extra), expected) << extra.dump();
}

TEST(TexteditCall, EditsEachKind) {
  Session s = drawing_session();
  const doc::Handle text = created(s, "text", {{"at", {0, 0}}, {"text", "old"}});
  const doc::Handle mtext = created(s, "mtext", {{"at", {0, 0}}, {"text", "{\\C1;a}\nb"}});
  // Handles go into the arguments as upper-case hexadecimal, the form `created` parses back.
  auto hex = [](doc::Handle h) { return fmt::format("{:X}", h.value); };

  // For editing, the paragraph break is shown as a newline while inline codes stay visible.
  EXPECT_EQ(editable_text(kind_of<doc::MText>(s, mtext)), "{\\C1;a}\nb");
  // Both handles are passed, but only the first entity takes the new text; the MText below still
  // has its old contents.
  ASSERT_EQ(call_error(s, "textedit", {{"handles", {hex(text), hex(mtext)}}, {"text", "new\nline"}}), "ok");
  // Single-line text keeps the newline as a character; in MText it becomes a paragraph break.
  EXPECT_EQ(kind_of<doc::Text>(s, text).value, "new\nline");
  EXPECT_EQ(kind_of<doc::MText>(s, mtext).contents, "{\\C1;a}\\Pb");
  ASSERT_EQ(call_error(s, "textedit", {{"handle", hex(mtext)}, {"text", "{\\C1;a}\nb\nc"}}), "ok");
  EXPECT_EQ(kind_of<doc::MText>(s, mtext).contents, "{\\C1;a}\\Pb\\Pc");

  doc::Dimension d;
  d.text = "";
  doc::AttDef a;
  a.tag = "OLD";
  a.prompt = "p";
  doc::Line line;
  // These kinds are added straight to model space, since the `text` and `mtext` calls can't create
  // them. `value()` throws if an insertion fails, which ends the test.
  const doc::Handle dim = add_entity_to_space(s, doc::Space::model(), {}, d).value();
  const doc::Handle att = add_entity_to_space(s, doc::Space::model(), {}, a).value();
  const doc::Handle ln = add_entity_to_space(s, doc::Space::model(), {}, line).value();
  EXPECT_EQ(editable_text(kind_of<doc::Dimension>(s, dim)), "<>");
  // Writing back the `<>` that was shown must not store those two characters as the dimension's
  // text.
  ASSERT_EQ(call_error(s, "textedit", {{"handle", hex(dim)}, {"text", "<>"}}), "ok");
  EXPECT_EQ(kind_of<doc::Dimension>(s, dim).text, "");
  // The tag is trimmed and put in upper case, and `text` sets the default value. The prompt isn't
  // given, so it must keep its "p".
  ASSERT_EQ(call_error(s, "textedit", {{"handle", hex(att)}, {"tag", "  new_tag "}, {"text", "v"}}), "ok");
  EXPECT_EQ(kind_of<doc::AttDef>(s, att).tag, "NEW_TAG");
  EXPECT_EQ(kind_of<doc::AttDef>(s, att).text.value, "v");
  EXPECT_EQ(kind_of<doc::AttDef>(s, att).prompt, "p");

  const std::uint64_t before = s.current_document()->change_counter;
  struct Case {
    Json args;
    std::string error;
  };
  // Only argument errors carry this prefix. Choosing an entity of the wrong kind, the line here,
  // gives a plain message.
  const std::string inv = "invalid parameters for `textedit`: ";
  // Lengths are set one past the limit: 1000001 bytes of text, 256 characters of tag and 257 of
  // prompt.
  const Case cases[] = {
      {{{"text", "x"}}, inv + "`handle` is required"},
      {{{"handle", hex(text)}}, inv + "`text` is required"},
      {{{"handle", hex(text)}, {"text", std::string(1000001, 'a')}}, inv + "text is too long"},
      {{{"handle", hex(ln)}, {"text", "x"}}, "Select a text, mtext, attribute definition or dimension."},
      {{{"handle", hex(att)}}, inv + "`tag`, `prompt` or `default` is required"},
      {{{"handle", hex(att)}, {"tag", "a b"}}, inv + "An attribute tag can't be empty or contain spaces."},
      {{{"handle", hex(att)}, {"tag", std::string(256, 'a')}}, inv + "An attribute tag can't be longer than 255 characters."},
      {{{"handle", hex(att)}, {"prompt", std::string(257, 'a')}},
       inv + "An attribute prompt can't be longer than 256 characters."},
  };
  for (const Case& c : cases) EXPECT_EQ(call_error(s, "textedit", c.args), c.error) << c.error;
  EXPECT_EQ(s.current_document()->change_counter, before);
  // The counterpart to the refused lengths: exactly 255 and 256 characters are accepted.
  EXPECT_EQ(call_error(s, "textedit", {{"handle", hex(att)}, {"tag", std::string(255, 'a')},
                                       {"prompt", std::string(256, 'a')}}), "ok");
}

TEST(TexteditCall, EditableInPlace) {
  doc::MText m;
  // Ordinary inline codes, here a stacked 1/2, don't prevent editing in place.
  m.contents = "a\\S1/2;b";
  EXPECT_TRUE(text_editable_in_place(m));
  // 65 braces opened inside one another are too deep, even though the contents are short.
  std::string deep(65, '{');
  m.contents = deep + "x";
  EXPECT_FALSE(text_editable_in_place(m));
  doc::Text t;
  // The text consists only of line breaks, which are too many for editing in place.
  t.value = std::string(20000, '\n');
  EXPECT_FALSE(text_editable_in_place(t));
  t.value = "ok";
  EXPECT_TRUE(text_editable_in_place(t));
  // An entity without text gives false, not an error.
  EXPECT_FALSE(text_editable_in_place(doc::Line{}));
}

}  // namespace
}  // namespace quodra::engine

// Payload helpers: extended-data blocks and groups, piece cutting, and the layer states
// payload with its hostile forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

// Checks the payload helpers against small literal inputs, with no fixture or state shared between
// the tests. Hand-built pair lists drive the extended-data lookups, long texts are cut and joined
// again, and JSON texts go through the strict parser and the layer-state readers. The refusal
// tests matter as much as the round trips: several compare the message itself, so a reworded error
// or a changed column fails here.
TEST(ProgramXdata, BlocksGroupsAndOwner) {
  // The record holds a reactor group, the real owner, the program's block with a group nested in a
  // group, and a second application's block that also carries a 330 pair.
  std::vector<DxfPair> r{DxfPair::text(102, "{ACAD_REACTORS"), DxfPair::text(330, "A"), DxfPair::text(102, "}"),
                         DxfPair::text(330, "B"),
                         DxfPair::text(1001, " vantel "), DxfPair::text(1000, "K"), DxfPair::text(1002, "{"),
                         DxfPair::text(1002, "{"), DxfPair::text(1000, "a"), DxfPair::text(1002, "}"),
                         DxfPair::text(1000, "b"), DxfPair::text(1002, "}"), DxfPair::text(1000, "c"),
                         DxfPair::text(1001, "OTHER"), DxfPair::text(330, "Z")};
  // "A" sits inside a 102 group and "Z" comes after the first code above 999, so "B" is the one
  // candidate left.
  EXPECT_EQ(record_owner_handle(r), "B");
  // Any white space may come before the brace that opens a group.
  for (const char* open : {"\n{G", "\r{G", " \t\f\v{G"})
    EXPECT_EQ(record_owner_handle(std::vector<DxfPair>{DxfPair::text(102, open), DxfPair::text(330, "D4"),
                                                       DxfPair::text(102, "}"), DxfPair::text(330, "E5")}),
              "E5")
        << open;
  // The name is trimmed and compared without case, so " vantel " matches. The block runs from "K"
  // to "c", eight pairs, and stops before the next 1001.
  DxfPairs own = xdata_for_app(r, kProgramApp);
  ASSERT_EQ(own.size(), 8u);
  // A lower-case "k" finds "K". The content is the inner "{", "a", the inner "}" and "b".
  DxfPairs g = xdata_keyed_block(own, "k");
  ASSERT_EQ(g.size(), 4u) << "nested braces stay content; the outer close ends it";
  EXPECT_TRUE(xdata_keyed_block(own, "c").empty()) << "a key without its brace has no group";
  // The whole name must match; sharing a prefix is not enough.
  EXPECT_TRUE(xdata_for_app(r, "VANTELX").empty());
}

TEST(ProgramXdata, PiecesNeverCutACharacter) {
  std::string text;
  // One round has characters of 2, 3, 4 and 1 bytes, ten bytes together, so the text is 2000 bytes
  // long.
  for (int i = 0; i < 200; ++i) text += "é€😀a";
  auto pieces = split_payload_text(text);
  std::string joined;
  for (const auto& p : pieces) {
    EXPECT_LE(p.size(), 250u);
    // A byte whose top two bits are 10 continues a character, so a piece starting with one would
    // mean a cut inside it.
    EXPECT_NE(static_cast<unsigned char>(p.front()) & 0xC0, 0x80u);
    joined += p;
  }
  EXPECT_EQ(joined, text);
  std::vector<DxfPair> pairs;
  for (const auto& p : pieces) pairs.push_back(DxfPair::text(1000, p));
  // The pair limit is far above the number of pieces, which leaves the byte cap as the only limit
  // in these two calls.
  EXPECT_EQ(join_xdata_pieces(pairs, 100000, kXdataPayloadTextCap), text);
  EXPECT_FALSE(join_xdata_pieces(pairs, 100000, 100)) << "over the cap";
}

TEST(LayerStatesPayload, RoundTripAndDefaults) {
  doc::Layer l = doc::new_layer("Walls");
  l.color = doc::Color::rgb(1, 2, 3);
  l.lineweight = doc::Lineweight::mm100(35);
  l.frozen = true;
  std::vector<doc::LayerState> states{{"S1", {l, doc::default_layer_zero()}}};
  auto back = decode_layer_states_payload(*write_layer_states_payload(states));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->version, 1u);
  EXPECT_EQ(back->states, states);
  // An empty layer object takes each value from the default layer zero, so no layer key is
  // required.
  auto empty_layer = decode_layer_states_payload(R"({"version":1,"states":[{"name":"x","layers":[{}]}]})");
  ASSERT_TRUE(empty_layer);
  EXPECT_EQ(empty_layer->states[0].layers[0], doc::default_layer_zero());
  // Records may also be arrays of values in key order: here version 1, then one state named "A"
  // with no layers.
  auto positional = decode_layer_states_payload(R"([1,[["A",[]]]])");
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(positional->states, (std::vector<doc::LayerState>{{"A", {}}}));
}

TEST(LayerStatesPayload, LayerSnapshotsTakeRecordsOfValuesInKeyOrder) {
  const std::string red = doc::color_to_json(doc::Color::index(1)).dump();
  // The three layers use the positional, the keyed and the empty form. A short array fills the
  // first keys, here name, colour and line type, and leaves the others at their defaults.
  auto layers = parse_layer_list_json(R"([["Walls", )" + red + R"(, "DASHED"], {"name": "Doors"}, []])");
  ASSERT_TRUE(layers) << layers.error();
  ASSERT_EQ(layers->size(), 3u);
  doc::Layer walls = doc::default_layer_zero();
  walls.name = "Walls";
  walls.color = doc::Color::index(1);
  walls.linetype = "DASHED";
  EXPECT_EQ((*layers)[0], walls);
  EXPECT_EQ((*layers)[1].name, "Doors");
  EXPECT_EQ((*layers)[2], doc::default_layer_zero());
  for (const char* bad : {R"([["a", null]])", R"([[1]])", R"([["a",{"kind":"byLayer"},"c",{"mm100":0},true,false,false,true,0,"d","e",false,1]])"})
    EXPECT_FALSE(parse_layer_list_json(bad)) << bad;
}

// A record key, or a colour's kind or value, given twice makes the snapshot unusable;
// keys the record does not know are passed over, repeated or not.
TEST(LayerStatesPayload, LayerSnapshotsRefuseRepeatedKeys) {
  struct Case {
    const char* text;
    const char* name;  // of the one layer read, or null when the text is refused
  };
  // Keys match by exact case, so "Name" is an unknown key and the layer stays "A". A colour may
  // give its value before its kind. A fraction for the transparency, a second value after the list
  // and an empty text are refused.
  const Case cases[] = {
      {R"([{"name":"A","name":"B"}])", nullptr},
      {R"([{"name":"A","Name":"B"}])", "A"},
      {R"([{"name":"A","extra":{"a":1,"a":2},"extra":3}])", "A"},
      {R"([{"name":"A","color":{"kind":"index","value":1,"value":2}}])", nullptr},
      {R"([["A",{"kind":"index","kind":"true","value":1}]])", nullptr},
      {R"([{"name":"A","color":{"value":5,"kind":"index","label":1,"label":2}}])", "A"},
      {R"([{"transparency":50.0}])", nullptr},
      {R"([] [])", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto layers = parse_layer_list_json(c.text);
    // A null name marks a text that must be refused, and there is then no layer to look at.
    if (!c.name) {
      EXPECT_FALSE(layers) << c.text;
      continue;
    }
    ASSERT_TRUE(layers) << c.text << ": " << layers.error();
    ASSERT_EQ(layers->size(), 1u) << c.text;
    EXPECT_EQ((*layers)[0].name, c.name) << c.text;
  }
}

// A snapshot's colour is read from the text itself: each failure says where the reader
// stood when it found it, and a colour array holds its kind and value only.
TEST(LayerStatesPayload, LayerSnapshotColourFailuresNameTheirPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The column is where the reader stood, counted from 1. In the first text the 6 is character 33.
  // In the text with the value 300 the range can't be judged before the kind is known, so the
  // place is column 37, the end of "index", and not the number itself.
  const Case cases[] = {
      {R"([{"name":"A","color":["index",5,6]}])", "trailing characters at line 1 column 33"},
      {R"([["A",["index",5, {"x":1}]]])", "trailing characters at line 1 column 19"},
      {R"([{"name":"A","color":5}])", "invalid type: integer `5`, expected adjacently tagged enum Color at line 1 column 22"},
      {R"([["A",{"kind":"index","kind":"true","value":1}]])", "duplicate field `kind` at line 1 column 28"},
      {"[\n {\"color\": {\"kind\": \"index\"}}\n]", "missing field `value` at line 2 column 28"},
      {R"([{"color":{"kind":"Index","value":1}}])",
       "unknown variant `Index`, expected one of `byLayer`, `byBlock`, `index`, `true` at line 1 column 25"},
      {R"([{"color":{"value":300,"kind":"index"}}])",
       "invalid value: integer `300`, expected u8 at line 1 column 37"},
      {R"([{"color":{"kind":"true","value":[1,2],"x":0}}])",
       "invalid length 2, expected tuple struct Rgb with 3 elements at line 1 column 38"},
      {R"([["A",["index"]]])", "invalid length 1, expected adjacently tagged enum Color at line 1 column 15"},
      {R"([{"name":"A",})", "syntax error while parsing object key - unexpected '}'; expected string literal at line 1 column 14"},
  };
  for (const Case& c : cases) {
    auto layers = parse_layer_list_json(c.text);
    ASSERT_FALSE(layers) << c.text;
    EXPECT_EQ(layers.error(), c.error) << c.text;
  }
  // Both accepted forms in one list: a keyed colour with its value first, and a two-element array.
  auto fine = parse_layer_list_json(R"([{"color":{"value":[1,2,3],"kind":"true"}},["B",["index",5]]])");
  ASSERT_TRUE(fine) << fine.error();
  EXPECT_EQ((*fine)[0].color, doc::Color::rgb(1, 2, 3));
  EXPECT_EQ((*fine)[1].color, doc::Color::index(5));
}

TEST(LayerStatesPayload, HostileTextIsRefused) {
  // Nesting this deep must end in an error from the depth limit, not in exhausted stack.
  std::string deep(100000, '[');
  // Besides the deep text, these lack a required version or layers, give a number as a name, name
  // "mm100" without its width, add text or values past the end, or repeat a key.
  for (const std::string& bad : {deep, std::string(R"({"states":[]})"), std::string(R"({"version":1,"states":[{"name":1,"layers":[]}]})"),
                                 std::string(R"({"version":1,"states":[{"name":"a","layers":[{"lineweight":"mm100"}]}]})"),
                                 std::string(R"({"version":1} trailing)"),
                                 std::string(R"({"version":1,"states":[{"name":"a","layers":[{"name":"x","name":"y"}]}]})"),
                                 std::string(R"({"version":1,"states":[{"name":"a"}]})"), std::string(R"([1,[["A"]]])"),
                                 std::string(R"([1,[],2])"), std::string("[]")}) {
    EXPECT_FALSE(decode_layer_states_payload(bad)) << bad.substr(0, 60);
  }
  EXPECT_FALSE(parse_payload_json(std::string(100, ' '), 10)) << "the size cap comes first";
}

// A repeated key anywhere fails the whole text; of several faults the first in the text is
// the one reported; the keys keep their order.
TEST(StrictPayloadJson, RepeatedKeysNestingAndTheFirstFault) {
  // One level more than the 128 that the parser allows.
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  struct Case {
    std::string text;
    std::string error;  // how the error starts; empty when the text parses
  };
  // The first text repeats "b" only in a nested object, which counts its keys separately. In the
  // fourth the repeated key comes before the stray comma and wins; in the fifth the extra comma
  // comes first.
  for (const Case& c : {Case{R"({"b":1,"a":{"b":2}})", ""}, Case{R"({"a":1,"a":2})", "duplicate field `a`"},
                        Case{R"([1,{"x":{"b":1,"b":2}}])", "duplicate field `b`"},
                        Case{R"({"a":1,"a":2,})", "duplicate field `a`"},
                        Case{R"({"a":1,,"a":2})", "invalid JSON at byte "},
                        Case{deep, "JSON nests deeper than 128 levels"},
                        Case{"[" + deep + R"(,{"a":1,"a":2}])", "JSON nests deeper than 128 levels"}}) {
    auto r = pj::parse_strict(c.text, kPayloadTextCap);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      // "b" is written before "a", so finding it first shows that the keys were not sorted.
      EXPECT_EQ(r->begin().key(), "b");
    } else {
      ASSERT_FALSE(r) << c.text.substr(0, 60);
      // Only the start is compared, because the syntax message goes on with a position and
      // details.
      EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }
  }
}

TEST(PayloadChunks, BackslashesAndCharacterCounts) {
  EXPECT_TRUE(payload_text_chunks("").empty());
  // An escaped backslash never stays two backslashes; other escapes stay as they are.
  EXPECT_EQ(payload_text_chunks(R"({"a":"x\\y\n"})"), std::vector<std::string>{R"({"a":"x\u005cy\n"})"});
  // Exactly 250 characters still fit in one chunk; the next case, one more, starts a second.
  EXPECT_EQ(payload_text_chunks(std::string(250, 'a')).size(), 1u);
  auto two = payload_text_chunks(std::string(251, 'a'));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], "a");
  // 300 characters of which 100 take two bytes: still 250 and 50 characters.
  std::string mixed;
  for (int i = 0; i < 100; ++i) mixed += "\xC3\xA9";
  mixed += std::string(200, 'b');
  auto cut = payload_text_chunks(mixed);
  ASSERT_EQ(cut.size(), 2u);
  // The first chunk takes the 100 two-byte characters and 150 letters: 200 + 150 = 350 bytes.
  // These chunks count characters, unlike split_payload_text, which counts bytes.
  EXPECT_EQ(cut[0].size(), 350u);
  EXPECT_EQ(cut[1], std::string(50, 'b'));
}

}  // namespace
}  // namespace quodra::io

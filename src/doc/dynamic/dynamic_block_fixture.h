// Test support: a small dynamic block drawn by hand, with its evaluation graph kept as
// another program writes it, for the tests of the model and of the commands over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/dynamic/dynamic_kept.h"

namespace quodra::doc::testing {

using Tags = std::vector<RawTag>;

// Puts the handle (5) and the owner (330) in front of the given groups, so the raw list always
// agrees with the handle and owner fields of the record.
inline StoredObject object(std::string type, std::uint64_t h, std::uint64_t owner, Tags tags) {
  Tags all{{5, handle_hex(Handle{h})}, {330, handle_hex(Handle{owner})}};
  all.insert(all.end(), tags.begin(), tags.end());
  return StoredObject{std::move(type), Handle{h}, Handle{owner}, std::move(all)};
}

// Extended data that numbers an entity of the definition; the number n is in group 1071.
inline Tags etag(int n) { return {{1001, "AcDbBlockRepETag"}, {1070, "1"}, {1071, std::to_string(n)}}; }

// Appends the tag groups one by one to the line's extended data; the other common properties keep
// their defaults.
inline Entity line(std::uint64_t h, Vec3 a, Vec3 b, int tag) {
  Entity e{Handle{h}, {}, Line{a, b}};
  for (const RawTag& t : etag(tag)) e.common.xdata_mut().push_back(t);
  return e;
}

// DOOR: line 50 (0,0)-(1,0), line 51 (0,1)-(1,1), attribute definition 52 "W".
// Parameters: Position1 (point, node 1, at (5,0)) moving 50 and 52; Visibility1 (node 3)
// with Open (50, 51 shown) and Closed (50 shown); Distance1 (linear, node 4, (0,1)-(2,1))
// stretching the end of line 51 inside the frame (1.5,0.5)-(3,1.5).
inline Drawing door_drawing() {
  Drawing d = new_drawing();
  BlockDefinition b = new_block_definition("DOOR");
  b.entities.upsert(line(0x50, {0, 0, 0}, {1, 0, 0}, 1));
  b.entities.upsert(line(0x51, {0, 1, 0}, {1, 1, 0}, 2));
  AttDef att;
  // Lower case here, while the attribute of the reference below is "W", so pairing the two has to
  // ignore case.
  att.tag = "w";
  att.text.insert = {0, 0, 0};
  Entity ae{Handle{0x52}, {}, att};
  for (const RawTag& t : etag(3)) ae.common.xdata_mut().push_back(t);
  b.entities.upsert(std::move(ae));
  d.blocks.emplace("DOOR", std::make_shared<const BlockDefinition>(std::move(b)));
  // The kept objects are shared between drawing copies, so a writable record is taken before
  // anything is added.
  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  // Starts the chain to the graph: DOOR leads to dictionary 0x30, whose entry acad_enhancedblock
  // leads to the graph 0x31.
  k.block_xdictionaries["DOOR"] = Handle{0x30};
  k.dictionaries.push_back(object("DICTIONARY", 0x30, 0x2F, {{100, "AcDbDictionary"}, {3, "acad_enhancedblock"}, {360, "31"}}));
  // The list is untidy on purpose of coverage: "zz" is not a handle, 40 comes twice and 99 names
  // no object. Of its nine entries, six distinct ones, 40 to 45, lead to stored objects.
  k.objects.push_back(object("ACAD_EVALUATION_GRAPH", 0x31, 0x30,
                             {{100, "AcDbEvalGraph"}, {360, "40"}, {360, "41"}, {360, "zz"}, {360, "42"}, {360, "40"},
                              {360, "43"}, {360, "44"}, {360, "45"}, {360, "99"}}));
  // The groups each element begins with: its node number in 90 and its element name in 300. Nodes
  // refer to each other by this number, not by handle.
  auto head = [](int node, const char* element) {
    return Tags{{100, "AcDbEvalExpr"}, {90, std::to_string(node)}, {100, "AcDbBlockElement"}, {300, element}};
  };
  auto with = [](Tags a, const Tags& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The point is (5, 0, 0), and the second 93 group style link, 10, is the node number of the grip
  // added last.
  k.objects.push_back(object("BLOCKPOINTPARAMETER", 0x40, 0x31,
                             with(head(1, "Position"), {{100, "AcDbBlockParameter"}, {280, "1"}, {100, "AcDbBlock1PtParameter"},
                                                        {1010, "5"}, {1020, "0"}, {1030, "0"}, {93, "10"},
                                                        {100, "AcDbBlockPointParameter"}, {303, "Position1"}, {304, "a point"}})));
  // Group 71 counts the two handles that follow, 50 and 52, which are what moves. Groups 92 and 93
  // both hold 1, the node of Position1, each followed by the name of the value taken from it.
  k.objects.push_back(object("BLOCKMOVEACTION", 0x41, 0x31,
                             with(head(2, "Move"), {{100, "AcDbBlockAction"}, {70, "0"}, {71, "2"}, {330, "50"}, {330, "52"},
                                                    {1010, "1"}, {1020, "2"}, {1030, "0"}, {100, "AcDbBlockMoveAction"},
                                                    {92, "1"}, {301, "UpdatedX"}, {93, "1"}, {302, "UpdatedY"}, {140, "0"},
                                                    {141, "0"}})));
  // Group 93 occurs twice with different meanings, a node number and then the count of the 331
  // handles, so a reader must go by position. Each state starts at 303: Open lists 50 and 51 and
  // then the elements 40 and 43, while Closed lists 50 alone and no elements.
  k.objects.push_back(object("BLOCKVISIBILITYPARAMETER", 0x42, 0x31,
                             with(head(3, "Visibility"),
                                  {{100, "AcDbBlockParameter"}, {280, "1"}, {100, "AcDbBlock1PtParameter"}, {1010, "0"},
                                   {1020, "2"}, {1030, "0"}, {93, "11"}, {100, "AcDbBlockVisibilityParameter"},
                                   {301, "Visibility1"}, {302, ""}, {93, "2"}, {331, "50"}, {331, "51"}, {92, "2"},
                                   {303, "Open"}, {94, "2"}, {332, "50"}, {332, "51"}, {95, "2"}, {333, "40"}, {333, "43"},
                                   {303, "Closed"}, {94, "1"}, {332, "50"}, {95, "0"}})));
  // Runs from (0, 1) to (2, 1), a distance of 2. Group 175 announces three values in 144, but "x"
  // is no number, which leaves 2 and 3.
  k.objects.push_back(object("BLOCKLINEARPARAMETER", 0x43, 0x31,
                             with(head(4, "Linear"),
                                  {{100, "AcDbBlockParameter"}, {280, "1"}, {100, "AcDbBlock2PtParameter"}, {1010, "0"},
                                   {1020, "1"}, {1030, "0"}, {1011, "2"}, {1021, "1"}, {1031, "0"}, {170, "4"}, {91, "12"},
                                   {91, "13"}, {91, "14"}, {91, "15"}, {177, "0"}, {100, "AcDbBlockLinearParameter"},
                                   {305, "Distance1"}, {306, ""}, {307, ""}, {96, "8"}, {141, "0"}, {142, "0"}, {143, "0"},
                                   {175, "3"}, {144, "2"}, {144, "x"}, {144, "3"}})));
  k.objects.push_back(object("BLOCKSTRETCHACTION", 0x44, 0x31,
                             with(head(5, "Stretch"),
                                  {{100, "AcDbBlockAction"}, {70, "0"}, {71, "2"}, {330, "51"}, {330, "43"}, {1010, "0"},
                                   {1020, "0"}, {1030, "0"}, {100, "AcDbBlockStretchAction"}, {92, "4"}, {301, "UpdatedEndX"},
                                   {93, "4"}, {302, "UpdatedEndY"}, {72, "2"}, {1011, "1.5"}, {1021, "0.5"}, {1011, "3"},
                                   {1021, "1.5"}, {73, "1"}, {331, "51"}, {74, "1"}, {94, "1"}, {75, "0"}, {140, "0"},
                                   {141, "0"}})));
  // Has only the opening groups; its node 10 is the one Position1 names.
  k.objects.push_back(object("BlockXYGrip", 0x45, 0x31, head(10, "Grip")));
  // Placed 100 units along X, so definition coordinates taken for drawing coordinates give visibly
  // wrong results.
  Entity ref{Handle{0x60}, {}, Insert{"DOOR", {100, 0, 0}}};
  Attrib w;
  w.tag = "W";
  w.text.insert = {100, 0, 0};
  ref.kind.get_if<Insert>()->attribs.push_back(w);
  d.model.upsert(std::move(ref));
  // The entities and objects above were stored with fixed handles that bypass the seed. Starting
  // at 0x200 keeps new handles above them all.
  d.handle_seed = 0x200;
  return d;
}

}  // namespace quodra::doc::testing

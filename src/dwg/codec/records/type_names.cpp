// The DXF names of the fixed DWG type codes, which of them are entities, and the table
// each control object stands for.
#include <array>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

// One row per type code. Several codes may share a name, as 20 to 26 all give DIMENSION, so a name
// does not lead back to one code.
struct FixedType {
  std::int32_t code;
  std::string_view name;
  bool entity;
};

// Elements past the last listed row are value-initialised, with code 0 and an empty name; the
// lookup turns 0 away before it searches.
constexpr std::array<FixedType, 81> kFixed{{
    {1, "TEXT", true},       {2, "ATTRIB", true},       {3, "ATTDEF", true},     {4, "BLOCK", true},
    {5, "ENDBLK", true},     {6, "SEQEND", true},       {7, "INSERT", true},     {8, "INSERT", true},
    {10, "VERTEX", true},    {11, "VERTEX", true},      {12, "VERTEX", true},    {13, "VERTEX", true},
    {14, "VERTEX", true},    {15, "POLYLINE", true},    {16, "POLYLINE", true},  {17, "ARC", true},
    {18, "CIRCLE", true},    {19, "LINE", true},        {20, "DIMENSION", true}, {21, "DIMENSION", true},
    {22, "DIMENSION", true}, {23, "DIMENSION", true},   {24, "DIMENSION", true}, {25, "DIMENSION", true},
    {26, "DIMENSION", true}, {27, "POINT", true},       {28, "3DFACE", true},    {29, "POLYLINE", true},
    {30, "POLYLINE", true},  {31, "SOLID", true},       {32, "TRACE", true},     {33, "SHAPE", true},
    {34, "VIEWPORT", true},  {35, "ELLIPSE", true},     {36, "SPLINE", true},    {37, "REGION", true},
    {38, "3DSOLID", true},   {39, "BODY", true},        {40, "RAY", true},       {41, "XLINE", true},
    {42, "DICTIONARY", false}, {43, "OLEFRAME", true},  {44, "MTEXT", true},     {45, "LEADER", true},
    {46, "TOLERANCE", true}, {47, "MLINE", true},       {48, "TABLE", false},    {49, "BLOCK_RECORD", false},
    {50, "TABLE", false},    {51, "LAYER", false},      {52, "TABLE", false},    {53, "STYLE", false},
    {56, "TABLE", false},    {57, "LTYPE", false},      {60, "TABLE", false},    {61, "VIEW", false},
    {62, "TABLE", false},    {63, "UCS", false},        {64, "TABLE", false},    {65, "VPORT", false},
    {66, "TABLE", false},    {67, "APPID", false},      {68, "TABLE", false},    {69, "DIMSTYLE", false},
    {70, "TABLE", false},    {71, "VX_TABLE_RECORD", false}, {72, "GROUP", false}, {73, "MLINESTYLE", false},
    {74, "OLE2FRAME", true}, {76, "LONG_TRANSACTION", false}, {77, "LWPOLYLINE", true}, {78, "HATCH", true},
    {79, "XRECORD", false},  {80, "ACDBPLACEHOLDER", false}, {81, "VBA_PROJECT", false}, {82, "LAYOUT", false},
    {498, "ACAD_PROXY_ENTITY", true}, {499, "ACAD_PROXY_OBJECT", false},
}};

// A linear search, so row order does not matter. Gaps such as 9 and codes from 500 up give null; a
// found pointer refers to static data and stays valid.
const FixedType* fixed(std::int32_t code) {
  if (code <= 0) return nullptr;
  for (const auto& f : kFixed)
    if (f.code == code) return &f;
  return nullptr;
}

struct Control {
  std::int32_t code;
  std::string_view table;
};
// Each table name here equals the kFixed name of the next code: 50 stands for LAYER, and 51 is the
// LAYER record itself.
constexpr std::array<Control, 10> kControls{{{48, "BLOCK_RECORD"}, {50, "LAYER"}, {52, "STYLE"}, {56, "LTYPE"},
                                            {60, "VIEW"}, {62, "UCS"}, {64, "VPORT"}, {66, "APPID"},
                                            {68, "DIMSTYLE"}, {70, "VX_TABLE_RECORD"}}};

}  // namespace

std::string_view fixed_type_name(std::int32_t type_code) {
  const auto* f = fixed(type_code);
  return f ? f->name : std::string_view{};
}

std::string_view fixed_record_type_name(std::int32_t type_code) { return fixed_type_name(type_code); }

// False covers both a known non-entity, such as 42, and a code that is not in the table, such as
// 500; fixed_type_name tells them apart, being empty for the second.
bool fixed_type_is_entity(std::int32_t type_code) {
  const auto* f = fixed(type_code);
  return f && f->entity;
}

// For 50 this gives LAYER where fixed_type_name gives TABLE. A code that is no control gives an
// empty view.
std::string_view control_table_name(std::int32_t type_code) {
  for (const auto& c : kControls)
    if (c.code == type_code) return c.table;
  return {};
}

// Letter case is ignored, so "layer" gives 50; -1 means no control has that name.
std::int32_t control_type_code(std::string_view table_name) {
  for (const auto& c : kControls)
    if (base::ascii_iequal(c.table, table_name)) return c.code;
  return -1;
}

std::int32_t entity_lineweight_value(std::uint8_t index) {
  // The values must stay ascending, because entity_lineweight_index takes the first one that is
  // large enough.
  static constexpr std::int32_t kTable[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < 24) return kTable[index];
  if (index == 30) return -2;
  if (index == 31) return -3;
  // Indices 24 to 29 and those above 31 all end here.
  return -1;
}

// Values between two entries round up: 26 gives index 8, which reads back as 30. Exact entries
// come back unchanged.
std::uint8_t entity_lineweight_index(std::int64_t dxf_value) {
  if (dxf_value == -2) return 30;
  if (dxf_value == -3) return 31;
  // The two special negatives are already handled; the others share 29, which reads back as -1.
  if (dxf_value < 0) return 29;
  for (std::uint8_t i = 0; i < 24; ++i)
    if (entity_lineweight_value(i) >= dxf_value) return i;
  // Anything above 211 is held at the last entry.
  return 23;
}

}  // namespace quodra::dwg

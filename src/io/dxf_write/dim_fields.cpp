// The group codes of the dimension variables, shared by the header, the DIMSTYLE
// records and the style overrides of dimension entities.
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

const std::vector<DimFieldCode>& dim_field_codes() {
  using K = DimFieldCode;
  static const std::vector<DimFieldCode> table = {
      {"DIMSCALE", "scale", 40, K::Real},          {"DIMASZ", "arrowSize", 41, K::Real},
      {"DIMEXO", "extOffset", 42, K::Real},        {"DIMEXE", "extExtend", 44, K::Real},
      {"DIMTXT", "textHeight", 140, K::Real},      {"DIMGAP", "textGap", 147, K::Real},
      {"DIMDEC", "decimals", 271, K::Int},         {"DIMADEC", "angularDecimals", 179, K::Int},
      {"DIMLFAC", "linearFactor", 144, K::Real},   {"DIMTAD", "textAbove", 77, K::Int},
      {"DIMTIH", "textInsideHorizontal", 73, K::Bool}, {"DIMTOH", "textOutsideHorizontal", 74, K::Bool},
      {"DIMBLK", "arrowBlock", 342, K::Block},     {"DIMBLK1", "arrowBlock1", 343, K::Block},
      {"DIMBLK2", "arrowBlock2", 344, K::Block},   {"DIMTSZ", "tickSize", 142, K::Real},
      {"DIMCLRD", "dimLineColor", 176, K::Color},  {"DIMCLRE", "extLineColor", 177, K::Color},
      {"DIMCLRT", "textColor", 178, K::Color},     {"DIMTFILL", "textFill", 69, K::Int},
      {"DIMTFILLCLR", "textFillColor", 70, K::Color}, {"DIMTXSTY", "textStyle", 340, K::TextStyle},
      {"DIMPOST", "post", 3, K::Text},             {"DIMCEN", "centerMark", 141, K::Real},
      {"DIMZIN", "zeroSuppression", 78, K::Int},   {"DIMLUNIT", "linearUnit", 277, K::Int},
      {"DIMTOL", "tolerance", 71, K::Bool},        {"DIMTP", "tolPlus", 47, K::Real},
      {"DIMTM", "tolMinus", 48, K::Real},          {"DIMDLI", "baselineSpacing", 43, K::Real},
      {"DIMDLE", "dimLineExtend", 46, K::Real},    {"DIMJUST", "textJust", 280, K::Int},
      {"DIMRND", "round", 45, K::Real},            {"DIMDSEP", "decimalSeparator", 278, K::Char},
      {"DIMFRAC", "fractionFormat", 276, K::Int},  {"DIMLIM", "limits", 72, K::Bool},
      {"DIMTDEC", "tolDecimals", 272, K::Int},     {"DIMTFAC", "tolScale", 146, K::Real},
      {"DIMTZIN", "tolZeroSuppression", 284, K::Int}, {"DIMALT", "alt", 170, K::Bool},
      {"DIMALTF", "altFactor", 143, K::Real},      {"DIMALTD", "altDecimals", 171, K::Int},
      {"DIMAPOST", "altPost", 4, K::Text},         {"DIMALTRND", "altRound", 148, K::Real},
      {"DIMALTU", "altUnit", 273, K::Int},         {"DIMALTZ", "altZeroSuppression", 285, K::Int},
      {"DIMAUNIT", "angularUnit", 275, K::Int},    {"DIMSE1", "suppressExt1", 75, K::Bool},
      {"DIMSE2", "suppressExt2", 76, K::Bool},     {"DIMSD1", "suppressDim1", 281, K::Bool},
      {"DIMSD2", "suppressDim2", 282, K::Bool},    {"DIMATFIT", "fit", 289, K::Int},
      {"DIMTIX", "textInside", 174, K::Bool},      {"DIMSOXD", "suppressOutsideArrows", 175, K::Bool},
      {"DIMTOFL", "forceLineInside", 172, K::Bool}, {"DIMTMOVE", "textMove", 279, K::Int},
      {"DIMTVP", "textVerticalPos", 145, K::Real}, {"DIMTOLJ", "tolJust", 283, K::Int},
      {"DIMAZIN", "angularZeroSuppression", 79, K::Int}, {"DIMARCSYM", "arcSymbol", 90, K::Int},
      {"DIMLDRBLK", "leaderArrowBlock", 341, K::Block}, {"DIMLTYPE", "dimLinetype", 345, K::Linetype},
      {"DIMLTEX1", "extLinetype1", 346, K::Linetype}, {"DIMLTEX2", "extLinetype2", 347, K::Linetype},
      {"DIMLWD", "dimLineweight", 371, K::Int},    {"DIMLWE", "extLineweight", 372, K::Int},
      {"DIMFXLON", "fixedExt", 290, K::Bool},      {"DIMFXL", "fixedExtLength", 49, K::Real},
      {"DIMJOGANG", "jogAngle", 50, K::Angle},
  };
  return table;
}

}  // namespace quodra::io

namespace quodra::io {

namespace {
DimFieldValue to_value(const std::string& v) { return v; }
DimFieldValue to_value(double v) { return v; }
DimFieldValue to_value(std::uint8_t v) { return std::int64_t(v); }
DimFieldValue to_value(std::int16_t v) { return std::int64_t(v); }
DimFieldValue to_value(bool v) { return v; }
DimFieldValue to_value(const doc::Color& v) { return v; }
}  // namespace

std::optional<DimFieldValue> dim_field_value(const doc::DimStyle& s, std::string_view key) {
#define QUODRA_DIM_GET(type, field, jkey, standard) \
  if (key == jkey) return to_value(s.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_GET)
#undef QUODRA_DIM_GET
  return std::nullopt;
}

}  // namespace quodra::io

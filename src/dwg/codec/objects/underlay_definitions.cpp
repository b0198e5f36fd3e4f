// Underlay definitions (PDF, DWF and DGN files placed as underlays): the file's path
// and the name of the page or sheet shown.
#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

bool decode_underlay_definition(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  Out o{v};
  std::string path = ctx.text();
  std::string name = ctx.text();
  o.marker("AcDbUnderlayDefinition");
  o.text(1, path);
  o.text(2, name);
  return ctx.ok();
}

bool encode_underlay_definition(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbUnderlayDefinition");
  ctx.text(s.text(1));
  ctx.text(s.text(2));
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_underlay_definition_codecs(std::vector<ObjectCodec>& list) {
  for (std::string_view type : {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"})
    list.push_back({type, -1, false, &decode_underlay_definition, &encode_underlay_definition, nullptr});
}

}  // namespace quodra::dwg::obj

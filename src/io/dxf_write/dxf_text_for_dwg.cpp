// DXF text for the DWG save.
#include "io/dxf_write/dxf_text_for_dwg.h"

#include "base/ascii.h"
#include "dxf/pair_writer.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {

void fix_pairs_for_dwg(std::vector<dxf::DxfPair>& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockLookupParameter";
  for (auto& p : pairs) {
    if (p.code != 100) continue;
    const std::string v = dxf::pair_value_to_string(p);
    if (base::ascii_iequal(base::trim_ascii(v), kMarker)) p = dxf::DxfPair::text(100, kMarker);
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 9 || dxf::pair_value_to_string(pairs[i]) != "$CEPSNTYPE") continue;
    if (i + 1 < pairs.size() && pairs[i + 1].code == 380 && dxf::pair_value_as_int(pairs[i + 1]) == 3)
      pairs[i + 1] = dxf::DxfPair::integer(380, 0);
    break;  // only the first $CEPSNTYPE is looked at
  }
}

std::string dxf_text_for_dwg(const doc::Drawing& drawing, std::uint8_t target_version, const DwgSaveKeeps* keeps) {
  // Keeps that keep everything still mark the text as one for a DWG save.
  const DwgSaveKeeps keep_all;
  std::vector<dxf::DxfPair> pairs = document_to_dxf_pairs(drawing, 0, target_version, keeps ? keeps : &keep_all);
  fix_pairs_for_dwg(pairs);
  // The DWG codec reads this text back into DWG strings, which hold line breaks.
  return dxf::dxf_pairs_to_text(pairs, false, dxf::LineBreaks::Escape);
}

}  // namespace quodra::io

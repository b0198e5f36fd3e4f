// Application blocks, keyed groups and pieces of the extended data of DXF records.
#include "io/payloads/program_xdata.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::io {

// Finds application data in the flat pair lists of DXF records, and cuts or joins the JSON text
// kept there. The lookups walk the pairs in file order and return spans borrowed from the caller,
// who must keep the pairs alive. To read a payload, xdata_text_after_key narrows the record with
// xdata_for_app, finds the key and passes the rest to join_xdata_pieces; split_payload_text is the
// reverse step. Text is read through pair_text, whose view of a number lives in the scratch string
// and ends with its next use.
std::string_view pair_text(const dxf::DxfPair& p, std::string& scratch) {
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) return s->view();
  if (const auto* r = std::get_if<dxf::DxfRaw>(&p.value)) return r->bytes.view();
  scratch = dxf::pair_value_to_string(p);
  return scratch;
}

namespace {
bool text_is_trimmed(const dxf::DxfPair& p, std::string_view want, bool fold) {
  std::string scratch;
  std::string_view t = base::trim_ascii(pair_text(p, scratch));
  return fold ? base::ascii_iequal(t, want) : t == want;
}
}  // namespace

DxfPairs xdata_for_app(DxfPairs record, std::string_view app) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i].code != 1001 || !text_is_trimmed(record[i], app, true)) continue;
    std::size_t end = i + 1;
    while (end < record.size() && record[end].code != 1001) ++end;
    return record.subspan(i + 1, end - i - 1);
  }
  return {};
}

DxfPairs xdata_keyed_block(DxfPairs block, std::string_view key) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i].code != 1000 || !text_is_trimmed(block[i], key, true)) continue;
    // The search ends here even if a later pair repeats the key with a proper brace.
    if (i + 1 >= block.size() || block[i + 1].code != 1002 || !text_is_trimmed(block[i + 1], "{", false)) return {};
    // Depth counts only braces opened inside the content, so a close at depth 0 is the group's
    // own. Without one the content runs to the end of the block.
    std::size_t start = i + 2, depth = 0, j = start;
    for (; j < block.size(); ++j) {
      if (block[j].code != 1002) continue;
      if (text_is_trimmed(block[j], "{", false)) {
        ++depth;
      } else if (text_is_trimmed(block[j], "}", false)) {
        if (depth == 0) break;
        --depth;
      }
    }
    return block.subspan(start, j - start);
  }
  return {};
}

std::optional<std::string> record_owner_handle(DxfPairs record) {
  bool in_group = false;
  std::string scratch;
  for (const auto& p : record) {
    if (p.code > 999) break;
    if (p.code == 102) {
      // Binary files keep values untrimmed: a line break before the brace still opens.
      const std::string_view t = base::trim_ascii(pair_text(p, scratch));
      // The closing "}" is also a 102 pair; it does not start with "{" and so clears the flag.
      in_group = !t.empty() && t.front() == '{';
    } else if (p.code == 330 && !in_group) {
      return std::string(pair_text(p, scratch));
    }
  }
  return std::nullopt;
}

std::optional<std::string> join_xdata_pieces(DxfPairs pairs, std::size_t max_pairs, std::size_t cap) {
  std::string out, scratch;
  std::size_t n = std::min(pairs.size(), max_pairs);
  for (std::size_t i = 0; i < n; ++i) {
    if (pairs[i].code != 1000) continue;
    std::string_view t = pair_text(pairs[i], scratch);
    // Checked before appending, so the result never grows past the cap.
    if (out.size() + t.size() > cap) return std::nullopt;
    out.append(t);
  }
  return out;
}

std::optional<std::string> xdata_text_after_key(DxfPairs record, std::string_view key) {
  DxfPairs block = xdata_for_app(record, kProgramApp);
  std::string scratch;
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Case counts here, unlike in xdata_keyed_block.
    if (block[i].code != 1000 || base::trim_unicode(pair_text(block[i], scratch)) != key) continue;
    return join_xdata_pieces(block.subspan(i + 1), block.size(), kXdataPayloadTextCap);
  }
  return std::nullopt;
}

std::vector<std::string> split_payload_text(std::string_view text) {
  constexpr std::size_t max_bytes = kPayloadPieceBytes;
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = std::min(text.size(), i + max_bytes);
    // Step back over continuation bytes so that no character is cut.
    while (end < text.size() && end > i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // A full piece of continuation bytes would step back to the start; cutting at full length
    // keeps the loop moving.
    if (end == i) end = std::min(text.size(), i + max_bytes);
    out.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

std::optional<std::uint8_t> packed_transparency_percent(std::int64_t packed) {
  if (((std::uint64_t(packed) >> 24) & 0xFF) != 2) return std::nullopt;
  std::int64_t alpha = packed & 0xFF;
  // Adding 127 rounds to the nearest percent: alpha 127 gives 100 - 12827 / 255 = 50, and 255
  // gives 0. Alpha 0 gives 100, which the next line limits to 90.
  std::int64_t t = 100 - (alpha * 100 + 127) / 255;
  return std::uint8_t(std::min<std::int64_t>(t, 90));
}

}  // namespace quodra::io

// The classes section: the list of class-numbered types with their DXF names.
#include "dwg/codec/bit_stream.h"
#include "dwg/codec/code_page_text.h"
#include "dwg/codec/r2000/r2000_file.h"

namespace quodra::dwg::r2000 {

std::expected<std::vector<DwgClass>, std::string> decode_classes(std::span<const std::uint8_t> data,
                                                                 std::uint16_t code_page) {
  BitReader r(data);
  std::vector<DwgClass> out;
  // The smallest entry takes 13 bits; what is left below that is the padding.
  while (r.remaining() >= 13) {
    DwgClass c;
    c.number = r.bs();
    c.proxy_flags = std::uint16_t(r.bs());
    c.app_name = code_page_to_utf8(r.tv(), code_page);
    c.cpp_name = code_page_to_utf8(r.tv(), code_page);
    c.dxf_name = code_page_to_utf8(r.tv(), code_page);
    c.was_zombie = r.b();
    const std::int16_t id = r.bs();
    if (r.failed()) return std::unexpected(std::string("the class list is damaged"));
    c.is_entity = id == 0x1F2;
    if (c.number == 0 && c.dxf_name.empty()) break;  // zero padding
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::uint8_t> encode_classes(std::span<const DwgClass> classes, std::uint16_t code_page) {
  BitWriter w;
  for (const auto& c : classes) {
    w.bs(std::int16_t(c.number));
    w.bs(std::int16_t(c.proxy_flags));
    w.tv(utf8_to_code_page(c.app_name, code_page));
    w.tv(utf8_to_code_page(c.cpp_name, code_page));
    w.tv(utf8_to_code_page(c.dxf_name, code_page));
    w.b(c.was_zombie);
    w.bs(c.is_entity ? 0x1F2 : 0x1F3);
  }
  w.align();
  return w.take();
}

}  // namespace quodra::dwg::r2000

// Reads each DXF file given and writes it twice: as read (`_as_read.dxf`) and with every
// MText of model and paper space sent through the edit document (opened and written back
// in full), beside a JSON file of our plain text of each MText by handle and whether its
// contents have one plain form: the input of the MText interop check.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "text/mtext_codes.h"
#include "text/mtext_edit_doc.h"

namespace {

// Column breaks, stacked fractions, bare line breaks and escapes that are no code have
// no one plain form: readers word them differently.
bool no_single_plain_form(std::string_view contents) {
  if (contents.find_first_of("\r\n") != std::string_view::npos) return true;
  for (std::size_t i = 0; i + 1 < contents.size(); ++i) {
    if (contents[i] != '\\') continue;
    const char d = contents[++i];
    if (d == 'N' || d == 'S') return true;
    if (std::string_view("CcFfHpLlOoPKkQTWAXU~\\{}").find(d) == std::string_view::npos) return true;
  }
  return false;
}

void round_trip(quodra::doc::EntityStore& store, nlohmann::json& plain) {
  std::vector<quodra::doc::Handle> handles;
  store.for_each([&](const quodra::doc::Entity& e) {
    if (e.kind.is<quodra::doc::MText>()) handles.push_back(e.handle);
  });
  for (quodra::doc::Handle h : handles) {
    auto* m = store.edit(h)->kind.get_if<quodra::doc::MText>();
    m->contents = quodra::text::mtext_edit_doc_to_contents(quodra::text::parse_mtext_edit_doc(m->contents).doc);
    const bool conventional = no_single_plain_form(m->contents);
    plain[fmt::format("{:X}", h.value)] = {quodra::text::mtext_to_plain_text(m->contents), conventional};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mtext_edit_resave OUTPUT_FOLDER FILE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    auto d = quodra::io::read_dxf_file(argv[i]);
    if (!d) {
      std::printf("unreadable %s: %s\n", argv[i], d.error().message.c_str());
      continue;
    }
    const quodra::doc::Drawing as_read = *d;
    nlohmann::json plain = nlohmann::json::object();
    round_trip(d->model, plain);
    for (auto& layout : d->layouts) round_trip(layout.entities, plain);
    if (plain.empty()) continue;
    const std::string stem = std::to_string(i - 1) + "_" + std::filesystem::path(argv[i]).stem().string();
    const quodra::io::DxfWriteOptions options{quodra::dxf::DrawingVersion::R2018, false};
    auto saved = quodra::io::save_dxf_file(*d, dir / (stem + ".dxf"), options);
    if (saved) saved = quodra::io::save_dxf_file(as_read, dir / (stem + "_as_read.dxf"), options);
    std::ofstream(dir / (stem + ".json")) << nlohmann::json{{"source", argv[i]}, {"plain", plain}}.dump();
    if (!saved) {
      std::fprintf(stderr, "cannot write %s: %s\n", stem.c_str(), saved.error().c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

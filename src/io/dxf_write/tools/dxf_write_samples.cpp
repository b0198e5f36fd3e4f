// Writes the sample drawings in every version, as text and binary, into a folder:
// the input of the interop checks with independent readers.
#include <cstdio>
#include <string>

#include "dxf/drawing_version.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

// Returns 0 only when all 72 files (6 samples, 6 versions, text and binary) were saved; the first
// failed save ends the run with 1, leaving the files already written in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_write_samples OUTPUT_FOLDER\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With ec passed, a failure here does not throw, and a folder that already exists is no error.
  std::filesystem::create_directories(dir, ec);
  struct Sample {
    const char* name;
    quodra::doc::Drawing drawing;
  };
  Sample samples[] = {{"new", quodra::io::sample_new_drawing()},
                      {"every_kind", quodra::io::sample_every_kind_drawing()},
                      {"text_forms", quodra::io::sample_text_forms_drawing()},
                      {"overrides", quodra::io::sample_overrides_and_carets_drawing()},
                      {"dimensions", quodra::io::sample_dimensions_drawing()},
                      {"case_blocks", quodra::io::sample_case_named_blocks_drawing()}};
  // The loop bounds must match the numeric values of DrawingVersion, since v is cast to it
  // directly.
  for (const Sample& s : samples)
    for (int v = 0; v <= 5; ++v)
      for (bool binary : {false, true}) {
        std::string year;
        quodra::dxf::drawing_version_year(quodra::dxf::DrawingVersion(v), year);
        // The "_bin" suffix keeps the binary file from taking the name of the text file of the
        // same sample and version.
        auto name = std::string(s.name) + "_" + year + (binary ? "_bin" : "") + ".dxf";
        quodra::io::DxfWriteOptions o{quodra::dxf::DrawingVersion(v), binary};
        auto r = quodra::io::save_dxf_file(s.drawing, dir / name, o);
        if (!r) {
          std::fprintf(stderr, "%s\n", r.error().c_str());
          return 1;
        }
      }
  return 0;
}

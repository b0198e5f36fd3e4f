// Prints the box of every model-space entity of each DXF file given, as our drawing
// extents measure it: the input of the per-entity extents interop check. One line per
// file ("file N"), then per entity its handle, its DXF type and its box or "empty".
#include <cstdio>
#include <string>

#include "doc/entity/entity.h"
#include "doc/extents/extents.h"
#include "io/dxf_read/dxf_reader.h"

int main(int argc, char** argv) {
  using namespace quodra;
  for (int i = 1; i < argc; ++i) {
    std::printf("file %d\n", i);
    auto d = io::read_dxf_file(argv[i]);
    if (!d) {
      std::printf("unreadable %s\n", d.error().message.c_str());
      continue;
    }
    doc::BlockExtentsCache cache;
    d->model.for_each([&](const doc::Entity& e) {
      const geom::Extents b = doc::entity_extents_at_scale(*d, e, 0, false, cache);
      if (b.is_empty())
        std::printf("%llX empty\n", static_cast<unsigned long long>(e.handle.value));
      else
        std::printf("%llX %.17g %.17g %.17g %.17g\n", static_cast<unsigned long long>(e.handle.value), b.min.x, b.min.y,
                    b.max.x, b.max.y);
    });
  }
  return 0;
}

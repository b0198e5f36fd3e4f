// Loads fontconfig's configuration through the font lookup the programs use, and with the
// argument "ours" also loses a block of its own: under the sanitizer build the first run
// must end well and the second must fail with a leak report that names only that block.
#include <cstdlib>
#include <cstring>

#include "text/system_font_files.h"

namespace {
// Outside the function, so that writing it over is a use the compiler keeps without a warning.
void* volatile lost_block = nullptr;
}  // namespace

int main(int argc, char** argv) {
  (void)quodra::text::installed_face("DejaVu Sans", "Book");
  if (argc > 1 && std::strcmp(argv[1], "ours") == 0) {
    lost_block = std::malloc(64);
    lost_block = nullptr;
  }
  return 0;
}

// Loads fontconfig's configuration through the font lookup the programs use, and with the
// argument "ours" also loses a block of its own: under the sanitizer build the first run
// must end well and the second must fail with a leak report that names only that block.
#include <cstdlib>
#include <cstring>

#include "text/system_font_files.h"

int main(int argc, char** argv) {
  (void)quodra::text::installed_face("DejaVu Sans", "Book");
  if (argc > 1 && std::strcmp(argv[1], "ours") == 0) {
    void* volatile lost = std::malloc(64);
    lost = nullptr;
  }
  return 0;
}

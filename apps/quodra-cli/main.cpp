// quodra-cli: the headless program.
#include <cstdio>

int main() {
  std::fputs("quodra-cli: not built yet\n", stderr);
  return 2;
}

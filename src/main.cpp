// The game binary: the desktop host until it lands, a placeholder that says so.
#include <cstdio>

int main() {
  std::puts("Zelbarrovantine: the desktop window comes next.");
  return 0;
}

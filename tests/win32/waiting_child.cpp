// A program that only waits, for a test to end it: it ends by itself after
// a minute, exit code 3, should the test not.

#include <windows.h>

int main() {
  Sleep(60000);
  return 3;
}

#include "bench/list/view_figures.h"

// This build times no view of its own.

namespace portolan::bench {

void PrintViewFigures(int, char**) {}

}  // namespace portolan::bench

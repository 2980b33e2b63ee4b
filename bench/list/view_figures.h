#pragma once
// The figures of the toolkit's view of the connection list, printed after
// the list's own: each build links the part of its toolkit.

namespace portolan::bench {

void PrintViewFigures(int argc, char** argv);

}  // namespace portolan::bench

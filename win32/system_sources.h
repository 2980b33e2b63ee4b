#pragma once
// The Windows shapes behind the snapshot's sources, one per kind.

#include <memory>

#include "snapshot/windows_sources.h"

namespace portolan::win32 {

std::unique_ptr<ProcessSource> MakeProcessSource();
std::unique_ptr<VersionSource> MakeVersionSource();
std::unique_ptr<TokenSource> MakeTokenSource();

}  // namespace portolan::win32

#pragma once
// Host names for a program without a window: every address looked up at
// once by a resolver, the calling thread waiting for the answers for a
// bounded time.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/seams.h"

namespace portolan {

// The names of those addresses that came within `patience`, by address; an
// address without a name, or whose answer did not come in time, is left
// out. Returns once every answer came, or after `patience`; lookups still
// running then finish alone.
std::map<std::string, std::string> NamesAtOnce(std::shared_ptr<HostLookup> lookup,
                                               const std::vector<std::string>& addresses,
                                               std::chrono::milliseconds patience);

}  // namespace portolan

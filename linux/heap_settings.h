#pragma once
// How the C library's allocator serves the window's process.

namespace portolan::linux {

// Every block of 128 KiB or more is mapped on its own and given back to the
// system when freed. Without this the allocator raises that limit to the
// largest block freed so far, so that a refresh's tables (many megabytes at
// 100,000 endpoints) are later carved out of the heap, and the heap keeps
// what they leave behind: the window grew with every refresh. Call it once,
// before anything is allocated.
void KeepLargeBlocksMapped();

}  // namespace portolan::linux

#pragma once
// How the process's allocator treats decoded pictures' pixels.

namespace qvb::ui {

// Decoded pictures are large (a 1200 x 1200 photo holds 5.5 MiB of pixels)
// and come and go as pages show them. glibc maps such a block on its own and
// unmaps it when freed, or trims a freed heap top beyond twice its (moving)
// mapping threshold, so with a few pictures kept decoded every new decode
// faulted in and zeroed fresh pages again: three times the decode itself.
// Blocks up to 32 MiB now stay in the heap, and up to 64 MiB of it stays free
// for the next picture. Once per process; any thread; nothing elsewhere.
void keepPictureMemory();

}  // namespace qvb::ui

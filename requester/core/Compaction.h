#pragma once
// The compaction of a record file that no other client has open: one commit copies the pages of the newest commit
// that lie highest into the lowest free pages, so that the free pages end the file and are taken off its page count;
// the file is then cut to it.
#include "requester/core/PageFile.h"

#include <cstddef>
#include <cstdint>

namespace reqcore {

// Whether the free pages of the commit meta (the file's newest) are share enough of the file for a compaction to be
// worth its commit. Throws PageMismatch when its free list does not check.
bool WorthCompacting(PageFile& file, const Meta& meta);

// Builds the compaction commit on meta, the file's newest commit, in file (nothing built yet) when it is worth it, and
// writes it; meta is then that commit. 0; 2 when a page does not check (no commit is written then, and nothing
// at all unless the pages copied outgrew the memory bound and waited in free pages), 18 when a write failed.
int16_t Compact(PageFile& file, Meta& meta);

}  // namespace reqcore

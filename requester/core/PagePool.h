#pragma once
// Memory for page buffers: blocks cut from large chunks (backed by huge pages where the system offers them, so
// pages read at random cost fewer address translations) and kept for reuse once freed, so that commits reuse the
// memory of the pages they replace. The pool holds at most what the pages alive at one time once needed.
#include "requester/core/Page.h"

#include <memory>

namespace reqcore {

// A page buffer, its bytes not set.
std::shared_ptr<PageBuffer> NewPageBuffer();

}  // namespace reqcore

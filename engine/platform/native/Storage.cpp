// The desktop's data folder is on disk: nothing to copy, and threads are there.
#include "engine/platform/Storage.h"

namespace eng::Storage {

void written() {}

bool threadsAvailable() { return true; }

}  // namespace eng::Storage

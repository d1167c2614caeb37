#pragma once
// The data folder's persistence beyond the file system the process sees. On a desktop a
// written file is on disk already; in a browser the folder lives in memory and is copied
// to the browser's persistent storage (IndexedDB) after writes.
#include <string>

namespace eng::Storage {

/// A file of the data folder was written: make it persistent soon (cheap to call often;
/// copies are coalesced).
void written();

/// True when std::thread can be started here (a plain web host has no threads).
bool threadsAvailable();

/// Renames `from` to `to` unless `to` exists; false with errno set otherwise (EEXIST when
/// it exists).
bool renameNoReplace(const std::string& from, const std::string& to);

}  // namespace eng::Storage

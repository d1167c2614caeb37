#pragma once
// The data folder's persistence beyond the file system the process sees. On a desktop a
// written file is on disk already; in a browser the folder lives in memory and is copied
// to the browser's persistent storage (IndexedDB) after writes.
#include <optional>
#include <string>

namespace eng::Storage {

/// A file of the data folder was written (saved progress, the device id): make it
/// persistent at once (cheap to call often; copies are coalesced).
void written();

/// A line was appended to the log or the analytics file: made persistent with the next
/// batch, within seconds, or when the page is hidden, not with a copy of its own.
void appended();

/// Why the folder's files are kept in memory only (the persistent storage is missing or
/// cannot be read or written); none while they are kept.
[[nodiscard]] std::optional<std::string> notSavedReason();

/// True when std::thread can be started here (a plain web host has no threads).
bool threadsAvailable();

/// Renames `from` to `to` unless `to` exists; false with errno set otherwise (EEXIST when
/// it exists).
bool renameNoReplace(const std::string& from, const std::string& to);

}  // namespace eng::Storage

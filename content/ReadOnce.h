#pragma once
// Files of the assets folder that are parsed once and kept: tests and tools point the assets
// elsewhere, so each path keeps what was read from it.
#include <map>
#include <string>

namespace content {

/// What `read()` made the first time `path` was asked for (main thread only).
template <class T, class Read>
const T& readOncePerPath(const std::string& path, Read read) {
    static std::map<std::string, T> kept;
    auto it = kept.find(path);
    if (it == kept.end()) it = kept.emplace(path, read()).first;
    return it->second;
}

}  // namespace content

#pragma once
// Data made by a function on its first use, once, by whichever thread asks first: the
// pictures and textures painted in code, which a headless run never draws. The function is
// kept: the renderer drops the pixels once they are on the GPU (on the software renderer an
// upload is a copy in our own memory), and a second renderer has them made again.
#include <functional>
#include <mutex>

namespace eng {

/// Runs `make` into `out` the first time it is called for `flag`; later calls (from any
/// thread) wait for that first one and do nothing.
template <class T>
void makeOnce(std::once_flag& flag, const std::function<T()>& make, T& out) {
    std::call_once(flag, [&] {
        if (make) out = make();
    });
}

/// As makeOnce, and makes `out` again when it was dropped since (main thread only).
template <class T>
const T& makeAgain(std::once_flag& flag, const std::function<T()>& make, T& out) {
    makeOnce(flag, make, out);
    if (out.empty() && make) out = make();
    return out;
}

/// Drops `out` when `make` can make it again.
template <class T>
void dropRemakeable(const std::function<T()>& make, T& out) {
    if (make) T().swap(out);
}

}  // namespace eng

#pragma once
// Data made by a function on its first use, once, by whichever thread asks first: the
// pictures, textures and sounds made in code, which a headless run never draws or plays.
#include <functional>
#include <mutex>

namespace eng {

/// Runs `make` into `out` the first time it is called for `flag`, then drops `make`; later
/// calls (from any thread) wait for that first one and do nothing.
template <class T>
void makeOnce(std::once_flag& flag, std::function<T()>& make, T& out) {
    std::call_once(flag, [&] {
        if (!make) return;
        out = make();
        make = nullptr;
    });
}

}  // namespace eng

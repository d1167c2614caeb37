#pragma once
// Hands work from other threads (ad network callbacks) to the main thread: `post` from
// any thread, `drain` once per frame on the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThread {
public:
    static void post(std::function<void()> fn);
    /// Runs everything posted so far, in order; called by the frame loop.
    static void drain();
    static bool isMainThread();
    /// Marks the calling thread as the main thread (the engine does this at construction).
    static void adoptCurrentThread();
    static void reset();
};

}  // namespace eng

/*
 * Polls suspended coroutines: waitUntil stores a handle with its condition, and step resumes those
 * whose condition holds. Both lists are function-local statics, shared by all callers.
 */
#include "engine/core/Task.h"

namespace eng {

namespace {
struct Waiter {
    std::coroutine_handle<> handle;
    std::function<bool()> ready;
};
std::vector<Waiter>& waiters() {
    static std::vector<Waiter> w;
    return w;
}
}  // namespace

std::vector<Tasks::Detached>& Tasks::detached() {
    static std::vector<Detached> d;
    return d;
}

void Tasks::waitUntil(std::coroutine_handle<> h, std::function<bool()> ready) {
    waiters().push_back({h, std::move(ready)});
}

void Tasks::step() {
    // Resume the waiters that are ready now; those that suspend again re-register.
    auto list = std::move(waiters());
    // Emptied explicitly because a moved-from vector has no guaranteed content. Waits registered
    // during the loop collect here and are first tested in the next step.
    waiters().clear();
    std::vector<Waiter> keep;
    for (auto& w : list) {
        if (w.ready())
            w.handle.resume();
        else
            keep.push_back(std::move(w));
    }
    for (auto& w : waiters()) keep.push_back(std::move(w));
    waiters() = std::move(keep);
    std::erase_if(detached(), [](const Detached& d) { return d.done(); });
}

std::size_t Tasks::pending() {
    return waiters().size();
}

void Tasks::reset() {
    waiters().clear();
    detached().clear();
}

}  // namespace eng

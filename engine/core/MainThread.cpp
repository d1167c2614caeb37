/*
 * Keeps one mutex-guarded queue of callbacks that any thread may fill and the main thread empties,
 * and remembers which thread is the main one.
 */
#include "engine/core/MainThread.h"
#include <thread>

namespace eng {

namespace {
struct Queue {
    std::mutex m;
    std::vector<std::function<void()>> items;
    // Until adoptCurrentThread is called, this is whichever thread first touched the queue.
    std::thread::id main = std::this_thread::get_id();
};
Queue& queue() {
    static Queue q;
    return q;
}
}  // namespace

void MainThread::post(std::function<void()> fn) {
    std::lock_guard lock(queue().m);
    queue().items.push_back(std::move(fn));
}

void MainThread::drain() {
    // Work posted while draining runs in the next drain, so a callback cannot starve a frame.
    std::vector<std::function<void()>> items;
    {
        std::lock_guard lock(queue().m);
        items.swap(queue().items);
    }
    // The lock is free here, so a callback may call post without deadlocking.
    for (auto& fn : items) fn();
}

bool MainThread::isMainThread() {
    std::lock_guard lock(queue().m);
    return std::this_thread::get_id() == queue().main;
}

void MainThread::adoptCurrentThread() {
    std::lock_guard lock(queue().m);
    queue().main = std::this_thread::get_id();
}

void MainThread::reset() {
    std::lock_guard lock(queue().m);
    queue().items.clear();
}

}  // namespace eng

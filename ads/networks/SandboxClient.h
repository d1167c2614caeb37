#pragma once
// What every sandbox network client keeps the same way: its state behind one lock (callers
// on the main thread, answers on the sandbox's worker) and a reset to a fresh state. A
// state with a `generation` counter keeps counting across resets, so answers and network
// objects made before a reset can tell they are stale and answer nobody.
#include <cstdint>
#include <mutex>

namespace Vessa::advertisement::sandbox {

template <class State>
class SandboxClient {
public:
    /// The state, held under the client's lock while this lives:
    /// `auto [lock, s] = client.locked();`.
    struct Locked {
        std::unique_lock<std::mutex> lock;
        State& s;
    };
    [[nodiscard]] Locked locked() { return {std::unique_lock(m_), state_}; }

    /// A copy of one member, read under the lock.
    template <class T>
    [[nodiscard]] T get(T State::*member) {
        std::lock_guard lock(m_);
        return state_.*member;
    }

    /// A fresh state (the generation, where there is one, moves on).
    void reset() {
        std::lock_guard lock(m_);
        if constexpr (requires { state_.generation; }) {
            const auto next = state_.generation + 1;
            state_ = State{};
            state_.generation = next;
        } else {
            state_ = State{};
        }
    }

private:
    std::mutex m_;
    State state_{};
};

}  // namespace Vessa::advertisement::sandbox

#pragma once
// Input state for one frame: the primary pointer (mouse button 0 or a touch) and keys.
// Platform events and injected events go through the same queue; `beginFrame` turns the
// queue into this frame's state.
#include <array>
#include <functional>
#include <vector>
#include "engine/core/Math.h"

namespace eng {

// Keys in rows, not one a line.
// clang-format off
enum class Key {
    Escape,  ///< also the device's back button
    Space, Return, F11,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};
// clang-format on

/// One queued input event. Positions are screen pixels, origin bottom-left.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, FocusLost };
    Kind kind;
    Vec2 pos{};
    Key key = Key::Count;
};

class Input {
public:
    // Queue events (platform layer, tests, the autoplay bot). Positions are screen pixels,
    // origin bottom-left.
    void injectPointerDown(Vec2 pos);
    void injectPointerUp(Vec2 pos);
    void injectPointerMove(Vec2 pos);
    void injectKeyDown(Key k);
    void injectKeyUp(Key k);
    /// The window lost the input focus (the player switched away).
    void injectFocusLost();
    /// Applies queued events as this frame's state; called by the frame loop.
    void beginFrame();
    void clear();
    /// Sees, and may replace, the events a frame is about to apply (a recorded run writes
    /// them down; a replayed one puts the recorded ones in their place). Empty: none.
    using Filter = std::function<void(std::vector<InputEvent>& events)>;
    void setFilter(Filter filter) { filter_ = std::move(filter); }
    [[nodiscard]] const Filter& filter() const { return filter_; }

    /// The primary pointer went down during this frame (at most once per frame).
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    bool pointerHeld() const { return pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPos_; }
    /// Position where the pointer went down this frame.
    Vec2 pointerDownPosition() const { return pointerDownPos_; }
    bool keyDown(Key k) const { return keyDown_[idx(k)]; }
    bool keyUp(Key k) const { return keyUp_[idx(k)]; }
    bool keyHeld(Key k) const { return keyHeld_[idx(k)]; }
    /// The window lost the input focus during this frame.
    bool focusLost() const { return focusLost_; }

    /// While set, keys reach nobody: their presses and releases are dropped (a release
    /// still ends the key's hold). Something drawn over the game (a full-screen ad) sets it.
    void setKeysWithheld(bool withheld) { keysWithheld_ = withheld; }
    [[nodiscard]] bool keysWithheld() const { return keysWithheld_; }

    /// Set by the UI when this frame's pointer press landed on an interactable widget, so
    /// that the press does not also act on the game world.
    void consumePointer() { pointerConsumed_ = true; }
    bool pointerConsumed() const { return pointerConsumed_; }

private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    using Kind = InputEvent::Kind;
    std::vector<InputEvent> queue_;
    Filter filter_;
    bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false, pointerConsumed_ = false;
    bool focusLost_ = false;
    bool keysWithheld_ = false;
    Vec2 pointerPos_{}, pointerDownPos_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyDown_{}, keyUp_{}, keyHeld_{};
};

}  // namespace eng

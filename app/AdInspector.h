#pragma once
// The ad inspector, a developer tool of debug mode (the service configuration's "debug"):
// F2 opens it over the game, which pauses meanwhile, and closes it again. It lists the ad
// networks with their start state and every placement with its type, play model, launch
// gate and units; per unit its state, cached ad age against "loadSecond", shows since the
// load against "showTimes" and this run's counts with the last error, and buttons that
// load and show the unit. Drawn with Dear ImGui; the browser build has none (it stays shut).
#include <memory>
#include <optional>
#include <string>

namespace eng {
class Engine;
class Window;
class Renderer;
}  // namespace eng

namespace app {

class AdInspector {
public:
    /// Hooks into the window's events and the renderer's frames. Nothing is made until it
    /// first opens.
    [[nodiscard]] static std::unique_ptr<AdInspector> attach(eng::Engine& engine, eng::Window& window,
                                                             eng::Renderer& renderer);
    virtual ~AdInspector() = default;

    [[nodiscard]] virtual bool isOpen() const = 0;
    /// Once a frame before it is drawn: an open inspector keeps the game paused and has
    /// every frame drawn (its figures change while the scene does not).
    virtual void beforePresent() = 0;

    /// Where a button was drawn in the last frame, in pixels of the play field from its
    /// top-left corner (tests click it): "Load <placement> <unit index>", "Show ...".
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
    };
    [[nodiscard]] virtual std::optional<Rect> buttonRect(const std::string& id) const = 0;
};

}  // namespace app

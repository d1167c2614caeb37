// The browser build has no Dear ImGui: the inspector never opens there.
#include "app/AdInspector.h"

namespace app {

namespace {

class ShutInspector final : public AdInspector {
public:
    bool isOpen() const override { return false; }
    void beforePresent() override {}
    std::optional<Rect> buttonRect(const std::string&) const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<AdInspector> AdInspector::attach(eng::Engine&, eng::Window&, eng::Renderer&) {
    return std::make_unique<ShutInspector>();
}

}  // namespace app

/*
 * Writes the active scene's name and its laid-out widgets as lines of text. Positions follow the
 * engine's current screen size, because the layout is computed for that size on each call.
 */
#include "app/ScreenPrint.h"
#include <cmath>
#include <sstream>
#include "engine/core/Engine.h"
#include "engine/ui/UILayout.h"

namespace app {

std::string screenText(const eng::Engine& engine) {
    std::ostringstream out;
    const eng::Scene* scene = engine.scene();
    out << "screen " << (scene ? scene->name() : std::string("none")) << '\n';
    // With no scene the result is the single line "screen none".
    if (!scene) return out.str();
    const eng::Vec2 size{float(engine.settings().screenWidth), float(engine.settings().screenHeight)};
    for (const eng::UIItem& item : eng::collectWidgets(*scene, size)) {
        const eng::Vec2 c = item.rect.center();
        const std::string at = std::to_string(std::lround(c.x)) + ' ' + std::to_string(std::lround(c.y));
        if (auto* text = dynamic_cast<const eng::TextWidget*>(item.widget)) {
            if (!text->text.empty()) out << "text " << at << " \"" << text->text << "\"\n";
        } else if (auto* button = dynamic_cast<const eng::Button*>(item.widget)) {
            // A button that is not interactable is left out, as is an empty text above.
            if (button->interactable) out << "button " << at << '\n';
        }
    }
    return out.str();
}

}  // namespace app

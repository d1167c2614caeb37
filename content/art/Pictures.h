#pragma once
// The game's art by name, as pictures for image widgets: what data outside the code (a
// house ad's promotion) may name. Each is painted once, on first use.
#include <string>
#include "engine/ui/Widgets.h"

namespace art {

/// "target", "boss", "bomb", "barrel", "log", "axe", "star" or "wall"; nullptr for any
/// other name.
[[nodiscard]] eng::PictureRef pictureNamed(const std::string& name);

}  // namespace art

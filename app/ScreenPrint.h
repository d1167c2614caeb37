#pragma once
// What the player sees at the end of a run, as text: the active screen, then every visible
// text and button in draw order with its centre in screen pixels (origin bottom-left), the
// positions a recording taps.
//
//   screen LevelSelect
//   text 270 880 "Select level"
//   button 270 120
#include <string>

namespace eng {
class Engine;
}

namespace app {

[[nodiscard]] std::string screenText(const eng::Engine& engine);

}  // namespace app

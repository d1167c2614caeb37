#pragma once
// BombBlast: on a danger object's root. The frame its pieces lose their "Danger" tag (an
// axe shattered it), the bomb goes off: fire, smoke and sparks where it stood, and the
// level canvas flashes the screen and holds its lose panel back until the blast is seen.
#include "engine/core/Component.h"

namespace content {

class BombBlast final : public eng::ComponentOf<BombBlast> {
public:
    void Update() override;

private:
    bool wentOff_ = false;
};

}  // namespace content

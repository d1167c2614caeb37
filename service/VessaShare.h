#pragma once
// The about panel's share button: hands its subject and body to the native host.
#include "engine/core/Component.h"
#include "service/VESSAUtil.h"

namespace Vessa {

class VessaShare final : public eng::ComponentOf<VessaShare> {
public:
    OptString m_shareSubject;  ///< none until set
    OptString m_shareBody;     ///< none until set

    /// Binds the click of this object's button to `onClick` (first activation).
    void Start() override;
    void setShareInfo(const OptString& subject, const OptString& body);
    /// Shares subject and body through `VESSAManager::shareString`.
    void onClick();
};

}  // namespace Vessa

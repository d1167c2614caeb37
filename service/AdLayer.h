#pragma once
// What the service layer needs of the ad mediation layer, which implements it and installs
// it (`AdvertLayer::install`) before the service starts: creating the ad manager at the
// start, the placements the level events load and show, the remote ad configuration and
// the player's consent for every network. The service layer names no ad class; it finds
// placements by name and hands the game's listeners over as handles.
#include "engine/core/ObjectRef.h"
#include "engine/core/Task.h"
#include "service/AdvertListener.h"
#include "service/VESSAUtil.h"

namespace Vessa {

class AdLayer {
public:
    /// A named placement as the service layer uses it.
    class Placement {
    public:
        virtual ~Placement() = default;
        [[nodiscard]] virtual bool isLoaded() = 0;
        /// A request of one of its units is on its way.
        [[nodiscard]] virtual bool isLoading() { return false; }
        virtual bool load(const eng::ObjectRef& host, advertisement::AdvertListenerRef listener) = 0;
        virtual bool show(eng::ObjectRef host, advertisement::AdvertListenerRef listener) = 0;
    };

    virtual ~AdLayer() = default;

    /// The start's last step: creates the one ad manager (names and debug flag count on its
    /// first creation), which reads the ad configuration and starts the listed networks.
    virtual void start(const OptString& appName, const OptString& appDesc, bool ifDebug) = 0;
    /// The placement of that name in force; nullptr when there is none.
    [[nodiscard]] virtual Placement* placement(const OptString& name) = 0;
    /// The ad configuration's remote update for `channel` (the service update's last step).
    [[nodiscard]] virtual eng::Task<> updateRemoteConfig(OptString channel) = 0;
    /// Gives the player's answer on personalised ads to every network client.
    virtual void setConsent(bool personalised) = 0;

    /// While one lives (around a player's press), the loads asked for go out at once: the
    /// back-off after failed loads spaces only the loads that nobody is waiting for.
    class PlayerRequest {
    public:
        PlayerRequest();
        ~PlayerRequest();
        PlayerRequest(const PlayerRequest&) = delete;
        PlayerRequest& operator=(const PlayerRequest&) = delete;

    private:
        bool outer_;
    };
    /// A `PlayerRequest` lives on this thread.
    [[nodiscard]] static bool playerRequesting();

    /// The layer in force for the process; nullptr uninstalls (tests). Not owned.
    static void install(AdLayer* layer);
    /// nullptr when none was installed: the service runs without ads.
    [[nodiscard]] static AdLayer* installed();
};

}  // namespace Vessa

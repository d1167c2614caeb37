#pragma once
// The ad mediation layer as the service layer sees it (`Vessa::AdLayer`): the one ad
// manager, its placements by name, its remote update and the consent of every network.
// Installed by whoever starts the service (the app, the main menu, test fixtures) before
// `VESSAManager::init`.
namespace Vessa::advertisement {

class AdvertLayer {
public:
    /// Makes this layer the one the service layer uses; installing again changes nothing.
    static void install();
};

}  // namespace Vessa::advertisement

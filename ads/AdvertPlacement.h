#pragma once
// One named ad slot of the game ("levelend_it", "pastlevel_rv"): an ordered list of
// controllers (one per ad entry, each an adapter of one network). A load asks all of
// them; a show starts at the index its play model gives (priority, rotation remembered
// across runs, random) and shows the first ready one, asking the others to load
// meanwhile. Loads and shows are refused while the placement is disabled or the run count
// is below its launch gate. It passes its controllers' events on to the game's listener,
// errors excepted; the listener is held weakly, so one whose scene has ended gets nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "ads/AdvertBaseController.h"
#include "ads/AdvertControllerListener.h"
#include "ads/AdvertEntry.h"
#include "engine/core/ObjectRef.h"
#include "service/AdLayer.h"
#include "service/AdvertListener.h"

namespace Vessa::advertisement {

class AdvertPlacement : public AdvertControllerListener, public AdLayer::Placement {
public:
    static constexpr int SHOWTYPE_PRIORITY = 0;
    static constexpr int SHOWTYPE_ROTATE = 1;
    static constexpr int SHOWTYPE_RANDOM = 2;
    static constexpr const char* TAG = "AdvertPlacement adver";

    /// Made only by `AdvertManager::createPlacement`. `validLaunchTimes` is a run count;
    /// 0 or less: no gate.
    AdvertPlacement(int type, std::string position, int showType, int validLaunchTimes, bool ifShow, bool ifDebug);
    ~AdvertPlacement() override;
    AdvertPlacement(const AdvertPlacement&) = delete;
    AdvertPlacement& operator=(const AdvertPlacement&) = delete;

    [[nodiscard]] virtual int ValidLaunchTime() const;
    /// Makes and appends the adapter for one ad entry (only the manager calls this).
    virtual void addAdvertController(const AdvertEntry& cfgObj, const OptString& source);
    [[nodiscard]] bool isLoaded() override;
    [[nodiscard]] bool isLoading() override;
    bool show(eng::ObjectRef host, AdvertListenerRef listener) override;
    virtual bool close();
    /// A new configuration's placement took this one's name: its controllers finish a show
    /// in progress and take no other network callbacks (`AdvertBaseController::retire`).
    void retire();

    bool load(const eng::ObjectRef& host, AdvertListenerRef listener) override;
    bool loadAndShow(const eng::ObjectRef& host, AdvertListenerRef listener);
    bool internalLoad(const eng::ObjectRef& host, AdvertListenerRef listener, bool ifLoadAndShow);
    [[nodiscard]] int getNextControllerIndex(int currentIndex) const;
    /// The start index of a show by the play model (reads and may write the rotation index).
    [[nodiscard]] int CurrentShowIndexByShowType();
    [[nodiscard]] int getControllerIndex(const AdvertBaseController& controller) const;

    // AdvertControllerListener
    void onAdLoaded(AdvertBaseController& controller) override;
    void onAdShowed(AdvertBaseController& controller) override;
    void onAdClicked(AdvertBaseController& controller) override;
    void onAdRewarded(AdvertBaseController& controller, const OptString& message) final;
    void onAdError(AdvertBaseController& controller, const OptString& error) override;
    void onAdFinish(AdvertBaseController& controller) override;

    // Read-only views.
    [[nodiscard]] int type() const { return m_type; }
    [[nodiscard]] const std::string& position() const { return m_position; }
    [[nodiscard]] int showType() const { return m_showType; }
    [[nodiscard]] bool ifShow() const { return m_ifShow; }
    [[nodiscard]] int lastIndex() const { return m_lastIndex; }
    [[nodiscard]] const OptString& error() const { return m_error; }
    [[nodiscard]] bool ifRewarded() const { return m_ifRewarded; }
    [[nodiscard]] const std::vector<std::unique_ptr<AdvertBaseController>>& controllers() const {
        return m_controllerList;
    }
    /// The listener in force (empty once its scene has ended).
    [[nodiscard]] AdvertListener* listener() const { return m_listener.get(); }

    /// Seeds the draw of the random play model (its own source, apart from the game's);
    /// none: from the system, as at the start of a run.
    static void seedRandom(std::optional<std::uint64_t> seed);

protected:
    /// Appends a controller made elsewhere (tests and subclasses).
    void appendController(std::unique_ptr<AdvertBaseController> controller);

private:
    bool refused(const char* what);
    void log(int type, const std::string& msg) const;

    std::int32_t m_type;
    std::string m_position;
    std::int32_t m_showType;
    std::int32_t m_validLaunchTimes;
    bool m_ifShow;
    bool m_ifDebug;
    AdvertListenerRef m_listener;
    std::int32_t m_lastIndex = -1;
    OptString m_error;
    bool m_ifRewarded = false;
    std::vector<std::unique_ptr<AdvertBaseController>> m_controllerList;
};

}  // namespace Vessa::advertisement

/*
 * Declares the parameter list and the static reporting calls that send it to the native host. A
 * caller fills an EventParam, or uses one of the ready-made reports, and reportEvent turns the
 * list into text. VESSAReport declares no data besides constants, so its calls need no instance
 * and no setup of their own.
 */
#pragma once
// Analytics events to the native host: an event name plus an ordered parameter list.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "service/VESSAUtil.h"

namespace Vessa {

/// Ordered map of event parameters (key -> text or none), in insertion order.
class EventParam {
public:
    // Appends without looking for an equal key, so adding a key twice sends it twice. Callers that
    // need it once have to ask contains first.
    void add(std::string key, OptString value) { entries_.emplace_back(std::move(key), std::move(value)); }
    bool contains(const std::string& key) const {
        // A linear search; it finds a key even if its value is none.
        for (auto& e : entries_)
            if (e.first == key) return true;
        return false;
    }
    // The reference points into this object, and a later add may invalidate iterators taken from
    // it.
    const std::vector<std::pair<std::string, OptString>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<std::string, OptString>> entries_;
};

class VESSAReport {
public:
    static constexpr const char* TAG = "VESSAUnityReport";
    static constexpr const char* VD_UMENG = "umeng";
    static constexpr const char* EVENTNAME_STARTBUTTONDOWN = "StartButtonDown";
    static constexpr const char* EVENTNAME_LEVELBUTTONDOWN = "LevelButtonDown";
    static constexpr const char* EVENTNAME_ADSHOW = "ADSHOW";
    // The status values are text because they go into the "game_status" parameter unchanged.
    static constexpr const char* LEVEL_STATUS_ENTER = "0";
    static constexpr const char* LEVEL_STATUS_WIN = "1";
    static constexpr const char* LEVEL_STATUS_LOST = "-1";
    static constexpr int VIRCOIN_CHANNEL_REWARDVIDEO = 2;
    // Names the Java class that receives the call, so it has to match the class on the host side
    // exactly.
    static constexpr const char* javaClassName = "com.corvid.larkin.CVDInterfManager";

    /// Encodes the parameters ("reporter,unity|key,value...") and calls the host.
    static void reportEvent(const std::string& eventName, const EventParam* eventParam);
    // Sends the event with no parameters beyond the fixed leading pair.
    static void reportEvent(const std::string& eventName) { reportEvent(eventName, nullptr); }
    // Takes a non-const list because the run count is written into it.
    static void reportEventWithRunCount(const std::string& eventName, EventParam* eventParam);
    static void reportLevel(const OptString& level, const OptString& status, const OptString& duration,
                            const OptString& user_level);
    static void reportPay(std::int32_t cash, std::int32_t source, std::int32_t coin, const OptString& item,
                          std::int32_t amount, const OptString& level, const OptString& user_level);
    static void reportBuy(const OptString& item, std::int32_t amount, const OptString& coin, const OptString& level,
                          const OptString& user_level);
    static void reportUse(const OptString& item, std::int32_t amount, const OptString& coin, const OptString& level,
                          const OptString& user_level);
    static void reportBouns(std::int32_t source, std::int32_t coin, const OptString& level,
                            const OptString& user_level);
    /// The parameter text `reportEvent` would send.
    static std::string encode(const EventParam* eventParam);
};

}  // namespace Vessa

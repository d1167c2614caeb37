/*
 * Turns game events into named events with a flat parameter text and passes them to the host. The
 * level, payment, item and bonus reports each collect their values in a local EventParam and end
 * in reportEvent, which encodes it, logs the text and makes the host call. The encoded text joins
 * fields with "|" and separates key from value with ",", so keys and values are escaped first. No
 * state is kept between calls.
 */
#include "service/VESSAReport.h"
#include "service/NativeHost.h"

namespace Vessa {

namespace {
/// A key or value as it goes into the parameter text. The host's reader splits on "|"
/// and ",", so a text holding either (an ad network's error message, say) has "%", "|" and
/// "," percent-encoded and cannot add a field. A "%" alone is encoded too: a literal "50%2C"
/// left raw would decode as "50,". Every text without any of the three goes out as it is.
std::string field(const std::string& text) {
    if (text.find_first_of("%|,") == std::string::npos) return text;
    std::string out;
    // One pass over the original characters, so the "%" of an inserted code is not encoded again:
    // "a|50%" becomes "a%7C50%25".
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '|')
            out += "%7C";
        else if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}
}  // namespace

// The text starts with a fixed field, which is all that a null `eventParam` yields. A key
// "game_level" with value "3" gives "reporter,unity|game_level,3", and a value of none leaves
// nothing after the comma. The separators are added outside field(), so they stay raw.
std::string VESSAReport::encode(const EventParam* eventParam) {
    std::string text = "reporter,unity";
    if (eventParam)
        for (const auto& [key, value] : eventParam->entries())
            text += "|" + field(key) + "," + field(value.value_or(""));
    return text;
}

void VESSAReport::reportEvent(const std::string& eventName, const EventParam* eventParam) {
    std::string param = encode(eventParam);
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_DEBUG, TAG, "reportEvent name " + eventName + " param " + param);
    // The arguments are positional, so hostNone has to keep its place at the front. The event name
    // travels as an argument of its own and is not escaped.
    NativeHost::call(javaClassName, "reportEvent", {hostNone, std::string(VD_UMENG), eventName, param});
}

void VESSAReport::reportEventWithRunCount(const std::string& eventName, EventParam* eventParam) {
    EventParam own;
    // A caller's object is changed: RunCount stays in it, so passing it again takes the warning
    // branch and sends the count added the first time. Without one, the local object carries the
    // count.
    EventParam& param = eventParam ? *eventParam : own;
    if (param.contains("RunCount"))
        VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_WARNING, TAG,
                            "reportEventWithRunCount " + eventName + " already holds RunCount, not added twice");
    else
        param.add("RunCount", std::to_string(VESSAUtil::AppRunCount()));
    reportEvent(eventName, &param);
}

void VESSAReport::reportLevel(const OptString& level, const OptString& status, const OptString& duration,
                              const OptString& user_level) {
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_DEBUG, TAG,
                        "reportLevel level " + level.value_or("") + " status " + status.value_or("") + " duration " +
                            duration.value_or("") + " user_level " + user_level.value_or(""));
    // The local object is enough, since reportEvent has encoded it to text before the host is
    // called.
    EventParam param;
    param.add("game_level", level);
    param.add("game_status", status);
    param.add("game_duration", duration);
    param.add("game_user_level", user_level);
    reportEvent("um_plus_game_level", &param);
}

void VESSAReport::reportPay(std::int32_t cash, std::int32_t source, std::int32_t coin, const OptString& item,
                            std::int32_t amount, const OptString& level, const OptString& user_level) {
    EventParam param;
    param.add("game_cash", std::to_string(cash));
    param.add("game_source", std::to_string(source));
    param.add("game_coin", std::to_string(coin));
    param.add("game_item", item);
    param.add("game_amount", std::to_string(amount));
    param.add("game_level", level);
    param.add("game_user_level", user_level);
    reportEvent("um_plus_game_pay", &param);
}

namespace {
// Shared by reportBuy and reportUse so that both send the same five keys; only the event name
// tells a purchase from a use.
EventParam itemParam(const OptString& item, std::int32_t amount, const OptString& coin, const OptString& level,
                     const OptString& user_level) {
    EventParam param;
    param.add("game_item", item);
    param.add("game_amount", std::to_string(amount));
    param.add("game_coin", coin);
    param.add("game_level", level);
    param.add("game_user_level", user_level);
    return param;
}
}  // namespace

void VESSAReport::reportBuy(const OptString& item, std::int32_t amount, const OptString& coin, const OptString& level,
                            const OptString& user_level) {
    EventParam param = itemParam(item, amount, coin, level, user_level);
    reportEvent("um_plus_game_buy", &param);
}

void VESSAReport::reportUse(const OptString& item, std::int32_t amount, const OptString& coin, const OptString& level,
                            const OptString& user_level) {
    EventParam param = itemParam(item, amount, coin, level, user_level);
    reportEvent("um_plus_game_use", &param);
}

void VESSAReport::reportBouns(std::int32_t source, std::int32_t coin, const OptString& level,
                              const OptString& user_level) {
    EventParam param;
    // The source has its own key here, unlike "game_source" in reportPay.
    param.add("game_bonus_source", std::to_string(source));
    param.add("game_coin", std::to_string(coin));
    param.add("game_level", level);
    param.add("game_user_level", user_level);
    reportEvent("um_plus_game_bonus", &param);
}

}  // namespace Vessa

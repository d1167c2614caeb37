#pragma once
// One JSON object of the ad configuration (an ad entry), kept whole for the lifetime of
// the controller made from it, with typed reads of its members. The JSON library stays
// in the .cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertEntry {
public:
    /// An empty object.
    AdvertEntry();
    /// The object in `json`; nullopt when the text is not a JSON object.
    [[nodiscard]] static std::optional<AdvertEntry> parse(const std::string& json);

    /// The entry as compact JSON text.
    [[nodiscard]] const std::string& text() const;
    [[nodiscard]] bool has(const std::string& key) const;
    /// A string member; none when missing or of another JSON type.
    [[nodiscard]] OptString getString(const std::string& key) const;
    /// An integer member that fits 32 bits; nullopt when missing or of another JSON type.
    [[nodiscard]] std::optional<std::int32_t> getInt(const std::string& key) const;
    /// A boolean member; nullopt when missing or of another JSON type.
    [[nodiscard]] std::optional<bool> getBool(const std::string& key) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;  // immutable, so copies share it
};

}  // namespace Vessa::advertisement

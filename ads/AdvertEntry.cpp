/*
 * Parses JSON text once into an object, then answers typed reads from it without touching the text
 * again. The parsed object and its compact text sit together in one shared block that is not
 * changed after parsing, so a copied entry costs only a pointer.
 */
#include "ads/AdvertEntry.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace Vessa::advertisement {

struct AdvertEntry::Impl {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    std::string text = "{}";
};

AdvertEntry::AdvertEntry() : impl_(std::make_shared<Impl>()) {}

std::optional<AdvertEntry> AdvertEntry::parse(const std::string& json) {
    auto impl = std::make_shared<Impl>();
    try {
        impl->obj = nlohmann::ordered_json::parse(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Valid JSON of another kind, such as `[1]` or `3`, is refused too, so the readers can rely on
    // an object.
    if (!impl->obj.is_object()) return std::nullopt;
    impl->text = impl->obj.dump();
    AdvertEntry e;
    e.impl_ = std::move(impl);
    return e;
}

const std::string& AdvertEntry::text() const {
    return impl_->text;
}

bool AdvertEntry::has(const std::string& key) const {
    return impl_->obj.contains(key);
}

OptString AdvertEntry::getString(const std::string& key) const {
    auto it = impl_->obj.find(key);
    if (it == impl_->obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::int32_t> AdvertEntry::getInt(const std::string& key) const {
    auto it = impl_->obj.find(key);
    if (it == impl_->obj.end()) return std::nullopt;
    // The library stores parsed non-negative integers as unsigned. They are compared unsigned,
    // because 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass the
    // range check.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

std::optional<bool> AdvertEntry::getBool(const std::string& key) const {
    auto it = impl_->obj.find(key);
    if (it == impl_->obj.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace Vessa::advertisement

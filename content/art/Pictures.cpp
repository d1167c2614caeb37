/*
 * Turns art made by code into pictures that can be looked up by name. A name picks a maker from a
 * fixed table; textures pass through asPicture, while the other makers already return pictures.
 * Finished pictures are cached, so a name yields the same object on later calls.
 */
#include "content/art/Pictures.h"

#include <functional>
#include <map>

#include "content/art/Textures.h"
#include "content/art/UiArt.h"

namespace art {
namespace {

/// A texture as a picture: the same pixels, painted when the picture is first drawn.
eng::PictureRef asPicture(const eng::TextureRef& texture) {
    auto p = std::make_shared<eng::Picture>();
    p->name = texture->name;
    p->width = texture->width;
    p->height = texture->height;
    // The lambda holds its own reference to the texture, so the pixels can still be copied after
    // the caller lets go.
    p->painter = [texture] { return texture->copyPixels(); };
    p->version = 1;
    return p;
}

}  // namespace

eng::PictureRef pictureNamed(const std::string& name) {
    static const std::map<std::string, std::function<eng::PictureRef()>> kPictures{
        {"target", [] { return asPicture(targetBoard()); }}, {"boss", [] { return asPicture(bossFace()); }},
        {"bomb", [] { return asPicture(bombFace()); }},      {"barrel", [] { return asPicture(barrel()); }},
        {"log", [] { return asPicture(logSlice()); }},       {"axe", axeIcon},
        {"star", [] { return starPicture(true); }},          {"wall", menuWall},
    };
    static std::map<std::string, eng::PictureRef> made;  // main thread only
    if (auto it = made.find(name); it != made.end()) return it->second;
    // Unknown names are not cached, so they leave no empty entries in made.
    auto it = kPictures.find(name);
    if (it == kPictures.end()) return nullptr;
    return made[name] = it->second();
}

}  // namespace art

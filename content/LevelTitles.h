#pragma once
// A level file's title in the player's language. Titles are English in the files; the
// string table holds each whole title and each idea a mixed level's title joins
// ("Bomb run, slide and shutter"), under ids "lt." + the text in lower case. A title is
// shown in one language: one the table lacks a piece of stays English.
#include <string>

namespace content {

[[nodiscard]] std::string levelTitleText(const std::string& title);

}  // namespace content

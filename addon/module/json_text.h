// Texts for the JSON the add-on gives its front ends.
#pragma once

#include <string>

// text as a JSON string literal (UTF-8, quotes and control characters escaped).
std::string JsonString(const std::u16string& text);

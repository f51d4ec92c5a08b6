// Text handed to the front ends through the module's exports: UTF-8 copied into the
// caller's buffer, the answer being the bytes needed with the NUL (so a call with a small
// buffer tells the size).
#pragma once

#include <string>

int CopyForFrontEnd(const std::u16string& text, char* buffer, int capacity);

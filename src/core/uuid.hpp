#pragma once
#include <string>

namespace core {
// A random (version 4) UUID as lower-case hyphenated text.
std::string new_uuid();
}  // namespace core

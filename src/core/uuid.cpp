/*
 * Random UUIDs as 36-character lower-case text from libuuid's random generator.
 */
#include "core/uuid.hpp"

#include <uuid/uuid.h>

namespace core {
std::string new_uuid() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}
}  // namespace core

/*
 * Reads the database password from the environment and converts it from UTF-8 to program text.
 */
#include "database/dbpassword.h"

#include <cstdlib>

#include "platform/cp1252.h"

namespace formdb {

std::optional<std::string> PasswordFromEnvironment()
{
    const char* value = std::getenv(kPasswordVariable);
    if (!value)
        return std::nullopt;
    return Utf8ToCp1252(value);
}

} // namespace formdb

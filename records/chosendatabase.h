// Opening the database of a form chosen in a dialog (Print Record, Export
// Data, Import Data): first without a password, then, when that fails, once
// more with the password the user types into the password prompt.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "database/dbpassword.h"
#include "platform/db/database.h"

namespace records {

// The open database, or null: when the prompt was cancelled (no message) or
// the typed password failed too ("Invalid database password was entered!").
// password keeps what was typed.
std::unique_ptr<db::Database> OpenChosenDatabase(const std::filesystem::path& path, DatabasePasswordPrompt& prompt,
                                                 std::string& password);

} // namespace records

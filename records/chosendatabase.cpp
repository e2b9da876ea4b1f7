/*
 * Opens a database first with an empty password and, only when that throws db::Error, asks the
 * prompt once and tries again with what was typed, reusing the same Database object.
 */
#include "records/chosendatabase.h"

#include "platform/services/messagebox.h"

namespace records {

std::unique_ptr<db::Database> OpenChosenDatabase(const std::filesystem::path& path, DatabasePasswordPrompt& prompt,
                                                 std::string& password)
{
    auto database = std::make_unique<db::Database>();
    try {
        database->Open(path, "");
        return database;
    } catch (const db::Error&) {
        // A password is set (or the file is not there): ask once.
    }
    const std::optional<std::string> typed = prompt.AskPassword(false);
    if (!typed)
        return nullptr;
    // Set before the retry, so password holds the typed text even when that open fails.
    password = *typed;
    try {
        database->Open(path, password);
        return database;
    } catch (const db::Error&) {
        ShowMessage("Invalid database password was entered!", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
}

} // namespace records

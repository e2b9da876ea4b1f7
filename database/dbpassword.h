// Where a database password comes from outside a form: the user, asked by
// the program's password dialog, or the environment of an unattended run.
#pragma once

#include <optional>
#include <string>

namespace formdb {

// The variable that gives tools and unattended jobs the database password,
// so that it never shows in a process list.
inline constexpr const char* kPasswordVariable = "ORDAVO_DB_PASSWORD";

// The password in ORDAVO_DB_PASSWORD (UTF-8 there, program text here);
// nothing when the variable is not set.
std::optional<std::string> PasswordFromEnvironment();

} // namespace formdb

// Asks the user for a database password (the "Database Password" dialog):
// the typed password, or nothing when cancelled. With batch set the dialog
// asks for the password of a whole scanning run. CanAsk is false where nobody
// is there to answer (an unattended run): the form's database is then opened
// as in a run without a prompt, which says when a password is missing.
class DatabasePasswordPrompt {
public:
    virtual ~DatabasePasswordPrompt() = default;
    virtual bool CanAsk() const { return true; }
    virtual std::optional<std::string> AskPassword(bool batch) = 0;
};

/*
 * Passes text and check box commits on to the form database's value checks, and dictionary lookups
 * to the stored function.
 */
#include "app/valuerules.h"

#include "database/fieldentry.h"

std::string ProgramValueRules::CommitTextBox(CTextBox& box, std::string entry)
{
    return formdb::CommitTextBoxValue(box, std::move(entry));
}

std::string ProgramValueRules::CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen)
{
    return formdb::CommitCheckBoxValue(box, chosen);
}

const std::vector<std::string>* ProgramValueRules::DictionaryWords(std::string_view name)
{
    // An empty lookup function gives nullptr.
    return m_dictionaries ? m_dictionaries(name) : nullptr;
}

// The value rules the program installs for the in-place editors (the form
// database's checks and conversions), for tests that commit typed values as
// the program does. Installed for the object's lifetime; no dictionaries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/fieldentry.h"
#include "designer/celleditors/cellvaluerules.h"

class FieldTypeRules : public CellValueRules {
public:
    FieldTypeRules() { SetCellValueRules(this); }
    ~FieldTypeRules() override { SetCellValueRules(nullptr); }
    FieldTypeRules(const FieldTypeRules&) = delete;
    FieldTypeRules& operator=(const FieldTypeRules&) = delete;
    std::string CommitTextBox(CTextBox& box, std::string entry) override
    {
        return formdb::CommitTextBoxValue(box, std::move(entry));
    }
    std::string CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen) override
    {
        return formdb::CommitCheckBoxValue(box, chosen);
    }
    const std::vector<std::string>* DictionaryWords(std::string_view) override { return nullptr; }
};

// The rules the in-place value editors commit through, as the program has
// them: the form database's checks of typed values by field type, and the
// application's dictionaries for the word lists.
#pragma once

#include <functional>
#include <string_view>

#include "designer/celleditors/cellvaluerules.h"
#include "shell/dictionary.h"

class ProgramValueRules : public CellValueRules {
public:
    using Dictionaries = std::function<const WordList*(std::string_view name)>;
    explicit ProgramValueRules(Dictionaries dictionaries) : m_dictionaries(std::move(dictionaries)) {}

    std::string CommitTextBox(CTextBox& box, std::string entry) override;
    std::string CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen) override;
    const std::vector<std::string>* DictionaryWords(std::string_view name) override;

private:
    Dictionaries m_dictionaries;
};

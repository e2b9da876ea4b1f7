/*
 * Holds the rules the cell editors commit through: a pointer that SetCellValueRules sets, and
 * plain fallback rules that GetCellValueRules returns while that pointer is null.
 */
#include "designer/celleditors/cellvaluerules.h"

#include "formmodel/checkbox.h"
#include "formmodel/textbox.h"

namespace {

class PlainRules : public CellValueRules {
public:
    std::string CommitTextBox(CTextBox& box, std::string entry) override
    {
        box.m_textValue = std::move(entry);
        return {};
    }
    std::string CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen) override
    {
        // A single-selection box refuses an empty choice, while a multiple-selection box may store
        // no label at all.
        if (!box.m_multipleSelection && chosen.empty())
            return "Please select a checkbox value!";
        box.m_selectedValues = chosen;
        return {};
    }
    const std::vector<std::string>* DictionaryWords(std::string_view) override { return nullptr; }
};

CellValueRules* g_rules = nullptr;

} // namespace

CellValueRules& GetCellValueRules()
{
    static PlainRules plain;
    return g_rules ? *g_rules : plain;
}

void SetCellValueRules(CellValueRules* rules) noexcept
{
    g_rules = rules;
}

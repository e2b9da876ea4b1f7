// One entry of a named value set: the value an item held when the set was
// saved. Value items (static texts, text boxes, check boxes) own a list of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/archive/archive.h"

class CDefValues : public CObject {
public:
    static const CRuntimeClass& classRecord() noexcept;
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &classRecord(); }
    void Serialize(CArchive& ar) override;

    CDefValues() = default;

    // The entry kinds. Fields a kind does not name become 0 or empty; the
    // date/time becomes now except in a date entry.
    static std::unique_ptr<CDefValues> DateEntry(std::string setName, std::string text, COleDateTime date, BOOL showValue);
    static std::unique_ptr<CDefValues> TextEntry(std::string setName, std::string text, BOOL showValue);
    static std::unique_ptr<CDefValues> NumberEntry(std::string setName, std::string text, double number, BOOL showValue);
    static std::unique_ptr<CDefValues> IntegerEntry(std::string setName, std::string text, LONG integer, BOOL showValue);
    static std::unique_ptr<CDefValues> LabelsEntry(std::string setName, std::vector<std::string> labels, BOOL showValue);

    std::string m_setName;
    COleDateTime m_dateTime;
    std::string m_text;
    double m_number = 0.0;
    LONG m_integer = 0;
    std::vector<std::string> m_labels;
    BOOL m_showValue = FALSE;
};

using ValueSetList = std::vector<std::unique_ptr<CDefValues>>;

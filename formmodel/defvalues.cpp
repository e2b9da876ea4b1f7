/*
 * Builds and stores the entries of named value sets. Serialize writes and reads the seven fields
 * in one fixed order, so an entry is read back only by the same sequence. Each factory starts from
 * a common entry stamped with the current time and then fills the one field its kind carries.
 */
#include "formmodel/defvalues.h"

const CRuntimeClass& CDefValues::classRecord() noexcept
{
    // The factory gives the archive an empty entry, which Serialize then fills when loading.
    static const CRuntimeClass record{"CDefValues", 1, [] { return std::unique_ptr<CObject>(new CDefValues); },
                                      &CObject::classRecord(), true};
    return record;
}

void CDefValues::Serialize(CArchive& ar)
{
    // Loading must mirror this order field for field: a field added or moved on one side shifts
    // every later read.
    if (ar.IsStoring()) {
        ar.WriteString(m_setName);
        ar.WriteDate(m_dateTime);
        ar.WriteString(m_text);
        ar.WriteDouble(m_number);
        ar.WriteInt(m_integer);
        ar.WriteInt(m_showValue);
        ar.WriteStringList(m_labels);
    } else {
        m_setName = ar.ReadString();
        m_dateTime = ar.ReadDate();
        m_text = ar.ReadString();
        m_number = ar.ReadDouble();
        m_integer = ar.ReadInt();
        m_showValue = ar.ReadInt();
        m_labels = ar.ReadStringList();
    }
}

namespace {
std::unique_ptr<CDefValues> entry(std::string setName, std::string text, BOOL showValue)
{
    auto e = std::make_unique<CDefValues>();
    e->m_setName = std::move(setName);
    e->m_text = std::move(text);
    e->m_showValue = showValue;
    // Every entry starts stamped with the current time; only DateEntry overwrites it afterwards.
    e->m_dateTime = COleDateTime::Now();
    return e;
}
} // namespace

std::unique_ptr<CDefValues> CDefValues::DateEntry(std::string setName, std::string text, COleDateTime date, BOOL showValue)
{
    auto e = entry(std::move(setName), std::move(text), showValue);
    e->m_dateTime = date;
    return e;
}

std::unique_ptr<CDefValues> CDefValues::TextEntry(std::string setName, std::string text, BOOL showValue)
{
    return entry(std::move(setName), std::move(text), showValue);
}

std::unique_ptr<CDefValues> CDefValues::NumberEntry(std::string setName, std::string text, double number, BOOL showValue)
{
    auto e = entry(std::move(setName), std::move(text), showValue);
    e->m_number = number;
    return e;
}

std::unique_ptr<CDefValues> CDefValues::IntegerEntry(std::string setName, std::string text, LONG integer, BOOL showValue)
{
    auto e = entry(std::move(setName), std::move(text), showValue);
    e->m_integer = integer;
    return e;
}

std::unique_ptr<CDefValues> CDefValues::LabelsEntry(std::string setName, std::vector<std::string> labels, BOOL showValue)
{
    // A labels entry carries no text, only its list.
    auto e = entry(std::move(setName), {}, showValue);
    e->m_labels = std::move(labels);
    return e;
}

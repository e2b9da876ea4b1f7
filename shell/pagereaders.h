// What a run without the window reads pages with, as the window reads them:
// the hand-print engine and the classifiers over their start-up sets, and
// the program folder's dictionaries, each word file loaded when a field first
// names it. The sets are loaded on the first call of Recognisers(), so a run
// that reads no page never loads them. Owns all of it; not copyable or
// movable (the road keeps pointers into it). No GUI.
#pragma once

#include <string_view>

#include "processing/programrecognisers.h"
#include "shell/dictionary.h"

class PageReaders {
public:
    PageReaders() = default;
    PageReaders(const PageReaders&) = delete;
    PageReaders& operator=(const PageReaders&) = delete;

    const processing::Recognisers* Recognisers()
    {
        if (!m_loaded) {
            m_recognisers.LoadStartupSets();
            m_loaded = true;
        }
        return &m_recognisers.Get();
    }
    processing::DictionarySource* Dictionaries() noexcept { return &m_source; }

private:
    processing::ProgramRecognisers m_recognisers;
    bool m_loaded = false;
    CDictionaries m_dictionaries;
    CDictionarySource m_source{[this](std::string_view name) { return m_dictionaries.LoadDictionary(name); }};
};

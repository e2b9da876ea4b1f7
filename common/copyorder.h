// When the open copies of a run of pages are finished: the copies a run's
// pages fill, in the order the pages come, whatever keeps them (the forms of
// Process All Open Images and -batchprocess, or of a scanning run). The
// copies of one form (the same form file title) stay open together, so that
// copies fed fronts first and backs after each get all their pages. They are
// finished always oldest first: a copy that has every page of its form as
// soon as the copies before it are finished or have every page too (so
// copies in paper order, duplex or each reversed keep one or two open); the
// rest when a page of another form comes and at the end of the run
// (FinishAll). A one-page form's copy has every page at once. At most
// kMaxOpenCopies wait at once, as each holds its form's database and pages
// open: a further copy finishes the oldest with the pages it has, which is
// said once for each form through the message service.
//
// Copy is a handle of a copy (compared with ==), Page what the owner keeps of
// each of its pages; finishing a copy is the owner's, through the Rules
// (what finishing saves and closes is copyfinish.h's).
// Nothing here needs a window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace copyorder {

// The most copies that wait for pages at once.
inline constexpr std::size_t kMaxOpenCopies = 32;

// The form file's title, as a page joining a copy is matched: copies of one
// form share it.
std::string FormTitle(const std::string& formPath);

// Whether a copy has every page of its form: a one-page form's always, else
// every page read into the copy, all of them handed to this run (a copy
// whose pages were read before the run waits for the rest of them).
bool HasAllPages(int pageCount, std::size_t pagesHanded, bool everyPageRead);

// Says that copies of the form titled formTitle were finished before all
// their pages came, as too many were open at once; stored: they were saved.
void TellEarlyFinish(const std::string& formTitle, bool stored);

} // namespace copyorder

template <class Copy, class Page>
class CopyOrder {
public:
    struct Rules {
        // The path of the copy's form file: copies of one form share its title.
        std::function<std::string(const Copy&)> formPath;
        std::function<int(const Copy&)> pageCount;
        // Whether every page of its form has been read into the copy.
        std::function<bool(const Copy&)> everyPageRead;
        // Finishes the copy with the pages it has, in the order they came.
        std::function<void(const Copy&, std::vector<Page>)> finish;
        // Whether finished copies are saved (said when some finish early).
        std::function<bool()> stores;
    };

    explicit CopyOrder(Rules rules) : m_rules(std::move(rules)) {}
    CopyOrder(const CopyOrder&) = delete;
    CopyOrder& operator=(const CopyOrder&) = delete;

    // A page of copy came (page: what is kept of it, if anything). Finishes
    // the copies of other forms before it, the oldest past the bound, and
    // then every copy, from the oldest, that has all its pages.
    void PageCame(const Copy& copy, std::optional<Page> page)
    {
        if (!m_open.empty() && Title(m_open.front().copy) != Title(copy))
            FinishAll();
        auto open = std::find_if(m_open.begin(), m_open.end(), [&copy](const Open& o) { return o.copy == copy; });
        if (open == m_open.end()) {
            if (m_open.size() >= copyorder::kMaxOpenCopies) {
                TellOnce(copy);
                FinishOldest();
            }
            open = m_open.insert(m_open.end(), Open{copy, {}, 0});
        }
        ++open->handed;
        if (page)
            open->pages.push_back(std::move(*page));
        while (!m_open.empty() && copyorder::HasAllPages(m_rules.pageCount(m_open.front().copy), m_open.front().handed,
                                                         m_rules.everyPageRead(m_open.front().copy)))
            FinishOldest();
    }

    // Finishes every open copy, oldest first.
    void FinishAll()
    {
        // Taken out first: finishing a copy may reach the owner, which may
        // hand this order further pages.
        std::vector<Open> copies = std::exchange(m_open, {});
        for (Open& open : copies)
            m_rules.finish(open.copy, std::move(open.pages));
    }

    bool Empty() const noexcept { return m_open.empty(); }

private:
    struct Open {
        Copy copy;
        std::vector<Page> pages;
        std::size_t handed;
    };

    std::string Title(const Copy& copy) const { return copyorder::FormTitle(m_rules.formPath(copy)); }

    void FinishOldest()
    {
        Open oldest = std::move(m_open.front());
        m_open.erase(m_open.begin());
        m_rules.finish(oldest.copy, std::move(oldest.pages));
    }

    void TellOnce(const Copy& copy)
    {
        const std::string title = Title(copy);
        if (std::find(m_told.begin(), m_told.end(), title) != m_told.end())
            return;
        m_told.push_back(title);
        copyorder::TellEarlyFinish(title, m_rules.stores && m_rules.stores());
    }

    Rules m_rules;
    // Oldest first; all of one form.
    std::vector<Open> m_open;
    // The forms whose early finishing was said.
    std::vector<std::string> m_told;
};


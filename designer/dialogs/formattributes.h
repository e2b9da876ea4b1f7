// The form-wide settings that Form > Form Attributes edits, read from a form
// and applied to it: storing them rebuilds the registration marks, the title
// texts and the form-ID boxes, and a smaller page count removes the items of
// the removed pages, each grouped one with its whole group (the dialog has
// asked before). No window here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32types.h"

class CFormItem;
class CFormsDoc;

namespace formdialogs {

struct PageSize {
    const char* text;
    int width, height; // form units at 1000 per inch; 0 for Custom Size
    int orientation;   // 1 portrait, 2 landscape
    double shownWidth, shownHeight;
    bool shownInCm;    // the sizes above are centimetres
};
constexpr int kCustomSize = 11;
const std::array<PageSize, 12>& PageSizes() noexcept;
// The table entry of exactly that size, else Custom Size.
int PageSizeIndex(int width, int height) noexcept;

// Lengths in inches.
struct FormAttributes {
    std::string title;
    std::string formId;   // four digits
    bool formIdBorder = false; // the Form ID Border box: the inverse of the form's plain form-ID flag
    int pageSize = 0;
    double width = 8.5, height = 11; // Custom Size
    double left = 0, top = 0, right = 0, bottom = 0;
    int pages = 1;
    LOGFONT valueFont{};
    std::string databaseName, password;
    bool guids = false;
    int borderWidth = 0;
    COLORREF borderColor = 0;
    bool snap = false, showGrid = false;
    double gridSize = 0.01;
    int showEvery = 10;
    bool metric = false;
};

FormAttributes ReadFormAttributes(const CFormsDoc& doc);
// What keeping only the first pages pages of the form deletes: the items whose
// top-left corner lies on a later page, each grouped one with the other
// members of its group, which goes whole wherever its members lie.
struct ItemsOfRemovedPages {
    std::vector<CFormItem*> items;
    int onKeptPages = 0; // of them, the group members on the pages kept
};
ItemsOfRemovedPages ItemsDeletedWithPages(const CFormsDoc& doc, int pages);
// Stores the attributes into the form, in the order the dialog's OK has it.
// A changed database name or password goes to changeDatabase when one is
// given (which stores them in the form), else straight into the form.
void ApplyFormAttributes(
    CFormsDoc& doc, const FormAttributes& a,
    const std::function<void(const std::string& name, const std::string& password)>& changeDatabase = {});

} // namespace formdialogs

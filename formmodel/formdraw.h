// What the drawing of form items reads of the form being drawn, and where it
// finds it: the form document (or the page renderer) hangs a FormDrawContext
// on the device context before it has the items draw themselves.
#pragma once

#include "platform/dc/dc.h"
#include "platform/win32types.h"

// The form's default drop-out colour; a form with any other one uses its
// colour on screen as well.
constexpr COLORREF kDefaultDropoutColor = 0xFFFFCD;
// Cells and guides on screen while the drop-out colour is the default one.
constexpr COLORREF kScreenCellColor = 0xFFFF80;
// Value colours by confidence level 1, 2 and 3.
constexpr COLORREF kConfidenceLowColor = 0x0000B4;
constexpr COLORREF kConfidenceMiddleColor = 0x005AB4;
constexpr COLORREF kConfidenceHighColor = 0x000000;
// Colour of the score line drawn over a wrong answer.
constexpr COLORREF kScoreLineColor = RGB(255, 0, 0);

// The form's value font as new forms have it: Quillet, 2.1 points high.
LOGFONT DefaultValueFont() noexcept;

struct FormDrawContext : CDCAttachment {
    int unitsPerInch = 1000;
    COLORREF dropoutColor = kDefaultDropoutColor;
    BOOL customDropout = FALSE; // dropoutColor differs from the default
    BOOL databaseMode = FALSE;  // values are shown, as in the verification view
    BOOL scoreMode = FALSE;     // answers are scored against expected values
    LOGFONT valueFont = DefaultValueFont();
    LOGFONT formIdFont = DefaultValueFont();
    int scoreErrors = 0;        // drawing adds the points of every wrong answer

    // Sets the drop-out colour and the custom flag that follows from it.
    void SetDropoutColor(COLORREF c) noexcept
    {
        dropoutColor = c;
        customDropout = c != kDefaultDropoutColor;
    }
};

// The context hung on the device context, or, when there is none, the
// settings of a new form (score mode off).
FormDrawContext& FormDrawContextOf(CDC& dc);

// Colour of a value drawn at a confidence level: 1 and 2 low and middle,
// any other level high.
COLORREF ConfidenceColor(int level) noexcept;

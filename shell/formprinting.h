// What a view of the "Form" document type offers for printing blank forms.
// The designer's view provides it; File > Print Forms calls it on the first
// view of the form it opened.
#pragma once

class BlankFormPrinting {
public:
    virtual ~BlankFormPrinting() = default;
    // Asks about several forms per sheet for a one-page form and starts the
    // print preview of the blank form.
    virtual void PreviewFormPrint() = 0;
};

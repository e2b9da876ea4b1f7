// The document types of the program and their views, registered with the
// document manager in the order start-up adds them. Only the types whose
// documents and views exist are registered.
#pragma once

class wxDocManager;
class wxDocument;

// "Form": the form document (.crf files) in the designer view;
// "FormValidation": the form document in its verification view (no file type
// of its own); "FormImage": the older page document in its view (reads .fim
// and .bmp pages; no file type or open-dialog row leads to it); "HtmlReport":
// HTML pages (.html, .htm) in the report view;
// "XFormImage": the page-image document in its view (.fim, .bmp, .jpg, .jpeg,
// .png, .tif, .tiff).
// Registration also installs the designer's item dialogs and the opening of
// a form's database for forms that report links open.
void RegisterDocTemplates(wxDocManager& manager);

// Opens the database of a form just opened as a "FormValidation" document and
// shows its first record; false when the database cannot be opened (the
// caller closes the document).
bool OpenValidationDatabase(wxDocument& doc);

// The document types of the program and their views, registered with the
// document manager in the order start-up adds them. Only the types whose
// documents and views exist are registered.
#pragma once

class wxDocManager;

// "Form": the form document (.crf files) in the designer view;
// "FormValidation": the form document in its verification view (no file type
// of its own); "FormImage": the older page document in its view (.fim and
// .bmp, only when chosen by its filter in File Open); "HtmlReport": HTML pages (.html, .htm) in the report view;
// "XFormImage": the page-image document in its view (.fim, .bmp, .jpg, .jpeg,
// .png, .tif, .tiff).
void RegisterDocTemplates(wxDocManager& manager);

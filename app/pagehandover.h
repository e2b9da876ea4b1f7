// The hand-over of identified pages to their forms in the program's window:
// the main frame's handler of EVT_ORDAVO_PAGE_IDENTIFIED (sent by either
// page-image document, "XFormImage" or "FormImage") attaches the page's
// form (opened or reused in the "FormValidation" document type, with its
// database) and has the page road fill it; File > Process All Open Images
// hands over every open page image.
#pragma once

class CMainFrame;

// Binds the page-identified handler and Process All Open Images on the frame.
void BindPageHandOver(CMainFrame& frame);

// Hands over every open page image, oldest file first.
void ProcessOpenImages();

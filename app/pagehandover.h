// The hand-over of identified pages to their forms in the program's window:
// the main frame's handler of EVT_ORDAVO_PAGE_IDENTIFIED (sent by either
// page-image document, "XFormImage" or "FormImage") attaches the page's
// form (opened or reused in the "FormValidation" document type, with its
// database) and has the page road fill it; File > Process All Open Images
// hands over every open page image and finishes each filled copy (see
// formcopies.h: saved with AutoSaveToDB, written into the scan report,
// closed with AutoCloseForm).
#pragma once

class CMainFrame;
class ScanReport;

// Binds the page-identified handler on the frame.
void BindPageHandOver(CMainFrame& frame);

// Hands over every open page image whose form was identified, oldest file
// first (by the creation time of the page's file; equal times keep the order
// the pages were opened in), and finishes each filled copy as the next page
// belongs to another form, at once for a one-page form, and at the end. The
// records go into report when it is given (not owned). Without the
// "XFormImage" document type: a message, nothing else.
void ProcessOpenImages(ScanReport* report);

// What finishing a filled form copy does, for every road that finishes them
// (the window's Process All Open Images, -batchprocess and the scanning run;
// when a copy finishes is copyorder.h's). A finished copy's record is saved
// always in a batch run, else when AutoSaveToDB is set; its form is then
// closed always in a batch run, else when AutoCloseForm is set and the
// record was saved or was not to be saved: in the window a copy whose save
// failed stays open with its pages, to be saved once its database can be
// written. A plain value; the settings are read only by FromSettings, when
// the caller calls it. Nothing here needs a window.
#pragma once

struct CopyFinish {
    // The unattended run (-batchprocess, -batchscan): every copy is saved and closed.
    bool batch = false;
    // AutoSaveToDB and AutoCloseForm, as read.
    bool autoSave = false;
    bool autoClose = false;

    // With AutoSaveToDB and AutoCloseForm as they are now.
    static CopyFinish FromSettings(bool batch);

    // Whether a finished copy's record is saved.
    bool Stores() const noexcept { return batch || autoSave; }
    // Whether a finished copy is closed, saved telling whether its record
    // was saved.
    bool ClosesAfter(bool saved) const noexcept { return batch || (autoClose && (saved || !autoSave)); }
};

// One-time steps of start-up that tidy the program folder and the settings
// profile. Both read and write the settings profile; neither shows anything.
#pragma once

// Deletes the old calibration forms ("Calibration Card.crf" in the Forms
// folder of the program folder, and in the form folder when that lies inside
// the program folder) once per profile; a form folder elsewhere is the
// user's and keeps its files. Nothing is deleted while the profile cannot
// store that it was done.
void RemoveOldCalibrationForms();

// Derives "Use Engine" of "Scan Control Prefs" from the older engine keys when
// it is absent (a fresh profile gets 1); a present value is never rewritten.
void MigrateEngineMask();

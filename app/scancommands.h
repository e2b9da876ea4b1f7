// The Scan menu in the program's window: Select Scanner chooses the SANE
// source from the list of installed sources (each shown by its product with
// its device name) and stores its product as "Source"; Deselect Scanner
// closes it; Scan New Image runs one scanning run, each page going to a new
// page-image document ("XFormImage", in a window when ShowImage is set),
// which registers and identifies it and hands an identified page to its form
// through the main frame. When a form of the
// form folder has a database password, a run asks once for the batch password,
// which each form database opened during the run tries before asking. The one
// scanner controller is made at its first use (a Scan command, or Select on
// the preferences' scan page), reading GenScanReport, ShowScannerUI and
// Source then, and lives to exit.
#pragma once

class CMainFrame;
class CTwainScanner;
class wxWindow;
struct PreferencesHost;

// Binds the Scan commands on the frame; the controller is made when one of
// them first needs it.
void StartScanner(CMainFrame& frame);
// Deletes the controller (at exit).
void StopScanner();
// The controller once made; null before its first use and after exit.
CTwainScanner* Scanner();
// The scanner parts of the preferences sheet over the same controller:
// selecting the stored source when the sheet opens (what it supports, its
// current resolution and threshold), Select choosing among the installed
// sources (the chosen name, or nothing), the "show the scanner's interface"
// switch, and closing the source at Apply and OK.
void ConnectScannerPreferences(PreferencesHost& host, wxWindow& parent);

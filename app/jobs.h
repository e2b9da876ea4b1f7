// The jobs of the command line: start-up posts each to the main frame, where
// it waits in the event queue until start-up is over; the handlers run the
// job and end the program, with a non-zero exit status when it failed.
#pragma once

#include "shell/commandline.h"

class CFormsApp;
class CMainFrame;

// Posts the job events the options ask for (scan, the batch jobs).
void PostCommandLineJobs(CMainFrame& frame, const CommandOptions& options);

// Binds the handlers of the batch jobs on the main frame; they report their
// exit status to the application.
void BindJobHandlers(CMainFrame& frame, CFormsApp& app);

// The jobs of the command line that run without a display. The windowing
// toolkit cannot start without one, so these jobs never start it: they read
// the program's options, do their work on the models and the devices that
// need no GUI, report through the message service in unattended mode (to
// standard error) and give the program's exit status (0 when the job
// succeeded).
//
// Jobs run here, as a start with a display runs them. A file to open named
// beside them is read as its document would read it (a form, a page image;
// nothing shows it): when it cannot be, the run says why with the message of
// a start with a display and fails before any job. Then:
// - printing the form named with /p or /pt while the run prints to a file
//   (ORDAVO_PRINT_TO_FILE): the blank form into that PDF (a page image is
//   refused: it prints from its window); this ends the run, and the batch
//   jobs below do not run: the run says so and fails when any was named;
// otherwise, in this order:
// - -batchscan: one scanning run (batchscan.h);
// - -batchprocess: the page images of the file list into the forms' databases;
// - -printrecords while the run prints to a file, -exportdata, -importdata
//   (recordjobs.h).
// The two jobs that read pages read them as a start with a display does:
// with the classifiers' start-up sets and the program folder's dictionaries.
#pragma once

#include "shell/commandline.h"

// /p and /pt end the run, with or without a display: the batch jobs named
// beside them are not run. When any was named, says so through the message
// service and returns true; the run then fails.
bool ReportJobsBesidePrint(const CommandOptions& options);

// Whether the options ask for a job that runs here when there is no display.
bool RunsWithoutDisplay(const CommandOptions& options);

// Runs every job asked for that runs here, in order, after the steps of
// start-up that need no window; the program's exit status (the worst of them).
// -printrecords without a file to print into cannot run here: it is refused
// with a message and fails the run, also beside other jobs. /p or /pt without
// a file to print into is refused too, and no batch job runs; a file to open
// that cannot be opened fails the run before any job as well.
int RunWithoutDisplay(const CommandOptions& options);

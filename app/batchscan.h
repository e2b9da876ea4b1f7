// The -batchscan job: one scanning run from the chosen source ("Source" of
// "Scan Control Prefs", a SANE device name) without a window. Every page goes
// down the page road to its form, which is saved to its database and closed;
// with GenScanReport the run writes its scan report; with AutoSaveImage the
// identified pages are saved as .fim files. The run never asks anything: a
// form database password comes from -dbpassword, else ORDAVO_DB_PASSWORD.
//
// The pages are read with the recognisers and dictionaries given, those the
// program reads every page with (not owned; null for the hand-print engine
// alone, or for no dictionaries).
//
// Exit status 0 when pages were scanned and at least one reached its form;
// 1, after a message on standard error, when there was no source, the source
// could not be opened, the transfer was cancelled or failed, a record could
// not be saved, no page came, or no page could be identified.
#pragma once

#include <string>

#include "processing/dictionary.h"
#include "processing/recognisers.h"

// Runs the job on a scanner controller made for it; the exit status.
int RunBatchScan(const std::string& dbPassword, const processing::Recognisers* recognisers,
                 processing::DictionarySource* dictionaries);

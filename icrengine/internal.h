// Internal interface of the recognition engine, for its tests and for the
// trainer tool (link ordavo::icr_internal). Every routine throws
// icr::EngineError on a fault; the exported functions of icr.h turn that into
// an empty result and the text of icrGetLastError.
#pragma once

#include "icrengine/blobs.h"
#include "icrengine/datafiles.h"
#include "icrengine/field.h"
#include "icrengine/network.h"
#include "icrengine/normalise.h"
#include "icrengine/segment.h"
#include "icrengine/support.h"
#include "icrengine/wholeform.h"

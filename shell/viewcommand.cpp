/*
 * Defines the event type that CViewCommandEvent is sent with.
 */
#include "shell/viewcommand.h"

wxDEFINE_EVENT(EVT_ORDAVO_VIEW_COMMAND, CViewCommandEvent);

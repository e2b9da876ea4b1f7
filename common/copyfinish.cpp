/*
 * Builds a CopyFinish from the batch flag and the two settings, any nonzero setting counting as
 * on.
 */
#include "common/copyfinish.h"

#include "common/settings.h"

CopyFinish CopyFinish::FromSettings(bool batch)
{
    return {.batch = batch,
            .autoSave = GetSettingInt(Setting::AutoSaveToDB) != 0,
            .autoClose = GetSettingInt(Setting::AutoCloseForm) != 0};
}

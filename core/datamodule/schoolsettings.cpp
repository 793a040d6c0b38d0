/*
 * Hands out one process-wide settings object, built on first call.
 */
#include "core/datamodule/schoolsettings.h"

TSchoolSettings &SchoolSettings()
{
    static TSchoolSettings settings;
    return settings;
}

#include "masterdata/masterdatahooks.h"

TMasterdataHooks &MasterdataHooks()
{
    static TMasterdataHooks hooks;
    return hooks;
}

/*
 * Turns device resolution into dots per recorded unit.
 */
#include "platform/report/renderedpages.h"

namespace report {

double deviceScale(double dpi)
{
    // 254 dpi gives 254 / 25.4 / 10 = 1 dot per unit.
    return dpi / 25.4 / kUnitsPerMm;
}

} // namespace report

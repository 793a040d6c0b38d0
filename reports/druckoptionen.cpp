#include "reports/druckoptionen.h"

namespace reports {

TDruckOptionen &DruckOptionen()
{
    static TDruckOptionen options;
    return options;
}

} // namespace reports

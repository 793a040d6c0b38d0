// Absences, assignments, partial grades, tick-box phrases and report-template assignment.

#include <cstdlib>

#include "students/dm2.h"

int TDM2::FehlStdAusStunden(int vonStd, int bisStd)
{
    // Lessons 5 to 3 are the same three lessons as 3 to 5.
    return std::abs(bisStd - vonStd) + 1;
}

void TDM2::bindAbsenceHandlers() {}

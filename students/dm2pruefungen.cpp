// The examination rows: texts, the statements of the technical-college rows and the checks of
// the vocational exam subjects.

#include "students/dm2.h"

void TDM2::bindExamHandlers() {}

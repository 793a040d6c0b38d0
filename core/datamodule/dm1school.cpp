// Handlers of the school, section, class, teacher, address and catalogue queries.

#include "core/datamodule/dm1.h"

void TDM1::bindSchoolHandlers() {}

void TDM1::bindHandlers()
{
    bindStudentHandlers();
    bindSchoolHandlers();
}

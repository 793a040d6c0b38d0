// The start module of the report-script functions: the family states (grade texts, placeholder
// table, document-file switch) are made at program start and freed at its end, in reverse.

#include "core/util/startmodules.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript::startmodul {

void familienAnlegen()
{
    FamilienZustaendeAnlegen();
}

void familienFreigeben()
{
    FamilienZustaendeFreigeben();
}

TESSIL_START_MODULE("RAPutil0", familienAnlegen, familienFreigeben);

} // namespace reports::skript::startmodul

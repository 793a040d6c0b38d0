/*
 * Hands out two separate program-wide lists, each built on its first call.
 */
#include "core/school/markierteschueler.h"

#include "core/util/integerlist.h"

TIntegerList &MarkierteSchueler()
{
    static TIntegerList list;
    return list;
}

TIntegerList &TempSchuelerListe()
{
    static TIntegerList list;
    return list;
}

// The grade page's "Stundentafel zuweisen": the group action that assigns a timetable template, run
// for the current student alone with the card's title and term.

#include <QVariantMap>

#include "groups/gruppenaktion.h"
#include "groups/gruppenaktionsart.h"
#include "mainwindow/startprozesse.h"

namespace mainwindow::gruppen {

namespace stundentafelbruecke_detail {

bool stundentafelZuweisen(const QVariantMap &args)
{
    using groups::TGruppenAktionsArt;
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    const qint64 id = args.value(QStringLiteral("Schueler_ID")).toLongLong();
    if (!engine || id <= 0 || !groups::TGruppenAktion::ArtVerfuegbar(TGruppenAktionsArt::gaStundentafelnZuweisen))
        return false;
    engine->Schueler_ID = id;
    engine->AuswahlTitel = args.value(QStringLiteral("Titel")).toString();
    engine->Schuljahresabschnitts_ID = args.value(QStringLiteral("Schuljahresabschnitts_ID")).toInt();
    const bool ok = engine->AuSFuehren(TGruppenAktionsArt::gaStundentafelnZuweisen);
    // the next group action works on the selection again
    engine->Schueler_ID = 0;
    return ok;
}

[[maybe_unused]] const bool g_stundentafelRegistriert = [] {
    StartDialogRegistrieren(QStringLiteral("TGruppenAktion.gaStundentafelnZuweisen"), &stundentafelZuweisen);
    return true;
}();

} // namespace stundentafelbruecke_detail

} // namespace mainwindow::gruppen

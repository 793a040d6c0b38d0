#include "mainwindow/card/pruefungsseiten.h"

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"

namespace mainwindow {

QVariant PruefungsSchuelerFeld(const char *name)
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    const db::Field *f =
        q && q->isActive() && !q->isEmpty() ? q->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

bool PruefungsNotenAenderbar(const TKarteiUmgebung &u)
{
    if (!u.Darf || !EigeneSchuleObj || PruefungsSchuelerFeld("ID").toLongLong() <= 0)
        return false;
    const bool gesperrt = (TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt) ||
                          PruefungsSchuelerFeld("NotenGesperrt").toString() == QLatin1String("+");
    if (gesperrt)
        return false;
    const int klasse = PruefungsSchuelerFeld("Klassen_ID").toInt();
    TBenutzerRechte b;
    b.Angemeldet = true;
    b.IstAdmin = u.IsAdmin && u.IsAdmin();
    for (int r : {22, 23})
        if (u.Darf(r))
            b.Rechte.insert(r);
    if (klasse > 0 && u.IstKlassenlehrer && u.IstKlassenlehrer(klasse))
        b.KlassenlehrerVon.insert(klasse);
    const TLeistungsSchuelerZeile zeile{PruefungsSchuelerFeld("Schuljahresabschnitts_ID").toInt(), klasse};
    return LeistungsdatenAendernErlaubt(b, zeile, EigeneSchuleObj->AktAbschnittID(), klasse);
}

} // namespace mainwindow

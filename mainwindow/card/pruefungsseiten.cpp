#include "mainwindow/card/pruefungsseiten.h"

#include <algorithm>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "ui/datagrid.h"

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

QList<QPair<QString, QString>> PruefungsNotenListe()
{
    QList<QPair<QString, QString>> liste{{QString(), QString()}};
    db::Dataset *katalog = rest::DM_REST ? rest::DM_REST->mtblNoten : nullptr;
    if (!katalog || !katalog->isActive())
        return liste;
    QList<std::pair<int, QString>> ganze;
    for (bool ok = katalog->first(); ok && !katalog->eof(); ok = katalog->next()) {
        const QString krz = katalog->fieldByName(QStringLiteral("kuerzel"))->asString();
        if (!krz.isEmpty() && katalog->fieldByName(QStringLiteral("art"))->asString() == QLatin1String("N"))
            ganze.append({katalog->fieldByName(QStringLiteral("sortierung"))->asInteger(), krz});
    }
    std::stable_sort(ganze.begin(), ganze.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[sortierung, krz] : std::as_const(ganze))
        liste.append({krz, krz});
    return liste;
}

void PruefungsNotenSetzen(DataGrid *grid, std::initializer_list<const char *> felder)
{
    const QList<QPair<QString, QString>> noten = PruefungsNotenListe();
    for (const char *f : felder)
        grid->setValueList(QString::fromLatin1(f), noten);
}

} // namespace mainwindow

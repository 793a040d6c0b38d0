/*
 * Gives the student objects one place to call upwards into windows and other parts of the program.
 * SchuelerHost returns the installed host or a built-in standard one. The default methods pass the
 * call on to functions held in two shared seam structs and mostly do nothing while those are
 * empty. Two defaults act without a seam: the removal of course memberships runs its own DELETE,
 * and the leaver status is asked for in a dialog.
 */
#include "students/schuelerhost.h"

#include <QStringList>
#include <QVariantList>

#include "core/db/connection.h"
#include "students/abschlussstatusdialog.h"

namespace {
TSchuelerHost *g_host = nullptr;
}

TSchuelerHost &SchuelerHost()
{
    static TSchuelerHost standard;
    return g_host ? *g_host : standard;
}

void SetSchuelerHost(TSchuelerHost *host)
{
    // Only the pointer is kept, so a host must be taken out with a null pointer before it is
    // destroyed.
    g_host = host;
}

TGruppenSeam &GruppenSeam()
{
    // Built at the first call, so a part may install its functions at any time, even during static
    // initialisation.
    static TGruppenSeam seam;
    return seam;
}

TStatistikFehlerSeam &StatistikFehlerSeam()
{
    static TStatistikFehlerSeam seam;
    return seam;
}

void TSchuelerHost::statistikFehlerZeigen(db::Query *fehler, const QString &name)
{
    if (StatistikFehlerSeam().zeigen)
        StatistikFehlerSeam().zeigen(fehler, name);
}

void TSchuelerHost::statistikFehlerSchliessen()
{
    if (StatistikFehlerSeam().schliessen)
        StatistikFehlerSeam().schliessen();
}

void TSchuelerHost::gruppenAktionVorbereiten()
{
    if (GruppenSeam().vorbereiten)
        GruppenSeam().vorbereiten();
}

bool TSchuelerHost::kursSchuelerLoeschenMitLeistungsIDs(db::Connection &connection,
                                                        const TIntegerList &leistungsIDs)
{
    // An installed function replaces the DELETE entirely, and its result is returned as it is.
    if (GruppenSeam().kursSchuelerLoeschen)
        return GruppenSeam().kursSchuelerLoeschen(connection, leistungsIDs);
    return KursSchuelerMitLeistungsIDsLoeschen(connection, leistungsIDs);
}

bool KursSchuelerMitLeistungsIDsLoeschen(db::Connection &connection, const TIntegerList &leistungsIDs)
{
    // Without IDs the statement would end up with an empty IN list; having nothing to remove
    // counts as success.
    if (leistungsIDs.Count() == 0)
        return true;
    QStringList marken;
    QVariantList werte;
    for (int i = 0; i < leistungsIDs.Count(); ++i) {
        marken << QStringLiteral("?");
        werte << leistungsIDs[i];
    }
    // The membership of the row's course and of the student whose section holds the row.
    return connection.execute(
        QStringLiteral("DELETE FROM Kurs_Schueler WHERE EXISTS (SELECT 1 FROM SchuelerLeistungsdaten L "
                       "JOIN SchuelerLernabschnittsdaten A ON A.ID=L.Abschnitt_ID WHERE L.ID IN (%1) "
                       "AND L.Kurs_ID=Kurs_Schueler.Kurs_ID AND A.Schueler_ID=Kurs_Schueler.Schueler_ID)")
            .arg(marken.join(QLatin1Char(','))),
        werte);
}

int TSchuelerHost::entlassStatusWaehlen(const QString &caption)
{
    return NeuenStatusErfragen(caption);
}

/*
 * Builds the linked student objects an FHR run works on and prints one report block per student
 * ID. The constructor sets up global helpers, fills two tables from JSON and wires the record
 * objects to each other by plain pointers. FHRBerichten then hands the FHR object to the algorithm
 * and reads the outcome from its public fields. Messages raised by the student objects collect in
 * the environment and are drained into the block of the student being reported. Check ok() before
 * the report, because a failed construction can leave fhr() null.
 */
#include "upperschool/app/fhrbefehl.h"

#include <utility>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerfhr.h"
#include "students/schuelerleistung.h"
#include "students/schuelerlernabschnitt.h"
#include "students/schuelerobjekte.h"
#include "upperschool/fhralgorithmus.h"

namespace upperschool {

// Owns the queries and the student objects. The objects refer to each other by borrowed pointers,
// so the destructor resets them in an explicit order.
struct FHRUmgebung::Daten
{
    std::unique_ptr<db::Query> schulQuery, schuelerQuery;
    std::unique_ptr<TSchueler> schueler;
    std::unique_ptr<TSchuelerLernAbschnitt> abschnitt;
    std::unique_ptr<TSchuelerLeistung> leistung;
    std::unique_ptr<TSchuelerFHR> fhr;
    std::unique_ptr<TSchuelerFHRFaecher> faecher;
};

FHRUmgebung::FHRUmgebung(db::Connection &c, const QByteArray &abiInfos, const QByteArray &optionen)
    : d(std::make_unique<Daten>())
{
    // These helpers are global, not members. The destructor takes them down in the reverse of this
    // order.
    createTransactionHandler()->setConnection(&c);
    createTessilSettings();
    createSJA_Verwalter()->setConnection(&c);
    SchuelerProgrammStart();
    rest::CreateDM_REST();
    // Messages of the student objects go to the report, never to a window.
    util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
        // Answers mrOk at once, so the caller goes on as if the dialog had been confirmed. The
        // lambda captures this, which is why the destructor installs an empty handler.
        m_meldungen << text;
        return util::mrOk;
    });
    QString f;
    // The second list is read only if the first one succeeded, so f belongs to the list that
    // failed. Returning early leaves the members of Daten null, and the destructor then runs on
    // that state.
    if (!rest::TTessilRESTHandler::FillFromJsonArray(*rest::DM_REST->mtblAbiInfos, abiInfos, &f) ||
        !rest::TTessilRESTHandler::FillFromJsonArray(*rest::DM_REST->mtblPruefOrd_Optionen, optionen, &f)) {
        m_fehler = QStringLiteral("Die Listen der Prüfungsordnungen können nicht gelesen werden: %1").arg(f);
        return;
    }
    d->schulQuery = std::make_unique<db::Query>(&c);
    EigeneSchuleObj = new TEigeneSchule(d->schulQuery.get());
    EigeneSchuleObj->Lese_Daten(true);
    createDM2(&c);
    DM2->LernAbschnittSQL(0);
    d->schuelerQuery = std::make_unique<db::Query>(&c);
    d->schuelerQuery->setSql(QStringLiteral("select * from Schueler order by ID"));
    d->schuelerQuery->setUpdateTable(QStringLiteral("Schueler"));
    d->schueler = std::make_unique<TSchueler>(d->schuelerQuery.get());
    d->leistung = std::make_unique<TSchuelerLeistung>(DM2->qrySchuelerLeistungen);
    d->leistung->setTabellenname(QStringLiteral("SchuelerLeistungsdaten"));
    d->leistung->LinkFeld = QStringLiteral("Abschnitt_ID");
    d->abschnitt = std::make_unique<TSchuelerLernAbschnitt>(DM2->qrySchuelerLernabschnitte);
    d->abschnitt->setTabellenname(QStringLiteral("SchuelerLernabschnittsdaten"));
    d->abschnitt->LinkFeld = QStringLiteral("Schueler_ID");
    d->abschnitt->setLeistung(d->leistung.get());
    // Parent leads from a detail object up to its master, while the fields set on schueler lead
    // back down. None of these pointers owns its target.
    d->abschnitt->Parent = d->schueler.get();
    d->leistung->Parent = d->abschnitt.get();
    d->schueler->LernAbschnitt = d->abschnitt.get();
    d->schueler->Leistungen = d->leistung.get();
    d->fhr = std::make_unique<TSchuelerFHR>(DM2->qrySchuelerFHR);
    d->fhr->setTabellenname(QStringLiteral("SchuelerFHR"));
    d->fhr->LinkFeld = QStringLiteral("Schueler_ID");
    d->faecher = std::make_unique<TSchuelerFHRFaecher>(DM2->qrySchuelerFHRFaecher);
    d->faecher->setTabellenname(QStringLiteral("SchuelerFHRFaecher"));
    d->faecher->LinkFeld = QStringLiteral("Schueler_ID");
    d->fhr->Parent = d->schueler.get();
    d->faecher->Parent = d->fhr.get();
    d->fhr->fFHRFaecher = d->faecher.get();
    d->schueler->FHR = d->fhr.get();
    d->schueler->FHRFaecher = d->faecher.get();
    // A failed open makes ok() false even though fhr() is already set at this point.
    if (!d->schuelerQuery->open())
        m_fehler = d->schuelerQuery->lastError();
}

FHRUmgebung::~FHRUmgebung()
{
    // schueler is null when the constructor returned early. Its two FHR pointers are cleared
    // before the objects they point to are deleted.
    if (d->schueler) {
        d->schueler->FHR = nullptr;
        d->schueler->FHRFaecher = nullptr;
    }
    d->faecher.reset();
    d->fhr.reset();
    d->abschnitt.reset();
    d->leistung.reset();
    d->schueler.reset();
    d->schuelerQuery.reset();
    // The objects reset above were built on queries of DM2, so it is freed after them. In the same
    // way schulQuery outlives EigeneSchuleObj.
    freeDM2();
    delete EigeneSchuleObj;
    EigeneSchuleObj = nullptr;
    d->schulQuery.reset();
    util::SetMessageDialogHandler({});
    rest::FreeDM_REST();
    SchuelerProgrammEnde();
    destroySJA_Verwalter();
    destroyTessilSettings();
    destroyTransactionHandler();
}

TSchuelerFHR *FHRUmgebung::fhr() const
{
    return d->fhr.get();
}

QStringList FHRUmgebung::meldungenNehmen()
{
    // Leaves an empty list behind, so a message is handed out once. Messages raised while the
    // environment was built therefore land in the first student's block.
    return std::exchange(m_meldungen, {});
}

bool FHRBerichten(FHRUmgebung &u, db::Connection &c, const QMap<QString, QString> &fachgruppen,
                  const QList<int> &ids, bool schreiben, QTextStream &out)
{
    TFHRAlgorithmus lauf(u.fhr(), false, &c, fachgruppen);
    lauf.setLeistungsDatenHolen(true);
    // Without writing the run stays inside this transaction, which is undone at the end.
    if (!schreiben && !c.begin()) {
        out << QStringLiteral("Datenbankfehler: %1\n").arg(c.lastErrorText());
        return false;
    }
    bool ok = true;
    bool erster = true;
    for (const int id : ids) {
        if (!erster)
            out << '\n';
        erster = false;
        lauf.MeldungenLeeren();
        lauf.AuSFuehren(QString::number(id));
        QStringList halbjahre;
        // Empty slots are left out but k stays visible: texts A and B in slots 3 and 5 print as
        // "3=A 5=B".
        for (int k = 1; k <= 8; ++k)
            if (!lauf.F_A_Fld[size_t(k)].isEmpty())
                halbjahre << QStringLiteral("%1=%2").arg(k).arg(lauf.F_A_Fld[size_t(k)]);
        out << QStringLiteral("Schüler-ID %1\n").arg(id);
        out << QStringLiteral("Halbjahre: %1\n")
                   .arg(halbjahre.isEmpty() ? QStringLiteral("keine") : halbjahre.join(QLatin1Char(' ')));
        // A negative punkte marks a pair without a computed total, while a total of 0 still prints
        // as points.
        for (const TFHRAlgorithmus::TVersuch &v : lauf.Versuche)
            out << QStringLiteral("Paar %1/%2: %3%4\n")
                       .arg(lauf.F_A_Fld[size_t(v.k1)], lauf.F_A_Fld[size_t(v.k2)])
                       .arg(v.punkte < 0 ? QStringLiteral("keine Berechnung")
                                         : QStringLiteral("%1 Punkte").arg(v.punkte))
                       .arg(v.erreicht ? QStringLiteral(", erreicht") : QString());
        if (lauf.FHR_Erreicht)
            out << QStringLiteral("Gewählt: %1/%2 mit %3 Punkten\n")
                       .arg(lauf.F_A_Fld[size_t(lauf.FHR_1)], lauf.F_A_Fld[size_t(lauf.FHR_2)])
                       .arg(lauf.FHR_GesamtPunkte);
        else
            out << QStringLiteral("Gewählt: kein Paar\n");
        out << QStringLiteral("Meldungen:\n");
        for (const QString &m : lauf.slMsg + u.meldungenNehmen()) {
            // Both conditions must hold to turn the result false. Other messages are printed
            // without affecting it, and the loop goes on to the next student either way.
            if (m.startsWith(QLatin1String("Fehler")) && m.contains(QLatin1String("Datenbank")))
                ok = false;
            out << "  " << m << '\n';
        }
    }
    if (!schreiben)
        c.rollback();
    return ok;
}

} // namespace upperschool

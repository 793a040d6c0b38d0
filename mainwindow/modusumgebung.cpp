/*
 * Gathers what the exchange dialogs need from the program's global objects and the school
 * database. The functions keep no state: globals are looked up at the call, and a missing one is
 * an ordinary case that gives an empty list, 0, false or a null pointer. Queries go through
 * Verbindung(), so they follow the connection the TransactionHandler has at that moment. The
 * student list takes two steps, first SchuelerListenAbfrage for statement and values, then
 * SchuelerZeilen to run it.
 */
#include "mainwindow/modusumgebung.h"

#include <QProgressBar>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/tessilimportdialog.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace modusumgebung {

db::Connection *Verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TSQLMitWerten SchuelerListenAbfrage(bool sqliteAnpassen)
{
    if (!AktSchueler || AktSchueler->MyCommandText().isEmpty())
        return {};
    db::Connection *c = Verbindung();
    // The text is adapted only when asked for and when there is a connection of kind SQLite; the
    // bound values go along either way.
    const QString text = sqliteAnpassen && c && c->kind() == db::DriverKind::SQLite
                             ? SchuelerListeSQLiteAnpassen(AktSchueler->MyCommandText())
                             : AktSchueler->MyCommandText();
    return {text, AktSchueler->AbfrageWerte()};
}

QList<QPair<QString, QString>> SchuelerZeilen(const TSQLMitWerten &abfrage)
{
    QList<QPair<QString, QString>> zeilen;
    db::Connection *c = Verbindung();
    db::ResultSet rs;
    if (!c || abfrage.sql.isEmpty() || !c->select(abfrage.sql, rs, abfrage.werte))
        return zeilen;
    const int name = rs.indexOf(QStringLiteral("Name")), vorname = rs.indexOf(QStringLiteral("Vorname")),
              klasse = rs.indexOf(QStringLiteral("Klasse"));
    // value() returns an empty QVariant for an index outside the row, so a missing column leaves
    // its part blank: "Meier, " without a Vorname.
    for (const QVariantList &r : rs.rows)
        zeilen.append({r.value(name).toString() + QStringLiteral(", ") + r.value(vorname).toString(),
                       r.value(klasse).toString()});
    return zeilen;
}

QList<QPair<int, QString>> Abschnitte(bool neuesteZuerst)
{
    QList<QPair<int, QString>> l;
    db::ResultSet rs;
    db::Connection *c = Verbindung();
    const QString sql = neuesteZuerst ? QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte "
                                                       "order by Jahr desc, Abschnitt desc, ID desc")
                                      : QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte "
                                                       "order by Jahr, Abschnitt, ID");
    // at() relies on the column order that both statements share: ID, Jahr, Abschnitt.
    if (c && c->select(sql, rs))
        for (const QVariantList &r : rs.rows)
            l.append({r.at(0).toInt(), ui::SchuljahrAlsText(r.at(1).toInt(), r.at(2).toInt())});
    return l;
}

int SchulnrDerDatenbank()
{
    db::Connection *c = Verbindung();
    return c ? c->scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt() : 0;
}

bool Darf(int recht)
{
    return MtnUser && MtnUser->Darf(recht);
}

QProgressBar *Fortschrittsbalken(QWidget *fenster)
{
    return fenster ? fenster->findChild<QProgressBar *>(QStringLiteral("MainProgressBar")) : nullptr;
}

TImportDialogUmgebung ImportUmgebung()
{
    TImportDialogUmgebung u;
    // Stricter than Darf() above: the user must also be signed in.
    u.darf = [](int recht) { return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(recht); };
    // A number above 0 in the settings wins; otherwise the database is asked, which can still give
    // 0.
    u.schulnr = [] {
        if (TessilSettings && TessilSettings->Schulnr() > 0)
            return TessilSettings->Schulnr();
        return SchulnrDerDatenbank();
    };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.teamTeaching = [] { return TessilSettings && TessilSettings->FSchulOptionen.TeamTeaching; };
    u.dbFormat = [] { return TessilSettings ? TessilSettings->FDBFormat : QString(); };
    return u;
}

} // namespace modusumgebung

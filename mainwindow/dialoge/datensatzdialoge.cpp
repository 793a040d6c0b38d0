// The record dialogs of the student card and the main window, registered under their class
// names: the resubmission list, re-examinations, the prognosis what-if, the admission chooser,
// the sibling search and the sibling status chooser.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/startprozesse.h"
#include "selection/aufnahmejahr.h"
#include "selection/geschwister.h"
#include "selection/nachpruefungen.h"
#include "selection/prognoseplanspiel.h"
#include "selection/wiedervorlage.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Fetched anew at each use; null as long as there is no data module, which the callers check.
db::Connection *ddVerbindung()
{
    return DM1 ? DM1->connection() : nullptr;
}

// The caller passes a pointer to its own map under "Ergebnis", and the dialogs write their results
// into it. A missing entry or one of another type gives null, and the result is then simply not
// handed back.
QVariantMap *ddErgebnis(const QVariantMap &args)
{
    return args.value(QStringLiteral("Ergebnis")).value<QVariantMap *>();
}

// A missing or non-positive ID falls back to the current student, and to 0 if there is none, which
// callers reject as invalid.
qint64 ddSchueler(const QVariantMap &args)
{
    const qint64 id = args.value(QStringLiteral("Schueler_ID")).toLongLong();
    return id > 0 ? id : (AktSchueler ? AktSchueler->ID : 0);
}

// The main window's width keeper: the main window is the top-level window that hosts the modes.
TGridColWidthHandler *ddBreiten()
{
    // A host without a width keeper does not end the search; the next top-level window is tried.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *host = dynamic_cast<TModusFensterHost *>(w))
            if (TGridColWidthHandler *breiten = host->Breitenhalter())
                return breiten;
    return nullptr;
}

// The filter of the resubmission list stays on for the run once switched on.
bool g_wiedervorlageFilterAn = false;

bool wiedervorlageZeigen(const QVariantMap &)
{
    rest::TDM_REST *dm = rest::DM_REST;
    rest::TTessilRESTHandler *server = rest::RESTHandler;
    if (!dm || !server || !dm->mtblWiedervorlage)
        return false;
    // The REST data module gets the current connection before its table is used; without one it
    // keeps what it had.
    if (db::Connection *c = ddVerbindung())
        dm->SetConnection(c);
    // Days used when there are no settings or an option is not positive: an ErledigtTage of 0
    // gives 7, one of 10 stays 10.
    int erledigt = 7, ueberfaellig = 14;
    if (TessilSettings) {
        const TWiedervorlageOptionen &o = TessilSettings->FWiedervorlageOptionen;
        erledigt = o.ErledigtTage > 0 ? o.ErledigtTage : 7;
        ueberfaellig = o.UeberfaelligTage > 0 ? o.UeberfaelligTage : 14;
    }
    TWiedervorlageListe liste(*dm->mtblWiedervorlage, *server);
    liste.Namen = ddVerbindung();
    TFrm_Wiedervorlage dlg(liste, erledigt, ueberfaellig, g_wiedervorlageFilterAn, QApplication::activeWindow());
    // Looks up the connection at each call instead of capturing it, and answers an empty name if
    // there is none.
    dlg.BenutzerName = [](qint64 id) -> QString {
        db::Connection *c = ddVerbindung();
        if (!c)
            return QString();
        return c->scalar(QStringLiteral("SELECT Anzeigename FROM V_BenutzerDetails WHERE ID=?"), {id}).toString();
    };
    dlg.AllgemeinenEintragAnlegen = [] {
        mainwindow::StartDialogAufrufen(QStringLiteral("TFrm_EintragWiedervorlage"), {{QStringLiteral("Typ"), 0}});
    };
    dlg.Breiten = ddBreiten();
    dlg.Oeffnen();
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    const bool ok = ui::execModal(&dlg) == QDialog::Accepted;
    // Read after the dialog closes whatever the outcome, so the filter state is remembered after a
    // cancel too.
    g_wiedervorlageFilterAn = dlg.FilterAn();
    return ok;
}

// Grades of the section may be changed: the group rule for the student's section and class, and
// no lock on grade entry.
bool ddNotenAenderbar(db::Connection &c, qint64 abschnittId)
{
    // A failed query or an unknown section forbids the change. The left join keeps a section
    // without a class; its NotenGesperrt is then null, so no class lock applies and the user's
    // rights decide.
    db::ResultSet rs;
    // the lock is the class's (the student list shows it by class)
    if (!c.select(QStringLiteral("SELECT A.Schuljahresabschnitts_ID, A.Klassen_ID, K.NotenGesperrt FROM "
                                 "SchuelerLernabschnittsdaten A LEFT JOIN Klassen K ON K.ID=A.Klassen_ID "
                                 "WHERE A.ID=?"),
                  rs, {abschnittId}) ||
        rs.rows.isEmpty())
        return false;
    const QVariantList &r = rs.rows.first();
    // The school-wide lock and the class lock, marked "+", both come before the rights, so no
    // right can override them.
    if (TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt)
        return false;
    if (r.value(2).toString() == QLatin1String("+"))
        return false;
    // Columns 0 and 1 of the query are the term and the class; a null class becomes 0.
    const TLeistungsSchuelerZeile zeile{r.value(0).toInt(), r.value(1).toInt()};
    const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    return LeistungsdatenAendernErlaubt(BenutzerRechteVon(MtnUser), zeile, akt, zeile.Klassen_ID);
}

bool nachpruefungenZeigen(const QVariantMap &args)
{
    db::Connection *c = ddVerbindung();
    const qint64 abschnitt = args.value(QStringLiteral("Abschnitt_ID")).toLongLong();
    if (!c || !SJA_Verwalter || abschnitt <= 0)
        return false;
    TNachpruefungen daten(*c, *SJA_Verwalter);
    QString fehler;
    // Loading comes first because the student ID used for the name below belongs to the loaded
    // section. A failure is reported and no dialog opens.
    if (!daten.Laden(abschnitt, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    // Without a school object the form counts as sfGY, so the boxes for vocational schools stay
    // off.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    daten.BerufsbildendeBoxen = sf == sfBK || sf == sfSB;
    daten.AktAbschnittID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    daten.SchulformKrz = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
    // Passed as a function so that locks and rights are checked against the database at each call,
    // not once when the dialog opens.
    daten.DarfNotenAendern = [c, abschnitt] { return ddNotenAenderbar(*c, abschnitt); };
    QString name = args.value(QStringLiteral("VorNachname")).toString();
    // The name is queried only if the caller gave none, and it stays empty if the query finds
    // nothing.
    if (name.isEmpty())
    {
        db::ResultSet rs;
        if (c->select(QStringLiteral("SELECT Vorname, Name FROM Schueler WHERE ID=?"), rs, {daten.SchuelerID()}) &&
            !rs.rows.isEmpty())
            name = rs.rows.first().value(0).toString() + QLatin1Char(' ') + rs.rows.first().value(1).toString();
    }
    // A missing or non-positive setting gives 16 rows.
    const int dropDown = TessilSettings && TessilSettings->FDropDownAnzahl > 0 ? TessilSettings->FDropDownAnzahl : 16;
    TFrm_Nachpruefungen dlg(daten, name, dropDown, QApplication::activeWindow());
    return ui::execModal(&dlg) == QDialog::Accepted;
}

bool prognoseZeigen(const QVariantMap &args)
{
    db::Connection *c = ddVerbindung();
    const qint64 schueler = ddSchueler(args);
    const qint64 abschnitt = args.value(QStringLiteral("Abschnitt_ID")).toLongLong();
    // Checked before the connection and the student because a missing section is reported to the
    // user, while the other two end quietly.
    if (abschnitt <= 0) {
        ui::MessageDialog(QStringLiteral("Für den Schüler ist kein Lernabschnitt ausgewählt"), ui::mtError, ui::mbOK);
        return false;
    }
    if (!c || schueler <= 0)
        return false;
    TPrognosePlanspiel p;
    // Finds the colour of a subject group by its key; the first match wins. A missing or closed
    // table, a missing column or an unknown key gives 0.
    p.FachFarbe = [](const QString &schluessel) {
        db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
        if (!t || !t->isActive())
            return 0;
        const int k = t->fieldIndex(QStringLiteral("schluessel"));
        const int f = t->fieldIndex(QStringLiteral("fg_farbe"));
        // The column checks sit in the loop condition, so with a missing column the body never
        // runs and no negative index reaches rowValue.
        for (int r = 0; k >= 0 && f >= 0 && r < t->recordCount(); ++r)
            if (t->rowValue(r, k).toString() == schluessel)
                return t->rowValue(r, f).toInt();
        return 0;
    };
    if (!p.Laden(*c, schueler, abschnitt)) {
        ui::MessageDialog(p.Meldung, ui::mtError, ui::mbOK);
        return false;
    }
    TFrmPrognosePlanspiel dlg(p, QApplication::activeWindow());
    return ui::execModal(&dlg) == QDialog::Accepted;
}

bool aufnahmejahrWaehlen(const QVariantMap &args)
{
    db::Connection *c = ddVerbindung();
    // The lambda for the term text below dereferences EigeneSchuleObj without a check of its own
    // and relies on this one.
    if (!c || !SJA_Verwalter || !EigeneSchuleObj)
        return false;
    TAufnahmejahrRegeln regeln(*c, *SJA_Verwalter);
    regeln.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
    // Splits the current term ID into year and section, written into the last two arguments, so
    // AktAbschnittID must be set first.
    SJA_Verwalter->JahrUndAbschnittAusSJA_ID(regeln.AktAbschnittID, regeln.AktJahr, regeln.AktAbschnitt);
    regeln.SF = EigeneSchuleObj->SF();
    regeln.AbschnittText = [](int j, int a) { return EigeneSchuleObj->SchuljahrAbschnittText(j, a); };
    TFrm_Aufnahmejahr dlg(regeln, QApplication::activeWindow());
    dlg.KlassenNeuGelesen = [] {
        if (!DM1)
            return;
        // The casts give both queries the one type that the braced list needs. Only a query that
        // is already open is closed and reopened, which reads the classes again; a closed one
        // stays closed.
        for (db::Query *q : {static_cast<db::Query *>(DM1->qryKlassen), static_cast<db::Query *>(DM1->qryAlleKlassen)})
            if (q && q->isActive()) {
                q->close();
                q->open();
            }
    };
    // Presets come from the caller; a missing key arrives as 0 or an empty string.
    dlg.setAufnahmeArt(args.value(QStringLiteral("Aufnahmeart")).toInt());
    dlg.setAufnahmeJahrgangID(args.value(QStringLiteral("Jahrgang_ID")).toInt());
    dlg.setAufnahmeKlasseID(args.value(QStringLiteral("Klasse_ID")).toInt());
    dlg.setAufnahmeGliederung(args.value(QStringLiteral("Gliederung")).toString());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // Results are written only after acceptance, so a cancelled dialog leaves the caller's map as
    // it was. The result is true even if the caller passed no map.
    if (QVariantMap *e = ddErgebnis(args)) {
        e->insert(QStringLiteral("Aufnahmeart"), dlg.AufnahmeArt());
        e->insert(QStringLiteral("Merken"), dlg.AuswahlBeibehalten());
        e->insert(QStringLiteral("Jahrgang_ID"), dlg.AufnahmeJahrgangID());
        e->insert(QStringLiteral("ASDJahrgang"), dlg.AufnahmeJahrgangASD());
        e->insert(QStringLiteral("Klasse_ID"), dlg.AufnahmeKlasseID());
        e->insert(QStringLiteral("Gliederung"), dlg.AufnahmeGliederung());
    }
    return true;
}

bool geschwisterSuchen(const QVariantMap &args)
{
    db::Connection *c = ddVerbindung();
    const qint64 id = ddSchueler(args);
    TGeschwisterVorlage v;
    // The order matters: the template is read last, because that step dereferences the connection
    // and needs a valid student ID.
    if (!c || id <= 0 || !GeschwisterVorlageLesen(*c, id, v))
        return false;
    TFrm_GeschwisterSuchen dlg(*c, v, rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr,
                               QApplication::activeWindow());
    return ui::execModal(&dlg) == QDialog::Accepted;
}

bool geschwisterStatus(const QVariantMap &args)
{
    // Without the REST data module the entries are built from a null table pointer, and the dialog
    // opens all the same.
    TFrm_GeschwisterStatus dlg(StatusEintraege(rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr),
                               QApplication::activeWindow());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    if (QVariantMap *e = ddErgebnis(args))
        e->insert(QStringLiteral("GeschwisterStatus"), dlg.GeschwisterStatus());
    return true;
}

// Registers the dialogs under the names by which callers ask for them. The functions read
// connection, school and user only when called, so registering during static initialisation needs
// no session.
[[maybe_unused]] const bool g_datensatzdialoge = [] {
    using mainwindow::StartDialogRegistrieren;
    StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgWiedervorlage), wiedervorlageZeigen);
    StartDialogRegistrieren(QStringLiteral("TFrm_Nachpruefungen"), nachpruefungenZeigen);
    StartDialogRegistrieren(QStringLiteral("TFrmPrognosePlanspiel"), prognoseZeigen);
    StartDialogRegistrieren(QString::fromLatin1(DlgAufnahmejahr), aufnahmejahrWaehlen);
    StartDialogRegistrieren(QStringLiteral("TFrm_GeschwisterSuchen"), geschwisterSuchen);
    StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgGeschwisterStatus), geschwisterStatus);
    return true;
}();

} // namespace

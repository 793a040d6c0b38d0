/*
 * Runs the group processes on the students of the current list: a table gives each kind its
 * effect, and AuSFuehren dispatches on that effect to an operation, a modal dialog, an embedded
 * panel or a dialog of the main window. oeffneAuswahl runs the list's SQL again with fixed columns
 * and fills m_zeilen; ListeFuellen derives fSchuelerListe from it, and the tests of rights and the
 * operations work on both. An embedded dialog is shown by AuSFuehren and confirmed later by
 * AktionAuSFuehren. While a TGruppenLauf is running, both entry points refuse to start.
 * PrepareProcesses gathers the properties of the whole list that the Ist... tests and the ribbon
 * read.
 */
#include "groups/gruppenaktion.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMetaObject>
#include <QProgressBar>
#include <QSplitter>
#include <QWidget>

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/markierteschueler.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppeninhalt.h"
#include "groups/laufwartefenster.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/faecherpruefungen.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/abschnittwaehlendialog.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

// Null until GruppenAktionErzeugen has run and again after GruppenAktionFreigeben, so code reached
// through a hook has to test it.
TGruppenAktion *GruppenAktion = nullptr;

namespace {

using A = TGruppenAktionsArt;
using W = TArtWirkung;

// The columns come from three tables, so the list's SQL must join Schueler,
// SchuelerLernabschnittsdaten and Klassen under these names. oeffneAuswahl looks its fields up by
// column name, so the order here is free, but two columns must not share a name.
const char *const kSpalten =
    "Schueler.ID,Schueler.Name,Schueler.Vorname,Schueler.Geloescht,Schueler.Status,"
    "Schueler.Schuljahresabschnitts_ID,Schueler.Einschulungsjahr,Schueler.EPJahre,"
    "SchuelerLernabschnittsdaten.Jahrgang_ID,SchuelerLernabschnittsdaten.ASDSchulgliederung,"
    "SchuelerLernabschnittsdaten.Klassenart,SchuelerLernabschnittsdaten.OrgFormKrz,"
    "SchuelerLernabschnittsdaten.PruefOrdnung,SchuelerLernabschnittsdaten.Fachklasse_ID,"
    "SchuelerLernabschnittsdaten.Schulbesuchsjahre,SchuelerLernabschnittsdaten.Klassen_ID,Klassen.Klasse";

// Kinds whose embedded dialog "Prozess ausführen" confirms.
bool durchProzessBestaetigt(A art)
{
    // The list is narrower than the embedded rows of ArtTabelle: gaEinzelKursZuweisen and
    // gaDokumentenverwaltungAufraeumen are embedded as well, yet AktionAuSFuehren returns for them
    // without calling a confirmation.
    switch (art) {
    case A::gaIndivIDualDatenAEndern:
    case A::gaVermerkeMerkmaleLoeschen:
    case A::gaAusweisnummernGenerieren:
    case A::gaSprachenfolgeZuweisen:
    case A::gaBetriebAdresseZuweisen:
    case A::gaKAoADatenEingeben:
    case A::gaFaechernDetailsAEndern:
    case A::gaEinzelneFaecherLoeschen:
    case A::gaFaecherAusAbschnittHolen:
    case A::gaEinzelneFaecherHinzufuegen:
    case A::gaTeilleistungsArtenIndivZuw:
        return true;
    default:
        return false;
    }
}

// Rights that the kinds of administrator-only and deleting buttons need where they run:
// -1 the administrator, n > 0 right n, 0 none beyond the operation's own per-student test.
int benoetigtesRecht(A art)
{
    // AuSFuehren evaluates the number before it looks at the effect, so a missing right stops the
    // kind before a question or dialog appears. A new kind falls into the default and gets no test
    // here.
    switch (art) {
    case A::gaNotenLoeschen:
    case A::gaFaecherInAbschnittLoeschen:
    case A::gaAbschnittsDatenLoeschen:
    case A::gaDokumentenverwaltungAufraeumen:
        return -1;
    case A::gaSchuelerDatenSaetzeLoeschen:
        return 13;
    default:
        return 0;
    }
}

// A column that the query does not deliver arrives as a null pointer and reads as an empty text,
// the same as an empty value.
QString text(const db::Field *f)
{
    return f ? f->asString() : QString();
}

void showHandler(QWidget *w, const char *name)
{
    // The handler is looked up first because not every dialog has one, and invokeMethod would
    // print a warning for an unknown name. The name "FormShow" becomes the signature "FormShow()",
    // so the method must take no parameters and be known to the meta object as a slot or
    // invokable.
    if (w && w->metaObject()->indexOfMethod(
                 QMetaObject::normalizedSignature((QByteArray(name) + "()").constData())) >= 0)
        QMetaObject::invokeMethod(w, name);
}

} // namespace

// Built on the first call and kept for the program's life, so references to its rows, as ArtZeile
// returns them, stay valid.
const std::array<TArtZeile, GruppenAktionsArtAnzahl> &ArtTabelle()
{
    // A row holds the kind, its effect, the dialog class, the panel to embed and the step before
    // the start. ArtZeile finds a row by the number of the enum value, not by its first entry, so
    // the rows must stand in the order of TGruppenAktionsArt; a row in the wrong place would give
    // a kind the effect of its neighbour.
    static const std::array<TArtZeile, GruppenAktionsArtAnzahl> tabelle{{
        {A::gaNone, W::Nichts},
        {A::gaUnknown, W::Gruppenfenster},
        {A::gaStdTafelPruefen, W::Modal, "TFrm_StundentafelWaehlen"},
        {A::gaStdTafelPruefenPrepare, W::Nichts},
        {A::gaKurs, W::Nichts},
        {A::gaAbschnittNeu, W::Modal, "TFrm_AbschnittNeuIndiv"},
        {A::gaAbschnittNeuAuto, W::Nichts},
        {A::gaNotenPruefen, W::Operation, "TFrm_FaecherOhneNotenOptionen", nullptr, TArtVorlauf::Optionen},
        {A::gaLehrkraftPruefen, W::Operation},
        {A::gaFaecherAEndern, W::Nichts},
        {A::gaFaecherLoeschen, W::Nichts},
        {A::gaAbschnittAEndern, W::Modal, "TFrm_GruppenAbschnittAEndern"},
        {A::gaZuweisung, W::Modal, "TFrm_GruppenZuweisung"},
        {A::gaVersetzungsBerechnung, W::Operation},
        {A::gaZeugnisBem, W::Operation},
        {A::gaFaechergruppenAEndern, W::Operation, "TFrm_FaecherKlassen"},
        {A::gaEpochenUnterrichtAnpassen, W::Operation},
        {A::gaNotenLoeschen, W::Operation},
        {A::gaTeilleistungsArtenAusVorlage, W::Operation},
        {A::gaMigrationshintergrund, W::Operation},
        {A::gaIndivIDualDatenAEndern, W::Eingebettet, "TFrm_GruppenAendern", "Kartei"},
        {A::gaWiedervorlage, W::Hauptdialog, "TFrm_EintragWiedervorlage"},
        {A::gaAbschlussDatumNeueBerechnen, W::Operation},
        {A::gaSchulbesuchsJahreNeuBerechnen, W::Operation},
        {A::gaSchuelerDatenSaetzeLoeschen, W::Operation, nullptr, nullptr, TArtVorlauf::LoeschFrage},
        {A::gaInABGangslisteSetzen, W::Operation},
        {A::gaVermerkeMerkmaleLoeschen, W::Eingebettet, "TFrm_VermerkeMerkmaleLoeschen"},
        {A::gaAusweisnummernGenerieren, W::Eingebettet, "TFrm_AusweisNummern"},
        {A::gaAufnahmeBestaetigungSetzen, W::Nichts},
        {A::gaSprachenfolgeAusLeistungsDaten, W::Operation, "SprachenfolgeFragen", nullptr,
         TArtVorlauf::Optionen},
        {A::gaSprachenfolgeZuweisen, W::Eingebettet, "TFrm_GruppenSprachenfolgen"},
        {A::gaFotosLoeschen, W::Operation},
        {A::gaSprachReferenzniveausErmitTeln, W::Operation},
        {A::gaFachhochschulreifePruefen, W::Operation},
        {A::gaBetriebAdresseZuweisen, W::Eingebettet, "TFrm_GruppenBetrieb"},
        {A::gaGrundschulDatenLoeschen, W::Operation},
        {A::gaDokumentenverwaltungAufraeumen, W::Eingebettet, "TFrm_DokVerwLeeren"},
        {A::gaKAoADatenEingeben, W::Eingebettet, "TFrm_KAoAMerkmaleEingeben"},
        {A::gaStundentafelnZuweisen, W::Modal, "TFrm_StundentafelWaehlen"},
        {A::gaFaechernDetailsAEndern, W::Eingebettet, "TFrm_FaecherAendern"},
        {A::gaEinzelneFaecherLoeschen, W::Eingebettet, "TFrm_FaecherLoeschen"},
        {A::gaFaecherAusAbschnittHolen, W::Eingebettet, "TFrm_GruppenFaecherHolen"},
        {A::gaFaecherInAbschnittLoeschen, W::Operation},
        {A::gaEinzelneFaecherHinzufuegen, W::Eingebettet, "TFrm_EinzelFachNachtragen"},
        {A::gaEinzelKursZuweisen, W::Eingebettet, "TFrm_GruppenKurse"},
        {A::gaKurseZuweisen, W::Modal, "TFrm_KurseZuweisenTab"},
        {A::gaAbschnittsDatenLoeschen, W::Operation, nullptr, nullptr, TArtVorlauf::AbschnittUndFrage},
        {A::gaGewichtungAktualisieren, W::Operation},
        {A::gaDoppelteFaecherLoeschen, W::Operation},
        {A::gaFaecherInLeistDatenSortieren, W::Operation},
        {A::gaTeilleistungsArtenIndivZuw, W::Eingebettet, "TFrm_TeilleistungsartenIndiv"},
        {A::gaTeilleistungsArtenGlobalZuw, W::Modal, "TFrmSelectFromCheckListbox"},
        {A::gaTeilleistungenLoeschen, W::Operation},
        {A::gaTeilleistungenNotenVorbereitet, W::Modal, "TFrm_GruppenTeilleistungen"},
        {A::gaTeilleistungenNeueAnlegen, W::Modal, "TFrm_GruppenTeilleistungen"},
        {A::gaAnkreuzKompetenzenEintragen, W::Operation},
        {A::gaAnkreuzKompetenzenLoeschen, W::Operation},
        {A::gaAnkreuzKompetenzenAktualisieren, W::Operation},
        {A::gaEinwilligungLernplattform, W::Hauptdialog, "TFrm_GruppenLernplattform"},
        {A::gaThemaProjektkurs, W::Operation},
    }};
    return tabelle;
}

const TArtZeile &ArtZeile(TGruppenAktionsArt art)
{
    // A value outside the enum, for instance -1 from a cast, gets row 0, which is gaNone with the
    // effect Nichts, so that AuSFuehren does nothing instead of reading past the table.
    const int i = int(art);
    return ArtTabelle().at(i >= 0 && i < GruppenAktionsArtAnzahl ? i : 0);
}

const QStringList &FreigabeReihenfolge()
{
    // FreeObjects closes the dialogs in this order and goes by these class names alone. An
    // embedded dialog that has to disappear when another action starts needs an entry here.
    static const QStringList reihenfolge{
        QStringLiteral("TFrm_GruppenAendern"),        QStringLiteral("TFrm_EintragWiedervorlage"),
        QStringLiteral("TFrm_GruppenSprachenfolgen"), QStringLiteral("TFrm_VermerkeMerkmaleLoeschen"),
        QStringLiteral("TFrm_GruppenBetrieb"),        QStringLiteral("TFrm_KAoAMerkmaleEingeben"),
        QStringLiteral("TFrm_FaecherKlassen"),        QStringLiteral("TFrm_FaecherAendern"),
        QStringLiteral("TFrm_FaecherLoeschen"),       QStringLiteral("TFrm_EinzelFachNachtragen"),
        QStringLiteral("TFrm_GruppenFaecherHolen"),   QStringLiteral("TFrm_TeilleistungsartenIndiv"),
        QStringLiteral("TFrm_GruppenTeilleistungen")};
    return reihenfolge;
}

QString AuswahlAbfrageText(const QString &listenText)
{
    // Turns "select K.Foo, Schueler.*, K.Bar from Schueler ..." into "select
    // Schueler.ID,Schueler.Name,... from Schueler ...", so joins, filter and sorting of the list
    // stay as they are. The search for "Schueler.*" is case-sensitive; without it the result is
    // empty and oeffneAuswahl reports failure.
    const int stern = int(listenText.indexOf(QLatin1String("Schueler.*")));
    if (stern < 0)
        return QString();
    // The whole select list goes: the list's own columns before and after "Schueler.*" would
    // repeat names of the engine's columns.
    const int select = int(listenText.lastIndexOf(QLatin1String("select"), stern, Qt::CaseInsensitive));
    // The search starts behind "Schueler.*", so a " from " in an earlier subquery does not count.
    // The word needs a blank on both sides to be found.
    const int from = int(listenText.indexOf(QLatin1String(" from "), stern, Qt::CaseInsensitive));
    // Fallback when the bounds of the select list are not found: only the ten characters of
    // "Schueler.*" are exchanged and the list's other columns remain.
    if (select < 0 || from < 0)
        return QString(listenText).replace(stern, 10, QString::fromLatin1(kSpalten));
    // select + 6 keeps the word "select" itself, and the rest begins with the blank before "from",
    // so no further separator is needed there.
    return listenText.left(select + 6) + QLatin1Char(' ') + QString::fromLatin1(kSpalten) +
           listenText.mid(from);
}

// ---------------------------------------------------------------- the engine

TGruppenAktion::TGruppenAktion() : m_markiert(::MarkierteSchueler()), m_temp(::TempSchuelerListe())
{
    // The two lists belong together by position: $FSP1$ stands beside Foerderschwerpunkt_ID and
    // $FSP2$ beside Foerderschwerpunkt2_ID. An entry added to one needs its partner at the same
    // place in the other.
    FSpezialPlatzhalter << QStringLiteral("$FSP1$") << QStringLiteral("$FSP2$");
    FSpezialPlatzhalterFelder << QStringLiteral("Foerderschwerpunkt_ID")
                              << QStringLiteral("Foerderschwerpunkt2_ID");
}

TGruppenAktion::~TGruppenAktion()
{
    // The dialogs go first. A panel that was moved into the group window is no longer a child of
    // its dialog and goes with the window instead.
    m_dialoge.clear();
    // The group window lives as long as the engine; a host that took it as its child frees it.
    if (m_fenster && !m_fenster->parent())
        delete m_fenster.data();
}

TSchulRahmen TGruppenAktion::Rahmen() const
{
    // A function set in schulRahmen replaces the global school objects completely; none of the
    // values below are mixed in.
    if (schulRahmen)
        return schulRahmen();
    TSchulRahmen r;
    // Without a school the frame keeps the defaults of TSchulRahmen.
    if (EigeneSchuleObj) {
        r.sf = EigeneSchuleObj->SF();
        r.aktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        r.aktSchuljahr = EigeneSchuleObj->AktSchuljahr();
        r.aktAbschnitt = EigeneSchuleObj->AktAbschnitt();
        r.anzahlAbschnitte = EigeneSchuleObj->AnzahlAbschnitte();
        r.anzJgsJahr = EigeneSchuleObj->AnzJGS_Jahr();
    }
    // JahrgangObj is tested when the function is called, not when it is made, so a frame that
    // outlives the catalogue object answers false instead of using a dead pointer, provided the
    // global is reset.
    r.kaoaJahrgang = [](const QString &jg) { return JahrgangObj && JahrgangObj->GueltigerKAoAJahrgang(jg); };
    return r;
}

TBenutzerRechte TGruppenAktion::Rechte() const
{
    // The rights are built anew on each call and not kept, so a change of MtnUser takes effect
    // with the next test.
    if (benutzerRechte)
        return benutzerRechte();
    // The numbers include 12, which StammdatenAendernErlaubt tests, and 13, which benoetigtesRecht
    // demands for deleting students. A new number tested through Darf belongs in this list too.
    return BenutzerRechteVon(MtnUser, {12, 13, 15, 21, 22, 23, 31});
}

db::Connection *TGruppenAktion::Verbindung() const
{
    // The student list's connection as it is now: a query of an earlier session may name one
    // that is gone.
    if (listenQuelle)
        return listenQuelle().connection;
    if (AktSchueler && AktSchueler->Datenquelle())
        return AktSchueler->Datenquelle()->connection();
    // Without a student list the connection of the transaction handler serves. The result can be
    // null, and callers have to test it as OperationAusfuehren does.
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

bool TGruppenAktion::oeffneAuswahl()
{
    // Collects connection, SQL text and parameter values first, from the listenQuelle function or
    // from the student list, so that the rest of the method is the same for both. The list's own
    // query is only read and its cursor stays where it is.
    TListenAbfrage abfrage;
    if (listenQuelle) {
        abfrage = listenQuelle();
    } else if (AktSchueler && AktSchueler->Datenquelle()) {
        db::Query *liste = AktSchueler->Datenquelle();
        abfrage.connection = liste->connection();
        abfrage.sql = AktSchueler->AbfrageTextEinFach();
        for (const QString &name : liste->paramNames())
            abfrage.werte.insert(name, liste->param(name));
    }
    // Emptied before anything can fail: after a failed open there are no rows of an earlier
    // selection left that Zeile or ListeFuellen could take for current ones.
    m_zeilen.clear();
    m_zeilenIndex.clear();
    const QString sql = AuswahlAbfrageText(abfrage.sql);
    if (!abfrage.connection || sql.isEmpty()) {
        // Dropping the query also tells PrepareProcesses, which tests the pointer, that there is
        // no connection for reading the grade levels.
        FQrySuS_IDs.reset();
        return false;
    }
    // A query stays bound to the connection it was made with, so it is reused only as long as the
    // list still works on the same one.
    if (!FQrySuS_IDs || FQrySuS_IDs->connection() != abfrage.connection)
        FQrySuS_IDs = std::make_unique<db::Query>(abfrage.connection);
    db::Query &q = *FQrySuS_IDs;
    q.close();
    q.setSql(sql);
    q.clearParams();
    // Exchanging the select list may have removed parameters that stood in it. Only the values
    // whose names still occur in the new text are set; the comparison ignores case.
    const QStringList namen = q.paramNames();
    for (auto it = abfrage.werte.cbegin(); it != abfrage.werte.cend(); ++it)
        if (namen.contains(it.key(), Qt::CaseInsensitive))
            q.setParam(it.key(), it.value());
    q.setReadOnly(true);
    if (!q.open()) {
        qWarning().noquote() << "Gruppenauswahl:" << q.lastError();
        return false;
    }
    // The fields are looked up once before the loop and then show the value of the current row. A
    // missing column gives a null pointer, which the loop turns into 0 or an empty text.
    const db::Field *fId = q.findField(QStringLiteral("ID"));
    const db::Field *fName = q.findField(QStringLiteral("Name"));
    const db::Field *fVorname = q.findField(QStringLiteral("Vorname"));
    const db::Field *fGeloescht = q.findField(QStringLiteral("Geloescht"));
    const db::Field *fStatus = q.findField(QStringLiteral("Status"));
    const db::Field *fSja = q.findField(QStringLiteral("Schuljahresabschnitts_ID"));
    const db::Field *fJg = q.findField(QStringLiteral("Jahrgang_ID"));
    const db::Field *fSgl = q.findField(QStringLiteral("ASDSchulgliederung"));
    const db::Field *fPo = q.findField(QStringLiteral("PruefOrdnung"));
    const db::Field *fFk = q.findField(QStringLiteral("Fachklasse_ID"));
    const db::Field *fKl = q.findField(QStringLiteral("Klassen_ID"));
    const db::Field *fKlasse = q.findField(QStringLiteral("Klasse"));
    for (bool ok = q.first(); ok && !q.eof(); ok = q.next()) {
        TAuswahlZeile z;
        z.ID = fId ? fId->asInteger() : 0;
        z.Name = text(fName);
        z.Vorname = text(fVorname);
        z.Geloescht = text(fGeloescht);
        z.Status = text(fStatus);
        z.Schuljahresabschnitts_ID = fSja ? int(fSja->asInteger()) : 0;
        // The flag keeps NULL apart from a stored 0. PrepareProcesses relies on it to leave
        // students without a grade level out of Jahrgang_IDs.
        z.jahrgangGesetzt = fJg && !fJg->isNull();
        z.Jahrgang_ID = z.jahrgangGesetzt ? int(fJg->asInteger()) : 0;
        z.ASDSchulgliederung = text(fSgl);
        z.PruefOrdnung = text(fPo);
        z.fachklasseGesetzt = fFk && !fFk->isNull();
        z.Fachklasse_ID = z.fachklasseGesetzt ? int(fFk->asInteger()) : 0;
        // NULL becomes 0, the same value StammdatenAendernErlaubt uses for a student who is not in
        // the rows.
        z.Klassen_ID = fKl && !fKl->isNull() ? int(fKl->asInteger()) : 0;
        z.Klasse = text(fKlasse);
        // The size before the append is the position of the new row, 0 for the first. If the joins
        // deliver a student twice, both rows stay in m_zeilen and the index points to the later
        // one.
        m_zeilenIndex.insert(z.ID, int(m_zeilen.size()));
        m_zeilen << z;
    }
    // Reading left the cursor at the end; users of FQrySuS_IDs find it on the first row again.
    q.first();
    return true;
}

std::optional<TAuswahlZeile> TGruppenAktion::Zeile(qint64 schuelerId) const
{
    // Answers from the rows of the last oeffneAuswahl without asking the database. The caller gets
    // a copy, which stays valid when the rows are read again.
    const auto it = m_zeilenIndex.constFind(schuelerId);
    if (it == m_zeilenIndex.constEnd())
        return std::nullopt;
    return m_zeilen.at(*it);
}

void TGruppenAktion::ListeFuellen()
{
    // A set Schueler_ID wins over the chosen kind of selection and switches it to aaEinzel. With
    // Schueler_ID = 17 the list is just 17, and the query is not opened, so m_zeilen still holds
    // the rows of the last opening.
    fSchuelerListe.clear();
    if (Schueler_ID >= 1) {
        AuswahlArt = TAuswahlArt::aaEinzel;
        fSchuelerListe << Schueler_ID;
        return;
    }
    oeffneAuswahl();
    switch (AuswahlArt) {
    case TAuswahlArt::aaAlle:
        for (const TAuswahlZeile &z : m_zeilen)
            fSchuelerListe << z.ID;
        break;
    case TAuswahlArt::aaMarkiert:
        // Marks count only where the student is in the current list, and the order is that of the
        // marks. With marks 5, 9, 12 and rows 30, 12, 9 the result is 9, 12.
        for (qint32 id : m_markiert.IDs())
            if (m_zeilenIndex.contains(id))
                fSchuelerListe << id;
        break;
    // Reached only with a Schueler_ID below 1: there is no single student then, and the list stays
    // empty.
    case TAuswahlArt::aaEinzel:
        break;
    }
}

// ---------------------------------------------------------------- marks

void TGruppenAktion::AddMarkiert(qint64 s_id)
{
    // A change of marks makes the collected list stale. It is emptied here and in the methods that
    // follow, and the next ListeFuellen builds it again.
    fSchuelerListe.clear();
    m_markiert.Hinzufuegen(qint32(s_id));
}

void TGruppenAktion::DelMarkiert(qint64 s_id)
{
    fSchuelerListe.clear();
    m_markiert.Loeschen(qint32(s_id));
}

void TGruppenAktion::MarkierungenEntfernen(const QString &liste)
{
    // With a list of IDs only these marks go. A text that IDListeLesen rejects removes no mark,
    // yet the collected list is emptied all the same.
    if (!liste.trimmed().isEmpty()) {
        QList<qint32> ids;
        if (IDListeLesen(liste, ids))
            for (qint32 id : ids)
                DelMarkiert(id);
        fSchuelerListe.clear();
        return;
    }
    // An empty text means all marks. The grid is told with an empty list, since it shows marks of
    // its own.
    m_markiert.Leeren();
    fSchuelerListe.clear();
    if (GruppenHooks().gridMarkierungen)
        GruppenHooks().gridMarkierungen({});
}

void TGruppenAktion::MarkierungenAktualisieren()
{
    // Hands the current marks to the grid without changing them; without the hook there is no grid
    // to inform.
    fSchuelerListe.clear();
    if (GruppenHooks().gridMarkierungen)
        GruppenHooks().gridMarkierungen(m_markiert.IDs());
}

void TGruppenAktion::AddToTempList(qint64 s_id)
{
    // The temporary list is separate from the marks and no source for ListeFuellen, so
    // fSchuelerListe stays valid here.
    m_temp.Hinzufuegen(qint32(s_id));
}

void TGruppenAktion::DelFromTempList(qint64 s_id)
{
    m_temp.Loeschen(qint32(s_id));
}

// ---------------------------------------------------------------- rights

bool TGruppenAktion::StammdatenAendernErlaubt(qint64 schueler_id, int klassen_id) const
{
    // A negative klassen_id asks for the class to be taken from the student's row. The lookup is
    // left out with right 12, and the negative number is then passed on as it is.
    const TBenutzerRechte r = Rechte();
    int klasse = klassen_id;
    if (klasse < 0 && !r.Darf(12)) {
        const std::optional<TAuswahlZeile> z = Zeile(schueler_id);
        // A student outside the current rows gets class 0 here, as does one whose row has no
        // class.
        klasse = z ? z->Klassen_ID : 0;
    }
    // The leading :: names the free function; without it the call would find this method's own
    // name first.
    return ::StammdatenAendernErlaubt(r, klasse);
}

bool TGruppenAktion::LeistungsdatenAendernErlaubt(qint64 schueler_id, int klassen_id) const
{
    // The row stays unset for a student who is not in the selection, so the free function can tell
    // this case from a row with zeros. klassen_id is passed on unchanged, -1 included.
    std::optional<TLeistungsSchuelerZeile> zeile;
    if (const std::optional<TAuswahlZeile> z = Zeile(schueler_id))
        zeile = TLeistungsSchuelerZeile{z->Schuljahresabschnitts_ID, z->Klassen_ID};
    return ::LeistungsdatenAendernErlaubt(Rechte(), zeile, Rahmen().aktAbschnittID, klassen_id);
}

QList<qint64> TGruppenAktion::ErlaubteSchuelerIDs() const
{
    // Keeps the order of fSchuelerListe and depends on ListeFuellen having run before; an empty
    // list gives an empty result and not "all students".
    QList<qint64> ids;
    for (qint64 id : fSchuelerListe)
        if (StammdatenAendernErlaubt(id, -1))
            ids << id;
    return ids;
}

QList<qint64> TGruppenAktion::ErlaubteSchuelerLDIDs() const
{
    // The same walk with the test for performance data, so the two results can differ for one and
    // the same selection.
    QList<qint64> ids;
    for (qint64 id : fSchuelerListe)
        if (LeistungsdatenAendernErlaubt(id, -1))
            ids << id;
    return ids;
}

namespace {
QString kommaText(const QList<qint64> &ids)
{
    // The IDs 3, 7 and 12 give "3,7,12"; an empty list gives an empty text, which callers must not
    // put into an SQL "in ()".
    QStringList teile;
    for (qint64 id : ids)
        teile << QString::number(id);
    return teile.join(QLatin1Char(','));
}
} // namespace

QString TGruppenAktion::ErlaubteSchueler() const
{
    return kommaText(ErlaubteSchuelerIDs());
}

QString TGruppenAktion::ErlaubteSchuelerLD() const
{
    return kommaText(ErlaubteSchuelerLDIDs());
}

// ---------------------------------------------------------------- the list as a whole

void TGruppenAktion::PrepareProcesses()
{
    // Looks at the whole list, whatever was selected before: the kind of selection and a single
    // student's ID are reset, because ListeFuellen would otherwise stop at that one student and
    // not open the query.
    AuswahlArt = TAuswahlArt::aaAlle;
    Schueler_ID = 0;
    ListeFuellen();
    // ListeFuellen was needed for the rows. The IDs are collected again in the loop below,
    // together with the properties, so the list must start empty or each student would stand in it
    // twice.
    fSchuelerListe.clear();
    m_eigenschaften.leeren();
    if (Progress)
        Progress->setValue(0);
    const TSchulRahmen rahmen = Rahmen();

    // The grade levels once per list; the stage of every row comes from its own grade level.
    QHash<int, std::pair<QString, QString>> jahrgaenge;
    // Read only when no jahrgangInfo function is set and the query is open. If the select fails
    // the table stays empty, and the rows are treated as having no known grade level.
    if (!jahrgangInfo && FQrySuS_IDs && FQrySuS_IDs->isActive()) {
        if (db::Connection *c = FQrySuS_IDs->connection()) {
            db::ResultSet rs;
            if (c->select(QStringLiteral("SELECT ID, SekStufe, ASDJahrgang FROM EigeneSchule_Jahrgaenge"),
                          rs))
                for (const QVariantList &row : rs.rows)
                    jahrgaenge.insert(row.value(0).toInt(),
                                      {row.value(1).toString(), row.value(2).toString()});
        }
    }
    for (const TAuswahlZeile &z : m_zeilen) {
        fSchuelerListe << z.ID;
        EinmalAnfuegen(m_eigenschaften.DelStati, z.Geloescht);
        std::optional<std::pair<QString, QString>> jg;
        if (z.jahrgangGesetzt) {
            if (jahrgangInfo)
                jg = jahrgangInfo(z.Jahrgang_ID);
            else if (jahrgaenge.contains(z.Jahrgang_ID))
                jg = jahrgaenge.value(z.Jahrgang_ID);
        }
        // The last argument says whether the grade level was found, since the empty text alone
        // could also be a grade level without a stage.
        const QString stufe =
            StufeFuerZeile(rahmen.sf, rahmen.anzJgsJahr, jg ? jg->first : QString(), jg.has_value());
        EinmalAnfuegen(m_eigenschaften.SekStufen, stufe);
        // For absences the stage of the grade level itself counts; the stage worked out above
        // steps in when no grade level is known.
        EinmalAnfuegen(m_eigenschaften.SekStufenFehlstd,
                       StufeFuerFehlstunden(rahmen.sf, jg ? jg->first : stufe));
        if (z.jahrgangGesetzt)
            EinmalAnfuegen(m_eigenschaften.Jahrgang_IDs, QString::number(z.Jahrgang_ID));
        EinmalAnfuegen(m_eigenschaften.Gliederungen, z.ASDSchulgliederung);
        EinmalAnfuegen(m_eigenschaften.Stati, z.Status);
        if (z.fachklasseGesetzt)
            EinmalAnfuegen(m_eigenschaften.Fachklassen_IDs, QString::number(z.Fachklasse_ID));
        if (jg)
            EinmalAnfuegen(m_eigenschaften.ASDJahrgaenge, jg->second);
    }
    // Without a function and without settings the Abitur group processes count as not locked.
    const bool gesperrt = abiGesperrt
                              ? abiGesperrt()
                              : TessilSettings && TessilSettings->FSchulOptionen.AbiGruppenprozesseGesperrt;
    // Comes after the loop because the entries depend on the properties of all rows.
    if (GruppenHooks().ribbonEintraege)
        GruppenHooks().ribbonEintraege(RibbonGruppenEintraege(m_eigenschaften, rahmen, gesperrt));
    if (Progress)
        Progress->setValue(0);
}

bool TGruppenAktion::IstASDJahrgang(const QString &asdjg) const
{
    // This test and those that follow answer from the properties of the last PrepareProcesses, not
    // from the current selection or marks. The prefix groups:: is needed, as the bare name would
    // call the method itself again.
    return groups::IstASDJahrgang(m_eigenschaften, asdjg);
}
bool TGruppenAktion::IstKAoAJahrgang() const
{
    return groups::IstKAoAJahrgang(m_eigenschaften, Rahmen());
}
bool TGruppenAktion::IstSekStufe(const QString &sek) const
{
    return groups::IstSekStufe(m_eigenschaften, sek);
}
bool TGruppenAktion::IstGliederung(const QString &sgl) const
{
    return groups::IstGliederung(m_eigenschaften, sgl);
}
bool TGruppenAktion::IstZP10Jahrgang() const
{
    return groups::IstZP10Jahrgang(m_eigenschaften, Rahmen());
}
bool TGruppenAktion::IstFHRJahrgang() const
{
    return groups::IstFHRJahrgang(m_eigenschaften, Rahmen());
}
bool TGruppenAktion::IstAbiJahrgang() const
{
    return groups::IstAbiJahrgang(m_eigenschaften, Rahmen());
}
bool TGruppenAktion::IstBKAbschluss() const
{
    return groups::IstBKAbschluss(m_eigenschaften, Rahmen());
}
bool TGruppenAktion::MitLoeschmarkierung() const
{
    return groups::MitLoeschmarkierung(m_eigenschaften);
}

// ---------------------------------------------------------------- dialogs

QWidget *TGruppenAktion::Dialog(const QString &klasse) const
{
    // The pointer is borrowed: the engine keeps the dialog, and FreeForm or a new DialogAnzeigen
    // of the same class ends it.
    const auto it = m_dialoge.find(klasse);
    return it == m_dialoge.end() ? nullptr : it->second.get();
}

void TGruppenAktion::FreeForm(const QString &klasse)
{
    const auto it = m_dialoge.find(klasse);
    if (it == m_dialoge.end())
        return;
    // The dialog leaves the map before it is closed, so handlers that run during closing no longer
    // find it through Dialog. It is destroyed at the end of this method.
    std::unique_ptr<QWidget> dialog = std::move(it->second);
    m_dialoge.erase(it);
    // The embedded panel sits in the group window now; it goes with its dialog.
    QPointer<QWidget> panel = m_panels.take(klasse);
    // A panel still inside the dialog is freed by it. One that was moved into the splitter has
    // another parent and would remain visible there without this delete.
    if (panel && !dialog->isAncestorOf(panel))
        delete panel.data();
    // Both pointers lead into the dialog that is about to go, so they are cleared while they can
    // still be compared.
    if (FActiveForm == dialog.get()) {
        FActiveForm = nullptr;
        FActiveLayout = nullptr;
    }
    dialog->close();
}

void TGruppenAktion::FreeObjects(TGruppenAktionsArt action_type)
{
    // Classes without an open dialog are skipped by FreeForm, so the call may be repeated at any
    // time.
    for (const QString &klasse : FreigabeReihenfolge())
        FreeForm(klasse);
    FActiveForm = nullptr;
    // The current kind falls back to gaUnknown only if it is the one being released. AuSFuehren
    // depends on this when it calls a second time after setting the new kind.
    if (action_type == FCurrentAktArt)
        FCurrentAktArt = TGruppenAktionsArt::gaUnknown;
}

void TGruppenAktion::DialogEinbetten(QWidget *panel)
{
    if (!panel)
        return;
    // Hidden while it changes its parent. addWidget makes the splitter the owner, which is why
    // FreeForm has to check where the panel belongs.
    panel->hide();
    panel->setProperty("tag", -888);
    // The main window may have borrowed the window's panel: the group window names its parts.
    if (auto *fenster = qobject_cast<TFrm_GruppenInhalt *>(m_fenster))
        fenster->Splitter1->addWidget(panel);
    else if (auto *splitter =
                 m_fenster ? m_fenster->findChild<QSplitter *>(QStringLiteral("Splitter1")) : nullptr)
        splitter->addWidget(panel);
    // An explicitly hidden widget does not reappear with its new parent, so it has to be shown
    // again. Without a splitter the panel stays in its dialog.
    panel->show();
}

bool TGruppenAktion::DialogAnzeigen(TGruppenAktionsArt art)
{
    const TArtZeile &zeile = ArtZeile(art);
    // Builds the registered dialog, takes its panel and embeds that; the dialog itself is kept in
    // m_dialoge as the owner of the logic behind the panel. False means that nothing is shown.
    const TGruppenDialog *d = GruppenDialog(art);
    if (!d || !d->erzeugen)
        return false;
    // The class named at registration goes before the one in the table. AktionAuSFuehren forms the
    // key by the same rule; if one changes alone, the confirmation no longer finds its dialog.
    const QString klasse = d->klasse.isEmpty() ? QString::fromLatin1(zeile.dialog) : d->klasse;
    // An earlier dialog of the class goes first, so the new one starts without old entries and the
    // key is free.
    FreeForm(klasse);
    std::unique_ptr<QWidget> dialog = d->erzeugen(*this);
    if (!dialog)
        return false;
    // Most rows name no panel and use "layMain"; gaIndivIDualDatenAEndern names "Kartei".
    const QString panelName = QString::fromLatin1(zeile.panel ? zeile.panel : "layMain");
    QWidget *panel = dialog->findChild<QWidget *>(panelName);
    // Without the panel there is nothing to embed. The dialog has not been stored yet and is
    // destroyed on return, and the message also stays in m_meldungen.
    if (!panel) {
        const QString meldung = QStringLiteral("Error: ") + panelName + QStringLiteral(" on ") + klasse +
                                QStringLiteral(" not found");
        m_meldungen = {meldung};
        ui::plainErrorBox(meldung);
        return false;
    }
    FActiveLayout = panel;
    FActiveForm = dialog.get();
    // The plain pointer is taken before the move, because dialog is empty afterwards and the
    // handler below still needs the object.
    QWidget *roh = dialog.get();
    m_dialoge[klasse] = std::move(dialog);
    m_panels.insert(klasse, panel);
    if (m_fenster)
        DialogEinbetten(panel);
    // Called last, so the handler finds its dialog registered, the active form set and the panel
    // in its final place.
    showHandler(roh, "FormShow");
    return true;
}

void TGruppenAktion::aktiveFormSchliessen()
{
    // Hiding comes before closing. FActiveForm keeps its value here; FreeForm and FreeObjects are
    // the ones that clear it.
    if (FActiveForm) {
        showHandler(FActiveForm, "FormHide");
        showHandler(FActiveForm, "FormClose");
    }
    FActiveLayout = nullptr;
}

bool TGruppenAktion::ArtVerfuegbar(TGruppenAktionsArt art)
{
    // Tells whether something is registered for the kind's effect, not whether the user may start
    // it; rights are tested in AuSFuehren.
    const TArtZeile &zeile = ArtZeile(art);
    switch (zeile.wirkung) {
    case W::Nichts:
        return false;
    case W::Gruppenfenster:
        return true;
    case W::Operation:
        return GruppenOperation(art) != nullptr;
    case W::Modal:
    case W::Eingebettet:
        return GruppenDialog(art) != nullptr;
    case W::Hauptdialog:
        // For the main window's dialogs the hook itself may be missing, which counts as not
        // available.
        return GruppenHooks().dialogRegistriert &&
               GruppenHooks().dialogRegistriert(QString::fromLatin1(zeile.dialog));
    }
    return false;
}

void TGruppenAktion::Done()
{
    if (information)
        information(QStringLiteral("Fertig"));
    else
        ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
}

bool TGruppenAktion::vorlauf(const TArtZeile &zeile, QVariantMap &optionen, int &abschnitt)
{
    // A function set in frage answers in place of the message box, so the questions below need no
    // window then.
    auto ja = [this](const QString &text) {
        if (frage)
            return frage(text);
        return ui::MessageDialog(text, ui::mtConfirmation, ui::mbYesNo) != ui::mrNo;
    };
    switch (zeile.vorlauf) {
    case TArtVorlauf::Keiner:
        return true;
    case TArtVorlauf::LoeschFrage: {
        // One student gives "(1 Person)", three give "(3 Personen)".
        const int n = int(fSchuelerListe.size());
        return ja(QStringLiteral(
                      "Die ausgewählten Schüler (%1%2) werden endgültig aus der Datenbank gelöscht...\n\r"
                      "Wollen Sie das wirklich tun?")
                      .arg(n)
                      .arg(n == 1 ? QStringLiteral(" Person") : QStringLiteral(" Personen")));
    }
    case TArtVorlauf::AbschnittUndFrage: {
        // 0 stands for "nothing chosen": it remains when the dialog is cancelled and ends the
        // start below.
        int gewaehlt = 0;
        if (abschnittWaehlen) {
            gewaehlt = abschnittWaehlen();
        } else {
            TFrm_AbschnittWaehlen dlg(QApplication::activeWindow());
            if (ui::execModal(&dlg) == QDialog::Accepted)
                gewaehlt = dlg.SJA_ID();
        }
        if (gewaehlt <= 0)
            return false;
        const QString text =
            EigeneSchuleObj ? EigeneSchuleObj->SchuljahrAbschnittText(gewaehlt) : QString::number(gewaehlt);
        if (!ja(QStringLiteral("Wollen Sie wirklich die Lernabschnittsdaten für %1 endgültig löschen?")
                    .arg(text)))
            return false;
        // Set only after the confirmation, so a refused question leaves the previous term in
        // place. The operation gets the term as its argument and under two option names.
        abschnitt = gewaehlt;
        Schuljahresabschnitts_ID = gewaehlt;
        optionen.insert(QStringLiteral("abschnitt"), gewaehlt);
        optionen.insert(QStringLiteral("sja_id"), gewaehlt);
        return true;
    }
    case TArtVorlauf::Optionen: {
        // Without its dialog the operation runs with its defaults; a cancelled dialog stops it.
        const TGruppenOptionen *dialog = GruppenOptionen(QString::fromLatin1(zeile.dialog));
        if (!dialog)
            return true;
        // An unset result means cancelled, while an empty map is a valid answer that leaves the
        // defaults.
        const std::optional<QVariantMap> antworten = (*dialog)({});
        if (!antworten)
            return false;
        for (auto it = antworten->cbegin(); it != antworten->cend(); ++it)
            optionen.insert(it.key(), it.value());
        return true;
    }
    }
    return true;
}

bool TGruppenAktion::OperationAusfuehren(TGruppenAktionsArt art, const QVariantMap &optionen, int abschnittId)
{
    // Cleared before the first check, so a refused start does not leave the result of the previous
    // run to be read as its own.
    m_ergebnis = TLaufErgebnis{};
    m_meldungen.clear();
    if (TGruppenLauf::laeuft()) {
        m_meldungen << QStringLiteral("Es läuft bereits ein Gruppenprozess.");
        return false;
    }
    const TGruppenOperation *operation = GruppenOperation(art);
    db::Connection *c = Verbindung();
    if (!operation || !c)
        return false;
    // Both values outlive the block below. The run has to end there before a message box opens,
    // since laeuft() would otherwise still block a new start.
    QString titel;
    bool zusammenfassung = false;
    {
        // closes with the run, before its messages are shown
        std::optional<TLaufWartefenster> warten;
        if (const QString text = optionen.value(QString::fromLatin1(WartefensterOption)).toString(); !text.isEmpty())
            warten.emplace(text);
        TGruppenLauf lauf(*c);
        lauf.setNamen([this](qint64 id) { return schuelerName(id); });
        // The call carries the full selection beside the two lists filtered by rights, and the
        // operation picks the one that fits. A term of 0 or less means the current term of the
        // school.
        TGruppenAufruf aufruf{lauf,
                              fSchuelerListe,
                              ErlaubteSchuelerIDs(),
                              ErlaubteSchuelerLDIDs(),
                              abschnittId > 0 ? abschnittId : Rahmen().aktAbschnittID,
                              optionen};
        m_ergebnis = (*operation)(aufruf);
        // The findings belong to lauf, so messages and title are taken over while it still exists.
        m_meldungen = m_ergebnis.meldungsZeilen(lauf.befunde());
        titel = lauf.befundTitel();
        // one line of its own and nothing wrong: a summary, shown as information
        zusammenfassung = titel.isEmpty() && lauf.befunde().size() == 1 && m_ergebnis.fehler.isEmpty() &&
                          !m_ergebnis.abgebrochen;
    }
    // True here and below says that the operation was run; whether it reported errors is found in
    // m_ergebnis.
    if (zusammenfassung) {
        if (information)
            information(m_meldungen.first());
        else
            ui::MessageDialog(m_meldungen.first(), ui::mtInformation, ui::mbOK);
        return true;
    }
    ergebnisZeigen(art, titel);
    return true;
}

void TGruppenAktion::geloeschteEntmarkieren(const QList<qint64> &auswahl)
{
    // Asks the database which of the students still exist and removes the marks of the others.
    // With 4, 5, 6 selected and only 5 found, the marks of 4 and 6 go; the result of the run
    // itself is not needed for this.
    db::Connection *c = Verbindung();
    if (!c || auswahl.isEmpty())
        return;
    QSet<qint64> vorhanden;
    QVariantList werte;
    const QString in = IdListeSql(auswahl, werte);
    db::ResultSet rs;
    // without an answer nobody counts as gone
    if (!c->select(QStringLiteral("select ID from Schueler where ID in (%1)").arg(in), rs, werte))
        return;
    for (const QVariantList &r : rs.rows)
        vorhanden << r.value(0).toLongLong();
    for (qint64 id : auswahl)
        if (!vorhanden.contains(id))
            m_markiert.Loeschen(qint32(id));
    fSchuelerListe.clear();
    if (GruppenHooks().gridMarkierungen)
        GruppenHooks().gridMarkierungen(m_markiert.IDs());
}

QString TGruppenAktion::schuelerName(qint64 id) const
{
    // Gives "Name, Vorname", or the name alone when there is no first name. A student outside the
    // current rows has an empty name.
    const std::optional<TAuswahlZeile> z = Zeile(id);
    if (!z)
        return QString();
    return z->Vorname.isEmpty() ? z->Name : z->Name + QStringLiteral(", ") + z->Vorname;
}

void TGruppenAktion::ergebnisZeigen(TGruppenAktionsArt art, const QString &titel)
{
    // No message at all means success and is answered with "Fertig"; otherwise the lines appear
    // under the title of the run or, without one, the name of the kind.
    if (m_meldungen.isEmpty()) {
        Done();
        return;
    }
    const QString caption =
        titel.isEmpty() ? QStringLiteral("Meldungen: ") + GruppenAktionsArtName(art) : titel;
    if (meldungenZeigen) {
        meldungenZeigen(caption, m_meldungen);
        return;
    }
    TFrm_MessageList liste(QApplication::activeWindow());
    liste.setWindowTitle(caption);
    liste.setLines(m_meldungen);
    ui::execModal(&liste);
}

bool TGruppenAktion::AuSFuehren(TGruppenAktionsArt fAktArt)
{
    // A second start while a run walks its students would interleave two runs.
    if (TGruppenLauf::laeuft())
        return false;
    // Releases the dialogs of the last action before the selection is read again. The call also
    // sets FCurrentAktArt to gaUnknown, as it is passed that very value.
    FreeObjects(FCurrentAktArt);
    // Comes before any dialog or operation, because both read fSchuelerListe, and the questions
    // name its count.
    ListeFuellen();
    FPreviousAktArt = FCurrentAktArt;
    FCurrentAktArt = fAktArt;
    aktiveFormSchliessen();
    // FPreviousAktArt is gaUnknown by now, so this second release does not touch the new kind set
    // two steps above.
    FreeObjects(FPreviousAktArt);

    const TArtZeile &zeile = ArtZeile(fAktArt);
    const int recht = benoetigtesRecht(fAktArt);
    if (recht != 0) {
        const TBenutzerRechte r = Rechte();
        // The administrator's case also demands a signed-in user. A refusal comes after the old
        // dialogs have been released, so the previous panel is gone either way.
        const bool darf = recht < 0 ? r.Angemeldet && r.IstAdmin : r.Darf(recht);
        if (!darf) {
            m_meldungen = {QStringLiteral("Für diesen Gruppenprozess fehlt Ihnen das Recht.")};
            if (information)
                information(m_meldungen.first());
            else
                ui::MessageDialog(m_meldungen.first(), ui::mtWarning, ui::mbOK);
            return false;
        }
    }

    switch (zeile.wirkung) {
    case W::Nichts:
        return false;
    case W::Gruppenfenster:
        // The window is made once and kept for later actions. Without the hook the call still
        // counts as done.
        if (!m_fenster && GruppenHooks().fensterErzeugen)
            m_fenster = GruppenHooks().fensterErzeugen(*this);
        return true;
    case W::Operation: {
        QVariantMap optionen;
        int abschnitt = 0;
        if (!vorlauf(zeile, optionen, abschnitt))
            return false;
        if (fAktArt != A::gaSchuelerDatenSaetzeLoeschen) {
            const bool ok = OperationAusfuehren(fAktArt, optionen, abschnitt);
            // the card must not go on showing rows the run changed or removed
            if (ok && GruppenHooks().karteiErneuern)
                GruppenHooks().karteiErneuern();
            return ok;
        }
        // A copy, because the students have to be known after the run, when the marks are compared
        // with the database.
        const QList<qint64> auswahl = fSchuelerListe;
        const bool ok = OperationAusfuehren(fAktArt, optionen, abschnitt);
        // Runs even if the operation returned false: it goes by what the database holds and does
        // nothing to students who still exist.
        geloeschteEntmarkieren(auswahl);
        // the list must not go on showing students that are no longer there
        if (GruppenHooks().schuelerListeNeuLesen)
            GruppenHooks().schuelerListeNeuLesen();
        return ok;
    }
    case W::Hauptdialog: {
        const QString name = QString::fromLatin1(zeile.dialog);
        if (!GruppenHooks().dialogAufrufen || !ArtVerfuegbar(fAktArt))
            return false;
        // The follow-up dialog gets the whole selection as Personen_IDs; the other one gets the
        // selection and, separately, the students the user may change.
        QVariantMap args;
        if (fAktArt == A::gaWiedervorlage) {
            args.insert(QStringLiteral("Typ"), 2);
            args.insert(QStringLiteral("Personen_IDs"), kommaText(fSchuelerListe));
        } else {
            args.insert(QStringLiteral("Schueler_IDs"), kommaText(fSchuelerListe));
            args.insert(QStringLiteral("ErlaubteSchueler"), ErlaubteSchueler());
        }
        return GruppenHooks().dialogAufrufen(name, args);
    }
    case W::Eingebettet:
        // This kind can be the first to need the group window, so it is made here; otherwise
        // DialogAnzeigen would build the dialog without embedding its panel.
        if (fAktArt == A::gaIndivIDualDatenAEndern && !m_fenster && GruppenHooks().fensterErzeugen)
            m_fenster = GruppenHooks().fensterErzeugen(*this);
        // If the list holds exactly one grade level, the catalogue is moved to it before the
        // dialog is built. With several or none the position stays as it is. The values are those
        // of the last PrepareProcesses.
        if (fAktArt == A::gaEinzelKursZuweisen && m_eigenschaften.Jahrgang_IDs.size() == 1 && JahrgangObj &&
            JahrgangObj->Datenquelle())
            JahrgangObj->Datenquelle()->locate(QStringLiteral("ID"),
                                               m_eigenschaften.Jahrgang_IDs.first().toInt());
        return DialogAnzeigen(fAktArt);
    case W::Modal: {
        const TGruppenDialog *d = GruppenDialog(fAktArt);
        if (!d || !d->erzeugen)
            return false;
        std::unique_ptr<QWidget> dialog = d->erzeugen(*this);
        if (!dialog)
            return false;
        // A widget that is not a QDialog cannot be run modally and counts as confirmed.
        int ergebnis = ui::mrOk;
        if (auto *dlg = qobject_cast<QDialog *>(dialog.get()))
            ergebnis = ui::execModal(dlg);
        // The confirmation reads the entries from the dialog, which lives until the end of this
        // branch, so it has to happen before the returns below.
        if (ergebnis == ui::mrOk && d->bestaetigen)
            d->bestaetigen(*dialog, *this);
        // For a new term a cancelled dialog still returns true and only mrAbort gives false.
        // "Fertig" appears from two students on.
        if (fAktArt == A::gaAbschnittNeu) {
            if (ergebnis == ui::mrOk && fSchuelerListe.size() > 1)
                Done();
            return ergebnis != ui::mrAbort;
        }
        return ergebnis == ui::mrOk;
    }
    }
    return false;
}

void TGruppenAktion::AktionAuSFuehren()
{
    if (FCurrentAktArt == A::gaNone || FCurrentAktArt == A::gaUnknown || TGruppenLauf::laeuft())
        return;
    // Marks may have changed since the dialog was opened, so the selection is built again before
    // it is confirmed.
    ListeFuellen();
    const TArtZeile &zeile = ArtZeile(FCurrentAktArt);
    // Deleting has no embedded dialog to confirm: the question and the run follow directly, and
    // the selection is copied first for removing the marks.
    if (FCurrentAktArt == A::gaSchuelerDatenSaetzeLoeschen) {
        QVariantMap optionen;
        int abschnitt = 0;
        const QList<qint64> auswahl = fSchuelerListe;
        if (vorlauf(zeile, optionen, abschnitt)) {
            OperationAusfuehren(FCurrentAktArt, optionen, abschnitt);
            geloeschteEntmarkieren(auswahl);
        }
        return;
    }
    if (!durchProzessBestaetigt(FCurrentAktArt))
        return;
    const TGruppenDialog *d = GruppenDialog(FCurrentAktArt);
    if (!d || !d->bestaetigen)
        return;
    // The dialog must still be open under the key DialogAnzeigen used. If it was closed in the
    // meantime nothing happens.
    if (QWidget *dialog = Dialog(d->klasse.isEmpty() ? QString::fromLatin1(zeile.dialog) : d->klasse))
        d->bestaetigen(*dialog, *this);
}

void TGruppenAktion::KursSchuelerLoeschenMitLeistungsIDs(const QString &leistungs_ids)
{
    // The parsed numbers serve as a check; the statement gets the original text. An empty or
    // unreadable list ends here without touching the database.
    QList<qint32> ids;
    db::Connection *c = Verbindung();
    // Only a list of plain IDs reaches the statement.
    if (c && IDListeLesen(leistungs_ids, ids) && !ids.isEmpty())
        groups::KursSchuelerLoeschenMitLeistungsIDs(*c, leistungs_ids);
}

void TGruppenAktion::KursSchuelerLoeschenMitSchuelerID(qint64 schueler_id, int sja_id)
{
    if (db::Connection *c = Verbindung())
        groups::KursSchuelerLoeschenMitSchuelerID(*c, schueler_id, sja_id);
}

// ---------------------------------------------------------------- the one engine

void GruppenAktionErzeugen()
{
    // A second call keeps the existing engine, with its dialogs and rows.
    if (GruppenAktion)
        return;
    GruppenAktion = new TGruppenAktion;
    // Upward calls of the student objects reach the engine.
    GruppenSeam().vorbereiten = [] {
        // Asks for the engine at the time of the call instead of capturing it, so no outdated
        // pointer is held here.
        if (GruppenAktion)
            GruppenAktion->PrepareProcesses();
    };
    GruppenSeam().kursSchuelerLoeschen = [](db::Connection &c, const TIntegerList &ids) {
        // An empty list is a success without a statement, since there is nothing to delete; the
        // caller's connection is used, which keeps the deletion in the caller's transaction.
        return ids.Count() == 0 || groups::KursSchuelerLoeschenMitLeistungsIDs(c, ids.CommaString());
    };
}

void GruppenAktionFreigeben()
{
    // The hooks go before the engine, so that nothing can call into it while its destructor closes
    // the dialogs.
    GruppenSeam().vorbereiten = nullptr;
    GruppenSeam().kursSchuelerLoeschen = nullptr;
    delete GruppenAktion;
    GruppenAktion = nullptr;
}

namespace {
// The catalogue registry makes the engine with the catalogue objects and frees it with them.
[[maybe_unused]] const bool g_katalogHook = [] {
    // Runs during static initialisation, before main. The constant exists only to trigger this;
    // just the function addresses are stored, and the engine itself is made when the registry
    // calls the first one.
    KatalogHooks().gruppenAktionErzeugen = &GruppenAktionErzeugen;
    KatalogHooks().gruppenAktionFreigeben = &GruppenAktionFreigeben;
    return true;
}();
} // namespace

} // namespace groups

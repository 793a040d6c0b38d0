/*
 * Runs the promotion and graduation calculation for a list of students and stores the outcome.
 * Ausfuehren takes the students one after another: SchuelerLaden fills the shared fields from the
 * database, PruefOrdnungAusfuehren picks the matching options and hands each to the rule set
 * through TeilPruefOrdAusfuehren, and the rules report back through the writing methods and
 * MeldungHinzu. Writes go through one writer that is begun and closed per student, so a failed
 * statement discards that student's results as a whole. Messages gather in slMsg per student and
 * in slMsgGes for the run. The factory functions choose the rule set by school form and keep one
 * shared instance.
 */
#include "rules/pruefungsalgorithmus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/facheigenschaften.h"
#include "rules/allgpruefungsalgorithmus.h"
#include "signin/settings.h"

namespace rules {

const QString TPruefungsAlgorithmus::Disclaimer = QStringLiteral(
    "Die Versetzungs- und Abschlussberechnung ist ohne Gewähr und ersetzt nicht die Prüfung durch "
    "die betreuende Lehrkraft.");
const QString TPruefungsAlgorithmus::Trennlinie = QString(72, QLatin1Char('='));
const QString TPruefungsAlgorithmus::Caption = QStringLiteral("Ergebnisse des Prüfungsalgorithmus");

namespace {

// The three holders below keep their value in a function-local static, which is constructed on
// first use. A registration made from another unit's start-up code therefore finds a finished
// object, whatever the order of static initialisation.
TPruefungsAlgorithmus::MeldungenAnzeige &anzeige()
{
    static TPruefungsAlgorithmus::MeldungenAnzeige a;
    return a;
}

BKPruefungsAlgorithmusErzeuger &bkErzeuger()
{
    static BKPruefungsAlgorithmusErzeuger e;
    return e;
}

std::unique_ptr<TPruefungsAlgorithmus> &instanz()
{
    static std::unique_ptr<TPruefungsAlgorithmus> i;
    return i;
}

// Wider than FIst_BK, which leaves out "WB": a WB student gets the vocational rule set here but
// follows the non-FIst_BK branches elsewhere.
bool istBKSBWB(const QString &sf)
{
    return sf == QLatin1String("BK") || sf == QLatin1String("SB") || sf == QLatin1String("WB");
}

// Reads the first row only. A column that is not in the result and a result without rows both give
// an empty string, so callers can compare with "+" without checking first.
QString text(const db::ResultSet &rs, const char *name)
{
    int i = rs.indexOf(QLatin1String(name));
    return (i < 0 || rs.rows.isEmpty()) ? QString() : rs.rows.first().at(i).toString();
}

// A grade of the vocational final examination as integer; 999 when empty or not a number.
int noteOder999(const QString &t)
{
    // Blanks around the number are accepted, anything else is not: " 2 " gives 2, "2+" gives 999.
    // The value 999 is also what FPraktPrfNote and FNoteKolloquium start with for each student.
    bool ok = false;
    int v = t.trimmed().toInt(&ok);
    return ok ? v : 999;
}

// Averages in texts follow German conventions whatever the machine's locale is.
QString deutscheZahl(double v)
{
    // With 15 significant digits the binary rounding noise of a double stays out of the text: 2.3
    // gives "2,3" and 3.0 gives "3" without decimals.
    return QLocale(QLocale::German).toString(v, 'g', 15);
}

// Ensures at least one decimal place for whole averages: 3.0 becomes "3,0", while 2.5 stays "2,5".
QString kommaZahl(double v)
{
    QString s = deutscheZahl(v);
    if (!s.contains(QLatin1Char(',')))
        s += QStringLiteral(",0");
    return s;
}

// Only the average columns of the rules may be written.
bool bekannteDurchschnittsspalten(const QString &spalte, const QString &textSpalte)
{
    // Column names cannot be bound as statement parameters, so DurchschnittSchreiben puts them
    // into the SQL text itself. They have to match one of these two pairs, number column and text
    // column together; a mixed pair is refused.
    auto gleich = [](const QString &a, const char *b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    return (gleich(spalte, "Durchschnittsnote") && gleich(textSpalte, "DSN_Text")) ||
           (gleich(spalte, "DurchschnittsnoteFHR") && gleich(textSpalte, "DSN_FHR_Text"));
}

} // namespace

// --- making ----------------------------------------------------------------------------------

TPruefungsAlgorithmus::TPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest)
{
    FREST = rest;
    FDBFormat = QStringLiteral("MYSQL");
    FPruefungsArt = QStringLiteral("V");
    FMeldungAktiv = true;
    FGrenznote = 4.0;
    // Needed for a null connection too: setVerbindung creates the SQL writer, and Writer()
    // dereferences that one whenever no other writer has been set.
    setVerbindung(Verbindung);
    abschlussHierarchieLaden();
}

// The close hook registered in setVerbindung captures this object. It has to be removed here, or
// closing the connection later would call into a destroyed rule set.
TPruefungsAlgorithmus::~TPruefungsAlgorithmus()
{
    verbindungLoesen();
}

// Switches to another connection and registers for its closing. With the same connection it does
// nothing, so prepared statements survive repeated calls. After a close, FConTessil is null, hence
// the same pointer no longer matches and everything is set up again.
void TPruefungsAlgorithmus::setVerbindung(db::Connection *Verbindung)
{
    if (FConTessil == Verbindung && m_sqlWriter)
        return;
    verbindungLoesen();
    FConTessil = Verbindung;
    fExternalConnection = true;
    m_sqlWriter = std::make_unique<TSqlPruefWriter>(Verbindung);
    // The rule set outlives a session: what it prepared or read there goes when the session closes,
    // so a session opened later (on the same connection object, or one at the same address) starts
    // afresh instead of being taken for the old one.
    if (Verbindung)
        m_schliessHaken = Verbindung->addCloseHook([this] {
            // The number is reset before verbindungLoesen runs, so that method does not try to
            // remove the very hook that is being executed.
            m_schliessHaken = -1;
            verbindungLoesen();
        });
    // What was remembered by ID belongs to the previous database. The value -1 makes SchuelerLaden
    // read the section number again for the next student.
    m_abschnittSJA = -1;
    m_fachklassen.clear();
}

// Drops everything that depends on the connection, and only at the end the pointer itself. Calling
// it twice is harmless, because the hook number and the pointer are already reset the second time.
void TPruefungsAlgorithmus::verbindungLoesen()
{
    if (FConTessil && m_schliessHaken >= 0)
        FConTessil->removeCloseHook(m_schliessHaken);
    m_schliessHaken = -1;
    // Replaced by a writer without a connection instead of being reset, because Writer() expects
    // an object here. Before the first setVerbindung there is none and nothing is created.
    if (m_sqlWriter)
        m_sqlWriter = std::make_unique<TSqlPruefWriter>(nullptr);
    AnweisungenVergessen();
    FachEigenschaftenNeuLesen();
    SchuelerZeilenVergessen();
    FConTessil = nullptr;
}

// The form is stored twice: SchuelerLaden may change FSchulform for a single student (a "GE"
// student can become "R" or "H") and starts from m_schulformFabrik again for the next one.
void TPruefungsAlgorithmus::setSchulform(const QString &v)
{
    m_schulformFabrik = v;
    FSchulform = v;
    FBK_Aktiv = v == QLatin1String("BK") || v == QLatin1String("SB");
}

void TPruefungsAlgorithmus::setWriter(TPruefWriter *writer)
{
    m_writer = writer;
}

// A writer given through setWriter takes precedence; setting a null pointer goes back to the SQL
// writer on the current connection.
TPruefWriter &TPruefungsAlgorithmus::Writer()
{
    return m_writer ? *m_writer : *m_sqlWriter;
}

// Reads one entry per line, in file order, from the program directory. If the file cannot be
// opened, the list stays empty and no message is given.
void TPruefungsAlgorithmus::abschlussHierarchieLaden()
{
    FAbschlussHierarchie.clear();
    QFile f(util::GetExeDir() + QStringLiteral("BKAbschlussHierarchie.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    while (!in.atEnd())
        FAbschlussHierarchie << in.readLine();
}

// One viewer serves all rule sets. Setting an empty function makes MeldungenZeigen fall back to
// the program's message list.
void TPruefungsAlgorithmus::setMeldungenAnzeige(MeldungenAnzeige a)
{
    anzeige() = std::move(a);
}

const TPruefungsAlgorithmus::MeldungenAnzeige &TPruefungsAlgorithmus::meldungenAnzeige()
{
    return anzeige();
}

void BKPruefungsAlgorithmusRegistrieren(BKPruefungsAlgorithmusErzeuger erzeuger)
{
    bkErzeuger() = std::move(erzeuger);
}

// Makes a rule set that the caller owns. The result is null for BK, SB and WB when no maker has
// been registered or when the maker returns nothing, so callers have to check it.
std::unique_ptr<TPruefungsAlgorithmus> PruefungsAlgorithmusNeu(const QString &SchulformKrz,
                                                               const QString &SchulformNr,
                                                               db::Connection *Verbindung,
                                                               rest::TDM_REST *rest)
{
    // Form "V" with number "13" is treated as "GE" from here on; PruefungsAlgorithmusErzeugen
    // applies the same mapping when it sets the form anew.
    const QString sf = (SchulformKrz == QLatin1String("V") && SchulformNr == QLatin1String("13"))
                           ? QStringLiteral("GE")
                           : SchulformKrz;
    std::unique_ptr<TPruefungsAlgorithmus> a;
    if (istBKSBWB(sf)) {
        if (!bkErzeuger())
            return nullptr;
        a = bkErzeuger()(Verbindung);
        if (!a)
            return nullptr;
        // The registered maker receives only the connection, so the catalogue module is handed
        // over afterwards.
        a->FREST = rest;
    } else {
        a = std::make_unique<TAllgPruefungsAlgorithmus>(Verbindung, rest);
    }
    a->setSchulform(sf);
    if (TessilSettings)
        a->FIgnNichtGemahnte5 = TessilSettings->FIgnNichtGemahnte5;
    return a;
}

// Returns the shared rule set, making it on the first call. The pointer stays owned by the holder
// and is valid until PruefungsAlgorithmusFreigeben; callers must not delete it.
TPruefungsAlgorithmus *PruefungsAlgorithmusErzeugen(const QString &SchulformKrz, const QString &SchulformNr,
                                                    int SJA_ID, db::Connection *Verbindung,
                                                    int AnzahlAbschnitte, int DauerUnterrichtseinheit)
{
    auto &i = instanz();
    if (!i)
        i = PruefungsAlgorithmusNeu(SchulformKrz, SchulformNr, Verbindung);
    if (!i)
        return nullptr;
    // The rule set stays; everything that may change while the program runs is applied anew.
    i->setVerbindung(Verbindung);
    i->setSchulform((SchulformKrz == QLatin1String("V") && SchulformNr == QLatin1String("13"))
                        ? QStringLiteral("GE")
                        : SchulformKrz);
    i->setSJA_ID(SJA_ID);
    i->setAnzahlAbschnitte(AnzahlAbschnitte);
    i->setDauerUnterrichtseinheit(DauerUnterrichtseinheit);
    if (TessilSettings)
        i->FIgnNichtGemahnte5 = TessilSettings->FIgnNichtGemahnte5;
    return i.get();
}

// Null until PruefungsAlgorithmusErzeugen has succeeded, and again after
// PruefungsAlgorithmusFreigeben.
TPruefungsAlgorithmus *PruefungsAlgorithmus()
{
    return instanz().get();
}

void PruefungsAlgorithmusFreigeben()
{
    instanz().reset();
}

// --- run -------------------------------------------------------------------------------------

void TPruefungsAlgorithmus::TeilPruefOrdAusfuehren(QString &) {}

// Splits the comma list and skips blank entries: "12, 15,,7" gives 12, 15 and 7. Order and
// duplicates are kept, so a student named twice is calculated twice.
QStringList TPruefungsAlgorithmus::idsZerlegen(const QString &SchuelerIDs)
{
    QStringList ids;
    for (const QString &s : SchuelerIDs.split(QLatin1Char(',')))
        if (!s.trimmed().isEmpty())
            ids << s.trimmed();
    return ids;
}

// Catalogue answers are remembered only within a run. Subject properties, chosen options and trade
// classes are dropped here, so changes made between two runs take effect. With Leeren false, the
// new messages are appended to those of earlier runs.
QStringList TPruefungsAlgorithmus::LaufVorbereiten(bool Leeren, const QString &SchuelerIDs)
{
    if (Leeren)
        MeldungenLeeren();
    FachEigenschaftenNeuLesen();
    m_optionenAuswahl.clear();
    m_fachklassen.clear();
    const QStringList ids = idsZerlegen(SchuelerIDs);
    if (fProgress) {
        fProgress->setMaximum(int(ids.size()));
        fProgress->setPosition(0);
    }
    return ids;
}

// Leaves a note in the collected messages when the user has cancelled. The disclaimer is added
// only if no student's messages have been collected yet, since MeldungenSammeln puts it at the top
// otherwise.
bool TPruefungsAlgorithmus::LaufAbgebrochen()
{
    if (!fProgress || !fProgress->abgebrochen())
        return false;
    if (slMsgGes.isEmpty())
        slMsgGes << Disclaimer;
    slMsgGes << QString() << QStringLiteral("Abbruch durch Benutzer");
    return true;
}

// Advances the progress for invalid entries too, so the bar reaches its maximum. An entry that is
// not an integer is reported at once as a block of its own and the run goes on.
bool TPruefungsAlgorithmus::NaechsteSchuelerID(const QString &text, int *id)
{
    if (fProgress)
        fProgress->weiter();
    bool ok = false;
    *id = text.toInt(&ok);
    if (!ok) {
        slMsg << QStringLiteral("Ungültige Schüler-ID \"%1\"").arg(text);
        MeldungenSammeln();
    }
    return ok;
}

// True means that the run took place, even if it was cancelled or a student could not be saved;
// those cases appear in the messages. Ergebnis carries text only when the start is refused. The
// rules' result text stays in a local variable.
bool TPruefungsAlgorithmus::Ausfuehren(bool Leeren, const QString &SchuelerIDs, QString &Ergebnis,
                                       bool VonBKAbschluss)
{
    // zwischendurch processes window events in the middle of a run, so a click could start a
    // second one on the same fields. It is turned away here before anything is changed.
    if (m_laeuft) {
        Ergebnis = QStringLiteral("Eine Berechnung läuft bereits.");
        return false;
    }
    TLaufSperre sperre(m_laeuft);
    Ergebnis.clear();
    // The course of education in force before the first option of a run is none.
    FBildungsGang.clear();
    const QStringList ids = LaufVorbereiten(Leeren, SchuelerIDs);
    for (const QString &s : ids) {
        int id = 0;
        const bool gueltig = NaechsteSchuelerID(s, &id);
        if (LaufAbgebrochen())
            break;
        if (!gueltig)
            continue;
        FS_ID = id;
        // Begins before the reading transaction is considered. If the writer has opened a
        // transaction on this connection, inTransaction() is true below and no second one is
        // started.
        schuelerBeginnen();
        // A writer that holds no transaction (the recording one): the student's reads still share
        // one, so the database is locked and checked once per student, not once per statement.
        const bool lesen =
            FConTessil && FConTessil->isOpen() && !FConTessil->inTransaction() && FConTessil->begin();
        SchuelerLaden(VonBKAbschluss);
        QString erg;
        if (!fPruefOrdnung.isEmpty())
            PruefOrdnungAusfuehren(erg);
        else
            MeldungHinzu(QStringLiteral(" "));
        // Has to come before schuelerBeenden, so that the result text is saved or discarded
        // together with the grades and degrees, and before MeldungenSammeln, which empties slMsg.
        ErgebnisSchreiben();
        if (lesen)
            FConTessil->commit();
        // Comes before the messages are collected, so that a save error still lands in this
        // student's block.
        schuelerBeenden();
        MeldungenSammeln();
        zwischendurch();
    }
    if (fProgress)
        fProgress->setPosition(0);
    // The statements live for one run: the connection may be closed before the next.
    AnweisungenVergessen();
    MeldungenZeigen();
    return true;
}

// If the writer cannot begin, the error flag is set at once. The student is still calculated, but
// Schreiben then refuses each statement and schuelerBeenden reports the failure.
void TPruefungsAlgorithmus::schuelerBeginnen()
{
    m_schreibfehler = false;
    m_schreibfehlerText.clear();
    if (!Writer().Beginnen()) {
        m_schreibfehler = true;
        m_schreibfehlerText = Writer().Fehlertext();
    }
}

// Completes the student only if no statement failed; a failing completion counts as a write error
// too. In both cases the student's changes are discarded. The message comes after
// ErgebnisSchreiben, so it appears in the list but not in the stored result text.
void TPruefungsAlgorithmus::schuelerBeenden()
{
    if (!m_schreibfehler && !Writer().Abschliessen()) {
        m_schreibfehler = true;
        m_schreibfehlerText = Writer().Fehlertext();
    }
    if (m_schreibfehler) {
        Writer().Verwerfen();
        const bool aktiv = FMeldungAktiv;
        // A rule may have switched messages off. MeldungHinzu would then swallow the save error,
        // so they are switched on for this one message and restored afterwards.
        FMeldungAktiv = true;
        MeldungHinzu(QStringLiteral("Fehler beim Speichern, für diesen Schüler wurde nichts gespeichert: ") +
                     m_schreibfehlerText);
        FMeldungAktiv = aktiv;
    }
}

// The first failure blocks all further writes of this student and keeps its error text, so the
// message names the cause and not a follow-up error. schuelerBeginnen lifts the block for the next
// student.
bool TPruefungsAlgorithmus::Schreiben(const QString &sql, const QVariantList &params)
{
    if (m_schreibfehler)
        return false;
    if (Writer().Ausfuehren(sql, params))
        return true;
    m_schreibfehler = true;
    m_schreibfehlerText = Writer().Fehlertext();
    return false;
}

void TPruefungsAlgorithmus::zwischendurch()
{
    // Lets a window repaint its progress; a second start is refused while the run is under way.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Fills the fields of the student in FS_ID for the term FSJA_ID. The rule set object is reused for
// the whole run, so a new field that is filled here also has to be reset here, or it would carry
// over to the next student.
void TPruefungsAlgorithmus::SchuelerLaden(bool VonBKAbschluss)
{
    fNameDone = false;
    fPrfOrdDone = false;
    fIstVersetzt = false;
    FPONichtUnterstuetzt.clear();
    FSchulform = m_schulformFabrik;
    FIst_BK = FSchulform == QLatin1String("BK") || FSchulform == QLatin1String("SB");
    SchuelerZeilenVergessen();

    // A student without a section row in the term gets empty data.
    FNachname.clear();
    FVorname.clear();
    fSchuelerName.clear();
    FBerufsabschluss = FVolljaehrig = FWiederholung = FFachPraktAnteilAusr = false;
    FJahrgang_ID = 0;
    FLSEntlassart.clear();
    FEntlassart.clear();
    fPruefOrdnung.clear();
    FA_ID = 0;
    FKlasse.clear();
    fKlassenart.clear();
    FGesamtnoteGS = FGesamtnoteNW = 0;
    FFachklasse_ID = 0;
    FFachklasse.clear();
    FSchulgliederung.clear();
    FSchulgliederungDetail.clear();
    FJahrgang.clear();
    FZulassung = FBAP_Vorhanden = false;
    FPraktPrfNote = FNoteKolloquium = 999;
    FNotePraktischePruefung.clear();
    FAnzLeer = 0;
    FAnzahlNichtGemahnt = 0;
    FInfoNichtGemahnt.clear();
    // Collects the last final degree that AbschlussSchreiben stored across the options of one
    // student, so it must not survive into the next.
    fTeilPruefOrdKrzMax.clear();
    FPrognoseIgnorieren = false;

    // The section number is the same for all students of a term, so it is read only when the term
    // changes. Without a connection it becomes 0.
    if (m_abschnittSJA != FSJA_ID) {
        m_abschnittSJA = FSJA_ID;
        fAbschnitt =
            FConTessil
                ? FConTessil
                      ->scalar(QStringLiteral("SELECT Abschnitt FROM Schuljahresabschnitte WHERE ID=?"),
                               {FSJA_ID})
                      .toInt()
                : 0;
    }

    // All joins are inner ones: a student whose section row lacks a class or year matches nothing
    // and keeps the empty values set above, including an empty fPruefOrdnung, which makes
    // Ausfuehren skip the options.
    db::ResultSet rs;
    if (FConTessil &&
        Lesen(QStringLiteral(
                  "SELECT S.ID, S.Name, S.Vorname, S.Berufsabschluss, S.Volljaehrig, S.LSEntlassart, "
                  "S.Entlassart, "
                  "LA.ID AS Abschnitt_ID, LA.Jahrgang_ID, LA.ASDSchulgliederung, LA.PruefOrdnung, "
                  "LA.Fachklasse_ID, "
                  "LA.Gesamtnote_GS, LA.Gesamtnote_NW, LA.Wiederholung, LA.FachPraktAnteilAusr, K.Klasse, "
                  "K.Klassenart, J.ASDJahrgang FROM Schueler S, SchuelerLernabschnittsdaten LA, Klassen K, "
                  "EigeneSchule_Jahrgaenge J WHERE S.ID=? AND LA.Schueler_ID=S.ID AND "
                  "LA.Schuljahresabschnitts_ID=? AND K.ID=LA.Klassen_ID AND J.ID=LA.Jahrgang_ID"),
              rs, {FS_ID, FSJA_ID}) &&
        !rs.rows.isEmpty() && rs.rows.first().size() == 19) {
        // By position: the column list is the one right above.
        const QVariantList &zeile = rs.rows.first();
        FNachname = zeile.at(1).toString();
        FVorname = zeile.at(2).toString();
        FKlasse = zeile.at(16).toString();
        fSchuelerName = FNachname + QStringLiteral(", ") + FVorname + QStringLiteral(" (") + FKlasse +
                        QStringLiteral(")");
        FBerufsabschluss = zeile.at(3).toString() == QLatin1String("+");
        FVolljaehrig = zeile.at(4).toString() == QLatin1String("+");
        FWiederholung = zeile.at(14).toString() == QLatin1String("+");
        FFachPraktAnteilAusr = zeile.at(15).toString() == QLatin1String("+");
        FJahrgang_ID = zeile.at(8).toInt();
        FLSEntlassart = zeile.at(5).toString();
        FEntlassart = zeile.at(6).toString();
        fPruefOrdnung = zeile.at(10).toString();
        FA_ID = zeile.at(7).toInt();
        fKlassenart = zeile.at(17).toString();
        FGesamtnoteGS = zeile.at(12).toInt();
        FGesamtnoteNW = zeile.at(13).toInt();
        FFachklasse_ID = zeile.at(11).toInt();
        FSchulgliederung = zeile.at(9).toString();
        // Keeps the code as stored, because the steps below shorten or replace FSchulgliederung.
        FSchulgliederungDetail = FSchulgliederung;
        FJahrgang = zeile.at(18).toString();
    }

    FGrenznote = FSchulform == QLatin1String("GY") ? 5.0 : 4.0;

    // A comprehensive school student in an R or H branch is calculated by the rules of that form.
    // "RH" is tested first because it also starts with R and has to stay "GE". With the step
    // further below, "R01" ends as form "R" and branch "R", while FSchulgliederungDetail still
    // says "R01".
    if (FSchulform == QLatin1String("GE")) {
        if (FSchulgliederung == QLatin1String("RH"))
            FSchulgliederung = QStringLiteral("GE");
        else if (FSchulgliederung.startsWith(QLatin1Char('R')))
            FSchulform = QStringLiteral("R");
        else if (FSchulgliederung.startsWith(QLatin1Char('H')))
            FSchulform = QStringLiteral("H");
    }

    if (FSchulform == QLatin1String("WB")) {
        if (FSchulgliederung == QLatin1String("K02"))
            FSchulgliederung = QStringLiteral("KL");
        else if (FSchulgliederung == QLatin1String("G02"))
            FSchulgliederung = QStringLiteral("AG");
        else if (FSchulgliederung == QLatin1String("R02"))
            FSchulgliederung = QStringLiteral("AR");
    } else if (!FIst_BK) {
        // The empty test comes first because at(0) needs at least one character. A branch that
        // starts with the form's first letter, "***" or no branch all become the form itself;
        // other codes only lose their asterisks.
        if (FSchulgliederung.isEmpty() || FSchulgliederung == QLatin1String("***") ||
            (!FSchulform.isEmpty() && FSchulgliederung.at(0) == FSchulform.at(0)))
            FSchulgliederung = FSchulform;
        else
            FSchulgliederung.remove(QLatin1Char('*'));
    }

    // Derived only now, from the branch after the replacements above.
    FBKGliederung = BKGliederungAusText(FSchulgliederung);
    if (FIst_BK && FachEigenschaftenObjekt())
        FachEigenschaftenObjekt()->GliederungFachklasseSetzen(FSchulgliederung, FFachklasse_ID);

    if (FFachklasse_ID != 0 && FConTessil) {
        if (const auto it = m_fachklassen.constFind(FFachklasse_ID); it != m_fachklassen.cend()) {
            FFachklasse = *it;
        } else {
            db::ResultSet fk;
            if (Lesen(QStringLiteral("SELECT FKS, AP FROM EigeneSchule_Fachklassen WHERE ID=?"), fk,
                      {FFachklasse_ID})) {
                // Remembered for the run, even when no row was found and the text is empty. A
                // failed read is not remembered, so the next student with this class tries again.
                FFachklasse = text(fk, "FKS") + text(fk, "AP");
                m_fachklassen.insert(FFachklasse_ID, FFachklasse);
            }
        }
    }

    FIst_BKAbschl_ZP10 = FIst_BK && VonBKAbschluss;

    static const QStringList oberstufe = {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("Q1"),
                                          QStringLiteral("Q2")};
    // The message does not end the calculation: if an examination regulation is assigned, its
    // options are still tried. The option name is set beforehand because MeldungHinzu prints it in
    // the heading.
    if (oberstufe.contains(FJahrgang)) {
        fTeilPruefOrdLang = fPruefOrdnung;
        MeldungHinzu(QStringLiteral("Bitte verwenden Sie die Kartei-Seite \"Abitur\" oder \"FHR\"."));
    } else if (FIst_BKAbschl_ZP10 && FConTessil) {
        db::ResultSet bk;
        // If the table has no row for the student, text() gives empty strings: the flags become
        // false and the two grades 999. FFachPraktAnteilAusr from the section row is replaced
        // here.
        if (Lesen(QStringLiteral("SELECT * FROM SchuelerBKAbschluss WHERE Schueler_ID=?"), bk, {FS_ID})) {
            FZulassung = text(bk, "Zulassung") == QLatin1String("+");
            FPraktPrfNote = noteOder999(text(bk, "PraktPrfNote"));
            FNoteKolloquium = noteOder999(text(bk, "NoteKolloquium"));
            FBAP_Vorhanden = text(bk, "BAP_Vorhanden") == QLatin1String("+");
            FNotePraktischePruefung = text(bk, "PraktPrfNote");
            FFachPraktAnteilAusr = text(bk, "FachPraktAnteilAusr") == QLatin1String("+");
        }
    }
}

// Fills m_optionen with the options that fit the student, sorted by position, and copies their
// full rows into the catalogue module's student table. That table is emptied first, so it shows no
// rows of the previous student even when nothing fits. Returns false when no option was found.
bool TPruefungsAlgorithmus::OptionenWaehlen()
{
    m_optionen.clear();
    rest::TDM_REST *r = FREST ? FREST : rest::DM_REST;
    if (!r)
        return false;
    db::MemTable *quelle = r->mtblPruefOrd_Optionen;
    db::MemTable *ziel = r->mtblPruefOrd_Optionen_Schueler;
    if (ziel) {
        if (!ziel->isActive())
            ziel->open();
        ziel->emptyTable();
    }
    if (!quelle || !quelle->isActive())
        return false;

    const bool bkSbWb = istBKSBWB(FSchulform);
    // Vocational forms are looked up by school form, the others by branch. A "GE" student with
    // "R01" is therefore searched as "R".
    const QString &zweig = bkSbWb ? FSchulform : FSchulgliederung;
    // Kept only while a run goes: between runs the option table may change. The students of a class
    // find theirs here, so the key is made in one piece and the columns are looked up only when
    // the table is searched.
    QString schluessel;
    if (m_laeuft) {
        // The 9 are the fixed characters: three separators of two, one closing dash and two flags.
        // A student of year 09 in branch "GE" with regulation "X" gets the key "X|-GE--09--GE-00".
        schluessel.reserve(fPruefOrdnung.size() + zweig.size() + FJahrgang.size() + FSchulgliederung.size() +
                           9);
        schluessel += fPruefOrdnung;
        schluessel += QLatin1String("|-");
        schluessel += zweig;
        schluessel += QLatin1String("--");
        schluessel += FJahrgang;
        schluessel += QLatin1String("--");
        schluessel += FSchulgliederung;
        schluessel += QLatin1Char('-');
        schluessel += QLatin1Char(FIst_BK ? '1' : '0');
        schluessel += QLatin1Char(FIst_BKAbschl_ZP10 ? '1' : '0');
        // The key holds each student value that the filter below uses, so a hit can replace the
        // search. A further criterion in the filter has to go into the key as well. Empty
        // selections are remembered too.
        auto it = m_optionenAuswahl.constFind(schluessel);
        if (it != m_optionenAuswahl.cend()) {
            m_optionen = it->optionen;
            if (ziel && !it->zeilen.isEmpty())
                ziel->loadRows(it->zeilen);
            return !m_optionen.empty();
        }
    }

    auto idx = [quelle](const char *n) { return quelle->fieldIndex(QLatin1String(n)); };
    const int iSf = idx("OP_Schulformen"), iPo = idx("OP_POKrz"), iKrz = idx("OP_Krz"),
              iAbB = idx("OP_Abgangsart_B"), iArt = idx("OP_Art"), iBg = idx("OP_Bildungsgang"),
              iName = idx("OP_Name"), iJg = idx("OP_Jahrgaenge"), iBkAnl = idx("OP_BKAnl_Typ"),
              iReih = idx("OP_Reihenfolge");
    // The list columns are searched with dashes on both sides so that only whole entries match:
    // "-R-" is found in "-H-R-" but not in "-RH-".
    const QString x = QLatin1Char('-') + zweig + QLatin1Char('-');
    const QString jg = QLatin1Char('-') + FJahrgang + QLatin1Char('-');
    const QString gl = QLatin1Char('-') + FSchulgliederung + QLatin1Char('-');

    std::vector<std::pair<TOption, QVariantList>> gewaehlt;
    for (int row = 0; row < quelle->recordCount(); ++row) {
        // A column missing from the table reads as an empty string, so the filters on form and
        // year then reject the row.
        auto v = [&](int i) { return i < 0 ? QString() : quelle->rowValue(row, i).toString(); };
        const QString po = v(iPo);
        bool passt;
        // The percent sign is compared as an ordinary character, not as a wildcard. A student's
        // regulation that begins with "APO-BK-03/E" takes the rows whose code itself begins with
        // "APO-BK-03/E%"; the same goes for the 11 series. Otherwise the codes must be equal apart
        // from case.
        if (fPruefOrdnung.startsWith(QLatin1String("APO-BK-03/E"), Qt::CaseInsensitive))
            passt = po.startsWith(QLatin1String("APO-BK-03/E%"), Qt::CaseInsensitive);
        else if (fPruefOrdnung.startsWith(QLatin1String("APO-BK-11/E"), Qt::CaseInsensitive))
            passt = po.startsWith(QLatin1String("APO-BK-11/E%"), Qt::CaseInsensitive);
        else
            passt = po.compare(fPruefOrdnung, Qt::CaseInsensitive) == 0;
        if (!passt)
            continue;
        const int reih = iReih < 0 ? 0 : quelle->rowValue(row, iReih).toInt();
        // Positions 0 and 99 take a row out of the calculation. A missing position column also
        // counts as 0, so then no option is chosen.
        if (reih == 0 || reih == 99)
            continue;
        if (!v(iSf).contains(x, Qt::CaseInsensitive))
            continue;
        if (!v(iJg).contains(jg))
            continue;
        const QString art = v(iArt);
        // The kind decides which options belong to this calculation: "V" and "A" outside the
        // vocational forms, "A" or empty for the vocational final examination, "V" and "F" for the
        // other vocational runs.
        if (!FIst_BK)
            passt = art == QLatin1String("V") || art == QLatin1String("A");
        else if (FIst_BKAbschl_ZP10)
            passt = art == QLatin1String("A") || art.isEmpty();
        else
            passt = art == QLatin1String("V") || art == QLatin1String("F");
        if (!passt)
            continue;
        // Applies to BK and SB only; a WB student is not filtered by this column. Without a branch
        // the check is skipped.
        if (FIst_BK && !FSchulgliederung.isEmpty() && !v(iBkAnl).contains(gl))
            continue;
        TOption o{v(iKrz), v(iName), art, v(iBg), v(iAbB), reih};
        QVariantList werte;
        for (int i = 0; i < quelle->fieldCount(); ++i)
            werte << quelle->rowValue(row, i);
        gewaehlt.emplace_back(o, werte);
    }
    // Equal positions keep the order of the source table (by name).
    std::stable_sort(gewaehlt.begin(), gewaehlt.end(),
                     [](const auto &a, const auto &b) { return a.first.Reihenfolge < b.first.Reihenfolge; });
    QList<QVariantList> zeilen;
    for (auto &g : gewaehlt) {
        m_optionen.push_back(g.first);
        zeilen << g.second;
    }
    if (ziel && !zeilen.isEmpty())
        ziel->loadRows(zeilen);
    if (m_laeuft)
        m_optionenAuswahl.insert(schluessel, {m_optionen, zeilen});
    return !m_optionen.empty();
}

// Runs the student's options in order of position. Each one sets the fTeil and F fields that the
// rules and the writing methods read, then loads its own subject tables. The loop ends early when
// no subjects are found or a rule sets FAbbruch.
void TPruefungsAlgorithmus::PruefOrdnungAusfuehren(QString &Ergebnis)
{
    if (!OptionenWaehlen()) {
        Ergebnis = QStringLiteral("?");
        MeldungHinzu(
            QStringLiteral("Für die Prüfungsordnung des Schülers ist noch kein Algorithmus vorhanden"));
        MeldungHinzu(QStringLiteral("Möglicherweise sind auch falsche Einträge vorhanden"));
        MeldungHinzu(
            QStringLiteral("oder Sie müssen die Berechnung auf den Karteireitern \"BK-Abschluss\", \"FHR\" "
                           "oder \"Abitur\" durchführen"));
    } else {
        // Clears the degree and leaving kind of an earlier calculation before the first option.
        // The options write only what they decide, so an old result could otherwise remain.
        AbschlussSchreiben(255, QString());
        FAbbruch = false;
        // The loop walks a copy, so it stays valid even if m_optionen is filled anew while an
        // option runs.
        const std::vector<TOption> optionen = m_optionen;
        for (const TOption &o : optionen) {
            fTeilPruefOrdKrz = o.Krz;
            fTeilPruefOrdLang = o.Name;
            FPruefungsArt = o.Art;
            FBildungsGang = o.Bildungsgang;
            // The dash stands for no leaving kind: EntlassartSchreiben leaves the student's row
            // alone for it, whereas an empty text would set the columns to NULL.
            FAbgangsart = o.Abgangsart_B.isEmpty() ? QStringLiteral("-") : o.Abgangsart_B;
            // The subjects are loaded before the code is examined, so "KV5" options get their
            // tables as well; they merely go on when nothing was loaded. The argument tells the
            // loader whether further options follow.
            if (!FaecherLaden(optionen.size() > 1) && !o.Krz.contains(QLatin1String("KV5"))) {
                MeldungHinzu(QStringLiteral("Keine Fächer gefunden oder zu wenig Noten eingetragen"));
                break;
            }
            TeilPruefOrdAusfuehren(Ergebnis);
            if (FAbbruch)
                break;
        }
    }
    // Parts without an algorithm are listed once, after all options. The names are copied first so
    // that the loop does not depend on the field while MeldungHinzu reads it.
    if (!FPONichtUnterstuetzt.isEmpty()) {
        const QStringList keys = FPONichtUnterstuetzt;
        MeldungHinzu(QStringLiteral(" "));
        MeldungHinzu(
            QStringLiteral("Hinweis: Für die Prüfungsordnung \"%1\" sind einige Teile nicht als Algorithmus "
                           "hinterlegt")
                .arg(fPruefOrdnung));
        for (const QString &k : keys)
            MeldungHinzu(k);
    }
    FPONichtUnterstuetzt.clear();
    fTeilPruefOrdKrz.clear();
    fTeilPruefOrdLang.clear();
}

// --- writing ---------------------------------------------------------------------------------

void TPruefungsAlgorithmus::VersetzungSchreiben(const QString &Krz)
{
    // A promotion already written is final for this student: later options cannot replace a "V".
    // Other codes may still be overwritten by the next option.
    if (fIstVersetzt)
        return;
    // Outside WB, promotion is decided only in the last section of the year. With two sections per
    // year, section 1 writes nothing.
    if (FSchulform != QLatin1String("WB") && fAbschnitt != FAnzahlAbschnitte)
        return;
    if (Krz == QLatin1String("?"))
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=NULL WHERE ID=?"),
                  {FA_ID});
    else
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=? WHERE ID=?"),
                  {Krz, FA_ID});
    fIstVersetzt = Krz == QLatin1String("V");
}

// Uses the student's form after SchuelerLaden, so a student moved to "R" or "H" never counts here.
// In form "GE", year 09 is a prognosis in each section and year 10 until the last one.
bool TPruefungsAlgorithmus::IstPrognose() const
{
    if (FPrognoseIgnorieren || FSchulform != QLatin1String("GE"))
        return false;
    return FJahrgang == QLatin1String("09") ||
           (FJahrgang == QLatin1String("10") && fAbschnitt != FAnzahlAbschnitte);
}

// Writes the outcome of an option by kind: 255 clears, 0 stores that there is none, 1 stores the
// option's code, 2 and 3 store a lesser outcome unless a better one stands. Course "A" uses the
// column Abschluss and course "B" the column Abschluss_B, so the two do not overwrite each other's
// code.
void TPruefungsAlgorithmus::AbschlussSchreiben(int Art, const QString &Entlassart)
{
    const QString krz = fTeilPruefOrdKrz;
    const bool a = FBildungsGang == QLatin1String("A");
    const bool b = FBildungsGang == QLatin1String("B");
    switch (Art) {
    case 255:
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=Null, Abschluss=NULL, "
                                 "Abschluss_B=NULL WHERE ID=?"),
                  {FA_ID});
        EntlassartSchreiben(QString());
        return;
    case 0:
        Schreiben(QStringLiteral(
                      "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=NULL WHERE ID=?"),
                  {0, FA_ID});
        if (!Entlassart.isEmpty())
            Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=? WHERE ID=?"), {Entlassart, FS_ID});
        return;
    case 1:
        if (a) {
            if (krz.isEmpty())
                Schreiben(
                    QStringLiteral(
                        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=NULL WHERE ID=?"),
                    {1, FA_ID});
            else if (IstPrognose())
                Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlIstPrognose=?, "
                                         "AbschlussArt=NULL, Abschluss=? WHERE ID=?"),
                          {QStringLiteral("+"), krz, FA_ID});
            else {
                Schreiben(QStringLiteral(
                              "UPDATE SchuelerLernabschnittsdaten SET AbschlIstPrognose=?, AbschlussArt=?, "
                              "Abschluss=? WHERE ID=?"),
                          {QStringLiteral("-"), 1, krz, FA_ID});
                // Remembered so that a later option ending in case 3 can write this code again
                // instead of clearing it.
                fTeilPruefOrdKrzMax = krz;
            }
        } else if (b) {
            if (krz.isEmpty())
                Schreiben(
                    QStringLiteral(
                        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss_B=NULL WHERE ID=?"),
                    {1, FA_ID});
            else
                Schreiben(
                    QStringLiteral(
                        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss_B=? WHERE ID=?"),
                    {1, krz, FA_ID});
        }
        EntlassartSchreiben(FAbgangsart);
        return;
    case 2:
    case 3: {
        // Stays -1 when the value is NULL, the row is missing or the read fails; the outcome is
        // then written as if nothing had been reached.
        int gespeichert = -1;
        if (FConTessil) {
            const QVariant v = Wert(
                QStringLiteral("SELECT AbschlussArt, Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=?"),
                {FA_ID});
            if (v.isValid() && !v.isNull())
                gespeichert = v.toInt();
        }
        // A stored 1 is kept against kind 2, but kind 3 replaces it. Example: option one writes 1
        // with its code, option two reports 2, and the row stays as it is.
        if (gespeichert == 1 && Art != 3)
            return;
        const bool prognose = IstPrognose();
        if (!prognose && a) {
            const QString max = fTeilPruefOrdKrzMax;
            if (max.isEmpty())
                Schreiben(
                    QStringLiteral(
                        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=NULL WHERE ID=?"),
                    {Art, FA_ID});
            else
                Schreiben(
                    QStringLiteral(
                        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=? WHERE ID=?"),
                    {Art, max, FA_ID});
        } else if (!prognose && b) {
            Schreiben(
                QStringLiteral(
                    "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss_B=NULL WHERE ID=?"),
                {Art, FA_ID});
        } else if (Art == 3 && prognose && !krz.isEmpty()) {
            Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?, Abschluss=?, "
                                     "AbschlIstPrognose=? WHERE ID=?"),
                      {1, krz, QStringLiteral("+"), FA_ID});
        }
        return;
    }
    default:
        return;
    }
}

// Three cases: an empty text clears leaving kind and leaving year, "-" changes nothing, and any
// other value is stored with the student's current year. Course "B" never touches these columns.
void TPruefungsAlgorithmus::EntlassartSchreiben(const QString &Entlassart)
{
    if (FBildungsGang == QLatin1String("B"))
        return;
    if (Entlassart.isEmpty())
        Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=NULL, Entlassjahrgang_ID=NULL WHERE ID=?"),
                  {FS_ID});
    else if (Entlassart != QLatin1String("-"))
        Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=?"),
                  {Entlassart, FJahrgang_ID, FS_ID});
}

// Text returns the number as written and keeps its old content when the value is 0 or below or the
// columns are unknown. DSNote on the section row is written in each of these cases.
void TPruefungsAlgorithmus::DurchschnittSchreiben(const QString &Spalte, const QString &TextSpalte,
                                                  QString &Text, double Wert)
{
    if (bekannteDurchschnittsspalten(Spalte, TextSpalte)) {
        if (Wert <= 0) {
            Schreiben(
                QStringLiteral("UPDATE Schueler SET %1=NULL, %2=NULL WHERE ID=?").arg(Spalte, TextSpalte),
                {FS_ID});
        } else if (!FIst_BK) {
            // Here only the number column is written, a whole value without decimals ("3"). The
            // vocational branch writes "3,0" and the average in words as well.
            Text = deutscheZahl(Wert);
            Schreiben(QStringLiteral("UPDATE Schueler SET %1=? WHERE ID=?").arg(Spalte), {Text, FS_ID});
        } else {
            Text = kommaZahl(Wert);
            Schreiben(QStringLiteral("UPDATE Schueler SET %1=?, %2=? WHERE ID=?").arg(Spalte, TextSpalte),
                      {Text, DurchschnittAlsText(Wert), FS_ID});
        }
    }
    DSNoteSchreiben(Wert);
}

void TPruefungsAlgorithmus::DSNoteSchreiben(double Wert)
{
    if (Wert <= 0)
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET DSNote=NULL WHERE ID=?"), {FA_ID});
    else
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET DSNote=? WHERE ID=?"),
                  {kommaZahl(Wert), FA_ID});
}

// --- messages --------------------------------------------------------------------------------

void TPruefungsAlgorithmus::MeldungHinzu(const QString &Text)
{
    if (!FMeldungAktiv || Text.isEmpty())
        return;
    const bool kopfSchon = fNameDone;
    if (!fNameDone) {
        slMsg << fSchuelerName << Trennlinie;
        if (FBKGliederung != glD01 && FAnzLeer > 0) {
            // Integer division: with 9 subjects the half is 4, so 5 subjects without a grade give
            // the warning and 4 only the hint.
            if (fCS.Anzahl() / 2 < FAnzLeer)
                slMsg << QStringLiteral(
                    "WARNUNG: Viele Fächer ohne Noten! Das Berechnungsergebnis könnte daher falsch sein.");
            else
                slMsg << QStringLiteral("Hinweis: Nicht alle Fächer benotet");
        }
    }
    // For an option on the list of unsupported parts no regulation heading is printed;
    // PruefOrdnungAusfuehren names these parts at the end.
    if (!fPrfOrdDone && !FPONichtUnterstuetzt.contains(fTeilPruefOrdKrz)) {
        // A further regulation heading within the same student is set off by an empty line.
        // Directly below the name it is not needed.
        if (kopfSchon)
            slMsg << QString();
        if (fPruefOrdnung.isEmpty())
            slMsg << QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen");
        else if (!fTeilPruefOrdLang.isEmpty())
            slMsg << QStringLiteral("Prüfungsordnung: ") + fTeilPruefOrdLang;
        if (FPruefungsArt == QLatin1String("V") && !FIst_BK && FSchulform != QLatin1String("WB") &&
            !IstPrognose()) {
            if (FAnzahlNichtGemahnt == 1)
                slMsg << QStringLiteral(
                    "Achtung: Es wurde ein Fach mit Note 5 oder 6 gefunden, das nicht gemahnt "
                    "wurde");
            else if (FAnzahlNichtGemahnt > 1)
                slMsg << QStringLiteral(
                             "Achtung: Es wurden %1 Fächer mit Note 5 oder 6 gefunden, die nicht gemahnt "
                             "wurden")
                             .arg(FAnzahlNichtGemahnt);
            if (!FInfoNichtGemahnt.isEmpty()) {
                slMsg << FInfoNichtGemahnt;
                // Cleared after printing, so the details appear once even if another regulation
                // heading follows.
                FInfoNichtGemahnt.clear();
            }
        }
    }
    fNameDone = true;
    fPrfOrdDone = true;
    slMsg << Text;
}

// Stores the student's messages as one text with Windows line ends in the section row. It needs
// slMsg still filled, hence the call before MeldungenSammeln.
void TPruefungsAlgorithmus::ErgebnisSchreiben()
{
    // Local time costs a time-zone lookup: made once per second, not once per student.
    const qint64 sekunde = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (sekunde != m_datumSekunde) {
        m_datumSekunde = sekunde;
        m_datumText = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    slMsg.prepend(QStringLiteral("Datum: %1").arg(m_datumText));
    // Prepended after the date, so the disclaimer stands first and the date second.
    slMsg.prepend(Disclaimer);
    QString text;
    for (const QString &z : std::as_const(slMsg))
        text += z + QStringLiteral("\r\n");
    Schreiben(QStringLiteral("update SchuelerLernabschnittsdaten set PruefAlgoErgebnis=? where ID=?"),
              {text, FA_ID});
    // Takes only the disclaimer out again: the collected list carries it once at the top, while
    // the date stays with each student.
    slMsg.removeFirst();
}

// Moves the student's messages to the end of the run's list, with the disclaimer before the first
// block and an empty line before each further one. Without messages nothing is added, not even the
// empty line.
void TPruefungsAlgorithmus::MeldungenSammeln()
{
    if (slMsg.isEmpty())
        return;
    if (slMsgGes.isEmpty())
        slMsgGes << Disclaimer;
    else
        slMsgGes << QString();
    slMsgGes << slMsg;
    slMsg.clear();
}

// Shows the collected list but does not empty it; that happens in the next run with Leeren set or
// through MeldungenLeeren.
void TPruefungsAlgorithmus::MeldungenZeigen()
{
    if (slMsgGes.isEmpty())
        return;
    // Without a viewer of its own the engine uses the program's message list (the window that
    // the interface installs at start).
    if (anzeige())
        anzeige()(slMsgGes, Caption);
    else
        util::ShowMessageList(slMsgGes, Caption);
}

void TPruefungsAlgorithmus::MeldungenLeeren()
{
    slMsg.clear();
    slMsgGes.clear();
}

} // namespace rules

/*
 * Works out from a table of rules which data of former students and teachers is old enough to go,
 * counts it and deletes it person by person. Einsetzen completes a rule's SQL with the selection
 * of persons for its period. IsSomethingToDelete fills the counts, which LoeschInfosHolen lists
 * and DatenLoeschen uses to pick its rules, so counting has to come first. The database work runs
 * in one transaction with a savepoint per person, and document folders follow after the commit.
 * Dates in Tessil_Verwaltung decide whether the reminder to delete is shown.
 */
#include "signin/loeschchecker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QRegularExpression>
#include <algorithm>

#include "core/db/connection.h"
#include "core/school/abhaengigetabellen.h"
#include "core/util/fileutils.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"

TTessilLoeschChecker *LoeschChecker = nullptr;

TTessilLoeschChecker *LoeschCheckerAnlegen(const QString &db_fmt, int sjr, int User_ID, db::Connection *acon)
{
    // The arguments count only for the call that creates the object. A later call with another
    // school year, user or connection gets the existing checker with its old values, until
    // LoeschCheckerFreigeben has been called.
    if (!LoeschChecker)
        LoeschChecker = new TTessilLoeschChecker(db_fmt, sjr, User_ID, acon);
    return LoeschChecker;
}

void LoeschCheckerFreigeben()
{
    // Resetting the pointer lets the next LoeschCheckerAnlegen build a new checker instead of
    // returning a dangling one. A second call is harmless, as deleting a null pointer does
    // nothing.
    delete LoeschChecker;
    LoeschChecker = nullptr;
}

namespace {

// Stands in a rule's SQL where Einsetzen puts the subselect of person IDs.
const QString kPlatzhalter = QStringLiteral("$$$");
// StammdatenLeeren writes this status into a blanked student row, and the selections of leavers
// leave out rows that have it, so a blanked student is not picked again.
constexpr int kStatusGeleert = 10;

int jahrVon(const QVariant &v)
{
    // An empty date counts as the year 1899.
    if (v.isNull() || !v.isValid())
        return 1899;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().year();
    const QDateTime dt = v.toDateTime();
    if (dt.isValid())
        return dt.date().year();
    // Last resort for text that does not convert to a date and time as a whole: "2024-02-15 xyz"
    // is cut to its first ten characters and gives 2024. Text that fails here too counts as 1899,
    // like an empty date.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.year() : 1899;
}

QString trennlinie()
{
    return QString(94, QLatin1Char('-'));
}

} // namespace

// The columns of Schueler that survive blanking. StammdatenLeeren sets every other column to NULL,
// apart from Status, which gets a value of its own. A column added to the table is therefore
// blanked too unless it is entered here.
const QStringList &TTessilLoeschChecker::SchuelerFelder()
{
    static const QStringList felder = {
        QStringLiteral("ID"),           QStringLiteral("GU_ID"),           QStringLiteral("Name"),
        QStringLiteral("Vorname"),      QStringLiteral("Geburtsdatum"),    QStringLiteral("Klasse"),
        QStringLiteral("AktSchuljahr"), QStringLiteral("AktAbschnitt"),    QStringLiteral("PruefOrdnung"),
        QStringLiteral("Volljaehrig"),  QStringLiteral("Geschlecht"),      QStringLiteral("Jahrgang_ID"),
        QStringLiteral("ASDJahrgang"),  QStringLiteral("SchulpflichtErf"), QStringLiteral("Entlassjahrgang"),
        QStringLiteral("Entlassdatum")};
    return felder;
}

// The counterpart for K_Lehrer: what is not named here is set to NULL when a teacher's master data
// is blanked.
const QStringList &TTessilLoeschChecker::LehrerFelder()
{
    static const QStringList felder = {
        QStringLiteral("ID"),        QStringLiteral("GU_ID"),      QStringLiteral("Kuerzel"),
        QStringLiteral("Nachname"),  QStringLiteral("Vorname"),    QStringLiteral("Sichtbar"),
        QStringLiteral("Statistik"), QStringLiteral("FuerExport"), QStringLiteral("Sortierung")};
    return felder;
}

TTessilLoeschChecker::TTessilLoeschChecker(const QString &db_fmt, int sjr, int User_ID, db::Connection *acon)
    : m_dbFormat(db_fmt), m_schuljahr(sjr), m_userID(User_ID), m_connection(acon)
{
    // The rules take their texts and bound values from m_schuljahr at this moment, so the school
    // year has to be set before, and a different year needs a new checker.
    RegelnAnlegen();
}

TTessilLoeschChecker::~TTessilLoeschChecker() = default;

void TTessilLoeschChecker::setProgressBar(QProgressBar *p)
{
    m_progress = p;
}

void TTessilLoeschChecker::setMSGLabel(QLabel *l)
{
    m_label = l;
}

QProgressBar *TTessilLoeschChecker::ProgressBar() const
{
    return m_progress;
}

QLabel *TTessilLoeschChecker::MSGLabel() const
{
    return m_label;
}

QDate TTessilLoeschChecker::Heute() const
{
    // A valid m_heute replaces the system date, which fixes the day that is written into
    // Tessil_Verwaltung.
    return m_heute.isValid() ? m_heute : QDate::currentDate();
}

// Builds both statements of a rule from the same row part, so that counting and selecting cannot
// drift apart. For the phone numbers the count becomes SELECT COUNT(ID) AS cnt FROM
// SchuelerTelefone WHERE Schueler_ID IN ($$$). The order of the calls is the order in which the
// rules are counted and listed.
void TTessilLoeschChecker::RegelHinzufuegen(const QString &text, const QString &typ, int jahre, bool stamm,
                                            const QString &tabelle, const QString &feld,
                                            const QString &ausgewaehlt, const QString &gezaehlt,
                                            const QString &zeilen, const QString &personArt)
{
    TTessilLoeschInfo i;
    i.AnzeigeText = text;
    i.DatenTyp = typ;
    i.JahreZurueck = jahre;
    i.StammDaten = stamm;
    i.Tabellenname = tabelle;
    i.IDentFeld = feld;
    i.SQLSelect = QStringLiteral("SELECT COUNT(%1) AS cnt FROM %2").arg(gezaehlt, zeilen);
    i.SQLDelete = QStringLiteral("SELECT %1 FROM %2").arg(ausgewaehlt, zeilen);
    i.PersonArt = personArt;
    // The person kind is the first bound value, because PersonArt=? stands before the placeholder
    // in those rules and the values of the person selection are appended later.
    if (!personArt.isEmpty())
        i.Werte << personArt;
    m_infos.append(i);
}

void TTessilLoeschChecker::RegelnAnlegen()
{
    const QString vorjahr = SchuljahrText(m_schuljahr - 1);
    // The comparison is strict and is bound to the current school year itself: with 2024 it finds
    // terms of 2023 and earlier, which agrees with the year shown in the rule's text.
    const QString vorJahrBed = QStringLiteral(
        "Schuljahresabschnitts_ID in (select SJA.ID from Schuljahresabschnitte SJA where SJA.Jahr<?)");
    const QString S = QStringLiteral("S"), L = QStringLiteral("L");
    const auto A = [](const char *s) { return QString::fromUtf8(s); };
    // For tables that know the student only through a term row: the inner select turns person IDs
    // into term IDs. The finished text still holds the placeholder exactly once.
    const auto proAbschnitt = [](const char *tabelle) {
        return QStringLiteral(
                   "%1 WHERE Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE "
                   "A.Schueler_ID IN ($$$) )")
            .arg(QLatin1String(tabelle));
    };
    const auto proLehrerAbschnitt = [](const char *tabelle) {
        return QStringLiteral("%1 WHERE Abschnitt_ID IN (SELECT A.ID FROM LehrerAbschnittsdaten A WHERE "
                              "A.Lehrer_ID IN ($$$) )")
            .arg(QLatin1String(tabelle));
    };
    const auto proSchueler = [](const char *tabelle) {
        return QStringLiteral("%1 WHERE Schueler_ID IN ($$$)").arg(QLatin1String(tabelle));
    };
    const auto proLehrer = [](const char *tabelle) {
        return QStringLiteral("%1 WHERE Lehrer_ID IN ($$$)").arg(QLatin1String(tabelle));
    };
    const QString id = QStringLiteral("ID"), sid = QStringLiteral("Schueler_ID"),
                  lid = QStringLiteral("Lehrer_ID");

    // Rules 1 and 2 select on their own: a term before the current school year.
    RegelHinzufuegen(A("mit Löschmarkierung und Schuljahr %1 oder früher").arg(vorjahr), S, 1, false,
                     A("Schueler"), id, id, id,
                     QStringLiteral("Schueler WHERE %1 AND Geloescht=?").arg(vorJahrBed));
    // Set afterwards because RegelHinzufuegen binds nothing but a person kind. The order must
    // follow the question marks: first the year inside the term condition, then the deletion mark.
    m_infos.last().Werte = {m_schuljahr, QStringLiteral("+")};
    RegelHinzufuegen(
        A("mit Status \"Neuaufnahme\" bzw. \"Warteliste\" und Schuljahr %1 oder früher").arg(vorjahr), S, 1,
        false, A("Schueler"), id, id, id,
        QStringLiteral("Schueler WHERE %1 AND Status IN (0,1)").arg(vorJahrBed));
    m_infos.last().Werte = {m_schuljahr};
    // The flag for master data makes this rule decide over the row in Schueler itself. RegelDeckt
    // ignores such rules, so it does not stand for any dependent table.
    RegelHinzufuegen(A("Schüler-Stammdaten"), S, 20, true, A("Schueler"), id, id, id,
                     A("Schueler WHERE ID IN ($$$)"));
    RegelHinzufuegen(A("Adressen"), S, 10, false, A("Schueler_AllgAdr"), id, id, id,
                     proSchueler("Schueler_AllgAdr"));
    RegelHinzufuegen(A("Bisher besuchte Schulen"), S, 10, false, A("SchuelerAbgaenge"), id, id, id,
                     proSchueler("SchuelerAbgaenge"));
    RegelHinzufuegen(A("Merkmale"), S, 10, false, A("SchuelerMerkmale"), id, id, id,
                     proSchueler("SchuelerMerkmale"));
    RegelHinzufuegen(A("Mitgliedschaft in individuellen Schülergruppen"), S, 10, false,
                     A("SchuelerListe_Inhalt"), sid, sid, sid, proSchueler("SchuelerListe_Inhalt"));
    RegelHinzufuegen(A("Vermerke"), S, 10, false, A("SchuelerVermerke"), id, id, id,
                     proSchueler("SchuelerVermerke"));
    RegelHinzufuegen(A("Telefonnummern"), S, 10, false, A("SchuelerTelefone"), id, id, id,
                     proSchueler("SchuelerTelefone"));
    RegelHinzufuegen(A("Mitgliedschaft in Personengruppen"), S, 10, false, A("Personengruppen_Personen"), id,
                     id, id, A("Personengruppen_Personen WHERE PersonArt=? AND Person_ID IN ($$$)"), S);
    RegelHinzufuegen(A("Erziehungsberechtigte"), S, 10, false, A("SchuelerErzAdr"), id, id, id,
                     proSchueler("SchuelerErzAdr"));
    // The memberships of parents are stored under the IDs of SchuelerErzAdr, not of the student,
    // hence the extra select. The kind E keeps them apart from student and teacher rows in the
    // same table.
    RegelHinzufuegen(A("Mitgliedschaft von Erziehungsberechtigten in Personengruppen"), S, 10, false,
                     A("Personengruppen_Personen"), id, id, id,
                     A("Personengruppen_Personen WHERE PersonArt=? AND Person_ID IN (SELECT E.ID FROM "
                       "SchuelerErzAdr E where E.Schueler_ID IN ($$$) )"),
                     QStringLiteral("E"));
    RegelHinzufuegen(A("Lernabschnittsdaten"), S, 10, false, A("SchuelerLernabschnittsdaten"), id, id, id,
                     proSchueler("SchuelerLernabschnittsdaten"));
    RegelHinzufuegen(A("KAoA"), S, 10, false, A("SchuelerKAoADaten"), id, id, id,
                     proAbschnitt("SchuelerKAoADaten"));
    // The table has no ID column of its own: counted by rows, deleted per term row.
    RegelHinzufuegen(A("Ankreuzkompetenzen"), S, 10, false, A("SchuelerAnkreuzfloskeln"), A("Abschnitt_ID"),
                     A("Abschnitt_ID"), A("*"), proAbschnitt("SchuelerAnkreuzfloskeln"));
    // Both joined tables have an ID column, so the counted and selected column needs its alias.
    RegelHinzufuegen(A("Bemerkungen (z.B. ASV)"), S, 10, false, A("SchuelerLD_PSFachBem"), id, A("B.ID"),
                     A("B.ID"),
                     A("SchuelerLD_PSFachBem B, SchuelerLernabschnittsdaten A WHERE B.Abschnitt_ID=A.ID AND "
                       "A.Schueler_ID IN ($$$)"));
    RegelHinzufuegen(
        A("Leistungsdaten"), S, 10, false, A("SchuelerLeistungsdaten"), id, A("L.ID"), A("L.ID"),
        A("SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A WHERE L.Abschnitt_ID=A.ID AND "
          "A.Schueler_ID IN ($$$)"));
    RegelHinzufuegen(A("Weitere Abiturdaten"), S, 10, false, A("SchuelerAbitur"), sid, sid, sid,
                     proSchueler("SchuelerAbitur"));
    RegelHinzufuegen(A("Abiturfächer"), S, 10, false, A("SchuelerAbiFaecher"), sid, sid, sid,
                     proSchueler("SchuelerAbiFaecher"));
    RegelHinzufuegen(A("Weitere Abschlussdaten"), S, 10, false, A("SchuelerBKAbschluss"), sid, sid, sid,
                     proSchueler("SchuelerBKAbschluss"));
    RegelHinzufuegen(A("Abschlussfächer"), S, 10, false, A("SchuelerBKFaecher"), sid, sid, sid,
                     proSchueler("SchuelerBKFaecher"));
    RegelHinzufuegen(A("Weitere FHR-Daten"), S, 10, false, A("SchuelerFHR"), sid, sid, sid,
                     proSchueler("SchuelerFHR"));
    RegelHinzufuegen(A("FHR-Fächer"), S, 10, false, A("SchuelerFHRFaecher"), sid, sid, sid,
                     proSchueler("SchuelerFHRFaecher"));
    RegelHinzufuegen(A("Sprachenfolgen"), S, 10, false, A("SchuelerSprachenfolge"), id, id, id,
                     proSchueler("SchuelerSprachenfolge"));
    RegelHinzufuegen(
        A("Teilleistungen"), S, 5, false, A("SchuelerEinzelleistungen"), id, A("E.ID"), A("E.ID"),
        A("SchuelerEinzelleistungen E, SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A WHERE "
          "E.Leistung_ID=L.ID and L.Abschnitt_ID=A.ID and A.Schueler_ID in ($$$)"));
    RegelHinzufuegen(A("Tagesbezogene Fehlzeiten"), S, 5, false, A("SchuelerFehlstunden"), id, A("F.ID"),
                     A("F.ID"),
                     A("SchuelerFehlstunden F,SchuelerLernabschnittsdaten A WHERE F.Abschnitt_ID=A.ID AND "
                       "A.Schueler_ID IN ($$$)"));
    RegelHinzufuegen(A("Förderempfehlungen"), S, 5, false, A("SchuelerFoerderempfehlungen"), A("GU_ID"),
                     A("GU_ID"), A("GU_ID"), proAbschnitt("SchuelerFoerderempfehlungen"));
    RegelHinzufuegen(A("Grundschuldaten"), S, 5, false, A("SchuelerGSDaten"), sid, sid, sid,
                     proSchueler("SchuelerGSDaten"));
    RegelHinzufuegen(A("Zuweisungen"), S, 5, false, A("SchuelerZuweisungen"), A("Abschnitt_ID"),
                     A("Z.Abschnitt_ID"), A("Z.Abschnitt_ID"),
                     A("SchuelerZuweisungen Z, SchuelerLernabschnittsdaten A WHERE Z.Abschnitt_ID=A.ID AND "
                       "A.Schueler_ID IN ($$$)"));
    RegelHinzufuegen(A("Stammdaten der Lehrkräfte"), L, 5, true, A("K_Lehrer"), id, id, id,
                     A("K_Lehrer WHERE ID IN ($$$)"));
    // One teacher usually has several term rows: the count gives the rows, while the select names
    // each teacher once.
    RegelHinzufuegen(A("Abschnittsdaten der Lehrkräfte"), L, 5, false, A("LehrerAbschnittsdaten"), lid,
                     A("DISTINCT Lehrer_ID"), id, proLehrer("LehrerAbschnittsdaten"));
    RegelHinzufuegen(A("Nicht-unterrichtliche Tätigkeit der Lehrkräfte"), L, 5, false, A("LehrerAnrechnung"),
                     id, id, id, proLehrerAbschnitt("LehrerAnrechnung"));
    RegelHinzufuegen(A("Minderleistung der Lehrkräfte"), L, 5, false, A("LehrerEntlastung"), id, id, id,
                     proLehrerAbschnitt("LehrerEntlastung"));
    RegelHinzufuegen(A("Mehrleistung der Lehrkräfte"), L, 5, false, A("LehrerMehrleistung"), id, id, id,
                     proLehrerAbschnitt("LehrerMehrleistung"));
    RegelHinzufuegen(A("Fotos der Lehrkräfte"), L, 5, false, A("LehrerFotos"), lid, lid, lid,
                     proLehrer("LehrerFotos"));
    RegelHinzufuegen(A("Funktionen der Lehrkräfte"), L, 5, false, A("LehrerFunktionen"), id, id, id,
                     proLehrerAbschnitt("LehrerFunktionen"));
    RegelHinzufuegen(A("Lehrämter der Lehrkräfte"), L, 5, false, A("LehrerLehramt"), lid, lid, lid,
                     proLehrer("LehrerLehramt"));
    RegelHinzufuegen(A("Lehrbefähigungen der Lehrkräfte"), L, 5, false, A("LehrerLehramtLehrbef"), lid, lid,
                     lid, proLehrer("LehrerLehramtLehrbef"));
    RegelHinzufuegen(A("Fachrichtungen der Lehrkräfte"), L, 5, false, A("LehrerLehramtFachr"), lid, lid, lid,
                     proLehrer("LehrerLehramtFachr"));
    RegelHinzufuegen(A("Mitgliedschaft in Personengruppen"), L, 5, false, A("Personengruppen_Personen"), id,
                     id, id, A("Personengruppen_Personen WHERE PersonArt=? AND Person_ID IN ($$$)"), L);
}

// The text has to begin with the bare column name, since the callers write the alias "S." directly
// in front of it. With school year 2024 and n = 5 the bound value is 2019, which means terms of
// 2018 and earlier.
TTessilLoeschChecker::TAuswahl TTessilLoeschChecker::AbschnittVorJahrBedingung(int n) const
{
    return {QStringLiteral("Schuljahresabschnitts_ID in (select SJA.ID from Schuljahresabschnitte SJA where "
                           "SJA.Jahr<?)"),
            {m_schuljahr - n}};
}

// Returns SQL and values as a pair whose order has to match: status, leaving date, then year. With
// school year 2024 and n = 5 a student is selected who left before 1 December 2019, or who has no
// leaving date and whose term belongs to 2018 or earlier. A longer period selects a subset of a
// shorter one, so a person can belong to several periods.
TTessilLoeschChecker::TAuswahl TTessilLoeschChecker::SchuelerAuswahl(int n) const
{
    const TAuswahl vorJahr = AbschnittVorJahrBedingung(n);
    if (n == 1 || m_sonderfall)
        return {QStringLiteral("SELECT S.ID FROM Schueler S WHERE S.%1 AND ((S.Status in (0,1) ) OR "
                               "(S.Geloescht=?) )")
                    .arg(vorJahr.sql),
                vorJahr.werte + QVariantList{QStringLiteral("+")}};
    // Leavers: left before 1 December of the year Schuljahr - n, or without a leaving date in a
    // term of an earlier school year.
    return {
        QStringLiteral("SELECT S.ID FROM Schueler S WHERE S.Status<>? AND ((S.Entlassdatum IS NOT NULL AND "
                       "S.Entlassdatum<?) OR ( S.Entlassdatum is null and S.%1) )")
            .arg(vorJahr.sql),
        QVariantList{kStatusGeleert, QDate(m_schuljahr - n, 12, 1)} + vorJahr.werte};
}

// Teachers without a leaving date are never selected, because a comparison with NULL is not true
// in SQL. For 2024 and n = 5 the limit is 1 December 2019.
TTessilLoeschChecker::TAuswahl TTessilLoeschChecker::LehrerAuswahl(int n) const
{
    return {QStringLiteral("SELECT L.ID FROM K_Lehrer L WHERE L.DatumAbgang<?"),
            {QDate(m_schuljahr - n, 12, 1)}};
}

// Repeats the leaver condition of SchuelerAuswahl and adds the folder column. The two conditions
// have to be changed together, or folders and deleted persons no longer match.
TTessilLoeschChecker::TAuswahl TTessilLoeschChecker::DokumentenAuswahl(int n) const
{
    const TAuswahl vorJahr = AbschnittVorJahrBedingung(n);
    return {
        QStringLiteral("SELECT S.ID, S.Dokumentenverzeichnis FROM Schueler S WHERE S.Status<>? AND "
                       "((S.Entlassdatum IS NOT NULL AND S.Entlassdatum<?) OR ( S.Entlassdatum is null and "
                       "S.%1) ) AND S.Dokumentenverzeichnis IS NOT NULL")
            .arg(vorJahr.sql),
        QVariantList{kStatusGeleert, QDate(m_schuljahr - n, 12, 1)} + vorJahr.werte};
}

TTessilLoeschChecker::TAuswahl TTessilLoeschChecker::Einsetzen(const QString &text,
                                                               const TTessilLoeschInfo &info) const
{
    // Rules 1 and 2 carry their complete condition and come back unchanged with their own values.
    if (!text.contains(kPlatzhalter))
        return {text, info.Werte};
    const TAuswahl a =
        info.DatenTyp == u"S" ? SchuelerAuswahl(info.JahreZurueck) : LehrerAuswahl(info.JahreZurueck);
    QString sql = text;
    sql.replace(kPlatzhalter, a.sql);
    // The rule's own values come first because its question marks stand before the placeholder.
    // The replacement would fill several placeholders, but the values are appended once, so a
    // rule's text may contain the placeholder only once.
    return {sql, info.Werte + a.werte};
}

void TTessilLoeschChecker::melden(int pos, int max, const QString &text)
{
    if (m_progress) {
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so the
        // closing call melden(0, 0, ...) is raised to a maximum of 1 and leaves an empty bar.
        m_progress->setMaximum(std::max(max, 1));
        m_progress->setValue(pos);
    }
    if (m_label) {
        m_label->setVisible(max > 0);
        m_label->setText(text);
    }
    if (Fortschritt)
        Fortschritt(pos, max, text);
    // Lets the widgets repaint during a long run. User input stays queued, so a click cannot start
    // a second action in the middle of a count or a deletion.
    if (m_progress || m_label)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Counts the rows of each rule and keeps the number in the rule. Without a connection it returns
// before m_checkdone is set, so a later call of LoeschInfosHolen tries again; once the flag is
// set, the list is made from the stored numbers without new queries.
bool TTessilLoeschChecker::IsSomethingToDelete()
{
    bool etwas = false;
    if (!m_connection)
        return false;
    const int n = int(m_infos.size());
    for (int i = 0; i < n; ++i) {
        TTessilLoeschInfo &info = m_infos[i];
        melden(i + 1, n, info.AnzeigeText);
        const TAuswahl a = Einsetzen(info.SQLSelect, info);
        db::ResultSet rs;
        if (m_connection->select(a.sql, rs, a.werte) && !rs.rows.isEmpty())
            info.Anzahl = rs.rows.first().value(0).toInt();
        else
            // A failed count keeps the rule from being listed or deleted.
            util::MessageDialog(a.sql + QStringLiteral("\n") + m_connection->lastErrorText(), util::mtError,
                                util::mbOK);
        if (info.Anzahl > 0)
            etwas = true;
    }
    melden(0, 0, QString());
    m_checkdone = true;
    return etwas;
}

// Appends to the caller's list without clearing it, one entry such as "Telefonnummern (12)" per
// rule. The period has to match exactly: asking for 10 years does not include the rules for 5 or
// 20.
void TTessilLoeschChecker::LoeschInfosHolen(const QString &Daten_Typ, int Jahre_zurueck, QStringList &infos)
{
    if (!m_checkdone)
        IsSomethingToDelete();
    for (const TTessilLoeschInfo &i : m_infos)
        if (i.DatenTyp == Daten_Typ && i.JahreZurueck == Jahre_zurueck && i.Anzahl > 0)
            infos << QStringLiteral("%1 (%2)").arg(i.AnzeigeText).arg(i.Anzahl);
}

// Reads the person ID from the first column. A failed query gives an empty list and an entry in
// m_fehler, so DatenLoeschen goes on with fewer persons but returns false in the end.
QList<qint64> TTessilLoeschChecker::IDsHolen(const TAuswahl &a)
{
    QList<qint64> ids;
    db::ResultSet rs;
    if (!m_connection->select(a.sql, rs, a.werte)) {
        m_fehler << QStringLiteral("%1: %2").arg(a.sql, m_connection->lastErrorText());
        return ids;
    }
    for (const QVariantList &r : rs.rows)
        ids << r.value(0).toLongLong();
    return ids;
}

// Tells whether a rule is responsible for a dependent table. The name alone is not enough for
// Personengruppen_Personen, which has separate rules for students, parents and teachers; there the
// kind of link has to agree as well.
bool TTessilLoeschChecker::RegelDeckt(const TTessilLoeschInfo &r, const school::TAbhaengigeTabelle &t) const
{
    if (r.StammDaten || r.Tabellenname.compare(QLatin1String(t.Tabelle), Qt::CaseInsensitive) != 0)
        return false;
    using VK = school::TVerknuepfung;
    if (r.PersonArt.isEmpty())
        return true;
    const VK art = r.PersonArt == u"S"   ? VK::SchuelerPerson
                   : r.PersonArt == u"E" ? VK::ErzieherPerson
                                         : VK::LehrerPerson;
    return t.Art == art;
}

// Gives a person in an error message as name, first name and ID. If the row cannot be read, the ID
// alone is used, so the message still points to someone.
QString TTessilLoeschChecker::PersonName(const QString &typ, qint64 id)
{
    db::ResultSet rs;
    const bool ok =
        typ == u"S"
            ? m_connection->select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), rs, {id})
            : m_connection->select(QStringLiteral("select Nachname, Vorname from K_Lehrer where ID=?"), rs,
                                   {id});
    if (!ok || rs.rows.isEmpty())
        return QString::number(id);
    return QStringLiteral("%1, %2 (%3)")
        .arg(rs.rows[0].value(0).toString(), rs.rows[0].value(1).toString())
        .arg(id);
}

// Empties the master row instead of deleting it. The statement is put together from the columns
// the database reports and is kept per person type, so the columns are read once and not again for
// each person.
bool TTessilLoeschChecker::StammdatenLeeren(const QString &typ, qint64 id)
{
    const bool schueler = typ == u"S";
    QString &sql = schueler ? m_leerenSchueler : m_leerenLehrer;
    if (sql.isEmpty()) {
        const QString tabelle = schueler ? QStringLiteral("Schueler") : QStringLiteral("K_Lehrer");
        const QStringList &behalten = schueler ? SchuelerFelder() : LehrerFelder();
        QStringList leeren;
        // Status is left out here because it is assigned its own value below; otherwise the same
        // column would appear twice in one UPDATE.
        for (const db::ColumnInfo &c : m_connection->columns(tabelle))
            if (!behalten.contains(c.name, Qt::CaseInsensitive) &&
                !(schueler && c.name.compare(u"Status", Qt::CaseInsensitive) == 0))
                leeren << c.name + QStringLiteral("=NULL");
        if (schueler)
            leeren << QStringLiteral("Status=?");
        sql = QStringLiteral("update %1 set %2 where ID=?").arg(tabelle, leeren.join(QLatin1Char(',')));
    }
    // The student statement has one question mark more, for the status, and it stands before the
    // one for the ID.
    const QVariantList werte = schueler ? QVariantList{kStatusGeleert, id} : QVariantList{id};
    return m_connection->execute(sql, werte);
}

// Deletes for one person type and the chosen periods. Only rules with a count above zero take
// part, so without a preceding IsSomethingToDelete nothing is due and the result is true with
// nothing done. A cancelled run can return true as well; m_abgebrochen tells the difference.
bool TTessilLoeschChecker::DatenLoeschen(const QString &Daten_Typ, const TJahreZurueck &Jahre_zurueck,
                                         bool stammDaten_behalten, bool dok_verw)
{
    m_fehler.clear();
    m_erledigt = 0;
    m_abbrechen = false;
    m_abgebrochen = false;
    if (!m_connection)
        return false;
    QList<int> faellig;
    for (int i = 0; i < m_infos.size(); ++i) {
        m_infos[i].Erledigt = 0;
        const TTessilLoeschInfo &r = m_infos[i];
        if (r.DatenTyp == Daten_Typ && Jahre_zurueck.contains(r.JahreZurueck) && r.Anzahl > 0)
            faellig << i;
    }
    if (faellig.isEmpty())
        return true;

    const bool schueler = Daten_Typ == u"S";
    // A member and not a local variable, because SchuelerAuswahl reads it too. Each way out from
    // here on has to reset it, or later selections would return marked students instead of
    // leavers.
    m_sonderfall = schueler && Jahre_zurueck.contains(1);
    const QList<school::TAbhaengigeTabelle> &liste =
        schueler ? school::SchuelerTabellen() : school::LehrerTabellen();

    // One set of persons per run. With the deletion mark or status 0/1 these are exactly the
    // students of the rules 1 and 2, who go with every dependent row; otherwise per period the
    // persons of its selection.
    QMap<qint64, QSet<int>> perioden; // person -> periods whose selection holds them
    // Taken from the due rules and not from the chosen periods, so a period in which nothing was
    // counted does not select any persons.
    QSet<int> faelligePerioden;
    for (int i : faellig)
        faelligePerioden << m_infos[i].JahreZurueck;
    QMap<qint64, QList<int>> sonderRegeln; // person -> rules 1 and 2 that hold them
    if (m_sonderfall) {
        for (int i : faellig)
            if (m_infos[i].JahreZurueck == 1)
                for (qint64 id : IDsHolen(Einsetzen(m_infos[i].SQLDelete, m_infos[i]))) {
                    // A student who is marked for deletion and also has status 0 or 1 is found by
                    // both rules: the map holds the person once, while both rules are remembered
                    // for the totals.
                    perioden[id] << 1;
                    sonderRegeln[id] << i;
                }
    } else {
        for (int p : faelligePerioden)
            for (qint64 id : IDsHolen(schueler ? SchuelerAuswahl(p) : LehrerAuswahl(p)))
                perioden[id] << p;
    }
    // The keys of a QMap are unique and sorted, so each person is handled once and in ascending
    // order of ID.
    const QList<qint64> personen = perioden.keys();

    // The folders are read before the run: blanking empties the column.
    QList<QPair<qint64, QString>> ordner;
    if (dok_verw && schueler) {
        db::ResultSet rs;
        const TAuswahl a = DokumentenAuswahl(Jahre_zurueck.contains(20) ? 20 : 10);
        if (m_connection->select(a.sql, rs, a.werte))
            for (const QVariantList &r : rs.rows)
                ordner.append({r.value(0).toLongLong(), r.value(1).toString()});
    }

    const int schritte = int(personen.size()) + (dok_verw ? 1 : 0);
    QSet<qint64> geloescht;
    bool ok = true;
    {
        // The block ends the transaction and the cache before the folders are deleted and the date
        // is stored.
        db::StatementCache cache(*m_connection);
        db::Transaction tx(*m_connection);
        if (!tx.isActive()) {
            m_fehler << m_connection->lastErrorText();
            m_sonderfall = false;
            return false;
        }
        int pos = 0;
        for (qint64 person : personen) {
            // Looked at between two persons only, so nobody is left half deleted. The persons
            // finished before the cancellation are still committed below.
            if (m_abbrechen) {
                m_abgebrochen = true;
                break;
            }
            const QSet<int> &p = perioden[person];
            ++pos;
            melden(pos, schritte, QStringLiteral("%1 von %2").arg(pos).arg(personen.size()));
            // The rules that reach this person.
            QList<int> regeln = sonderRegeln.value(person);
            // With the special case the rules came from their own queries. Otherwise a rule
            // applies when its period holds the person: someone who left in 2003 belongs to 5, 10
            // and 20 years in school year 2024, and someone who left in 2012 to 5 and 10.
            if (!m_sonderfall)
                for (int i : faellig)
                    if (p.contains(m_infos[i].JahreZurueck))
                        regeln << i;
            bool stammdatenRegel = false;
            for (int i : regeln)
                stammdatenRegel = stammdatenRegel || m_infos[i].StammDaten || m_sonderfall;
            // The wish to keep master data counts only outside the special case. With it the row
            // stays and is blanked further down; marked students and those with status 0 or 1 lose
            // their row regardless.
            const bool zeileWeg = stammdatenRegel && !(stammDaten_behalten && !m_sonderfall);
            // The tables: all when the master row goes; else those of the rules, the tables
            // without a rule of their own with the data of the longest period below master data,
            // and whatever hangs on a table that goes.
            QSet<const school::TAbhaengigeTabelle *> tabellen;
            const int ohneRegelPeriode = schueler ? 10 : 5;
            for (const school::TAbhaengigeTabelle &t : liste) {
                bool rein = zeileWeg;
                bool gedeckt = false;
                for (const TTessilLoeschInfo &r : m_infos)
                    if (r.DatenTyp == Daten_Typ && RegelDeckt(r, t)) {
                        gedeckt = true;
                        break;
                    }
                // Only the rules that reach this person count here, whereas the loop above asked
                // whether any rule of the type covers the table at all.
                for (int i : regeln)
                    rein = rein || RegelDeckt(m_infos[i], t);
                if (!gedeckt && p.contains(ohneRegelPeriode) && faelligePerioden.contains(ohneRegelPeriode))
                    rein = true;
                if (rein)
                    tabellen << &t;
            }
            // Repeats until a pass adds nothing, since a table can depend on another that is
            // itself added late. If term rows go, the grades that hang on them go, and then the
            // partial grades that hang on those. A single pass would miss a child listed before
            // its parent. The loop ends because the set only grows and the list is finite.
            for (bool weiter = true; weiter;) {
                weiter = false;
                for (const school::TAbhaengigeTabelle &t : liste) {
                    const char *eltern = school::ElternTabelle(t);
                    if (!eltern || tabellen.contains(&t))
                        continue;
                    for (const school::TAbhaengigeTabelle *e : std::as_const(tabellen))
                        if (qstrcmp(e->Tabelle, eltern) == 0) {
                            // The insertion may rebuild the set that the inner loop is walking
                            // through, so the break has to follow before its iterator is used
                            // again.
                            tabellen << &t;
                            weiter = true;
                            break;
                        }
                }
            }

            // Each person gets a savepoint inside the common transaction. An error is noted for
            // that person and the loop goes on with the next one.
            school::Sicherungspunkt sp(*m_connection);
            QString fehler;
            bool personOk = sp.isActive();
            if (!personOk)
                fehler = m_connection->lastErrorText();
            // The set holds addresses of entries in liste, so this matches only when the delete
            // functions pass those same entries and not copies.
            const auto auswahl = [&](const school::TAbhaengigeTabelle &t) { return tabellen.contains(&t); };
            if (personOk && stammdatenRegel && zeileWeg && !schueler)
                personOk = school::LehrerVerweiseLoesen(*m_connection, person, &fehler);
            // Dependent rows go before the master row, because they refer to it by its ID. The
            // tables to clear are decided by the callback, entry by entry.
            if (personOk)
                personOk = schueler
                               ? school::SchuelerDatenLoeschen(*m_connection, person, true, auswahl, &fehler)
                               : school::LehrerDatenLoeschen(*m_connection, person, auswahl, &fehler);
            if (personOk && stammdatenRegel) {
                if (zeileWeg)
                    personOk =
                        m_connection->execute(schueler ? QStringLiteral("delete from Schueler where ID=?")
                                                       : QStringLiteral("delete from K_Lehrer where ID=?"),
                                              {person});
                else
                    personOk = StammdatenLeeren(Daten_Typ, person);
                if (!personOk)
                    fehler = m_connection->lastErrorText();
            }
            // The savepoint is released only after all steps succeeded, and a failed release
            // counts as a failure of this person.
            if (personOk && !sp.freigeben()) {
                personOk = false;
                fehler = m_connection->lastErrorText();
            }
            if (personOk) {
                ++m_erledigt;
                geloescht << person;
                // Counts persons, not rows, so the number can differ from Anzahl, which holds the
                // rows counted before the run.
                for (int i : regeln)
                    ++m_infos[i].Erledigt;
            } else {
                ok = false;
                m_fehler << QStringLiteral("%1: %2").arg(PersonName(Daten_Typ, person), fehler);
            }
        }
        // If the commit fails, no deletion has taken effect: the total goes back to 0, and the
        // return comes before the folder step, so the documents stay as well. Removed folders
        // could not be brought back by a rollback.
        if (!tx.commit()) {
            m_fehler << m_connection->lastErrorText();
            m_sonderfall = false;
            melden(0, 0, QString());
            m_erledigt = 0;
            return false;
        }
    }
    m_sonderfall = false;

    if (dok_verw && schueler) {
        melden(schritte, schritte, QStringLiteral("Dokumentenverwaltung"));
        for (const auto &[id, gespeichert] : std::as_const(ordner)) {
            // Folders of persons whose deletion failed, or who were not reached before a
            // cancellation, stay in place.
            if (!geloescht.contains(id))
                continue;
            QString grund;
            const QString pfad = DokumentenOrdner(m_dokHaupt, gespeichert, &grund);
            if (pfad.isEmpty()) {
                // An empty path without a reason means there is nothing to delete; with a reason
                // the folder was refused and is reported.
                if (!grund.isEmpty())
                    m_fehler << QStringLiteral(
                                    "Dokumentenverzeichnis \"%1\" (Schüler-ID %2) übersprungen: %3")
                                    .arg(gespeichert)
                                    .arg(id)
                                    .arg(grund);
                continue;
            }
            // Caught per folder, so one that cannot be removed does not stop the others. The entry
            // in m_fehler makes the whole call return false although the database part is already
            // committed.
            try {
                DeleteDirectory(pfad);
            } catch (const EUtilError &e) {
                m_fehler << QStringLiteral("Dokumentenverzeichnis \"%1\" (Schüler-ID %2): %3")
                                .arg(gespeichert)
                                .arg(id)
                                .arg(e.message());
            }
        }
    }
    LoeschDatumSetzen();
    melden(0, 0, QString());
    return ok && m_fehler.isEmpty();
}

// Turns the stored folder into a full path, or into an empty string if it must not or need not be
// deleted. The result is an existing directory strictly below the main directory; grund is
// optional and is filled only for a refusal.
QString TTessilLoeschChecker::DokumentenOrdner(const QString &haupt, const QString &gespeichert,
                                               QString *grund)
{
    const auto nein = [&](const QString &g) {
        if (grund)
            *grund = g;
        return QString();
    };
    if (grund)
        grund->clear();
    const QString wert = NormalizePath(gespeichert).trimmed();
    if (wert.isEmpty())
        return {};
    if (haupt.trimmed().isEmpty())
        return nein(QStringLiteral("kein Hauptverzeichnis der Dokumentenverwaltung eingestellt"));
    static const QRegularExpression laufwerk(QStringLiteral("^[A-Za-z]:"));
    // Has to be checked before the parts are joined: "/abc" appended to the main directory would
    // otherwise pass as a folder inside it.
    if (wert.startsWith(QLatin1Char('/')) || laufwerk.match(wert).hasMatch())
        return nein(QStringLiteral("absoluter Pfad"));
    // Resolves symbolic links and gives an empty string for a path that does not exist. The main
    // directory needs the same treatment as the target, or the comparison of the two would fail
    // through a link alone.
    const QString basis = QFileInfo(NormalizePath(haupt)).canonicalFilePath();
    if (basis.isEmpty())
        return nein(QStringLiteral("Hauptverzeichnis der Dokumentenverwaltung nicht gefunden"));
    const QFileInfo ziel(QDir::cleanPath(basis + QLatin1Char('/') + wert));
    if (!ziel.exists())
        return {}; // nothing to delete
    const QString pfad = ziel.canonicalFilePath();
    // With the main directory /data/docs, a stored "." gives the directory itself and "../docs2/x"
    // gives /data/docs2/x; both are refused. The slash at the end of the prefix matters, since
    // /data/docs2 also begins with /data/docs. A link that leads outside is refused too, as its
    // target is compared.
    if (pfad == basis || !pfad.startsWith(basis + QLatin1Char('/')))
        return nein(QStringLiteral("liegt nicht innerhalb des Hauptverzeichnisses der Dokumentenverwaltung"));
    if (!ziel.isDir())
        return nein(QStringLiteral("kein Verzeichnis"));
    return pfad;
}

// Lists the leavers for 5 years, which includes those of the longer periods. The joins need a term
// row for the student's current term and a class, so a student without them is not listed. If
// nobody is found, the list stays empty, without headings.
void TTessilLoeschChecker::NamenHolen(QStringList &slNamen)
{
    slNamen.clear();
    if (!m_connection)
        return;
    const TAuswahl s = SchuelerAuswahl(5);
    db::ResultSet rs;
    if (m_connection->select(
            QStringLiteral(
                "select SS.Name, SS.Vorname, SJA.Jahr, K.Klasse from Schueler SS, "
                "SchuelerLernabschnittsdaten AA, Schuljahresabschnitte SJA, Klassen K where SS.ID in "
                "(%1) and AA.Schueler_ID=SS.ID and AA.Schuljahresabschnitts_ID=SS.Schuljahresabschnitts_ID "
                "and SJA.ID=SS.Schuljahresabschnitts_ID and K.ID=AA.Klassen_ID order by SS.Name, "
                "SS.Vorname")
                .arg(s.sql),
            rs, s.werte) &&
        !rs.rows.isEmpty()) {
        slNamen << QStringLiteral(
                       "Schüler und Schülerinnen, die vor 5 Jahren oder früher die Schule verlassen haben")
                << trennlinie();
        for (const QVariantList &r : rs.rows)
            slNamen << QStringLiteral("%1, %2 (%3, %4)")
                           .arg(r.value(0).toString(), r.value(1).toString(), r.value(3).toString(),
                                SchuljahrText(r.value(2).toInt()));
    }
    const TAuswahl l = LehrerAuswahl(5);
    rs = {};
    if (m_connection->select(
            QStringLiteral(
                "select Nachname, Vorname from K_Lehrer where ID in (%1) order by Nachname, Vorname")
                .arg(l.sql),
            rs, l.werte) &&
        !rs.rows.isEmpty()) {
        // The blank line separates the two sections and is left out when there are no students
        // above.
        if (!slNamen.isEmpty())
            slNamen << QString();
        slNamen << QStringLiteral("Lehrkräfte, die vor 5 Jahren oder früher die Schule verlassen haben")
                << trennlinie();
        for (const QVariantList &r : rs.rows)
            slNamen << QStringLiteral("%1, %2").arg(r.value(0).toString(), r.value(1).toString());
    }
}

bool TTessilLoeschChecker::Verwaltung(const QString &sql, const QVariantList &werte)
{
    return m_connection && m_connection->execute(sql, werte);
}

// Decides whether the reminder is due and may write to the database while doing so. If the state
// cannot be read, no reminder is shown.
bool TTessilLoeschChecker::PruefeObLoeschHinweisZeigen()
{
    if (!m_connection)
        return false;
    db::ResultSet rs;
    if (!m_connection->select(
            QStringLiteral("select DatumLoeschfristHinweisDeaktiviert, "
                           "DatumLoeschfristHinweisDeaktiviertUserID, DatumDatenGeloescht from "
                           "Tessil_Verwaltung"),
            rs) ||
        rs.rows.isEmpty())
        return false;
    const QVariantList &r = rs.rows.first();
    // Quiet if the data was deleted, or the reminder switched off, in the year of the current
    // school year or later. In 2024 a date of 5 November 2023 no longer counts; an empty date
    // gives 1899 and never holds the reminder back.
    if (jahrVon(r.value(2)) >= m_schuljahr || jahrVon(r.value(0)) >= m_schuljahr)
        return false;
    const bool leer = r.value(0).isNull() && r.value(1).isNull() && r.value(2).isNull();
    if (!leer)
        // State of an earlier school year: wiped, the notice comes again.
        NeuInitialisieren();
    return true;
}

// Stores who switched the reminder off and when, and clears the deletion date, so just one of the
// two dates is set at a time.
bool TTessilLoeschChecker::LoeschHinweisDeAktivieren()
{
    return Verwaltung(QStringLiteral("UPDATE Tessil_Verwaltung SET DatumLoeschfristHinweisDeaktiviert=?, "
                                     "DatumLoeschfristHinweisDeaktiviertUserID=?, DatumDatenGeloescht=NULL"),
                      {Heute(), m_userID});
}

// The opposite case: the deletion date alone is enough to keep the reminder quiet, so the marks
// for switching it off are cleared.
bool TTessilLoeschChecker::LoeschDatumSetzen()
{
    return Verwaltung(QStringLiteral("UPDATE Tessil_Verwaltung SET DatumLoeschfristHinweisDeaktiviert=NULL, "
                                     "DatumLoeschfristHinweisDeaktiviertUserID=NULL, DatumDatenGeloescht=?"),
                      {Heute()});
}

// Brings back the state in which all three columns are NULL, which PruefeObLoeschHinweisZeigen
// treats as never answered.
bool TTessilLoeschChecker::NeuInitialisieren()
{
    return Verwaltung(
        QStringLiteral("UPDATE Tessil_Verwaltung SET DatumLoeschfristHinweisDeaktiviert=NULL, "
                       "DatumLoeschfristHinweisDeaktiviertUserID=NULL, DatumDatenGeloescht=NULL"),
        {});
}

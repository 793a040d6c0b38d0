/*
 * Adds people who left the demo school long ago, so that deletion periods have something to act
 * on. write() looks up the current year and a few existing rows as templates, creates old terms 6,
 * 11 and 21 years back, and puts three former students with grades, absences and notes into each.
 * Two students of the previous year without a leaving date and one departed teacher follow. The
 * steps share the looked-up ids and the running student id in the members, so the lookups must
 * come before the methods that insert people.
 */
#include "server/demo/loeschdemo.h"

#include <QDate>
#include <QString>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

struct Ehemalige
{
    const char *name, *vorname;
    int geschlecht;
};

// Three per period: the 5-, 10- and 20-year rules all find someone.
const Ehemalige kVor6[] = {{"Albers", "Jonas", 3}, {"Brinkmann", "Lea", 4}, {"Claasen", "Mats", 3}};
// write() loops over exactly three entries per list, so a list must not become shorter.
const Ehemalige kVor11[] = {{"Dreyer", "Sophie", 4}, {"Eilers", "Tim", 3}, {"Focken", "Mia", 4}};
const Ehemalige kVor21[] = {{"Gerdes", "Hanna", 4}, {"Harms", "Ole", 3}, {"Janssen", "Frieda", 4}};

class RetentionWriter : public DemoWriter
{
public:
    RetentionWriter(db::Connection &c, int currentTermId) : DemoWriter(c), m_term(currentTermId) {}

    // Does nothing if the term is unknown or the school has no class, since klasseIn() needs one
    // to copy. MIN(ID) over an empty table still returns a row, holding NULL, which is why the
    // value is tested and not the number of rows.
    void write()
    {
        const QList<QVariantList> jahr =
            rows(QStringLiteral("SELECT Jahr FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        m_vorlage = rows(QStringLiteral("SELECT MIN(ID) FROM Klassen")).value(0).value(0);
        if (jahr.isEmpty() || m_vorlage.isNull())
            return;
        m_year = jahr[0].value(0).toInt();
        verwaltung();
        m_lehrer = rows(QStringLiteral("SELECT MIN(ID) FROM K_Lehrer")).value(0).value(0);
        m_ort = rows(QStringLiteral("SELECT MIN(ID) FROM K_Ort")).value(0).value(0);
        m_religion = rows(QStringLiteral("SELECT MIN(ID) FROM K_Religion WHERE StatistikKrz IS NOT NULL"))
                         .value(0)
                         .value(0);
        // With no students MAX(ID) is NULL, which converts to 0, so the ids start at 1.
        m_nextId = rows(QStringLiteral("SELECT MAX(ID) FROM Schueler")).value(0).value(0).toLongLong() + 1;
        alteTermine();
        const struct
        {
            int vor;
            const Ehemalige *wer;
        } perioden[] = {{6, kVor6}, {11, kVor11}, {21, kVor21}};
        // A school year ends in the following calendar year, hence 6, 11 and 21 instead of 5, 10
        // and 20. With 2024 as the current year, the first group belongs to 2018 and left in July
        // 2019, five years before the summer of 2024. Status alternates 8, 9, 8 within each group,
        // so both values occur in every period.
        for (const auto &p : perioden)
            for (int i = 0; i < 3; ++i)
                ehemalige(p.wer[i], termin(m_year - p.vor), m_year - p.vor, i % 2 == 0 ? 8 : 9);
        sonstige();
        lehrer();
    }

private:
    void verwaltung()
    {
        // The UPDATE below changes existing rows only, so a row is created first if the table is
        // empty.
        if (rows(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")).value(0).value(0).toInt() == 0)
            exec(QStringLiteral("INSERT INTO Tessil_Verwaltung (DatenGeprueft, GU_ID) VALUES ('+', ?)"),
                 {QStringLiteral("{DEMO-VERWALTUNG}")});
        // The notice comes at the first sign-in.
        exec(QStringLiteral("UPDATE Tessil_Verwaltung SET DatumLoeschfristHinweisDeaktiviert=NULL, "
                            "DatumLoeschfristHinweisDeaktiviertUserID=NULL, DatumDatenGeloescht=NULL"));
    }

    // Returns the id of the second term of a school year and creates the term if needed. Repeated
    // calls for a year therefore give the same term. A term created here has no links to its
    // neighbours; alteTermine() sets them for the old ones.
    int termin(int jahr)
    {
        const QList<QVariantList> r =
            rows(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE Jahr=? AND Abschnitt=2"), {jahr});
        if (!r.isEmpty())
            return r[0].value(0).toInt();
        return int(insert(QStringLiteral("INSERT INTO Schuljahresabschnitte (Jahr, Abschnitt) VALUES (?, 2)"),
                          {jahr}));
    }

    // The old terms stand before the first one of the demo, in one chain.
    void alteTermine()
    {
        // Starts from the earliest term that has no predecessor, which is where the older terms
        // are to be attached.
        QVariant folge =
            rows(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE VorigerAbschnitt_ID IS "
                                "NULL ORDER BY Jahr, Abschnitt"))
                .value(0)
                .value(0);
        // Must run from the newest to the oldest, because each term is linked in front of the one
        // handled before it. The result in time order is 21, 11, 6 years back, then the demo's
        // first term, with both directions set for each pair.
        for (int vor : {6, 11, 21}) {
            const int t = termin(m_year - vor);
            if (!folge.isNull()) {
                exec(QStringLiteral("UPDATE Schuljahresabschnitte SET FolgeAbschnitt_ID=? WHERE ID=?"),
                     {folge, t});
                exec(QStringLiteral("UPDATE Schuljahresabschnitte SET VorigerAbschnitt_ID=? WHERE ID=?"),
                     {t, folge});
            }
            folge = t;
        }
    }

    // The class of the term: a copy of the demo's first class with its teacher when the term has none.
    QVariantList klasseIn(int t)
    {
        // Both ways out return ID, Klasse and Jahrgang_ID in this order, which schueler() reads by
        // position. The first student of an old term causes the copy, and the others of that term
        // find it here.
        QList<QVariantList> k = rows(QStringLiteral("SELECT ID, Klasse, Jahrgang_ID FROM Klassen WHERE "
                                                    "Schuljahresabschnitts_ID=? ORDER BY ID"),
                                     {t});
        if (!k.isEmpty())
            return k[0];
        // The copy is created with Sichtbar '-', unlike a class in current use; only its term and
        // visibility differ from the template in the copied columns.
        const qint64 id =
            insert(QStringLiteral(
                       "INSERT INTO Klassen (Klasse, Bezeichnung, Jahrgang_ID, ASDKlasse, ASDSchulformNr, "
                       "Fachklasse_ID, Schuljahresabschnitts_ID, Sichtbar) SELECT Klasse, Bezeichnung, "
                       "Jahrgang_ID, ASDKlasse, ASDSchulformNr, Fachklasse_ID, ?, '-' FROM Klassen WHERE ID=?"),
                   {t, m_vorlage});
        exec(
            QStringLiteral("INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (?, ?, 1)"),
            {id, m_lehrer});
        return rows(QStringLiteral("SELECT ID, Klasse, Jahrgang_ID FROM Klassen WHERE ID=?"), {id}).value(0);
    }

    // Writes one student with all dependent rows in the second term of the given year. The student
    // row comes first, then the term row whose id the grades and absences need.
    void schueler(const Ehemalige &e, int t, int jahr, int status, const QVariant &entlassen,
                  const QString &geloescht, const QVariant &ordner)
    {
        const qint64 id = m_nextId++;
        const QVariantList k = klasseIn(t);
        const QString name = QString::fromUtf8(e.name), vorname = QString::fromUtf8(e.vorname);
        // The birthday is in March, 15 years before the school year, on day 1 to 27, so the date
        // is valid for any id: id 100 leaves 19 and gives 20 March.
        exec(QStringLiteral(
                 "INSERT INTO Schueler (ID, GU_ID, Name, Vorname, Geschlecht, Geburtsdatum, Status, "
                 "Entlassdatum, Schuljahresabschnitts_ID, AktSchuljahr, AktAbschnitt, Klasse, "
                 "Jahrgang_ID, Geloescht, Gesperrt, Strassenname, HausNr, Ort_ID, Religion_ID, EMail, "
                 "Dokumentenverzeichnis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, '-', "
                 "'Am Deich', '4', ?, ?, ?, ?)"),
             {id, QStringLiteral("{DEMO-EHEMALIG-%1}").arg(id), name, vorname, e.geschlecht,
              QDate(jahr - 15, 3, 1 + int(id % 27)), status, entlassen, t, jahr, k.value(1), k.value(2),
              geloescht, m_ort, m_religion, QStringLiteral("%1.%2@example.org").arg(vorname, name).toLower(),
              ordner});
        const qint64 abschnitt = insert(
            QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (Schueler_ID, Schuljahresabschnitts_ID, "
                           "Klassen_ID, Klasse, Jahrgang_ID, WechselNr, Jahr, Abschnitt) VALUES (?, ?, ?, ?, "
                           "?, 0, ?, 2)"),
            {id, t, k.value(0), k.value(1), k.value(2), jahr});
        // MIN(ID) yields a single grade row per subject even if several subjects share the
        // abbreviation.
        for (const char *fach : {"D", "M", "E"})
            exec(QStringLiteral(
                     "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Fachlehrer_ID, NotenKrz) "
                     "SELECT ?, MIN(ID), ?, '3' FROM EigeneSchule_Faecher WHERE FachKrz=?"),
                 {abschnitt, m_lehrer, QLatin1String(fach)});
        // The second term lies in the calendar year after the one that names the school year, so
        // absence and note are dated jahr + 1.
        exec(
            QStringLiteral("INSERT INTO SchuelerFehlstunden (Abschnitt_ID, Datum, FehlStd) VALUES (?, ?, 2)"),
            {abschnitt, QDate(jahr + 1, 2, 3)});
        exec(QStringLiteral("INSERT INTO SchuelerVermerke (Schueler_ID, Datum, Bemerkung) VALUES (?, ?, ?)"),
             {id, QDate(jahr + 1, 5, 4), QStringLiteral("Gespräch mit den Eltern")});
    }

    // The folder name uses m_nextId before schueler() takes that value, so it carries the
    // student's own id, for example "Ehemalige\Albers_101". Reading it after the call would give
    // the next student's id.
    void ehemalige(const Ehemalige &e, int t, int jahr, int status)
    {
        // Left at the end of the school year; the folder name as Windows clients store it.
        const QString ordner =
            QStringLiteral("Ehemalige\\%1_%2").arg(QString::fromUtf8(e.name)).arg(m_nextId);
        schueler(e, t, jahr, status, QDate(jahr + 1, 7, 15), QStringLiteral("-"), ordner);
    }

    // Covers two cases that don't depend on a leaving date: a student marked as deleted (Geloescht
    // '+') and one with status 0. Both belong to the previous year and have neither a leaving date
    // nor a document folder.
    void sonstige()
    {
        const int vorjahr = termin(m_year - 1);
        schueler({"Kruse", "Paul", 3}, vorjahr, m_year - 1, 8, QVariant(), QStringLiteral("+"), QVariant());
        schueler({"Lammers", "Emma", 4}, vorjahr, m_year - 1, 0, QVariant(), QStringLiteral("-"), QVariant());
    }

    void lehrer()
    {
        // The abbreviation serves as the mark that this teacher already exists, so a second row is
        // not added.
        if (!rows(QStringLiteral("SELECT ID FROM K_Lehrer WHERE Kuerzel='OLT'")).isEmpty())
            return;
        const qint64 id =
            rows(QStringLiteral("SELECT MAX(ID) FROM K_Lehrer")).value(0).value(0).toLongLong() + 1;
        // The leaving date, 31 July of m_year - 5, closes the school year m_year - 6 in which the
        // term row below lies: for 2024 that is 31 July 2019 and the year 2018.
        exec(QStringLiteral(
                 "INSERT INTO K_Lehrer (ID, GU_ID, Kuerzel, LIDKrz, Nachname, Vorname, Geschlecht, DatumAbgang, "
                 "Sichtbar, Amtsbezeichnung, EMail) VALUES (?, ?, 'OLT', 'OLT', 'Oltmanns', 'Gesa', '4', ?, "
                 "'-', 'StR', 'g.oltmanns@example.org')"),
             {id, QStringLiteral("{DEMO-LEHRER-OLT}"), QDate(m_year - 5, 7, 31)});
        // Inserts one row for each consent kind meant for teachers, all asked but not given; if
        // there are none, nothing is inserted.
        exec(QStringLiteral(
                 "INSERT INTO LehrerDatenschutz (LehrerID, DatenschutzID, Status, Abgefragt) SELECT ?, ID, "
                 "0, 1 FROM K_Datenschutz WHERE PersonArt='L'"),
             {id});
        exec(QStringLiteral(
                 "INSERT INTO LehrerAbschnittsdaten (Lehrer_ID, Schuljahresabschnitts_ID, Jahr, "
                 "Abschnitt, PflichtstdSoll, UnterrichtsStd, RestStd) VALUES (?, ?, ?, 2, 25.5, 25.5, 0)"),
             {id, termin(m_year - 6), m_year - 6});
        exec(QStringLiteral("INSERT INTO LehrerLehramt (Lehrer_ID, LehramtKrz) VALUES (?, 'GY')"), {id});
    }

    int m_term;
    int m_year = 0;
    // Ids of existing rows reused for the new ones. They are QVariant so that a missing row stays
    // NULL when bound, instead of turning into id 0.
    QVariant m_vorlage, m_lehrer, m_ort, m_religion;
    qint64 m_nextId = 1;
};

} // namespace

void writeRetentionData(db::Connection &connection, int currentTermId)
{
    RetentionWriter(connection, currentTermId).write();
}

} // namespace ovrak::demo

/*
 * Adds detail rows to a demo school whose students, sections and grades already exist. One writer
 * object reads the main sections of the active students once; remarks, notes and the copied
 * students then pick from that list by position, while the partial grades run a query of their
 * own. The random choices come from one generator seeded by the caller, so the order of steps and
 * draws decides what a given seed produces. New IDs start at nextId() for a table and are counted
 * up locally from there.
 */
#include "server/demo/schuelerdetails.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"
#include "server/demo/inserter.h"

namespace ovrak::demo {

namespace {

// Private inheritance keeps rows(), exec(), nextId() and m_c out of reach for callers, so run() is
// the one way in. The object lives for a single run and holds its state: the term, the generator
// and the section list.
class StudentDetailWriter : DemoWriter
{
public:
    // The XOR constant differs from the one in SidePanelWriter, so both writers can be given the
    // same seed and still start from different generator states.
    StudentDetailWriter(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0x5344u)
    {
    }

    void run()
    {
        // The phone and guardian kinds, the note kinds, the stage texts and the language
        // sequences come with the school's starting rows and the main generator. The rows
        // written here leave the list of current sections as it is: it is read once.
        m_sections = currentSections();
        // The order is part of the result: the first three steps draw from the same m_rng, so
        // moving one of them, or adding a draw, changes what the later ones write for the same
        // seed. specialStudents() draws nothing and works by fixed positions in m_sections.
        remarks();
        notes();
        partialGrades();
        specialStudents();
    }

private:
    static QString u8(const char *text) { return QString::fromUtf8(text); }

    // Both bounds are included, and hi must not be below lo, so a caller that passes size - 1 has
    // to rule out an empty list first. The numbers of std::uniform_int_distribution are not fixed
    // by the C++ standard, so one seed can give other rows with another standard library.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // The main sections of the current term of active students: ID, student, grade level, class.
    QList<QVariantList> currentSections()
    {
        // The other methods use the columns by position: 0 section, 1 student, 2 grade level, 3
        // class. WechselNr 0 selects the main section, since classChange() stores the earlier part
        // of a term under 1. The sorting matters as well, because students are chosen by their
        // index in this list.
        return rows(QStringLiteral(
                        "SELECT A.ID, A.Schueler_ID, A.Jahrgang_ID, A.Klassen_ID FROM "
                        "SchuelerLernabschnittsdaten A JOIN Schueler S ON "
                        "S.ID = A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND "
                        "S.Status = 2 ORDER BY A.ID"),
                    {m_term});
    }

    // Remarks on work and social behaviour, learning development and promotion of every third
    // student of the current term.
    void remarks()
    {
        static const char *const asv[] = {
            "Arbeitet im Unterricht aufmerksam und zuverlässig mit.",
            "Erledigt die Hausaufgaben meist vollständig und hilft anderen gern.",
            "Lässt sich leicht ablenken; die Mitarbeit schwankt.",
        };
        static const char *const lels[] = {
            "Die Lernentwicklung verläuft erfreulich.",
            "In Mathematik sind die Grundlagen noch unsicher.",
            "Die Leistungen haben sich im Laufe des Halbjahres verbessert.",
        };
        qint64 id = nextId("SchuelerLD_PSFachBem");
        const QList<QVariantList> &sections = m_sections;
        Inserter insert(m_c, QStringLiteral("SchuelerLD_PSFachBem"),
                        {"ID", "Abschnitt_ID", "ASV", "LELS", "BemerkungVersetzung"});
        // The step of 3 from index 0 and the test on 9 work together: with ten sections the rows
        // are for 0, 3, 6 and 9, and of these 0 and 9 carry the promotion remark. The others get
        // NULL there.
        for (int i = 0; i < sections.size(); i += 3) {
            const QVariant versetzung =
                i % 9 == 0 ? QVariant(u8("Die Versetzung ist gefährdet.")) : QVariant();
            // This draw comes before the one for LELS in the next statement; swapping them would
            // give the rows other texts for the same seed.
            const QString asvText = u8(asv[range(0, 2)]);
            insert({id++, sections[i][0], asvText, u8(lels[range(0, 2)]), versetzung});
        }
    }

    // A note of one of the school's note kinds for every fifth active student.
    void notes()
    {
        const QList<QVariantList> kinds =
            rows(QStringLiteral("SELECT ID, Bezeichnung FROM K_Vermerkart ORDER BY ID"));
        // Without a note kind, range() below would be called with an upper bound of -1. Leaving
        // here also uses up no random numbers, so the partial grades then start at an earlier
        // point of the sequence.
        if (kinds.isEmpty())
            return;
        static const char *const texts[] = {
            "Gespräch mit den Eltern über die Mitarbeit geführt.",
            "Attest für den Sportunterricht liegt vor.",
            "Beratung zur Wahl der Kurse in der Oberstufe.",
            "Schriftlicher Verweis wegen wiederholter Störung.",
        };
        qint64 id = nextId("SchuelerVermerke");
        const QList<QVariantList> &sections = m_sections;
        // The dates hang on the day of the run, so they differ between runs even with the same
        // seed. Four months are at least 120 days and the offset below is at most 110, which keeps
        // each note in the past.
        const QDate from = QDate::currentDate().addMonths(-4);
        Inserter insert(m_c, QStringLiteral("SchuelerVermerke"),
                        {"ID", "Schueler_ID", "VermerkArt_ID", "Datum", "Bemerkung", "AngelegtVon"});
        // Starting at 1 takes the indexes 1, 6, 11, 16, 21 and so on, mostly other students than
        // those with remarks; the two meet at 6, 21 and each fifteenth index after that.
        for (int i = 1; i < sections.size(); i += 5) {
            const QVariantList &kind = kinds[range(0, int(kinds.size()) - 1)];
            const QDateTime datum(from.addDays(range(0, 110)), QTime(0, 0), Qt::UTC);
            insert({id++, sections[i][1], kind[0], datum, u8(texts[range(0, 3)]), QStringLiteral("Admin")});
        }
    }

    // The kinds of partial grades and, for the graded subjects of every fourth active student of
    // the current term, two or three partial grades by the subject teacher.
    void partialGrades()
    {
        static const char *const kinds[] = {"Klassenarbeit", "Test", "Mündliche Mitarbeit", "Hausaufgaben",
                                            "Referat"};
        qint64 kindId = nextId("K_Einzelleistungen");
        // Remembers where the new kinds begin. A kind that already exists uses up no ID, so after
        // the loop the IDs from firstKind to kindId - 1 are exactly the kinds inserted here,
        // without gaps.
        const qint64 firstKind = kindId;
        int sort = 0;
        for (const char *k : kinds) {
            // Looks the kind up by its text, because the ID an existing kind may have is not known
            // here. Skipped kinds do not advance sort either, so the inserted ones are numbered
            // from 1 without gaps.
            if (m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Einzelleistungen WHERE Bezeichnung = ?"),
                           {u8(k)})
                    .toInt() > 0)
                continue;
            exec(QStringLiteral(
                     "INSERT INTO K_Einzelleistungen (ID, Bezeichnung, Sortierung) VALUES (?, ?, ?)"),
                 {kindId++, u8(k), ++sort});
        }
        // No kind was inserted, so the ID range to choose from is empty and range() would get an
        // upper bound of -1. In that case no partial grades are written at all.
        if (kindId == firstKind)
            return;
        static const char *const grades[] = {"1", "2+", "2", "2-", "3+", "3", "3-", "4", "4-", "5"};
        // The choice goes by the student's ID, not by position: a student whose ID is divisible by
        // 4 is taken with all graded subjects of the main section. Sorting by L.ID ties the random
        // draws to the same rows on each run.
        const QList<QVariantList> gradeRows =
            rows(QStringLiteral(
                     "SELECT L.ID, L.Fachlehrer_ID FROM SchuelerLeistungsdaten L JOIN "
                     "SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID JOIN Schueler S ON S.ID = "
                     "A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND S.Status = "
                     "2 AND L.NotenKrz IS NOT NULL AND A.Schueler_ID % 4 = 0 ORDER BY L.ID"),
                 {m_term});
        qint64 id = nextId("SchuelerEinzelleistungen");
        // Three months are at least 89 days, so the offset of up to 80 days below cannot reach
        // today.
        const QDate from = QDate::currentDate().addMonths(-3);
        Inserter insert(m_c, QStringLiteral("SchuelerEinzelleistungen"),
                        {"ID", "Leistung_ID", "Art_ID", "Datum", "Lehrer_ID", "NotenKrz", "Bemerkung"});
        for (const QVariantList &g : gradeRows) {
            const int n = range(2, 3);
            for (int i = 0; i < n; ++i) {
                // Picks one of the kinds inserted above. With firstKind 7 and five new kinds,
                // kindId ends at 12, the draw is 0 to 4 and the ID lies between 7 and 11. Two
                // partial grades of one subject may get the same kind.
                const qint64 art = firstKind + range(0, int(kindId - firstKind) - 1);
                const QDateTime datum(from.addDays(range(0, 80)), QTime(0, 0), Qt::UTC);
                // The upper bound 9 belongs to the ten entries of grades and has to change with
                // them. The mark is drawn without regard to the subject's own mark, which the
                // query does not read.
                insert({id++, g[0], art, datum, g[1], QString::fromLatin1(grades[range(0, 9)]), QVariant()});
            }
        }
    }

    // The current sections whose grade level has a class of the term other than their own.
    QList<QVariantList> sectionsWithOtherClass()
    {
        QHash<qint64, QList<qint64>> classesOfLevel;
        for (const QVariantList &k :
             rows(QStringLiteral("SELECT ID, Jahrgang_ID FROM Klassen WHERE Schuljahresabschnitts_ID = ? AND "
                                 "Jahrgang_ID IS NOT NULL"),
                  {m_term}))
            classesOfLevel[k[1].toLongLong()] << k[0].toLongLong();
        QList<QVariantList> out;
        for (const QVariantList &a : std::as_const(m_sections)) {
            // A NULL would turn into 0 in toLongLong() and then count as a class different from
            // all real ones, so sections without a level or class are left out first.
            if (a[2].isNull() || a[3].isNull())
                continue;
            const qint64 own = a[3].toLongLong();
            // value() gives an empty list for a level without classes in this term; any_of is then
            // false and the section is not taken.
            const QList<qint64> &classes = classesOfLevel.value(a[2].toLongLong());
            if (std::any_of(classes.cbegin(), classes.cend(), [own](qint64 k) { return k != own; }))
                out << a;
        }
        return out;
    }

    // Copies a row of a table with some columns set anew; the column names come from the
    // database's own description of the table.
    void copyRow(const char *table, qint64 sourceId, const QVariantMap &changes)
    {
        // Builds one INSERT ... SELECT over the table's columns. For the columns ID, Name and
        // Status with changes for ID and Name it reads "SELECT ?, ?, Status", so Status is copied
        // inside the database. The keys of changes must match the column names exactly, upper and
        // lower case included; a key that matches none is ignored without an error, and the old
        // value is copied.
        const QString t = QLatin1String(table);
        const QList<db::ColumnInfo> columns = m_c.columns(t);
        QStringList names, selects;
        QVariantList params;
        for (const db::ColumnInfo &c : columns) {
            names << c.name;
            const auto it = changes.constFind(c.name);
            if (it != changes.constEnd()) {
                selects << QStringLiteral("?");
                // Parameters are added in column order, not in the order of changes, so that they
                // line up with the question marks. The source ID belongs to the WHERE clause and
                // therefore comes last. A null QVariant here writes NULL, whereas a column missing
                // from changes keeps the source's value.
                params << *it;
            } else {
                selects << c.name;
            }
        }
        params << sourceId;
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE ID = ?")
                 .arg(t, names.join(QStringLiteral(", ")), selects.join(QStringLiteral(", "))),
             params);
    }

    // Four students copied from active ones of the current term: a new one (status 0), an
    // external one (status 6) who changed class this term, a locked external one and a deleted
    // one. The active students stay as they are.
    void specialStudents()
    {
        const QList<QVariantList> &sections = m_sections;
        // With at least four sections the positions computed below are all different; with fewer,
        // two of the new students would share a source.
        if (sections.size() < 4)
            return;
        struct Special
        {
            int status;
            const char *gesperrt, *geloescht, *name;
            bool classChange;
        };
        const Special specials[] = {{0, "-", "-", "Neumann", false},
                                    {6, "-", "-", "Gastmann", true},
                                    {6, "+", "-", "Sperling", false},
                                    {0, "+", "+", "Ehemann", false}};
        qint64 studentId = nextId("Schueler");
        qint64 sectionId = nextId("SchuelerLernabschnittsdaten");
        for (int i = 0; i < 4; ++i) {
            const Special &s = specials[i];
            // Takes the middle of each quarter of the list: 80 sections give the indexes 10, 30,
            // 50 and 70, and 4 sections give 0, 1, 2 and 3.
            QVariantList source = sections[int(sections.size()) * (2 * i + 1) / 8];
            if (s.classChange) {
                // From a level with a second class to change from.
                const QList<QVariantList> withSibling = sectionsWithOtherClass();
                // If no level has a second class, the source from the quarter stays. classChange()
                // then finds no other class either, and the student is simply an external one
                // without a change.
                if (!withSibling.isEmpty())
                    source = withSibling[int(withSibling.size()) / 2];
            }
            const qint64 id = studentId++;
            // Columns not named here keep the source student's values. GU_ID and the school e-mail
            // are built from the new ID, so the copy does not share them with the source.
            copyRow("Schueler", source[1].toLongLong(),
                    {{QStringLiteral("ID"), id},
                     {QStringLiteral("GU_ID"), QStringLiteral("DEMO-DETAIL-%1").arg(id)},
                     {QStringLiteral("Name"), u8(s.name)},
                     {QStringLiteral("Status"), s.status},
                     {QStringLiteral("Gesperrt"), QString::fromLatin1(s.gesperrt)},
                     {QStringLiteral("Geloescht"), QString::fromLatin1(s.geloescht)},
                     {QStringLiteral("SchulEmail"), QStringLiteral("schueler%1@example.de").arg(id)}});
            const qint64 main = sectionId++;
            // The copy stays in the source's term, class and grade level, as these columns are not
            // changed. Only the student and section rows are copied, no subject grades, so the
            // absence sums are the only figures reset here.
            copyRow("SchuelerLernabschnittsdaten", source[0].toLongLong(),
                    {{QStringLiteral("ID"), main},
                     {QStringLiteral("Schueler_ID"), id},
                     {QStringLiteral("SumFehlStd"), 0},
                     {QStringLiteral("SumFehlStdU"), 0}});
            // sectionId goes in by reference because the earlier part of the term takes an ID too.
            // Starting at 100, the first student gets 100, the second 101 and 102, the third 103.
            if (s.classChange)
                classChange(main, sectionId);
        }
    }

    // The part of the term before the change, in another class of the same grade level.
    void classChange(qint64 mainSection, qint64 &nextSectionId)
    {
        // Reads term, level and class from the copied main section, which must already be in the
        // table. The sorting makes first() below the class with the lowest ID.
        const QList<QVariantList> other =
            rows(QStringLiteral(
                     "SELECT K.ID, K.Klasse FROM Klassen K JOIN SchuelerLernabschnittsdaten A ON A.ID = ? "
                     "WHERE K.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID AND K.Jahrgang_ID = "
                     "A.Jahrgang_ID AND K.ID <> A.Klassen_ID ORDER BY K.ID"),
                 {mainSection});
        if (other.isEmpty())
            return;
        const QVariant von = m_c.scalar(
            QStringLiteral("SELECT DatumVon FROM SchuelerLernabschnittsdaten WHERE ID = ?"), {mainSection});
        // A main section without a usable start date is treated as having begun two months before
        // today.
        const QDate start = von.toDate().isValid() ? von.toDate() : QDate::currentDate().addMonths(-2);
        // The copy becomes the closed first part: WechselNr 1 keeps it out of the queries for main
        // sections, and the fields for the following class and the promotion are emptied.
        copyRow("SchuelerLernabschnittsdaten", mainSection,
                {{QStringLiteral("ID"), nextSectionId++},
                 {QStringLiteral("WechselNr"), 1},
                 {QStringLiteral("Klassen_ID"), other.first()[0]},
                 {QStringLiteral("Klasse"), other.first()[1]},
                 {QStringLiteral("DatumVon"), QDateTime(start, QTime(0, 0))},
                 {QStringLiteral("DatumBis"), QDateTime(start.addDays(27), QTime(0, 0))},
                 {QStringLiteral("Folgeklasse"), QVariant()},
                 {QStringLiteral("Folgeklasse_ID"), QVariant()},
                 {QStringLiteral("VersetzungKrz"), QVariant()}});
        // Moves the start of the main section to the day after the first part ends. With a start
        // on 1 September the first part runs to 28 September and the main section begins on the
        // 29th, without gap or overlap.
        exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET DatumVon = ? WHERE ID = ?"),
             {QDateTime(start.addDays(28), QTime(0, 0)), mainSection});
    }

    int m_term;
    std::mt19937 m_rng;
    QList<QVariantList> m_sections;
};

} // namespace

// Only the step for partial grades looks for rows of an earlier run; the other steps insert theirs
// on each call.
void writeStudentDetails(db::Connection &connection, int currentTermId, quint32 seed)
{
    StudentDetailWriter(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo

/*
 * Shapes the sections of grades 5 to 10 so that the promotion rules meet a range of outcomes,
 * chosen by the last digit of the student ID. RuleDataWriter loads sections and grade rows into
 * m_rows, and the later steps work on that copy while writing to the database. Course kinds and
 * deletions are written at once, grade changes are collected and written together. The order
 * matters: regulations() finds the class that courseKinds() treats specially, courseKinds() marks
 * electives that grades() must skip, and warnings and examinations read the final grades.
 */
#include "server/demo/regeldemo.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/cataloguedata.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

// Depends on nothing but the ID, so each caller gets the same case for a student: 1234 ends in 4
// and is NotPromoted. The endings 0, 1, 2 and 9 fall through to Promoted.
RuleCase ruleCaseOf(int schuelerId)
{
    switch (schuelerId % 10) {
    case 3:
        return RuleCase::Compensated;
    case 4:
        return RuleCase::NotPromoted;
    case 5:
        return RuleCase::Reexamination;
    case 6:
        return RuleCase::UnwarnedDeficit;
    case 7:
        return RuleCase::TooFewSubjects;
    case 8:
        return RuleCase::ToleratedDeficit;
    default:
        return RuleCase::Promoted;
    }
}

namespace {

// In-memory copy of one SchuelerLeistungsdaten row with its subject. Steps that change a grade or
// course kind have to update it too, because later steps decide from this copy and not from the
// database.
struct GradeRow
{
    int id = 0;
    int fachId = 0;
    QString fachKrz, statistikKrz, noten, kursart;
    bool sprache = false;
    // Kept as a QVariant so that a missing teacher is passed on as null to the examination rows.
    QVariant lehrer;
};

// One student's section in the current term together with its grade rows, in the order the query
// sorted them.
struct TermRow
{
    int id = 0, schuelerId = 0;
    QString jahrgang, klasse;
    QList<GradeRow> grades;
};

class RuleDataWriter : DemoWriter
{
public:
    RuleDataWriter(db::Connection &c, SchoolForm form, int term) : DemoWriter(c), m_form(form), m_term(term)
    {
    }

    void run()
    {
        // Subject groups are written for every school form; the steps after the check are limited
        // to GY, R and GE.
        subjectGroups();
        if (m_form != SchoolForm::GY && m_form != SchoolForm::R && m_form != SchoolForm::GE)
            return;
        load();
        regulations();
        courseKinds();
        grades();
        writeGrades();
        warnings();
        languages();
        learningAreas();
        centralExamination();
    }

private:
    // A missing document throws, whereas a document without "daten" gives an empty array and the
    // callers simply find nothing.
    static QJsonArray catalogue(const CatalogueData &data, const char *name)
    {
        QByteArray bytes;
        if (!data.typeDocument(QString::fromLatin1(name), bytes))
            throw std::runtime_error(std::string("catalogue missing: ") + name);
        return QJsonDocument::fromJson(bytes).object().value(QLatin1String("daten")).toArray();
    }

    // Zeugnisdatenquelle_ID from the state's catalogues: the subject's group, that group's number.
    void subjectGroups()
    {
        const CatalogueData data{QString()};
        QHash<QString, int> numberOfGroup;
        for (const QJsonValue &e : catalogue(data, "Fachgruppe")) {
            // Just the first "historie" entry of each catalogue item is used.
            const QJsonObject h = e.toObject().value(QLatin1String("historie")).toArray().first().toObject();
            numberOfGroup.insert(h.value(QLatin1String("kuerzel")).toString(),
                                 h.value(QLatin1String("schluessel")).toString().toInt());
        }
        QHash<QString, int> groupOfSubject;
        for (const QJsonValue &e : catalogue(data, "Fach")) {
            const QJsonObject h = e.toObject().value(QLatin1String("historie")).toArray().first().toObject();
            // A subject whose group is unknown is stored with 0, which the loop below treats like
            // a subject not found.
            groupOfSubject.insert(h.value(QLatin1String("schluessel")).toString(),
                                  numberOfGroup.value(h.value(QLatin1String("fachgruppe")).toString()));
        }
        const int vocational = numberOfGroup.value(QStringLiteral("BB"));
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT ID, FachKrz, StatistikKrz FROM EigeneSchule_Faecher"))) {
            const QString krz = r[1].toString(), stat = r[2].toString();
            // StatistikKrz is looked up first, and FachKrz counts when that key is absent from the
            // catalogue. The result is 0 if neither is known.
            int g = groupOfSubject.value(stat, groupOfSubject.value(krz));
            if (g == 0 && m_form == SchoolForm::BK)
                g = vocational;
            // Subjects without a group get 1000 instead of null.
            exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Zeugnisdatenquelle_ID=? WHERE ID=?"),
                 {g > 0 ? QVariant(g) : QVariant(1000), r[0]});
        }
    }

    void load()
    {
        // The warning date lies six weeks after the earliest section start of the term. Without a
        // valid start it stays null, and the warnings are then written without a date.
        const QVariant from = m_c.scalar(
            QStringLiteral(
                "SELECT MIN(DatumVon) FROM SchuelerLernabschnittsdaten WHERE Schuljahresabschnitts_ID=?"),
            {m_term});
        if (from.toDate().isValid())
            m_warnDate = from.toDate().addDays(42);
        // Sections of classes with locked grades are left out here, so none of the steps working
        // on m_rows touches them.
        const QList<QVariantList> terms = rows(
            QStringLiteral("SELECT LA.ID, LA.Schueler_ID, LA.ASDJahrgang, LA.Klasse FROM "
                           "SchuelerLernabschnittsdaten LA, Klassen K WHERE LA.Schuljahresabschnitts_ID=? "
                           "AND LA.WechselNr=0 AND K.ID=LA.Klassen_ID AND (K.NotenGesperrt IS NULL OR "
                           "K.NotenGesperrt<>'+') ORDER BY LA.ID"),
            {m_term});
        QHash<int, int> index;
        for (const QVariantList &r : terms) {
            const QString jg = r[2].toString();
            // Text comparison orders the grades correctly because both sides have two characters.
            // "EF" sorts after "10" and is rejected as well.
            if (jg.size() != 2 || jg < QLatin1String("05") || jg > QLatin1String("10"))
                continue;
            // Maps the section ID to its position in m_rows; the size is read before the append
            // and so equals the new index.
            index.insert(r[0].toInt(), int(m_rows.size()));
            m_rows.append(TermRow{r[0].toInt(), r[1].toInt(), jg, r[3].toString(), {}});
        }
        // Only the rows of the sections above (the upper school's are many and none of them).
        const QList<QVariantList> grades = rows(
            QStringLiteral("SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, F.FachKrz, F.StatistikKrz, L.NotenKrz, "
                           "L.Kursart, F.IstSprache, L.Fachlehrer_ID FROM SchuelerLeistungsdaten L, "
                           "SchuelerLernabschnittsdaten LA, EigeneSchule_Faecher F WHERE "
                           "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND LA.ASDJahrgang NOT IN "
                           "('EF', 'Q1', 'Q2') AND L.Abschnitt_ID=LA.ID AND F.ID=L.Fach_ID "
                           "ORDER BY L.Abschnitt_ID, L.Sortierung, L.ID"),
            {m_term});
        for (const QVariantList &r : grades) {
            // The query still returns rows of sections dropped above, such as those of locked
            // classes; they have no index entry and are skipped.
            const auto it = index.constFind(r[1].toInt());
            if (it == index.constEnd())
                continue;
            m_rows[*it].grades.append(GradeRow{r[0].toInt(), r[2].toInt(), r[3].toString(), r[4].toString(),
                                               r[5].toString(), r[6].toString(),
                                               r[7].toString() == QLatin1String("+"), r[8]});
        }
    }

    static int level(const TermRow &t) { return t.jahrgang.toInt(); }

    // Gymnasium: one group of the introductory phase under the eight-year regulation. Gesamtschule:
    // the grade-9 cohort under the regulation with the qualifications from 2020, one class of
    // grade 10 in the Hauptschule branch (class 10 type B).
    void regulations()
    {
        if (m_form == SchoolForm::GY) {
            exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung=? WHERE "
                                "Schuljahresabschnitts_ID=? AND ASDJahrgang='EF' AND Schueler_ID % 4 = 0"),
                 {QStringLiteral("APO-GOSt(B)10/G8"), m_term});
            return;
        }
        if (m_form != SchoolForm::GE)
            return;
        // Grade 09 is missing from the list on purpose of the cohort described above: its sections
        // keep the regulation they already have.
        for (const char *jg : {"05", "06", "07", "08", "10"}) {
            exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung=? WHERE "
                                "Schuljahresabschnitts_ID=? AND ASDJahrgang=?"),
                 {QStringLiteral("GE/APO-SI05"), m_term, QLatin1String(jg)});
            // Classes are reached through their students' sections, so a class changes as soon as
            // one of its sections has this grade.
            exec(QStringLiteral("UPDATE Klassen SET PruefOrdnung=? WHERE Schuljahresabschnitts_ID=? AND "
                                "ID IN (SELECT Klassen_ID FROM SchuelerLernabschnittsdaten WHERE "
                                "Schuljahresabschnitts_ID=? AND ASDJahrgang=?)"),
                 {QStringLiteral("GE/APO-SI05"), m_term, m_term, QLatin1String(jg)});
        }
        // Picks the grade-10 class whose name sorts last: among "10A", "10B" and "10C" it is
        // "10C". The candidates come from m_rows, so a locked class cannot be chosen.
        QString last;
        for (const TermRow &t : std::as_const(m_rows)) {
            if (t.jahrgang == QLatin1String("10") && t.klasse > last)
                last = t.klasse;
        }
        if (last.isEmpty())
            return;
        m_hClass = last;
        // Has to follow the loop above, which has just given all of grade 10 the general
        // regulation; this overwrites it for the one class.
        exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung=?, ASDSchulgliederung='H' "
                            "WHERE Schuljahresabschnitts_ID=? AND Klasse=?"),
             {QStringLiteral("H/APO-SI05/10B"), m_term, last});
        exec(
            QStringLiteral("UPDATE Klassen SET PruefOrdnung=? WHERE Schuljahresabschnitts_ID=? AND Klasse=?"),
            {QStringLiteral("H/APO-SI05/10B"), m_term, last});
    }

    // Reduces a course kind to its general kind: "WP1FS" becomes "WP", "E_H" becomes "E".
    static QString kursartAllg(const QString &kind)
    {
        return kind.startsWith(QLatin1String("WP")) ? QStringLiteral("WP") : kind.left(1);
    }

    static QString kursartBezeichnung(const QString &kind)
    {
        static const QHash<QString, const char *> names = {
            {QStringLiteral("E"), "Erweiterungskurs"},
            {QStringLiteral("G"), "Grundkurs der Fachleistungsdifferenzierung"},
            {QStringLiteral("E_H"), "Erweiterungskurs (Hauptschulzweig)"},
            {QStringLiteral("G_H"), "Grundkurs (Hauptschulzweig)"},
            {QStringLiteral("WP1FS"), "Wahlpflicht I, Fremdsprache"},
            {QStringLiteral("WP1MU"), "Wahlpflicht I, Musik"},
            {QStringLiteral("WP1NT"), "Wahlpflicht I, Naturwissenschaft/Technik"},
            {QStringLiteral("WP1SW"), "Wahlpflicht I, Sozialwissenschaften"},
            {QStringLiteral("WP1WW"), "Wahlpflicht I, Wirtschaft"}};
        return QString::fromUtf8(names.value(kind, ""));
    }

    // Changes the copy along with the database because otherSubject() later recognises electives
    // by their kursart.
    void setKursart(GradeRow &g, const QString &kind)
    {
        g.kursart = kind;
        exec(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Kursart=?, KursartAllg=? WHERE ID=?"),
             {kind, kursartAllg(kind), g.id});
    }

    // Deletes the first row of that subject, or does nothing if there is none. Removing an entry
    // shifts the list, so pointers obtained from row() before the call must not be used
    // afterwards.
    void removeRow(TermRow &t, const QString &fachKrz)
    {
        for (int i = 0; i < t.grades.size(); ++i) {
            if (t.grades[i].fachKrz == fachKrz) {
                exec(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE ID=?"), {t.grades[i].id});
                t.grades.removeAt(i);
                return;
            }
        }
    }

    // Returns a pointer into t.grades, or nullptr if the student lacks the subject. It stays
    // usable until that list is changed.
    GradeRow *row(TermRow &t, const char *fachKrz)
    {
        for (GradeRow &g : t.grades) {
            if (g.fachKrz == QLatin1String(fachKrz))
                return &g;
        }
        return nullptr;
    }

    // Extended and basic course levels in grades 9 and 10 of the Gesamtschule; the compulsory
    // elective subject from grade 7 at Realschule and Gesamtschule by its field.
    void courseKinds()
    {
        if (m_form == SchoolForm::GY)
            return;
        int id = nextId("EigeneSchule_Kursart");
        int allgId = nextId("EigeneSchule_KursartAllg");
        const struct
        {
            const char *allg, *bez;
        } general[] = {{"E", "Erweiterungskurs"},
                       {"G", "Grundkurs der Fachleistungsdifferenzierung"},
                       {"WP", "Wahlpflichtunterricht"}};
        for (const auto &g : general) {
            // General kinds already in the table are kept; allgId advances just when a row is
            // inserted, so no number is skipped.
            if (m_c.scalar(
                       QStringLiteral("SELECT COUNT(*) FROM EigeneSchule_KursartAllg WHERE KursartAllg=?"),
                       {QLatin1String(g.allg)})
                    .toInt() > 0)
                continue;
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_KursartAllg (ID, KursartAllg, Bezeichnung, KursartASD, "
                     "Sichtbar, Sortierung) VALUES (?, ?, ?, ?, '+', ?)"),
                 {allgId, QLatin1String(g.allg), QString::fromUtf8(g.bez), QLatin1String(g.allg), allgId});
            ++allgId;
        }
        for (const char *k : {"E", "G", "E_H", "G_H", "WP1FS", "WP1MU", "WP1NT", "WP1SW", "WP1WW"}) {
            exec(QStringLiteral("INSERT INTO EigeneSchule_Kursart (ID, Kursart, KursartAllg, Bezeichnung, "
                                "Sichtbar, Sortierung, Aenderbar) VALUES (?, ?, ?, ?, '+', ?, '-')"),
                 {id, QLatin1String(k), kursartAllg(QLatin1String(k)), kursartBezeichnung(QLatin1String(k)),
                  id});
            ++id;
        }
        for (TermRow &t : m_rows) {
            const int lv = level(t);
            if (lv >= 7) {
                // The second foreign language is one elective among others.
                GradeRow *f = row(t, "F");
                // The ID modulo 3 spreads the electives evenly: French, biology, or music and
                // social sciences.
                switch (t.schuelerId % 3) {
                case 0:
                    if (f)
                        setKursart(*f, QStringLiteral("WP1FS"));
                    break;
                case 1:
                    // French is dropped only when the replacing subject exists, so no student ends
                    // up without either.
                    if (row(t, "BI")) {
                        removeRow(t, QStringLiteral("F"));
                        // Looked up again because removeRow() has shifted the list.
                        setKursart(*row(t, "BI"), QStringLiteral("WP1NT"));
                    }
                    break;
                default: {
                    // Students here have remainder 2 modulo 3, hence 2, 5 or 8 modulo 9, and one
                    // in three takes music: ID 11 gets MU, ID 14 gets SW.
                    const bool music = t.schuelerId % 9 == 2;
                    const char *krz = music ? "MU" : "SW";
                    if (row(t, krz)) {
                        removeRow(t, QStringLiteral("F"));
                        setKursart(*row(t, krz), music ? QStringLiteral("WP1MU") : QStringLiteral("WP1SW"));
                    }
                    break;
                }
                }
            }
            if (m_form == SchoolForm::GE && lv >= 9) {
                const bool h = t.klasse == m_hClass;
                int n = 0;
                for (const char *krz : {"D", "M", "E", "CH"}) {
                    // Counted before the lookup, so each subject keeps its divisor even if an
                    // earlier one is missing.
                    ++n;
                    if (GradeRow *g = row(t, krz)) {
                        // Dividing by the subject's position mixes the levels within one student.
                        // ID 10 gives 10, 5, 3 and 2, so D and CH are extended while M and E are
                        // basic.
                        const bool extended = (t.schuelerId / n) % 2 == 0;
                        const QString kind = extended ? QStringLiteral("E") : QStringLiteral("G");
                        setKursart(*g, h ? kind + QStringLiteral("_H") : kind);
                    }
                }
                if (h) {
                    // Class 10 type B: its English course is an extended one for most.
                    if (GradeRow *e = row(t, "E"); e && t.schuelerId % 4 != 0)
                        setKursart(*e, t.schuelerId % 2 ? QStringLiteral("E") : QStringLiteral("E_H"));
                }
            }
        }
    }

    // Reads the leading digit, so "2+" counts as 2. Empty or non-numeric entries give 0, which
    // callers take to mean that there is no grade.
    static int gradeValue(const QString &noten)
    {
        if (noten.isEmpty() || !noten.at(0).isDigit())
            return 0;
        return noten.at(0).digitValue();
    }

    // The grade in memory; writeGrades() writes the final ones (nothing reads them back before).
    void setGrade(GradeRow &g, const QString &noten)
    {
        if (g.noten == noten)
            return;
        g.noten = noten;
        m_changedGrades.insert(g.id, noten);
    }

    void writeGrades()
    {
        // Turns the changes from row to grade into grade to rows, so that rows with the same grade
        // share an update.
        QMap<QString, QList<qint64>> rowsOfGrade;
        for (auto it = m_changedGrades.cbegin(); it != m_changedGrades.cend(); ++it)
            rowsOfGrade[it.value()] << it.key();
        for (auto it = rowsOfGrade.cbegin(); it != rowsOfGrade.cend(); ++it)
            execForKeys(QStringLiteral("UPDATE SchuelerLeistungsdaten SET NotenKrz=? WHERE ID"), {it.key()},
                        it.value());
    }

    // An "other" subject: not German, mathematics or a foreign language, with a grade.
    GradeRow *otherSubject(TermRow &t, int skip = 0)
    {
        for (GradeRow &g : t.grades) {
            if (g.fachKrz == QLatin1String("D") || g.fachKrz == QLatin1String("M") || g.sprache ||
                g.kursart.startsWith(QLatin1String("WP1")) || gradeValue(g.noten) == 0)
                continue;
            if (skip-- == 0)
                return &g;
        }
        return nullptr;
    }

    // Deficits only where the student's case puts them; everything else at 4 or better.
    void grades()
    {
        for (TermRow &t : m_rows) {
            for (GradeRow &g : t.grades) {
                // Clears the deficits that were there before, so that the case below alone decides
                // about them. "4-" has the value 4 and stays.
                if (gradeValue(g.noten) > 4)
                    setGrade(g, QStringLiteral("4"));
            }
            GradeRow *d = row(t, "D");
            GradeRow *m = row(t, "M");
            GradeRow *e = row(t, "E");
            switch (ruleCaseOf(t.schuelerId)) {
            case RuleCase::Promoted:
                break;
            case RuleCase::Compensated:
                // A deficit in mathematics is set against a good grade in German.
                if (m)
                    setGrade(*m, QStringLiteral("5"));
                if (d)
                    setGrade(*d, QStringLiteral("2"));
                break;
            case RuleCase::NotPromoted:
                if (d)
                    setGrade(*d, QStringLiteral("5"));
                if (m)
                    setGrade(*m, QStringLiteral("6"));
                if (GradeRow *o = otherSubject(t))
                    setGrade(*o, QStringLiteral("5"));
                break;
            case RuleCase::Reexamination:
                // Grade 10 examines German, mathematics and English centrally: no re-examination
                // there, so three other subjects, one better grade promotes.
                if (level(t) == 10) {
                    // A subject just set to "5" still counts as a match, so the growing skip moves
                    // on to the next one instead of hitting the same subject again.
                    for (int k = 0; k < 3; ++k) {
                        if (GradeRow *o = otherSubject(t, k))
                            setGrade(*o, QStringLiteral("5"));
                    }
                    break;
                }
                if (d)
                    setGrade(*d, QStringLiteral("5"));
                if (m)
                    setGrade(*m, QStringLiteral("5"));
                if (e)
                    setGrade(*e, QStringLiteral("2"));
                break;
            case RuleCase::UnwarnedDeficit:
                if (GradeRow *o = otherSubject(t)) {
                    setGrade(*o, QStringLiteral("5"));
                    // Remembered by row ID so that warnings() can mark this deficit as not warned.
                    m_unwarned.insert(o->id);
                }
                break;
            case RuleCase::TooFewSubjects:
                // The row may already have a collected grade change. The deletion takes effect at
                // once, so the later update finds no row with that ID.
                removeRow(t, QStringLiteral("D"));
                break;
            case RuleCase::ToleratedDeficit:
                // Takes the second other subject and leaves the first as it is; unlike
                // UnwarnedDeficit, this deficit does get a warning.
                if (GradeRow *o = otherSubject(t, 1))
                    setGrade(*o, QStringLiteral("5"));
                break;
            }
        }
    }

    void warnings()
    {
        // After grades() the remaining values of 5 or 6 stem from the cases. They are split by
        // m_unwarned, since one group gets the date and the other has it cleared.
        QList<qint64> warned, unwarned;
        for (TermRow &t : m_rows) {
            for (const GradeRow &g : std::as_const(t.grades)) {
                if (gradeValue(g.noten) >= 5)
                    (m_unwarned.contains(g.id) ? unwarned : warned) << g.id;
            }
        }
        const QString update = QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warnung=?, Warndatum=? WHERE ID");
        execForKeys(update, {QStringLiteral("+"), m_warnDate}, warned);
        execForKeys(update, {QStringLiteral("-"), QVariant()}, unwarned);
    }

    // Second language from grade 6 or 7, a third one for a few from grade 8 or 9; reference levels.
    void languages()
    {
        for (const TermRow &t : std::as_const(m_rows)) {
            const int lv = level(t);
            // Even IDs at the Gymnasium start in grade 6, everyone else in grade 7. The update
            // affects existing second-language rows and adds none.
            const QString von = m_form == SchoolForm::GY && t.schuelerId % 2 == 0 ? QStringLiteral("06")
                                                                                  : QStringLiteral("07");
            exec(QStringLiteral("UPDATE SchuelerSprachenfolge SET ASDJahrgangVon=?, Referenzniveau=? WHERE "
                                "Schueler_ID=? AND ReihenfolgeNr=2"),
                 {von, lv >= 9 ? QVariant(QStringLiteral("A2")) : QVariant(QStringLiteral("A1")),
                  t.schuelerId});
            const QString third = m_form == SchoolForm::GY ? QStringLiteral("08") : QStringLiteral("09");
            // The comparison is strict, so the section lies at least one grade above the start:
            // grades 9 and 10 at the Gymnasium, grade 10 elsewhere.
            if (t.schuelerId % 13 == 0 && lv > third.toInt()) {
                exec(QStringLiteral(
                         "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, "
                         "ASDJahrgangVon, AbschnittVon, Referenzniveau) VALUES (?, ?, 'S', 3, ?, 1, "
                         "'A1')"),
                     {nextId("SchuelerSprachenfolge"), t.schuelerId, third});
            }
        }
    }

    // Learning areas: social sciences and sciences, grade 9 and 10.
    void learningAreas()
    {
        for (const TermRow &t : std::as_const(m_rows)) {
            if (level(t) < 9)
                continue;
            auto mean = [&](std::initializer_list<const char *> subjects) {
                int sum = 0, n = 0;
                for (const GradeRow &g : t.grades) {
                    for (const char *s : subjects) {
                        if (g.fachKrz == QLatin1String(s) && gradeValue(g.noten) > 0) {
                            sum += gradeValue(g.noten);
                            ++n;
                        }
                    }
                }
                // Integer rounding with halves going up to the worse grade: 2 and 3 give (5 + 1) /
                // 2 = 3, while 2, 2 and 3 give (7 + 1) / 3 = 2. Without a usable grade the result
                // is null rather than 0.
                return n > 0 ? QVariant((sum + n / 2) / n) : QVariant();
            };
            // A few without the social-sciences grade: the rule cannot judge them.
            const QVariant gs = t.schuelerId % 17 == 0 ? QVariant() : mean({"GE", "EK", "SW"});
            exec(QStringLiteral(
                     "UPDATE SchuelerLernabschnittsdaten SET Gesamtnote_GS=?, Gesamtnote_NW=? WHERE ID=?"),
                 {gs, mean({"BI", "CH", "PH"}), t.id});
        }
    }

    // Grade 10: German, mathematics and English with pre-grade and written grade; some 3 or more
    // apart, some with a voluntary oral examination.
    void centralExamination()
    {
        int id = nextId("SchuelerZP10");
        for (TermRow &t : m_rows) {
            if (t.jahrgang != QLatin1String("10"))
                continue;
            int k = 0;
            for (const char *krz : {"D", "M", "E"}) {
                GradeRow *g = row(t, krz);
                // The pre-grade is the final grade from the copy. A missing row, such as the
                // German one removed for TooFewSubjects, gives 0 and so no examination row.
                const int vor = g ? gradeValue(g->noten) : 0;
                // Counted before the skip, so that k stays 1, 2 and 3 for D, M and E.
                ++k;
                if (vor == 0)
                    continue;
                // The written grade differs by at most one step: for ID 13 in German, 14 % 3 - 1
                // is 1, so a 3 becomes a 4. The clamp keeps it between 1 and 6.
                int schr = std::clamp(vor + (t.schuelerId + k) % 3 - 1, 1, 6);
                // Every sixth ID is exactly three grades apart in mathematics: 3 becomes 6 and 4
                // becomes 1. Both directions stay within 1 to 6 without a clamp.
                if (t.schuelerId % 6 == 0 && k == 2)
                    schr = vor <= 3 ? vor + 3 : vor - 3;
                // IDs divisible by 5 take the voluntary oral examination in English, but just
                // those divisible by 10 have its grade: 20 gets a "2", 15 has none yet.
                const bool fw = t.schuelerId % 5 == 0 && k == 3;
                // The pointer g is valid at this point, because an absent row gives a pre-grade of
                // 0 and has been skipped.
                exec(QStringLiteral("INSERT INTO SchuelerZP10 (ID, Schueler_ID, Fach_ID, Fachlehrer_ID, "
                                    "Schuljahresabschnitts_ID, Vornote, NoteSchriftlich, MdlPruefung, "
                                    "MdlPruefungFW, NoteMuendlich) VALUES (?, ?, ?, ?, ?, ?, ?, '-', ?, ?)"),
                     {id++, t.schuelerId, g->fachId, g->lehrer, m_term, QString::number(vor),
                      QString::number(schr), fw ? "+" : "-",
                      fw && t.schuelerId % 10 == 0 ? QVariant(QStringLiteral("2")) : QVariant()});
            }
        }
    }

    SchoolForm m_form;
    int m_term;
    QList<TermRow> m_rows;
    // Grade row IDs, filled by grades() and read by warnings().
    QSet<int> m_unwarned;
    // Final grade per row ID, collected by setGrade() until writeGrades() stores them.
    QMap<qint64, QString> m_changedGrades;
    // Set by regulations() at the Gesamtschule when a grade-10 class is found, and read by
    // courseKinds().
    QString m_hClass;
    QVariant m_warnDate;
};

} // namespace

// The writer and the state it has loaded live for this one call; a failure in any step leaves as
// an exception and the steps after it do not run.
void writeRuleData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    RuleDataWriter(connection, form, currentTermId).run();
}

} // namespace ovrak::demo

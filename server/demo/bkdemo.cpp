/*
 * Builds examination data for students in their last section at a school of the form BK. The
 * student id alone selects one of eight cases, and that case steers the term grades, the practical
 * results, the examination subjects and the theses, so repeated runs over the same ids give the
 * same outcomes. The writer first adds subjects, then loads sections with their grades into
 * memory, sets the subject groups and finally goes through the students. Grades are shaped in
 * memory before they are written, because the examination rows are derived from them.
 */
#include "server/demo/bkdemo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cmath>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"
#include "server/demo/inserter.h"

namespace ovrak::demo {

BKFall bkFallOf(int schuelerId)
{
    // The remainder, 0 to 7, also serves as index into the eight-entry tables below, so the number
    // of cases and the table lengths must change together. Student 17 gets case 1.
    return BKFall(schuelerId % 8);
}

namespace {

// One grade row held in memory, where id is its key in SchuelerLeistungsdaten. noteGesetzt marks
// the rows whose grade was assigned here, and the others are not written back.
struct BkNote
{
    int id = 0;
    int fachId = 0;
    QString fachKrz, statistik, note, kursart;
    bool noteGesetzt = false;
};

// A section of the current term with its student and grades. kennung stays empty when the section
// has no class or the class no Fachklasse; letztesJahr means that exactly one section remains.
struct BkSchueler
{
    int abschnitt = 0, schueler = 0;
    QString sgl, kennung;
    bool letztesJahr = false;
    QList<BkNote> noten;
};

int bkNotenZahl(const QString &n)
{
    // Reads the first character alone, so "2+" counts as 2. An empty grade gives 0, a first
    // character that is no digit gives -1.
    return n.isEmpty() ? 0 : n.at(0).digitValue();
}

// Halves go to the even neighbour, as the rules round final grades.
int bkGerade(double x)
{
    // nearbyint follows the current floating-point rounding mode; under the default one 2.5
    // becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(x));
}

class VocationalExamWriter : DemoWriter
{
public:
    VocationalExamWriter(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        // The new subjects must exist before groups() copies their group numbers and before
        // fachpraxis() uses m_fp. load() must come before students(), which works on the loaded
        // list.
        subjects();
        load();
        groups();
        // The writer alone fills the table here: its keys count on from the first free one.
        m_nextFachId = nextId("SchuelerBKFaecher");
        students();
    }

private:
    int fachId(const char *krz)
    {
        // An unknown abbreviation yields 0, because the missing value converts to 0. fachpraxis()
        // relies on this to detect an absent subject.
        return m_c
            .scalar(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz=?"),
                    {QLatin1String(krz)})
            .toInt();
    }

    // "FP" for the class "11500" and the theses of the technical schools (group 1700).
    void subjects()
    {
        // The highest sort value is read once before the loop, so the new subjects line up behind
        // the existing ones: after 40 they get 41 to 44.
        const int sort =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM EigeneSchule_Faecher"))
                .toInt();
        const struct
        {
            const char *krz, *bez, *stat;
            // This number is stored in Zeugnisdatenquelle_ID, from which groups() fills the
            // subject group of the branch rows.
            int gruppe;
        } neu[] = {{"FP", "Fachpraxis", "FP", 1500},
                   {"FA1", "Facharbeit 1", "FA", 1700},
                   {"FA2", "Facharbeit 2", "FA", 1700},
                   {"FA3", "Facharbeit 3", "FA", 1700}};
        int n = 0;
        for (const auto &f : neu) {
            ++n;
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, "
                     "StatistikKrz, IstSprache, Sichtbar, Sortierung, SortierungS2, AufZeugnis, "
                     "Zeugnisdatenquelle_ID, Gewichtung, GewichtungFHR, IstSchriftlich, "
                     "IstSchriftlichBA, Aenderbar) VALUES (?, ?, ?, ?, ?, '-', '+', ?, ?, '+', ?, 1, 0, "
                     "'-', '-', '+')"),
                 {nextId("EigeneSchule_Faecher"), QLatin1String(f.krz), QString::fromUtf8(f.bez),
                  QString::fromUtf8(f.bez), QLatin1String(f.stat), sort + n, sort + n, f.gruppe});
        }
        // The keys are looked up after the inserts. The order of m_thesen matters, since
        // pruefungsfaecher() pairs position 0 with "FA1" and so on.
        m_fp = fachId("FP");
        m_thesen = {fachId("FA1"), fachId("FA2"), fachId("FA3")};
    }

    void load()
    {
        // The left joins keep sections without a class or Fachklasse, which an inner join would
        // drop from the examination data.
        const QList<QVariantList> terms =
            rows(QStringLiteral(
                     "SELECT LA.ID, LA.Schueler_ID, J.SGL, J.Restabschnitte, FK.Kennung FROM "
                     "SchuelerLernabschnittsdaten LA JOIN EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID "
                     "LEFT JOIN Klassen K ON K.ID=LA.Klassen_ID LEFT JOIN EigeneSchule_Fachklassen FK ON "
                     "FK.ID=K.Fachklasse_ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 "
                     "ORDER BY LA.ID"),
                 {m_term});
        // Maps a section's key to its position in m_schueler, so that one query for all grades can
        // be distributed without asking per student. Positions stay valid while the list grows,
        // which pointers would not.
        QHash<int, int> index;
        for (const QVariantList &r : terms) {
            index.insert(r[0].toInt(), int(m_schueler.size()));
            m_schueler.append(BkSchueler{
                r[0].toInt(), r[1].toInt(), r[2].toString(), r[4].toString(), r[3].toInt() == 1, {}});
        }
        const QList<QVariantList> grades = rows(
            QStringLiteral("SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, F.FachKrz, F.StatistikKrz, L.NotenKrz, "
                           "L.Kursart FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten LA ON "
                           "LA.ID=L.Abschnitt_ID JOIN EigeneSchule_Faecher F ON F.ID=L.Fach_ID WHERE "
                           "LA.Schuljahresabschnitts_ID=? ORDER BY L.Abschnitt_ID, L.Sortierung, L.ID"),
            {m_term});
        for (const QVariantList &r : grades) {
            const auto it = index.constFind(r[1].toInt());
            // The grade query does not filter on WechselNr, so it can return rows of sections that
            // were not loaded; those are passed over here.
            if (it != index.constEnd())
                m_schueler[*it].noten.append(BkNote{r[0].toInt(), r[2].toInt(), r[3].toString(),
                                                    r[4].toString(), r[5].toString(), r[6].toString()});
        }
    }

    // Branch rows carry the subject group as its number; sport is set aside (30) outside the
    // FHR classes of the part-time school, religion at B08 (40); weightings differ per branch.
    void groups()
    {
        // This general assignment must run first, because the updates after it overwrite the group
        // for particular subjects and branches.
        exec(QStringLiteral("UPDATE Fach_Gliederungen SET Faechergruppe=(SELECT F.Zeugnisdatenquelle_ID FROM "
                            "EigeneSchule_Faecher F WHERE F.ID=Fach_Gliederungen.Fach_ID)"));
        const int sp = fachId("SP");
        exec(
            QStringLiteral("UPDATE Fach_Gliederungen SET Faechergruppe=?, GewichtungAB=? WHERE Fach_ID=? AND "
                           "Gliederung NOT IN (?, ?)"),
            {QStringLiteral("30"), 0, sp, QStringLiteral("A02"), QStringLiteral("A16")});
        for (const char *rel : {"KR", "ER", "PL"})
            exec(QStringLiteral(
                     "UPDATE Fach_Gliederungen SET Faechergruppe=? WHERE Fach_ID=? AND Gliederung=?"),
                 {QStringLiteral("40"), fachId(rel), QStringLiteral("B08")});
        for (const char *sgl : {"C01", "C03", "C13"})
            exec(QStringLiteral(
                     "UPDATE Fach_Gliederungen SET GewichtungAB=? WHERE Fach_ID=? AND Gliederung=?"),
                 {2, fachId("M"), QLatin1String(sgl)});
        exec(QStringLiteral("UPDATE Fach_Gliederungen SET GewichtungBB=? WHERE Fach_ID=? AND Gliederung=?"),
             {2, fachId("D"), QStringLiteral("B08")});
    }

    // Number of written subjects by section, as the examination rules expect them.
    static int schriftlichAnzahl(const BkSchueler &s)
    {
        // The result is the number of leading entries of the list D, M, E, PK that
        // pruefungsfaecher() treats as written: 1 means D, 2 means D and M, 4 means all of them.
        // The prefix test for 'E' comes before the exact comparisons, and branches not named here
        // get 3.
        const QString &g = s.sgl;
        if (g.startsWith(QLatin1Char('E')))
            return 1;
        if (g == QLatin1String("C01"))
            return s.kennung == QLatin1String("10-114-00") ? 2 : 3;
        if (g == QLatin1String("C03") || g == QLatin1String("C13") || g == QLatin1String("C06") ||
            g == QLatin1String("C07") || g == QLatin1String("D05"))
            return 4;
        if (g == QLatin1String("B01") || g == QLatin1String("B08"))
            return 2;
        return 3;
    }

    static bool istKern(const BkNote &n)
    {
        return n.statistik == QLatin1String("D") || n.statistik == QLatin1String("M") ||
               n.statistik == QLatin1String("E");
    }

    // The grade is written once it is final (notenFormen sets some twice).
    static void noteSetzen(BkNote &n, const QString &note)
    {
        n.note = note;
        n.noteGesetzt = true;
    }

    // The grades of the term lead to the student's outcome.
    void notenFormen(BkSchueler &s, BKFall fall)
    {
        // The lists hold pointers into s.noten, so nothing may be appended to it while they are in
        // use. Subjects without a statistics code and sport are left out and keep their stored
        // grade.
        QList<BkNote *> kern, andere;
        for (BkNote &n : s.noten) {
            if (n.statistik.isEmpty() || n.statistik == QLatin1String("SP"))
                continue;
            (istKern(n) ? kern : andere) << &n;
        }
        int i = 0;
        // Gives a passing base that the case then changes. In the case Gut the grades alternate 2,
        // 3, 2, 3 with the core subjects first; otherwise the counter is not advanced and all are
        // 3.
        for (BkNote *n : kern + andere)
            noteSetzen(*n, fall == BKFall::Gut && i++ % 2 == 0 ? QStringLiteral("2") : QStringLiteral("3"));
        auto setze = [&](BkNote *n, const char *note) {
            if (n)
                noteSetzen(*n, QLatin1String(note));
        };
        // The targets are the first two non-core subjects. Where these are missing, the third and
        // second core subject step in; if those are absent too, value() gives a null pointer,
        // which setze ignores.
        BkNote *a1 = andere.value(0, kern.value(2)), *a2 = andere.value(1, kern.value(1));
        switch (fall) {
        case BKFall::EinFuenferAusgleich:
            // The 5 is paired with a 2 in the first core subject, replacing the 3 both had from
            // the base.
            setze(a1, "5");
            setze(kern.value(0), "2");
            break;
        case BKFall::ZweiFuenfer:
            setze(a1, "5");
            setze(a2 != a1 ? a2 : kern.value(0), "5");
            break;
        case BKFall::Sechs:
            setze(kern.value(1), "6");
            break;
        case BKFall::QVermerk:
            // Lowers English to 4 and leaves the remaining subjects at 3.
            for (BkNote *n : kern)
                if (n->statistik == QLatin1String("E"))
                    setze(n, "4");
            break;
        default:
            break;
        }
    }

    void fachpraxis(BkSchueler &s)
    {
        // The new row is copied from the student's first grade row, so without grades there is
        // nothing to copy from. Without the subject "FP" its key would be 0.
        if (s.noten.isEmpty() || !m_fp)
            return;
        const int id = nextId("SchuelerLeistungsdaten");
        exec(QStringLiteral(
                 "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart, "
                 "KursartAllg, AufZeugnis, Hochrechnung, Sortierung, Wochenstunden, Warnung, Fachlehrer_ID) "
                 "SELECT ?, "
                 "Abschnitt_ID, ?, ?, Kursart, KursartAllg, AufZeugnis, Hochrechnung, Sortierung, "
                 "Wochenstunden, Warnung, Fachlehrer_ID FROM SchuelerLeistungsdaten WHERE ID=?"),
             {id, m_fp, QStringLiteral("3"), s.noten.first().id});
        // The in-memory list must grow as well, so that notenFormen() and pruefungsfaecher() see
        // the subject. Its code is not a core one, so it ends up behind the other non-core
        // subjects.
        s.noten.append(BkNote{id, m_fp, QStringLiteral("FP"), QStringLiteral("FP"), QStringLiteral("3"),
                              s.noten.first().kursart});
    }

    void students()
    {
        // Runs for the whole loaded list, including students who are not in their last section and
        // are skipped in the loop below.
        earlierCertificates();
        const auto note = prepared(QStringLiteral("UPDATE SchuelerLeistungsdaten SET NotenKrz=? WHERE ID=?"));
        // Nothing below reads these two tables back.
        Inserter abschlussZeilen(m_c, QStringLiteral("SchuelerBKAbschluss"),
                                 {"Schueler_ID", "Schuljahresabschnitts_ID", "PraktPrfNote", "NoteKolloquium",
                                  "BAP_Vorhanden", "FachPraktAnteilAusr"});
        Inserter faecherZeilen(m_c, QStringLiteral("SchuelerBKFaecher"),
                               {"ID", "Schueler_ID", "Schuljahresabschnitts_ID", "Fach_ID", "FachKrz", "Kursart",
                                "Vornote", "FachSchriftlich", "FachSchriftlichBA", "NoteSchriftlich",
                                "MdlPruefung", "MdlPruefungFW", "NoteMuendlich", "NoteAbschluss",
                                "NoteAbschlussBA", "NotePrfGesamt", "FSortierung"});
        for (BkSchueler &s : m_schueler) {
            const int id = s.schueler;
            const BKFall fall = bkFallOf(id);
            const bool praxis = fall != BKFall::MuendlichFehlt;
            if (!s.letztesJahr)
                continue;
            // Students with an even id get French as second language, but just when no language
            // with the number 2 is recorded, so an existing one is not doubled.
            if (id % 2 == 0 && m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerSprachenfolge WHERE "
                                                         "Schueler_ID=? AND ReihenfolgeNr=?"),
                                          {id, 2})
                                       .toInt() == 0)
                exec(QStringLiteral(
                         "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, "
                         "ASDJahrgangVon, AbschnittVon, Referenzniveau) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {nextId("SchuelerSprachenfolge"), id, QStringLiteral("F"), 2, QStringLiteral("11"), 1,
                      QStringLiteral("A2")});
            // This must come before notenFormen(): it appends to the grades, and the new row then
            // takes part in shaping the case and in the update that follows.
            if (s.kennung == QLatin1String("BP"))
                fachpraxis(s);
            notenFormen(s, fall);
            for (const BkNote &n : std::as_const(s.noten))
                if (n.noteGesetzt)
                    exec(*note, {n.note, n.id});
            abschluss(abschlussZeilen, s, fall, praxis);
            pruefungsfaecher(faecherZeilen, s, fall);
        }
    }

    // Every student's certificate before the school, the second reference level of every third
    // and whether the practical part is shown; none of these is read below.
    void earlierCertificates()
    {
        static const char *const vorher[] = {"D", "F", "G", "O", ""};
        QList<qint64> nachVorher[5], niveau, mitPraxis, ohnePraxis;
        for (const BkSchueler &s : std::as_const(m_schueler)) {
            // Students are collected by value so that a few statements with key lists replace one
            // update per student. Student 12 falls into group 2 ("G") and, being divisible by 3,
            // also gets the reference level. The practical flag belongs to the section and
            // therefore collects section keys.
            nachVorher[s.schueler % 5] << s.schueler;
            if (s.schueler % 3 == 0)
                niveau << s.schueler;
            (bkFallOf(s.schueler) != BKFall::MuendlichFehlt ? mitPraxis : ohnePraxis) << s.abschnitt;
        }
        for (int i = 0; i < 5; ++i) {
            const QString lse = QLatin1String(vorher[i]);
            // The empty entry of the table is written as NULL rather than as an empty text.
            execForKeys(QStringLiteral("UPDATE Schueler SET LSEntlassart=? WHERE ID"),
                        {lse.isEmpty() ? QVariant() : QVariant(lse)}, nachVorher[i]);
        }
        execForKeys(QStringLiteral("UPDATE SchuelerSprachenfolge SET Referenzniveau=? WHERE ReihenfolgeNr=? AND "
                                   "Schueler_ID"),
                    {QStringLiteral("A2"), 1}, niveau);
        execForKeys(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET FachPraktAnteilAusr=? WHERE ID"),
                    {QStringLiteral("+")}, mitPraxis);
        execForKeys(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET FachPraktAnteilAusr=? WHERE ID"),
                    {QStringLiteral("-")}, ohnePraxis);
    }

    void abschluss(Inserter &insert, const BkSchueler &s, BKFall fall, bool praxis)
    {
        // Both tables are indexed by the case number. The null pointers at position 6 become NULL,
        // which leaves the practical and the colloquium grade of that case open.
        static const char *const praktisch[] = {"2", "3", "5", "4", "3", "4", nullptr, "2"};
        static const char *const kolloquium[] = {"2", "4", "5", "3", "3", "3", nullptr, "2"};
        const int f = int(fall);
        auto text = [](const char *t) { return t ? QVariant(QLatin1String(t)) : QVariant(); };
        insert({s.schueler, m_term, text(praktisch[f]), text(kolloquium[f]),
                fall == BKFall::SchriftlichFehlt ? QStringLiteral("-") : QStringLiteral("+"),
                praxis ? QStringLiteral("+") : QStringLiteral("-")});
    }

    void pruefungsfaecher(Inserter &insert, const BkSchueler &s, BKFall fall)
    {
        static const QStringList reihenfolge = {QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("E"),
                                                QStringLiteral("PK")};
        const int anzahl = schriftlichAnzahl(s);
        QList<const BkNote *> faecher;
        for (const BkNote &n : s.noten)
            if (!n.statistik.isEmpty())
                faecher << &n;
        int sort = 0;
        bool ersteSchriftlich = true;
        // Finds the last subject without a written examination by letting later matches overwrite
        // earlier ones. It stays empty when all subjects are written. The case SchriftlichFehlt
        // uses it to leave one final grade open.
        const QString letzteMuendlich = [&] {
            QString k;
            for (const BkNote *n : faecher)
                if (reihenfolge.indexOf(n->statistik) < 0 || reihenfolge.indexOf(n->statistik) >= anzahl)
                    k = n->fachKrz;
            return k;
        }();
        for (const BkNote *n : faecher) {
            // indexOf gives -1 for a subject outside the list, hence the lower bound. With two
            // written subjects, E at position 2 is already not written.
            const int pos = int(reihenfolge.indexOf(n->statistik));
            const bool schriftlich = pos >= 0 && pos < anzahl;
            const int p = bkNotenZahl(n->note);
            QVariant schr, mdl, abschl;
            QString mdlPruefung = QStringLiteral("-");
            if (schriftlich) {
                // The written grade starts equal to the preliminary one. In the case
                // MuendlichNoetig the first written subject is two grades worse, capped at 6: a 3
                // becomes a 5.
                int sn = p;
                if (fall == BKFall::MuendlichNoetig && ersteSchriftlich)
                    sn = std::min(6, p + 2);
                schr = QString::number(sn);
                // Only the stored written grade is removed. The final grade below is still
                // computed from sn, so a preliminary 3 stays a 3.
                if (fall == BKFall::SchriftlichFehlt && ersteSchriftlich)
                    schr = QVariant();
                if (fall == BKFall::MuendlichFehlt && ersteSchriftlich)
                    mdlPruefung = QStringLiteral("+");
                // The preliminary grade counts twice: 3 and a written 5 give 11 / 3 = 3.67,
                // rounded to 4. Sums of thirds never land on a half, so the tie rule plays no part
                // here.
                abschl = QString::number(bkGerade((2.0 * p + sn) / 3.0));
                ersteSchriftlich = false;
            } else {
                abschl = QString::number(p);
                if (fall == BKFall::SchriftlichFehlt && n->fachKrz == letzteMuendlich)
                    abschl = QVariant();
            }
            const QString flag = schriftlich ? QStringLiteral("+") : QStringLiteral("-");
            // The key counter runs on across all students. The combined examination grade is set
            // for written subjects alone, and the oral grade stays NULL in all cases.
            insert({m_nextFachId++, s.schueler, m_term, n->fachId, n->fachKrz, n->kursart, n->note, flag, flag,
                    schr, mdlPruefung, QStringLiteral("-"), mdl, abschl, abschl, schriftlich ? abschl : QVariant(),
                    ++sort});
        }
        // The theses are written for branches starting with 'E'; other students are finished here.
        if (!s.sgl.startsWith(QLatin1Char('E')))
            return;
        // Theses: two at the class "220-108-00", three elsewhere.
        static const char *const noten[][3] = {{"2", "3", "2"},     {"3", "4", "3"}, {"5", "5", "4"},
                                               {"3", "4", "3"},     {"3", "4", "3"}, {"3", "4", "3"},
                                               {"3", nullptr, "3"}, {"2", "2", "2"}};
        // The row of the table is the case, the column the thesis. For the class with two theses
        // the third column is not used.
        const int n = s.kennung == QLatin1String("220-108-00") ? 2 : 3;
        for (int i = 0; i < n; ++i) {
            const char *note = noten[int(fall)][i];
            const QVariant v = note ? QVariant(QLatin1String(note)) : QVariant();
            // The abbreviation built from i + 1 must name the same subject as m_thesen[i]. The
            // thesis grade goes into both final grade columns, and sorting continues after the
            // examination subjects.
            insert({m_nextFachId++, s.schueler, m_term, m_thesen[i], QStringLiteral("FA%1").arg(i + 1), QString(),
                    QVariant(), QStringLiteral("-"), QStringLiteral("-"), QVariant(), QStringLiteral("-"),
                    QStringLiteral("-"), QVariant(), v, v, QVariant(), ++sort});
        }
    }

    int m_term;
    // Next free key of SchuelerBKFaecher. run() sets it before the first row is written, and
    // pruefungsfaecher() advances it with each row.
    qint64 m_nextFachId = 1;
    int m_fp = 0;
    QList<int> m_thesen;
    QList<BkSchueler> m_schueler;
};

} // namespace

void writeVocationalExamData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    // Other school forms are left untouched, so the caller can call this for any form.
    if (form != SchoolForm::BK)
        return;
    VocationalExamWriter(connection, currentTermId).run();
}

} // namespace ovrak::demo

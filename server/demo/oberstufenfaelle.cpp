/*
 * Adds special upper-school cases to a finished demo school, depending on its form. For GY and GE
 * one student of Q2 steps back into Q1; for BK a whole final-year cohort gets Abitur records with
 * planned outcomes. Both paths find their students by query and simply end when none fits, so the
 * classes, sections and, for the step back, the Abitur records must exist before. Random points
 * come from one generator started with the given seed, so the order of the draws is part of the
 * result.
 */
#include "server/demo/oberstufenfaelle.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// The Abitur branches of the Berufskolleg with their final year and regulation.
const char *const kBKAbiturJahrgang = "13";
const char *const kBKAbiturOrdnung = "APO-BK-15/D-BAB";

// Subjects of a Wirtschaftsgymnasium student: two LKs, the examination subjects 3 and 4 and the
// further courses of the qualification phase.
struct BKFach
{
    const char *krz;
    const char *kursart; // KursartAllg
    int abiFach;         // 0: none
};
// The order matters: bkSchueler treats index 0 as the first LK, which carries the planned LK
// deficits and the P_FA points. The position also sets FSortierung, 10 for the first row and 80
// for the eighth.
const BKFach kBKFaecher[] = {{"BW", "LK", 1}, {"E", "LK", 2},  {"M", "GK", 3},  {"D", "GK", 4},
                             {"BI", "GK", 0}, {"GL", "GK", 0}, {"ER", "GK", 0}, {"SP", "GK", 0}};

// A BKFach with its database ID looked up. The short name is a QString because languages read from
// the database are added to the list; kursart stays a pointer and must point to a literal or other
// lasting text.
struct BKZeile
{
    QString krz;
    const char *kursart;
    int abiFach;
    int fachId;
};

// Outcomes of the cohort, given in turn; most are admitted and pass.
enum class BKAusgang { Normal, VierLKDefizite, ZuVieleDefizite, NichtBestanden };
// Taken by position modulo 8: the second student has four LK deficits, the fifth too many
// deficits, the eighth fails, and the ninth starts again with Normal. A cohort of fewer than eight
// does not show all outcomes.
const BKAusgang kBKAusgaenge[] = {BKAusgang::Normal, BKAusgang::VierLKDefizite,  BKAusgang::Normal,
                                  BKAusgang::Normal, BKAusgang::ZuVieleDefizite, BKAusgang::Normal,
                                  BKAusgang::Normal, BKAusgang::NichtBestanden};

class OberstufenFaelle : DemoWriter
{
public:
    // The XOR with a fixed number starts a sequence other than that of a generator seeded with the
    // plain value, while the same seed still gives the same start.
    OberstufenFaelle(db::Connection &c, SchoolForm form, int term, quint32 seed)
        : DemoWriter(c), m_form(form), m_term(term), m_rng(seed ^ 0x0b5f17u)
    {
    }

    // Any other school form is left untouched.
    void run()
    {
        if (m_form == SchoolForm::GY || m_form == SchoolForm::GE)
            ruecktritt();
        else if (m_form == SchoolForm::BK)
            bkAbitur();
    }

private:
    // Both ends are included, and von must not be greater than bis. Each call moves the generator
    // on, so an added or dropped draw changes the points of all students after it.
    int wuerfel(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_rng); }

    // ---------------------------------------------------------------- step back from Q2.1 into Q1.2

    // The last regular student of Q2 (the outcomes of the cohort went to the first ones) goes back
    // into the current Q1.2: Q1.1 of last year still counts, the left Q1.2 and Q2.1 do not.
    void ruecktritt()
    {
        const QList<QVariantList> term =
            rows(QStringLiteral("SELECT Jahr, Abschnitt FROM Schuljahresabschnitte WHERE ID = ?"), {m_term});
        // The step back needs a running second half-year, since the student joins Q1.2. The empty
        // check must come first, because term[0] does not exist for an unknown term.
        if (term.isEmpty() || term[0][1].toInt() != 2)
            return;
        const int jahr = term[0][0].toInt();
        // The column order is a contract with zurueckstufen, which binds the whole row in this
        // order and also reads columns 1 to 3 by index.
        const QList<QVariantList> q1 = rows(
            QStringLiteral(
                "SELECT A.Klassen_ID, A.Klasse, A.Jahrgang_ID, A.ASDJahrgang, A.Folgeklasse, "
                "A.Folgeklasse_ID, A.VersetzungKrz, A.KlassenLehrer FROM SchuelerLernabschnittsdaten A "
                "JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE "
                "A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND J.ASDJahrgang = ? ORDER BY A.ID"),
            {m_term, QStringLiteral("Q1")});
        if (q1.isEmpty())
            return;
        // Highest ID first, and only students who already have an Abitur record, since the step
        // back rewrites that record. The loop takes the first one whose history fits.
        const QList<QVariantList> kandidaten =
            rows(QStringLiteral(
                     "SELECT S.ID FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = "
                     "S.ID AND A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 JOIN "
                     "EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE S.Status = 2 AND "
                     "J.ASDJahrgang = ? AND EXISTS (SELECT 1 FROM SchuelerAbitur R WHERE "
                     "R.Schueler_ID = S.ID) ORDER BY S.ID DESC"),
                 {m_term, QStringLiteral("Q2")});
        for (const QVariantList &k : kandidaten) {
            const int id = k[0].toInt();
            // Q1.1 and Q1.2 last year, Q2.1 and Q2.2 this year, none repeated.
            const QList<QVariantList> abschnitte =
                rows(QStringLiteral(
                         "SELECT A.ID, T.Jahr, T.Abschnitt, J.ASDJahrgang, A.Wiederholung FROM "
                         "SchuelerLernabschnittsdaten A JOIN Schuljahresabschnitte T ON T.ID = "
                         "A.Schuljahresabschnitts_ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID "
                         "WHERE A.Schueler_ID = ? AND A.WechselNr = 0 AND T.Jahr >= ? ORDER BY T.Jahr, "
                         "T.Abschnitt"),
                     {id, jahr - 1});
            // Any other number of sections means a gap or an extra half-year; the fixed indexes 0
            // to 3 in zurueckstufen would then point to the wrong ones.
            if (abschnitte.size() != 4)
                continue;
            const char *const erwartet[] = {"Q1", "Q1", "Q2", "Q2"};
            bool passt = true;
            for (int i = 0; i < 4; ++i)
                passt = passt && abschnitte[i][3].toString() == QLatin1String(erwartet[i]) &&
                        abschnitte[i][4].toString() != QLatin1String("+");
            if (!passt)
                continue;
            // One student is enough; q1.first() is the Q1 section with the lowest ID, whose class
            // the student joins.
            zurueckstufen(id, abschnitte, q1.first());
            return;
        }
    }

    // Expects the sections in time order: 0 is Q1.1, 1 the left Q1.2, 2 is Q2.1 and 3 the current
    // section. klasse is one row of the q1 query in ruecktritt.
    void zurueckstufen(int id, const QList<QVariantList> &abschnitte, const QVariantList &klasse)
    {
        // The current section joins a Q1 class as a repetition, with the class's promotion data.
        exec(QStringLiteral(
                 "UPDATE SchuelerLernabschnittsdaten SET Klassen_ID = ?, Klasse = ?, Jahrgang_ID = ?, "
                 "ASDJahrgang = ?, Folgeklasse = ?, Folgeklasse_ID = ?, VersetzungKrz = ?, "
                 "KlassenLehrer = ?, Wiederholung = ?, NPV_Fach_ID = NULL, NPV_Datum = NULL, "
                 "NPV_NoteKrz = NULL WHERE ID = ?"),
             QVariantList(klasse) << QStringLiteral("+") << abschnitte[3][0]);
        // Sections 1 and 2 are the left Q1.2 and Q2.1; Q1.1 and the repeated half-year keep their
        // valuation.
        for (int i : {1, 2})
            exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET SemesterWertung = ? WHERE ID = ?"),
                 {QStringLiteral("-"), abschnitte[i][0]});
        // The student row holds class and year as well and must agree with the current section.
        exec(QStringLiteral("UPDATE Schueler SET Klasse = ?, Jahrgang_ID = ?, ASDJahrgang = ? WHERE ID = ?"),
             {klasse[1], klasse[2], klasse[3], id});
        // The upper-school record: the repeated Q1.2 replaces the left one, Q2 is open again.
        exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET P12_2 = P13_2, S12_2 = S13_2, W12_2 = W13_2 WHERE "
                            "Schueler_ID = ? AND P13_2 IS NOT NULL"),
             {id});
        exec(QStringLiteral(
                 "UPDATE SchuelerAbiFaecher SET P13_1 = NULL, P13_2 = NULL, S13_1 = NULL, S13_2 = NULL, "
                 "W13_1 = NULL, W13_2 = NULL, R12_1 = NULL, R12_2 = NULL, R13_1 = NULL, R13_2 = "
                 "NULL, AbiPruefErgebnis = NULL, MdlPruefErgebnis = NULL, MdlFreiwPruefung = ? WHERE "
                 "Schueler_ID = ?"),
             {QStringLiteral("-"), id});
        exec(QStringLiteral("UPDATE SchuelerAbitur SET Zugelassen = ?, BLL_Art = ?, BLL_Punkte = NULL WHERE "
                            "Schueler_ID = ?"),
             {QStringLiteral("-"), QStringLiteral("K"), id});
    }

    // ---------------------------------------------------------------- Berufskolleg

    int fachId(const char *krz)
    {
        return m_c
            .scalar(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz = ?"),
                    {QLatin1String(krz)})
            .toInt();
    }

    // Business studies, the first LK of the Wirtschaftsgymnasium, and Gesellschaftslehre, its social
    // science; biology is taught there too.
    void bkFaecher()
    {
        const struct
        {
            const char *krz, *bez;
        } neu[] = {{"BW", "Betriebswirtschaftslehre"}, {"GL", "Gesellschaftslehre mit Geschichte"}};
        for (const auto &f : neu) {
            if (fachId(f.krz) > 0)
                continue;
            // Read anew for each subject, so the second lands behind the first: with a highest
            // value of 320 they get 330 and 340. An empty table starts at 10.
            const int sort =
                m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM EigeneSchule_Faecher"))
                    .toInt();
            const QString bez = QString::fromUtf8(f.bez);
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, "
                     "UeZeugnisBez, StatistikKrz, Aufgabenfeld, IstSprache, Sichtbar, Sortierung, "
                     "SortierungS2, AufZeugnis, Abi_Moegl, LK_Moegl, Gewichtung, Aenderbar, "
                     "IstSchriftlich, NurMuendlich, AlsNeueFSinSII) VALUES (?, ?, ?, ?, ?, ?, ?, '-', "
                     "'+', ?, ?, '+', '+', '+', 1, '+', '+', '-', '-')"),
                 {nextId("EigeneSchule_Faecher"), QLatin1String(f.krz), bez, bez, bez, QLatin1String(f.krz),
                  QStringLiteral("2"), sort + 10, sort + 10});
        }
        // Biology is only made visible, not created; without such a subject the statement changes
        // no row.
        exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Sichtbar = ? WHERE FachKrz = ?"),
             {QStringLiteral("+"), QStringLiteral("BI")});
    }

    void bkAbitur()
    {
        // Students with an Abitur record are left out, so a second run does not write a second one
        // for them.
        const QList<QVariantList> kohorte =
            rows(QStringLiteral(
                     "SELECT S.ID, T.Jahr, T.Abschnitt FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                     "A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 JOIN "
                     "Schuljahresabschnitte T ON T.ID = A.Schuljahresabschnitts_ID JOIN "
                     "EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE S.Status = 2 AND "
                     "J.ASDJahrgang = ? AND A.PruefOrdnung = ? AND NOT EXISTS (SELECT 1 FROM SchuelerAbitur "
                     "R WHERE R.Schueler_ID = S.ID) ORDER BY S.ID"),
                 {m_term, QLatin1String(kBKAbiturJahrgang), QLatin1String(kBKAbiturOrdnung)});
        if (kohorte.isEmpty())
            return;
        // Must run before the list is built, or the IDs of newly created subjects would be looked
        // up as 0.
        bkFaecher();
        std::vector<BKZeile> faecher;
        for (const BKFach &f : kBKFaecher)
            faecher.push_back({QLatin1String(f.krz), f.kursart, f.abiFach, fachId(f.krz)});
        int n = 0;
        for (const QVariantList &s : kohorte) {
            const BKAusgang a = kBKAusgaenge[size_t(n) % std::size(kBKAusgaenge)];
            // Every other student, starting with the first, gets P_FA points.
            bkSchueler(s[0].toInt(), s[1].toInt(), s[2].toInt(), faecher, a, n % 2 == 0);
            ++n;
        }
    }

    // The subject list is taken by value because a language begun late is added to it for this
    // student alone; a reference would pass it on to the rest of the cohort.
    void bkSchueler(int id, int jahr, int abschnitt, std::vector<BKZeile> faecher, BKAusgang a,
                    bool facharbeit)
    {
        // English and a second language of the lower secondary level, learnt to its end: the Abitur
        // branch needs two languages or a new one.
        exec(QStringLiteral(
                 "UPDATE SchuelerSprachenfolge SET ASDJahrgangBis = ? WHERE Schueler_ID = ? AND Sprache "
                 "<> ? AND ASDJahrgangVon <= ? AND ASDJahrgangBis < ?"),
             {QStringLiteral("10"), id, QStringLiteral("E"), QStringLiteral("07"), QStringLiteral("10")});
        const std::pair<const char *, const char *> sprachen[] = {{"E", "05"}, {"F", "07"}};
        int reihenfolge = 0;
        for (const auto &[sprache, von] : sprachen) {
            // Counted for languages already present too, so an added French gets number 2 whether
            // or not English had to be written.
            ++reihenfolge;
            if (m_c.scalar(
                       QStringLiteral("SELECT COUNT(*) FROM SchuelerSprachenfolge WHERE Schueler_ID = ? AND "
                                      "Sprache = ?"),
                       {id, QLatin1String(sprache)})
                    .toInt() == 0)
                exec(QStringLiteral(
                         "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, "
                         "ASDJahrgangVon) VALUES (?, ?, ?, ?, ?)"),
                     {nextId("SchuelerSprachenfolge"), id, QLatin1String(sprache), reihenfolge,
                      QLatin1String(von)});
        }
        // A language begun at the college is a course of all four half-years.
        for (const QVariantList &r :
             rows(QStringLiteral(
                      "SELECT F.FachKrz, F.ID FROM SchuelerSprachenfolge L JOIN EigeneSchule_Faecher F ON "
                      "F.FachKrz = L.Sprache WHERE L.Schueler_ID = ? AND L.ASDJahrgangVon >= ? ORDER BY "
                      "L.ReihenfolgeNr"),
                  {id, QStringLiteral("11")})) {
            // Appended behind the fixed subjects, so index 0 remains the first LK. As a GK with
            // abiFach 0 it gets points for all four half-years but no examination result.
            faecher.push_back({r[0].toString(), "GK", 0, r[1].toInt()});
            exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Sichtbar = ? WHERE ID = ?"),
                 {QStringLiteral("+"), r[1]});
        }
        exec(QStringLiteral(
                 "INSERT INTO SchuelerAbitur (ID, Schueler_ID, Jahr, Abschnitt, Schuljahresabschnitts_ID, "
                 "BLL_Art, Zugelassen, FS2_SekI_Manuell, FranzBilingual) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                 "?)"),
             {nextId("SchuelerAbitur"), id, jahr, abschnitt, m_term, QStringLiteral("K"), QStringLiteral("-"),
              QStringLiteral("-"), QStringLiteral("-")});
        // The student's general level, from which the points of all courses and examinations vary
        // a little.
        const int basis = wuerfel(6, 11);
        // Counts across the subjects, not per subject, so the limit of three holds for all further
        // courses together.
        int gkDefizite = 0;
        for (size_t i = 0; i < faecher.size(); ++i) {
            const BKZeile &f = faecher[i];
            const bool lk = qstrcmp(f.kursart, "LK") == 0;
            QVariantList punkte, art;
            for (int h = 0; h < 4; ++h) {
                // The planned outcome then overrides this value or lifts it to at least 5. A level
                // of 6 and a draw of -2 give 4, which becomes 5, so nobody has a deficit that was
                // not planned.
                int p = std::clamp(basis + wuerfel(-2, 3), 1, 15);
                if (a == BKAusgang::VierLKDefizite && i == 0)
                    p = h < 2 ? 3 : 4; // all four half-years of the first LK below 5
                else if (a == BKAusgang::ZuVieleDefizite && (f.abiFach >= 3 || (!lk && gkDefizite < 3))) {
                    // Deficits in the courses that count anyway: examination subjects 3 and 4.
                    p = 3;
                    gkDefizite += f.abiFach >= 3 ? 0 : 1;
                } else if (p < 5)
                    p = 5;
                punkte << QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
                // LKs and examination subjects are marked S, the other courses M, the same in all
                // four half-years.
                art << (lk || f.abiFach > 0 ? QStringLiteral("S") : QStringLiteral("M"));
            }
            // The examinations; at a failed one, deficits in all four subjects.
            QVariant ergebnis;
            // The two outcomes with planned course deficits leave the result empty, as do courses
            // that are no examination subject. A failing student gets 2 in each of the four
            // subjects; for others a level of 6 and a draw of -2 give 4, raised to 5.
            if (f.abiFach > 0 && a != BKAusgang::VierLKDefizite && a != BKAusgang::ZuVieleDefizite)
                ergebnis = a == BKAusgang::NichtBestanden ? 2 : std::clamp(basis + wuerfel(-2, 2), 5, 15);
            const bool fa = facharbeit && i == 0;
            exec(QStringLiteral(
                     "INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, FachKrz, KursartAllg, "
                     "FSortierung, AbiFach, P12_1, P12_2, P13_1, P13_2, S12_1, S12_2, S13_1, S13_2, "
                     "P_FA, AbiPruefErgebnis, MdlFreiwPruefung) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?)"),
                 QVariantList{nextId("SchuelerAbiFaecher"), id, f.fachId, f.krz, QLatin1String(f.kursart),
                              int(i + 1) * 10,
                              f.abiFach > 0 ? QVariant(QString::number(f.abiFach)) : QVariant()}
                     << punkte << art
                     << (fa ? QVariant(QStringLiteral("%1").arg(wuerfel(7, 14), 2, 10, QLatin1Char('0')))
                            : QVariant())
                     << ergebnis << QStringLiteral("-"));
        }
    }

    SchoolForm m_form;
    int m_term;
    std::mt19937 m_rng;
};

} // namespace

// The object lives for this one call, so the generator starts afresh from the seed each time.
void writeUpperSchoolCases(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed)
{
    OberstufenFaelle(connection, form, currentTermId, seed).run();
}

} // namespace ovrak::demo

/*
 * Completes demo data for the final examination: it chooses the courses that count, bends grades
 * so that the first suitable students each show a particular outcome, and writes examination
 * results. Students are handled one at a time: subject rows are read into memory, courses marked,
 * points changed, marks saved, and then the examinations filled in for those admitted. Changed
 * points go to memory and database together, because the later steps judge the rows in memory.
 * Rows are only updated, not inserted, so the subject and Abitur rows must exist beforehand.
 */
#include "server/demo/abiturergebnisse.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// Half-years Q1.1 .. Q2.2 of SchuelerAbiFaecher; the column names come from this list only.
const char *const kHalbjahr[] = {"12_1", "12_2", "13_1", "13_2"};

struct Kurs
{
    int zeile = 0; // index into the student's subject rows
    int h = 0;     // 0 .. 3 = Q1.1 .. Q2.2
};

// One subject of a student. A half-year without a value in punkte has no numeric grade and is not
// marked; markiert lives in memory until markenSchreiben() saves it.
struct FachZeile
{
    int id = 0;
    int fachId = 0;
    QString kursart;
    int abiFach = 0;
    std::array<std::optional<int>, 4> punkte;
    std::array<bool, 4> markiert{};
};

// What the examination leaves for a student; the first students of the cohort get one each.
enum class Ausgang {
    Normal,
    VierLKDefizite,
    // Nine deficits outside the LKs, against a limit of at most eight.
    ZuVieleDefizite,
    ZuWenigPunkte,
    NichtBestanden,
    Bestehenspruefung,
    Genau300,
    Genau823,
    Knapp822,
    ErgebnisFehlt,
    BLLExtern,
};

// Handed out in this order to suitable students sorted by ID; the eleven entries are used once
// each, and whoever follows is Normal.
const Ausgang kAusgaenge[] = {Ausgang::Normal,        Ausgang::VierLKDefizite, Ausgang::ZuVieleDefizite,
                              Ausgang::ZuWenigPunkte, Ausgang::NichtBestanden, Ausgang::Bestehenspruefung,
                              Ausgang::Genau300,      Ausgang::Genau823,       Ausgang::Knapp822,
                              Ausgang::ErgebnisFehlt, Ausgang::BLLExtern};

class AbiturErgebnisWriter : DemoWriter
{
public:
    // One generator serves the whole run, so the same seed repeats the results only while the
    // data, the order of draws and the standard library stay the same.
    AbiturErgebnisWriter(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0xab17u)
    {
    }

    void run()
    {
        const QString schulform =
            m_c.scalar(QStringLiteral("SELECT SchulformKrz FROM EigeneSchule")).toString().trimmed();
        // Gates both the special outcomes and the admission check; at other school forms each
        // student is Normal and goes on to the examinations.
        m_gymnasial = schulform == QLatin1String("GY") || schulform == QLatin1String("GE");
        const QList<QVariantList> kohorte = rows(
            QStringLiteral(
                "SELECT S.ID, A.PruefOrdnung FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                "A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 JOIN "
                "EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE S.Status = 2 AND J.ASDJahrgang = ? "
                "AND EXISTS (SELECT 1 FROM SchuelerAbitur R WHERE R.Schueler_ID = S.ID) ORDER BY S.ID"),
            {m_term, QStringLiteral("Q2")});
        size_t naechster = 0;
        for (const QVariantList &s : kohorte) {
            const int id = s[0].toInt();
            const QString po = s[1].toString();
            std::vector<FachZeile> faecher = lesen(id);
            const bool geeignet = m_gymnasial && passtFuerAusgang(faecher);
            // The index advances only when the condition holds, so an unsuitable student uses up
            // no outcome.
            const Ausgang a =
                geeignet && naechster < std::size(kAusgaenge) ? kAusgaenge[naechster++] : Ausgang::Normal;
            // Marking comes first because punkteAnpassen() touches marked courses only; the choice
            // thus rests on the original grades, while admission is judged on the changed ones.
            markieren(faecher, ziel(po));
            punkteAnpassen(id, faecher, a);
            for (const FachZeile &f : faecher)
                markenSchreiben(f);
            // Who is not admitted sits no examination.
            if (!m_gymnasial || zugelassen(faecher))
                pruefungen(id, faecher, a);
        }
    }

private:
    static std::optional<int> punkteVon(const QVariant &v)
    {
        // Grades are text: "07" gives 7, while NULL, empty or non-numeric entries give no value,
        // which is not the same as 0 points.
        bool ok = false;
        const int p = v.toString().trimmed().toInt(&ok);
        return ok && !v.isNull() ? std::optional<int>(p) : std::nullopt;
    }

    std::vector<FachZeile> lesen(int schueler)
    {
        // Students still in Q2.1 get the second half-year as it ended, so the cohort is complete.
        exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET P13_2 = P13_1, S13_2 = S13_1, W13_2 = W13_1 WHERE "
                            "Schueler_ID = ? AND P13_2 IS NULL AND P13_1 IS NOT NULL"),
             {schueler});
        std::vector<FachZeile> out;
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT ID, Fach_ID, KursartAllg, AbiFach, P12_1, P12_2, P13_1, P13_2 FROM "
                                 "SchuelerAbiFaecher WHERE Schueler_ID = ? ORDER BY FSortierung, ID"),
                  {schueler})) {
            FachZeile f;
            f.id = r[0].toInt();
            f.fachId = r[1].toInt();
            f.kursart = r[2].toString().trimmed();
            // Text that is no number gives 0, which means no examination subject.
            f.abiFach = r[3].toString().trimmed().toInt();
            for (int h = 0; h < 4; ++h)
                f.punkte[size_t(h)] = punkteVon(r[4 + h]);
            out.push_back(f);
        }
        return out;
    }

    // Two LKs and two further examination subjects, all four half-years graded in each.
    static bool passtFuerAusgang(const std::vector<FachZeile> &faecher)
    {
        int abi = 0, lk = 0, kurse = 0;
        for (const FachZeile &f : faecher) {
            const bool voll =
                std::all_of(f.punkte.begin(), f.punkte.end(), [](auto p) { return p.has_value(); });
            if (f.abiFach >= 1 && f.abiFach <= 4 && voll)
                ++abi;
            if (f.kursart == QLatin1String("LK") && voll)
                ++lk;
            for (const auto &p : f.punkte)
                kurse += p ? 1 : 0;
        }
        // The outcomes need enough courses to work on: of 38 courses with 8 in the LKs, 30 are
        // left to take the nine deficits of ZuVieleDefizite.
        return abi == 4 && lk == 2 && kurse >= 38;
    }

    // Counting courses of block I: the school's usual choice within the range of the regulation.
    static int ziel(const QString &po)
    {
        if (po.contains(QLatin1String("WBK10-KL")))
            return 32;
        if (po.contains(QLatin1String("WBK10-AG")))
            return 22;
        return 38;
    }

    // LK and examination-subject courses count always; the best of the others fill up the number.
    static void markieren(std::vector<FachZeile> &faecher, int ziel)
    {
        int n = 0;
        std::vector<Kurs> rest;
        for (size_t i = 0; i < faecher.size(); ++i) {
            FachZeile &f = faecher[i];
            const bool zulassbar = f.kursart == QLatin1String("LK") || f.kursart == QLatin1String("GK") ||
                                   f.kursart == QLatin1String("PJK") || f.kursart == QLatin1String("ZK");
            for (int h = 0; h < 4; ++h) {
                if (!f.punkte[size_t(h)] || !zulassbar)
                    continue;
                // Two LKs and two more examination subjects, fully graded, give 16 fixed courses;
                // for a target of 38 the best 22 others are added.
                if (f.kursart == QLatin1String("LK") || (f.abiFach >= 1 && f.abiFach <= 4)) {
                    f.markiert[size_t(h)] = true;
                    ++n;
                } else {
                    rest.push_back({int(i), h});
                }
            }
        }
        // Equal points keep the order of subject and half-year, so the choice is repeatable.
        // Dereferencing holds because rest takes graded courses only.
        std::stable_sort(rest.begin(), rest.end(), [&](const Kurs &a, const Kurs &b) {
            return *faecher[size_t(a.zeile)].punkte[size_t(a.h)] >
                   *faecher[size_t(b.zeile)].punkte[size_t(b.h)];
        });
        for (const Kurs &k : rest) {
            // Nothing is added when the fixed courses already reach the target.
            if (n >= ziel)
                break;
            faecher[size_t(k.zeile)].markiert[size_t(k.h)] = true;
            ++n;
        }
    }

    // Block I as the admission conference sees it: course number, deficits and points.
    static bool zugelassen(const std::vector<FachZeile> &faecher)
    {
        int kurse = 0, defizite = 0, lkDefizite = 0, punkte = 0, gewicht = 0;
        for (const FachZeile &f : faecher) {
            const int w = f.kursart == QLatin1String("LK") ? 2 : 1;
            for (int h = 0; h < 4; ++h) {
                if (!f.markiert[size_t(h)])
                    continue;
                const int p = f.punkte[size_t(h)].value_or(0);
                ++kurse;
                punkte += w * p;
                gewicht += w;
                defizite += p < 5 ? 1 : 0;
                lkDefizite += p < 5 && w == 2 ? 1 : 0;
            }
        }
        // Seven deficits for 35 to 37 courses, eight for 38 to 40.
        const int grenze = kurse <= 37 ? 7 : 8;
        // The points, scaled to a weight of 40, must reach 200. Multiplying both sides avoids
        // rounding: 38 courses with 8 in the LKs weigh 46, so all fives give 230 points, and 230 *
        // 40 = 200 * 46 just passes.
        return kurse >= 35 && kurse <= 40 && defizite <= grenze && lkDefizite <= 3 && gewicht > 0 &&
               punkte * 40 >= 200 * gewicht;
    }

    // Changes the points in three places that must agree: in memory, in the examination subject
    // row and in the grade row of the half-year. To find the latter, h is split into year and
    // section: h = 1 gives Q1 and section 2, h = 2 gives Q2 and section 1.
    void punkteSetzen(int schueler, FachZeile &f, int h, int p)
    {
        const QString text = QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        f.punkte[size_t(h)] = p;
        // A column name cannot be a bound parameter, so it is built into the statement; h must be
        // 0 to 3.
        exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET P%1 = ? WHERE ID = ?")
                 .arg(QLatin1String(kHalbjahr[h])),
             {text, f.id});
        // The grade row of the same half-year (Q1 or Q2, first or second section) keeps the grade code.
        exec(QStringLiteral(
                 "UPDATE SchuelerLeistungsdaten SET NotenKrz = ? WHERE Fach_ID = ? AND Abschnitt_ID IN "
                 "(SELECT "
                 "A.ID FROM SchuelerLernabschnittsdaten A JOIN Schuljahresabschnitte T ON T.ID = "
                 "A.Schuljahresabschnitts_ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE "
                 "A.Schueler_ID = ? AND J.ASDJahrgang = ? AND T.Abschnitt = ?)"),
             {PunkteZuNote(text), f.fachId, schueler, h < 2 ? QStringLiteral("Q1") : QStringLiteral("Q2"),
              h % 2 + 1});
    }

    void punkteAnpassen(int schueler, std::vector<FachZeile> &faecher, Ausgang a)
    {
        int lkDefizite = 0, gkDefizite = 0;
        for (FachZeile &f : faecher) {
            const bool lk = f.kursart == QLatin1String("LK");
            for (int h = 0; h < 4; ++h) {
                if (!f.markiert[size_t(h)])
                    continue;
                switch (a) {
                // One more than the three LK deficits zugelassen() permits, counted across both
                // LKs.
                case Ausgang::VierLKDefizite:
                    if (lk && lkDefizite < 4) {
                        punkteSetzen(schueler, f, h, 3);
                        ++lkDefizite;
                    }
                    break;
                case Ausgang::ZuVieleDefizite:
                    if (!lk && gkDefizite < 9) {
                        punkteSetzen(schueler, f, h, 3);
                        ++gkDefizite;
                    }
                    break;
                // With 8 LK and 30 other courses, 80 from the LKs, 6 from the ones and 120 from
                // the other fives make 206; 206 * 40 = 8240 misses 200 * 46 = 9200.
                case Ausgang::ZuWenigPunkte:
                    // Deficits within the limit, yet below 200 points.
                    punkteSetzen(schueler, f, h, !lk && gkDefizite++ < 6 ? 1 : 5);
                    break;
                case Ausgang::Genau300:
                    punkteSetzen(schueler, f, h, 5);
                    break;
                case Ausgang::NichtBestanden:
                case Ausgang::Bestehenspruefung:
                case Ausgang::ErgebnisFehlt:
                case Ausgang::BLLExtern:
                    // Admitted without doubt: the outcome comes from the examinations.
                    if (f.punkte[size_t(h)].value_or(0) < 5)
                        punkteSetzen(schueler, f, h, 5);
                    break;
                // All 14s give 560 points in block I, whatever the number of courses.
                case Ausgang::Genau823:
                case Ausgang::Knapp822:
                    punkteSetzen(schueler, f, h, 14);
                    break;
                default:
                    break;
                }
            }
        }
    }

    // Writes a minus for courses not chosen too, so marks from an earlier run do not remain.
    void markenSchreiben(const FachZeile &f)
    {
        QVariantList werte;
        for (int h = 0; h < 4; ++h)
            werte << (f.markiert[size_t(h)] ? QStringLiteral("+") : QStringLiteral("-"));
        werte << f.id;
        exec(QStringLiteral(
                 "UPDATE SchuelerAbiFaecher SET R12_1 = ?, R12_2 = ?, R13_1 = ?, R13_2 = ? WHERE ID = ?"),
             werte);
    }

    int schnitt(const FachZeile &f)
    {
        int s = 0, n = 0;
        for (const auto &p : f.punkte)
            if (p) {
                s += *p;
                ++n;
            }
        // Rounds half up in integers: 7, 7, 8, 8 sum to 30, and (30 + 2) / 4 = 8. A subject
        // without grades counts as 5.
        return n ? (s + n / 2) / n : 5;
    }

    void pruefungen(int schueler, const std::vector<FachZeile> &faecher, Ausgang a)
    {
        // Examination results 1 .. 4 and oral results of subjects 1 .. 3 (nullopt: none).
        std::array<std::optional<int>, 5> schriftlich, muendlich;
        // Results are drawn within two points of the course average and held to 0 to 15. abiFach
        // is the index, so element 0 stays unused. Most outcomes below then replace some or all of
        // these draws.
        for (const FachZeile &f : faecher)
            if (f.abiFach >= 1 && f.abiFach <= 4)
                schriftlich[size_t(f.abiFach)] =
                    std::clamp(schnitt(f) + std::uniform_int_distribution<int>(-2, 2)(m_rng), 0, 15);
        switch (a) {
        case Ausgang::NichtBestanden:
            // At five points for each result point these make 110, more than the 100 of Genau300,
            // so the deficits decide.
            schriftlich = {std::nullopt, 10, 4, 4, 4}; // three deficits
            break;
        case Ausgang::Bestehenspruefung:
            schriftlich = {std::nullopt, 6, 5, 4, 4}; // 95 points in block II
            break;
        case Ausgang::Genau300:
            schriftlich = {std::nullopt, 5, 5, 5, 5};
            break;
        case Ausgang::Genau823:
            schriftlich = {std::nullopt, 14, 13, 13, 13};
            muendlich[3] = 12;
            break;
        case Ausgang::Knapp822:
            // Here the third subject gives (2 * 13 + 11) / 3 * 5, rounded 62, and so 822 in all.
            schriftlich = {std::nullopt, 14, 13, 13, 13};
            muendlich[3] = 11;
            break;
        case Ausgang::ErgebnisFehlt:
            schriftlich[2].reset(); // the second LK paper is not yet marked
            break;
        case Ausgang::Normal:
            // Now and then a voluntary oral examination in a written subject.
            if (std::uniform_int_distribution<int>(0, 5)(m_rng) == 0)
                muendlich[size_t(std::uniform_int_distribution<int>(1, 3)(m_rng))] =
                    std::uniform_int_distribution<int>(5, 13)(m_rng);
            break;
        default:
            break;
        }
        for (const FachZeile &f : faecher) {
            if (f.abiFach < 1 || f.abiFach > 4)
                continue;
            // An empty QVariant is written as NULL, which keeps a missing result apart from 0
            // points.
            const auto wert = [](const std::optional<int> &p) { return p ? QVariant(*p) : QVariant(); };
            exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis = ?, MdlPruefErgebnis = ?, "
                                "MdlFreiwPruefung = ? WHERE ID = ?"),
                 {wert(schriftlich[size_t(f.abiFach)]), wert(muendlich[size_t(f.abiFach)]),
                  muendlich[size_t(f.abiFach)] ? QStringLiteral("+") : QStringLiteral("-"), f.id});
        }
        // The special learning achievement: a project course ("P") or an outside one ("E") with points.
        const QString bll =
            a == Ausgang::BLLExtern ? QStringLiteral("E")
            : a == Ausgang::Normal
                ? m_c.scalar(QStringLiteral("SELECT BLL_Art FROM SchuelerAbitur WHERE Schueler_ID = ?"),
                             {schueler})
                      .toString()
                : QStringLiteral("K");
        // Every outcome but Normal and BLLExtern arrives with K, so no extra points shift the
        // fixed sums. A Normal student keeps a stored P or E with newly drawn points; anything
        // else, empty included, becomes K without points.
        if (bll == QLatin1String("P") || bll == QLatin1String("E"))
            exec(
                QStringLiteral("UPDATE SchuelerAbitur SET BLL_Art = ?, BLL_Punkte = ? WHERE Schueler_ID = ?"),
                {bll, std::uniform_int_distribution<int>(7, 14)(m_rng), schueler});
        else
            exec(QStringLiteral(
                     "UPDATE SchuelerAbitur SET BLL_Art = ?, BLL_Punkte = NULL WHERE Schueler_ID = ?"),
                 {QStringLiteral("K"), schueler});
    }

    int m_term;
    std::mt19937 m_rng;
    bool m_gymnasial = false;
};

} // namespace

// currentTermId is the Schuljahresabschnitt in which students must stand in Q2 to be taken.
void writeAbiturResults(db::Connection &connection, int currentTermId, quint32 seed)
{
    AbiturErgebnisWriter(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo

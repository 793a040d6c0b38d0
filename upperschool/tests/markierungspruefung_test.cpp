// The marking checks for block I: each rule's message for markings set in the subject table, the
// order of the messages, the totals and the hint on a course that could still raise the result.

#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "upperschool/tests/pruefertest.h"

namespace upperschool::test {

namespace {

// The tests compare these texts letter by letter and in order with what the checker reports, so a
// change of wording there has to be repeated here.
const QString kLKDefizite =
    QStringLiteral("Die Anzahl der Defizite im Leistungskursbereich ist überschritten.");
// An empty points field of an examination subject is enough to raise this message; no row below
// needs a literal 0 for it.
const QString kNullPunkte = QStringLiteral("Abitur-Kurse mit Null Punkten gelten als nicht belegte Kurse.");
const QString kAbifaecher = QStringLiteral("Es müssen alle Abiturfächer durchgehend markiert werden.");
const QString kDeutsch = QStringLiteral("Deutsch muss durchgehend markiert werden.");
const QString kFremdsprache = QStringLiteral("Es muss eine Fremdsprache durchgehend markiert werden.");
const QString kKunstMusik =
    QStringLiteral("Es müssen zwei Kurse Musik oder Kunst oder Literatur oder instrumentalpraktischer bzw. "
                   "vokalpraktischer Grundkurs markiert werden.");
// This limit and the three that follow overlap. Three practice courses beside music as fourth
// examination subject break this one and kMusikAbi together, while the row for kMusikFuenf has
// music outside the examination.
const QString kLiteraturPraxis =
    QStringLiteral("Es dürfen insgesamt maximal zwei Kurse der Fächer Literatur, vokalpraktisches Fach, "
                   "instrumentalpraktisches Fach markiert werden.");
const QString kMusikLK =
    QStringLiteral("Wenn Musik als Leistungskurs belegt wurde, dürfen keine weiteren Kurse vokalpraktisches "
                   "Fach oder instrumentalpraktisches Fach markiert werden.");
const QString kMusikAbi =
    QStringLiteral("Wenn Musik als drittes oder viertes Abiturfach belegt wurde, dürfen nicht mehr als zwei "
                   "Kurse vokalpraktisches Fach oder instrumentalpraktisches Fach markiert werden.");
const QString kMusikFuenf = QStringLiteral(
    "Es dürfen nicht mehr als fünf Kurse Musik, vokalpraktisches Fach oder instrumentalpraktisches Fach "
    "markiert werden.");
const QString kGeschichte = QStringLiteral("Es müssen zwei Kurse Geschichte markiert werden.");
const QString kSozialwiss = QStringLiteral("Es müssen zwei Kurse Sozialwissenschaften markiert werden.");
const QString kGesellschaft =
    QStringLiteral("Es muss ein gesellschaftswissenschaftliches Fach durchgehend markiert werden.");
const QString kReliPhilo = QStringLiteral(
    "Es müssen zwei Kurse aus der Fächergruppe Religionslehre und Philosophie markiert werden.");
// With philosophy as an examination subject, the time religion was taken decides between three
// texts: both half-years of Q1 lead to this one, a start in Q1.2 to kReliErsatz1 and religion in
// Q2 alone to kReliErsatz2.
const QString kReli2 = QStringLiteral("Es müssen zwei Kurse Religionslehre markiert werden.");
const QString kReliErsatz1 = QStringLiteral(
    "Es müssen zwei Kurse Religionslehre oder ein Kurs Religionslehre und ein Kurs des Ersatzfaches markiert "
    "werden.");
const QString kReliErsatz2 = QStringLiteral("Es müssen zwei Kurse Religionslehre oder ein Kurs "
                                            "Religionslehre und ein Kurs des Ersatzfaches oder zwei "
                                            "Kurse des Ersatzfaches markiert werden.");
const QString kMathe = QStringLiteral("Mathematik muss durchgehend markiert werden.");
const QString kKlassischeNW =
    QStringLiteral("Es muss ein klassisches naturwissenschaftliches Fach durchgehend markiert werden.");
const QString kZweiteNWoderFS = QStringLiteral(
    "Es müssen zwei Kurse einer Naturwissenschaft oder einer schriftlich belegten weitere Fremdsprache in "
    "Q2.1 und Q2.2 markiert werden.");
const QString kPKFehlt = QStringLiteral("Ein Projektkurs soll als besondere Lernleistung in das Abitur "
                                        "eingebracht werden, es wurde aber kein Projektkurs belegt");
const QString kPKBeide = QStringLiteral("Es müssen immer beide Halbjahre des Projektkurses markiert werden.");
const QString kPKAlsBLL = QStringLiteral("Wenn der Projektkurs als besondere Lernleistung in das Abitur "
                                         "eingebracht werden soll, so darf er nicht für Block I markiert "
                                         "werden.");
const QString kAnzahl =
    QStringLiteral("Es müssen mindestens 35 und dürfen höchstens 40 Kurse markiert werden.");
// With 36 courses, eight deficits give this message when no free course without deficit is left,
// and kAchtDefizite when there is one. Nine deficits give this message in either case tested, 36
// or 38 courses.
const QString kZuVieleDefizite = QStringLiteral("Es wurden zu viele Kurse mit Defizit markiert.");
const QString kAchtDefizite =
    QStringLiteral("Bei acht markierten Defiziten muss ein weiterer Kurs ohne Defizit markiert werden.");
// This text is a hint and not a violation: the rows that expect it also expect no abort. Three
// German half-years at 4 points, for instance, lower the weighted sum from 440 to 404; over 44
// that is about 9.2, so the free 10-point courses now beat the average.
const QString kHinweis = QStringLiteral("Es existieren eventuell nicht markierte Kurse, die durch Markierung "
                                        "die Gesamtpunktzahl in Block I verbessern könnten.");

// Q1.1 .. Q2.2 marking pattern, "+" marked.
void markieren(Schueler &s, const QString &krz, const QString &muster)
{
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but runs
    // on with the old marking, so later mismatches may just follow from a misspelled subject code.
    TFachDaten *d = s.finde(krz);
    ASSERT_NE(d, nullptr) << krz.toStdString();
    // Index 3 is Q1.1 and 6 is Q2.2, so the pattern needs four characters. Anything but "+" clears
    // a mark: "-+++" clears m[3] and sets m[4] to m[6].
    for (int h = 3; h <= 6; ++h)
        d->m[h] = muster.at(h - 3) == QLatin1Char('+');
}

// Gives every unmarked course the points, so no spare course is left or none beats the average.
void freieAufPunkte(Schueler &s, int punkte)
{
    // This depends on the marks at the time of the call, so the marking has to be final first. It
    // also overwrites points set earlier on unmarked courses; a single free course with other
    // points must be set afterwards.
    for (TFachDaten &d : s.faecher)
        for (int h = 3; h <= 6; ++h)
            if (!d.m[h] && !d.ka[h].isEmpty())
                d.pkt[h] = QString::number(punkte);
}

// Expects four entries for Q1.1 to Q2.2, separated by exactly one blank, with "_" for no points.
// "3 10 _ _" gives 3 and 10 points in Q1 and empties both fields of Q2. Marked and unmarked
// half-years are changed alike.
void punkteSetzen(Schueler &s, const QString &krz, const QString &punkte)
{
    TFachDaten *d = s.finde(krz);
    ASSERT_NE(d, nullptr) << krz.toStdString();
    const QStringList p = punkte.split(QLatin1Char(' '));
    for (int h = 3; h <= 6; ++h)
        d->pkt[h] = p.at(h - 3) == QLatin1String("_") ? QString() : p.at(h - 3);
}

int anzahlMarkiert(const Schueler &s)
{
    // A mark counts only where a course kind is entered, so a "+" on a half-year without a course
    // does not change the total. Each course counts once here, unlike the checker's sum, which
    // takes LK half-years twice.
    int n = 0;
    for (const TFachDaten &d : s.faecher)
        for (int h = 3; h <= 6; ++h)
            n += d.m[h] && !d.ka[h].isEmpty() ? 1 : 0;
    return n;
}

// Marks or unmarks the half-years of the three filler subjects until n courses are marked.
void aufAnzahl(Schueler &s, int n)
{
    // Clearing first lets the target be lower than the present total and makes the result
    // independent of earlier calls. The three filler subjects have to be in the table already, as
    // the result of finde is used unchecked.
    for (const char *f : {"Z1", "Z2", "Z3"})
        for (int h = 3; h <= 6; ++h)
            s.finde(QString::fromLatin1(f))->m[h] = false;
    // The total is counted again before each mark, and the fillers are used up in order. With 28
    // other courses marked, a target of 36 fills Z1 and Z2 and leaves Z3 free, which the deficit
    // rows rely on.
    for (const char *f : {"Z1", "Z2", "Z3"})
        for (int h = 3; h <= 6 && anzahlMarkiert(s) < n; ++h)
            s.finde(QString::fromLatin1(f))->m[h] = true;
    // The fillers offer twelve places, so the target must lie between the number of other marked
    // courses and twelve more. For the basic student that is 28 to 40.
    ASSERT_EQ(anzahlMarkiert(s), n);
}

// A Gymnasium student whose 36 marked courses of 10 points break no rule: LKs German and English,
// mathematics and history in the examination; 28 courses of the subjects the rules ask for, the
// rest from three filler subjects that no rule looks at. Sport stays unmarked.
Schueler markierterSchueler()
{
    Schueler s;
    // The row is taken by value because its marks are set on the copy before it is moved into the
    // table.
    auto add = [&](TFachDaten d, const QString &muster) {
        for (int h = 3; h <= 6; ++h)
            d.m[h] = muster.at(h - 3) == QLatin1Char('+');
        s.faecher.push_back(std::move(d));
    };
    // The six course kinds start two half-years before Q1.1, whereas the marking pattern covers
    // only the last four. The number at the end is the position as examination subject; rows
    // without it are not examined.
    add(fach("D", "D", "D", "GKS GKS LK LK LK LK", 1), "++++");
    TFachDaten e = fach("E", "E", "FS", "GKS GKS LK LK LK LK", 2);
    e.beginn_jg = QStringLiteral("05");
    add(e, "++++");
    add(fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3), "++++");
    add(fach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 4), "++++");
    add(fach("BI", "BI", "NW", "GKS GKS GKS GKS GKS GKM"), "++++");
    // Chemistry is marked in Q2 on purpose: it is the second science there. Moving the marks to
    // "++--" leaves the number of courses alone but breaks the rule behind kZweiteNWoderFS, which
    // several rows use.
    add(fach("CH", "CH", "NW", "GKM GKM GKM GKM GKM GKM"), "--++");
    add(fach("KU", "KU", "MS", "GKM GKM GKM GKM - -"), "++--");
    add(fach("SW", "SW", "GS", "GKM GKM GKM GKM GKM GKM"), "++--");
    add(fach("KR", "KR", "RE", "GKM GKM GKM GKM GKM GKM"), "++--");
    add(fach("SP", "SP", "SP", "GKM GKM GKM GKM GKM GKM"), "----");
    for (const char *z : {"Z1", "Z2", "Z3"})
        add(fach(QString::fromLatin1(z), QString::fromLatin1(z), QStringLiteral("ZZ"), "- - GKM GKM GKM GKM"),
            "----");
    // This has to come after the fillers are added. Five subjects with four marks and four with
    // two make 28, so eight filler courses are marked.
    aufAnzahl(s, 36);
    return s;
}

// The order of the fields matters, since pruefen fills them by position in its return statement.
struct Ergebnis
{
    QStringList meldungen;
    bool abbruch = false;
    bool markierungsfehler = false;
    int anzahl = 0;
    int punkte = 0;
};

Ergebnis pruefen(const Schueler &s, const QString &schulform = QStringLiteral("GY"))
{
    TAbiturBelegPruefer p(schulform);
    laden(p, s);
    // True is expected even for a marking that breaks rules. It does not mean that the marking is
    // valid; that verdict is in the messages, the abort flag and aeMarkierungsfehler.
    EXPECT_TRUE(p.MarkierungenPruefen());
    return {p.Meldungen(), p.Abbruch(), p.AbiturErgebnisse().Ergebnisse.contains(aeMarkierungsfehler),
            p.AbiturErgebnisse().SummeAnzahlMarkiert, p.AbiturErgebnisse().SummePunkteMarkiert};
}

// Builds a row of the foreign language group with its starting year. Without the last argument the
// language is no examination subject.
TFachDaten sprache(const QString &krz, const QString &kinds, const QString &beginn, int abi = 0)
{
    TFachDaten d = fach(krz, krz, QStringLiteral("FS"), kinds, abi);
    d.beginn_jg = beginn;
    return d;
}

// Adding marked courses raises the total, so callers run aufAnzahl afterwards to bring it back to
// the number they want.
void hinzu(Schueler &s, TFachDaten d, const QString &muster)
{
    for (int h = 3; h <= 6; ++h)
        d.m[h] = muster.at(h - 3) == QLatin1Char('+');
    s.faecher.push_back(std::move(d));
}

// One change to the basic student and its full outcome. The list must hold all expected messages
// in their order, and abbruch is compared with both the abort flag and the marking error.
struct Fall
{
    const char *name;
    std::function<void(Schueler &)> aendern;
    QStringList erwartet;
    bool abbruch;
};

} // namespace

TEST(Markierungspruefung, GueltigeMarkierung)
{
    const Ergebnis e = pruefen(markierterSchueler());
    // The unmarked courses also have 10 points here. They equal the average without beating it, so
    // no hint appears.
    EXPECT_TRUE(e.meldungen.isEmpty()) << e.meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(e.abbruch);
    EXPECT_FALSE(e.markierungsfehler);
    // 36 courses, the 8 LK half-years weighted twice; all with 10 points.
    EXPECT_EQ(e.anzahl, 44);
    EXPECT_EQ(e.punkte, 440);
}

TEST(Markierungspruefung, JedeRegelMitIhrerMeldung)
{
    // Most changes shift the number of marked courses, so the rows refill to a permitted total;
    // otherwise kAnzahl would join the message under test. Where a rule overlaps with another, the
    // row either expects both messages or moves the examination subject away.
    const std::vector<Fall> faelle = {
        {"vier LK-Defizite: nur diese Meldung",
         [](Schueler &s) {
             // Two deficits in each LK make four, one more than the next row shows to be allowed.
             // The total is left at 32 on purpose: neither the missing courses nor the low number
             // may be reported once this rule has failed.
             punkteSetzen(s, "D", "4 4 10 10");
             punkteSetzen(s, "E", "10 3 3 10");
             markieren(s, "CH", "----"); // would break further rules
             markieren(s, "KR", "----");
         },
         {kLKDefizite},
         true},
        {"drei LK-Defizite sind erlaubt; freie Kurse über dem Schnitt",
         [](Schueler &s) { punkteSetzen(s, "D", "4 4 4 10"); },
         {kHinweis},
         false},
        {"leere Punktspalte eines Abiturfachs in Q2.2",
         [](Schueler &s) {
             // Taking the marks from SW leaves 34 courses and breaks its own rule as well. Only
             // the message on the points is expected, so this check too ends before the later
             // rules.
             punkteSetzen(s, "M", "10 10 10 _");
             markieren(s, "SW", "----");
         },
         {kNullPunkte},
         true},
        {"Abiturfach nicht durchgehend",
         [](Schueler &s) {
             // History is the only social subject marked in all four half-years, as SW has just
             // two. One missing mark therefore breaks the examination rule and the rule on a
             // continuous social subject.
             markieren(s, "GE", "+++-");
             aufAnzahl(s, 36);
         },
         {kAbifaecher, kGesellschaft},
         true},
        {"Deutsch nicht durchgehend",
         [](Schueler &s) {
             markieren(s, "D", "-+++");
             aufAnzahl(s, 36);
         },
         {kAbifaecher, kDeutsch},
         true},
        {"keine Fremdsprache durchgehend",
         [](Schueler &s) {
             markieren(s, "E", "+++-");
             aufAnzahl(s, 36);
         },
         {kAbifaecher, kFremdsprache},
         true},
        {"weder Kunst noch Musik",
         [](Schueler &s) {
             markieren(s, "KU", "----");
             aufAnzahl(s, 36);
         },
         {kKunstMusik},
         true},
        {"Literatur und Praxiskurse mehr als zwei",
         [](Schueler &s) {
             // Two literature courses and one practice course make three, one above the limit,
             // although neither subject exceeds it alone.
             hinzu(s, fach("LI", "LI", "ME", "- - GKM GKM - -"), "++--");
             hinzu(s, fach("VO", "VO", "ME", "- - - - GKM GKM"), "--+-");
             aufAnzahl(s, 36);
         },
         {kLiteraturPraxis},
         true},
        {"Musik ohne Abitur: fünf Kurse mit Praxiskursen erlaubt",
         [](Schueler &s) {
             // Three music and two practice courses reach the limit of five exactly; the next row
             // has four and two.
             hinzu(s, fach("MU", "MU", "MS", "GKM GKM GKM GKM GKM GKM"), "+++-");
             hinzu(s, fach("VO", "VO", "ME", "- - - - GKM GKM"), "--++");
             aufAnzahl(s, 36);
         },
         {},
         false},
        {"Musik ohne Abitur: sechs Kurse, Kunst nach Musik in der Tabelle",
         [](Schueler &s) {
             // The row is copied before it is removed, because finde returns a pointer into the
             // table. Adding it again at the end puts art behind music, so the result must not
             // depend on art being found first.
             const TFachDaten ku = *s.finde("KU");
             s.entferne("KU");
             hinzu(s, fach("MU", "MU", "MS", "GKM GKM GKM GKM GKM GKM"), "++++");
             hinzu(s, fach("VO", "VO", "ME", "- - - - GKM GKM"), "--++");
             s.faecher.push_back(ku);
             aufAnzahl(s, 36);
         },
         {kMusikFuenf},
         true},
        {"Musik als Leistungskurs mit einem Praxiskurs",
         [](Schueler &s) {
             // Music takes English's place as second LK; English stays a continuous basic course.
             s.entferne("E");
             // The new English row has no examination position, but its four marks still satisfy
             // the foreign language rule. That leaves the single practice course as the only
             // violation.
             hinzu(s, sprache("E", "GKS GKS GKS GKS GKS GKS", "05"), "++++");
             hinzu(s, fach("MU", "MU", "MS", "GKS GKS LK LK LK LK", 2), "++++");
             hinzu(s, fach("VO", "VO", "ME", "- - - - GKM GKM"), "--+-");
             aufAnzahl(s, 36);
         },
         {kMusikLK},
         true},
        {"Musik als viertes Abiturfach mit drei Praxiskursen",
         [](Schueler &s) {
             // History gives up the fourth examination place to music but stays marked throughout,
             // so the social rules hold. Music and practice come to seven courses here, yet
             // kMusikFuenf is not expected.
             s.finde("GE")->abifach = 0;
             hinzu(s, fach("MU", "MU", "MS", "GKS GKS GKS GKS GKS GKM", 4), "++++");
             hinzu(s, fach("VO", "VO", "ME", "- - - - GKM GKM"), "--++");
             hinzu(s, fach("IN", "IN", "ME", "- - - - GKM GKM"), "---+");
             aufAnzahl(s, 37);
         },
         {kLiteraturPraxis, kMusikAbi},
         true},
        {"Geschichte nur einmal",
         [](Schueler &s) {
             // SW takes over both the examination place and the four continuous marks. Without
             // that, kAbifaecher and kGesellschaft would be reported together with the history
             // message.
             s.finde("GE")->abifach = 0;
             s.finde("SW")->abifach = 4;
             markieren(s, "GE", "+---");
             markieren(s, "SW", "++++");
             aufAnzahl(s, 36);
         },
         {kGeschichte},
         true},
        {"Sozialwissenschaften nur einmal",
         [](Schueler &s) {
             markieren(s, "SW", "+---");
             aufAnzahl(s, 36);
         },
         {kSozialwiss},
         true},
        {"kein Gesellschaftsfach durchgehend",
         [](Schueler &s) {
             // Biology becomes the fourth examination subject, so history can drop to two marks
             // without breaking the examination rule. Two are still enough for kGeschichte.
             s.finde("GE")->abifach = 0;
             s.finde("BI")->abifach = 4;
             markieren(s, "GE", "++--");
             aufAnzahl(s, 36);
         },
         {kGesellschaft},
         true},
        {"weder Religion noch Philosophie",
         [](Schueler &s) {
             markieren(s, "KR", "+---");
             aufAnzahl(s, 36);
         },
         {kReliPhilo},
         true},
        {"Mathematik nicht durchgehend",
         [](Schueler &s) {
             // Biology takes the examination place of mathematics; otherwise kAbifaecher would
             // appear as well.
             s.finde("M")->abifach = 0;
             s.finde("BI")->abifach = 3;
             markieren(s, "M", "+++-");
             aufAnzahl(s, 36);
         },
         {kMathe},
         true},
        {"keine klassische Naturwissenschaft durchgehend",
         [](Schueler &s) {
             markieren(s, "BI", "+++-");
             aufAnzahl(s, 36);
         },
         {kKlassischeNW},
         true},
        {"keine zweite Naturwissenschaft in Q2 und keine zweite Sprache",
         [](Schueler &s) {
             markieren(s, "CH", "++--");
             aufAnzahl(s, 36);
         },
         {kZweiteNWoderFS},
         true},
        {"zweite schriftliche Sprache in Q2 ersetzt die Naturwissenschaft",
         [](Schueler &s) {
             markieren(s, "CH", "++--");
             // French is marked in Q2 only, with a written course in both half-years, and so takes
             // the place of the second science that chemistry no longer provides.
             hinzu(s, sprache("F", "GKS GKS GKS GKS GKS GKS", "06"), "--++");
             aufAnzahl(s, 36);
         },
         {},
         false},
        {"bilinguale Biologie auf Französisch zählt als zweite Sprache",
         [](Schueler &s) {
             markieren(s, "CH", "++--");
             // Biology taught in French counts as the further language beside English. The next
             // row sets English instead, which is already marked as a subject and so adds none.
             s.finde("BI")->usprache = QStringLiteral("F");
             aufAnzahl(s, 36);
         },
         {},
         false},
        {"bilinguale Biologie auf Englisch neben Englisch zählt nicht",
         [](Schueler &s) {
             markieren(s, "CH", "++--");
             s.finde("BI")->usprache = QStringLiteral("E");
             aufAnzahl(s, 36);
         },
         {kZweiteNWoderFS},
         true},
        {"zweite Sprache nur mündlich in Q2.1",
         [](Schueler &s) {
             markieren(s, "CH", "++--");
             // The marks match those of the row that passes. Only the course kinds in Q2 differ,
             // GKM in place of GKS, so the written form decides.
             hinzu(s, sprache("F", "GKS GKS GKS GKS GKM GKM", "06"), "--++");
             aufAnzahl(s, 36);
         },
         {kZweiteNWoderFS},
         true},
        {"Projektkurs mit nur einem Halbjahr",
         [](Schueler &s) {
             hinzu(s, fach("PK", "PX", "PX", "- - GKM GKM - -"), "+---");
             aufAnzahl(s, 36);
         },
         {kPKBeide},
         true},
        {"Projektkurs mit beiden Halbjahren",
         [](Schueler &s) {
             hinzu(s, fach("PK", "PX", "PX", "- - GKM GKM - -"), "++--");
             aufAnzahl(s, 36);
         },
         {},
         false},
        {"besondere Lernleistung ohne Projektkurs",
         [](Schueler &s) { s.bll = QLatin1Char('P'); },
         {kPKFehlt},
         true},
        {"Projektkurs als besondere Lernleistung markiert",
         [](Schueler &s) {
             s.bll = QLatin1Char('P');
             hinzu(s, fach("PK", "PX", "PX", "- - GKM GKM - -"), "++--");
             aufAnzahl(s, 36);
         },
         {kPKAlsBLL},
         true},
        {"34 Kurse", [](Schueler &s) { aufAnzahl(s, 34); }, {kAnzahl}, true},
        {"41 Kurse",
         [](Schueler &s) {
             // The basic student can reach 40 at most with all fillers marked. One sports course
             // lifts the other marks to 29, and 29 plus 12 gives 41.
             markieren(s, "SP", "+---");
             aufAnzahl(s, 41);
         },
         {kAnzahl},
         true},
        {"36 Kurse, acht Defizite und ein Ersatzkurs mit 6 Punkten",
         [](Schueler &s) {
             // Both subjects are fully marked at 36 courses, which gives exactly eight deficits.
             for (const char *f : {"Z1", "Z2"})
                 punkteSetzen(s, QString::fromLatin1(f), "3 3 3 3");
             // The order matters: all free courses become deficits first, then one sports course
             // gets 6 points. It is free of deficit but below the average, so it can only serve as
             // the additional course.
             freieAufPunkte(s, 3);
             punkteSetzen(s, "SP", "6 3 3 3");
         },
         {kAchtDefizite},
         true},
        {"36 Kurse, acht Defizite und kein Ersatzkurs",
         [](Schueler &s) {
             for (const char *f : {"Z1", "Z2"})
                 punkteSetzen(s, QString::fromLatin1(f), "3 3 3 3");
             freieAufPunkte(s, 3);
         },
         {kZuVieleDefizite},
         true},
        {"36 Kurse, neun Defizite",
         [](Schueler &s) {
             for (const char *f : {"Z1", "Z2"})
                 punkteSetzen(s, QString::fromLatin1(f), "3 3 3 3");
             // Art in Q1.1 is the ninth deficit. The free courses keep 10 points and beat the
             // lowered average, yet no hint is expected beside the error.
             punkteSetzen(s, "KU", "3 10 _ _");
         },
         {kZuVieleDefizite},
         true},
        {"38 Kurse, acht Defizite erlaubt",
         [](Schueler &s) {
             // The total has to be set before the free courses get their points, since the two
             // courses newly marked in Z3 must keep their 10 points.
             aufAnzahl(s, 38);
             for (const char *f : {"Z1", "Z2"})
                 punkteSetzen(s, QString::fromLatin1(f), "3 3 3 3");
             freieAufPunkte(s, 3);
         },
         {},
         false},
        {"38 Kurse, neun Defizite",
         [](Schueler &s) {
             aufAnzahl(s, 38);
             for (const char *f : {"Z1", "Z2"})
                 punkteSetzen(s, QString::fromLatin1(f), "3 3 3 3");
             punkteSetzen(s, "KU", "3 10 _ _");
         },
         {kZuVieleDefizite},
         true},
        {"38 Kurse, ein freier Kurs über dem Schnitt: Hinweis ohne Abbruch",
         [](Schueler &s) {
             aufAnzahl(s, 38);
             // Only the course with 11 points beats the average of 10, and two places are left
             // below the maximum of 40. The next row has the same points but no place left, so the
             // hint is absent.
             punkteSetzen(s, "SP", "11 10 10 10");
         },
         {kHinweis},
         false},
        {"40 Kurse: kein Hinweis",
         [](Schueler &s) {
             aufAnzahl(s, 40);
             punkteSetzen(s, "SP", "11 10 10 10");
         },
         {},
         false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Each row starts from a new student, so no change carries over to the next one.
        Schueler s = markierterSchueler();
        f.aendern(s);
        const Ergebnis e = pruefen(s);
        EXPECT_EQ(e.meldungen, f.erwartet) << e.meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(e.abbruch, f.abbruch);
        EXPECT_EQ(e.markierungsfehler, f.abbruch);
    }
}

TEST(Markierungspruefung, ReligionMitPhilosophieAlsAbiturfach)
{
    // Philosophy replaces history as fourth exam subject; rows of religion as the table states.
    struct ReliFall
    {
        const char *name;
        const char *kurse;
        const char *muster;
        const char *pa; // marking of a further social subject, counted with the social ones
        QStringList erwartet;
    };
    // GE and SW with two marks each and PL with four make eight social courses; PA adds the rest.
    // Each religion course short of two needs one social course beyond these eight: none marked
    // passes with ten but not with nine, and one passes with nine but not with eight. A start in
    // Q1.2 still needs at least one religion course, so even twelve do not help there.
    const std::vector<ReliFall> faelle = {
        {"in Q1 belegt, zwei markiert", "GKM GKM GKM GKM GKM GKM", "--++", "----", {}},
        {"in Q1 belegt, einer markiert", "GKM GKM GKM GKM GKM GKM", "---+", "----", {kReli2}},
        {"ab Q1.2, einer markiert, neun Gesellschaftskurse", "GKM GKM - GKM GKM GKM", "-+--", "+---", {}},
        {"ab Q1.2, einer markiert, acht Gesellschaftskurse",
         "GKM GKM - GKM GKM GKM",
         "-+--",
         "----",
         {kReliErsatz1}},
        {"ab Q1.2, keiner markiert", "GKM GKM - GKM GKM GKM", "----", "++++", {kReliErsatz1}},
        {"nur in Q2, zehn Gesellschaftskurse", "- - - - GKM GKM", "----", "++--", {}},
        {"nur in Q2, neun Gesellschaftskurse", "- - - - GKM GKM", "----", "+---", {kReliErsatz2}},
        {"nur in Q2, einer markiert, neun Gesellschaftskurse", "- - - - GKM GKM", "--+-", "+---", {}},
        {"nur in Q2, einer markiert, acht Gesellschaftskurse",
         "- - - - GKM GKM",
         "--+-",
         "----",
         {kReliErsatz2}},
    };
    for (const ReliFall &f : faelle) {
        SCOPED_TRACE(f.name);
        Schueler s = markierterSchueler();
        // History hands its examination place to PL and keeps two marks, enough for its own rule.
        // PL is marked throughout and supplies the continuous social subject.
        s.finde("GE")->abifach = 0;
        markieren(s, "GE", "++--");
        hinzu(s, fach("PL", "PL", "GS", "GKS GKS GKS GKS GKS GKM", 4), "++++");
        hinzu(s, fach("PA", "PA", "GS", "- - GKM GKM GKM GKM"), QString::fromLatin1(f.pa));
        // The old religion row has to go first, as the new one has the same code and differs in
        // the half-years taken.
        s.entferne("KR");
        hinzu(s, fach("KR", "KR", "RE", QString::fromLatin1(f.kurse)), QString::fromLatin1(f.muster));
        aufAnzahl(s, 36);
        const Ergebnis e = pruefen(s);
        EXPECT_EQ(e.meldungen, f.erwartet) << e.meldungen.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Markierungspruefung, VieleVerstoesseInDerReihenfolgeDerRegeln)
{
    Schueler s = markierterSchueler();
    markieren(s, "D", "+++-");
    markieren(s, "KU", "----");
    markieren(s, "SW", "----");
    markieren(s, "CH", "----");
    // After the removals 21 courses remain and seven fillers are added. The total of 28 is below
    // 35 on purpose, so the rule on the number of courses closes the list.
    aufAnzahl(s, 28);
    const Ergebnis e = pruefen(s);
    EXPECT_EQ(e.meldungen,
              (QStringList{kAbifaecher, kDeutsch, kKunstMusik, kSozialwiss, kZweiteNWoderFS, kAnzahl}));
}

TEST(Markierungspruefung, AndereSchulformenOhneRegeln)
{
    Schueler s = markierterSchueler();
    // Thirty courses would be reported for a Gymnasium, as the last check of this test shows. An
    // empty list for the other two forms thus means that the rules were not applied, not that the
    // marking was valid.
    aufAnzahl(s, 30);
    for (const char *sf : {"BK", "WB"}) {
        SCOPED_TRACE(sf);
        const Ergebnis e = pruefen(s, QString::fromLatin1(sf));
        EXPECT_TRUE(e.meldungen.isEmpty());
        EXPECT_FALSE(e.abbruch);
        EXPECT_FALSE(e.markierungsfehler);
    }
    // An empty school form is checked like a Gymnasium.
    EXPECT_EQ(pruefen(s, QString()).meldungen, QStringList{kAnzahl});
}

} // namespace upperschool::test

namespace upperschool::test {

// The hint looks at the free courses as the last marking left its state: project courses only
// when usable, music and practice courses only while the fill-up still allows them.
TEST(Markierungspruefung, HinweisNachDemZustandDerLetztenMarkierung)
{
    struct Fall
    {
        const char *name;
        const char *fach; // the only free course above the average: 14 points in Q1.1
        const char *stat;
        const char *gruppe;
        bool pkVerwendbar;
        const char *tag; // tag the marking left for this subject
        int restMU, restLIVPIP, restVPIP;
        bool hinweis;
    };
    const std::vector<Fall> faelle = {
        {"Projektkurs nicht verwendbar", "PK", "PX", "PX", false, "", 5, 2, 2, false},
        {"Projektkurs verwendbar", "PK", "PX", "PX", true, "", 5, 2, 2, true},
        {"Musik, noch erlaubt", "MU", "MU", "MS", false, "MU=", 5, 2, 2, true},
        {"Musik, ausgeschöpft", "MU", "MU", "MS", false, "MU=", 0, 2, 2, false},
        {"Literatur, ausgeschöpft", "LI", "LI", "ME", false, "LI=", 5, 0, 2, false},
        {"Praxiskurs, Praxis ausgeschöpft", "IV", "IV", "ME", false, "IV=", 5, 2, 0, false},
        {"Praxiskurs, noch erlaubt", "IV", "IV", "ME", false, "IV=", 5, 2, 2, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Schueler s = markierterSchueler();
        const QString krz = QString::fromLatin1(f.fach);
        s.faecher.push_back(fach(krz, QString::fromLatin1(f.stat), QString::fromLatin1(f.gruppe),
                                 "- - GKM GKM - -", 0, "- - 14 9 - -"));
        // The added subject stays unmarked and fillers bring the total to 38, leaving room for two
        // more. The average is 10, so of its courses with 14 and 9 points only the first could
        // raise it.
        aufAnzahl(s, 38);
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s);
        // These values replace what a preceding marking would have left. They are set after
        // loading and before the check; the subject's ID below also comes from the loaded checker.
        p.PKVerwendbar = f.pkVerwendbar;
        p.RestMU = f.restMU;
        p.RestLIVPIP = f.restLIVPIP;
        p.RestVPIP = f.restVPIP;
        // The tag ties the subject to the remaining allowance that limits it. Project courses have
        // no tag and depend on PKVerwendbar alone.
        if (*f.tag)
            p.AbiErgebnisVerwalter().Spezial_IDs()
                << QString::fromLatin1(f.tag) + QString::number(p.FachIDVon(krz));
        ASSERT_TRUE(p.MarkierungenPruefen());
        EXPECT_EQ(p.Meldungen(), f.hinweis ? QStringList{kHinweis} : QStringList{})
            << p.Meldungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(p.Abbruch());
        // The check leaves the search tree reset.
        EXPECT_EQ(p.AbiErgebnisVerwalter().RestelisteAnzahl(), 0);
    }
}

// What the course marking chooses for a rule-abiding student passes every marking rule.
TEST(Markierungspruefung, MarkierungDerSucheBestehtDiePruefung)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    laden(p, gyGrund());
    // One checker object runs all three steps, as the last one judges the marks the second has
    // set. The assertions stop the test if no marking was found, since checking it would then say
    // nothing about the rules.
    p.BelegpruefungFuerAbitur();
    ASSERT_TRUE(p.KurseMarkieren());
    ASSERT_FALSE(p.Abbruch()) << p.Meldungen().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(p.MarkierungenPruefen());
    EXPECT_FALSE(p.Abbruch()) << p.Meldungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(p.AbiturErgebnisse().Ergebnisse.contains(aeMarkierungsfehler));
    EXPECT_GE(p.AbiturErgebnisse().SummeAnzahlMarkiert, 35);
}

} // namespace upperschool::test

namespace upperschool::test {

// The check walks its lists as positions taken up from the texts: a list changed by hand after the
// check built it is taken up anew, and a second check on the same lists says what the first did.
TEST(Markierungspruefung, ListenNachDemAufbauGeaendert)
{
    const std::vector<std::pair<const char *, std::function<void(TAbiturBelegPruefer &)>>> faelle = {
        {"unverändert", [](TAbiturBelegPruefer &) {}},
        {"ohne Deutsch", [](TAbiturBelegPruefer &p) { p.W1_1.clear(); }},
    };
    for (const auto &[name, aendern] : faelle) {
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, markierterSchueler());
        // The first run builds the lists and must be free of messages, so that a message in the
        // second run can only stem from the change made in between.
        ASSERT_TRUE(p.MarkierungenPruefen());
        ASSERT_TRUE(p.Meldungen().isEmpty()) << name;
        aendern(p);
        // The rules are called directly on the existing lists, without loading or building them
        // again. German is still marked in the student's table; the message must come from the
        // emptied list alone.
        p.MeldungenLeeren();
        p.MarkierungsRegelnGYGE();
        const QStringList m = p.Meldungen();
        // The name is a plain character pointer. Through the string_view the text is compared and
        // not the address.
        const std::string_view fall(name);
        EXPECT_EQ(m, fall == "ohne Deutsch" ? QStringList{kDeutsch} : QStringList{})
            << name << ": " << m.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace upperschool::test

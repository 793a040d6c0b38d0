// The promotion and qualification rules of the general schools on subject tables built in code:
// each rule as a table of cases (a base student, the grades changed, the result and the
// messages), the upper-school selection, and the EF-into-Q1 driver with what it writes.

#include <QLocale>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "core/util/schoolfunctions.h"
#include "rules/allgpruefungsalgorithmus.h"

using namespace rules;

namespace {

// One subject of a test student. Languages are one letter; their begin grade level decides
// between a continued ("FSI") and a new ("NS") language.
struct F
{
    // Also fills the name fields of the row and is the lookup key of gruppenVon, so an
    // abbreviation that is not in its map, even a mistyped one, turns into a language.
    QString krz;
    QString note;
    QString kursart = QString();
    // Read for languages alone. 0 stands for no begin level and still yields "FSI", since neu asks
    // for 10 or more to make it "NS".
    int beginn = 0;
    QString gemahnt = QStringLiteral("-");
    QString sprache = QStringLiteral("D");
    QString gruppe2 = QString(); // overrides FachgruppeIntern2
};

struct Gruppen
{
    const char *gruppe, *intern, *intern2;
};

// Both neu and the overridden FachgruppeVonFach use this lookup, so the Fachgruppe in a row and
// the one the algorithm asks for cannot differ.
Gruppen gruppenVon(const QString &krz)
{
    static const std::map<QString, Gruppen> m = {
        {QStringLiteral("BI"), {"NW", "BCP", "NW"}}, {QStringLiteral("CH"), {"NW", "BCP", "NW"}},
        {QStringLiteral("PH"), {"NW", "BCP", "NW"}}, {QStringLiteral("IF"), {"WN", "WN", "NW"}},
        {QStringLiteral("GE"), {"GS", "GS", "GP"}},  {QStringLiteral("EK"), {"GS", "GS", "GP"}},
        {QStringLiteral("SW"), {"GS", "GS", "GP"}},  {QStringLiteral("PK"), {"GS", "GS", "GP"}},
        {QStringLiteral("GL"), {"GS", "GS", "GP"}},  {QStringLiteral("PL"), {"PL", "PL", "GP"}},
        {QStringLiteral("KR"), {"RE", "RE", ""}},    {QStringLiteral("ER"), {"RE", "RE", ""}},
        {QStringLiteral("KU"), {"MS", "MS", ""}},    {QStringLiteral("MU"), {"MS", "MS", ""}},
        {QStringLiteral("AL"), {"AL", "AL", ""}},    {QStringLiteral("SP"), {"SP", "SP", ""}},
        {QStringLiteral("NW"), {"NW", "NW", "NW"}},  {QStringLiteral("D"), {"D", "D", ""}},
        {QStringLiteral("M"), {"M", "M", ""}},
    };
    const auto it = m.find(krz);
    if (it != m.end()) {
        return it->second;
    }
    // neu replaces the second value by "FSI" or "NS" according to the begin level, so this "FS"
    // does not stay in FachgruppeIntern.
    return {"FS", "FS", ""}; // the one-letter languages
}

// The algorithm under test with no connection behind it: the base gets nullptr, and two lookups
// are overridden to answer without a database.
class TestAlgorithmus : public TAllgPruefungsAlgorithmus
{
public:
    TestAlgorithmus() : TAllgPruefungsAlgorithmus(nullptr) {}
    QString FachgruppeVonFach(const QString &fach) override
    {
        return QString::fromLatin1(gruppenVon(fach).gruppe);
    }
    int FaechergruppeVonFach(int) override { return 0; }
};

struct Schueler
{
    const char *schulform, *gliederung, *jahrgang;
};

// Shared steps of the rule tests: neu builds a student, laufen calls one rule on it, and meldungen
// and krzVon read back the messages and the subject groups the rule leaves behind. neu must come
// first, since m_alg is null until then.
class AllgRegeln : public ::testing::Test
{
protected:
    void neu(const Schueler &s, const std::vector<F> &faecher)
    {
        // A new algorithm per student, so flags, messages and groups of one case cannot leak into
        // the next one in a loop. Settings a test makes on m_alg must therefore follow neu.
        m_alg = std::make_unique<TestAlgorithmus>();
        TestAlgorithmus &a = *m_alg;
        a.setWriter(&m_writer);
        m_writer.Anweisungen.clear();
        a.FSchulform = QString::fromLatin1(s.schulform);
        a.setSchulform(a.FSchulform);
        a.FSchulgliederung = QString::fromLatin1(s.gliederung);
        a.FJahrgang = QString::fromLatin1(s.jahrgang);
        // 5.0 at the Gymnasium and 4.0 elsewhere. This goes with the PruefeMSAQ cases, where a 4
        // is a shortfall at "R" but not at "GY".
        a.FGrenznote = a.FSchulform == QLatin1String("GY") ? 5.0 : 4.0;
        // One section in all and the student in it, so it is also the last one.
        // AbschlussGEOverTheRealPrognosis sets 2 sections afterwards to test a first one as well.
        a.fAbschnitt = a.FAnzahlAbschnitte = 1;
        // Three different IDs, so an expected statement shows which one was bound: 41 for the
        // section row, 7 for the student, 3 for the leaving grade level.
        a.FA_ID = 41;
        a.FS_ID = 7;
        a.FJahrgang_ID = 3;
        a.FBildungsGang = QStringLiteral("A");
        a.FAbgangsart = QStringLiteral("-");
        a.fSchuelerName = QStringLiteral("Muster, Max (7a)");
        // Only the rule's own messages: the student header and regulation line are done.
        a.fNameDone = true;
        a.fPrfOrdDone = true;
        for (const F &f : faecher) {
            TFachZeile z;
            // Rows get the IDs 1, 2, 3 and so on in table order. Tests rely on that when they name
            // subjects by lists such as "1;2;".
            z.ID = ++a.fMaxID;
            // Above 100 for real subjects, while the learning-area rows that PruefeEESA adds carry
            // -100 and -101.
            z.Fach_ID = 100 + z.ID;
            z.FachKrz = f.krz;
            z.Fach = f.krz;
            z.FachIntern = f.krz;
            z.Fachname = f.krz;
            const Gruppen g = gruppenVon(f.krz);
            z.Fachgruppe = QString::fromLatin1(g.gruppe);
            z.FachgruppeIntern = QString::fromLatin1(g.intern);
            z.FachgruppeIntern2 = QString::fromLatin1(g.intern2);
            // The begin level decides FachgruppeIntern for languages: E begun in 5 is "FSI", S
            // begun in 11 is "NS".
            if (z.Fachgruppe == QLatin1String("FS")) {
                z.FremdspracheKrz = f.krz;
                z.BeginnJahrgang = f.beginn;
                z.FachgruppeIntern = f.beginn >= 10 ? QStringLiteral("NS") : QStringLiteral("FSI");
            }
            if (!f.gruppe2.isEmpty()) {
                z.FachgruppeIntern2 = f.gruppe2;
            }
            z.Kursart = f.kursart;
            z.NoteKrz = f.note;
            // An answer of 999 is treated as no grade, and z.Note then keeps its default.
            const double v = NoteAlsZahl(f.note, QString());
            // As the loader reads the grades: only "AT" itself is the attest.
            if (f.note == QLatin1String("AT")) {
                z.Note = 0;
            } else if (v != 999) {
                z.Note = v;
            }
            z.Gemahnt = f.gemahnt;
            z.Unterichtssprache = f.sprache;
            z.Prf10Fach = QStringLiteral("-");
            // The row goes into two tables. fC0 is the one subjects are moved out of into groups
            // such as fC1 and fC2; fCS is where the tests look for the rows PruefeEESA adds.
            a.fC0.Anhaengen(z);
            a.fCS.Anhaengen(z);
        }
    }

    // Takes the rule as a member pointer, so the table loops can share it. The result starts empty
    // and the rule fills it through its reference parameter.
    QString laufen(void (TAllgPruefungsAlgorithmus::*regel)(QString &))
    {
        QString e;
        (m_alg.get()->*regel)(e);
        return e;
    }

    // Drops empty lines but keeps those holding a single blank, which is why " " appears among the
    // expected messages.
    QStringList meldungen() const
    {
        QStringList r;
        for (const QString &z : m_alg->slMsg) {
            if (!z.isEmpty()) {
                r << z;
            }
        }
        return r;
    }

    // Keeps the order of the table, so comparing with a list also checks the order in which
    // subjects were put into a group.
    static QStringList krzVon(const TFachTabelle &t)
    {
        QStringList r;
        for (const TFachZeile &z : t) {
            r << z.FachKrz;
        }
        return r;
    }

    std::unique_ptr<TestAlgorithmus> m_alg;
    TAufzeichnenderPruefWriter m_writer;
};

// A student as a base table changed per case.
struct Aenderung
{
    const char *krz;
    const char *note; // nullptr: the subject is removed
    // nullptr leaves the course type of the base alone, whereas "" clears it, as the cases without
    // WP1 do with {"F", "3", ""}.
    const char *kursart = nullptr;
};

// Works on a copy, so the constant base tables stay as they are. Changes are applied in order, and
// each hits the first subject with that abbreviation.
std::vector<F> geaendert(std::vector<F> basis, const std::vector<Aenderung> &aenderungen)
{
    for (const Aenderung &a : aenderungen) {
        const QString krz = QString::fromLatin1(a.krz);
        auto it = std::find_if(basis.begin(), basis.end(), [&](const F &f) { return f.krz == krz; });
        // A mistyped subject must fail the test, or the case would silently check the unchanged
        // student.
        if (it == basis.end()) {
            ADD_FAILURE() << "no subject " << a.krz;
            continue;
        }
        // The continue is needed: erase has made the iterator invalid, and the code below would
        // write through it.
        if (!a.note) {
            basis.erase(it);
            continue;
        }
        it->note = QString::fromLatin1(a.note);
        if (a.kursart) {
            it->kursart = QString::fromLatin1(a.kursart);
        }
    }
    return basis;
}

struct Fall
{
    const char *name;
    const char *jahrgang; // nullptr: the base's
    std::vector<Aenderung> aenderungen;
    const char *ergebnis;
    std::vector<const char *> meldungen; // the rule's messages in order; empty: not checked
};

// UTF-8, because the expected texts hold umlauts, as in "Kernfächern".
QStringList alsListe(const std::vector<const char *> &v)
{
    QStringList r;
    for (const char *s : v) {
        r << QString::fromUtf8(s);
    }
    return r;
}

// ---- VersetzungGY ----------------------------------------------------------------------------

const std::vector<F> kGY = {
    {"D", "3"},  {"M", "3"},  {"E", "3", {}, 5}, {"F", "3", {}, 6}, {"GE", "3"},
    {"BI", "3"}, {"KU", "3"}, {"SP", "2"},       {"EK", "3"},
};

// The base has a 3 throughout except SP with 2; D, M, E and F are the core subjects. D, first in
// the table, is named as the compensating subject as long as it is below 4. Once the core subjects
// are at 4, SP with its 2 is named rather than KU with 3, which stands before it.
TEST_F(AllgRegeln, VersetzungGY)
{
    // Rows near the limits: M 5 with GE 5 fails although E and F stay at 3, while a lone 6 in GE
    // passes. An ungraded D must not compensate M, since a grade that reads as 0 would otherwise
    // look better than 4.
    const Fall faelle[] = {
        {"no deficit", nullptr, {}, "V", {"Versetzt!"}},
        {"core 5 compensated by German",
         nullptr,
         {{"M", "5"}},
         "V",
         {"Hinweis: ", "5 in M, Ausgleichsfach D", "Versetzt!"}},
        {"core 5 without a core grade below 4",
         nullptr,
         {{"M", "5"}, {"D", "4"}, {"E", "4"}, {"F", "4"}},
         "N",
         {"Keine Versetzung:", "5 in M", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"two core 5s", nullptr, {{"M", "5"}, {"E", "5"}}, "N", {"Keine Versetzung:", "5 in M", "5 in E"}},
        {"core 6", nullptr, {{"M", "6"}}, "N", {"Keine Versetzung:", "6 in M"}},
        {"two other 5s compensated by a core subject",
         nullptr,
         {{"GE", "5"}, {"BI", "5"}},
         "V",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach D", "Versetzt!"}},
        {"two other 6s",
         nullptr,
         {{"GE", "6"}, {"BI", "6"}},
         "N",
         {"Keine Versetzung:", "6 in GE", "6 in BI"}},
        {"three other deficits", nullptr, {{"GE", "5"}, {"BI", "5"}, {"KU", "5"}}, "N", {}},
        {"two other 5s compensated by an other subject",
         nullptr,
         {{"GE", "5"}, {"BI", "5"}, {"D", "4"}, {"M", "4"}, {"E", "4"}, {"F", "4"}},
         "V",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach SP", "Versetzt!"}},
        {"two other 5s without compensation",
         nullptr,
         {{"GE", "5"},
          {"BI", "5"},
          {"D", "4"},
          {"M", "4"},
          {"E", "4"},
          {"F", "4"},
          {"KU", "4"},
          {"SP", "4"},
          {"EK", "4"}},
         "N",
         {"Keine Versetzung:", "5 in GE", "5 in BI", "Kein Ausgleichsfach gefunden"}},
        {"single other 6 tolerated", nullptr, {{"GE", "6"}}, "V", {" ", "6 in GE", "Versetzt!"}},
        {"German compensates once only",
         nullptr,
         {{"M", "5"}, {"GE", "5"}},
         "N",
         {"Hinweis: ", "5 in M, Ausgleichsfach D", "Keine Versetzung:", "5 in GE"}},
        {"core 5 not compensated by an ungraded core subject",
         nullptr,
         {{"M", "5"}, {"D", ""}, {"E", "4"}, {"F", "4"}},
         "N",
         {"Keine Versetzung:", "5 in M", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"German missing", nullptr, {{"D", nullptr}}, "N", {"Deutsch fehlt"}},
        {"languages missing", nullptr, {{"E", nullptr}, {"F", nullptr}}, "N", {"Fremdsprachen fehlen"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({"GY", "GY", f.jahrgang ? f.jahrgang : "07"}, geaendert(kGY, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungGY), QString::fromLatin1(f.ergebnis));
        // The row with three other deficits leaves its list empty and is checked by its result
        // alone.
        if (!f.meldungen.empty()) {
            EXPECT_EQ(meldungen(), alsListe(f.meldungen));
        }
    }
}

TEST_F(AllgRegeln, VersetzungGYJudgesTheLanguageBegunLastAsOtherSubject)
{
    // Languages begun in 8, 5 and 6, the latest first in the table: L is an other subject, so
    // its 5 and the 5 in GE are two other deficits, compensated by a core subject.
    std::vector<F> faecher = geaendert(kGY, {{"GE", "5"}});
    // Put in front so that table position and begin level disagree. Were L kept as a core subject,
    // its 5 would be a core deficit beside the 5 in GE, which gives "N" in the case of M 5 and GE
    // 5 above.
    faecher.insert(faecher.begin(), F{"L", "5", {}, 8});
    neu({"GY", "GY", "09"}, faecher);
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungGY), "V");
    EXPECT_FALSE(krzVon(m_alg->fC1).contains("L"));
    EXPECT_TRUE(krzVon(m_alg->fC1).contains("E"));
    EXPECT_TRUE(krzVon(m_alg->fC1).contains("F"));
}

// The second-lowest begin level is the limit, and a language begun later moves to the other group.
// For 8, 5, 6 the limit is 6 and the 8 goes; for 5, 6, 6, 7 both sixes stay, so three remain. In
// 0, 7, 8 the 0 is left out of the count, which makes 8 the limit and keeps all three.
TEST_F(AllgRegeln, SpaeteFremdsprachenZurueckKeepsTheTwoBegunFirst)
{
    struct SF
    {
        std::vector<int> beginn;
        std::vector<int> bleiben; // begin grade levels that stay in the core group
    };
    const SF faelle[] = {
        {{8, 5, 6}, {5, 6}}, {{5, 6}, {5, 6}},       {{6, 6, 8}, {6, 6}}, {{5, 6, 6, 7}, {5, 6, 6}},
        {{5}, {5}},          {{0, 7, 8}, {0, 7, 8}}, // a language without begin level is not counted
    };
    for (const SF &f : faelle) {
        std::vector<F> faecher;
        // Four abbreviations, so a row can hold at most four begin levels.
        const char *sprachen[] = {"E", "F", "L", "S"};
        for (size_t i = 0; i < f.beginn.size(); ++i) {
            faecher.push_back(F{QString::fromLatin1(sprachen[i]), "3", {}, f.beginn[i]});
        }
        neu({"GY", "GY", "09"}, faecher);
        TFachTabelle kern = m_alg->fC0;
        TFachTabelle andere;
        m_alg->SpaeteFremdsprachenZurueck(kern, andere);
        std::vector<int> bleiben;
        for (const TFachZeile &z : kern) {
            bleiben.push_back(z.BeginnJahrgang);
        }
        EXPECT_EQ(bleiben, f.bleiben);
        // Rows must be moved, not lost: what left the core group has to be in the other one.
        EXPECT_EQ(andere.Anzahl() + kern.Anzahl(), int(f.beginn.size()));
    }
}

// ---- VersetzungH -----------------------------------------------------------------------------

const std::vector<F> kH = {
    {"D", "3"}, {"M", "3"}, {"E", "3", {}, 5}, {"GE", "3"}, {"BI", "3"}, {"AL", "3"}, {"SP", "2"},
};

// English changes sides with the grade level: an other subject in the default "08", a core subject
// in "07". In both, E 5 with GE 5 passes and a further 5 in BI fails, once as a third other
// deficit and once as the second beside a core 5. English must be present even where it counts as
// an other subject. No row expects a compensating subject.
TEST_F(AllgRegeln, VersetzungH)
{
    const Fall faelle[] = {
        {"no deficit", nullptr, {}, "V", {"Versetzt!"}},
        {"grade 8: English is an other subject", nullptr, {{"E", "5"}, {"GE", "5"}}, "V", {"Versetzt!"}},
        {"grade 8: three other deficits",
         nullptr,
         {{"E", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {"Keine Versetzung:", "5 in E", "5 in GE", "5 in BI"}},
        {"grade 7: English core 5 and one other", "07", {{"E", "5"}, {"GE", "5"}}, "V", {"Versetzt!"}},
        {"grade 7: English core 5 and two others",
         "07",
         {{"E", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {"Keine Versetzung:", "5 in E", "5 in GE", "5 in BI"}},
        {"core 6", nullptr, {{"D", "6"}}, "N", {"Keine Versetzung:", "6 in D"}},
        {"two core 5s", nullptr, {{"D", "5"}, {"M", "5"}}, "N", {"Keine Versetzung:", "5 in D", "5 in M"}},
        {"two other 6s",
         nullptr,
         {{"GE", "6"}, {"BI", "6"}},
         "N",
         {"Keine Versetzung:", "6 in GE", "6 in BI"}},
        {"an other 6 and an other 5", nullptr, {{"GE", "6"}, {"BI", "5"}}, "V", {"Versetzt!"}},
        {"core 5 and one other 5", nullptr, {{"D", "5"}, {"GE", "5"}}, "V", {"Versetzt!"}},
        {"English missing in grade 8", nullptr, {{"E", nullptr}}, "N", {"Englisch fehlt"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({"H", "H", f.jahrgang ? f.jahrgang : "08"}, geaendert(kH, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungH), QString::fromLatin1(f.ergebnis));
        if (!f.meldungen.empty()) {
            EXPECT_EQ(meldungen(), alsListe(f.meldungen));
        }
    }
}

// ---- VersetzungR -----------------------------------------------------------------------------

const std::vector<F> kR = {
    {"D", "3"},  {"M", "3"},  {"E", "3", {}, 5}, {"F", "3", "WP1FS", 6},
    {"GE", "3"}, {"BI", "3"}, {"KU", "3"},       {"SP", "2"},
};

// F carries the course type "WP1FS", and its role depends on the grade level. In "06" its 5 is
// left out of the count, so GE 5 and BI 5 are two deficits and not three, yet its 2 may compensate
// a core 5. In the default "07" it is a core subject, and without the WP1 course type the rule
// ends with "N".
TEST_F(AllgRegeln, VersetzungR)
{
    // With the core subjects at 4, KU with 3 is named although SP has a 2: the first other subject
    // below 4 is taken here, unlike in VersetzungGY, which names SP.
    const Fall faelle[] = {
        {"no deficit", nullptr, {}, "V", {"Versetzt!"}},
        {"grade 6: a 5 in the second language is not counted",
         "06",
         {{"F", "5"}, {"GE", "5"}, {"BI", "5"}},
         "V",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach D", "Versetzt!"}},
        {"grade 6: a 2 in the second language compensates a core 5",
         "06",
         {{"F", "2"}, {"M", "5"}, {"D", "4"}, {"E", "4"}},
         "V",
         {"Hinweis: ", "5 in M, Ausgleichsfach F", "Versetzt!"}},
        {"grade 6: a 5 in the second language compensates nothing",
         "06",
         {{"F", "5"}, {"M", "5"}, {"D", "4"}, {"E", "4"}},
         "N",
         {"Keine Versetzung:", "5 in M", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"grade 7 without WP1", nullptr, {{"F", "3", ""}}, "N", {"WP1 fehlt"}},
        {"grade 7: WP1 is a core subject",
         nullptr,
         {{"F", "5"}, {"D", "2"}},
         "V",
         {"Hinweis: ", "5 in F, Ausgleichsfach D", "Versetzt!"}},
        {"two other 5s: the first core subject below 4 compensates",
         nullptr,
         {{"GE", "5"}, {"BI", "5"}, {"D", "4"}},
         "V",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach M", "Versetzt!"}},
        {"two other 5s: an other subject compensates",
         nullptr,
         {{"GE", "5"}, {"BI", "5"}, {"D", "4"}, {"M", "4"}, {"E", "4"}, {"F", "4"}},
         "V",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach KU", "Versetzt!"}},
        {"two other 5s without compensation",
         nullptr,
         {{"GE", "5"}, {"BI", "5"}, {"D", "4"}, {"M", "4"}, {"E", "4"}, {"F", "4"}, {"KU", "4"}, {"SP", "4"}},
         "N",
         {"Keine Versetzung:", "5 in GE", "5 in BI", "Kein Ausgleichsfach gefunden"}},
        {"core 5 compensated, then two other deficits",
         nullptr,
         {{"M", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {"Hinweis: ", "5 in M, Ausgleichsfach D", "Keine Versetzung:", "5 in GE", "5 in BI"}},
        {"core 6", nullptr, {{"E", "6"}}, "N", {"Keine Versetzung:", "6 in E"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({"R", "R", f.jahrgang ? f.jahrgang : "07"}, geaendert(kR, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungR), QString::fromLatin1(f.ergebnis));
        // The expectation hangs on the case name: fZuwenigFaecher has to be set for the row
        // containing "without WP1" and for no other. Renaming that row, or using the words in a
        // new one, changes what is checked.
        EXPECT_EQ(m_alg->fZuwenigFaecher, QString::fromLatin1(f.name).contains("without WP1"));
        if (!f.meldungen.empty()) {
            EXPECT_EQ(meldungen(), alsListe(f.meldungen));
        }
    }
}

// ---- Versetzung10B ---------------------------------------------------------------------------

const std::vector<F> k10B = {
    {"D", "3"}, {"M", "3", "G"}, {"E", "3", "E", 5}, {"GE", "2"}, {"BI", "2"}, {"AL", "3"}, {"SP", "2"},
};

// The base has three core subjects below 4 and three others below 3, GE, BI and SP, so case 2
// holds. Putting D at 4 leaves two core subjects below 4 and asks for four others below 3; the
// three of the base fail, and AL at 2 makes the fourth.
TEST_F(AllgRegeln, Versetzung10B)
{
    const char *kopf = "Keine Versetzung nach 10B:";
    // The row for extended mathematics needs AL 2 as well: with E at 4 just D and M are below 4,
    // so case 3 applies and counts GE, BI, SP and AL. "NONP" instead of "N" is expected where no
    // extended course is below 4 and where English is removed.
    const Fall faelle[] = {
        {"case 2: three core below 4, two others below 3", nullptr, {}, "V", {"Versetzt nach 10B"}},
        {"case 2: one other below 3",
         nullptr,
         {{"BI", "3"}, {"SP", "3"}},
         "N",
         {kopf, "Nicht genügend Noten besser als 3 in den Nebenfächern"}},
        {"no extended course below 4",
         nullptr,
         {{"E", "4"}},
         "NONP",
         {kopf, "Zu wenig E-Kurse mit Note besser als 4"}},
        {"extended mathematics counts",
         nullptr,
         {{"E", "4"}, {"M", "3", "E_H"}, {"AL", "2"}},
         "V",
         {"Versetzt nach 10B"}},
        {"case 1: three core below 3 with an extended one",
         nullptr,
         {{"D", "2"}, {"M", "2"}, {"E", "2"}, {"GE", "3"}, {"BI", "3"}, {"SP", "4"}, {"AL", "4"}},
         "V",
         {"Versetzt nach 10B"}},
        {"case 1: fewer than two others below 4",
         nullptr,
         {{"D", "2"}, {"M", "2"}, {"E", "2"}, {"GE", "4"}, {"BI", "4"}, {"SP", "4"}, {"AL", "3"}},
         "N",
         {kopf, "Nicht genügend Noten besser als 4 in den Nebenfächern"}},
        {"case 3: two core below 4 need four others below 3",
         nullptr,
         {{"D", "4"}, {"AL", "2"}},
         "V",
         {"Versetzt nach 10B"}},
        {"case 3: three others below 3",
         nullptr,
         {{"D", "4"}},
         "N",
         {kopf, "Nicht genügend Noten besser als 3 in den Nebenfächern"}},
        {"one core below 4",
         nullptr,
         {{"D", "4"}, {"M", "4"}},
         "N",
         {kopf, "Keine Noten besser als 4 in den Kernfächern"}},
        {"an other deficit", nullptr, {{"AL", "5"}}, "N", {kopf, "5 in AL"}},
        {"English missing", nullptr, {{"E", nullptr}}, "NONP", {"Englisch fehlt"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({"H", "H", "09"}, geaendert(k10B, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::Versetzung10B), QString::fromLatin1(f.ergebnis));
        // Compared without the check for an empty list used in the loops above, so a row with no
        // messages would demand an empty protocol.
        EXPECT_EQ(meldungen(), alsListe(f.meldungen));
    }
}

// ---- PruefeESA -------------------------------------------------------------------------------

const std::vector<F> kESA = {
    {"D", "3"}, {"M", "3"}, {"E", "3", {}, 5}, {"F", "3", {}, 6}, {"GE", "3"}, {"BI", "3"}, {"KU", "3"},
};

// F is in the base to show that it is left out: with F, E and GE at 5 two other deficits count,
// and that passes; E, GE and BI make three. In the default "09" English is an other subject, in
// "07" a core one, so E 5 and D 5 are then two core deficits.
TEST_F(AllgRegeln, PruefeESA)
{
    const char *kopf = "Kein Erster Schulabschluss:";
    const Fall faelle[] = {
        {"French ignored, English and history two other 5s",
         nullptr,
         {{"F", "5"}, {"E", "5"}, {"GE", "5"}},
         "A",
         {"Erster Schulabschluss erreicht!"}},
        {"three other 5s",
         nullptr,
         {{"E", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {kopf, "5 in E", "5 in GE", "5 in BI"}},
        {"two other 6s", nullptr, {{"E", "6"}, {"GE", "6"}}, "N", {kopf, "6 in E", "6 in GE"}},
        {"core 6 with the other deficits",
         nullptr,
         {{"D", "6"}, {"M", "5"}, {"GE", "5"}},
         "N",
         {kopf, "6 in D", "5 in GE"}},
        {"core 5 and one other 5",
         nullptr,
         {{"D", "5"}, {"GE", "5"}},
         "A",
         {"Erster Schulabschluss erreicht!"}},
        {"core 5 and two other 5s",
         nullptr,
         {{"D", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {kopf, "5 in D", "5 in GE", "5 in BI"}},
        {"two core 5s", nullptr, {{"D", "5"}, {"M", "5"}}, "N", {kopf, "5 in D", "5 in M"}},
        {"grade 7: English is a core subject",
         "07",
         {{"E", "5"}, {"D", "5"}},
         "N",
         {kopf, "5 in D", "5 in E"}},
        {"English missing", nullptr, {{"E", nullptr}}, "N", {"Englisch fehlt"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({"R", "R", f.jahrgang ? f.jahrgang : "09"}, geaendert(kESA, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeESA), QString::fromLatin1(f.ergebnis));
        EXPECT_EQ(meldungen(), alsListe(f.meldungen));
    }
}

// The same subject at two school forms: F stays in fC0 at "GE" and is gone from it at "R". "GE" is
// the school form in the call of neu and the subject history in the list of changes.
TEST_F(AllgRegeln, PruefeESAGesamtschuleKeepsOtherLanguagesWithoutDeficit)
{
    neu({"GE", "GE", "09"}, geaendert(kESA, {{"F", "2"}, {"GE", "5"}}));
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeESA), "A");
    EXPECT_TRUE(krzVon(m_alg->fC0).contains("F"));
    neu({"R", "R", "09"}, geaendert(kESA, {{"F", "2"}}));
    laufen(&TAllgPruefungsAlgorithmus::PruefeESA);
    EXPECT_FALSE(krzVon(m_alg->fC0).contains("F"));
}

// ---- PruefeEESA ------------------------------------------------------------------------------

const std::vector<F> kEESA = {
    {"D", "3"},  {"M", "3"},  {"E", "3", {}, 5}, {"F", "3", {}, 6}, {"GE", "3"},
    {"EK", "3"}, {"BI", "3"}, {"CH", "3"},       {"IF", "3"},       {"KU", "3"},
};

// The learning-area grades count as core subjects in place of the single ones. So 6s in GE and BI
// do no harm while both areas are at 3, and two areas at 5 are two core deficits. E 5 and KU 5
// pass as two other deficits once F is out.
TEST_F(AllgRegeln, PruefeEESA)
{
    struct EFall
    {
        const char *name;
        const char *gliederung;
        // Grades of the two learning areas, with 0 for one that is not given; the expected result
        // is then "I".
        int gs, nw;
        std::vector<Aenderung> aenderungen;
        const char *ergebnis;
        std::vector<const char *> meldungen;
    };
    const char *kopf = "Kein Erweiterter Erster Schulabschluss:";
    const EFall faelle[] = {
        {"learning areas replace the single subjects",
         "R",
         3,
         3,
         {{"GE", "6"}, {"BI", "6"}},
         "A",
         {"Erweiterter Erster Schulabschluss erreicht!"}},
        {"natural sciences grade missing",
         "R",
         3,
         0,
         {},
         "I",
         {"Naturwissenschaft als Lernbereichsnote fehlt"}},
        {"both learning-area grades missing at the Hauptschule",
         "H",
         0,
         0,
         {},
         "I",
         {"Arbeitslehre als Lernbereichsnote fehlt", "Naturwissenschaft als Lernbereichsnote fehlt"}},
        {"learning-area 5 and one other 5",
         "R",
         5,
         3,
         {{"E", "5"}},
         "A",
         {"Erweiterter Erster Schulabschluss erreicht!"}},
        {"two learning-area 5s",
         "R",
         5,
         5,
         {},
         "N",
         {kopf, "5 in Gesellschaftswissenschaft als Lernbereichsnote",
          "5 in Naturwissenschaft als Lernbereichsnote"}},
        {"core 6 lists the core 5s too",
         "R",
         5,
         3,
         {{"D", "6"}, {"KU", "5"}},
         "N",
         {kopf, "6 in D", "5 in Gesellschaftswissenschaft als Lernbereichsnote", "5 in KU"}},
        {"French removed outside the Gesamtschule",
         "R",
         3,
         3,
         {{"F", "5"}, {"E", "5"}, {"KU", "5"}},
         "A",
         {"Erweiterter Erster Schulabschluss erreicht!"}},
        {"English must exist", "R", 3, 3, {{"E", nullptr}}, "N", {"Englisch fehlt"}},
    };
    for (const EFall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({f.gliederung, f.gliederung, "10"}, geaendert(kEESA, f.aenderungen));
        // Set after neu, because neu replaces the algorithm.
        m_alg->FGesamtnoteGS = f.gs;
        m_alg->FGesamtnoteNW = f.nw;
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeEESA), QString::fromLatin1(f.ergebnis));
        if (!f.meldungen.empty()) {
            EXPECT_EQ(meldungen(), alsListe(f.meldungen));
        }
    }
}

// Checks the rows the rule adds for the learning areas. The first gets Fach_ID -100 and the
// abbreviation "AL" at "H" or "GL" at "R" and "GY", the second gets -101 and "NW". Their grades 2
// and 4 come from the two fields set below.
TEST_F(AllgRegeln, PruefeEESALearningAreaRows)
{
    struct LFall
    {
        const char *gliederung;
        const char *erster; // abbreviation of the first learning-area row
        int erste_ID;
    };
    for (const LFall &f : {LFall{"R", "GL", -100}, LFall{"GY", "GL", -100}, LFall{"H", "AL", -100}}) {
        std::vector<F> faecher = kEESA;
        // A real subject AL with grade 4 and Fach_ID 111, so that at "H" two rows carry the
        // abbreviation of the learning area.
        faecher.push_back(F{"AL", "4"});
        neu({f.gliederung, f.gliederung, "10"}, faecher);
        m_alg->FGesamtnoteGS = 2;
        m_alg->FGesamtnoteNW = 4;
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeEESA), "A") << f.gliederung;
        const QStringList kern = krzVon(m_alg->fC1);
        EXPECT_TRUE(kern.contains(f.erster)) << f.gliederung;
        EXPECT_TRUE(kern.contains("NW"));
        for (const char *weg : {"BI", "CH", "IF"}) {
            EXPECT_FALSE(krzVon(m_alg->fC0).contains(weg));
        }
        const TFachZeile *lb = nullptr;
        const TFachZeile *nw = nullptr;
        for (const TFachZeile &z : m_alg->fCS) {
            // The negative Fach_ID tells the added row from the real AL.
            if (z.FachKrz == QLatin1String(f.erster) && z.Fach_ID < 0) {
                lb = &z;
            }
            if (z.FachKrz == QLatin1String("NW")) {
                nw = &z;
            }
        }
        ASSERT_TRUE(lb && nw) << f.gliederung;
        EXPECT_EQ(lb->Fach_ID, f.erste_ID);
        EXPECT_EQ(lb->NoteKrz, "2");
        EXPECT_EQ(nw->Fach_ID, -101);
        EXPECT_EQ(nw->NoteKrz, "4");
        EXPECT_EQ(nw->Prf10Fach, "-");
    }
}

// At the Gesamtschule in grade 09 the same success is worded as a prognosis, and that line has to
// be the whole protocol.
TEST_F(AllgRegeln, PruefeEESAPrognosisMessageAtTheGesamtschule)
{
    neu({"GE", "GE", "09"}, kEESA);
    m_alg->FGesamtnoteGS = 3;
    m_alg->FGesamtnoteNW = 3;
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeEESA), "A");
    EXPECT_EQ(meldungen(), QStringList({"Prognose: Erweiterter Erster Schulabschluss"}));
}

// ---- PruefeMSA -------------------------------------------------------------------------------

const std::vector<F> kMSA = {
    {"D", "3"},  {"M", "3"},  {"E", "3", {}, 5}, {"F", "3", "WP1FS", 6},
    {"GE", "3"}, {"BI", "3"}, {"KU", "3"},       {"SP", "2"},
};

// A compensated core 5 writes no hint here, unlike in VersetzungR, so M 5 with D 3 expects the
// success line alone. Two other 5s do write hints: with D the one core subject below 4 and SP at
// 2, both are named, each under its own "Hinweis: ".
TEST_F(AllgRegeln, PruefeMSA)
{
    struct MFall
    {
        const char *name;
        const char *schulform;
        const char *gliederung;
        std::vector<Aenderung> aenderungen;
        const char *ergebnis;
        std::vector<const char *> meldungen;
    };
    const char *kopf = "Kein Mittlerer Schulabschluss:";
    const char *ok = "Mittlerer Schulabschluss erreicht!";
    // What F counts for depends on the branch: at "H" its 6 is ignored, at "GY" its 5 is a core
    // deficit beside M, and at "R" it must have the WP1 course type or the result is "N".
    const MFall faelle[] = {
        {"core 5 with German 3: no hint", "R", "R", {{"M", "5"}}, "A", {ok}},
        {"core 5 without a core subject below 4",
         "R",
         "R",
         {{"M", "5"}, {"D", "4"}, {"E", "4"}, {"F", "4"}},
         "N",
         {kopf, "5 in M", "Kein Ausgleichsfach in den Hauptfächern gefunden"}},
        {"core 5 and two other deficits",
         "R",
         "R",
         {{"M", "5"}, {"GE", "5"}, {"BI", "5"}},
         "N",
         {kopf, "5 in M", "5 in GE", "5 in BI"}},
        {"two other 5s: a core and an other subject are both named",
         "R",
         "R",
         {{"GE", "5"}, {"BI", "5"}, {"M", "4"}, {"E", "4"}, {"F", "4"}, {"KU", "4"}},
         "A",
         {"Hinweis: ", "5 in GE", "5 in BI, Ausgleichsfach D", "Hinweis: ", ", Ausgleichsfach SP", ok}},
        {"two other 5s without compensation",
         "R",
         "R",
         {{"GE", "5"}, {"BI", "5"}, {"D", "4"}, {"M", "4"}, {"E", "4"}, {"F", "4"}, {"KU", "4"}, {"SP", "4"}},
         "N",
         {kopf, "5 in GE", "5 in BI", "Kein Ausgleichsfach gefunden"}},
        {"two other 6s", "R", "R", {{"GE", "6"}, {"BI", "6"}}, "N", {kopf, "6 in GE", "6 in BI"}},
        {"one other 5", "R", "R", {{"GE", "5"}}, "A", {ok}},
        {"WP1 missing", "R", "R", {{"F", "3", ""}}, "N", {"WP1 fehlt"}},
        {"the Gesamtschule has no counted MSA", "GE", "GE", {}, "N", {}},
        {"Hauptschule branch: WP1 does not count", "H", "H", {{"F", "6"}}, "A", {ok}},
        {"Gymnasium: the languages are core subjects",
         "GY",
         "GY",
         {{"F", "5"}, {"M", "5"}},
         "N",
         {kopf, "5 in M", "5 in F"}},
    };
    for (const MFall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({f.schulform, f.gliederung, "10"}, geaendert(kMSA, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeMSA), QString::fromLatin1(f.ergebnis));
        // The Gesamtschule row relies on this unconditional comparison: its empty list means that
        // "N" has to come without a message.
        EXPECT_EQ(meldungen(), alsListe(f.meldungen));
    }
}

// ---- PruefeMSAQ and AusgleichMSAQ ------------------------------------------------------------

const std::vector<F> kMSAQ = {
    {"D", "2"},  {"M", "2"},  {"E", "2", {}, 5}, {"F", "2", "WP1FS", 6},
    {"GE", "2"}, {"BI", "2"}, {"KU", "2"},       {"SP", "2"},
};

// The base is 2 throughout. At "R" a 4 is a shortfall and a compensating subject has to be below
// 3: with GE 4 and 3s elsewhere, SP at 2 saves the result and SP at 3 loses it. At "GY" the
// shortfall starts one grade later, so a 4 passes and a single 5 in GE is tolerated.
TEST_F(AllgRegeln, PruefeMSAQ)
{
    struct QFall
    {
        const char *name;
        const char *gliederung;
        std::vector<Aenderung> aenderungen;
        const char *ergebnis;
        std::vector<const char *> meldungen;
    };
    const char *kopf = "Keine Berechtigung zum Besuch der gymnasialen Oberstufe: ";
    const char *ok = "Berechtigung zum Besuch der gymnasialen Oberstufe erreicht!";
    // For M 4 with D and E at 3, the 2s left in F and the other subjects do not help. The number
    // of other shortfalls matters too: two 4s pass beside 2s, three ask for three subjects below
    // 3, and four fail even with 2s in D, M, E and F.
    const QFall faelle[] = {
        {"all good", "R", {}, "A", {ok}},
        {"one other 4 with a subject below 3",
         "R",
         {{"GE", "4"}, {"D", "3"}, {"M", "3"}, {"E", "3"}, {"F", "3"}, {"BI", "3"}, {"KU", "3"}},
         "A",
         {ok}},
        {"one other 4 without a subject below 3",
         "R",
         {{"GE", "4"}, {"D", "3"}, {"M", "3"}, {"E", "3"}, {"F", "3"}, {"BI", "3"}, {"KU", "3"}, {"SP", "3"}},
         "N",
         {kopf, "4 in GE", "Kein Fach besser als 3 gefunden"}},
        {"core 4 compensated by a core subject below 3",
         "R",
         {{"M", "4"}},
         "A",
         {"Hinweis: ", "4 in M, Ausgleichsfach D", ok}},
        {"core 4 without compensation",
         "R",
         {{"M", "4"}, {"D", "3"}, {"E", "3"}},
         "N",
         {kopf, "4 in M", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"core 5", "R", {{"M", "5"}}, "N", {kopf, "5 in M"}},
        {"two core 4s", "R", {{"M", "4"}, {"E", "4"}}, "N", {kopf, "4 in M", "4 in E"}},
        {"core 6", "R", {{"D", "6"}}, "N", {kopf, "6 in D"}},
        {"two other 4s", "R", {{"GE", "4"}, {"BI", "4"}}, "A", {ok}},
        {"two other 5s", "R", {{"GE", "5"}, {"BI", "5"}}, "N", {kopf, "5 in GE", "5 in BI"}},
        {"other 6", "R", {{"GE", "6"}}, "N", {kopf, "6 in GE"}},
        {"three other 4s with too few good subjects",
         "R",
         {{"GE", "4"}, {"BI", "4"}, {"KU", "4"}, {"D", "3"}, {"M", "3"}, {"E", "3"}, {"F", "3"}},
         "N",
         {kopf, "4 in GE", "4 in BI", "4 in KU", "Keine drei Fächer besser als 3 gefunden"}},
        {"four other shortfalls",
         "R",
         {{"GE", "4"}, {"BI", "4"}, {"KU", "4"}, {"SP", "4"}},
         "N",
         {kopf, "4 in GE", "4 in BI", "4 in KU", "4 in SP"}},
        {"Gymnasium: limit 4, one other 5 with a good subject", "GY", {{"GE", "5"}}, "A", {ok}},
        {"Gymnasium: a 4 is no shortfall", "GY", {{"M", "4"}, {"GE", "4"}}, "A", {ok}},
        {"Gymnasium: second language missing", "GY", {{"F", nullptr}}, "N", {"2. Fremdsprache fehlt"}},
    };
    for (const QFall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu({f.gliederung, f.gliederung, "10"}, geaendert(kMSAQ, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::PruefeMSAQ), QString::fromLatin1(f.ergebnis));
        EXPECT_EQ(meldungen(), alsListe(f.meldungen));
    }
}

// ---- upper school ----------------------------------------------------------------------------

const std::vector<F> kOS = {
    {"E", "3", "GKS", 5}, {"F", "3", "GKM", 6}, {"D", "3", "GKS"},  {"M", "3", "GKS"},
    {"SP", "3", "GKM"},   {"KR", "3", "GKM"},   {"GE", "3", "GKM"}, {"SW", "3", "GKM"},
    {"BI", "3", "GKM"},   {"CH", "3", "GKM"},   {"KU", "3", "GKM"}, {"IF", "3", "GKM"},
};

// Keys that oberstufe stores in fTeilPruefOrdKrz. They lead to different checks and messages:
// without D the first gives "Deutsch fehlt", the second "§8(2): Deutsch fehlt".
const char *const kG9 = "GY/APO-GOStG9/V12";
const char *const k02 = "GY/APO-GOSt02/V12";

class Oberstufe : public AllgRegeln
{
protected:
    // Builds an "EF" student at the Gymnasium with the regulation key and a language count. fMSP
    // has to agree with that count, so it is derived here: true for 2, false for 1 and 0.
    void oberstufe(const char *krz, const std::vector<F> &faecher, int sprachenSI = 2)
    {
        neu({"GY", "GY", "EF"}, faecher);
        m_alg->fTeilPruefOrdKrz = QString::fromLatin1(krz);
        m_alg->FAnzSprachenSI = sprachenSI;
        m_alg->fMSP = sprachenSI > 1;
    }
};

// Three courses in the first group and seven in the second make ten of the twelve; CH and IF stay
// out. With equal grades the order of kOS shows in the result, as SW stands before those two.
TEST_F(Oberstufe, SelectionOfTheTenCourses)
{
    oberstufe(kG9, kOS);
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe), "V");
    EXPECT_EQ(krzVon(m_alg->fC1), QStringList({"E", "D", "M"}));
    // Fill-up: the language wins the tie with the sciences, then the best remaining course.
    EXPECT_EQ(krzVon(m_alg->fC2), QStringList({"SP", "KR", "GE", "BI", "KU", "F", "SW"}));
    EXPECT_FALSE(m_alg->FBelegungsfehler);
    EXPECT_EQ(meldungen(), QStringList({" ", "Durchschnittsnote: 3", " ", "Versetzt!"}));
}

// The protocol can hold more lines than a row names, so the messages are searched for and not
// compared as a list.
TEST_F(Oberstufe, CasesOfTheSelectionAndTheDecision)
{
    struct OFall
    {
        const char *name;
        const char *krz;
        std::vector<Aenderung> aenderungen;
        const char *ergebnis;
        std::vector<const char *> meldungen; // contained in order
    };
    // The counts follow from the twelve courses of kOS. Without SP 11 remain, enough for ten;
    // without IF, CH and SW 9 remain; with four grades emptied 8 graded ones are left. With the G9
    // key a 6 in SP is among the ten but not counted, which leaves nine and "?"; with the 02 key a
    // 6 in BI still lets ten courses be found.
    const OFall faelle[] = {
        {"sport AT does not count", kG9, {{"SP", "AT"}}, "V", {"Versetzt!"}},
        // Only "AT" itself is the attest: "at" is a course without a grade, which does not count.
        {"sport at in lower case",
         kG9,
         {{"SP", "at"}},
         "?",
         {"Zu wenig versetzungsrelevante Fächer. Der Algorithmus kann keine Versetzungsentscheidung "
          "vorschlagen"}},
        // G8/G9 count only courses graded below 6: ten courses with a 6 are too few.
        {"G9: a 6 among the ten courses",
         kG9,
         {{"SP", "6"}},
         "?",
         {"Zu wenig versetzungsrelevante Fächer. Der Algorithmus kann keine Versetzungsentscheidung "
          "vorschlagen"}},
        {"02: a grade-6 course never counts", k02, {{"BI", "6"}}, "V", {"10 Kurse gefunden", "Versetzt!"}},
        {"compensated first-group 5 and a second-group 5",
         kG9,
         {{"E", "4"}, {"F", "4"}, {"M", "5"}, {"KR", "5"}},
         "N",
         {"Hinweis: ", "5 in M, Ausgleichsfach D", "Keine Versetzung:", "5 in KR"}},
        {"first-group 5 without a grade below 4",
         kG9,
         {{"E", "4"}, {"F", "4"}, {"D", "4"}, {"M", "5"}},
         "N",
         {"Keine Versetzung:", "5 in M", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"two first-group 5s", kG9, {{"D", "5"}, {"M", "5"}}, "N", {"Keine Versetzung:", "5 in D", "5 in M"}},
        {"one second-group 5", kG9, {{"KR", "5"}}, "V", {"Versetzt!"}},
        {"two second-group 5s",
         kG9,
         {{"KR", "5"}, {"SP", "5"}},
         "N",
         {"Keine Versetzung:", "5 in SP", "5 in KR"}},
        {"nine courses in all",
         kG9,
         {{"IF", nullptr}, {"CH", nullptr}, {"SW", nullptr}},
         "?",
         {"§8(1) Satz 2: Zu wenig Kurse (beim Auffüllen auf 10 Kurse)", "Belegprüfungsfehler!"}},
        {"02: German missing",
         k02,
         {{"D", nullptr}},
         "?",
         {"§8(2): Deutsch fehlt", "Belegprüfung nicht bestanden"}},
        {"G9: German missing", kG9, {{"D", nullptr}}, "?", {"Deutsch fehlt"}},
        {"02: arts missing",
         k02,
         {{"KU", nullptr}},
         "?",
         {"§8(2): Musische Fächer fehlen", "Belegungsfehler!"}},
        {"02: sport missing",
         k02,
         {{"SP", nullptr}},
         "?",
         {"§8(2): Sport fehlt (Bei Abmeldung muss Sport aber ebenfalls belegt sein)", "Belegungsfehler!"}},
        {"religion replaced by philosophy missing",
         kG9,
         {{"KR", nullptr}},
         "?",
         {"Religion oder Philosophie fehlt"}},
        {"G9: no continued language",
         kG9,
         {{"E", nullptr}, {"F", nullptr}},
         "?",
         {"Fortgeführte Fremdsprache fehlt"}},
        {"G9: too few graded courses",
         kG9,
         {{"SW", ""}, {"CH", ""}, {"IF", ""}, {"KU", ""}},
         "?",
         {"Zu wenig versetzungsrelevante Fächer. Der Algorithmus kann keine Versetzungsentscheidung "
          "vorschlagen"}},
    };
    for (const OFall &f : faelle) {
        SCOPED_TRACE(f.name);
        oberstufe(f.krz, geaendert(kOS, f.aenderungen));
        EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe), QString::fromLatin1(f.ergebnis));
        const QStringList ist = meldungen();
        // Start of the next search: a message found at index 3 moves it to 4, so the order is
        // checked too. After a miss, index -1, it stays where it was and the later messages still
        // get tested.
        int ab = 0;
        for (const char *m : f.meldungen) {
            const int i = ist.indexOf(QString::fromUtf8(m), ab);
            EXPECT_GE(i, 0) << m << "\n" << ist.join('\n').toStdString();
            ab = std::max(i + 1, ab);
        }
        // The flag and the result "?" have to go together in both directions.
        EXPECT_EQ(m_alg->FBelegungsfehler, QString::fromLatin1(f.ergebnis) == QLatin1String("?"));
    }
}

// Fills the two groups by hand and calls the decision alone, so the rows do not depend on the
// course selection. In the first compensated row E with 2 is named and not M with 3, which stands
// before it. One 5 in the second group passes when the first has no deficit but fails beside a
// compensated 5 there.
TEST_F(Oberstufe, DecisionOnTheGroups)
{
    struct DFall
    {
        const char *name;
        std::vector<F> gruppe1, gruppe2;
        bool versetzt;
        std::vector<const char *> meldungen;
    };
    const char *kopf = "Keine Versetzung:";
    const DFall faelle[] = {
        {"no deficit", {{"D", "3"}, {"M", "3"}, {"E", "3"}}, {{"SP", "3"}}, true, {"Versetzt!"}},
        {"first-group 6", {{"D", "6"}, {"M", "2"}, {"E", "3"}}, {}, false, {kopf, "6 in D"}},
        {"two first-group 5s", {{"D", "5"}, {"M", "5"}, {"E", "1"}}, {}, false, {kopf, "5 in D", "5 in M"}},
        {"first-group 5 compensated",
         {{"D", "5"}, {"M", "3"}, {"E", "2"}},
         {{"SP", "4"}},
         true,
         {"Hinweis: ", "5 in D, Ausgleichsfach E", "Versetzt!"}},
        {"first-group 5 compensated, second-group 6 is not looked at",
         {{"D", "5"}, {"M", "3"}, {"E", "4"}},
         {{"SP", "6"}},
         true,
         {"Hinweis: ", "5 in D, Ausgleichsfach M", "Versetzt!"}},
        {"first-group 5 compensated, second-group 5",
         {{"D", "5"}, {"M", "3"}, {"E", "4"}},
         {{"KR", "5"}},
         false,
         {"Hinweis: ", "5 in D, Ausgleichsfach M", kopf, "5 in KR"}},
        {"first-group 5 not compensated",
         {{"D", "5"}, {"M", "4"}, {"E", "4"}},
         {},
         false,
         {kopf, "5 in D", "Kein Ausgleichsfach unter den Kernfächern gefunden"}},
        {"one second-group 5", {{"D", "3"}}, {{"KR", "5"}, {"SP", "2"}}, true, {"Versetzt!"}},
        {"one second-group 6", {{"D", "3"}}, {{"KR", "6"}, {"SP", "2"}}, false, {kopf, "6 in KR"}},
        {"two second-group 5s",
         {{"D", "3"}},
         {{"KR", "5"}, {"SP", "5"}},
         false,
         {kopf, "5 in KR", "5 in SP"}},
    };
    for (const DFall &f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<F> alle = f.gruppe1;
        alle.insert(alle.end(), f.gruppe2.begin(), f.gruppe2.end());
        oberstufe(kG9, alle);
        QString eins;
        // Builds the ID list that moves the first group out of fC0, "1;2;3;" for three subjects.
        // It fits because neu numbers the rows from 1 in the order of alle.
        for (int i = 1; i <= int(f.gruppe1.size()); ++i) {
            eins += QString::number(i) + ';';
        }
        m_alg->FaecherVerschieben(m_alg->fC0, m_alg->fC1, eins);
        // What is left after the move is the second group. fC0 is then emptied so that no subject
        // is in two of the three tables.
        m_alg->fC2 = m_alg->fC0;
        m_alg->fC0.Leeren();
        EXPECT_EQ(m_alg->VersetzungsentscheidungOberstufe(), f.versetzt);
        EXPECT_EQ(meldungen(), alsListe(f.meldungen));
    }
}

// Eleven courses remain without SP, so the ten are still reached.
TEST_F(Oberstufe, SportATIsRemovedAndTheTenFilledFromTheRest)
{
    oberstufe(kG9, geaendert(kOS, {{"SP", "AT"}}));
    laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe);
    EXPECT_FALSE(krzVon(m_alg->fC2).contains("SP"));
    EXPECT_FALSE(krzVon(m_alg->fC0).contains("SP"));
    EXPECT_EQ(m_alg->fC1.Anzahl() + m_alg->fC2.Anzahl(), 10);
}

TEST_F(Oberstufe, MathematicsInEnglishFillsTheLanguageSlot)
{
    // F (2) is the continued language; mathematics is taught in English, which is not selected:
    // the slot counts as filled and the fill-up takes the best courses, not a language or science.
    std::vector<F> faecher = geaendert(kOS, {{"F", "2"}, {"E", "4"}, {"CH", "4"}, {"IF", "4"}, {"SW", "2"}});
    for (F &f : faecher) {
        if (f.krz == QLatin1String("M")) {
            f.sprache = QStringLiteral("E");
        }
    }
    // With SW and PK at 2 the fill-up has better courses than E, CH and IF at 4. If E were chosen
    // in spite of its 4, the slot would have been taken as open.
    faecher.push_back(F{"PK", "2", "GKM"});
    oberstufe(kG9, faecher);
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe), "V");
    // FFSF is the flag for the filled slot. M can fill it because F with 2, and not E with 4, has
    // gone into the first group.
    EXPECT_TRUE(m_alg->FFSF);
    EXPECT_EQ(krzVon(m_alg->fC1), QStringList({"F", "D", "M"}));
    EXPECT_TRUE(krzVon(m_alg->fC2).contains("SW"));
    EXPECT_TRUE(krzVon(m_alg->fC2).contains("PK"));
    EXPECT_FALSE(krzVon(m_alg->fC2).contains("E"));

    // Taught in German the slot stays open and the fill-up takes the language first.
    for (F &f : faecher) {
        f.sprache = QStringLiteral("D");
    }
    oberstufe(kG9, faecher);
    laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe);
    EXPECT_TRUE(krzVon(m_alg->fC2).contains("E"));
}

TEST_F(Oberstufe, LanguagesByTheirCount)
{
    // Two continued languages, one begun in grade 8: it goes into the second group, the other
    // into the first, and the slot is filled.
    std::vector<F> faecher = kOS;
    // Index 1 is F in kOS, so the order of that table matters here.
    faecher[1].gruppe2 = QStringLiteral("FS89");
    oberstufe(kG9, faecher);
    EXPECT_TRUE(m_alg->KurswahlGOSt());
    EXPECT_TRUE(krzVon(m_alg->fC1).contains("E"));
    EXPECT_TRUE(krzVon(m_alg->fC2).contains("F"));

    // APO-GOSt02 with one lower-level language and no new one.
    oberstufe(k02, kOS, 1);
    EXPECT_FALSE(m_alg->KurswahlGOSt02());
    EXPECT_TRUE(meldungen().contains("§8(5): Fremdsprache aus SII fehlt"));
    // ... and with a new language begun in the upper school.
    faecher = kOS;
    faecher.push_back(F{"S", "3", "GKS", 11});
    oberstufe(k02, faecher, 1);
    // The return value is left unchecked; what counts is that the message is gone and that E and F
    // lead the first group.
    m_alg->KurswahlGOSt02();
    EXPECT_FALSE(meldungen().contains("§8(5): Fremdsprache aus SII fehlt"));
    EXPECT_EQ(krzVon(m_alg->fC1).mid(0, 2), QStringList({"E", "F"}));

    // With a language count of 0 exactly these two lines are expected, although E and F are in the
    // table.
    oberstufe(k02, kOS, 0);
    EXPECT_FALSE(m_alg->KurswahlGOSt02());
    EXPECT_EQ(meldungen(),
              QStringList({"§8(2): Fremdsprache fehlt bzw. §11(2) Nr.2, Satz 4", "Belegungsfehler!"}));
}

// Follows the average into the message and into the bound value. Both carry a decimal comma;
// rounding would give 2,7 instead of 2,6.
TEST_F(Oberstufe, ApoGOSt02ListsTheGroupsAndTheTruncatedAverage)
{
    // Nine graded courses: 2+2+2 and six 3s = 24 / 9 = 2.67, cut to 2.6; the ungraded SW is
    // taken as the best social science (no grade reads as 0) but counts for no average.
    oberstufe(k02, geaendert(kOS, {{"E", "2"}, {"D", "2"}, {"M", "2"}, {"SW", ""}}));
    EXPECT_EQ(laufen(&TAllgPruefungsAlgorithmus::VersetzungOberstufe), "V");
    const QStringList m = meldungen();
    ASSERT_GE(m.size(), 4);
    EXPECT_EQ(m.mid(0, 5),
              QStringList({"10 Kurse gefunden", " ", "Gruppe 1", "------------------", "E, Note: 2"}));
    EXPECT_TRUE(m.contains("Gruppe 2"));
    EXPECT_TRUE(m.contains("Durchschnittsnote: 2,6"));
    // Guards the loop: without a matching statement its check would not run and the test would
    // pass.
    bool geschrieben = false;
    for (const auto &a : m_writer.Anweisungen) {
        if (a.sql.contains("Durchschnittsnote=?")) {
            geschrieben = true;
            EXPECT_EQ(a.params.value(0).toString(), "2,6");
        }
    }
    EXPECT_TRUE(geschrieben);
}

// The best grade wins, and ties go to the language, then CH, then IF. So 3, 3, 3 picks F, 4, 3, 3
// picks CH, and 2, 3, 1 picks IF although F is well graded.
TEST_F(Oberstufe, ZweitesFachWaehlenPrefersLanguageThenScience)
{
    struct ZFall
    {
        const char *fs, *nw, *wn;
        const char *gewaehlt;
    };
    // nullptr leaves the subject out of the table. The last row takes IF at 5 because no other
    // candidate exists.
    const ZFall faelle[] = {
        {"3", "3", "3", "F"},  {"4", "3", "3", "CH"},     {"4", "4", "3", "IF"},
        {"2", "3", "1", "IF"}, {nullptr, "3", "3", "CH"}, {nullptr, nullptr, "5", "IF"},
    };
    for (const ZFall &f : faelle) {
        std::vector<F> faecher;
        if (f.fs)
            faecher.push_back(F{"F", f.fs, "GKM", 6});
        if (f.nw)
            faecher.push_back(F{"CH", f.nw, "GKM"});
        if (f.wn)
            faecher.push_back(F{"IF", f.wn, "GKM"});
        // A 1 outside the three candidate kinds: it must not be chosen, and on its own it makes
        // the function answer false.
        faecher.push_back(F{"GE", "1", "GKM"});
        neu({"GY", "GY", "EF"}, faecher);
        EXPECT_TRUE(m_alg->ZweitesFachWaehlen());
        EXPECT_EQ(krzVon(m_alg->fC2), QStringList({f.gewaehlt}));
        EXPECT_TRUE(m_alg->FFSF);
    }
    neu({"GY", "GY", "EF"}, {F{"GE", "1", "GKM"}});
    EXPECT_FALSE(m_alg->ZweitesFachWaehlen());
}

// The rows have the IDs 1 to 4: E, BI taught in English, GE taught in French, and D. The call with
// 0 has to list the courses not taught in German, "2;3;", and leave FFSF false; the calls with -1
// are checked for the flag.
TEST_F(Oberstufe, BilingualeKurse)
{
    neu({"GY", "GY", "EF"}, {F{"E", "3", "GKS", 5}, F{"BI", "3", "GKM", 0, "-", "E"},
                             F{"GE", "3", "GKM", 0, "-", "F"}, F{"D", "3", "GKS"}});
    QString treffer;
    m_alg->BilingualeKurse("1;2;3;4;", 0, treffer);
    EXPECT_EQ(treffer, "2;3;");
    EXPECT_FALSE(m_alg->FFSF);
    // English selected: a course taught in English does not fill the slot.
    m_alg->FaecherVerschieben(m_alg->fC0, m_alg->fC1, "1;");
    m_alg->BilingualeKurse("2;", -1, treffer);
    EXPECT_FALSE(m_alg->FFSF);
    m_alg->BilingualeKurse("3;", -1, treffer);
    EXPECT_TRUE(m_alg->FFSF);
}

TEST_F(Oberstufe, ZuWenigKurse)
{
    neu({"GY", "GY", "EF"}, {});
    m_alg->ZuWenigKurse("nach Bearbeitung von Sport");
    EXPECT_EQ(meldungen(), QStringList({"§8(1) Satz 2: Zu wenig Kurse (nach Bearbeitung von Sport)",
                                        "Belegprüfungsfehler!"}));
}

// ---- EF into Q1: the driver --------------------------------------------------------------------

const std::vector<F> kEF = {
    {"D", "3", "GKS"},  {"M", "3", "GKS"},  {"E", "3", "GKS", 5}, {"F", "4", "GKM", 6}, {"KU", "3", "GKM"},
    {"GE", "3", "GKM"}, {"KR", "3", "GKM"}, {"BI", "3", "GKM"},   {"CH", "4", "GKM"},   {"SP", "2", "GKM"},
};

// A change to kEF by grade and warning mark; "+" or "-" ends up in Gemahnt of the row.
struct Gemahnt
{
    const char *krz, *note, *gemahnt;
};

class EFQ1Treiber : public AllgRegeln
{
protected:
    // Unlike with geaendert, an abbreviation that is not in kEF changes nothing and reports
    // nothing, so a new row has to use the spelling of that table.
    void ef(std::vector<Gemahnt> noten, bool wiederholung = false)
    {
        std::vector<F> faecher = kEF;
        for (const Gemahnt &g : noten) {
            for (F &f : faecher) {
                if (f.krz == QLatin1String(g.krz)) {
                    f.note = g.note;
                    f.gemahnt = g.gemahnt;
                }
            }
        }
        neu({"GY", "GY", "EF"}, faecher);
        m_alg->FWiederholung = wiederholung;
        // This key is replaced during the run, as the check for "GY/APO-GOStG9/MSA" shows.
        m_alg->fTeilPruefOrdKrz = QStringLiteral("GY/APO-GOStG8/VQ");
        m_alg->FAbgangsart = QStringLiteral("-");
    }

    // Puts a statement and its values on one line, such as "... WHERE ID=? [V,41]", so that a
    // single list comparison covers text, values and order.
    QStringList anweisungen() const
    {
        QStringList r;
        for (const auto &a : m_writer.Anweisungen) {
            QStringList w;
            for (const QVariant &v : a.params) {
                w << v.toString();
            }
            r << a.sql + " [" + w.join(',') + "]";
        }
        return r;
    }
};

// One run decides on the MSA and on the promotion, and the two can differ: KU 6 fails the
// promotion but leaves the MSA reached.
TEST_F(EFQ1Treiber, MessagesAndWrites)
{
    struct TFall
    {
        const char *name;
        std::vector<Gemahnt> noten;
        bool wiederholung;
        const char *ergebnis;
        const char *msaMeldung;
        const char *versetzungsMeldung;
        QStringList anweisungen;
    };
    const QString versetzung = "UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=? WHERE ID=? [%1,41]";
    const QString msa =
        "UPDATE SchuelerLernabschnittsdaten SET AbschlIstPrognose=?, AbschlussArt=?, Abschluss=? "
        "WHERE ID=? [-,1,GY/APO-GOStG9/MSA,41]";
    const QString entlass = "UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? [%1,3,7]";
    // Expected in place of the two writes for a reached MSA: the columns are emptied, so values
    // from an earlier run cannot remain.
    const QStringList loeschen = {
        "UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=Null, Abschluss=NULL, Abschluss_B=NULL WHERE "
        "ID=? [41]",
        "UPDATE Schueler SET EntlassArt=NULL, Entlassjahrgang_ID=NULL WHERE ID=? [7]"};
    // The leaving kind follows the promotion: with the MSA reached it is "I" for "V" and "G" for
    // "N" or "NP". Repeating the grade turns "NP" into "N" for the same grades, since a
    // re-examination is then ruled out. D 5 passes with M at 2, but with M and E at 4 and F at 5
    // nothing compensates it and "NP" results.
    const TFall faelle[] = {
        {"promoted, MSA reached",
         {},
         false,
         "V",
         "Ergebnis: MSA erreicht",
         "Ergebnis: Versetzt",
         {versetzung.arg("V"), msa, entlass.arg("I")}},
        {"not promoted, MSA reached",
         {{"KU", "6", "+"}},
         false,
         "N",
         "Ergebnis: MSA erreicht",
         "Ergebnis: Nicht versetzt, keine Nachprüfung möglich",
         {versetzung.arg("N"), msa, entlass.arg("G")}},
        {"German 5 without compensation in group 1, MSA through the elective subject",
         {{"D", "5", "+"}, {"M", "4", "-"}, {"E", "4", "-"}, {"F", "5", "-"}},
         false,
         "NP",
         "Ergebnis: MSA erreicht",
         "Ergebnis: Nicht versetzt, Nachprüfung in Fachgruppe 1 möglich",
         {versetzung.arg("NP"), msa, entlass.arg("G")}},
        {"the same when repeating",
         {{"D", "5", "+"}, {"M", "4", "-"}, {"E", "4", "-"}, {"F", "5", "-"}},
         true,
         "N",
         "Ergebnis: MSA erreicht",
         "Ergebnis: Nicht versetzt, keine Nachprüfung möglich, da Jahrgang wiederholt wird",
         {versetzung.arg("N"), msa, entlass.arg("G")}},
        {"two warned 6s in group 2",
         {{"KU", "6", "+"}, {"GE", "6", "+"}},
         false,
         "N",
         "Ergebnis: MSA nicht erreicht, keine Nachprüfung möglich",
         "Ergebnis: Nicht versetzt, keine Nachprüfung möglich",
         QStringList{versetzung.arg("N")} + loeschen},
        {"German 5 with mathematics 2",
         {{"D", "5", "+"}, {"M", "2", "-"}},
         false,
         "V",
         "Ergebnis: MSA erreicht",
         "Ergebnis: Versetzt",
         {versetzung.arg("V"), msa, entlass.arg("I")}},
    };
    for (const TFall &f : faelle) {
        SCOPED_TRACE(f.name);
        ef(f.noten, f.wiederholung);
        QString e;
        m_alg->VersetzungEFQ1(e);
        EXPECT_EQ(e, QString::fromLatin1(f.ergebnis));
        EXPECT_EQ(m_alg->fTeilPruefOrdKrz, "GY/APO-GOStG9/MSA");
        QStringList erwartet;
        if (f.wiederholung) {
            erwartet << "Hinweis: Jahrgang wird wiederholt";
        }
        // The subject lines are the same for each row whatever its grades, so they are written
        // once. Their order is not that of kEF: BI comes before KR, and F is last.
        erwartet << " "
                 << "MSA:" << QString::fromUtf8(f.msaMeldung) << " "
                 << "Versetzung in die Qualifikationsphase, folgende Fächer gingen in die Berechnung ein:"
                 << "D"
                 << "M"
                 << "E"
                 << "KU"
                 << "GE"
                 << "BI"
                 << "KR"
                 << "SP"
                 << "CH"
                 << "F"
                 << " " << QString::fromUtf8(f.versetzungsMeldung);
        EXPECT_EQ(meldungen(), erwartet);
        EXPECT_EQ(anweisungen(), f.anweisungen);
    }
}

// ---- the rules under the choice by key and the re-examination search ---------------------------

TEST_F(AllgRegeln, ReExaminationSearchRerunsTheRules)
{
    struct NFall
    {
        const char *name;
        Schueler schueler;
        const char *krz;
        const char *art;
        std::vector<F> basis;
        std::vector<Aenderung> aenderungen;
        const char *ergebnis;
        // Subjects whose improvement would turn the result, in table order and joined by a comma
        // and a blank; empty when there is none.
        const char *npFaecher;
    };
    // In the last row, lifting one of GE, BI and KU to 4 leaves two other 5s, which a core subject
    // at 3 compensates, so all three are named.
    const NFall faelle[] = {
        // Either core 5 raised to 4 leaves one core 5 that German compensates.
        {"Gymnasium, two core 5s",
         {"GY", "GY", "08"},
         "GY/APO-SI05/V6-10",
         "V",
         kGY,
         {{"M", "5"}, {"E", "5"}},
         "NP",
         "M, E"},
        // A 6 is never tried in a promotion.
        {"Gymnasium, core 6", {"GY", "GY", "08"}, "GY/APO-SI05/V6-10", "V", kGY, {{"M", "6"}}, "N", ""},
        // Limit 3: the 4 raised to 3, or German or English raised to 2 to compensate it.
        {"Realschule MSAQ, core 4 without compensation",
         {"R", "R", "10"},
         "R/APO-SI05/MSAQ-E",
         "A",
         kMSAQ,
         {{"M", "4"}, {"D", "3"}, {"E", "3"}},
         "NP",
         "D, M, E"},
        {"Realschule promotion, three other 5s",
         {"R", "R", "08"},
         "R/APO-SI05/V7-9",
         "V",
         kR,
         {{"GE", "5"}, {"BI", "5"}, {"KU", "5"}},
         "NP",
         "GE, BI, KU"},
    };
    for (const NFall &f : faelle) {
        SCOPED_TRACE(f.name);
        neu(f.schueler, geaendert(f.basis, f.aenderungen));
        m_alg->fTeilPruefOrdKrz = QString::fromLatin1(f.krz);
        m_alg->FPruefungsArt = QString::fromLatin1(f.art);
        QString e;
        // The rule is picked by the key set above, so none is named here. A failed result comes
        // back as "N" or, with subjects in FNPFaecher, as "NP".
        m_alg->TeilPruefOrdAusfuehren(e);
        EXPECT_EQ(e, QString::fromLatin1(f.ergebnis));
        EXPECT_EQ(m_alg->FNPFaecher, QString::fromLatin1(f.npFaecher));
    }
}

// Runs AbschlussGE on subject rows instead of a code handed in, so the exact key depends on the
// prognosis and the test fixes just its beginning "GE/APO-SI05/".
TEST_F(AllgRegeln, AbschlussGEOverTheRealPrognosis)
{
    struct GFall
    {
        const char *name;
        int abschnitt;
        bool statementSchueler;
    };
    const std::vector<F> faecher = {
        {"D", "2", "E"},        {"M", "2", "E"}, {"E", "2", "E", 5},
        {"F", "2", "WP1FS", 6}, {"GE", "2"},     {"BI", "2", "E"},
        {"CH", "2", "G"},       {"KU", "2"},     {"SP", "2"},
    };
    for (const GFall &f : {GFall{"first section: a prognosis with emptied columns", 1, false},
                           GFall{"last section: definite with the leaving kind", 2, true}}) {
        SCOPED_TRACE(f.name);
        neu({"GE", "GE", "10"}, faecher);
        // neu has set this to true; it is reset so that the check below proves that AbschlussGE
        // sets it.
        m_alg->fNameDone = false;
        // With two sections, section 1 gives a prognosis and section 2 a final result.
        m_alg->FAnzahlAbschnitte = 2;
        m_alg->fAbschnitt = f.abschnitt;
        m_alg->FGesamtnoteGS = 2;
        m_alg->FGesamtnoteNW = 2;
        m_alg->fPruefOrdnung = QStringLiteral("APO-SI05");
        // A marker that has to survive: the outcome goes into the statements and not into the
        // parameter.
        QString e = QStringLiteral("x");
        m_alg->AbschlussGE(e);
        EXPECT_EQ(e, "x");
        EXPECT_TRUE(m_alg->fNameDone);
        EXPECT_FALSE(m_alg->slMsg.isEmpty()); // the prognosis protocol
        ASSERT_EQ(m_writer.Anweisungen.size(), f.statementSchueler ? 2u : 1u);
        const auto &a = m_writer.Anweisungen.front();
        EXPECT_TRUE(a.params.value(0).toString().startsWith("GE/APO-SI05/"))
            << a.params.value(0).toString().toStdString();
        if (f.abschnitt == 1) {
            EXPECT_TRUE(a.sql.contains("AbschlussArt=NULL, VersetzungKrz=NULL, MoeglNPFaecher=NULL"));
            EXPECT_EQ(a.params.value(1), "+");
        } else {
            EXPECT_EQ(a.params.value(1), "-");
            EXPECT_EQ(m_writer.Anweisungen.back().sql, "UPDATE Schueler SET EntlassArt=? WHERE ID=?");
        }
    }
}

// D 5 and M 5 fail, and the search finds both: with one of them raised to 4, E at 3 compensates
// the other. The rule runs again for such trials, and the count of 1 shows that they add no
// average of their own to the statements.
TEST_F(Oberstufe, SearchRerunWritesNoAverage)
{
    oberstufe(kG9, geaendert(kOS, {{"D", "5"}, {"M", "5"}}));
    m_alg->FPruefungsArt = QStringLiteral("V");
    QString e;
    m_alg->TeilPruefOrdAusfuehren(e);
    EXPECT_EQ(e, "NP");
    EXPECT_EQ(m_alg->FNPFaecher, "D, M");
    int durchschnitt = 0;
    for (const auto &a : m_writer.Anweisungen) {
        durchschnitt += a.sql.contains("Durchschnittsnote=") ? 1 : 0;
    }
    EXPECT_EQ(durchschnitt, 1);
}

} // namespace

// The shared computations of the vocational rules and the rules of annex A on subject tables
// built in code; the statements go to the recording writer.

#include <gtest/gtest.h>

#include "rules/bkpruefungsalgorithmus.h"
#include "rules/tests/pruefungsalgorithmus_testsupport.h"

using namespace rules;

namespace {

// Runs the vocational rule checks on subject tables built in memory and compares three outcomes:
// the result code, the collected messages and the statements handed to a recording writer. A test
// creates a fresh tester, sets the fields its rule depends on, adds subjects through fach(), and
// then calls one rule. The rule works on the rows in fC0; hat() then looks in the message list,
// and werte() turns the recorded parameters into strings that can be compared. Messages and
// recorded statements accumulate on a tester, so the table tests build a new one for each row.
// Field values and subjects must be in place before the rule is called, because the rule reads
// them at that moment.
class BkRegelTester : public TBKPruefungsAlgorithmus
{
public:
    BkRegelTester() : TBKPruefungsAlgorithmus(nullptr)
    {
        // The member is declared below but already constructed when this body runs, so the base
        // receives the address of a live writer.
        setWriter(&writer);
        // These three IDs come back as the trailing parameters of the expected statements: 7 for
        // the FA_ID, 3 for the FS_ID and 9 for the FJahrgang_ID. An expected "3G,9,3" is therefore
        // the code 3G followed by FJahrgang_ID and FS_ID.
        FA_ID = 7;
        FS_ID = 3;
        FJahrgang_ID = 9;
        // One section per year with the first one current makes this the last section. With two
        // sections MittlererAbschlussPruefen writes nothing, so the default has to be 1 for the
        // write checks to work.
        FAnzahlAbschnitte = 1;
        fAbschnitt = 1;
        setSchulform(QStringLiteral("BK"));
        FIst_BK = true;
    }

    // A subject in the working set and the saved copy, as the loader leaves it.
    TFachZeile &fach(const QString &fach, std::optional<double> note, int gewichtung = 1, int wstd = 2,
                     const QString &gruppe2 = QString())
    {
        TFachZeile z;
        // The IDs count up from 1 in the order of the calls, which is why expected ID lists such
        // as "1;2" mean the first and second subject added.
        z.ID = ++fMaxID;
        z.Fach_ID = 100 + z.ID;
        z.Fach = fach;
        z.FachKrz = fach;
        z.Fachname = QStringLiteral("Fach ") + fach;
        z.Note = note;
        // The cast cuts the fraction, so 2.4 gives the text "2"; a subject without a grade gets an
        // empty text.
        z.NoteKrz = note ? QString::number(int(*note)) : QString();
        z.Gewichtung = gewichtung;
        z.Wochenstd = wstd;
        z.FachgruppeIntern2 = gruppe2;
        z.Prf10Fach = QStringLiteral("-");
        fC0.Anhaengen(z);
        // The copy is taken before the caller changes the returned row. A later assignment through
        // the reference therefore reaches fC0 alone, and a test that needs the same value in fCS
        // has to set it there too.
        fCS.Anhaengen(z);
        // The reference points into the row container, so finish with it before adding the next
        // subject.
        return fC0.Zeilen.back();
    }
    bool hat(const QString &text) const { return slMsg.contains(text); }
    // Returns one string per recorded statement whose SQL contains the fragment, in recording
    // order, with the parameters joined by commas. Commas inside a value are not escaped: the
    // value "Deutsch, Mathematik" with ID 7 becomes "Deutsch, Mathematik,7". No match gives an
    // empty list, so callers use value(0) to get an empty string instead of an invalid access.
    QStringList werte(const QString &sqlTeil) const
    {
        QStringList l;
        for (const auto &a : writer.Anweisungen)
            if (a.sql.contains(sqlTeil)) {
                QStringList p;
                // NULL is spelled out so that it differs from an empty text, which shows up as
                // nothing before the comma, as in ",7".
                for (const QVariant &v : a.params)
                    p << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                l << p.join(QLatin1Char(','));
            }
        return l;
    }

    TAufzeichnenderPruefWriter writer;
};

// --- averages --------------------------------------------------------------------------------------

TEST(BkGemeinsam, BKDurchschnittBerechnen)
{
    struct Zeile
    {
        double note;
        int gew, wstd;
    };
    // The average is cut after one decimal, not rounded: (2·1 + 3·2) / 3 = 2.67 gives 2.6. With an
    // hour limit of 3, the 3-hour subject counts twice, (4·2 + 1) / 3 = 3.0, while limit 0
    // switches the doubling off and gives 2.5. The row with 2.3 guards the cut against binary
    // fractions, since (2·7 + 3·3) / 10 must not slip to 2.2. An empty table gives 0 and must not
    // divide by zero.
    struct
    {
        const char *name;
        std::vector<Zeile> zeilen;
        int grenze;
        bool ungewichtet;
        double erwartet;
    } faelle[] = {
        {"gewichtet abgeschnitten", {{2, 1, 2}, {3, 2, 2}}, 0, false, 2.6},
        {"ungewichtet", {{2, 1, 2}, {3, 2, 2}}, 0, true, 2.5},
        {"Stundengrenze zaehlt doppelt", {{4, 1, 3}, {1, 1, 2}}, 3, false, 3.0},
        {"ohne Grenze einfach", {{4, 1, 3}, {1, 1, 2}}, 0, false, 2.5},
        {"Gewicht 0 zaehlt nicht", {{6, 0, 2}, {2, 1, 2}}, 0, false, 2.0},
        {"2,3 bleibt 2,3", {{2, 7, 2}, {3, 3, 2}}, 0, false, 2.3},
        {"nichts", {}, 0, false, 0},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        for (const Zeile &z : f.zeilen)
            a.fach(QStringLiteral("X"), z.note, z.gew, z.wstd);
        EXPECT_DOUBLE_EQ(a.BKDurchschnittBerechnen(a.fC0, f.grenze, f.ungewichtet, QStringLiteral("Note")),
                         f.erwartet)
            << f.name;
    }
}

TEST(BkGemeinsam, FHRDurchschnittBerechnen)
{
    BkRegelTester a;
    a.FBKGliederung = glA02;
    // The practical grade enters the average: (5 + 3) / 2 = 4.0 with D as the one subject.
    a.FPraktPrfNote = 3;
    a.fach(QStringLiteral("D"), 5).GewichtungFHR = 1;
    EXPECT_DOUBLE_EQ(a.FHRDurchschnittBerechnen(a.fC0, QStringLiteral("Note")), 4.0);
    a.fach(QStringLiteral("M"), 2).GewichtungFHR = 2;
    // The first 4 is the 5 in D averaged with the practical 3, the second is the 2 in M at weight
    // 2. The quotient 2.67 is cut to 2.6, not rounded to 2.7.
    EXPECT_DOUBLE_EQ(a.FHRDurchschnittBerechnen(a.fC0, QStringLiteral("Note")), 2.6); // (4 + 4) / 3
    // A practical grade of 999 drops out of the calculation, which leaves the plain weighted
    // average (5·1 + 2·2) / 3 = 3.0.
    a.FPraktPrfNote = 999;
    EXPECT_DOUBLE_EQ(a.FHRDurchschnittBerechnen(a.fC0, QStringLiteral("Note")), 3.0);

    BkRegelTester e;
    e.FBKGliederung = glE03;
    TFachZeile &z = e.fach(QStringLiteral("D"), 2);
    z.GewichtungFHR = 1;
    // The written grade 4 itself does not enter the expected sum, which is made of the final grade
    // 3 and the Note 2.
    z.NoteSchr = 4;
    z.NoteAbschl = 3;
    // The written subject's grade counts once more with weight 1: (3 + 2) / 2.
    EXPECT_DOUBLE_EQ(e.FHRDurchschnittBerechnen(e.fC0, QStringLiteral("NoteAbschl")), 2.5);
}

TEST(BkGemeinsam, IDsMitVergleichUndFilter)
{
    // Four rows with IDs 1 to 4 cover weights 1, 0 and 2 and a missing grade, so that each filter
    // mode has something to drop.
    BkRegelTester a;
    a.fach(QStringLiteral("A"), 5, 1);
    a.fach(QStringLiteral("B"), 5, 0);
    a.fach(QStringLiteral("C"), 3, 2);
    a.fach(QStringLiteral("D"), std::nullopt, 1);
    // Without a filter field, the comparison alone decides. With "Gewichtung", mode -1 drops the
    // weight 0 row, while mode 0 lets just the weight 1 row through: of the grades 5, 5 and 3 that
    // satisfy >= 3, ID 1 remains. Row 4 has no grade and is missing even from the "<" result, so
    // an absent grade is not treated as 0.
    struct
    {
        int modus;
        const char *filter;
        double wert;
        const char *op, *ids;
    } faelle[] = {
        {0, "", 5, "=", "1;2"},
        {-1, "Gewichtung", 5, "=", "1"},
        {0, "Gewichtung", 3, ">=", "1"},
        {-1, "Gewichtung", 4, "<=", "3"},
        {0, "", 4, "<", "3"},
        {0, "", 4, ">", "1;2"},
    };
    for (const auto &f : faelle) {
        QString ids;
        TBKPruefungsAlgorithmus::IDsMitVergleichUndFilter(a.fC0, QStringLiteral("Note"), ids, f.modus,
                                                          QLatin1String(f.filter), f.wert,
                                                          QLatin1String(f.op));
        EXPECT_EQ(ids, QLatin1String(f.ids)) << f.filter << f.op << f.wert;
    }
    // Asks whether some grade is at the limit or better. The best grade here is 3, so limit 3
    // succeeds and limit 2 fails; the ungraded row must not count as a match.
    EXPECT_TRUE(TBKPruefungsAlgorithmus::NoteBisVorhanden(a.fC0, 3, QStringLiteral("Note")));
    EXPECT_FALSE(TBKPruefungsAlgorithmus::NoteBisVorhanden(a.fC0, 2, QStringLiteral("Note")));
    // A failed search also reports the display name from the last argument, which is what the next
    // check relies on.
    EXPECT_FALSE(a.FachVorhanden(a.fC0, QStringLiteral("M"), QStringLiteral("Mathematik")));
    EXPECT_TRUE(a.hat(QStringLiteral("Mathematik fehlt")));
    EXPECT_TRUE(a.FachVorhanden(a.fC0, QStringLiteral("C"), QStringLiteral("C")));
}

// --- promotion, oral admission, qualification note ---------------------------------------------------------

TEST(BkGemeinsam, VersetzungPruefen)
{
    // For glC01 a single 5 is tolerated, while two 5s or one 6 prevent promotion. For the annex A
    // entries the message begins with "Versetzt" either way, and the result code alone tells V
    // from N: two 5s under glA16 give "N" together with a promotion message.
    struct
    {
        TBKGliederung gl;
        std::vector<double> noten;
        const char *ergebnis, *meldung;
    } faelle[] = {
        {glC01, {2, 5, 3}, "V", "Versetzt"},
        {glC01, {5, 5, 3}, "N", "Keine Versetzung:"},
        {glC01, {6, 3}, "N", "Keine Versetzung:"},
        {glA02, {2, 3}, "V", "Versetzt, Anforderungen erfüllt"},
        {glA16, {5, 5}, "N", "Versetzt, Anforderungen nicht erfüllt:"},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.FBKGliederung = f.gl;
        for (double n : f.noten)
            a.fach(QStringLiteral("X"), n);
        // If this 6 counted, the rows expected to give "V" would no longer be clean of failing
        // grades.
        a.fach(QStringLiteral("RE"), 6).Fachgruppe_ID = 30; // religion rows are set aside
        QString erg;
        a.VersetzungPruefen(erg);
        EXPECT_EQ(erg, QLatin1String(f.ergebnis));
        EXPECT_TRUE(a.hat(QString::fromUtf8(f.meldung))) << f.meldung;
        // The religion row stays out of fC0 after this call. That differs from the admission and
        // Berufsschulabschluss checks, which put it back, so a caller must not expect the full
        // table here.
        EXPECT_EQ(a.fC0.Anzahl(), int(f.noten.size()));
    }
}

TEST(BkGemeinsam, ZulassungMuendlich)
{
    BkRegelTester a;
    // Three grades worse than 4, one of them a 6, still allow the oral examination; the additional
    // 5 below makes four and turns the answer.
    for (double n : {5.0, 5.0, 6.0, 2.0})
        a.fach(QStringLiteral("X"), n);
    EXPECT_TRUE(a.ZulassungMuendlichPruefen(a.fC0));
    a.fach(QStringLiteral("Y"), 5);
    EXPECT_FALSE(a.ZulassungMuendlichPruefen(a.fC0));
    EXPECT_TRUE(a.hat(QStringLiteral("Keine Zulassung zur mündlichen Prüfung:")));
}

TEST(BkGemeinsam, QVermerkPruefen)
{
    // dme holds the grades of D, M and E in this order, andere the remaining subjects. Three 2s
    // qualify without further subjects, but three 3s need three others at 3 or better. One 4 is
    // acceptable when the average holds: (4 + 3 + 2) / 3 = 3.0 passes, and the extra 5 among the
    // others does no harm because 1, 2 and 3 already supply the three.
    struct
    {
        std::vector<double> dme, andere;
        bool erwartet;
    } faelle[] = {
        {{2, 2, 2}, {}, true},           {{3, 3, 3}, {3, 3, 3}, true},
        {{3, 3, 3}, {3, 3}, false},    // only two further subjects at 3 or better
        {{3, 3, 4}, {1, 1, 1}, false}, // average above 3
        {{4, 4, 1}, {1, 1, 1}, false}, // two of them at 4
        {{3, 5, 1}, {1, 1, 1}, false}, // one worse than 4
        {{4, 3, 2}, {1, 2, 3, 5}, true}, {{2, 4, 3}, {1, 2, 3}, true},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.fach(QStringLiteral("D"), f.dme[0]);
        a.fach(QStringLiteral("M"), f.dme[1]);
        a.fach(QStringLiteral("E"), f.dme[2]);
        for (double n : f.andere)
            a.fach(QStringLiteral("X"), n);
        EXPECT_EQ(a.QVermerkPruefen(), f.erwartet) << f.dme[0] << f.dme[1] << f.dme[2];
    }
}

// --- final grades ------------------------------------------------------------------------------------

TEST(BkGemeinsam, AbschlussnotenBerechnen)
{
    // p is the prior grade, s the written and o the oral one; vorher is a final grade set before
    // the call. For glC05 the prior grade has weight 2: (2·3 + 2) / 3 = 2.67 gives 3. For glC03
    // both weigh the same, and 2.5 goes to the even 2, whereas 3.5 under glC04 goes to 4. Under
    // glC02 a preset 1 is replaced: (2 + 5) / 2 = 3.5 gives 4 for both final grades.
    struct
    {
        const char *name;
        TBKGliederung gl;
        std::optional<double> p, s, o;
        const char *schr, *schrBA;
        std::optional<int> vorher;
        int allg, ba; // -1: NoteAbschlBA not set
    } faelle[] = {
        {"Gewicht 2", glC05, 3, 2, std::nullopt, "+", "-", std::nullopt, 3, -1},
        {"Gewicht 1, Haelfte zur geraden", glC03, 3, 2, std::nullopt, "+", "-", std::nullopt, 2, -1},
        {"3,5 wird 4", glC04, 4, 3, std::nullopt, "+", "-", std::nullopt, 4, -1},
        {"muendlich und schriftlich", glB01, 3, 2, 1, "+", "-", std::nullopt, 2, -1},
        {"ohne Vornote die schriftliche", glB01, std::nullopt, 4, std::nullopt, "+", "-", std::nullopt, 4,
         -1},
        {"gesetzte Note bleibt", glC05, 3, 2, std::nullopt, "+", "-", 1, 1, -1},
        {"999 wird berechnet", glC05, 3, 2, std::nullopt, "+", "-", 999, 3, -1},
        {"C01 nur allgemein schriftlich", glC01, 2.4, 4, std::nullopt, "+", "-", std::nullopt, 3, 2},
        {"C01 nur beruflich schriftlich", glC01, 2.4, 4, std::nullopt, "-", "+", std::nullopt, 2, 3},
        {"C01 beide", glC01, 2.4, 4, std::nullopt, "+", "+", std::nullopt, 3, 3},
        {"C02 beide gleich", glC02, 2, 5, std::nullopt, "+", "-", 1, 4, 4},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.FBKGliederung = f.gl;
        TFachZeile &z = a.fach(QStringLiteral("D"), f.p);
        z.NoteSchr = f.s;
        z.NoteMdl = f.o;
        // Under glC01 the two flags are evaluated separately: the side marked "+" takes the
        // written 4 into account and gets 3, the other side just rounds the prior 2.4 to 2.
        z.IstSchriftlich = QLatin1String(f.schr);
        z.IstSchriftlichBA = QLatin1String(f.schrBA);
        z.NoteAbschl = f.vorher;
        a.BKAbschlussnotenBerechnen(a.fC0);
        const TFachZeile &r = a.fC0.Zeilen.front();
        // An unset final grade is mapped to -1, which no real grade uses, so "not set" can stand
        // in the same column as the grades.
        EXPECT_EQ(r.NoteAbschl.value_or(-1), f.allg) << f.name;
        EXPECT_EQ(r.NoteAbschlBA.value_or(-1), f.ba) << f.name;
        // A preset final grade is kept, and then nothing may be written. Two exceptions lead to a
        // recalculation and one statement: the value 999, and the glC01 and glC02 divisions, which
        // recompute whatever was there.
        const bool bleibt = f.vorher && *f.vorher != 999 && f.gl != glC01 && f.gl != glC02;
        EXPECT_EQ(a.writer.Anweisungen.size(), bleibt ? 0u : 1u) << f.name;
    }
}

TEST(BkGemeinsam, PruefungsZulassung)
{
    // The kind of examination selects the rule. Under glC01 two 5s are admitted, but three 5s or
    // one 6 are not. For the FSE one 5 is allowed as long as the average stays within 4.0: 5, 4, 4
    // gives 4.33 and fails, 5, 4, 3 gives exactly 4.0 and passes. A kind without a rule for the
    // division, such as "Abitur" under glE02, is admitted without any condition on the grades.
    struct
    {
        TBKGliederung gl;
        const char *art;
        std::vector<double> noten;
        bool zugelassen;
        const char *meldung;
    } faelle[] = {
        {glC01, "FHR", {5, 5, 2}, true, "Zur FHR-Prüfung zugelassen"},
        {glC01, "FHR", {5, 5, 5}, false, "Zur FHR-Prüfung nicht zugelassen"},
        {glC01, "BA", {6, 2}, false, "Zur BA-Prüfung nicht zugelassen"},
        {glE01, "FHR", {5, 2}, false, "Nicht zur FHR-Prüfung (Noten schlechter als 4 vorhanden)"},
        {glE01, "FHR", {4, 2}, true, "Zur FHR-Prüfung zugelassen"},
        {glE02, "FSE", {6, 2}, false, "Zum Fachschulexamen nicht zugelassen (Fach mit Note 6 gefunden)"},
        {glE02,
         "FSE",
         {5, 5},
         false,
         "Zum Fachschulexamen nicht zugelassen (Mehr als ein Fach mit Note 5 gefunden)"},
        {glE02, "FSE", {5, 4, 4}, false, "Zum Fachschulexamen nicht zugelassen (Durchschnitt > 4,0)"},
        {glE02, "FSE", {5, 4, 3}, true, "Zum Fachschulexamen zugelassen"},
        {glE02, "Abitur", {6, 6}, true, ""},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.FBKGliederung = f.gl;
        for (double n : f.noten)
            a.fach(QStringLiteral("X"), n);
        // Added to each case so that the outcome shows whether religion was counted: a 6 is enough
        // to refuse admission wherever it is included.
        a.fach(QStringLiteral("RE"), 6).Fachgruppe_ID = 30;
        const int vorher = a.fC0.Anzahl();
        const bool zug = a.PruefungsZulassungPruefen(QLatin1String(f.art));
        // Religion counts only at technical schools outside the FSE.
        EXPECT_EQ(zug, f.zugelassen && !(a.IstFachschule() && QLatin1String(f.art) == QLatin1String("FHR")))
            << f.meldung;
        // Where religion counts, the 6 changes the outcome and with it the text, so the message
        // column of the table no longer applies and is not compared.
        if (*f.meldung && !(a.IstFachschule() && QLatin1String(f.art) == QLatin1String("FHR"))) {
            EXPECT_TRUE(a.hat(QString::fromUtf8(f.meldung))) << f.meldung;
        }
        // The check may move rows aside while it works, but it has to restore the subject table
        // and leave the helper set fC1 empty, since later rules read the same sets.
        EXPECT_EQ(a.fC0.Anzahl(), vorher);
        EXPECT_TRUE(a.fC1.Leer());
    }
}

// --- re-examination subjects, intermediate qualification, FHR average
// -----------------------------------------

TEST(BkGemeinsam, NachpruefungsfaecherErmitteln)
{
    BkRegelTester a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-15/C-BFS-BAB");
    a.fTeilPruefOrdKrz = QStringLiteral("APO-BK-15/C-BFS-BAB/V");
    a.fach(QStringLiteral("D"), 5).Fachname = QStringLiteral("Deutsch");
    a.fach(QStringLiteral("M"), 5).Fachname = QStringLiteral("Mathematik");
    TFachZeile &zp = a.fach(QStringLiteral("E"), 5);
    zp.Fachname = QStringLiteral("Englisch");
    zp.Prf10Fach = QStringLiteral("+");
    // fach() saved its copy before the flag was set, so the saved row needs the same "+" to agree
    // with the working row.
    a.fCS.Zeilen.back().Prf10Fach = QStringLiteral("+");
    a.fach(QStringLiteral("X"), 2);
    // Three grades 5: lifting one leaves two, so no single subject helps.
    EXPECT_FALSE(a.NachpruefungsfaecherErmitteln());
    EXPECT_TRUE(a.hat(QStringLiteral("Keine möglichen Nachprüfungsfächer gefunden")));
    // A search without a result clears the stored list by writing NULL, so the ID 7 is the one
    // parameter left.
    EXPECT_EQ(a.werte(QStringLiteral("MoeglNPFaecher=NULL")), QStringList{QStringLiteral("7")});

    BkRegelTester b;
    b.fPruefOrdnung = QStringLiteral("APO-BK-15/C-BFS-BAB");
    b.fTeilPruefOrdKrz = QStringLiteral("APO-BK-15/C-BFS-BAB/V");
    // Two 5s are the case where a re-examination helps: lifting either subject leaves a single 5,
    // which is tolerated. Both D and M are therefore possible subjects.
    b.fach(QStringLiteral("D"), 5).Fachname = QStringLiteral("Deutsch");
    // The names are set in both tables because the expected list and message show the name, and
    // the two sets should not disagree about a subject.
    b.fCS.Zeilen.back().Fachname = QStringLiteral("Deutsch");
    b.fach(QStringLiteral("M"), 5).Fachname = QStringLiteral("Mathematik");
    b.fCS.Zeilen.back().Fachname = QStringLiteral("Mathematik");
    b.fach(QStringLiteral("X"), 2);
    EXPECT_TRUE(b.NachpruefungsfaecherErmitteln());
    EXPECT_EQ(b.FNPFaecher, QStringLiteral("Deutsch, Mathematik"));
    EXPECT_TRUE(b.hat(QStringLiteral("Deutsch ist mögliches Nachprüfungsfach")));
    EXPECT_EQ(b.werte(QStringLiteral("MoeglNPFaecher=?")),
              QStringList{QStringLiteral("Deutsch, Mathematik,7")});
    // Grades are as loaded again, and the search left no state behind.
    EXPECT_EQ(*b.fC0.Zeilen.front().Note, 5.0);
    // The search works with a flag and with messages switched by FMeldungAktiv. Both must be back
    // at their normal values, or the next rule on this object would run in search mode or stay
    // silent.
    EXPECT_FALSE(b.FNachprFaecherErmitteln);
    EXPECT_TRUE(b.FMeldungAktiv);
}

TEST(BkGemeinsam, MittlererAbschlussPruefen)
{
    BkRegelTester a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/C-BFS-BK");
    // With true the qualification is granted directly: the key is the regulation plus "/MSA", and
    // no subjects are needed.
    a.MittlererAbschlussPruefen(true);
    EXPECT_EQ(a.werte(QStringLiteral("SET Abschluss=?")),
              QStringList{QStringLiteral("APO-BK-11/C-BFS-BK/MSA,7")});
    EXPECT_TRUE(a.hat(QStringLiteral("Mittlerer Schulabschluss erreicht")));

    BkRegelTester b;
    b.fach(QStringLiteral("D"), 5);
    b.fach(QStringLiteral("M"), 3);
    // With false the grades decide on the lower outcome: a single 5 still gives code 4D, whereas
    // the 5 and 6 of the next case give no statement at all.
    b.MittlererAbschlussPruefen(false);
    EXPECT_EQ(b.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("4D,3")});

    BkRegelTester c;
    c.fach(QStringLiteral("D"), 5);
    c.fach(QStringLiteral("M"), 6);
    c.MittlererAbschlussPruefen(false);
    EXPECT_TRUE(c.writer.Anweisungen.empty());

    BkRegelTester d; // not the last section of the year
    // Section 1 of 2 is current, so even a granted qualification must not be written yet.
    d.FAnzahlAbschnitte = 2;
    d.MittlererAbschlussPruefen(true);
    EXPECT_TRUE(d.writer.Anweisungen.empty());
}

TEST(BkGemeinsam, FHRDurchschnittSchreiben)
{
    BkRegelTester a;
    a.fach(QStringLiteral("D"), 2);
    a.fach(QStringLiteral("M"), 3);
    // The three 6s test three separate exclusions: the group text "RE", the group text "SP" and
    // the group ID 30. Letting one of them in would give (2 + 3 + 6) / 3 instead of 2.5.
    a.fach(QStringLiteral("RE"), 6).Fachgruppe = QStringLiteral("RE");
    a.fach(QStringLiteral("SP"), 6).Fachgruppe = QStringLiteral("SP");
    a.fach(QStringLiteral("X"), 6).Fachgruppe_ID = 30;
    a.FHRDurchschnittSchreiben();
    EXPECT_TRUE(a.hat(QStringLiteral("FHR-Durchschitt: 2,5")));
    // The value is written as text with a decimal comma. Taking four characters includes the
    // separator after it, so a longer number such as 2,55 would not match.
    EXPECT_EQ(a.werte(QStringLiteral("DurchschnittsnoteFHR=?")).value(0).left(4), QStringLiteral("2,5,"));
}

// --- annex A -------------------------------------------------------------------------------------------

TEST(BkAnlageA, Berufsschulabschluss)
{
    // With B1 and BAP the average chooses the key: 10 / 4 = 2.5 gives FGO_MSAQ, 13 / 5 = 2.6 gives
    // MSA and 16 / 5 = 3.2 gives EESA. Without B1 or without BAP the key stays at EESA however
    // good the grades are, and the message names what is lacking. The first row also shows that
    // one 5 does not prevent the qualification.
    struct
    {
        const char *name, *ordnung;
        bool b1, bap;
        std::vector<double> noten;
        const char *schluesselA, *code, *meldung;
    } faelle[] = {
        {"B1, BAP, 2,5",
         "APO-BK-15/A-FK",
         true,
         true,
         {1, 2, 2, 5},
         "APO-BK-15/A-FK/FGO_MSAQ",
         "3G",
         "Zusatzqualifikation FOR mit Q.V."},
        {"B1, BAP, 2,5, APO-BK-11",
         "APO-BK-11/A-FK",
         true,
         true,
         {1, 2, 2, 5},
         "APO-BK-11/A-FK/FGO_MSAQ",
         "3G",
         "Zusatzqualifikation FOR mit Q.V."},
        {"B1, BAP, 2,6",
         "APO-BK-15/A-FK",
         true,
         true,
         {2, 3, 3, 3, 2},
         "APO-BK-15/A-FK/MSA",
         "3F",
         "Zusatzqualifikation FOR ohne Q.V."},
        {"B1, BAP, 3,2",
         "APO-BK-15/A-FK",
         true,
         true,
         {3, 3, 4, 3, 3},
         "APO-BK-15/A-FK/EESA",
         "3D",
         "Erweiterter Erster Schulabschluss, keine weitere Zusatzqualifikation (Grund: Durchschnittsnote)"},
        {"B1 ohne BAP",
         "APO-BK-15/A-FK",
         true,
         false,
         {1, 1},
         "APO-BK-15/A-FK/EESA",
         "3D",
         "Erweiterter Erster Schulabschluss, keine weitere Zusatzqualifikation (Grund: Keine "
         "Berufsabschlussprüfung)"},
        {"ohne B1, 2,6",
         "APO-BK-15/A-FK",
         false,
         true,
         {2, 3, 3, 3, 2},
         "APO-BK-15/A-FK/EESA",
         "3D",
         "Erweiterter Erster Schulabschluss, bei Nachweis der notwendigen Englischkenntnisse ist Mittlerer "
         "Schulabschluss möglich!"},
        {"ohne B1, 2,5",
         "APO-BK-15/A-FK",
         false,
         true,
         {2, 3},
         "APO-BK-15/A-FK/EESA",
         "3D",
         "Erweiterter Erster Schulabschluss, bei Nachweis der notwendigen Englischkenntnisse ist Mittlerer "
         "Schulabschluss mit Berechtigung zum Besuch der gymn. Oberstufe möglich!"},
        {"ohne B1 ohne BAP",
         "APO-BK-15/A-FK",
         false,
         false,
         {2, 3},
         "APO-BK-15/A-FK/EESA",
         "3D",
         "Erster Schulabschluss, keine weitere Zusatzqualifikation (Grund: Keine Berufsabschlussprüfung)"},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.fPruefOrdnung = QLatin1String(f.ordnung);
        a.FBKGliederung = glA01;
        if (f.b1)
            a.FRefNiveaus << QStringLiteral("B1");
        a.FBAP_Vorhanden = f.bap;
        for (double n : f.noten)
            a.fach(QStringLiteral("X"), n);
        // If it were averaged in, this 6 would move the 2.5 cases to 16 / 5 = 3.2 and so to a
        // lower key.
        a.fach(QStringLiteral("RE"), 6).Fachgruppe_ID = 30;
        QString erg;
        a.BerufsschulabschlussPruefen(erg);
        EXPECT_EQ(erg, QStringLiteral("A")) << f.name;
        EXPECT_EQ(a.werte(QStringLiteral("SET Abschluss=?")).value(0), QLatin1String(f.schluesselA) + ",7")
            << f.name;
        EXPECT_EQ(a.werte(QStringLiteral("EntlassArt=?")).value(0), QLatin1String(f.code) + ",9,3") << f.name;
        EXPECT_TRUE(a.hat(QString::fromUtf8(f.meldung))) << f.name;
        EXPECT_EQ(a.werte(QStringLiteral("Berufsabschluss=?")), QStringList{QStringLiteral("+,3")});
        // The vocational key is the same for each row apart from its prefix, which has to follow
        // the regulation the student is under.
        const QString b = QLatin1String(f.ordnung).startsWith(QLatin1String("APO-BK-11"))
                              ? QStringLiteral("APO-BK-11/A-FK/BSA_EESA,7")
                              : QStringLiteral("APO-BK-15/A-FK/BSA_EESA,7");
        EXPECT_EQ(a.werte(QStringLiteral("Abschluss_B=?")), QStringList{b}) << f.name;
        EXPECT_EQ(a.fC0.Anzahl(), int(f.noten.size()) + 1) << f.name; // religion is back
    }
}

TEST(BkAnlageA, BerufsschulabschlussVerfehlt)
{
    BkRegelTester a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-15/A-FK");
    a.fach(QStringLiteral("D"), 5);
    a.fach(QStringLiteral("M"), 5);
    QString erg;
    a.BerufsschulabschlussPruefen(erg);
    EXPECT_EQ(erg, QStringLiteral("N"));
    EXPECT_TRUE(a.hat(QStringLiteral("Kein Abschluss:")));
    EXPECT_TRUE(a.hat(QStringLiteral("5 in Fach D")));
    // Both stored keys are cleared when the qualification is missed, so no earlier value survives.
    // The two fragments do not overlap, because "Abschluss=NULL" is not contained in
    // "Abschluss_B=NULL"; each statement is counted once.
    EXPECT_EQ(a.werte(QStringLiteral("Abschluss_B=NULL")).size(), 1);
    EXPECT_EQ(a.werte(QStringLiteral("Abschluss=NULL")).size(), 1);
}

// German, English, mathematics, politics and a science subject with the given grades.
void bkEsaFaecher(BkRegelTester &a, double d, double e, double m, double pk, double nw)
{
    a.fach(QStringLiteral("D"), d);
    a.fach(QStringLiteral("E"), e);
    a.fach(QStringLiteral("M"), m);
    a.fach(QStringLiteral("PK"), pk);
    // The rules find the science subject through the group "NW", not through its code, so CH
    // stands for whichever science is taught. All five subjects have 2 hours and weight 1 and
    // count equally.
    a.fach(QStringLiteral("CH"), nw, 1, 2, QStringLiteral("NW"));
}

TEST(BkAnlageA, ErsterSchulabschluss)
{
    // D, M and PK must each be 4 or better, while English and science fail the rule just when both
    // are worse than 4. The last row passes these subject tests with its science 6 and fails on
    // the average. The limit is not the plain mean of all five: the first row has 21 / 5 = 4.2 and
    // passes, the last has 22 / 5 = 4.4 and fails.
    struct
    {
        const char *name;
        double d, e, m, pk, nw;
        const char *ergebnis, *grund;
    } faelle[] = {
        {"Englisch 5 Chemie 4", 4, 5, 4, 4, 4, "A", ""},
        {"Politik 5", 3, 3, 3, 5, 3, "N", "Politik schlechter als 4"},
        {"Deutsch 5", 5, 3, 3, 3, 3, "N", "Deutsch schlechter als 4"},
        {"Mathematik 5", 3, 3, 5, 3, 3, "N", "Mathematik schlechter als 4"},
        {"Englisch und NW 5", 3, 5, 3, 3, 5, "N",
         "Englisch und naturwissenschaftliches Fach schlechter als 4"},
        {"Durchschnitt", 4, 4, 4, 4, 6, "N", "Durchschnittsnote schlechter als 4"},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        bkEsaFaecher(a, f.d, f.e, f.m, f.pk, f.nw);
        QString erg;
        a.ErsterSchulabschlussBerechnen(erg);
        EXPECT_EQ(erg, QLatin1String(f.ergebnis)) << f.name;
        // An empty reason marks a pass, for which no failure text is expected.
        if (*f.grund) {
            EXPECT_TRUE(a.hat(QStringLiteral("Erster Schulabschluss nicht erreicht:"))) << f.name;
            EXPECT_TRUE(a.hat(QLatin1String(f.grund))) << f.name;
        }
    }
    // Good grades do not make up for a missing required subject: without a row in group "NW" the
    // result is "N" and the gap is named.
    BkRegelTester ohne;
    ohne.fach(QStringLiteral("D"), 2);
    ohne.fach(QStringLiteral("E"), 2);
    ohne.fach(QStringLiteral("M"), 2);
    ohne.fach(QStringLiteral("PK"), 2);
    QString erg;
    ohne.ErsterSchulabschlussBerechnen(erg);
    EXPECT_TRUE(ohne.hat(QStringLiteral("Naturwissenschaftliches Fach fehlt")));
    EXPECT_EQ(erg, QStringLiteral("N"));

    // A 3-hour subject counts twice: (4·2 + 1) / 3 = 3.0.
    BkRegelTester s;
    s.fach(QStringLiteral("D"), 4, 1, 3);
    s.fach(QStringLiteral("E"), 1, 1, 2);
    // These rows have to exist because the rule asks for the subjects, but without a grade they
    // add nothing to the average.
    s.fach(QStringLiteral("M"), std::nullopt);
    s.fach(QStringLiteral("PK"), std::nullopt);
    s.fach(QStringLiteral("CH"), std::nullopt, 1, 2, QStringLiteral("NW"));
    s.ErsterSchulabschlussBerechnen(erg);
    EXPECT_EQ(s.werte(QStringLiteral("SET Durchschnittsnote=?")).value(0).left(4), QStringLiteral("3,0,"));
}

TEST(BkAnlageA, AnforderungenVBG)
{
    // The three cases step down through the codes: all grades at 3 give 1B with both keys, one 5
    // in politics costs the school qualification but gives 1A, and 5s in D and PK give 0A with
    // result "N".
    BkRegelTester a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/A-VBG");
    bkEsaFaecher(a, 3, 3, 3, 3, 3);
    QString erg;
    a.AnforderungenVBGPruefen(erg);
    EXPECT_EQ(erg, QStringLiteral("A"));
    EXPECT_EQ(a.werte(QStringLiteral("SET Abschluss=?")),
              QStringList{QStringLiteral("APO-BK-11/A-VBG/HSA,7")});
    EXPECT_EQ(a.werte(QStringLiteral("Abschluss_B=?")), QStringList{QStringLiteral("APO-BK-11/A-VBG/BSP,7")});
    EXPECT_EQ(a.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("1B,9,3")});

    BkRegelTester b;
    bkEsaFaecher(b, 3, 3, 3, 5, 3);
    b.AnforderungenVBGPruefen(erg);
    EXPECT_EQ(b.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("1A,9,3")});
    EXPECT_EQ(b.werte(QStringLiteral("Bestanden=?")), QStringList{QStringLiteral("-,3")});

    BkRegelTester c;
    bkEsaFaecher(c, 5, 3, 3, 5, 3);
    c.AnforderungenVBGPruefen(erg);
    EXPECT_EQ(erg, QStringLiteral("N"));
    EXPECT_EQ(c.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("0A,9,3")});

    // Without subjects the rule reports the problem and stops before writing, so data stored
    // earlier stays as it is.
    BkRegelTester leer;
    leer.AnforderungenVBGPruefen(erg);
    EXPECT_TRUE(leer.hat(QStringLiteral("Zu wenig Fächer")));
    EXPECT_TRUE(leer.writer.Anweisungen.empty());
}

TEST(BkAnlageA, BeruflicheGrundbildung)
{
    // The final grades decide here. Under glA05 the grades 2, 3, 4 give FOR with 2F, and one 5
    // lowers this to SI with 2D; two 5s give "N" with 0A. The prefixes of the keys follow the
    // division, since the test sets no regulation. A missing final grade or 999 makes the set
    // incomplete, and then nothing is written.
    struct
    {
        const char *name;
        TBKGliederung gl;
        std::optional<int> d, m, e;
        const char *ergebnis, *schluesselA, *schluesselB, *code, *meldung;
    } faelle[] = {
        {"A05 MSA", glA05, 2, 3, 4, "A", "APO-BK-11/A-BG/FOR", "", "2F", "Allgemeine Qualifikation: MSA"},
        {"A05 EESA", glA05, 2, 3, 5, "A", "APO-BK-11/A-BG/SI", "", "2D", "Allgemeine Qualifikation: EESA"},
        {"A06 Berufsschluessel", glA06, 2, 2, 2, "A", "APO-BK-11/A-BG/FOR", "APO-BK-11/A-BG/BG", "2F",
         "Berufliche Grundbildung erreicht!"},
        {"B06", glB06, 4, 4, 4, "A", "APO-BK-15/B/EESA", "APO-BK-15/B/BK_EESA", "4D",
         "Allgemeine Qualifikation: EESA"},
        {"zwei 5", glA05, 5, 5, 2, "N", "", "", "0A", "Anforderungen des Bildungsganges nicht erfüllt:"},
        {"fehlende Abschlussnote", glA05, 2, std::nullopt, 2, "N", "", "", "",
         "Abschlussnoten unvollständig"},
        {"Abschlussnote 999", glA05, 2, 2, 999, "N", "", "", "", "Abschlussnoten unvollständig"},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.FBKGliederung = f.gl;
        // The Note 3 is the same throughout and would pass; the differing results come from
        // NoteAbschl alone.
        a.fach(QStringLiteral("D"), 3).NoteAbschl = f.d;
        a.fach(QStringLiteral("M"), 3).NoteAbschl = f.m;
        a.fach(QStringLiteral("E"), 3).NoteAbschl = f.e;
        // This row has no final grade, so the rule must set it aside before testing for
        // completeness; otherwise each case would end as incomplete.
        a.fach(QStringLiteral("RE"), 6).Fachgruppe_ID = 30;
        QString erg;
        a.BeruflicheGrundbildungPruefen(erg);
        EXPECT_EQ(erg, QLatin1String(f.ergebnis)) << f.name;
        EXPECT_TRUE(a.hat(QString::fromUtf8(f.meldung))) << f.name;
        if (!*f.code) {
            EXPECT_TRUE(a.writer.Anweisungen.empty()) << f.name;
            continue;
        }
        EXPECT_EQ(a.werte(QStringLiteral("EntlassArt=?")).value(0), QLatin1String(f.code) + ",9,3") << f.name;
        // In the "N" case with a code no such statement exists, and value(0) on the empty list
        // gives the empty string expected here.
        EXPECT_EQ(a.werte(QStringLiteral("SET Abschluss=?")).value(0),
                  *f.schluesselA ? QLatin1String(f.schluesselA) + ",7" : QString())
            << f.name;
        if (*f.ergebnis == 'A') {
            // Where no vocational key applies, the column is still written, with an empty text and
            // not NULL, hence the expected ",7".
            EXPECT_EQ(a.werte(QStringLiteral("Abschluss_B=?")).value(0), QLatin1String(f.schluesselB) + ",7")
                << f.name;
        }
    }
}

TEST(BkAnlageA, AnforderungenJOA)
{
    BkRegelTester a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/A-JOA");
    // Year "01" ends with the keys V11 and BK and without a leaving code, and the result is "N"
    // although the grade is fine. The school qualification is examined in year "02".
    a.FJahrgang = QStringLiteral("01");
    a.fach(QStringLiteral("D"), 3);
    QString erg;
    a.AnforderungenJOAPruefen(erg);
    EXPECT_EQ(erg, QStringLiteral("N"));
    EXPECT_EQ(a.werte(QStringLiteral("SET Abschluss=?")),
              QStringList{QStringLiteral("APO-BK-11/A-JOA/V11,7")});
    EXPECT_EQ(a.werte(QStringLiteral("Abschluss_B=?")), QStringList{QStringLiteral("APO-BK-11/A-JOA/BK,7")});
    EXPECT_TRUE(a.werte(QStringLiteral("EntlassArt")).isEmpty());

    BkRegelTester b;
    b.fPruefOrdnung = QStringLiteral("APO-BK-15/A-JOA");
    b.FJahrgang = QStringLiteral("02");
    bkEsaFaecher(b, 3, 3, 3, 3, 3);
    b.AnforderungenJOAPruefen(erg);
    EXPECT_EQ(b.werte(QStringLiteral("SET Abschluss=?")),
              QStringList{QStringLiteral("APO-BK-15/A-JOA/HSA,7")});
    EXPECT_EQ(b.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("1B,9,3")});

    BkRegelTester c;
    c.FJahrgang = QStringLiteral("02");
    // A 6 in German misses the school qualification, but the code is 1A, the same as for a single
    // 5 under the VBG rule.
    bkEsaFaecher(c, 6, 3, 3, 3, 3);
    c.AnforderungenJOAPruefen(erg);
    EXPECT_EQ(c.werte(QStringLiteral("EntlassArt=?")), QStringList{QStringLiteral("1A,9,3")});
    // One statement carries two flags, both "-", followed by the FS_ID.
    EXPECT_EQ(c.werte(QStringLiteral("BestandenBA=?")), QStringList{QStringLiteral("-,-,3")});
}

TEST(BkAnlageA, AnforderungenAV)
{
    // A single 5 or a single 6 is tolerated, but two 5s need a balancing subject. The science 3
    // balances mathematics when it has the same 2 hours, and no longer does so with 1 hour. In
    // that row history also has a 3 with 2 hours and does not help, so not every good subject can
    // balance. Three failing grades, or a 6 together with a 5, give "N".
    struct
    {
        const char *name;
        double d, m, ge, nw;
        int nwStd;
        const char *ergebnis, *meldung;
    } faelle[] = {
        {"nur Mathematik 5", 3, 5, 3, 3, 2, "A", "Keine Note schlechter als 4"},
        {"zwei 5, ausgeglichen", 5, 5, 3, 3, 2, "A",
         "Nicht ausreichende Leistung in Mathematik, Ausgleichsfach Fach CH "
         "(mit gleichem Stundenumfang)"},
        {"NW mit weniger Stunden gleicht nicht aus", 5, 5, 3, 3, 1, "N",
         "Erster Schulabschluss nicht erreicht:"},
        {"drei 5", 5, 5, 5, 3, 2, "N", "Erster Schulabschluss nicht erreicht:"},
        {"eine 6 wird geduldet", 6, 3, 3, 3, 2, "A", "Ergebnis:"},
        {"6 und 5", 6, 3, 5, 3, 2, "N", "5 in Fach GE"},
    };
    for (const auto &f : faelle) {
        BkRegelTester a;
        a.fach(QStringLiteral("D"), f.d);
        a.fach(QStringLiteral("M"), f.m);
        a.fach(QStringLiteral("GE"), f.ge);
        a.fach(QStringLiteral("CH"), f.nw, 1, f.nwStd, QStringLiteral("NW"));
        // English does not count in this rule. With this 6 included, the case with a lone 5 in
        // mathematics would hold a 6 and a 5 and could not pass.
        a.fach(QStringLiteral("E"), 6);
        QString erg;
        a.AnforderungenAVPruefen(erg);
        EXPECT_EQ(erg, QLatin1String(f.ergebnis)) << f.name;
        EXPECT_TRUE(a.hat(QString::fromUtf8(f.meldung))) << f.name;
        const bool ok = *f.ergebnis == 'A';
        EXPECT_EQ(a.werte(QStringLiteral("EntlassArt=?")).value(0),
                  ok ? QStringLiteral("1B,9,3") : QStringLiteral("0A,9,3"))
            << f.name;
    }
    BkRegelTester ohne;
    ohne.fach(QStringLiteral("D"), 2);
    QString erg;
    ohne.AnforderungenAVPruefen(erg);
    // A missing required subject is named in the messages, even when the one subject present has a
    // good grade.
    EXPECT_TRUE(ohne.hat(QStringLiteral("Mathematik fehlt")));
}

} // namespace

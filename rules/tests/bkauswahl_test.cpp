// The vocational rule set with subject tables built in code: the choice of the rule row by row
// (rules scripted), the removal of text grades, the key adaptation, the qualification hierarchy
// and the result writer with the statements it hands to the writer.

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include "rules/bkpruefungsalgorithmus.h"
#include "rules/tests/pruefungsalgorithmus_testsupport.h"

using namespace rules;

namespace {

// Every rule only records its name (with the current option key when one is set) and answers
// `antwort`.
class BkAuswahlSkript : public TBKPruefungsAlgorithmus
{
public:
    // These IDs come back in the expected statements further down: 7 is the section row, 3 the
    // pupil and 9 the year, as in "5A,9,3" for a leaving entry.
    BkAuswahlSkript() : TBKPruefungsAlgorithmus(nullptr)
    {
        setWriter(&writer);
        FA_ID = 7;
        FS_ID = 3;
        FJahrgang_ID = 9;
        FAnzahlAbschnitte = 1;
        fAbschnitt = 1;
        setSchulform(QStringLiteral("BK"));
    }

    // Appends the option key that is set at the moment of the call, which shows whether the
    // selection put the right key in place before it started the rule. VersetzungB under the key
    // APO-BK-15/B/V11 is logged as "VersetzungB@APO-BK-15/B/V11"; without a key, or with
    // mitSchluessel off, only the name is logged. Rules without a result parameter pass no
    // pointer, so the caller's result stays as it was.
    void rec(const char *name, QString *e = nullptr)
    {
        aufgerufen << QLatin1String(name) + (fTeilPruefOrdKrz.isEmpty() || !mitSchluessel
                                                 ? QString()
                                                 : QStringLiteral("@") + fTeilPruefOrdKrz);
        if (e)
            *e = antwort;
    }
    void VersetzungPruefen(QString &e) override { rec("VersetzungPruefen", &e); }
    bool NachpruefungsfaecherErmitteln() override
    {
        // The answer comes from npFaecher and not from antwort, so a case can combine a failed
        // promotion with or without subjects for a re-examination: "N" becomes "NP" in the B08 row
        // with np set and stays "N" in the B09 row.
        rec("Nachpruefung");
        return npFaecher;
    }
    void MittlererAbschlussPruefen(bool v) override
    {
        // The flag is part of the logged name, so a call with the wrong value fails the comparison
        // of the call list.
        rec(v ? "MittlererAbschluss(V)" : "MittlererAbschluss(N)");
    }
    void BerufsschulabschlussPruefen(QString &e) override { rec("Berufsschulabschluss", &e); }
    void AnforderungenVBGPruefen(QString &e) override { rec("VBG", &e); }
    void BeruflicheGrundbildungPruefen(QString &e) override { rec("BeruflicheGrundbildung", &e); }
    void AnforderungenJOAPruefen(QString &e) override { rec("JOA", &e); }
    void AnforderungenAVPruefen(QString &e) override { rec("AV", &e); }
    void VersetzungBPruefen(QString &e) override { rec("VersetzungB", &e); }
    void PruefungB01Ausfuehren(QString &e) override { rec("B01", &e); }
    void PruefungB02B07Ausfuehren() override { rec("B02B07"); }
    void PruefungB03Ausfuehren() override { rec("B03"); }
    void PruefungB08B10Ausfuehren(QString &e) override { rec("B08B10", &e); }
    void AbschlusspruefungACDAusfuehren(QString &e) override { rec("ACD", &e); }
    void FachschulpruefungAusfuehren(QString &e) override { rec("Fachschule", &e); }
    void PruefungDBABAusfuehren(QString &e) override { rec("DBAB", &e); }
    void FHRSchulischerTeilSchreiben() override { rec("FHRSchulisch"); }
    void ErzieherQualifikationPruefen(QString &e) override { rec("Erzieher", &e); }

    TAufzeichnenderPruefWriter writer;
    QStringList aufgerufen;
    QString antwort = QStringLiteral("V");
    bool npFaecher = false;
    bool mitSchluessel = true;
};

// One row of the selection table. The members up to endet are given in each row; those after it
// have defaults for the usual case, and since the rows are positional, a row that needs a late
// member has to spell out the ones before it.
struct BkAuswahlFall
{
    const char *name;
    const char *ordnung;
    TBKGliederung gl;
    const char *art;
    const char *modus;
    // What each scripted rule with a result parameter reports back. It can differ from ergebnis
    // where the selection itself changes the value, as with "N" turning into "VN".
    const char *antwort;
    const char *aufrufe; // "," joined
    // An empty text means that the result was left untouched, as it starts out empty. The value
    // "?" also makes the test expect the message that no algorithm exists.
    const char *ergebnis;
    // Expected state of FAbbruch after the call, which tells whether further option rows would
    // still be processed.
    bool endet;
    const char *schulform = "BK";
    bool np = false;
    const char *lsEntlassart = "";
    bool bap = true;
    // Option key in place before the call. The B03 row shows that "OPT" reaches the rule
    // unchanged, and the fhr-s row that the key can itself decide which rule runs.
    const char *optionKrz = "";
};

// Contains umlauts, so it has to be read with fromUtf8; QLatin1String, used for the plain ASCII
// columns, would garble it.
const char *const kKeinAlgorithmus =
    "Für die Prüfungsordnung des Schülers ist noch kein Algorithmus vorhanden";

// Row names start with the rule they aim at. Some rows exist for the contrast with a neighbour:
// APO-BK-11/A-FK/BSA is accepted while APO-BK-15/A-FK/BSA is not, so orders are compared as whole
// entries; lower-case orders find the same rule. APO-BK-11/B gets the key APO-BK-11/B/V11, whereas
// APO-BK-03/B keeps a key with 15. In the C07 row the script would answer "N", yet the result is
// "V" with no rule called, because the selection decides that case itself.
const BkAuswahlFall kBkAuswahlFaelle[] = {
    {"r1 Versetzung", "APO-BK-15/A-FK", glA01, "V", "?", "V", "VersetzungPruefen", "V", false},
    {"r1 nicht versetzt wird VN", "APO-BK-15/A-FK", glA03, "V", "?", "N", "VersetzungPruefen", "VN", false},
    {"r1 A01 Abschluss", "APO-BK-11/A-FK/BSA", glA01, "A", "?", "A", "Berufsschulabschluss", "A", true},
    {"r1 A04 jeder Modus", "APO-BK-03/A-FK", glA04, "A", "M", "A", "Berufsschulabschluss", "A", true},
    {"r1 A02 Modus A", "apo-bk-15/a-fk", glA02, "A", "A", "A", "ACD", "A", true},
    {"r1 A16 Modus A ohne BAP", "APO-BK-15/A-FK", glA16, "A", "A", "A", "", "", true, "BK", false, "", false},
    {"r1 A16 Modus Z", "APO-BK-15/A-FK", glA16, "A", "Z", "Z", "Berufsschulabschluss,ACD", "Z", true},
    {"r1 A02 Modus M", "APO-BK-15/A-FK", glA02, "A", "M", "A", "", "", true},
    {"r1 A02 Modus ?", "APO-BK-15/A-FK", glA02, "A", "?", "A", "", "", true},
    {"r1 andere Gliederung", "APO-BK-15/A-FK", glA05, "A", "A", "A", "", "", true},
    {"r2", "APO-BK-11/A-VBG", glA05, "V", "?", "A", "VBG", "A", true},
    {"r3", "apo-bk-03/a-bg", glA05, "A", "A", "A", "BeruflicheGrundbildung", "A", true},
    {"r4", "APO-BK-11/A-JOA", glA12, "V", "?", "N", "JOA", "N", true},
    {"r5", "APO-BK-15/A-AV", glA13, "V", "?", "A", "AV", "A", true},
    {"r6 B01 Versetzung APO-BK-11", "APO-BK-11/B", glB01, "V", "?", "V", "VersetzungB@APO-BK-11/B/V11", "V",
     false},
    {"r6 B02 Versetzung", "apo-bk-15/b", glB02, "V", "?", "V", "VersetzungB@APO-BK-15/B/V11", "V", false},
    {"r6 B08 NP", "APO-BK-15/B", glB08, "V", "?", "N",
     "VersetzungB@APO-BK-15/B08/V,Nachpruefung@APO-BK-15/B08/V", "NP", false, "BK", true},
    {"r6 B09 N ohne NP", "APO-BK-15/B", glB09, "V", "?", "N",
     "VersetzungB@APO-BK-15/B09/V,Nachpruefung@APO-BK-15/B09/V", "N", false},
    {"r6 B10", "APO-BK-03/B", glB10, "V", "?", "V", "VersetzungB@APO-BK-15/B10/V", "V", false},
    {"r6 B03 behaelt Schluessel", "APO-BK-15/B", glB03, "V", "?", "V", "VersetzungB@OPT", "V", false, "BK",
     false, "", true, "OPT"},
    {"r6 B01 Pruefung", "APO-BK-15/B", glB01, "A", "Z", "Z", "B01", "Z", true},
    {"r6 B02", "APO-BK-15/B", glB02, "A", "A", "", "B02B07", "", true},
    {"r6 B07", "APO-BK-15/B", glB07, "A", "A", "", "B02B07", "", true},
    {"r6 B03", "APO-BK-15/B", glB03, "A", "A", "", "B03", "", true},
    {"r6 B06", "APO-BK-15/B", glB06, "A", "A", "A", "BeruflicheGrundbildung", "A", true},
    {"r6 B08", "APO-BK-15/B", glB08, "A", "M", "A", "B08B10", "A", true},
    {"r6 B10", "APO-BK-15/B", glB10, "A", "A", "A", "B08B10", "A", true},
    {"r6 B04", "APO-BK-15/B", glB04, "A", "A", "A", "", "", true},
    {"r7 Versetzung", "APO-BK-11/C-BFS-BAB", glC01, "V", "?", "V", "VersetzungPruefen@APO-BK-11/C-BFS-BAB/V",
     "V", false},
    {"r7 Versetzung LS O", "APO-BK-15/C-BFS-BAB", glC01, "V", "?", "V",
     "VersetzungPruefen@APO-BK-15/C-BFS-BAB/V,MittlererAbschluss(V)@APO-BK-15/C-BFS-BAB/V", "V", false, "BK",
     false, "O"},
    {"r7 Abschluss", "APO-BK-15/C-BFS-BAB", glC02, "A", "A", "A", "ACD", "A", true},
    {"r7 andere Art", "APO-BK-15/C-BFS-BAB", glC02, "F", "A", "A", "", "", false},
    {"r8 Versetzung APO-BK-13", "APO-BK-13/C-BFS-BK", glC03, "V", "?", "N",
     "VersetzungPruefen@APO-BK-13/C-BFS-BK/V,Nachpruefung@APO-BK-13/C-BFS-BK/V", "N", true},
    {"r8 Abschluss", "APO-BK-15/C-BFS-BK", glC13, "A", "A", "A", "ACD", "A", true},
    {"r8 andere Art", "APO-BK-15/C-BFS-BK", glC13, "F", "A", "A", "", "", false},
    {"r9 C05", "APO-BK-15/C-FOS", glC05, "V", "?", "V", "VersetzungPruefen@APO-BK-15/C-FOS/VP_MSA", "V",
     true},
    {"r9 C05 LS O", "APO-BK-11/C-FOS", glC05, "V", "?", "V",
     "VersetzungPruefen@APO-BK-11/C-FOS/VP_MSA,MittlererAbschluss(V)@APO-BK-11/C-FOS/VP_MSA", "V", true, "BK",
     false, "O"},
    {"r9 C07", "APO-BK-15/C-FOS", glC07, "V", "?", "N", "", "V", true},
    {"r9 C06 Versetzung", "APO-BK-15/C-FOS", glC06, "V", "?", "V", "", "", true},
    {"r9 C06 Abschluss", "APO-BK-15/C-FOS", glC06, "A", "A", "A", "ACD", "A", true},
    {"r10 Versetzung", "APO-BK-15/D-BAB", glD01, "V", "?", "V",
     "VersetzungPruefen@APO-BK-15/D-BAB/V11,FHRSchulisch@APO-BK-15/D-BAB/V11", "V", true},
    {"r10 nicht versetzt", "APO-BK-11/D-BAB", glD02, "V", "?", "N",
     "VersetzungPruefen@APO-BK-11/D-BAB/V11,Nachpruefung@APO-BK-11/D-BAB/V11", "N", false},
    {"r10 Abschluss", "APO-BK-15/D-BAB", glD02, "A", "A", "A", "DBAB", "A", true},
    {"r10 FHR-S", "APO-BK-15/D-BAB", glD01, "V", "?", "V", "FHRSchulisch@apo-bk-15/d-bab/fhr-s", "", true,
     "BK", false, "", true, "apo-bk-15/d-bab/fhr-s"},
    {"r10 andere Art", "APO-BK-15/D-BAB", glD01, "X", "?", "V", "", "", false},
    {"r11 D03", "APO-BK-15/D-BAB", glD03, "V", "?", "A", "Erzieher", "A", true},
    {"r11 D04", "APO-BK-03/D-BAB", glD04, "A", "A", "N", "Erzieher", "N", true},
    {"D-BAB an D05 faellt durch", "APO-BK-15/D-BAB", glD05, "A", "A", "A", "", "?", false},
    {"r12 erreicht", "APO-BK-15/D-FOS13", glD05, "A", "A", "A", "ACD", "A", false},
    {"r12 nicht erreicht", "APO-BK-11/D-FOS13", glD06, "A", "A", "N", "ACD", "N", true},
    {"r13 Abschluss", "APO-BK-15/E-FS-Technik-2020", glC01, "A", "A", "A", "Fachschule", "A", true},
    {"r13 andere Art", "apo-bk-11/e", glE03, "V", "?", "A", "", "", false},
    {"r14 WB", "APO-BK-15/B", glB01, "V", "?", "V", "", "?", false, "WB"},
    {"r14 unbekannt", "APO-BK-15/X", glB01, "V", "?", "V", "", "?", false},
    {"r14 Liste ganz", "APO-BK-15/A-FK/BSA", glA01, "V", "?", "V", "", "?", false},
};

class BkAuswahlTest : public ::testing::TestWithParam<BkAuswahlFall>
{
};

// Sets up the complete input first, makes a single call and then compares four things: the rules
// called in order, the result, the abort flag and the message. Each row gets its own object, so
// nothing carries over from the row before.
TEST_P(BkAuswahlTest, WaehltDieRegel)
{
    const BkAuswahlFall &f = GetParam();
    BkAuswahlSkript a;
    a.setSchulform(QLatin1String(f.schulform));
    a.fPruefOrdnung = QLatin1String(f.ordnung);
    a.FBKGliederung = f.gl;
    a.FPruefungsArt = QLatin1String(f.art);
    a.setBK_Modus(QLatin1String(f.modus));
    a.antwort = QLatin1String(f.antwort);
    a.npFaecher = f.np;
    a.FLSEntlassart = QLatin1String(f.lsEntlassart);
    a.FBAP_Vorhanden = f.bap;
    // A real grade, so that a row with bap set gets past the check for the vocational examination
    // grade. With 999 here, "r1 A02 Modus A" would end without calling ACD, as the separate test
    // below shows.
    a.FPraktPrfNote = 3;
    a.fTeilPruefOrdKrz = QLatin1String(f.optionKrz);
    // Filled in for each row so that the check for an empty name after the call has something to
    // detect.
    a.fTeilPruefOrdLang = QStringLiteral("Option");
    QString erg;
    a.TeilPruefOrdAusfuehren(erg);
    EXPECT_EQ(a.aufgerufen.join(QLatin1Char(',')), QLatin1String(f.aufrufe));
    EXPECT_EQ(erg, QLatin1String(f.ergebnis));
    EXPECT_EQ(a.FAbbruch, f.endet);
    // The option key and name are cleared after every call.
    EXPECT_TRUE(a.fTeilPruefOrdKrz.isEmpty());
    EXPECT_TRUE(a.fTeilPruefOrdLang.isEmpty());
    // Compares two truth values, so the message has to appear in the "?" rows and has to be absent
    // in all others.
    EXPECT_EQ(a.slMsg.contains(QString::fromUtf8(kKeinAlgorithmus)),
              QLatin1String(f.ergebnis) == QLatin1String("?"));
}

INSTANTIATE_TEST_SUITE_P(Zeilen, BkAuswahlTest, ::testing::ValuesIn(kBkAuswahlFaelle),
                         [](const ::testing::TestParamInfo<BkAuswahlFall> &i) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, and they must be unique. Other characters become
                             // underscores and the row index is appended: "r2" is row 10 and gives
                             // "r2_10". The index shifts when a row is inserted earlier, which
                             // matters for test filters.
                             std::string s = i.param.name;
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             // isalnum above needs the cast to unsigned char, since a negative
                             // char would be undefined behaviour; the index then separates rows
                             // whose names become equal through the replacement.
                             return s + "_" + std::to_string(i.index);
                         });

TEST(BkAuswahl, OhneBAPMeldetFehlendeBerufsabschlussnote)
{
    BkAuswahlSkript a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-15/A-FK");
    a.FBKGliederung = glA02;
    a.FPruefungsArt = QStringLiteral("A");
    a.setBK_Modus(QStringLiteral("A"));
    a.FBAP_Vorhanden = true;
    // The examination is marked as present, so the missing grade alone has to stop the rule and
    // trigger the message.
    a.FPraktPrfNote = 999;
    QString erg;
    a.TeilPruefOrdAusfuehren(erg);
    EXPECT_TRUE(a.aufgerufen.isEmpty());
    EXPECT_TRUE(
        a.slMsg.contains(QStringLiteral("Keine Berufsabschlussprüfung oder keine Berufsabschlussnote")));
}

TEST(BkAuswahl, C07SchreibtVersetzungUndSchluessel)
{
    BkAuswahlSkript a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/C-FOS");
    a.FBKGliederung = glC07;
    a.FPruefungsArt = QStringLiteral("V");
    a.FBildungsGang = QStringLiteral("A");
    QString erg;
    a.TeilPruefOrdAusfuehren(erg);
    // Has to be an ASSERT, because front() on an empty list is undefined. If the statement had no
    // parameters, value(0) would give an invalid QVariant and the comparison would simply fail.
    ASSERT_FALSE(a.writer.Anweisungen.empty());
    EXPECT_EQ(a.writer.Anweisungen.front().params.value(0).toString(), QStringLiteral("V"));
}

// Plays the part of a caller that works through two option rows. Promotion under this order leaves
// FAbbruch false, so the loop does not stop after the first round and the rule is called twice.
TEST(BkAuswahl, ZweiOptionszeilenR7VersetzenZweimal)
{
    BkAuswahlSkript a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-15/C-BFS-BAB");
    a.FBKGliederung = glC01;
    // Without this the log would hold "VersetzungPruefen@APO-BK-15/C-BFS-BAB/V" instead of the
    // bare name.
    a.mitSchluessel = false;
    for (int i = 0; i < 2 && !a.FAbbruch; ++i) {
        // Set anew in each round so that the second call starts from the same kind of examination
        // whatever the first one left behind.
        a.FPruefungsArt = QStringLiteral("V");
        QString erg;
        a.TeilPruefOrdAusfuehren(erg);
    }
    EXPECT_EQ(a.aufgerufen,
              QStringList({QStringLiteral("VersetzungPruefen"), QStringLiteral("VersetzungPruefen")}));
}

TEST(BkAuswahl, TextnotenWerdenEntfernt)
{
    BkAuswahlSkript a;
    a.fPruefOrdnung = QStringLiteral("APO-BK-15/X");
    // Of the six rows, AT, E1, E2 and E3 are text grades and have to go; "3" and "4" remain, hence
    // the count of 2. The rows are put into both tables because the removal has to reach both. No
    // rule needs to fit for this: the removal is part of the call itself.
    for (const char *krz : {"3", "AT", "E1", "E2", "E3", "4"}) {
        TFachZeile z;
        z.ID = ++a.fMaxID;
        z.NoteKrz = QLatin1String(krz);
        a.fC0.Anhaengen(z);
        a.fCS.Anhaengen(z);
    }
    QString erg;
    a.TeilPruefOrdAusfuehren(erg);
    EXPECT_EQ(a.fC0.Anzahl(), 2);
    EXPECT_EQ(a.fCS.Anzahl(), 2);
}

// --- keys, hierarchy, result writer -----------------------------------------------------------------

TEST(BkSchluessel, AnpassenNachOrdnung)
{
    // The prefix of the order decides, regardless of case: with 11 or 13 the number in the key is
    // exchanged, with 15 or 03 the key stays as it is. So apo-bk-13/C-BFS-BK turns
    // APO-BK-15/C-BFS-BK/V into APO-BK-13/C-BFS-BK/V. A key without "15" is returned unchanged.
    struct
    {
        const char *ordnung, *schluessel, *erwartet;
    } faelle[] = {
        {"APO-BK-11/B", "APO-BK-15/B/V11", "APO-BK-11/B/V11"},
        {"apo-bk-13/C-BFS-BK", "APO-BK-15/C-BFS-BK/V", "APO-BK-13/C-BFS-BK/V"},
        {"APO-BK-15/B", "APO-BK-15/B/V11", "APO-BK-15/B/V11"},
        {"APO-BK-03/B", "APO-BK-15/B/V11", "APO-BK-15/B/V11"},
        // Only the first "15" is replaced.
        {"APO-BK-11/X", "APO-BK-15/X15", "APO-BK-11/X15"},
        {"APO-BK-11/X", "OHNE", "OHNE"},
    };
    for (const auto &f : faelle) {
        BkAuswahlSkript a;
        a.fPruefOrdnung = QLatin1String(f.ordnung);
        EXPECT_EQ(a.SchluesselAnpassen(QLatin1String(f.schluessel)), QLatin1String(f.erwartet)) << f.ordnung;
    }
}

// Reads the sample hierarchy line by line from the source tree; the path is joined at compile time
// from the macro and the literal. The check is an EXPECT because GoogleTest's ASSERT macros return
// without a value and cannot be used in a function that returns a list.
QStringList bkBeispielHierarchie()
{
    QFile file(QStringLiteral(TESSIL_SOURCE_DIR "/rules/tests/daten/BKAbschlussHierarchie.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList l;
    QTextStream in(&file);
    while (!in.atEnd())
        l << in.readLine();
    return l;
}

// Asks whether the letter passed in ranks above the one in FLSEntlassart. Without a hierarchy the
// later letter is higher: D beats B, F does not beat G, and equal letters are not higher. With the
// hierarchy loaded, D no longer beats A although it comes later in the alphabet, and lower-case
// letters are accepted on either side.
TEST(BkSchluessel, AbschlussHoeher)
{
    struct
    {
        bool datei;
        const char *buchstabe, *ls;
        bool hoeher;
    } faelle[] = {
        {false, "F", "G", false}, {false, "D", "B", true}, {false, "D", "D", false},
        {true, "D", "c", true},   {true, "d", "B", true},  {true, "D", "A", false}, // the line decides alone
        {true, "F", "A", true},                                                     // no line: text order
    };
    for (const auto &f : faelle) {
        BkAuswahlSkript a;
        // Cases without the file keep the hierarchy empty, which is what selects the plain text
        // order.
        if (f.datei)
            a.FAbschlussHierarchie = bkBeispielHierarchie();
        a.FLSEntlassart = QLatin1String(f.ls);
        EXPECT_EQ(a.AbschlussHoeher(QLatin1String(f.buchstabe)), f.hoeher) << f.buchstabe << " " << f.ls;
    }
}

// The statements of one writer call as "sql | values".
QStringList bkAnweisungen(const TAufzeichnenderPruefWriter &w)
{
    QStringList l;
    for (const auto &a : w.Anweisungen) {
        QStringList p;
        // NULL is spelled out because a null QVariant and an empty text would otherwise both
        // appear as nothing. The values are joined by a comma without a space, and the expected
        // strings below rely on that.
        for (const QVariant &v : a.params)
            p << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        l << a.sql + QStringLiteral(" | ") + p.join(QLatin1Char(','));
    }
    return l;
}

// Constants that end in "| " are completed by the case with its values, for example kEntl +
// "5A,9,3". Those that end in "| 7" are complete already, as the section ID is their only
// parameter.
const QString kEntl = QStringLiteral("UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | ");
const QString kArt1 = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschlussart=1 WHERE ID=? | 7");
const QString kBest = QStringLiteral("UPDATE SchuelerBKAbschluss SET Bestanden=? WHERE Schueler_ID=? | ");
const QString kAbs = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss=? WHERE ID=? | ");
const QString kAbsNull =
    QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss=NULL WHERE ID=? | 7");
const QString kAbsB = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss_B=? WHERE ID=? | ");
const QString kAbsBNull =
    QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss_B=NULL WHERE ID=? | 7");
const QString kBestBA = QStringLiteral("UPDATE SchuelerBKAbschluss SET BestandenBA=? WHERE Schueler_ID=? | ");

// One call of BKAbschlussSchreiben with the full list of statements it has to produce.
struct BkSchreibFall
{
    const char *name;
    bool datei;
    const char *ls;
    // State of the general and of the vocational qualification. In the cases below, 0 writes "+"
    // and 1 writes "-" to the matching pass column, while 2 leaves that column alone. If both are
    // 1, a single combined statement clears both qualifications.
    int allg, beruf;
    // The leaving code is a digit plus the letter that is compared with ls. If that letter is not
    // higher, ersatz is written when given; otherwise the writer picks its own code, as the cases
    // show: "5F" against "G" becomes "5A" and "7D" becomes "0A".
    const char *ersatz, *meldung, *entlassart;
    QStringList anweisungen;
    const char *nachricht; // expected message, "" for none
};

TEST(BkSchreiben, Tabelle)
{
    // Taking "4D ueber B" as an example: D is higher than B, so 4D is written unchanged and
    // Abschluss receives KA; both states are 0, so Abschlussart becomes 1 and both pass columns
    // get "+". Against "G" the statement for Abschluss would be missing, because a lower general
    // qualification does not replace a higher one. An empty entlassart drops the leaving statement
    // altogether.
    const BkSchreibFall faelle[] = {
        {"5F ueber G nicht hoeher",
         false,
         "G",
         0,
         0,
         "",
         "Erreicht",
         "5F",
         {kEntl + "5A,9,3", kArt1, kBest + "+,3", kAbsB + "KB,7", kBestBA + "+,3"},
         "Erreicht, höherer allgemein-bildender Abschluss vorhanden"},
        {"5F mit Ersatzcode",
         false,
         "G",
         0,
         0,
         "0A",
         "",
         "5F",
         {kEntl + "0A,9,3", kArt1, kBest + "+,3", kAbsB + "KB,7", kBestBA + "+,3"},
         ""},
        {"4D ueber B",
         false,
         "B",
         0,
         0,
         "",
         "Erreicht",
         "4D",
         {kEntl + "4D,9,3", kArt1, kBest + "+,3", kAbs + "KA,7", kAbsB + "KB,7", kBestBA + "+,3"},
         "Erreicht"},
        {"7D nicht hoeher wird 0A",
         false,
         "G",
         0,
         0,
         "",
         "",
         "7D",
         {kEntl + "0A,9,3", kArt1, kBest + "+,3", kAbsB + "KB,7", kBestBA + "+,3"},
         ""},
        {"ohne LS immer hoeher",
         false,
         "",
         1,
         0,
         "",
         "",
         "1A",
         {kEntl + "1A,9,3", kArt1, kBest + "-,3", kAbsNull, kAbsB + "KB,7", kBestBA + "+,3"},
         ""},
        {"Datei: D ueber c",
         true,
         "c",
         0,
         1,
         "",
         "",
         "3D",
         {kEntl + "3D,9,3", kArt1, kBest + "+,3", kAbs + "KA,7", kAbsBNull, kBestBA + "-,3"},
         ""},
        {"Datei: D nicht ueber A",
         true,
         "A",
         0,
         2,
         "",
         "",
         "3D",
         {kEntl + "3A,9,3", kArt1, kBest + "+,3"},
         ""},
        {"beides verfehlt",
         false,
         "",
         1,
         1,
         "",
         "Nichts",
         "0A",
         {kEntl + "0A,9,3",
          QStringLiteral(
              "UPDATE SchuelerLernabschnittsdaten SET Abschlussart=2, Abschluss=NULL, Abschluss_B=NULL "
              "WHERE ID=? | 7"),
          QStringLiteral(
              "UPDATE SchuelerBKAbschluss SET Bestanden=?, BestandenBA=? WHERE Schueler_ID=? | -,-,3")},
         "Nichts"},
        {"Allg 2 und Beruf 2", false, "B", 2, 2, "", "", "4D", {kEntl + "4D,9,3", kAbs + "KA,7"}, ""},
        {"Allg 2 nicht hoeher", false, "G", 2, 2, "", "", "4D", {kEntl + "0A,9,3"}, ""},
        {"ohne Entlassart",
         false,
         "G",
         2,
         0,
         "",
         "",
         "",
         {kArt1, kAbs + "KA,7", kAbsB + "KB,7", kBestBA + "+,3"},
         ""},
    };
    for (const auto &f : faelle) {
        BkAuswahlSkript a;
        if (f.datei)
            a.FAbschlussHierarchie = bkBeispielHierarchie();
        a.FLSEntlassart = QLatin1String(f.ls);
        // The vocational key KB comes before the general key KA in the argument list, the reverse
        // of allg and beruf. Two distinct values make a mix-up visible in the statements.
        a.BKAbschlussSchreiben(f.allg, f.beruf, QLatin1String(f.ersatz), QLatin1String(f.meldung),
                               QLatin1String(f.entlassart), QStringLiteral("KB"), QStringLiteral("KA"));
        // Compares the complete list, so an additional statement or a changed order fails as well.
        EXPECT_EQ(bkAnweisungen(a.writer), f.anweisungen) << f.name;
        // With an empty nachricht the messages are not looked at.
        if (*f.nachricht) {
            EXPECT_TRUE(a.slMsg.contains(QString::fromUtf8(f.nachricht))) << f.name;
        }
    }
}

// A null QString is passed as the vocational key, and the parameter must still arrive as empty
// text and not as SQL NULL. Checking isNull() is essential, because toString() gives an empty
// string in both situations.
TEST(BkSchreiben, LeererBerufsschluesselIstLeererText)
{
    BkAuswahlSkript a;
    a.BKAbschlussSchreiben(2, 0, QString(), QString(), QString(), QString(), QString());
    // Guards the access to the second statement below, which would be out of range if fewer were
    // recorded.
    ASSERT_EQ(a.writer.Anweisungen.size(), 3u);
    const QVariant v = a.writer.Anweisungen.at(1).params.at(0);
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(v.toString(), QString());
}

TEST(BkSchreiben, ZuruecksetzenOhneZertifikatAusserhalbC03)
{
    BkAuswahlSkript a;
    a.FBKGliederung = glC01;
    a.BKErgebnisseZuruecksetzen(3);
    EXPECT_EQ(a.writer.Anweisungen.size(), 2u);
    a.FBKGliederung = glC03;
    a.BKErgebnisseZuruecksetzen(3);
    // The writer keeps the two statements of the first call, so the total of 5 means three from
    // the second one. The extra statement for glC03 is the certificate column, and it comes last.
    ASSERT_EQ(a.writer.Anweisungen.size(), 5u);
    // Without a database no section carries the certificate key.
    EXPECT_EQ(bkAnweisungen(a.writer).last(),
              QStringLiteral("UPDATE SchuelerBKAbschluss SET ZertifikatBK=? WHERE Schueler_ID=? | -,3"));
}

TEST(BkSchreiben, IstFachschuleUndOrdnungen)
{
    BkAuswahlSkript a;
    // The same object is used for all values, so the answer has to follow the current
    // FBKGliederung on each call. The second loop covers values from other annexes as well as the
    // unknown one.
    for (TBKGliederung g : {glE01, glE07, glE13}) {
        a.FBKGliederung = g;
        EXPECT_TRUE(a.IstFachschule());
    }
    for (TBKGliederung g : {glD06, glC13, glUnbekannt}) {
        a.FBKGliederung = g;
        EXPECT_FALSE(a.IstFachschule());
    }
    // The lower-case order shows that the prefix test ignores case.
    a.fPruefOrdnung = QStringLiteral("apo-bk-11/B");
    EXPECT_TRUE(a.IstAPOBK11());
    EXPECT_FALSE(a.IstAPOBK13());
}

// The factory has to deliver the vocational class for each of the three school forms. They differ
// in BK_Aktiv, which is false for WB; this fits the "r14 WB" row, where an otherwise known order
// finds no algorithm.
TEST(BkFabrik, MachtDieBerufskollegRegeln)
{
    ASSERT_TRUE(BKRegelnRegistriert());
    for (const char *sf : {"BK", "SB", "WB"}) {
        auto a = PruefungsAlgorithmusNeu(QLatin1String(sf), QString(), nullptr);
        ASSERT_TRUE(a) << sf;
        // The cast checks the object that was really created, as the factory's return type alone
        // does not reveal the derived class.
        EXPECT_NE(dynamic_cast<TBKPruefungsAlgorithmus *>(a.get()), nullptr) << sf;
        EXPECT_EQ(a->BK_Aktiv(), QLatin1String(sf) != QLatin1String("WB")) << sf;
    }
}

} // namespace

// The rules of annex B on subject tables built in code: promotion, admission, oral examinations,
// the final results at B01 and B08 to B10, the general-education qualification and the key
// table of B02 and B07.

#include <gtest/gtest.h>

#include "rules/tests/bkanlagetestsupport.h"

using namespace rules;
using bkanlagetest::BkAnlageAlgorithmus;
using bkanlagetest::BkFach;

namespace {

// The mark that flags a subject row as written. schriftlich() sets it, while fach() leaves the
// field at its default, so the number of marked rows is what the checks on written subjects get to
// see.
const QString kPlus = QStringLiteral("+");

// Builds the row of a subject with a written examination: note is the previous grade, schr the
// examination grade, abschl the final grade, which stays empty for tests that stop before final
// grades matter. Grades are passed as text, since "" and "999" are inputs of their own besides the
// digits. The text goes through QLatin1String, so arguments have to stay within Latin-1.
BkFach schriftlich(const char *fach, const char *note, const char *schr, const char *abschl = "")
{
    BkFach f{QLatin1String(fach), QLatin1String(note)};
    f.schriftlich = kPlus;
    f.schr = QLatin1String(schr);
    f.abschl = QLatin1String(abschl);
    return f;
}

// Builds a row without a written examination. The third argument is the final grade here, whereas
// schriftlich() takes the written grade in that place. To give just a course type, pass "" for the
// final grade, as in fach("M", "3", "", "E"); without it the "E" would land in abschl.
BkFach fach(const char *fach, const char *note, const char *abschl = "", const char *kursart = "")
{
    BkFach f{QLatin1String(fach), QLatin1String(note)};
    f.abschl = QLatin1String(abschl);
    f.kursart = QLatin1String(kursart);
    return f;
}

// One promotion case. praxis is copied to FFachPraktAnteilAusr, ergebnis is the letter expected in
// the out parameter, and abgangsart is what FAbgangsart must hold after the call, where "-" is the
// value preset by the test.
struct VersetzungFall
{
    const char *name;
    std::vector<BkFach> faecher;
    bool praxis;
    const char *ergebnis;
    const char *meldung;
    const char *abgangsart;
};

// The section is glB01 throughout, so the outcome depends on grades and practical part alone.
// Grades 5, 3, 3, 2 average 13 / 4 = 3.25: the pupil is still promoted, but FAbgangsart becomes
// "5A". Grades 3, 3, 3 average exactly 3 and leave it at "-".
TEST(BkAnlageB, VersetzungBPruefen)
{
    // A message does not by itself mean refusal: with English missing, the message is expected
    // together with "V". That is why the result letter and the message are separate columns and
    // are both checked.
    const VersetzungFall faelle[] = {
        {"practical part",
         {fach("D", "2"), fach("M", "2"), fach("E", "2")},
         false,
         "N",
         "Fachpraktischer Anteil nicht ausreichend",
         "-"},
        {"grade 6", {fach("D", "2"), fach("M", "6"), fach("E", "2")}, true, "N", "6 in Mathematik", "-"},
        {"two grades 5", {fach("D", "5"), fach("M", "5"), fach("E", "2")}, true, "N", "5 in Mathematik", "-"},
        {"one grade 5, average above 3",
         {fach("D", "5"), fach("M", "3"), fach("E", "3"), fach("PK", "2")},
         true,
         "V",
         "Versetzt!",
         "5A"},
        {"average 3", {fach("D", "3"), fach("M", "3"), fach("E", "3")}, true, "V", "Versetzt!", "-"},
        {"English missing",
         {fach("D", "3"), fach("M", "3")},
         true,
         "V",
         "Deutsch, Mathematik oder Englisch fehlt",
         "-"},
    };
    for (const VersetzungFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB01;
        a.FFachPraktAnteilAusr = f.praxis;
        // Preset to a visible mark, so that a code set by the call can be told from a field left
        // alone. The cases without a new code expect this same "-" back.
        a.FAbgangsart = QStringLiteral("-");
        a.faecher(f.faecher);
        QString e;
        a.VersetzungBPruefen(e);
        EXPECT_EQ(e, QLatin1String(f.ergebnis));
        // The message text is checked besides the letter, because several cases end in "N" for
        // different reasons. If the expectation fails, the joined list shows what was reported
        // instead.
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << a.slMsg.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(a.FAbgangsart, QLatin1String(f.abgangsart));
    }
}

// Previous grade and written grade of German, the one subject that varies, and whether these two
// must lead to an oral examination.
struct MuendlichFall
{
    const char *vornote, *pruefung;
    bool muendlich;
};

// The pairs 5/4 and 4/5 have the same mean of 4.5 and the same distance of one grade, yet 5/4
// leads to an oral examination and 4/5 does not. The rule therefore depends on which grade is the
// previous one, and the two must not be swapped when cases are added.
TEST(BkAnlageB, MuendlichePruefungAnB01)
{
    const MuendlichFall faelle[] = {{"3", "5", true}, {"5", "4", true}, {"4", "5", false}, {"2", "2", false}};
    for (const MuendlichFall &f : faelle) {
        SCOPED_TRACE(std::string(f.vornote) + "/" + f.pruefung);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB01;
        // Mathematics stays at 2/2, which needs no oral examination, as the German 2/2 case shows.
        // It is still required as the second written subject: with a single one the method stops
        // with a wrong-count message.
        a.faecher({schriftlich("D", f.vornote, f.pruefung), schriftlich("M", "2", "2"), fach("E", "3")});
        // True means that the decision could be made, not that an oral examination is due. All
        // four cases return true; incomplete input returns false, as
        // MuendlichePruefungUnvollstaendig checks.
        EXPECT_TRUE(a.BKMuendlichePruefungenFestlegen());
        // Expected statements are written as SQL text, a bar, and then the bound values in the
        // order of the question marks: "+" for MdlPruefung, 3 for the pupil, and the subject's id,
        // looked up by its short name.
        const QString stmt = QStringLiteral("SET MdlPruefung=? WHERE Schueler_ID=? AND Fach_ID=? | +, 3, %1")
                                 .arg(a.fachId(QStringLiteral("D")));
        // Comparing with the flag checks both directions: the statement must be there if an oral
        // examination is due and must be missing if it is not.
        EXPECT_EQ(a.schreibt(stmt), f.muendlich) << a.anweisungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(a.meldet(QStringLiteral("Keine mündlichen Prüfungen notwendig")), !f.muendlich);
        if (f.muendlich) {
            EXPECT_TRUE(a.meldet(QStringLiteral("Deutsch: Vornote=%1, Prüfungsnote=%2")
                                     .arg(QLatin1String(f.vornote), QLatin1String(f.pruefung))));
            EXPECT_TRUE(a.meldet(QStringLiteral("Mündliche Prüfung zulässig")));
        }
    }
}

// German at 3/5 would lead to an oral examination on its own, as the table above shows. Here three
// grades 5 and one 6 in the unwritten subjects rule it out, so the refusal is written at once,
// with "-" for Bestanden and "J" for Zeugnis. The method still returns true, since a decision was
// reached.
TEST(BkAnlageB, MuendlichePruefungMitZuVielenDefizitenNichtZulaessig)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB01;
    a.faecher({schriftlich("D", "3", "5"), schriftlich("M", "2", "2"), fach("E", "5"), fach("PK", "5"),
               fach("WI", "5"), fach("BW", "6")});
    EXPECT_TRUE(a.BKMuendlichePruefungenFestlegen());
    EXPECT_TRUE(a.meldet(QStringLiteral("Keine mündliche Prüfung zulässig")));
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Bestanden=?, Zeugnis=? WHERE Schueler_ID=? | -, J, 3")));
}

// Two inputs that stop the method with false. In the first, a written grade of 999 is reported as
// incomplete, and no statement at all may have been recorded by then, so the check has to come
// before the first write.
TEST(BkAnlageB, MuendlichePruefungUnvollstaendig)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB01;
    a.faecher({schriftlich("D", "3", "999"), schriftlich("M", "2", "2"), fach("E", "3")});
    EXPECT_FALSE(a.BKMuendlichePruefungenFestlegen());
    EXPECT_TRUE(a.meldet(QStringLiteral("Schriftliche Noten unvollständig")));
    EXPECT_TRUE(a.writer.Anweisungen.empty());

    // German is the single written row here, because mathematics is built with fach(). Its grades
    // are complete, so the count is what stops the method.
    BkAnlageAlgorithmus b;
    b.faecher({schriftlich("D", "3", "3"), fach("M", "2"), fach("E", "3")});
    EXPECT_FALSE(b.BKMuendlichePruefungenFestlegen());
    EXPECT_TRUE(b.meldet(QStringLiteral("Falsche Anzahl schriftlicher Fächer")));
}

// One final result at B01. lsEntlassart is the entry qualification copied to FLSEntlassart,
// ordnung the regulation that prefixes the keys. bestanden serves twice: as the expected return
// value and as the condition for the vocational key in Abschluss_B.
struct B01Fall
{
    const char *name;
    const char *ordnung;
    std::vector<BkFach> faecher;
    const char *lsEntlassart;
    bool bestanden;
    const char *meldung;
    const char *entlassart; // the leaving code written, "" none
    const char *abschluss;  // general key written, "" none
};

// Checks the vocational result and the general qualification side by side, because they are
// decided separately. The second case fails the examination but still expects the general code
// "5F" with its key, while the entry "G" case passes and expects no new general key.
TEST(BkAnlageB, BerufsabschlussB01Berechnen)
{
    // The first two cases share the final 5 in PK and differ in the other grades: with 3s a
    // compensating subject is found, with 4s none is. The entry qualification then steers the
    // general part: with "F", a plain MSA brings no new key and the code is "5A", with "D" the
    // same level gives "5F" and a key.
    const B01Fall faelle[] = {
        {"one 5 compensated by a previous 3",
         "APO-BK-15/B",
         {schriftlich("D", "3", "3"), schriftlich("M", "3", "3"), fach("E", "3", "3"), fach("PK", "5", "5")},
         "F",
         true,
         "Ergebnis: Berufsabschlussprüfung bestanden!",
         "5A", // MSA is not higher than the entry F
         ""},
        {"one 5, previous grades all 4 or worse",
         "APO-BK-15/B",
         {schriftlich("D", "4", "4"), schriftlich("M", "4", "4"), fach("E", "4", "4"), fach("PK", "5", "5")},
         "D",
         false,
         "Kein Ausgleichsfach gefunden",
         "5F",
         "APO-BK-15/B/MSA7 "},
        {"two final grades 5",
         "APO-BK-15/B",
         {schriftlich("D", "2", "2"), schriftlich("M", "2", "2"), fach("E", "5", "5"), fach("PK", "5", "5")},
         "",
         false,
         "Kein Abschluss: ",
         "",
         ""},
        {"Q note with entry F, adapted key",
         "APO-BK-11/B",
         {schriftlich("D", "2", "2"), schriftlich("M", "2", "2"), fach("E", "2", "2"), fach("PK", "3", "3")},
         "F",
         true,
         "Erreichte Qualifikation: MSA-Q",
         "5G",
         "APO-BK-11/B/MSAQ"},
        {"entry D always MSA",
         "APO-BK-15/B",
         {schriftlich("D", "2", "2"), schriftlich("M", "2", "2"), fach("E", "2", "2"), fach("PK", "3", "3")},
         "D",
         true,
         "Eingangsqualifikation: EESA",
         "5F",
         "APO-BK-15/B/MSA7 "},
        {"entry G already higher",
         "APO-BK-15/B",
         {schriftlich("D", "2", "2"), schriftlich("M", "2", "2"), fach("E", "2", "2")},
         "G",
         true,
         "Mittlerer Schulabschluss mit Berechtigung zum Besuch der gym.Oberstufe schon vorhanden",
         "5A",
         ""},
        {"no entry qualification",
         "APO-BK-15/B",
         {schriftlich("D", "2", "2"), schriftlich("M", "2", "2"), fach("E", "2", "2")},
         "",
         true,
         "Keine Eingangsqualifikation gefunden",
         "",
         ""},
    };
    for (const B01Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB01;
        a.fPruefOrdnung = QLatin1String(f.ordnung);
        a.FLSEntlassart = QLatin1String(f.lsEntlassart);
        a.faecher(f.faecher);
        // The regulation, the entry qualification and the rows all have to be in place before this
        // call, since the checks below read what it reported and recorded.
        EXPECT_EQ(a.BerufsabschlussB01Berechnen(), f.bestanden);
        // Messages and statements are joined into one text, so a failing expectation shows both
        // what was reported and what was written.
        const QString alle =
            a.slMsg.join(QLatin1Char('|')) + QStringLiteral("\n") + a.anweisungen().join(QLatin1Char('\n'));
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alle.toStdString();
        // The first character of the expected code is zero for an empty string, so one comparison
        // handles both kinds of case. The bound values after the code are 9 for Entlassjahrgang_ID
        // and 3 for the pupil's row.
        EXPECT_EQ(a.schreibt(QStringLiteral("SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | %1, 9, 3")
                                 .arg(QLatin1String(f.entlassart))),
                  *f.entlassart != 0)
            << alle.toStdString();
        // The key is compared character by character, including the blank at the end of "MSA7 ",
        // so the text searched for reads "MSA7 , 7". Trimming the blank in the table would make
        // these cases fail.
        EXPECT_EQ(
            a.schreibt(QStringLiteral("SET Abschluss=? WHERE ID=? | %1, 7").arg(QLatin1String(f.abschluss))),
            *f.abschluss != 0)
            << alle.toStdString();
        // The expected key is passed through the object's own SchluesselAnpassen(), so that it
        // follows the regulation of the case. This line therefore checks when the key is written;
        // how a key is adapted is pinned by the literal "APO-BK-11/B/MSAQ" in the table.
        EXPECT_EQ(a.schreibt(QStringLiteral("SET Abschluss_B=? WHERE ID=? | %1")
                                 .arg(a.SchluesselAnpassen(QStringLiteral("APO-BK-15/B/BAB")))),
                  f.bestanden);
    }
}

// Written and oral grades are tested one at a time. In the second round the written grade is a
// valid 3, so the method gets past the first check and must stop at the oral grade of 999. Both
// rounds must end before any statement is recorded.
TEST(BkAnlageB, B01UnvollstaendigeNotenSchreibenNichts)
{
    for (const auto &[schr, mdl, meldung] : {std::tuple{"999", "", "Schriftliche Noten unvollständig"},
                                             std::tuple{"3", "999", "Mündliche Noten unvollständig"}}) {
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB01;
        BkFach d = schriftlich("D", "3", schr);
        // schriftlich() has no parameter for the oral grade, so it is set on the copy. An empty
        // oral grade is not an error: the rows of the B01 table above leave it unset and are still
        // computed.
        d.mdl = QLatin1String(mdl);
        a.faecher({d, schriftlich("M", "3", "3"), fach("E", "3")});
        EXPECT_FALSE(a.BerufsabschlussB01Berechnen());
        EXPECT_TRUE(a.meldet(QString::fromUtf8(meldung)));
        EXPECT_TRUE(a.writer.Anweisungen.empty());
    }
}

// Three objects, one for each way through the method: a mode that only yields the hint about the
// final examination, an admission stopped by a missing subject, and an admission that is granted.
// The variable e is passed on from one to the next, so each expected letter differs from the one
// before it.
TEST(BkAnlageB, PruefungB01ModusUndFaecher)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB01;
    a.setBK_Modus(QStringLiteral("?"));
    a.faecher({fach("D", "3"), fach("M", "3"), fach("E", "3")});
    QString e = QStringLiteral("?");
    a.PruefungB01Ausfuehren(e);
    EXPECT_TRUE(a.meldet(TBKPruefungsAlgorithmus::HinweisAbschlusspruefung));

    BkAnlageAlgorithmus b;
    b.FBKGliederung = glB01;
    b.setBK_Modus(QStringLiteral("Z"));
    b.faecher({fach("D", "3"), fach("E", "3")});
    b.PruefungB01Ausfuehren(e);
    EXPECT_EQ(e, QStringLiteral("N"));
    EXPECT_TRUE(b.meldet(QStringLiteral("Mathematik fehlt")));

    BkAnlageAlgorithmus c;
    c.FBKGliederung = glB01;
    c.setBK_Modus(QStringLiteral("Z"));
    // A single 5 in mathematics does not block the admission at B01, so this run gets through to
    // the admission statement.
    c.faecher({fach("D", "3"), fach("M", "5"), fach("E", "3")});
    c.PruefungB01Ausfuehren(e);
    EXPECT_EQ(e, QStringLiteral("Z"));
    EXPECT_TRUE(c.meldet(QStringLiteral("Zur Prüfung zugelassen")));
    EXPECT_TRUE(c.schreibt(QStringLiteral("SET Zulassung=?, Zeugnis=? WHERE Schueler_ID=? | +, ?, 3")));
    // Comparing the whole list demands exactly one reset; a second one, or one of another kind,
    // would fail here.
    EXPECT_EQ(c.resets, QStringList{QStringLiteral("Ergebnisse")});
}

// One admission case. praxis goes to FFachPraktAnteilAusr as in the promotion cases; zugelassen is
// the expected return value and also decides whether the statements of a refusal must be present.
struct ZulassungFall
{
    const char *name;
    TBKGliederung gl;
    std::vector<BkFach> faecher;
    bool praxis;
    bool zugelassen;
    const char *meldung;
};

TEST(BkAnlageB, BKZulassungPruefen)
{
    // The same grades can end differently by section. Grades 4, 5, 4 are refused at B08, where
    // nothing better than 4 stands against the 5, but admitted at B02. With 2, 5, 4 B08 admits
    // too, unless the practical part is insufficient.
    const ZulassungFall faelle[] = {
        {"B08 one 5 without a 3",
         glB08,
         {fach("D", "4"), fach("M", "5"), fach("E", "4")},
         true,
         false,
         "Keine Zulassung zur Prüfung:"},
        {"B08 one 5 with a 2",
         glB08,
         {fach("D", "2"), fach("M", "5"), fach("E", "4")},
         true,
         true,
         "Zur Prüfung zugelassen"},
        {"B08 practical part",
         glB08,
         {fach("D", "2"), fach("M", "5"), fach("E", "4")},
         false,
         false,
         "Fachpraktischer Anteil nicht ausreichend"},
        {"B02 one 5",
         glB02,
         {fach("D", "4"), fach("M", "5"), fach("E", "4")},
         true,
         true,
         "Abschluss, berufliche Grundbildung"},
        {"B02 two 5",
         glB02,
         {fach("D", "5"), fach("M", "5"), fach("E", "4")},
         true,
         false,
         "Kein Abschluss, keine berufliche Grundbildung"},
        {"B01 grade 6", glB01, {fach("D", "6"), fach("M", "2"), fach("E", "2")}, true, false, "6 in Deutsch"},
        {"group 30 set aside",
         glB01,
         {fach("D", "2"), fach("M", "5"), fach("E", "2"),
          [] {
              // The group has to be set on a copy, since fach() has no parameter for it. If this
              // row were counted, its 5 would stand next to the 5 in mathematics as a second one;
              // the case expects admission, so group 30 has to be left out.
              BkFach f = fach("SP", "5");
              f.gruppe = 30;
              return f;
          }()},
         true,
         true,
         "Zur Prüfung zugelassen"},
    };
    for (const ZulassungFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        a.FFachPraktAnteilAusr = f.praxis;
        a.faecher(f.faecher);
        EXPECT_EQ(a.BKZulassungPruefen(), f.zugelassen);
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << a.slMsg.join(QLatin1Char('|')).toStdString();
        // Old oral marks and final grades are expected to be cleared in every case, refused or
        // admitted, so this check depends on no flag.
        EXPECT_TRUE(a.schreibt(QStringLiteral("SET MdlPruefung=?, NoteMuendlich=NULL, NoteAbschluss=NULL")));
        // A refusal is also stored as not passed: "-" for Zulassung, "-" for Bestanden and "A" for
        // Zeugnis. The leaving code "0A" checked below goes with it, and neither may appear after
        // an admission.
        EXPECT_EQ(a.schreibt(QStringLiteral(
                      "SET Zulassung=?, Bestanden=?, Zeugnis=? WHERE Schueler_ID=? | -, -, A")),
                  !f.zugelassen);
        EXPECT_EQ(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 0A")),
                  !f.zugelassen)
            << a.anweisungen().join(QLatin1Char('\n')).toStdString();
        // The results are reset before the admission except at B08 to B10.
        EXPECT_EQ(a.resets.contains(QStringLiteral("Ergebnisse")), f.gl != glB08);
    }
}

// One row of the key table: code is the leaving code, allgemein the key written to Abschluss and
// beruflich the key written to Abschluss_B.
struct B02Fall
{
    const char *name;
    TBKGliederung gl;
    std::vector<BkFach> faecher;
    const char *code, *allgemein, *beruflich;
};

TEST(BkAnlageB, PruefungB02B07Schluessel)
{
    // Two sets of grades, each run at B02 and B07. The better one leads to the codes ending in
    // "G", the weaker one to those ending in "F". The vocational key depends on the section alone
    // and is the same for both sets.
    const std::vector<BkFach> mitQ = {fach("D", "2"), fach("M", "2"), fach("E", "2"), fach("PK", "3")};
    const std::vector<BkFach> ohneQ = {fach("D", "4"), fach("M", "4"), fach("E", "3"), fach("PK", "3")};
    const B02Fall faelle[] = {
        {"B02 Q", glB02, mitQ, "2G", "APO-BK-15/B/FGO", "APO-BK-15/B/BG"},
        {"B02", glB02, ohneQ, "2F", "APO-BK-15/B/FOR7", "APO-BK-15/B/BG"},
        {"B07 Q", glB07, mitQ, "4G", "APO-BK-15/B/MSA_MQ", "APO-BK-15/B/BK_EESA"},
        {"B07", glB07, ohneQ, "4F", "APO-BK-15/B/MSA_OQ", "APO-BK-15/B/BK_EESA"},
    };
    for (const B02Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        // Set to a regulation other than the one in the expected keys on purpose of the check: in
        // the B01 table the same value turns a key into "APO-BK-11/B/MSAQ", here the prefix
        // "APO-BK-15/B" has to survive.
        a.fPruefOrdnung = QStringLiteral("APO-BK-11/B");
        a.faecher(f.faecher);
        a.PruefungB02B07Ausfuehren();
        const std::string alle = a.anweisungen().join(QLatin1Char('\n')).toStdString();
        // Keys of this table are written as they stand, also under an older regulation.
        EXPECT_TRUE(a.schreibt(QStringLiteral("SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | %1")
                                   .arg(QLatin1String(f.code))))
            << alle;
        EXPECT_TRUE(
            a.schreibt(QStringLiteral("SET Abschluss=? WHERE ID=? | %1").arg(QLatin1String(f.allgemein))))
            << alle;
        EXPECT_TRUE(
            a.schreibt(QStringLiteral("SET Abschluss_B=? WHERE ID=? | %1").arg(QLatin1String(f.beruflich))))
            << alle;
    }
}

TEST(BkAnlageB, PruefungB02FachpraxisUndAblehnung)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB02;
    // With this class and no subject for the practical work among the rows, the run stops with a
    // message. The grades are all 2, so they cannot be the reason, and nothing may be written.
    a.FFachklasse = QStringLiteral("11500");
    a.faecher({fach("D", "2"), fach("M", "2"), fach("E", "2")});
    a.PruefungB02B07Ausfuehren();
    EXPECT_TRUE(a.meldet(QStringLiteral("Fachpraxis fehlt")));
    EXPECT_TRUE(a.writer.Anweisungen.empty());

    // Two grades 5 refuse the qualification at B07. Unlike the missing practical subject above,
    // this is a decided result and is written: both keys are cleared and both pass marks become
    // "-".
    BkAnlageAlgorithmus b;
    b.FBKGliederung = glB07;
    b.faecher({fach("D", "5"), fach("M", "5"), fach("E", "2")});
    b.PruefungB02B07Ausfuehren();
    EXPECT_TRUE(b.schreibt(QStringLiteral("SET Abschlussart=2, Abschluss=NULL, Abschluss_B=NULL")));
    EXPECT_TRUE(b.schreibt(QStringLiteral("SET Bestanden=?, BestandenBA=? WHERE Schueler_ID=? | -, -, 3")));
}

// German and mathematics take the grade of the round, while English at 2 and PK at 3 stay fixed.
// With 2 the note is reached and the code is "2G", with 4 it is missed and the code is "2A".
TEST(BkAnlageB, PruefungB03QVermerk)
{
    for (const auto &[noten, q, meldung] :
         {std::tuple{"2", true, "Q-Vermerk erreicht"}, std::tuple{"4", false, "Q-Vermerk nicht erreicht"}}) {
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB03;
        a.faecher({fach("D", noten), fach("M", noten), fach("E", "2"), fach("PK", "3")});
        a.PruefungB03Ausfuehren();
        EXPECT_TRUE(a.meldet(QString::fromUtf8(meldung)));
        // The text searched for begins in the middle of the statement, so a match on part of a
        // recorded line is enough. The first value after the bar still belongs to EntlassArt, the
        // first question mark of the full statement.
        EXPECT_TRUE(a.schreibt(QStringLiteral("Entlassjahrgang_ID=? WHERE ID=? | %1")
                                   .arg(q ? QStringLiteral("2G") : QStringLiteral("2A"))))
            << a.anweisungen().join(QLatin1Char('\n')).toStdString();
    }
}

struct AllgFall
{
    const char *name;
    std::vector<BkFach> faecher;
    const char *code;
};

// The course type matters as much as the grades. Two grades 5 and a 3 give "0D" with extension
// courses but "0A" with basic courses. Grades of 3 in the three main subjects give "0F" beside a 4
// and a 5, and "0G" once three further subjects stand at 3.
TEST(BkAnlageB, AllgemeinbildendenAbschlussErmitteln)
{
    const AllgFall faelle[] = {
        {"two 5, a 3, extension courses: EESA",
         {fach("D", "5"), fach("M", "3", "", "E"), fach("E", "5", "", "E"), fach("PK", "4")},
         "0D"},
        {"two 5, a 3, basic courses: none",
         {fach("D", "5"), fach("M", "3", "", "G"), fach("E", "5", "", "G")},
         "0A"},
        {"three 5",
         {fach("D", "5"), fach("M", "5", "", "E"), fach("E", "5", "", "E"), fach("PK", "2")},
         "0A"},
        {"grade 6", {fach("D", "6"), fach("M", "2", "", "E"), fach("E", "2", "", "E")}, "0A"},
        {"MSA",
         {fach("D", "3"), fach("M", "3", "", "E"), fach("E", "3", "", "E"), fach("PK", "4"), fach("WI", "5")},
         "0F"},
        {"MSAQ, all three below 3", {fach("D", "2"), fach("M", "2", "", "E"), fach("E", "2", "", "E")}, "0G"},
        {"MSAQ, three below 4 and three others",
         {fach("D", "3"), fach("M", "3", "", "E"), fach("E", "3", "", "E"), fach("PK", "3"), fach("WI", "3"),
          fach("BW", "3")},
         "0G"},
        {"MSAQ, two below 4 with a 2",
         {fach("D", "2"), fach("M", "4", "", "E"), fach("E", "3", "", "E")},
         "0G"},
    };
    for (const AllgFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glB10;
        a.faecher(f.faecher);
        const int zeilen = a.fC0.Anzahl();
        EXPECT_EQ(a.AllgemeinbildendenAbschlussErmitteln(true), QLatin1String(f.code))
            << a.slMsg.join(QLatin1Char('|')).toStdString();
        // The code is returned and also written, so it is checked in both places.
        EXPECT_TRUE(a.schreibt(
            QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | %1").arg(QLatin1String(f.code))));
        // The working set stays whole for the admission and the average that follow.
        EXPECT_EQ(a.fC0.Anzahl(), zeilen);
    }
}

// Three runs: failed on the written average alone, passed, and stopped for a missing final grade.
// In the first, the final grades are good enough for the general code "0F", which is kept although
// the examination itself is recorded as failed.
TEST(BkAnlageB, AbschlussB08B10Berechnen)
{
    // MSA conditions, written average (4 + 4 + 4 + 4 + 5) / 5 = 4.2.
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB09;
    a.setBK_Modus(QStringLiteral("A"));
    a.FLSEntlassart = QStringLiteral("A");
    a.faecher({schriftlich("D", "3", "4", "3"),
               [] {
                   // The course type is set on a copy because schriftlich() does not take it.
                   // Mathematics and English need the "E" here, since the general code expected
                   // below is the one for extension courses.
                   BkFach f = schriftlich("M", "3", "4", "3");
                   f.kursart = QStringLiteral("E");
                   return f;
               }(),
               [] {
                   BkFach f = schriftlich("E", "3", "4", "3");
                   f.kursart = QStringLiteral("E");
                   return f;
               }(),
               schriftlich("PK", "3", "4", "4"), schriftlich("WI", "3", "5", "4")});
    // True although the examination is failed: the return value says that the result could be
    // computed. Run c below shows false, for a grade of 999.
    EXPECT_TRUE(a.AbschlussB08B10Berechnen());
    const std::string alle =
        (a.slMsg.join(QLatin1Char('|')) + QLatin1Char('\n') + a.anweisungen().join(QLatin1Char('\n')))
            .toStdString();
    EXPECT_TRUE(a.meldet(
        QStringLiteral("Prüfung nicht bestanden (Durchschnitt der schriftlichen Prüfungsnoten > 4)")))
        << alle;
    EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 0F"))) << alle;
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Bestanden=?, BestandenBA=? WHERE Schueler_ID=? | -, -")))
        << alle;

    // Passed: the general code becomes "5F" and the vocational key is written.
    BkAnlageAlgorithmus b;
    b.FBKGliederung = glB08;
    b.setBK_Modus(QStringLiteral("A"));
    b.FLSEntlassart = QStringLiteral("A");
    // The written average is (3 + 4) / 2 = 3.5 and stays within the limit of 4, so the 4 in
    // mathematics does no harm. English carries a final grade but is not written and is left out
    // of that average.
    b.faecher({schriftlich("D", "3", "3", "3"), schriftlich("M", "3", "4", "3"), fach("E", "3", "3")});
    EXPECT_TRUE(b.AbschlussB08B10Berechnen());
    EXPECT_TRUE(b.meldet(QStringLiteral("Prüfung bestanden")));
    EXPECT_TRUE(b.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 5D")))
        << b.anweisungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(b.schreibt(QStringLiteral("SET Abschluss_B=? WHERE ID=? | APO-BK-15/B08/BK/BAB")));

    BkAnlageAlgorithmus c;
    c.FBKGliederung = glB08;
    c.setBK_Modus(QStringLiteral("A"));
    // The written grades are complete and just the final grade of German is 999, so the message
    // must name the final grades. The general code must not have been written by then either.
    c.faecher({schriftlich("D", "3", "3", "999"), schriftlich("M", "3", "4", "3"), fach("E", "3", "3")});
    EXPECT_FALSE(c.AbschlussB08B10Berechnen());
    EXPECT_TRUE(c.meldet(QStringLiteral("Abschlussnoten unvollständig")));
    EXPECT_TRUE(c.writer.Anweisungen.empty());
}

// A 6 is placed in group 40, and the run must still end in "Z" with MSA. A counted 6 would spoil
// both, as the grade 6 cases above show, so the row has to be gone before the general
// qualification and the admission are worked out.
TEST(BkAnlageB, PruefungB08B10EntferntGruppe40)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glB08;
    a.setBK_Modus(QStringLiteral("Z"));
    BkFach re = fach("KR", "6");
    re.gruppe = 40;
    a.faecher({fach("D", "2"), fach("M", "3", "", "E"), fach("E", "3", "", "E"), re});
    QString e;
    a.PruefungB08B10Ausfuehren(e);
    EXPECT_EQ(e, QStringLiteral("Z")) << a.slMsg.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(a.meldet(QStringLiteral("Allgemein-bildender Abschluss: MSA")));
    // BKZulassungPruefen() on its own leaves no such entry at B08, as its test checks, so this one
    // reset has to come from elsewhere in the run.
    EXPECT_EQ(a.resets, QStringList{QStringLiteral("Ergebnisse")});

    BkAnlageAlgorithmus b;
    b.FBKGliederung = glB09;
    b.setBK_Modus(QStringLiteral("M"));
    // The single written subject makes the count wrong in mode "M". The variable e still holds "Z"
    // from the run above, so the "N" must have been set by this call.
    b.faecher({schriftlich("D", "2", "4"), fach("M", "3"), fach("E", "3")});
    b.PruefungB08B10Ausfuehren(e);
    EXPECT_EQ(e, QStringLiteral("N"));
    EXPECT_TRUE(b.meldet(QStringLiteral("Falsche Anzahl schriftlicher Fächer")));
}

} // namespace

// The course-choice rules, one minimal change of a rule-abiding student per rule.

#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "upperschool/farelmessenger.h"
#include "upperschool/tests/pruefertest.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// A change of what the rules see (the student, or the checker after a run) and the codes it brings.
template <typename Was> struct FallAuf
{
    // Appears in the failure text of every check, so it has to be unique enough to find the case.
    // In ListenNachDemAufbauGeaendert it is also compared as text to pick out one case.
    const char *name;
    // Gets the object by reference and changes it in place. For a Schueler it runs before the
    // checker loads the student, for a checker it runs between two runs.
    std::function<void(Was &)> aendern;
    // A lower bound, not the full result: a change often brings further codes, and those go
    // unnoticed unless they stand in nicht.
    QStringList erwartet;
    // Empty by default, so a case with nothing to rule out ends after erwartet. Its main use is to
    // tell neighbouring rules apart, or to pin the permitted side of a limit, where erwartet is
    // empty.
    QStringList nicht = {};
};
using Fall = FallAuf<Schueler>;

// Looks up each code by itself and ignores order and repeats; the ReihenfolgeDerCodes tests cover
// the order. EXPECT rather than ASSERT lets one pass show all the codes that differ, together with
// the full list.
template <typename Was> void codesPruefen(const FallAuf<Was> &f, const QStringList &codes)
{
    for (const QString &c : f.erwartet)
        EXPECT_TRUE(codes.contains(c)) << f.name << ": " << qPrintable(c) << " fehlt in "
                                       << qPrintable(codes.join(QLatin1Char(',')));
    for (const QString &c : f.nicht)
        EXPECT_FALSE(codes.contains(c)) << f.name << ": " << qPrintable(c) << " unerwartet in "
                                        << qPrintable(codes.join(QLatin1Char(',')));
}

// Runs the whole check once and returns the reported codes. With aussen the caller keeps the
// checker and can read its counters and lists afterwards. In that case the school form given to
// the constructor of aussen decides, and schulform merely builds the local checker that is not
// used.
QStringList pruefen(const QString &schulform, const Schueler &s, TAbiturBelegPruefer *aussen = nullptr)
{
    TAbiturBelegPruefer eigen(schulform);
    TAbiturBelegPruefer &p = aussen ? *aussen : eigen;
    // The order is fixed: the student is loaded first, then checked, and the codes are read last.
    laden(p, s);
    p.BelegpruefungFuerAbitur();
    return p.GemeldeteCodes();
}

// Replaces the courses of one subject by building a throwaway row with fach and copying three
// fields from it. The six entries of kinds are the half-years EF.1 to Q2.2, or semesters 1 to 6;
// "-" means not taken. With abi left at -1 the exam number stays, while 0 removes it. The pointer
// is used unchecked, so the subject must exist in the student.
void setKinds(TFachDaten *d, const QString &kinds, int abi = -1)
{
    // The key, the statistics key and the group come from the row itself, so the new row is built
    // for the same subject.
    const TFachDaten neu = fach(d->internkrz, d->statkrz, d->fachgruppe, kinds, abi < 0 ? d->abifach : abi);
    // Everything not copied here survives, such as w, E1_WStd, sprfolge, usprache and leitfach1.
    // Cases may therefore set sprfolge or usprache before or after the call.
    d->ka = neu.ka;
    d->pkt = neu.pkt;
    d->abifach = neu.abifach;
    // A dropped half-year must lose its hours too, or the sums would still count them. The loop
    // starts at 3, the first half-year after the introductory phase. It never adds hours: a
    // half-year that had 0 and is now taken keeps 0 until the case sets w itself.
    for (int n = 3; n <= 6; ++n)
        if (d->ka[n].isEmpty())
            d->w[n] = 0;
}

// Builds a row of the language group with a starting year. The cases pass "10" for a language
// newly begun in EF, which the rules on new languages need to recognise it.
TFachDaten sprache(const QString &krz, const QString &stat, const QString &kinds, const QString &beginn,
                   int abi = 0)
{
    TFachDaten d = fach(krz, stat, QStringLiteral("FS"), kinds, abi);
    d.beginn_jg = beginn;
    return d;
}

// Calls grund anew for every case, so a change never carries over into the next one and the cases
// can be reordered or removed freely.
void pruefeFaelle(const QString &schulform, Schueler (*grund)(), const std::vector<Fall> &faelle)
{
    for (const Fall &f : faelle) {
        Schueler s = grund();
        f.aendern(s);
        codesPruefen(f, pruefen(schulform, s));
    }
}

} // namespace

TEST(BelegregelnGYGE, GrundschuelerBrichtKeineRegel)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    // The checker is passed in because the test goes on to read its counters and lists after the
    // run.
    const QStringList codes = pruefen(QStringLiteral("GY"), gyGrund(), &p);
    // Compares the whole list, so any additional code fails here first. This matters for all the
    // cases below: a code that the base student already brought would prove nothing when a case
    // expects it.
    EXPECT_EQ(codes, QStringList{QStringLiteral("NW_FS_13")});
    // A reported code need not be an error: NW_FS_13 is in the list, yet no error is set and no
    // message is shown.
    EXPECT_FALSE(p.FehlerVorhanden());
    EXPECT_TRUE(p.BelegungsMeldungen().isEmpty());
    // Several cases build on this total, for instance the one that goes down to 36 courses.
    EXPECT_EQ(p.KursZaehler().Gesamtzahl(), 40);
    EXPECT_EQ(p.Menge_A(), QStringLiteral("E"));
    EXPECT_EQ(p.Menge_C(), QStringLiteral("BI;CH"));
    EXPECT_EQ(p.Menge_D(), QStringLiteral("BI"));
}

TEST(BelegregelnGYGE, JedeRegel)
{
    const QString S = QStringLiteral("S");
    // Each case starts from gyGrund and changes as little as it can. In the kinds, GKS is a
    // written basic course, GKM an oral one, LK an advanced course, ZK an additional and VTF a
    // deepening course. Where a limit exists, a second case often sits just on the permitted side
    // of it with the code in nicht.
    const std::vector<Fall> faelle = {
        {"Deutsch nicht in Q2.2",
         [](Schueler &s) { setKinds(s.finde("D"), "GKS GKS LK LK LK -"); },
         {"D_10"}},
        {"Deutsch nur bis Q1.2 schriftlich",
         [](Schueler &s) { setKinds(s.finde("D"), "GKS GKS GKS GKS GKM GKM", 0); },
         {"D_11"},
         {"D_10"}},
        {"Kunst nur in Q1.1 und Q2.1",
         [](Schueler &s) { setKinds(s.finde("KU"), "GKM GKM GKM - GKM -"); },
         {"KU_MU_10"}},
        {"Literatur in drei Halbjahren",
         [](Schueler &s) { s.faecher.push_back(fach("LI", "LI", "ME", "- - GKM GKM GKM -")); },
         {"LI_IV_10"}},
        {"Literatur in Q1.2 und Q2.1",
         [](Schueler &s) { s.faecher.push_back(fach("LI", "LI", "ME", "- - - GKM GKM -")); },
         {},
         {"LI_IV_10", "LI_IV_11"}},
        {"Literatur und Instrumentalpraxis",
         [](Schueler &s) {
             // Two half-years each, which the case above permits for LI by itself. What brings
             // LI_IV_11 is having both subjects, although they never share a half-year.
             s.faecher.push_back(fach("LI", "LI", "ME", "- - GKM GKM - -"));
             s.faecher.push_back(fach("IV", "IV", "ME", "- - - - GKM GKM"));
         },
         {"LI_IV_11"}},
        {"Zusatzkurs nach Belegung in EF.2",
         [](Schueler &s) { setKinds(s.finde("SW"), "GKM GKM ZK ZK - -"); },
         {"ZK_10"}},
        {"keine Fremdsprache durchgehend",
         [](Schueler &s) { setKinds(s.finde("E"), "GKS GKS - - - -", 0); },
         {"FS_10"}},
        {"Muttersprachprüfung mit neuer Fremdsprache",
         [](Schueler &s) {
             // With spp set, giving up E after EF.2 no longer brings FS_10. The new language
             // running to Q2.2 then decides between FS_19 here and FS_18 in the next case.
             s.spp = true;
             setKinds(s.finde("E"), "GKS GKS - - - -", 0);
             s.faecher.push_back(sprache("S", "S0", "GKS GKS GKS GKS GKS GKM", "10"));
         },
         {"FS_19"},
         {"FS_10", "FS_18"}},
        {"Muttersprachprüfung ohne neue Fremdsprache",
         [](Schueler &s) {
             // Same as the case before but without the new language, so the one difference between
             // the two is the row for S.
             s.spp = true;
             setKinds(s.finde("E"), "GKS GKS - - - -", 0);
         },
         {"FS_18"},
         {"FS_10"}},
        {"Fremdsprache nicht schriftlich",
         [](Schueler &s) { setKinds(s.finde("E"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"FS_11"}},
        {"neue Fremdsprache mündlich in EF.2",
         [](Schueler &s) { s.faecher.push_back(sprache("S", "S0", "GKS GKM GKS GKS GKS GKM", "10")); },
         {"FS_15"}},
        {"neue Fremdsprache als Leistungskurs",
         [](Schueler &s) { s.faecher.push_back(sprache("S", "S0", "GKS GKS LK LK LK LK", "10")); },
         {"FS_17"}},
        {"eine Fremdsprache der Sekundarstufe I",
         [](Schueler &s) { s.sprFaecher567 = QStringLiteral("E"); },
         {"FS_14"}},
        {"eine Fremdsprache der Sekundarstufe I und neue bis Q2.2",
         [](Schueler &s) {
             // The same single language as in the case above, which brought FS_14. The new
             // language kept up to Q2.2 makes up for the missing second one.
             s.sprFaecher567 = QStringLiteral("E");
             s.faecher.push_back(sprache("S", "S0", "GKS GKS GKS GKS GKS GKM", "10"));
         },
         {},
         {"FS_14"}},
        {"keine Gesellschaftswissenschaft durchgehend",
         [](Schueler &s) {
             // All three subjects have to give way, since one that runs through would satisfy the
             // rule. SW is still taken in every half-year up to Q2.2, but as ZK from Q1.1 on, and
             // that does not count as running through.
             setKinds(s.finde("GE"), "GKS GKS - - - -", 0);
             setKinds(s.finde("SW"), "GKM GKM ZK ZK ZK ZK");
             s.entferne(QStringLiteral("PL"));
         },
         {"GW_10"}},
        {"keine Gesellschaftswissenschaft schriftlich",
         [](Schueler &s) { setKinds(s.finde("GE"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"GW_12"}},
        {"Geschichte nicht in zwei Folgehalbjahren",
         [](Schueler &s) { setKinds(s.finde("GE"), "GKS GKS GKS - GKS -", 0); },
         {"GE_10"}},
        {"Sozialwissenschaften nicht in zwei Folgehalbjahren",
         [](Schueler &s) { setKinds(s.finde("SW"), "GKM GKM GKM - GKM -"); },
         {"SW_10"}},
        {"Philosophie statt Religion, Sozialwissenschaften durchgehend",
         [](Schueler &s) {
             // PL takes the place of KR, so it has to run from Q1.1 to Q2.2. With GE ended after
             // EF.2, SW is the social science that remains beside it, and it does run through.
             s.entferne(QStringLiteral("KR"));
             setKinds(s.finde("PL"), "- - GKM GKM GKM GKM");
             setKinds(s.finde("GE"), "GKS GKS - - - -", 0);
         },
         {},
         {"RE_10"}},
        {"Philosophie statt Religion, Sozialwissenschaften nur bis Q2.1",
         [](Schueler &s) {
             // Differs from the case above in one entry: SW now ends with Q2.1. PL can no longer
             // stand in for religion, because no other social science runs to the end.
             s.entferne(QStringLiteral("KR"));
             setKinds(s.finde("PL"), "- - GKM GKM GKM GKM");
             setKinds(s.finde("GE"), "GKS GKS - - - -", 0);
             setKinds(s.finde("SW"), "GKM GKM GKM GKM GKM -");
         },
         {"RE_10"}},
        {"Mathematik nicht in Q2.2",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKS GKS GKS -"); },
         {"M_10"}},
        {"Mathematik nicht schriftlich",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"M_11"}},
        {"keine Naturwissenschaft durchgehend",
         [](Schueler &s) {
             // BI stops after EF.2 and CH one half-year too early. Ending just one of them would
             // leave the other to satisfy the rule.
             setKinds(s.finde("BI"), "GKS GKS - - - -");
             setKinds(s.finde("CH"), "GKM GKM GKM GKM GKM -");
         },
         {"NW_10"}},
        {"Sport fehlt in Q2.2",
         [](Schueler &s) { setKinds(s.finde("SP"), "GKM GKM GKM GKM GKM -"); },
         {"SP_10"}},
        {"Sport auf zwei Fächer verteilt",
         [](Schueler &s) {
             // The two rows have different keys but the same statistics key SP. Four half-years of
             // the one and two of the other together fill all six, so the rule has to join rows by
             // that key.
             setKinds(s.finde("SP"), "GKM GKM GKM GKM - -");
             s.faecher.push_back(fach("SP2", "SP", "SP", "- - - - GKM GKM"));
         },
         {},
         {"SP_10"}},
        {"weder zwei Fremdsprachen noch zwei Naturwissenschaften",
         [](Schueler &s) { setKinds(s.finde("CH"), "GKM GKM - - - -"); },
         {"NW_FS_10"}},
        {"sprachlicher Schwerpunkt",
         [](Schueler &s) {
             // Dropping CH alone brings NW_FS_10, as the case above shows. The second language
             // removes that code and turns the focus from sciences to languages, so NW_FS_12 comes
             // in place of the NW_FS_13 of the base student.
             setKinds(s.finde("CH"), "GKM GKM - - - -");
             s.faecher.push_back(sprache("S", "S0", "GKS GKS GKS GKS GKS GKM", "10"));
         },
         {"NW_FS_12"},
         {"NW_FS_10", "NW_FS_13"}},
        {"bilingualer Zweig ohne Sachfach",
         [](Schueler &s) { s.zweig = QStringLiteral("E"); },
         {"BIL_12", "BIL_13"},
         {"BIL_10"}},
        {"bilingualer Zweig ohne Leistungskurs der Partnersprache",
         [](Schueler &s) {
             // Partner language E is still taken to the end and in writing, but as a basic course.
             // The exam number goes with it, so other codes may appear beside BIL_10.
             s.zweig = QStringLiteral("E");
             setKinds(s.finde("E"), "GKS GKS GKS GKS GKS GKM", 0);
         },
         {"BIL_10"}},
        {"bilingualer Zweig mit Sachfach als 4. Abiturfach",
         [](Schueler &s) {
             // GE already is the 4th exam subject, so teaching it in E is the one thing missing.
             // That satisfies both BIL_12 and BIL_13, which the branch alone would bring.
             s.zweig = QStringLiteral("E");
             s.finde("GE")->usprache = QStringLiteral("E");
         },
         {},
         {"BIL_10", "BIL_12", "BIL_13"}},
        {"37 Wochenstunden in Q1.1",
         [](Schueler &s) { s.faecher.push_back(fach("IF", "IF", "WN", "- - GKM GKM GKM GKM")); },
         {"ANZ_11"}},
        {"drei Leistungskursfächer",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS LK LK LK LK"); },
         {"LK_10", "LK_11"}},
        {"sechs Grundkurse in Q2.1",
         [](Schueler &s) {
             // Both changes meet in Q2.1: PL is gone altogether and CH ends with Q1.2, so that
             // half-year loses two basic courses at once.
             s.entferne(QStringLiteral("PL"));
             setKinds(s.finde("CH"), "GKM GKM GKM GKM - -");
         },
         {"GKS_10"}},
        {"drei Vertiefungskurse",
         [](Schueler &s) { s.faecher.push_back(fach("VM", "VM", "M", "- - VTF VTF VTF -")); },
         {"VF_11"}},
        {"Projektkurs in einem Halbjahr",
         [](Schueler &s) { s.faecher.push_back(fach("PK", "PX", "", "- - GKM - - -")); },
         {"PF_14"}},
        {"Projektkurs in Q1.1 und Q2.1",
         [](Schueler &s) { s.faecher.push_back(fach("PK", "PX", "", "- - GKM - GKM -")); },
         {},
         {"PF_14", "PF_13"}},
        {"Projektkurs in Q1.2 und Q2.2",
         [](Schueler &s) { s.faecher.push_back(fach("PK", "PX", "", "- - - GKM - GKM")); },
         {"PF_14"}},
        {"Projektkurs vor seinem Leitfach",
         [](Schueler &s) {
             // A project course without leitfach1 brings no PF_13 here, as the case in Q1.1 and
             // Q2.1 shows, so this one has to name a subject. PL starts too late to accompany a
             // project in Q1.1 and Q1.2.
             TFachDaten p = fach("PK", "PX", "", "- - GKM GKM - -");
             p.leitfach1 = QStringLiteral("PL");
             s.faecher.push_back(p);
         },
         {"PF_13"}},
        {"Projektkurs mit Leitfach und besondere Lernleistung",
         [](Schueler &s) {
             // The project lies in two adjoining half-years and KU accompanies it, so it is valid
             // in itself. PF_16 thus comes from bll together with the project, while bll without
             // one brings PF_15 in the next case.
             s.bll = QLatin1Char('P');
             TFachDaten p = fach("PK", "PX", "", "- - GKM GKM - -");
             p.leitfach1 = QStringLiteral("KU");
             s.faecher.push_back(p);
         },
         {"PF_16"},
         {"PF_13", "PF_14", "PF_15"}},
        {"besondere Lernleistung ohne Projektkurs", [](Schueler &s) { s.bll = QLatin1Char('P'); }, {"PF_15"}},
        {"36 anrechenbare Kurse",
         [](Schueler &s) {
             // PL and KU together account for four courses, which takes the 40 of the base student
             // down to 36.
             s.entferne(QStringLiteral("PL"));
             s.entferne(QStringLiteral("KU"));
         },
         {"ANZ_12"}},
        {"1. Abiturfach Geschichte",
         [](Schueler &s) {
             // GE becomes an advanced course, so E has to become a basic one or there would be
             // three. The numbers move along: GE 1, D 2, E 4 and M still 3. LK1_11 stands for a
             // 1st exam subject that is not permitted, LK1_10 for none at all.
             setKinds(s.finde("GE"), "GKS GKS LK LK LK LK", 1);
             s.finde("D")->abifach = 2;
             setKinds(s.finde("E"), "GKS GKS GKS GKS GKS GKM", 4);
         },
         {"LK1_11"},
         {"LK1_10"}},
        {"kein 1. Abiturfach", [](Schueler &s) { s.finde("D")->abifach = 0; }, {"LK1_10", "LK1_13"}},
        // The four numbers are looked for among the digits of all of them.
        {"1. und 2. Abiturfach als eine Nummer",
         [](Schueler &s) {
             // The 12 supplies both the digit 1 and the digit 2. E can therefore give up its
             // number: 12, 3 and 4 still contain all four digits.
             s.finde("D")->abifach = 12;
             s.finde("E")->abifach = 0;
         },
         {},
         {"LK1_13"}},
        {"Sport als 3. Abiturfach",
         [](Schueler &s) {
             // SP is written throughout, so the objection is to sport in this position and not to
             // oral courses. M gives up the 3 so that the number is not given twice.
             setKinds(s.finde("SP"), "GKM GKM GKS GKS GKS GKS", 3);
             s.finde("M")->abifach = 0;
         },
         {"ABI_15"}},
        {"Sport als 4. Abiturfach",
         [](Schueler &s) {
             // The same subject in 4th place is accepted; GE hands over its number.
             s.finde("SP")->abifach = 4;
             s.finde("GE")->abifach = 0;
         },
         {},
         {"ABI_15"}},
        {"4. Abiturfach schriftlich in Q2.2",
         [](Schueler &s) { setKinds(s.finde("GE"), "GKS GKS GKS GKS GKS GKS"); },
         {"ABI_13"}},
        {"3. Abiturfach mündlich in Q2.2",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKS GKS GKS GKM"); },
         {"ABI_12"}},
        {"Abiturfächer ohne Aufgabenfeld II",
         [](Schueler &s) {
             // All four numbers are still given, so here LK1_13 comes from the missing field. In
             // the case without a 1st exam subject the same code came from a missing number.
             s.finde("GE")->abifach = 0;
             s.finde("BI")->abifach = 4;
         },
         {"LK1_13"}},
        {"nur eines von Deutsch, Mathematik, Fremdsprache",
         [](Schueler &s) {
             // E keeps its number and is the one left of the three.
             s.finde("D")->abifach = 0;
             s.finde("M")->abifach = 0;
         },
         {"ABI_10"}},
        {"Religion und Sport als Abiturfächer",
         [](Schueler &s) {
             // KR takes the 4 from GE and SP the 3 from M, so each number still occurs once and
             // the pair of religion and sport is what remains to object to.
             s.finde("GE")->abifach = 0;
             setKinds(s.finde("KR"), "GKM GKM GKS GKS GKS GKM", 4);
             s.finde("SP")->abifach = 3;
             s.finde("M")->abifach = 0;
         },
         {"ABI_11"}},
        {"drei Leistungskurse in Q1.1",
         [](Schueler &s) { setKinds(s.finde("KU"), "GKM GKM LK - - -"); },
         {"LK_11"}},
        {"Nicht-Abiturfach schriftlich in Q2.2",
         [](Schueler &s) { setKinds(s.finde("BI"), "GKS GKS GKS GKS GKS GKS"); },
         {"ABI_16"}},
        {"inhaltsgleiche Fächer in Q1.1",
         [](Schueler &s) { s.faecher.push_back(fach("BI2", "BI", "NW", "- - GKM - - -")); },
         {"IGF_10"}},
        {"inhaltsgleiche Fächer nur in Q2.1",
         [](Schueler &s) {
             // Even two further rows of BI bring no code in Q2.1, whereas one extra row does in
             // Q1.1.
             s.faecher.push_back(fach("BI2", "BI", "NW", "- - - - GKM -"));
             s.faecher.push_back(fach("BI3", "BI", "NW", "- - - - GKM -"));
         },
         {},
         {"IGF_10"}},
        // Each half-year counts on its own: rows of one subject in different half-years are no pair.
        {"inhaltsgleiche Fächer in verschiedenen Halbjahren",
         [](Schueler &s) {
             s.faecher.push_back(fach("IF", "IF", "WN", "- - GKM - - -"));
             s.faecher.push_back(fach("IF2", "IF", "WN", "- - - GKM - -"));
         },
         {},
         {"IGF_10"}},
        {"inhaltsgleiche Fächer in Q1.2",
         [](Schueler &s) {
             // IF runs on into Q1.2 and meets IF2 there. That one shared half-year is enough,
             // which is the difference from the case above.
             s.faecher.push_back(fach("IF", "IF", "WN", "- - GKM GKM - -"));
             s.faecher.push_back(fach("IF2", "IF", "WN", "- - - GKM - -"));
         },
         {"IGF_10"}},
        {"zu wenige Wochenstunden in der Qualifikationsphase",
         [](Schueler &s) { s.entferne(QStringLiteral("PL")); },
         {"WST_21"}},
        {"2. Fremdsprache ab Klasse 8 allein in EF.1",
         [](Schueler &s) {
             // E is left out of EF.1 but taken in EF.2, so a single half-year without another
             // language is enough for FS_20.
             s.sprFaecher89 = QStringLiteral("F");
             setKinds(s.finde("E"), "- GKS LK LK LK LK");
         },
         {"FS_20"}},
    };
    pruefeFaelle(QStringLiteral("GY"), gyGrund, faelle);
}

TEST(BelegregelnGYGE, InformationenZaehlenNicht)
{
    // FS_19 (I), WST_21 (B but never counted) and ANZ_11 (I): no error, nothing listed.
    Schueler s = gyGrund();
    s.spp = true;
    setKinds(s.finde("E"), "GKS GKS - - - -", 0);
    s.faecher.push_back(sprache("S", "S0", "GKS GKS GKS GKS GKS GKM", "10"));
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    laden(p, s);
    p.BelegpruefungFuerAbitur();
    // Has to be checked before the loop below, which would also pass on an empty list of messages.
    EXPECT_TRUE(p.GemeldeteCodes().contains(QStringLiteral("FS_19")));
    for (const QString &m : p.BelegungsMeldungen())
        EXPECT_FALSE(m.contains(QStringLiteral("Feststellungsprüfung"))) << qPrintable(m);

    Schueler w = gyGrund();
    // Removing PL lowers the weekly hours of the qualification phase and brings WST_21, the code
    // expected in the case of the same change above.
    w.entferne(QStringLiteral("PL"));
    // IF is taken in Q1.1 alone, enough to bring ANZ_11 for that half-year.
    w.faecher.push_back(fach("IF", "IF", "WN", "- - GKM - - -"));
    TAbiturBelegPruefer q(QStringLiteral("GY"));
    laden(q, w);
    q.BelegpruefungFuerAbitur();
    EXPECT_TRUE(q.GemeldeteCodes().contains(QStringLiteral("WST_21")));
    EXPECT_TRUE(q.GemeldeteCodes().contains(QStringLiteral("ANZ_11")));
    EXPECT_FALSE(q.FehlerVorhanden()) << qPrintable(q.GemeldeteCodes().join(QLatin1Char(',')));
}

TEST(BelegregelnGYGE, FS20MitEigenemText)
{
    Schueler s = gyGrund();
    s.sprFaecher89 = QStringLiteral("F");
    setKinds(s.finde("E"), "- GKS LK LK LK LK");
    // "GE" is the school form here, not the subject history. The cases above run with "GY", so
    // this test also shows that the rule applies to the other form.
    TAbiturBelegPruefer p(QStringLiteral("GE"));
    laden(p, s);
    p.BelegpruefungFuerAbitur();
    // ASSERT ends the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(p.BelegungsMeldungen().isEmpty());
    // FS_20 is the last entry of the emission table, so its message is the last one. The
    // comparison is exact and includes the space at the end.
    EXPECT_EQ(
        p.BelegungsMeldungen().last(),
        QStringLiteral("Wurde in EF.1 oder EF.2 eine 2. Fremdsprache ab Klasse 8 oder 9 belegt, so muss im "
                       "gleichen Halbjahr eine weitere Fremdsprache belegt werden. "));
}

TEST(BelegregelnGYGE, OhneFaecherMeldetPflichten)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    // A default student has no rows at all. The rules must cope with empty lists and report the
    // compulsory subjects as missing instead of passing for lack of anything to check.
    laden(p, Schueler{});
    p.BelegpruefungFuerAbitur();
    EXPECT_TRUE(p.GemeldeteCodes().contains(QStringLiteral("D_10")));
    EXPECT_TRUE(p.GemeldeteCodes().contains(QStringLiteral("M_10")));
    EXPECT_TRUE(p.FehlerVorhanden());
}

// The codes of one run come out in the order of the emission table.
TEST(BelegregelnGYGE, ReihenfolgeDerCodes)
{
    // A code's position in this list is its rank. The order follows the emission, not the numbers:
    // FS_19 and FS_18 come before FS_10, PF_16 before PF_15. A new rule needs its code added at
    // the right place.
    const QStringList tabelle = QStringLiteral("D_10 D_11 KU_MU_10 LI_IV_10 LI_IV_11 ZK_10 FS_19 FS_18 FS_10 "
                                               "FS_11 FS_15 FS_17 FS_14 GW_10 GW_12 GE_10 "
                                               "SW_10 RE_10 M_10 M_11 NW_10 SP_10 NW_FS_13 NW_FS_10 NW_FS_12 "
                                               "BIL_10 BIL_12 BIL_13 ANZ_11 LK_10 GKS_10 "
                                               "VF_11 PF_14 PF_13 PF_16 PF_15 ANZ_12 LK1_11 LK1_10 ABI_15 "
                                               "ABI_13 ABI_12 LK1_13 ABI_10 ABI_11 LK_11 ABI_16 "
                                               "IGF_10 WST_21 FS_20")
                                    .split(QLatin1Char(' '));
    // Built to break as many rules as possible in one run, since order can be tested only between
    // codes that occur together. D and M are missing on purpose.
    Schueler s;
    s.sprFaecher567 = QStringLiteral("E");
    s.zweig = QStringLiteral("F");
    s.bll = QLatin1Char('P');
    // One row serves several rules: a new language that is oral in EF.2 and becomes an advanced
    // course from Q1.1 on.
    s.faecher.push_back(sprache("S", "S0", "GKS GKM LK LK LK LK", "10", 1));
    s.faecher.push_back(fach("LI", "LI", "ME", "- - GKM GKM GKM -"));
    s.faecher.push_back(fach("IV", "IV", "ME", "- - GKM - - -"));
    s.faecher.push_back(fach("SW", "SW", "GS", "GKM GKM ZK ZK ZK -"));
    // Sport in 3rd place, and together with KR in 2nd place also the pair of religion and sport.
    s.faecher.push_back(fach("SP", "SP", "SP", "GKM GKM GKS GKS GKS GKS", 3));
    s.faecher.push_back(fach("KR", "KR", "RE", "GKM GKM LK LK LK LK", 2));
    s.faecher.push_back(fach("PK", "PX", "", "- - GKM - - -"));
    s.faecher.push_back(fach("VA", "VA", "", "- - VTF VTF VTF -"));
    s.faecher.push_back(fach("BI", "BI", "NW", "- - GKS - - -"));
    // Shares the statistics key BI with the row before and the half-year Q1.1, which makes the two
    // a pair of equal content.
    s.faecher.push_back(fach("BI2", "BI", "NW", "- - GKS - - -"));
    const QStringList codes = pruefen(QStringLiteral("GY"), s);
    // Keeps the loop below meaningful: with few or no codes any order would pass.
    EXPECT_GE(codes.size(), 25) << qPrintable(codes.join(QLatin1Char(',')));
    int vorher = -1;
    for (const QString &c : codes) {
        const int i = tabelle.indexOf(c);
        // indexOf gives -1 for a code that is not in the table. The test stops there, since -1
        // taken over into vorher would make the next comparison worthless.
        ASSERT_GE(i, 0) << qPrintable(c);
        // Equal ranks are accepted, so a code may be reported twice in a row. A code from further
        // up the table after a later one fails.
        EXPECT_GE(i, vorher) << qPrintable(codes.join(QLatin1Char(',')));
        vorher = i;
    }
}

TEST(BelegregelnWB, GrundschuelerBrichtKeineRegel)
{
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    // Unlike the GY student, this one brings no code whatever, not even an informative one.
    EXPECT_EQ(pruefen(QStringLiteral("WB"), wbGrund(), &p), QStringList());
    EXPECT_EQ(p.KursZaehler().Gesamtzahl(), 30);
    EXPECT_EQ(p.Gliederung(), QStringLiteral("KL"));
}

TEST(BelegregelnWB, JedeRegel)
{
    // The same scheme as for GY, with the six entries of kinds read as semesters 1 to 6. Some
    // codes carry the same name as there but stand for other rules, such as FS_11, FS_14 and M_12,
    // so expectations cannot be copied across.
    const std::vector<Fall> faelle = {
        {"Deutsch nicht im 6. Semester",
         [](Schueler &s) { setKinds(s.finde("D"), "GKS GKS LK LK LK -"); },
         {"D_10"}},
        {"Deutsch als 3. Abiturfach mündlich im 6. Semester",
         [](Schueler &s) {
             // D takes the 3 over from M. Nobody has the 1 afterwards, and the codes this brings
             // are not looked at.
             setKinds(s.finde("D"), "GKS GKS GKS GKS GKS GKM", 3);
             s.finde("M")->abifach = 0;
         },
         {"D_11"}},
        {"Deutsch als 4. Abiturfach nur im 3. und 4. Semester schriftlich",
         [](Schueler &s) {
             // Written in semesters 3 and 4 and oral afterwards, which is too little for a 4th
             // exam subject. GW gives up the 4 for it.
             setKinds(s.finde("D"), "GKS GKS GKS GKS GKM GKM", 4);
             s.finde("GW")->abifach = 0;
         },
         {"D_12"}},
        {"Deutsch als 2. Abiturfach mündlich",
         [](Schueler &s) {
             // D and E swap their numbers. In 2nd place none of the three rules on written courses
             // applies, although D is oral from semester 3 on; the next case has the same courses
             // without a number and brings D_13.
             setKinds(s.finde("D"), "GKS GKS GKM GKM GKM GKM", 2);
             s.finde("E")->abifach = 1;
         },
         {},
         {"D_11", "D_12", "D_13"}},
        {"Deutsch ohne Abitur nicht schriftlich",
         [](Schueler &s) { setKinds(s.finde("D"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"D_13"}},
        {"keine Fremdsprache durchgehend",
         [](Schueler &s) {
             // E ends after semester 2 and F one semester before the end, so neither language runs
             // through.
             setKinds(s.finde("E"), "GKS GKS - - - -", 0);
             setKinds(s.finde("F"), "GKS GKS GKS GKS GKS -");
         },
         {"FS_10"}},
        {"neue Fremdsprache als Leistungskurs",
         [](Schueler &s) { setKinds(s.finde("F"), "GKS GKS LK LK LK LK"); },
         {"FS_11"}},
        {"Fremdsprache als 3. Abiturfach mündlich im 6. Semester",
         [](Schueler &s) {
             setKinds(s.finde("F"), "GKS GKS GKS GKS GKS GKM", 3);
             s.finde("M")->abifach = 0;
         },
         {"FS_12"}},
        {"Fremdsprache als 4. Abiturfach nur bis zum 4. Semester schriftlich",
         [](Schueler &s) {
             setKinds(s.finde("F"), "GKS GKS GKS GKS GKM GKM", 4);
             s.finde("GW")->abifach = 0;
         },
         {"FS_13"}},
        {"erste Fremdsprache mündlich",
         [](Schueler &s) {
             setKinds(s.finde("E"), "GKS GKS GKM GKM GKM GKM", 0);
             s.finde("D")->abifach = 2;
         },
         {"FS_14"}},
        {"keine 2. Fremdsprache",
         [](Schueler &s) {
             // Marks F as the second language, then ends it after semester 2. setKinds does not
             // touch sprfolge, so the mark stays.
             s.finde("F")->sprfolge = QStringLiteral("2");
             setKinds(s.finde("F"), "GKS GKS - - - -");
         },
         {"FS_15"}},
        {"2. Fremdsprache im 2. bis 4. Semester mit je 4 Stunden",
         [](Schueler &s) {
             // The permitted side of the rule above: semesters 2, 3 and 4 with 4 hours each, 12 in
             // all. The hours of semester 2 are in E2_WStd, those of 3 and 4 in w[3] and w[4].
             TFachDaten *f = s.finde("F");
             f->sprfolge = QStringLiteral("2");
             f->E2_WStd = 4;
             setKinds(f, "- GKM GKM GKM - -");
             // Set after setKinds, which never raises hours. Entries 0 to 2 stay 0 because
             // semesters 1 and 2 have fields of their own.
             f->w = {0, 0, 0, 4, 4, 0, 0};
             // Semester 1 is no longer taken, and setKinds leaves its hours alone, so they are
             // cleared by hand.
             f->E1_WStd = 0;
         },
         {},
         {"FS_15"}},
        {"keine 2. Fremdsprache mit Muttersprachprüfung",
         [](Schueler &s) {
             // The same courses as in the case that brought FS_15; spp alone makes the difference.
             s.spp = true;
             s.finde("F")->sprfolge = QStringLiteral("2");
             setKinds(s.finde("F"), "GKS GKS - - - -");
         },
         {},
         {"FS_15"}},
        {"Aufgabenfeld I nur ein Fach",
         [](Schueler &s) {
             // D remains as the one subject of the field. It is written, so the A code comes
             // without the B code.
             setKinds(s.finde("E"), "GKS GKS - - - -", 0);
             setKinds(s.finde("F"), "GKS GKS - - - -");
             setKinds(s.finde("KU"), "GKM GKM - - - -");
         },
         {"ANZ_AGF1_A"},
         {"ANZ_AGF1_B"}},
        {"Aufgabenfeld I nicht schriftlich",
         [](Schueler &s) {
             // The reverse: all subjects of the field stay, but none is written from semester 3
             // on.
             setKinds(s.finde("D"), "GKS GKS GKM GKM GKM GKM", 0);
             setKinds(s.finde("E"), "GKS GKS GKM GKM GKM GKM", 0);
             setKinds(s.finde("F"), "GKS GKS GKM GKM GKM GKM");
         },
         {"ANZ_AGF1_B"},
         {"ANZ_AGF1_A"}},
        {"Gesellschaftswissenschaft nur zwei Semester",
         [](Schueler &s) { setKinds(s.finde("GW"), "GKS GKS GKS GKS - -", 0); },
         {"SW_RE_10"}},
        {"Gesellschaftswissenschaft und Religion je zwei Semester",
         [](Schueler &s) {
             // GW covers semesters 3 and 4, KR covers 5 and 6. Together they fill the four
             // semesters that GW alone left open in the case above.
             setKinds(s.finde("GW"), "GKS GKS GKS GKS - -", 0);
             s.faecher.push_back(fach("KR", "KR", "RE", "- - - - GKS GKS"));
         },
         {},
         {"SW_RE_10"}},
        {"Gesellschaftswissenschaft nicht schriftlich",
         [](Schueler &s) { setKinds(s.finde("GW"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"SW_RE_11", "SW_RE_12"}},
        {"Mathematik nicht im 6. Semester",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKS GKS GKS -", 0); },
         {"M_10"}},
        {"Mathematik als 3. Abiturfach mündlich",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKS GKS GKS GKM"); },
         {"M_11", "ABIF_14"}},
        {"Mathematik als 4. Abiturfach nur zwei Semester schriftlich",
         [](Schueler &s) {
             setKinds(s.finde("M"), "GKS GKS GKS GKS GKM GKM", 4);
             s.finde("GW")->abifach = 0;
         },
         {"M_12"}},
        {"Mathematik nicht schriftlich",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS GKM GKM GKM GKM", 0); },
         {"M_13", "M_NW_10"}},
        {"Naturwissenschaft nicht in Folgesemestern",
         [](Schueler &s) {
             // PH is taken in semesters 3 and 5, so it has two semesters that do not adjoin. BI
             // has to go, or it would satisfy the rule in its place.
             s.entferne(QStringLiteral("BI"));
             setKinds(s.finde("PH"), "GKM GKM GKM - GKM -");
         },
         {"NW_10"}},
        {"drei Leistungskursfächer",
         [](Schueler &s) { setKinds(s.finde("M"), "GKS GKS LK LK LK LK"); },
         {"LK_11"},
         {"LK_10"}},
        {"ein Leistungskursfach",
         [](Schueler &s) { setKinds(s.finde("E"), "GKS GKS GKS GKS GKS GKM"); },
         {"LK_10"}},
        {"vier Grundkurse im 5. Semester",
         [](Schueler &s) { setKinds(s.finde("KU"), "GKM GKM GKM GKM - -"); },
         {"GKS_10_KL"}},
        {"27 Wochenstunden im 5. Semester",
         [](Schueler &s) {
             // Lowers the hours and leaves the courses as they are. The number of basic courses
             // stays the same, so GKS_11_KL is tested apart from GKS_10_KL.
             TFachDaten *k = s.finde("KU");
             k->w[5] = 1;
             k->w[6] = 1;
         },
         {"GKS_11_KL"}},
        {"Abendgymnasium: zu viele anrechenbare Kurse",
         [](Schueler &s) { s.po = QStringLiteral("APO-WBK10-AG"); },
         {"ANZ_AG_2"},
         {"GKS_10_KL", "ANZ_KL_1", "ANZ_KL_2"}},
        {"Abendgymnasium: zu wenige Kurse und Stunden",
         [](Schueler &s) {
             // The value of po selects the rules: with the ending AG the codes for the evening
             // school come instead of those with KL.
             s.po = QStringLiteral("APO-WBK10-AG");
             for (const char *k : {"F", "BI", "PH", "KU"})
                 s.entferne(QString::fromLatin1(k));
             setKinds(s.finde("GW"), "GKS GKS GKS GKS - -", 4);
         },
         {"GKS_10_AG", "GKS_11_AG", "ANZ_AG_1"}},
        {"drei Vertiefungskurse im 3. Semester",
         [](Schueler &s) {
             // Three different keys in the same semester, so each counts as a course of its own.
             for (const char *k : {"V1", "V2", "V3"})
                 s.faecher.push_back(fach(QString::fromLatin1(k), "VX", "", "- - VTF - - -"));
         },
         {"VF_10"}},
        {"Projektkurs in der Einführungsphase",
         [](Schueler &s) {
             // PH accompanies the project, and semesters 3 and 4 adjoin. What is left to object to
             // is the course in semester 1.
             TFachDaten p = fach("PK", "PX", "", "GKM - GKM GKM - -");
             p.leitfach1 = QStringLiteral("PH");
             s.faecher.push_back(p);
         },
         {"PF_10"}},
        {"zwei Projektkurse",
         [](Schueler &s) {
             // Each project would be valid by itself, with leading subject and adjoining
             // semesters; the second one is the violation.
             for (const char *k : {"PK", "PL2"}) {
                 TFachDaten p = fach(QString::fromLatin1(k), "PX", "", "- - GKM GKM - -");
                 p.leitfach1 = QStringLiteral("PH");
                 s.faecher.push_back(p);
             }
         },
         {"PF_11"}},
        {"Projektkurs ohne Leitfach",
         [](Schueler &s) { s.faecher.push_back(fach("PK", "PX", "", "- - GKM GKM - -")); },
         {"PF_13"}},
        {"Projektkurs im 4. und 5. Semester mit Leitfach im 3. und 4.",
         [](Schueler &s) {
             // BI ends with semester 4 while the project runs on into 5. The leading subject need
             // not cover the same semesters, having been taken in 3 and 4 is enough.
             TFachDaten p = fach("PK", "PX", "", "- - - GKM GKM -");
             p.leitfach1 = QStringLiteral("BI");
             s.faecher.push_back(p);
         },
         {},
         {"PF_13", "PF_14"}},
        {"Projektkurs im 3. und 5. Semester",
         [](Schueler &s) {
             // Same leading subject, but with a gap in semester 4. Stricter than GY, where a
             // project in Q1.1 and Q2.1 is accepted.
             TFachDaten p = fach("PK", "PX", "", "- - GKM - GKM -");
             p.leitfach1 = QStringLiteral("BI");
             s.faecher.push_back(p);
         },
         {"PF_14"}},
        {"Kolleg mit 27 anrechenbaren Kursen",
         [](Schueler &s) {
             setKinds(s.finde("KU"), "GKM GKM GKM - - -");
             setKinds(s.finde("BI"), "GKM GKM - - - -");
         },
         {"ANZ_KL_1"}},
        {"Kolleg mit 35 anrechenbaren Kursen",
         [](Schueler &s) {
             // The 30 courses of the base student plus four of IF make 34, and a further semester
             // of BI makes 35.
             TFachDaten i = fach("IF", "IF", "WN", "- - GKM GKM GKM GKM");
             i.w = {0, 0, 0, 2, 2, 2, 2};
             s.faecher.push_back(i);
             setKinds(s.finde("BI"), "GKM GKM GKM GKM GKM -");
             // Needed because semester 5 is new for BI and setKinds leaves its hours as they were.
             s.finde("BI")->w = {0, 0, 0, 3, 3, 3, 0};
         },
         {"ANZ_KL_2"}},
        {"Aufgabenfeld II zu wenige Stunden",
         [](Schueler &s) { s.finde("GW")->w = {0, 0, 0, 3, 3, 3, 3}; },
         {"AGF2_SUMME"}},
        {"Aufgabenfeld I zu wenige Stunden",
         [](Schueler &s) {
             setKinds(s.finde("E"), "GKS GKS - - - -", 0);
             s.entferne(QStringLiteral("F"));
             s.entferne(QStringLiteral("KU"));
             s.finde("D")->abifach = 1;
         },
         {"AGF1_SUMME"}},
        {"Aufgabenfeld III zu wenige Stunden",
         [](Schueler &s) {
             // BI alone is left of the sciences, with 2 + 2 = 4 hours.
             s.entferne(QStringLiteral("PH"));
             s.finde("BI")->w = {0, 0, 0, 2, 2, 0, 0};
         },
         {"AGF3_SUMME"}},
        {"1. Abiturfach Kunst",
         [](Schueler &s) {
             // Takes the 1 over from D, so there is a 1st exam subject and the code is LK1_11
             // rather than LK1_10.
             setKinds(s.finde("KU"), "GKM GKM LK LK LK LK", 1);
             s.finde("D")->abifach = 0;
         },
         {"LK1_11"}},
        {"kein 1. Abiturfach", [](Schueler &s) { s.finde("D")->abifach = 0; }, {"LK1_10", "ABIF_10"}},
        {"Abiturfächer ohne Aufgabenfeld II", [](Schueler &s) { s.finde("GW")->abifach = 0; }, {"ABIF_10"}},
        {"nur Fremdsprache unter Deutsch, Mathematik, Fremdsprache",
         [](Schueler &s) {
             s.finde("D")->abifach = 0;
             s.finde("M")->abifach = 0;
         },
         {"ABIF_11"}},
        {"Religion und Sport als Abiturfächer",
         [](Schueler &s) {
             // GW and M keep their numbers, so 4 and 3 are each given twice. The rule asks just
             // whether religion and sport both have one.
             s.faecher.push_back(fach("KR", "KR", "RE", "- - GKS GKS GKS GKS", 4));
             s.faecher.push_back(fach("SP", "SP", "SP", "- - GKM GKM GKM GKM", 3));
         },
         {"ABIF_12"}},
        {"Sport als 4. Abiturfach",
         [](Schueler &s) {
             // Not permitted here, while GY accepts sport in 4th place.
             s.finde("GW")->abifach = 0;
             s.faecher.push_back(fach("SP", "SP", "SP", "- - GKM GKM GKM GKM", 4));
         },
         {"ABIF_13"}},
        {"Sport als 2. Abiturfach",
         [](Schueler &s) {
             // In 2nd place the rule on sport stays silent, so it must not be widened to every
             // position.
             s.finde("E")->abifach = 0;
             s.faecher.push_back(fach("SP", "SP", "SP", "- - GKM GKM GKM GKM", 2));
         },
         {},
         {"ABIF_13"}},
    };
    pruefeFaelle(QStringLiteral("WB"), wbGrund, faelle);
}

TEST(BelegregelnWB, ReihenfolgeDerCodes)
{
    // Again the order of emission and not of numbers: FS_11 comes before FS_10, LK_11 before
    // LK_10, PF_14 before PF_13.
    const QStringList tabelle = QStringLiteral("D_10 D_11 D_12 D_13 FS_11 FS_10 FS_12 FS_13 FS_14 FS_15 "
                                               "ANZ_AGF1_A ANZ_AGF1_B SW_RE_10 SW_RE_11 SW_RE_12 "
                                               "M_10 M_11 M_12 M_13 NW_10 M_NW_10 LK_11 LK_10 GKS_10_KL "
                                               "GKS_11_KL GKS_10_AG GKS_11_AG VF_10 PF_10 PF_11 "
                                               "PF_14 PF_13 ANZ_KL_1 ANZ_KL_2 ANZ_AG_1 ANZ_AG_2 AGF1_SUMME "
                                               "AGF2_SUMME AGF3_SUMME LK1_11 LK1_10 ABIF_10 "
                                               "ABIF_11 ABIF_12 ABIF_13 ABIF_14")
                                    .split(QLatin1Char(' '));
    Schueler s;
    // An otherwise empty student has no po, and it decides which of the KL and AG rules run.
    s.po = QStringLiteral("APO-WBK10-KL");
    s.faecher.push_back(fach("D", "D", "D", "GKS GKS GKM GKM GKM -", 3));
    s.faecher.push_back(fach("SP", "SP", "SP", "- - GKM GKM GKM GKM", 1));
    s.faecher.push_back(fach("KR", "KR", "RE", "- - GKM GKM GKM GKM", 4));
    // Breaks three rules at once: a course in semester 1, a gap between 3 and 5, and no leading
    // subject.
    s.faecher.push_back(fach("PK", "PX", "", "GKM - GKM - GKM -"));
    const QStringList codes = pruefen(QStringLiteral("WB"), s);
    // The same guard as in the GY test, with a lower bound for the shorter set of rules.
    EXPECT_GE(codes.size(), 15) << qPrintable(codes.join(QLatin1Char(',')));
    int vorher = -1;
    for (const QString &c : codes) {
        const int i = tabelle.indexOf(c);
        ASSERT_GE(i, 0) << qPrintable(c);
        EXPECT_GE(i, vorher) << qPrintable(codes.join(QLatin1Char(',')));
        vorher = i;
    }
}

// The rules walk their lists as positions taken up from the texts: a list changed by hand after the
// run built it is taken up anew, and a second run on the same lists reports what the first did.
TEST(BelegregelnGYGE, ListenNachDemAufbauGeaendert)
{
    // The change acts on the lists inside the checker, not on the student. The cases empty a list,
    // shorten one and put a foreign entry into one, and nicht shows that the untouched rules still
    // find their subjects.
    const std::vector<FallAuf<TAbiturBelegPruefer>> faelle = {
        {"unverändert", [](TAbiturBelegPruefer &) {}, {QStringLiteral("NW_FS_13")},
         {QStringLiteral("D_10"), QStringLiteral("LK_10"), QStringLiteral("SP_10")}},
        {"ohne Deutsch", [](TAbiturBelegPruefer &p) { p.W1_1.clear(); },
         {QStringLiteral("D_10"), QStringLiteral("D_11")}, {QStringLiteral("LK_10")}},
        {"ein Leistungskurs", [](TAbiturBelegPruefer &p) { p.W_LK = ListItem(p.W_LK, 1); },
         {QStringLiteral("LK_10")}, {QStringLiteral("D_10")}},
        {"ohne Sport", [](TAbiturBelegPruefer &p) { p.W5 = QStringLiteral("XX"); },
         {QStringLiteral("SP_10")}, {QStringLiteral("D_10")}},
    };
    for (const FallAuf<TAbiturBelegPruefer> &f : faelle) {
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, gyGrund());
        p.BelegpruefungFuerAbitur();
        // Kept before the second run, because its codes are appended to the same list.
        const QStringList erster = p.GemeldeteCodes();
        f.aendern(p);
        // The second run starts at the sums and goes straight to the rules, so that they work on
        // the lists as changed.
        p.KursSummenBerechnen();
        p.BelegpruefungGYGE(3);
        const QStringList alle = p.GemeldeteCodes();
        // Cuts off the codes of the first run. If that reported 1 code and the list now has 3, the
        // last 2 belong to the second run.
        const QStringList zweiter = alle.mid(erster.size());
        // Compares the text and not the pointer. If the case is renamed, this condition has to
        // follow, or the comparison of the two runs silently drops out.
        if (std::string_view(f.name) == "unverändert") {
            EXPECT_EQ(zweiter, erster);
        }
        codesPruefen(f, zweiter);
    }
}

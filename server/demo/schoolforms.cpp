/*
 * Builds the fixed tables that describe seven kinds of demo school and the subjects taught in
 * them. Each make function fills one profile by position, so its values must stay in the order of
 * the struct's members. Inside a profile the lists depend on each other: paths name levels by
 * their position in the level list, while levels and paths name sections and occupations by text
 * key. schoolProfile builds all profiles on its first call and hands out references, the name
 * functions translate between enumerators and short names, and subjectTaught matches those names
 * against the subject table.
 */
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace {

// Lower secondary levels; the upper school of Gymnasium and Gesamtschule has three levels, one class each.

std::vector<LevelDef> lowerSecondary(const char *sgl, const char *kSI)
{
    // The position in this list is what the paths of a profile refer to: position 0 is grade 5 and
    // position 5 is grade 10. A row inserted or removed here shifts the positions for every
    // profile built on it, and the upTo counts in those profiles have to follow.
    return {{"05", "05", "5", "Klasse 5", "SI", sgl, kSI, 5, NoPhase, true},
            {"06", "06", "6", "Klasse 6", "SI", sgl, kSI, 6, NoPhase, true},
            {"07", "07", "7", "Klasse 7", "SI", sgl, kSI, 7, NoPhase, true},
            {"08", "08", "8", "Klasse 8", "SI", sgl, kSI, 8, NoPhase, true},
            {"09", "09", "9", "Klasse 9", "SI", sgl, kSI, 9, NoPhase, true},
            {"10", "10", "10", "Klasse 10", "SI", sgl, kSI, 10, NoPhase, true}};
}

// Puts the three upper school levels behind the six lower ones, giving positions 6 to 8 and grades
// 11 to 13. The section key is the same for all nine levels, but the regulation changes on the
// way: grades 5 to 10 carry kSI, the levels from EF on carry kGOSt.
std::vector<LevelDef> withUpperSchool(const char *sgl, const char *kSI, const char *kGOSt)
{
    std::vector<LevelDef> l = lowerSecondary(sgl, kSI);
    // The quoted EF is the level's code and label; the unquoted EF further on is the phase
    // constant. Both have to be changed together, as nothing derives one from the other.
    l.push_back({"EF", "EF", "EF", "Einführungsphase", "SII-1", sgl, kGOSt, 11, EF, true});
    l.push_back({"Q1", "Q1", "Q1", "Qualifikationsphase 1", "SII-2", sgl, kGOSt, 12, Q1, true});
    l.push_back({"Q2", "Q2", "Q2", "Qualifikationsphase 2", "SII-3", sgl, kGOSt, 13, Q2, true});
    return l;
}

// Lists the positions 0 to n - 1, for a path that runs through all levels of a school: upTo(6)
// gives 0, 1, 2, 3, 4, 5. The argument must equal the length of the level list, since a larger one
// would name levels that do not exist. Zero or a negative number gives an empty path.
std::vector<int> upTo(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

SchoolProfile makeG()
{
    const char *po = "AO-GS";
    // The two paths differ in the third entry year at position 2. The path with 94 skips it and
    // runs through grades 1, 2, 3, 4; the path with 6 includes it and runs through 1, 2, 2, 3, 4.
    // That is why E2 and E3 both count as grade 2, and why a grade does not identify a level here.
    return {SchoolForm::G,
            "G",
            "02",
            "Grundschule",
            "Städtische Grundschule Lindenau-Nord",
            "Gemeinschaftsgrundschule",
            "Primarstufe",
            "grundschule-lindenau.kelv.de",
            110390,
            {{"E1", "E1", "E1", "Schuleingangsphase, 1. Jahr", "Pr", "***", po, 1, NoPhase, false},
             {"E2", "E2", "E2", "Schuleingangsphase, 2. Jahr", "Pr", "***", po, 2, NoPhase, false},
             {"E3", "E3", "E3", "Schuleingangsphase, 3. Jahr", "Pr", "***", po, 2, NoPhase, false},
             {"03", "03", "3", "Klasse 3", "Pr", "***", po, 3, NoPhase, true},
             {"04", "04", "4", "Klasse 4", "Pr", "***", po, 4, NoPhase, true}},
            {{{0, 1, 3, 4}, 94, nullptr}, {{0, 1, 2, 3, 4}, 6, nullptr}},
            {{"***", "Grundschule", "Grundschule", 0}},
            {},
            false,
            6};
}

// One path through the six lower secondary levels. The section key handed to lowerSecondary has to
// reappear as the key in the section list below, here "***", or the levels would point to a
// section that the profile does not describe.
SchoolProfile makeR()
{
    return {SchoolForm::R,
            "R",
            "10",
            "Realschule",
            "Städtische Realschule am Kelvufer",
            "Realschule der Stadt Lindenau",
            "Sekundarstufe I",
            "realschule-kelvufer.kelv.de",
            167520,
            lowerSecondary("***", "R/APO-SI05"),
            {{upTo(6), 100, nullptr}},
            {{"***", "Realschule", "Realschule", 0}},
            {},
            false,
            10};
}

// Six lower and three upper levels make the nine that upTo(9) walks through. The flag before the
// last number is true in just those profiles whose levels carry the phases EF, Q1 and Q2: this
// one, makeGY and makeWB. A vocational profile with grades 11 to 13 but no such phases has it
// false.
SchoolProfile makeGE()
{
    return {SchoolForm::GE,
            "GE",
            "15",
            "Gesamtschule",
            "Gesamtschule Lindenau-Birkenfeld",
            "Städtische Gesamtschule",
            "Sekundarstufen I und II",
            "gesamtschule-lindenau.kelv.de",
            192310,
            withUpperSchool("***", "GE/APO-SI20", "APO-GOSt(C)10"),
            {{upTo(9), 100, nullptr}},
            {{"***", "Gesamtschule", "Gesamtschule", 0}},
            {},
            true,
            10};
}

// Built like makeGE, but with a section key of its own. "G9" stands both in the call that creates
// the levels and in the section list, and the two must stay equal.
SchoolProfile makeGY()
{
    return {SchoolForm::GY,
            "GY",
            "20",
            "Gymnasium",
            "Städtisches Gymnasium am Lindenhof",
            "Gymnasium der Stadt Lindenau",
            "Sekundarstufen I und II",
            "gymnasium-lindenhof.kelv.de",
            187240,
            withUpperSchool("G9", "GY/APO-SI05", "APO-GOSt(C)10/G9"),
            {{upTo(9), 100, nullptr}},
            {{"G9", "Gymnasium, neunjähriger Bildungsgang", "Gymnasium (G9)", 0}},
            {},
            true,
            10};
}

// The 32 levels have positions 0 to 31, and the paths below count on them, so a new level belongs
// at the end of the list with a path of its own. The first code repeats between sections, which
// leaves the second one to tell levels apart: "C01-3E" has its suffix because "C01-3" is taken at
// position 6. Those two share section and regulation but belong to different occupations,
// "10-114-00" and "ET", through their paths.
SchoolProfile makeBK()
{
    // Grade and regulation are written out for each level because neither follows from the other
    // codes. Level "01" is grade 11 in A01 but grade 12 in E01, and section A13 has one level
    // under APO-BK-11/A-JOA and another under APO-BK-15/A-AV. The text at the end of a path must
    // be a key of the occupation list, or null as for positions 7 to 9. The numbers of the paths
    // add up to 144 here, whereas they add up to 100 in the other profiles.
    return {
        SchoolForm::BK,
        "BK",
        "30",
        "Berufskolleg",
        "Berufskolleg Lindenau",
        "Berufskolleg für Technik und Wirtschaft",
        "Sekundarstufe II",
        "berufskolleg-lindenau.kelv.de",
        178620,
        {{"01", "A01-1", "IT1", "Fachinformatik, Grundstufe", "SII-BK", "A01", "APO-BK-15/A-FK", 11, NoPhase,
          true},
         {"02", "A01-2", "IT2", "Fachinformatik, Fachstufe 1", "SII-BK", "A01", "APO-BK-15/A-FK", 12, NoPhase,
          true},
         {"03", "A01-3", "IT3", "Fachinformatik, Fachstufe 2", "SII-BK", "A01", "APO-BK-15/A-FK", 13, NoPhase,
          true},
         {"01", "B01-1", "BFW", "Berufsfachschule Wirtschaft", "SII-BK", "B01", "APO-BK-15/B", 11, NoPhase,
          true},
         {"01", "C01-1", "BT1", "Berufsfachschule Technik, 1. Jahr", "SII-BK", "C01", "APO-BK-15/C-BFS-BAB",
          11, NoPhase, true},
         {"02", "C01-2", "BT2", "Berufsfachschule Technik, 2. Jahr", "SII-BK", "C01", "APO-BK-15/C-BFS-BAB",
          12, NoPhase, true},
         {"03", "C01-3", "BT3", "Berufsfachschule Technik, 3. Jahr", "SII-BK", "C01", "APO-BK-15/C-BFS-BAB",
          13, NoPhase, true},
         {"11", "D01-11", "WG11", "Wirtschaftsgymnasium 11", "SII-1", "D01", "APO-BK-15/D-BAB", 11, NoPhase,
          true},
         {"12", "D01-12", "WG12", "Wirtschaftsgymnasium 12", "SII-2", "D01", "APO-BK-15/D-BAB", 12, NoPhase,
          true},
         {"13", "D01-13", "WG13", "Wirtschaftsgymnasium 13", "SII-3", "D01", "APO-BK-15/D-BAB", 13, NoPhase,
          true},
         {"01", "E01-1", "FST1", "Fachschule Technik, 1. Jahr", "SII-BK", "E01", "APO-BK-15/E", 12, NoPhase,
          true},
         {"02", "E01-2", "FST2", "Fachschule Technik, 2. Jahr", "SII-BK", "E01", "APO-BK-15/E", 13, NoPhase,
          true},
         // One final-year class for every section whose rules differ (12 onwards).
         {"03", "A02-3", "FH3", "Fachklasse mit Fachhochschulreife", "SII-BK", "A02", "APO-BK-15/A-FK", 13,
          NoPhase, true},
         {"01", "A05-1", "BGJ", "Berufsgrundschuljahr", "SII-BK", "A05", "APO-BK-11/A-BG", 11, NoPhase, true},
         {"01", "A12-1", "VBG", "Vorklasse zum Berufsgrundschuljahr", "SII-BK", "A12", "APO-BK-11/A-VBG", 11,
          NoPhase, true},
         {"02", "A13-2", "JOA", "Klasse für Jugendliche ohne Ausbildungsverhältnis", "SII-BK", "A13",
          "APO-BK-11/A-JOA", 12, NoPhase, true},
         {"01", "A13-1", "AV", "Ausbildungsvorbereitung", "SII-BK", "A13", "APO-BK-15/A-AV", 11, NoPhase, true},
         {"01", "B02-1", "BFM", "Berufsfachschule, Mittlerer Schulabschluss", "SII-BK", "B02", "APO-BK-15/B", 11,
          NoPhase, true},
         {"01", "B03-1", "BFQ", "Berufsfachschule, berufliche Grundbildung", "SII-BK", "B03", "APO-BK-11/B", 11,
          NoPhase, true},
         {"01", "B06-1", "BFE", "Berufsfachschule, Erweiterter Erster Schulabschluss", "SII-BK", "B06",
          "APO-BK-15/B", 11, NoPhase, true},
         {"01", "B07-1", "BFK", "Berufsfachschule, berufliche Kenntnisse", "SII-BK", "B07", "APO-BK-15/B", 11,
          NoPhase, true},
         {"01", "B08-1", "BFA", "Berufsfachschule, Berufsabschluss", "SII-BK", "B08", "APO-BK-15/B", 11, NoPhase,
          true},
         {"03", "C02-3", "BA3", "Berufsfachschule, Berufsabschluss ohne Fachhochschulreife", "SII-BK", "C02",
          "APO-BK-15/C-BFS-BAB", 13, NoPhase, true},
         {"03", "C03-3", "BK3", "Berufsfachschule, berufliche Kenntnisse und Fachhochschulreife", "SII-BK", "C03",
          "APO-BK-15/C-BFS-BK", 13, NoPhase, true},
         {"03", "C13-3", "BKN", "Berufsfachschule, berufliche Kenntnisse (Fassung 2013)", "SII-BK", "C13",
          "APO-BK-13/C-BFS-BK", 13, NoPhase, true},
         {"11", "C05-11", "FO11", "Fachoberschule Klasse 11", "SII-BK", "C05", "APO-BK-15/C-FOS", 11, NoPhase,
          true},
         {"12", "C06-12", "FO12", "Fachoberschule Klasse 12", "SII-BK", "C06", "APO-BK-15/C-FOS", 12, NoPhase,
          true},
         {"12", "C07-12", "FB12", "Fachoberschule Klasse 12 B", "SII-BK", "C07", "APO-BK-15/C-FOS", 12, NoPhase,
          true},
         {"13", "D03-13", "ERZ", "Berufliches Gymnasium, Erziehung", "SII-3", "D03", "APO-BK-15/D-BAB", 13,
          NoPhase, true},
         {"13", "D05-13", "FO13", "Fachoberschule Klasse 13", "SII-BK", "D05", "APO-BK-15/D-FOS13", 13, NoPhase,
          true},
         {"02", "E03-2", "FSE2", "Fachschule Elektrotechnik, 2. Jahr", "SII-BK", "E03", "APO-BK-15/E", 13,
          NoPhase, true},
         {"03", "C01-3E", "BE3", "Berufsfachschule Elektrotechnik, 3. Jahr", "SII-BK", "C01",
          "APO-BK-15/C-BFS-BAB", 13, NoPhase, true}},
        {{{0, 1, 2}, 40, "FI"},
         {{3}, 12, "KB"},
         {{4, 5, 6}, 18, "ET"},
         {{7, 8, 9}, 20, nullptr},
         {{10, 11}, 10, "TE"},
         {{12}, 3, "FI"},
         {{13}, 2, "KB"},
         {{14}, 2, "KB"},
         {{15}, 2, "KB"},
         {{16}, 2, "KB"},
         {{17}, 3, "BP"},
         {{18}, 2, "KB"},
         {{19}, 2, "KB"},
         {{20}, 2, "KB"},
         {{21}, 3, "KB"},
         {{22}, 2, "ET"},
         {{23}, 3, "ET"},
         {{24}, 2, "ET"},
         {{25}, 2, "ET"},
         {{26}, 2, "ET"},
         {{27}, 2, "ET"},
         {{28}, 2, "EZ"},
         {{29}, 2, "KB"},
         {{30}, 2, "220-108-00"},
         {{31}, 2, "10-114-00"}},
        {{"A01", "Berufsschule – Fachklassen des dualen Systems", "Berufsschule", 10},
         {"B01", "Berufsfachschule – berufliche Kenntnisse und Erster Schulabschluss", "Berufsfachschule",
          22},
         {"C01", "Berufsfachschule – Berufsabschluss und Fachhochschulreife", "Berufsfachschule (BAB/FHR)",
          31},
         {"D01", "Berufliches Gymnasium – Berufsabschluss und Allgemeine Hochschulreife",
          "Berufliches Gymnasium", 41},
         {"E01", "Fachschule – Weiterbildung, Vollzeit", "Fachschule", 0},
         {"A02", "Berufsschule – Fachklassen mit Fachhochschulreife", "Berufsschule (FHR)", 10},
         {"A05", "Berufsgrundschuljahr", "Berufsgrundschuljahr", 12},
         {"A12", "Vorklasse zum Berufsgrundschuljahr", "Vorklasse", 12},
         {"A13", "Ausbildungsvorbereitung", "Ausbildungsvorbereitung", 12},
         {"B02", "Berufsfachschule – Mittlerer Schulabschluss", "Berufsfachschule (MSA)", 22},
         {"B03", "Berufsfachschule – berufliche Grundbildung", "Berufsfachschule (BG)", 22},
         {"B06", "Berufsfachschule – Erweiterter Erster Schulabschluss", "Berufsfachschule (EESA)", 22},
         {"B07", "Berufsfachschule – berufliche Kenntnisse", "Berufsfachschule (BK)", 22},
         {"B08", "Berufsfachschule – Berufsabschluss", "Berufsfachschule (BAB)", 22},
         {"C02", "Berufsfachschule – Berufsabschluss", "Berufsfachschule (BAB)", 31},
         {"C03", "Berufsfachschule – berufliche Kenntnisse und Fachhochschulreife", "Berufsfachschule (FHR)", 31},
         {"C13", "Berufsfachschule – berufliche Kenntnisse und Fachhochschulreife (2013)", "Berufsfachschule (2013)",
          31},
         {"C05", "Fachoberschule – Klasse 11", "Fachoberschule 11", 33},
         {"C06", "Fachoberschule – Klasse 12", "Fachoberschule 12", 33},
         {"C07", "Fachoberschule – Klasse 12 B", "Fachoberschule 12 B", 33},
         {"D03", "Berufliches Gymnasium – Erziehung", "Berufliches Gymnasium (Erziehung)", 41},
         {"D05", "Fachoberschule – Klasse 13", "Fachoberschule 13", 42},
         {"E03", "Fachschule – Weiterbildung, Teilzeit", "Fachschule (Teilzeit)", 0}},
        {{"FI", "Fachinformatiker/-in", "101", "01", 10,
          "LF1 Das Unternehmen und die eigene Rolle im Betrieb beschreiben;LF2 Arbeitsplätze nach "
          "Kundenwunsch ausstatten;LF3 Clients in Netzwerke einbinden;LF4 Schutzbedarfsanalyse im eigenen "
          "Arbeitsbereich durchführen"},
         {"KB", "Berufliche Kenntnisse (Wirtschaft und Verwaltung)", "202", "00", 22, nullptr},
         {"ET", "Elektrotechnische Assistenz", "301", "00", 31, nullptr},
         {"TE", "Staatlich geprüfte Techniker/-in (Elektrotechnik)", "501", "00", 0, nullptr},
         // Identifiers and keys that the final-examination rules compare.
         {"BP", "Berufsfachschule mit Fachpraxis", "115", "00", 22, nullptr},
         {"EZ", "Staatlich anerkannte/r Erzieher/-in", "401", "00", 41, nullptr},
         {"220-108-00", "Staatlich geprüfte Techniker/-in (Elektrotechnik, Teilzeit)", "108", "00", 0, nullptr},
         {"10-114-00", "Staatlich geprüfte/-r Assistent/-in für Elektrotechnik", "114", "00", 31, nullptr}},
        false,
        16};
}

// Two sections with the same three phases stand one after the other. The codes EF, Q1 and Q2
// therefore occur twice, and the prefixes KL and AG in the second code keep the levels distinct.
// Positions 0 to 2 and 3 to 5 form separate paths, so no path crosses from one section into the
// other.
SchoolProfile makeWB()
{
    return {
        SchoolForm::WB,
        "WB",
        "88",
        "Weiterbildungskolleg",
        "Weiterbildungskolleg Lindenau",
        "Abendgymnasium und Kolleg",
        "Zweiter Bildungsweg",
        "wbk-lindenau.kelv.de",
        195430,
        {{"EF", "KL-EF", "KEF", "Kolleg, Einführungsphase", "SII-1", "KL", "APO-WBK10-KL", 11, EF, true},
         {"Q1", "KL-Q1", "KQ1", "Kolleg, Qualifikationsphase 1", "SII-2", "KL", "APO-WBK10-KL", 12, Q1, true},
         {"Q2", "KL-Q2", "KQ2", "Kolleg, Qualifikationsphase 2", "SII-3", "KL", "APO-WBK10-KL", 13, Q2, true},
         {"EF", "AG-EF", "AEF", "Abendgymnasium, Einführungsphase", "SII-1", "AG", "APO-WBK10-AG", 11, EF,
          true},
         {"Q1", "AG-Q1", "AQ1", "Abendgymnasium, Qualifikationsphase 1", "SII-2", "AG", "APO-WBK10-AG", 12,
          Q1, true},
         {"Q2", "AG-Q2", "AQ2", "Abendgymnasium, Qualifikationsphase 2", "SII-3", "AG", "APO-WBK10-AG", 13,
          Q2, true}},
        {{{0, 1, 2}, 55, nullptr}, {{3, 4, 5}, 45, nullptr}},
        {{"KL", "Kolleg", "Kolleg", 0}, {"AG", "Abendgymnasium", "Abendgymnasium", 0}},
        {},
        true,
        20};
}

// Shares levels, regulation key and path with makeR and differs in its names and numbers. The
// subject table has no entry for BA; subjectTaught substitutes R instead, so a change to the
// subjects of R reaches this school as well.
SchoolProfile makeBA()
{
    return {SchoolForm::BA,
            "BA",
            "90",
            "Schule der Schulform BA",
            "Internationale Schule Lindenau",
            "Sekundarschule mit Grade-Modul-Dateien",
            "Sekundarstufe I",
            "internationale-schule-lindenau.kelv.de",
            171280,
            lowerSecondary("***", "R/APO-SI05"),
            {{upTo(6), 100, nullptr}},
            {{"***", "Schule der Schulform BA", "Schulform BA", 0}},
            {},
            false,
            10};
}

} // namespace

// The order matters: schoolFormFromName uses the position of a name as the index into its own
// array of enumerators. A new form has to go into both at the same place.
QStringList schoolFormNames()
{
    return {QStringLiteral("G"),  QStringLiteral("R"),  QStringLiteral("GE"),
            QStringLiteral("GY"), QStringLiteral("BK"), QStringLiteral("WB"), QStringLiteral("BA")};
}

// Ignores case and surrounding spaces: " gy " becomes "GY", found at position 3, which gives
// SchoolForm::GY. An unknown or empty name returns false and leaves the target untouched. The
// target may be null when the caller only wants to know whether the name is valid.
bool schoolFormFromName(const QString &name, SchoolForm *form)
{
    // Parallel to schoolFormNames, entry by entry.
    static const SchoolForm forms[] = {SchoolForm::G,  SchoolForm::R,  SchoolForm::GE,
                                       SchoolForm::GY, SchoolForm::BK, SchoolForm::WB, SchoolForm::BA};
    const int i = int(schoolFormNames().indexOf(name.trimmed().toUpper()));
    if (i < 0)
        return false;
    if (form)
        *form = forms[i];
    return true;
}

// Takes the name from the profile, not from schoolFormNames, so both spellings must agree for a
// name to survive the way to an enumerator and back. The first call builds all profiles. The short
// names are plain ASCII, which makes the Latin-1 conversion exact.
QString schoolFormName(SchoolForm form)
{
    return QString::fromLatin1(schoolProfile(form).krz);
}

// The reference stays valid until the program ends, so callers may keep it without copying the
// profile.
const SchoolProfile &schoolProfile(SchoolForm form)
{
    // Filled once, on the first call, for all seven forms. The make functions must not call
    // schoolProfile or schoolFormName, because entering this initialisation again while it runs is
    // undefined behaviour.
    static const SchoolProfile profiles[] = {makeG(), makeR(), makeGE(), makeGY(), makeBK(), makeWB(), makeBA()};
    // The enumerator is the index, without a range check. This works only while the enumerators
    // are numbered from 0 in the order of the array above.
    return profiles[int(form)];
}

// A subject applies where both its grade range and its list of forms fit: Chemie starts in grade
// 8, and Praktische Philosophie ends with grade 10, where Philosophie takes over from 11. Rows are
// filled by position and may stop early; a row that needs the last text but not the one before it
// has to write nullptr in between, as Englisch does. The forms are separated by semicolons without
// spaces, because subjectTaught compares the pieces exactly.
const std::vector<SubjectDef> &demoSubjects()
{
    // Grades 1..13; vocational levels count as 11..13.
    static const std::vector<SubjectDef> list = {
        {"D", "Deutsch", "D", "1", 1, 13, 4, Core, false, "G;R;GE;GY;BK;WB"},
        {"E", "Englisch", "E", "1", 3, 13, 4, Core, true, "G;R;GE;GY;BK;WB", nullptr, "E5"},
        {"F", "Französisch", "F", "1", 7, 13, 3, SecondLanguage, true, "R;GE;GY", nullptr, "F7"},
        {"L", "Latein", "L", "1", 7, 13, 3, SecondLanguage, true, "GY", nullptr, "L7"},
        {"S0", "Spanisch (neu einsetzend)", "S0", "1", 11, 13, 4, NewLanguage, true, "GE;GY;WB"},
        {"KU", "Kunst", "KU", "1", 1, 13, 2, Arts, false, "G;R;GE;GY"},
        {"MU", "Musik", "MU", "1", 1, 13, 2, Arts, false, "G;R;GE;GY"},
        {"LI", "Literatur", "LI", "1", 12, 12, 3, Literature, false, "GE;GY"},
        {"IN", "Instrumentalpraktischer Grundkurs", "IN", "1", 12, 12, 3, PracticalMusic, false, "GY"},
        {"SU", "Sachunterricht", nullptr, "", 1, 4, 3, Other, false, "G"},
        {"GE", "Geschichte", "GE", "2", 6, 13, 2, Society, false, "R;GE;GY;WB"},
        {"EK", "Erdkunde", "EK", "2", 5, 11, 2, Other, false, "R;GE;GY", "E"},
        {"SW", "Sozialwissenschaften", "SW", "2", 7, 13, 2, Society, false, "R;GE;GY;WB"},
        {"PK", "Politik/Gesellschaftslehre", "PK", "2", 11, 13, 2, Other, false, "BK"},
        {"M", "Mathematik", "M", "3", 1, 13, 4, Core, false, "G;R;GE;GY;BK;WB"},
        {"BI", "Biologie", "BI", "3", 5, 13, 2, Science, false, "R;GE;GY;WB"},
        {"CH", "Chemie", "CH", "3", 8, 13, 2, Science, false, "R;GE;GY;WB"},
        {"PH", "Physik", "PH", "3", 6, 13, 2, Science, false, "R;GE;GY;WB"},
        {"IF", "Informatik", "IF", "3", 9, 13, 2, Other, false, "R;GE;GY"},
        {"VX", "Vertiefungskurs Mathematik", "VX", "3", 11, 11, 2, DeepeningCourse, false, "GE;GY"},
        {"PX", "Projektkurs Geschichte", "PX", "", 12, 12, 2, ProjectCourse, false, "GY"},
        {"KR", "Katholische Religionslehre", "KR", "2", 1, 13, 2, Religion, false, "G;R;GE;GY;BK"},
        {"ER", "Evangelische Religionslehre", "ER", "2", 1, 13, 2, Religion, false, "G;R;GE;GY;BK"},
        {"PP", "Praktische Philosophie", "PP", "2", 1, 10, 2, Religion, false, "G;R;GE;GY"},
        {"PL", "Philosophie", "PL", "2", 11, 13, 2, Religion, false, "GE;GY;BK"},
        {"SP", "Sport", "SP", "", 1, 13, 3, Other, false, "G;R;GE;GY;BK"},
        {"WBL", "Wirtschafts- und Betriebslehre", nullptr, "", 11, 13, 2, Vocational, false, "BK"},
        {"LF", "Lernfelder des Ausbildungsberufs", nullptr, "", 11, 13, 8, Vocational, false, "BK"},
    };
    return list;
}

// Looks at the school form alone. The first and last grade of the subject are left to the caller:
// Sachunterricht counts as taught in G although it ends with grade 4.
bool subjectTaught(const SubjectDef &s, SchoolForm form)
{
    // BA teaches as the general secondary school does.
    const QString name = form == SchoolForm::BA ? QStringLiteral("R") : schoolFormName(form);
    // Splitting compares whole names. A plain text search would find "G" inside "R;GE;GY" and give
    // the primary school Erdkunde.
    return QString::fromLatin1(s.forms).split(QLatin1Char(';')).contains(name);
}

} // namespace ovrak::demo

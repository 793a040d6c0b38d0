/*
 * Fills the phrase tables Floskelgruppen and Floskeln and, if K_Ankreuzdaten is empty, its one row
 * of tick-box texts. A single call builds a writer, and its run method writes the groups first,
 * because phrases refer to them by code. Phrase rows pass through one insert helper, which takes a
 * finished code, so the callers do the numbering. The school form matters only for the group
 * "ÜG45", which is left out together with its phrases unless the form is G. Subject phrases depend
 * on subjects and grade levels already in the database.
 */
#include "server/demo/floskeldemo.h"

#include <QHash>

#include "server/demo/demowriter.h"
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace {

// Decodes a literal with umlauts into a QString. The source literals have to be UTF-8, otherwise
// codes such as "FÖRD" would reach the table garbled and no longer match.
QString fdU8(const char *text)
{
    return QString::fromUtf8(text);
}

class PhraseWriter : public DemoWriter
{
public:
    PhraseWriter(db::Connection &c, SchoolForm form) : DemoWriter(c), m_form(form) {}

    // The groups come first so that the group code in a phrase row names an existing group. The
    // other three steps do not read each other's rows.
    void run()
    {
        groups();
        generalPhrases();
        subjectPhrases();
        tickBoxTexts();
    }

private:
    void groups()
    {
        struct G
        {
            const char *code, *name, *main;
            // Stored as the plain number, so a group without colour gets 0 and not NULL.
            int colour; // blue, green, red from high to low; 0 none
        };
        // Going by the byte order noted above, 0xC8F0FF for "ASV" is blue 200, green 240 and red
        // 255, a light yellow. Written as a web colour the same digits would swap red and blue.
        static const G list[] = {{"ALLG", "Allgemeine Floskeln", "ALLG", 0},
                                 {"ASV", "Floskeln für Arbeits- und Sozialverhalten", "ASV", 0xC8F0FF},
                                 {"AUE", "Floskeln für außerunterrichtliches Engagement", "AUE", 0xD8F5D8},
                                 {"ZB", "Floskeln für Zeugnisbemerkungen", "ZB", 0},
                                 {"FACH", "Fachbezogene Floskeln", "FACH", 0xF5E0C8},
                                 {"VERM", "Floskeln für Vermerke", "VERM", 0},
                                 {"FÖRD", "Floskeln für Fördermaßnahmen", "FÖRD", 0xE6D8F0},
                                 {"VERS", "Bemerkung zur Versetzung", "VERS", 0},
                                 {"FSP", "Bemerkung zum Förderschwerpunkt", "FSP", 0},
                                 {"ÜG45", "Übergangsempfehlung", "ÜG45", 0xD0E8F8}};
        for (const G &g : list) {
            // Compares the undecoded bytes, which works because both literals have the same source
            // encoding. generalPhrases() has the same test; change both together, or phrases would
            // name a group that was not written.
            if (qstrcmp(g.code, "ÜG45") == 0 && m_form != SchoolForm::G)
                continue;
            exec(QStringLiteral(
                     "INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe, Farbe) VALUES (?, ?, "
                     "?, ?)"),
                 {fdU8(g.code), fdU8(g.name), fdU8(g.main), g.colour});
        }
    }

    // Subject, level and grade stay empty QVariants for phrases that apply everywhere; only the
    // FACH phrases pass them. The code is stored as given, so the caller has to keep it distinct.
    void phrase(const QString &code, const char *group, const QString &text, const QVariant &subject = {},
                const QVariant &level = {}, const QVariant &grade = {})
    {
        exec(QStringLiteral(
                 "INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext, Floskelfach, Floskelniveau, "
                 "Floskeljahrgang) VALUES (?, ?, ?, ?, ?, ?)"),
             {code, fdU8(group), text, subject, level, grade});
    }

    void generalPhrases()
    {
        struct P
        {
            const char *group, *text;
        };
        // The order within a group decides the generated codes: a new entry in the middle moves
        // the numbers of the later entries of that group. Placeholders such as $Vorname$ are
        // stored unresolved.
        static const P list[] = {
            {"ALLG", "$Vorname$ hat im vergangenen Halbjahr gute Fortschritte gemacht."},
            {"ALLG", "$Vorname$ ist in der Klassengemeinschaft gut angenommen."},
            {"AUE", "$Vorname$ hat sich in der Schülervertretung engagiert."},
            {"AUE", "$Vorname$ hat erfolgreich an der Arbeitsgemeinschaft Schulgarten teilgenommen."},
            {"AUE", "$Vorname$ war als Streitschlichter/in tätig."},
            {"ZB", "$Vorname$ hat am Unterricht im Fach Religionslehre nicht teilgenommen."},
            {"ZB", "Die Versetzung ist gefährdet."},
            {"VERM", "Elterngespräch geführt."},
            {"VERM", "Schriftliche Mitteilung an die Erziehungsberechtigten versandt."},
            {"FÖRD", "$Vorname$ nimmt an der Förderung in Lesen und Rechtschreiben teil."},
            {"FÖRD", "Zusätzliche Übungszeit in Mathematik wird empfohlen."},
            {"VERS", "$Vorname$ wird in die nächste Klasse versetzt."},
            {"FSP", "$Vorname$ wird im Förderschwerpunkt Lernen unterrichtet."},
            {"ÜG45", "Für $Vorname$ wird der Besuch eines Gymnasiums empfohlen."},
            {"ÜG45", "Für $Vorname$ wird der Besuch einer Realschule empfohlen."},
            {"ÜG45", "Für $Vorname$ wird der Besuch einer Gesamtschule empfohlen."},
        };
        // One running number per group. A group seen for the first time starts from 0 and is
        // incremented before use, so the third AUE phrase becomes "#AUE-03" wherever it stands in
        // the list.
        QHash<QString, int> counter;
        for (const P &p : list) {
            if (qstrcmp(p.group, "ÜG45") == 0 && m_form != SchoolForm::G)
                continue;
            const QString group = fdU8(p.group);
            phrase(QStringLiteral("#%1-%2").arg(group).arg(++counter[group], 2, 10, QLatin1Char('0')),
                   p.group, fdU8(p.text));
        }
        // This code has no "#" and no number and bypasses the counter, so the generated ALLG codes
        // keep their sequence.
        phrase(QStringLiteral("GUT"), "ALLG", fdU8("$Vorname$ hat gut mitgearbeitet.")); // typed by hand
        // Working and social behaviour: one prefix past 99 generated codes.
        static const char *const asv[] = {
            "arbeitet konzentriert",   "arbeitet selbstständig", "hilft anderen",  "hält Regeln ein",
            "bringt eigene Ideen ein", "arbeitet sorgfältig",    "ist zuverlässig"};
        static const char *const how[] = {"stets", "meistens", "häufig", "manchmal", "selten"};
        // Seven behaviours times five adverbs give 35 texts a round, so 105 rows take three
        // rounds. The first 99 codes have two digits and the last six have three.
        int n = 0;
        for (int round = 0; n < 105; ++round)
            for (const char *a : asv)
                for (const char *h : how) {
                    // Leaves only the adverb loop; the behaviour loop runs on without inserting
                    // until the round ends. It holds the limit when a changed list length no
                    // longer divides 105 evenly.
                    if (n >= 105)
                        break;
                    // Puts the adverb behind the verb by cutting at the first blank: "bringt
                    // eigene Ideen ein" with "häufig" becomes "bringt häufig eigene Ideen ein".
                    // From the second round on the text repeats, so the suffix "(Stufe 2)" or
                    // "(Stufe 3)" keeps it distinct.
                    const QString text = round == 0
                                             ? QStringLiteral("$Vorname$ %1 %2.")
                                                   .arg(fdU8(a).section(' ', 0, 0),
                                                        fdU8(h) + QLatin1Char(' ') + fdU8(a).section(' ', 1))
                                             : QStringLiteral("$Vorname$ %1 %2 (Stufe %3).")
                                                   .arg(fdU8(a).section(' ', 0, 0),
                                                        fdU8(h) + QLatin1Char(' ') + fdU8(a).section(' ', 1))
                                                   .arg(round + 1);
                    // The width 2 is a minimum, so number 7 gives "#ASV-07" and number 100 gives
                    // "#ASV-100". Sorted as text, "#ASV-100" stands between "#ASV-10" and
                    // "#ASV-11".
                    phrase(QStringLiteral("#ASV-%1").arg(++n, 2, 10, QLatin1Char('0')), "ASV", text);
                }
    }

    void subjectPhrases()
    {
        // A subject the school does not have is missing from the result and simply gets no
        // phrases.
        const QList<QVariantList> subjects = rows(QStringLiteral(
            "SELECT FachKrz FROM EigeneSchule_Faecher WHERE FachKrz IN ('D', 'M', 'E') ORDER BY FachKrz"));
        // Collects the first two different statistics codes in sort order, since several grade
        // levels may share one code. If none is set, the list stays empty and no subject phrase is
        // written.
        QStringList grades;
        for (const QVariantList &g :
             rows(QStringLiteral("SELECT ASDJahrgang FROM EigeneSchule_Jahrgaenge WHERE "
                                 "ASDJahrgang IS NOT NULL ORDER BY Sortierung")))
            if (!grades.contains(g[0].toString()) && grades.size() < 2)
                grades << g[0].toString();
        // The index is the level minus one, so the order has to run from the strongest statement
        // to the weakest.
        static const char *const texts[] = {"$Vorname$ zeigt im Fach %1 sehr sichere Kenntnisse.",
                                            "$Vorname$ arbeitet im Fach %1 meist selbstständig.",
                                            "$Vorname$ braucht im Fach %1 noch Unterstützung."};
        for (const QVariantList &s : subjects) {
            const QString subject = s[0].toString();
            // Counts across grades and levels, not per grade, so that codes stay distinct within
            // the subject. With two grades there are six: level 2 of the second grade is number 5,
            // for D "#FACH-D-05" with level "02".
            int n = 0;
            for (const QString &grade : std::as_const(grades))
                for (int level = 1; level <= 3; ++level)
                    phrase(QStringLiteral("#FACH-%1-%2").arg(subject).arg(++n, 2, 10, QLatin1Char('0')),
                           "FACH", fdU8(texts[level - 1]).arg(subject), subject,
                           QStringLiteral("%1").arg(level, 2, 10, QLatin1Char('0')), grade);
        }
    }

    void tickBoxTexts()
    {
        // Existing texts stay untouched, whatever their ID; the row with ID 1 is written only into
        // an empty table.
        if (rows(QStringLiteral("SELECT ID FROM K_Ankreuzdaten")).isEmpty())
            exec(QStringLiteral(
                     "INSERT INTO K_Ankreuzdaten (ID, TextStufe1, TextStufe2, TextStufe3, TextStufe4, "
                     "TextStufe5, BezeichnungSONST) VALUES (1, ?, ?, ?, ?, ?, ?)"),
                 {fdU8("sehr sicher"), fdU8("sicher"), fdU8("überwiegend sicher"), fdU8("noch unsicher"),
                  fdU8("nicht erreicht"), fdU8("Arbeitsgemeinschaften")});
    }

    SchoolForm m_form;
};

} // namespace

void writePhraseData(db::Connection &connection, SchoolForm form)
{
    PhraseWriter(connection, form).run();
}

} // namespace ovrak::demo

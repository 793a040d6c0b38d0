/*
 * Fills the catalogue tables of a demo school in one pass: a writer object is built for one call,
 * and its steps each take the next free IDs and insert their rows. The steps share the database
 * connection, the school form, the term ID and one random generator. Departments, timetables,
 * tick-box phrases and subject settings are derived from classes, grade levels, teachers, subjects
 * and students' course rows, so those must be in the database first. Only the religions are
 * checked against existing rows; the other steps insert unconditionally, so the pass is meant to
 * run once per database.
 */
#include "server/demo/catalogrows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// The inheritance is private, as is the default for a class: the helpers for IDs, queries and
// statements serve the steps below, and callers can reach nothing but the constructor and run().
class CatalogRowWriter : DemoWriter
{
public:
    // The constant is mixed into the seed so that this writer draws a different sequence from a
    // generator started with the plain seed, while the same seed still repeats the same rows.
    CatalogRowWriter(db::Connection &c, SchoolForm form, int term, quint32 seed)
        : DemoWriter(c), m_form(form), m_term(term), m_rng(seed ^ 0x4b41u)
    {
    }

    // No step reads a table that another one fills, so their order does not matter to the data.
    // Only stops() draws random numbers; a draw added to a step before it would change the
    // distances of all demo schools.
    void run()
    {
        religions();
        supportFocuses();
        schoolsOutside();
        departments();
        timetables();
        tickBoxPhrases();
        stops();
        if (m_form == SchoolForm::G) {
            // The enrolment kinds come with the starting rows of every school.
            kindergartens();
        }
        if (m_form == SchoolForm::BK) {
            certificates();
            subjectsPerBranch();
        }
    }

private:
    // For literals with umlauts, which take two bytes each in UTF-8; read as Latin-1, each would
    // turn into two wrong characters. Plain ASCII codes go through fromLatin1 instead.
    static QString u8(const char *text) { return QString::fromUtf8(text); }

    // Both bounds are included and lo must not exceed hi. Each call advances the shared generator.
    // The standard leaves the distribution's algorithm open, so another standard library may give
    // other numbers for the same seed.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Every religion of the state's catalogue with its statistics key; the starting rows keep
    // theirs, the missing ones are added.
    void religions()
    {
        // Name first, statistics key second; the support focuses below have it the other way
        // round.
        static const char *const known[][2] = {{"evangelisch", "ER"},      {"katholisch", "KR"},
                                               {"islamisch", "IS"},        {"alevitisch", "AL"},
                                               {"jüdisch", "JD"},          {"orthodox", "OR"},
                                               {"syrisch-orthodox", "SY"}, {"ohne Bekenntnis", "OB"}};
        // The name alone decides whether a religion exists. A row found under it is skipped with
        // its own key untouched, even if that key differs from the one listed here.
        for (const auto &r : known) {
            if (m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Religion WHERE Bezeichnung = ?"),
                           {u8(r[0])})
                    .toInt() > 0)
                continue;
            // Asked for again at each insert, since skipped religions use up no ID. It also serves
            // as the sort position below.
            const int id = nextId("K_Religion");
            exec(QStringLiteral("INSERT INTO K_Religion (ID, Bezeichnung, StatistikKrz, ZeugnisBezeichnung, "
                                "Sichtbar, Sortierung) VALUES (?, ?, ?, ?, '+', ?)"),
                 {id, u8(r[0]), QString::fromLatin1(r[1]), u8(r[0]), id});
        }
        // The export name is the plain name unless set.
        exec(QStringLiteral("UPDATE K_Religion SET ExportBez = Bezeichnung WHERE ExportBez IS NULL"));
    }

    void supportFocuses()
    {
        static const char *const focuses[][2] = {{"LE", "Lernen"},
                                                 {"ES", "Emotionale und soziale Entwicklung"},
                                                 {"SQ", "Sprache"},
                                                 {"GG", "Geistige Entwicklung"},
                                                 {"KM", "Körperliche und motorische Entwicklung"},
                                                 {"HK", "Hören und Kommunikation"},
                                                 {"SE", "Sehen"},
                                                 {"KR", "Kranke"}};
        // Read once and counted up in the loop, so nothing else may insert into this table
        // meanwhile. The other steps that count their IDs rely on the same.
        int id = nextId("K_Foerderschwerpunkt");
        for (const auto &f : focuses) {
            exec(QStringLiteral(
                     "INSERT INTO K_Foerderschwerpunkt (ID, Bezeichnung, StatistikKrz) VALUES (?, ?, ?)"),
                 {id++, u8(f[1]), QString::fromLatin1(f[0])});
        }
    }

    // Schools outside the state carry 200000 plus their key as their number and the number of
    // the server's catalogue of schools of origin as the shown one.
    void schoolsOutside()
    {
        struct Outside
        {
            // The entries below are initialised by position, so the order of these members must
            // match them. Postcodes and house numbers are text, which keeps leading zeros and
            // letter suffixes possible.
            const char *name, *kurz, *sim, *plz, *ort, *strasse, *hausNr;
        };
        // The third value is not unique, as several schools share one. What tells the rows apart
        // is the ID and the school number made from it.
        static const Outside outside[] = {
            {"Deutsche Schule Brüssel", "DS Brüssel", "999001", "1000", "Brüssel", "Avenue de Tervueren",
             "12"},
            {"Gymnasium am Nordtor (Nachbarland)", "Gym. Nordtor", "999002", "20095", "Hanseburg", "Nordtor",
             "4"},
            {"Grundschule Seeblick (Nachbarland)", "GS Seeblick", "999002", "24103", "Seestadt", "Uferweg",
             "9"},
            {"Internationale Schule Maastricht", "IS Maastricht", "999001", "6211", "Maastricht", "Ruiterij",
             "3"},
            {"Realschule Talbrück (Nachbarland)", "RS Talbrück", "999002", "35037", "Talbrück", "Am Hang",
             "17"},
            {"Privatschule Sonnenhof", "PS Sonnenhof", "999003", "79098", "Sonnenhof", "Hofweg", "1"},
        };
        // Starts at 100 or above, clear of the low IDs. If the next free ID is 12, the first
        // school gets ID 100 and number 200100; if it is 340, it gets 340 and 200340. The cast
        // gives std::max two arguments of the same type.
        int id = std::max(int(nextId("K_Schule")), 100);
        for (const Outside &o : outside) {
            exec(QStringLiteral(
                     "INSERT INTO K_Schule (ID, SchulNr, Schulnr_SIM, Name, KurzBez, PLZ, Ort, "
                     "Strassenname, HausNr, Sichtbar, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "'+', ?)"),
                 {id, QString::number(200000 + id), QString::fromLatin1(o.sim), u8(o.name), u8(o.kurz),
                  QString::fromLatin1(o.plz), u8(o.ort), u8(o.strasse), QString::fromLatin1(o.hausNr), id});
            ++id;
        }
    }

    // Departments of the current term, each with the classes of a run of grade levels.
    void departments()
    {
        // The inner join drops classes without a grade level. Sorting by level first means that
        // the list of levels built from these rows is ascending.
        const QList<QVariantList> classes =
            rows(QStringLiteral(
                     "SELECT K.ID, K.Klasse, J.Sortierung FROM Klassen K JOIN EigeneSchule_Jahrgaenge J "
                     "ON J.ID = K.Jahrgang_ID WHERE K.Schuljahresabschnitts_ID = ? ORDER BY "
                     "J.Sortierung, K.Klasse"),
                 {m_term});
        if (classes.isEmpty())
            return;
        // Distinct sort positions, not grade level IDs: two grade levels with the same Sortierung
        // count as one and end up in the same department.
        QList<int> levels;
        for (const QVariantList &c : classes)
            if (!levels.contains(c[2].toInt()))
                levels << c[2].toInt();
        QStringList names;
        switch (m_form) {
        case SchoolForm::G:
            names = {u8("Schuleingangsphase"), u8("Klassen 3 und 4")};
            break;
        case SchoolForm::BK:
            names = {u8("Abteilung Technik"), u8("Abteilung Wirtschaft und Verwaltung"),
                     u8("Abteilung Gesundheit und Soziales")};
            break;
        case SchoolForm::WB:
            names = {u8("Vorkurs und Einführungsphase"), u8("Qualifikationsphase")};
            break;
        default:
            names = {u8("Erprobungsstufe"), u8("Mittelstufe"), u8("Oberstufe")};
            break;
        }
        // Never more departments than levels, so each department has at least one level and no
        // division by zero can occur below. With a single level only the first name is used.
        const int groups = std::min(int(names.size()), int(levels.size()));
        const QList<QVariantList> heads =
            rows(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer ORDER BY ID"));
        int abtId = nextId("EigeneSchule_Abteilungen");
        int linkId = nextId("EigeneSchule_Abt_Kl");
        for (int g = 0; g < groups; ++g) {
            // Splits the levels into adjacent half-open ranges, multiplying before dividing so
            // that the remainder is spread. Five levels in three groups give 0 to 1, 1 to 3 and 3
            // to 5, that is one, two and two levels.
            const int from = int(levels.size()) * g / groups;
            const int to = int(levels.size()) * (g + 1) / groups;
            // Teachers are taken in ID order and start over when there are fewer than departments.
            // Without any teacher both the ID and the short name are stored as NULL.
            const QVariantList head =
                heads.isEmpty() ? QVariantList{QVariant(), QVariant()} : heads[g % heads.size()];
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID, "
                     "AbteilungsLeiter_ID, AbteilungsLeiter, Raum, Durchwahl, Sichtbar, Sortierung) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, '+', ?)"),
                 {abtId, names[g], m_term, head[0], head[1], QStringLiteral("A%1").arg(101 + g),
                  QString::number(210 + g), g + 1});
            // All classes are gone through for each department. As the ranges neither overlap nor
            // leave gaps, each class is linked exactly once.
            for (const QVariantList &c : classes) {
                const int level = int(levels.indexOf(c[2].toInt()));
                if (level < from || level >= to)
                    continue;
                // The link repeats the class name beside the class ID, so both must come from the
                // same row. linkId runs on across departments, whereas abtId changes only after
                // all links of one are written.
                exec(QStringLiteral("INSERT INTO EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID, Klasse, "
                                    "Sichtbar) VALUES (?, ?, ?, ?, '+')"),
                     {linkId++, abtId, c[0], c[1]});
            }
            ++abtId;
        }
    }

    // One timetable per grade level with the subjects its students are taught this term.
    void timetables()
    {
        const QList<QVariantList> levels = rows(QStringLiteral(
            "SELECT ID, ASDJahrgang, ASDBezeichnung, SGL FROM EigeneSchule_Jahrgaenge ORDER BY Sortierung"));
        // Weekly hours by subject code from the demo's subject definitions, as the subject rows
        // read below do not carry them.
        QHash<QString, int> hours;
        for (const SubjectDef &s : demoSubjects())
            hours.insert(QString::fromLatin1(s.krz), s.hours);
        int tafelId = nextId("Stundentafel");
        int fachId = nextId("Stundentafel_Faecher");
        int sort = 0;
        for (const QVariantList &l : levels) {
            // The subjects come from what students of this grade level really have in the term.
            // DISTINCT is needed because each student has a row of their own for the same subject.
            const QList<QVariantList> subjects =
                rows(QStringLiteral(
                         "SELECT DISTINCT F.ID, F.FachKrz, F.Sortierung FROM SchuelerLeistungsdaten L JOIN "
                         "SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID JOIN EigeneSchule_Faecher F "
                         "ON F.ID = L.Fach_ID WHERE A.Schuljahresabschnitts_ID = ? AND A.Jahrgang_ID = ? "
                         "ORDER BY F.Sortierung, F.FachKrz"),
                     {m_term, l[0]});
            // A grade level without taught subjects gets no empty timetable, and neither an ID nor
            // a sort position is used up for it.
            if (subjects.isEmpty())
                continue;
            // The name is cut to 50 characters. The prefix takes 13 of them, which leaves 37 for
            // the grade level's own name.
            exec(QStringLiteral(
                     "INSERT INTO Stundentafel (ID, Bezeichnung, Jahrgang_ID, ASDJahrgang, SGL, Sichtbar, "
                     "Sortierung) VALUES (?, ?, ?, ?, ?, '+', ?)"),
                 {tafelId, (u8("Stundentafel ") + l[2].toString()).left(50), l[0], l[1], l[3], ++sort});
            int pos = 0;
            for (const QVariantList &s : subjects) {
                // A subject missing from the demo definitions counts as two hours. The position
                // starts again at 1 in each timetable, while the row ID runs on through all of
                // them.
                exec(
                    QStringLiteral(
                        "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, WochenStd, "
                        "KursartAllg, EpochenUnterricht, Sichtbar, Sortierung) VALUES (?, ?, ?, ?, ?, "
                        "'-', '+', ?)"),
                    {fachId++, tafelId, s[0], hours.value(s[1].toString(), 2), QStringLiteral("PUK"), ++pos});
            }
            ++tafelId;
        }
    }

    // Tick-box phrases of the certificates: per subject and grade level, and the general ones of
    // working and social behaviour.
    void tickBoxPhrases()
    {
        const QList<QVariantList> levels =
            rows(QStringLiteral("SELECT ASDJahrgang FROM EigeneSchule_Jahrgaenge ORDER BY Sortierung"));
        // The first three distinct grade codes in school order. Grade levels sharing a code count
        // once; otherwise their phrases would be written twice.
        QStringList jahrgaenge;
        for (const QVariantList &l : levels)
            if (!jahrgaenge.contains(l[0].toString()) && jahrgaenge.size() < 3)
                jahrgaenge << l[0].toString();
        struct Phrase
        {
            const char *fach; // nullptr: general
            // 1 for the phrases on working and social behaviour, 0 for the subject phrases and the
            // other general one.
            int asv;
            const char *text;
        };
        static const Phrase phrases[] = {
            {"D", 0, "liest altersgemäße Texte sinnentnehmend"},
            {"D", 0, "schreibt Texte verständlich und strukturiert"},
            {"D", 0, "beteiligt sich an Gesprächen und hält Gesprächsregeln ein"},
            {"M", 0, "rechnet sicher in den Grundrechenarten"},
            {"M", 0, "löst Sachaufgaben selbstständig"},
            {"M", 0, "erkennt und beschreibt geometrische Formen"},
            {"E", 0, "versteht einfache Arbeitsanweisungen in der Fremdsprache"},
            {nullptr, 1, "arbeitet ausdauernd und konzentriert"},
            {nullptr, 1, "hält Vereinbarungen ein und geht rücksichtsvoll mit anderen um"},
            {nullptr, 1, "erledigt Hausaufgaben vollständig und sorgfältig"},
            {nullptr, 0, "nimmt an Arbeitsgemeinschaften teil"},
        };
        int id = nextId("K_Ankreuzfloskeln");
        for (const QString &jg : std::as_const(jahrgaenge)) {
            // Restarts per grade but runs on over both terms of the year. If all subjects exist,
            // the eleven phrases get 1 to 11 for the first Abschnitt and 12 to 22 for the second.
            int sort = 0;
            for (int abschnitt = 1; abschnitt <= 2; ++abschnitt) {
                for (const Phrase &p : phrases) {
                    // Both begin as NULL. A general phrase keeps the NULL subject ID, which marks
                    // it as belonging to no subject.
                    QVariant fachId, fachSort;
                    if (p.fach) {
                        const QList<QVariantList> f =
                            rows(QStringLiteral(
                                     "SELECT ID, Sortierung FROM EigeneSchule_Faecher WHERE FachKrz = ?"),
                                 {QString::fromLatin1(p.fach)});
                        // A school that does not teach the subject gets no phrase for it; the
                        // numbering closes up, as neither counter has moved yet.
                        if (f.isEmpty())
                            continue;
                        fachId = f[0][0];
                        // A copy of the subject's sort position at this moment, so it has to be
                        // renewed whenever the subjects are reordered.
                        fachSort = f[0][1];
                    } else {
                        // The general rows sort before the subjects (the subject order rebuild sets the
                        // same).
                        fachSort = p.asv ? -10 : -5;
                    }
                    exec(QStringLiteral(
                             "INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, FloskelText, Jahrgang, "
                             "Abschnitt, FachSortierung, Aktiv, Sichtbar, Sortierung) VALUES (?, ?, ?, ?, "
                             "?, ?, ?, '+', '+', ?)"),
                         {id++, fachId, p.asv, u8(p.text), jg, abschnitt, fachSort, ++sort});
                }
            }
        }
    }

    void stops()
    {
        static const char *const names[] = {"Kelvstadt Markt",    "Bahnhof Kelvstadt", "Schulzentrum",
                                            "Birkenfeld Kirche",  "Hohenbrück Mitte",  "Wiesenthal Post",
                                            "Kelvaue Sportplatz", "Rosbach Schleife"};
        int id = nextId("K_Haltestelle");
        int sort = 0;
        for (const char *n : names) {
            // Compares pointers, not text, which works because n is copied from this very array;
            // the index must follow if the names are reordered. That stop is fixed at 0.2 km and
            // draws no number. The others get 0.5 to 18.0 km in steps of 0.1, for example a draw
            // of 47 gives 4.7.
            const double km = n == names[2] ? 0.2 : range(5, 180) / 10.0;
            exec(QStringLiteral(
                     "INSERT INTO K_Haltestelle (ID, Bezeichnung, EntfernungSchule, Sichtbar, Sortierung, "
                     "Aenderbar) VALUES (?, ?, ?, '+', ?, '+')"),
                 {id++, u8(n), km, ++sort});
        }
    }

    void kindergartens()
    {
        struct Kita
        {
            // Initialised by position like the schools above. Telephone numbers must stay text, or
            // their leading zero would be lost.
            const char *name, *strasse, *nr, *plz, *ort, *tel;
        };
        static const Kita kitas[] = {
            {"Kita Sonnenschein", "Lindenallee", "4", "44135", "Kelvstadt", "0231 440011"},
            {"Ev. Kindergarten Arche", "Kirchweg", "2", "44137", "Kelvstadt", "0231 440022"},
            {"Kath. Kita St. Marien", "Marienplatz", "7", "44139", "Kelvstadt", "0231 440033"},
            {"Städtische Kita Kelvaue", "Auenweg", "15", "44141", "Kelvstadt", "0231 440044"},
            {"Waldkindergarten Birkenfeld", "Am Forsthaus", "1", "45127", "Birkenfeld", "05131 20011"},
            {"Familienzentrum Regenbogen", "Gartenstraße", "23", "45128", "Hohenbrück", "05131 20022"},
        };
        int id = nextId("K_Kindergarten");
        int sort = 0;
        for (const Kita &k : kitas) {
            exec(QStringLiteral(
                     "INSERT INTO K_Kindergarten (ID, Bezeichnung, Strassenname, HausNr, PLZ, Ort, Tel, "
                     "Sichtbar, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, '+', ?)"),
                 {id++, u8(k.name), u8(k.strasse), QString::fromLatin1(k.nr), QString::fromLatin1(k.plz),
                  u8(k.ort), QString::fromLatin1(k.tel), ++sort});
        }
    }

    void certificates()
    {
        static const char *const certs[][2] = {{"KMKE", "KMK-Fremdsprachenzertifikat Englisch"},
                                               {"EUPAS", "Europass Mobilität"},
                                               {"CAD", "CAD-Zertifikat"},
                                               {"SPS", "Zertifikat Speicherprogrammierbare Steuerungen"},
                                               {"EH", "Ersthelfer-Ausbildung"}};
        // Only the short code and the name are written; ID, visibility and sort position are not
        // set for this table.
        for (const auto &c : certs)
            exec(QStringLiteral("INSERT INTO K_Zertifikate (Kuerzel, Bezeichnung) VALUES (?, ?)"),
                 {QString::fromLatin1(c[0]), u8(c[1])});
    }

    // The subject settings of each branch, and of each vocational class with its learning fields.
    void subjectsPerBranch()
    {
        const QList<QVariantList> branches =
            rows(QStringLiteral("SELECT SGL FROM EigeneSchule_Schulformen ORDER BY Sortierung"));
        // Hidden subjects are left out of both loops below. The order read here becomes the sort
        // position within each branch.
        const QList<QVariantList> subjects =
            rows(QStringLiteral("SELECT ID, FachKrz, Bezeichnung, Sortierung FROM EigeneSchule_Faecher WHERE "
                                "Sichtbar = '+' ORDER BY "
                                "Sortierung, FachKrz"));
        const QList<QVariantList> klassen =
            rows(QStringLiteral("SELECT ID, Kennung FROM EigeneSchule_Fachklassen ORDER BY ID"));
        // Sorts a subject into one of two learning areas by its code; a code not listed counts as
        // vocational. The returned text is stored and is also tested by its beginning further
        // down, so a change of wording must be made in both places.
        auto group = [](const QString &krz) {
            static const QStringList general = {"D", "E", "PK", "RE", "RK", "SP", "PO", "GG"};
            return general.contains(krz) ? u8("Berufsübergreifender Lernbereich")
                                         : u8("Berufsbezogener Lernbereich");
        };
        // Shared by both loops, so their value lists must keep this order: eleven values for
        // twelve columns, since GymOSFach is fixed to '-'.
        const QString insert = QStringLiteral(
            "INSERT INTO Fach_Gliederungen (Fach_ID, Gliederung, Fachklasse_ID, Faechergruppe, GewichtungAB, "
            "GewichtungBB, SchriftlichAB, SchriftlichBB, GymOSFach, ZeugnisBez, Sortierung, Lernfelder) "
            "VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, '-', ?, ?, ?)");
        for (const QVariantList &b : branches) {
            int sort = 0;
            for (const QVariantList &s : subjects) {
                const QString krz = s[1].toString();
                const bool written =
                    krz == QLatin1String("D") || krz == QLatin1String("E") || krz == QLatin1String("M");
                // Class ID 0 marks a row that holds for the whole branch rather than for one
                // vocational class. These rows have weight 1 and no learning fields, and only
                // German, English and mathematics are written subjects.
                exec(insert, {s[0], b[0], 0, group(krz), 1, 1, written ? "+" : "-", written ? "+" : "-", s[2],
                              ++sort, QVariant()});
            }
        }
        // Vocational classes: the subjects of the vocational area with their learning fields.
        for (const QVariantList &k : klassen) {
            // The rows of all vocational classes go under the first branch in sort order; the
            // literal is used only if the school has no branches.
            const QString sgl = branches.isEmpty() ? QStringLiteral("A01") : branches[0][0].toString();
            int sort = 0;
            for (const QVariantList &s : subjects) {
                const QString krz = s[1].toString();
                if (group(krz).startsWith(QStringLiteral("Berufsübergreifend")))
                    continue;
                QStringList fields;
                // Numbers the fields on through the class, three per subject: the first subject
                // gets LF1 to LF3, the second LF4 to LF6. This relies on sort still being the
                // count of earlier subjects, so it must come before the increment in the insert.
                for (int lf = 1; lf <= 3; ++lf)
                    fields << QStringLiteral("LF%1 %2 %3").arg(lf + sort * 3).arg(s[2].toString()).arg(lf);
                exec(insert, {s[0], sgl, k[0], group(krz), 2, 2, "-", "-", s[2], ++sort,
                              fields.join(QLatin1Char('\n'))});
                // At most four vocational subjects per class, hence no more than twelve learning
                // fields.
                if (sort >= 4)
                    break;
            }
        }
    }

    SchoolForm m_form;
    int m_term;
    // Shared by all draws, so each number depends on how many were drawn before it.
    std::mt19937 m_rng;
};

} // namespace

// Catches nothing: a failed statement ends the pass, and the steps after it are not run.
void writeCatalogueRows(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed)
{
    CatalogRowWriter(connection, form, currentTermId, seed).run();
}

} // namespace ovrak::demo

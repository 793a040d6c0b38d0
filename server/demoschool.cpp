#include "server/demoschool.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/password.h"
#include "server/schoolinit.h"

namespace ovrak {

namespace {

constexpr int kSchulNr = 187240;

class Rng
{
public:
    explicit Rng(quint32 seed) : m_gen(seed) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen) < p; }
    double normal(double mean, double sd) { return std::normal_distribution<double>(mean, sd)(m_gen); }
    const char *pick(const std::vector<const char *> &list)
    {
        return list[size_t(range(0, int(list.size()) - 1))];
    }
    QString guid()
    {
        // Seeded like everything else so that two runs give the same rows.
        QString hex;
        for (int i = 0; i < 4; ++i)
            hex += QStringLiteral("%1").arg(quint32(m_gen()), 8, 16, QLatin1Char('0'));
        hex = hex.toUpper();
        return QStringLiteral("{%1-%2-%3-%4-%5}")
            .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
    }

private:
    std::mt19937 m_gen;
};

const std::vector<const char *> kGirls = {
    "Anna",      "Emma",   "Mia",    "Sophie", "Lena",   "Hannah",  "Lea",       "Marie",
    "Emilia",    "Clara",  "Lina",   "Ella",   "Mila",   "Johanna", "Charlotte", "Luisa",
    "Amelie",    "Laura",  "Sarah",  "Julia",  "Paula",  "Frieda",  "Greta",     "Nele",
    "Pia",       "Jana",   "Ida",    "Zoe",    "Leonie", "Elif",    "Ayla",      "Sofia",
    "Katharina", "Helena", "Melina", "Lilly",  "Maja",   "Carla",   "Antonia",   "Theresa"};
const std::vector<const char *> kBoys = {
    "Ben",        "Paul",  "Jonas",   "Leon",  "Finn",  "Elias", "Noah",   "Luis",  "Felix",   "Lukas",
    "Maximilian", "Henry", "Emil",    "Theo",  "Jakob", "Anton", "Moritz", "David", "Julian",  "Niklas",
    "Tim",        "Jan",   "Philipp", "Tom",   "Oskar", "Mats",  "Milan",  "Leo",   "Karl",    "Johannes",
    "Samuel",     "Erik",  "Fabian",  "Simon", "Yusuf", "Can",   "Mehmet", "Till",  "Vincent", "Hannes"};
const std::vector<const char *> kAdultWomen = {
    "Sabine",  "Andrea", "Claudia",   "Stefanie", "Nicole", "Katrin", "Sandra",  "Melanie", "Anja",
    "Susanne", "Julia",  "Christina", "Martina",  "Birgit", "Tanja",  "Daniela", "Yvonne",  "Ayşe"};
const std::vector<const char *> kAdultMen = {
    "Thomas",   "Michael", "Andreas", "Stefan",  "Frank", "Markus", "Christian", "Jörg",   "Oliver",
    "Matthias", "Sven",    "Dirk",    "Carsten", "Ralf",  "Jens",   "Martin",    "Holger", "Murat"};
const std::vector<const char *> kSurnames = {
    "Müller",   "Schmidt",  "Schneider", "Fischer",    "Weber",    "Meyer",   "Wagner",     "Becker",
    "Schulz",   "Hoffmann", "Schäfer",   "Koch",       "Bauer",    "Richter", "Klein",      "Wolf",
    "Schröder", "Neumann",  "Schwarz",   "Zimmermann", "Braun",    "Krüger",  "Hofmann",    "Hartmann",
    "Lange",    "Schmitt",  "Werner",    "Schmitz",    "Krause",   "Meier",   "Lehmann",    "Schmid",
    "Schulze",  "Maier",    "Köhler",    "Herrmann",   "König",    "Walter",  "Mayer",      "Huber",
    "Kaiser",   "Fuchs",    "Peters",    "Lang",       "Scholz",   "Möller",  "Weiß",       "Jung",
    "Hahn",     "Schubert", "Vogel",     "Friedrich",  "Keller",   "Günther", "Frank",      "Berger",
    "Winkler",  "Roth",     "Beck",      "Lorenz",     "Baumann",  "Franke",  "Albrecht",   "Schuster",
    "Simon",    "Ludwig",   "Böhm",      "Winter",     "Kraus",    "Martin",  "Schumacher", "Krämer",
    "Vogt",     "Stein",    "Jäger",     "Otto",       "Sommer",   "Groß",    "Seidel",     "Heinrich",
    "Brandt",   "Haas",     "Schreiber", "Graf",       "Dietrich", "Ziegler", "Kuhn",       "Kühn",
    "Pohl",     "Engel",    "Horn",      "Busch",      "Bergmann", "Thomas",  "Voigt",      "Sauer",
    "Arnold",   "Wolff",    "Pfeiffer",  "Yılmaz",     "Kaya",     "Demir",   "Nowak",      "Kowalski",
    "Özdemir",  "Petrović", "Ahmadi",    "Popescu"};
const std::vector<const char *> kStreets = {
    "Hauptstraße",       "Schulstraße",   "Gartenstraße",   "Bahnhofstraße", "Dorfstraße",
    "Bergstraße",        "Lindenstraße",  "Kirchstraße",    "Waldstraße",    "Ringstraße",
    "Wiesenweg",         "Am Mühlenbach", "Birkenweg",      "Rosenstraße",   "Friedhofstraße",
    "Eichendorffstraße", "Goethestraße",  "Schillerstraße", "Am Sportplatz", "Kastanienallee",
    "Feldstraße",        "Mozartstraße",  "Lessingstraße",  "Tulpenweg",     "Uhlandstraße",
    "Marktplatz",        "Im Winkel",     "Kelvufer",       "Auf der Höhe",  "Heideweg"};

struct Town
{
    const char *name;
    const char *plz;
    const char *vorwahl;
    int weight;
};
const std::vector<Town> kTowns = {{"Lindenau", "34517", "05621", 40},   {"Kelvstedt", "34519", "05622", 15},
                                  {"Birkenfeld", "34521", "05623", 12}, {"Hohenbrück", "34525", "05624", 10},
                                  {"Wiesenthal", "34527", "05625", 9},  {"Altmühlen", "34530", "05626", 8},
                                  {"Rosbach", "34533", "05627", 6}};

struct Level
{
    const char *asd;
    const char *name; // class name prefix or the upper-school level
    const char *bez;
    const char *sek;
};
const Level kLevels[] = {{"05", "5", "Klasse 5", "Sek-I"},
                         {"06", "6", "Klasse 6", "Sek-I"},
                         {"07", "7", "Klasse 7", "Sek-I"},
                         {"08", "8", "Klasse 8", "Sek-I"},
                         {"09", "9", "Klasse 9", "Sek-I"},
                         {"10", "10", "Klasse 10", "Sek-I"},
                         {"EF", "EF", "Einführungsphase", "Sek-II"},
                         {"Q1", "Q1", "Qualifikationsphase 1", "Sek-II"},
                         {"Q2", "Q2", "Qualifikationsphase 2", "Sek-II"}};
constexpr int kLevelCount = 9;
constexpr int kFirstUpperLevel = 6;

enum SubjectRole { Core, SecondLanguage, Religion, Science, Society, Arts, Other };
struct Subject
{
    const char *krz;
    const char *bez;
    const char *feld;
    int from, to, hours;
    SubjectRole role;
    bool sprache;
};
const Subject kSubjects[] = {
    {"D", "Deutsch", "1", 0, 8, 4, Core, false},
    {"E", "Englisch", "1", 0, 8, 4, Core, true},
    {"F", "Französisch", "1", 2, 8, 3, SecondLanguage, true},
    {"L", "Latein", "1", 2, 8, 3, SecondLanguage, true},
    {"KU", "Kunst", "1", 0, 8, 2, Arts, false},
    {"MU", "Musik", "1", 0, 8, 2, Arts, false},
    {"GE", "Geschichte", "2", 1, 8, 2, Society, false},
    {"EK", "Erdkunde", "2", 0, 6, 2, Other, false},
    {"SW", "Sozialwissenschaften", "2", 2, 8, 2, Society, false},
    {"M", "Mathematik", "3", 0, 8, 4, Core, false},
    {"BI", "Biologie", "3", 0, 8, 2, Science, false},
    {"CH", "Chemie", "3", 3, 8, 2, Science, false},
    {"PH", "Physik", "3", 1, 8, 2, Science, false},
    {"IF", "Informatik", "3", 4, 8, 2, Other, false},
    {"KR", "Katholische Religionslehre", "2", 0, 8, 2, Religion, false},
    {"ER", "Evangelische Religionslehre", "2", 0, 8, 2, Religion, false},
    {"PL", "Praktische Philosophie", "2", 0, 8, 2, Religion, false},
    {"SP", "Sport", "", 0, 8, 3, Other, false},
};
constexpr int kSubjectCount = int(sizeof(kSubjects) / sizeof(kSubjects[0]));
int subjectIndex(const char *krz)
{
    for (int i = 0; i < kSubjectCount; ++i) {
        if (qstrcmp(kSubjects[i].krz, krz) == 0)
            return i;
    }
    return -1;
}

// Prepared INSERT reused for every row of a table.
class Inserter
{
public:
    Inserter(db::Connection &c, const QString &table, const QStringList &columns) : m_table(table)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_stmt = c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!m_stmt)
            throw std::runtime_error(QStringLiteral("%1: %2").arg(table, c.lastErrorText()).toStdString());
        m_count = int(columns.size());
    }
    void operator()(const QVariantList &values)
    {
        m_stmt->reset();
        for (int i = 0; i < m_count; ++i)
            m_stmt->bind(i, i < values.size() ? values[i] : QVariant());
        if (!m_stmt->exec())
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(m_table, m_stmt->error().message).toStdString());
    }

private:
    QString m_table;
    std::unique_ptr<db::Statement> m_stmt;
    int m_count = 0;
};

struct Teacher
{
    int id;
    QString kuerzel;
    QList<int> subjects;
};

struct Student
{
    int id;
    int sex; // 3 male, 4 female
    QString vorname, name;
    int level;  // level index in the current school year; above 8: left after the upper school
    int letter; // class letter index in the lower school
    int religionId;
    int secondLanguage; // subject index
    int science2, arts, lk1, lk2;
    double ability;
    QDate birth;
    int townIndex;
    QString street, hausNr;
};

struct Term
{
    int id, year, section;
    QDate from, to;
};

QString asciiLogin(QString s)
{
    s.replace(QStringLiteral("ä"), QStringLiteral("ae")).replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ß"), QStringLiteral("ss"));
    s.replace(QStringLiteral("Ä"), QStringLiteral("Ae")).replace(QStringLiteral("Ö"), QStringLiteral("Oe"));
    s.replace(QStringLiteral("Ü"), QStringLiteral("Ue"));
    QString out;
    for (QChar ch : std::as_const(s)) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            out += ch.toLower();
    }
    return out;
}

QString gradeText(Rng &rng, double ability, bool upper)
{
    const double g = std::clamp(ability + rng.normal(0.0, 0.7), 1.0, 6.0);
    if (upper) {
        const int points = std::clamp(int(std::lround(17.0 - 3.0 * g + rng.normal(0.0, 1.2))), 0, 15);
        return QStringLiteral("%1").arg(points, 2, 10, QLatin1Char('0'));
    }
    const int note = int(std::lround(g));
    QString text = QString::number(note);
    const int t = rng.range(0, 2);
    if (t == 1 && note > 1)
        text += QLatin1Char('+');
    else if (t == 2 && note < 6)
        text += QLatin1Char('-');
    return text;
}

QDate schoolDay(Rng &rng, const QDate &from, const QDate &to)
{
    for (;;) {
        const QDate d = from.addDays(rng.range(0, int(from.daysTo(to))));
        if (d.dayOfWeek() <= 5)
            return d;
    }
}

class Generator
{
public:
    Generator(db::Connection &c, const DemoOptions &o) : m_c(c), m_opt(o), m_rng(o.seed)
    {
        const QDate today = QDate::currentDate();
        m_year = o.schoolYear > 0 ? o.schoolYear : (today.month() >= 8 ? today.year() : today.year() - 1);
        m_section = (o.section == 1 || o.section == 2) ? o.section
                                                       : ((today.month() >= 2 && today.month() <= 7) ? 2 : 1);
    }

    void run(const QList<DemoAccount> &accounts)
    {
        places();
        terms();
        ownSchool();
        levels();
        subjects();
        courseKinds();
        teachers();
        students();
        for (const Term &t : std::as_const(m_terms)) {
            if (t.year < m_year || (t.year == m_year && t.section <= m_section))
                termData(t);
        }
        users(accounts);
    }

private:
    int townByWeight()
    {
        int total = 0;
        for (const Town &t : kTowns)
            total += t.weight;
        int r = m_rng.range(1, total);
        for (size_t i = 0; i < kTowns.size(); ++i) {
            r -= kTowns[i].weight;
            if (r <= 0)
                return int(i);
        }
        return 0;
    }

    void places()
    {
        Inserter ort(m_c, "K_Ort",
                     {"ID", "PLZ", "Bezeichnung", "Kreis", "Land", "Sichtbar", "Sortierung", "Aenderbar"});
        for (size_t i = 0; i < kTowns.size(); ++i)
            ort({int(i) + 1, kTowns[i].plz, QString::fromUtf8(kTowns[i].name), "LIN", "KV", "+", int(i) + 1,
                 "+"});
        Inserter teil(m_c, "K_Ortsteil", {"ID", "Bezeichnung", "Ort_ID", "Sichtbar", "Sortierung"});
        const char *teile[] = {"Nord", "Süd", "Altstadt", "Kelvaue"};
        for (int i = 0; i < 4; ++i)
            teil({i + 1, QString::fromUtf8(teile[i]), 1, "+", i + 1});
        Inserter schule(m_c, "K_Schule",
                        {"ID", "SchulNr", "Name", "KurzBez", "SchulformKrz", "SchulformNr", "SchulformBez",
                         "PLZ", "Ort", "Strassenname", "HausNr", "Sichtbar", "Sortierung"});
        const char *gs[] = {"Lindenschule",        "Grundschule am Kelvufer", "Birkenfelder Grundschule",
                            "Brüder-Grimm-Schule", "Grundschule Hohenbrück",  "Wiesenthaler Grundschule"};
        for (int i = 0; i < 6; ++i) {
            const Town &t = kTowns[size_t(std::min(i, int(kTowns.size()) - 1))];
            schule({i + 1, QString::number(110100 + i * 17), QString::fromUtf8(gs[i]),
                    QString::fromUtf8(gs[i]).left(40), "G", "02", "Grundschule", t.plz,
                    QString::fromUtf8(t.name), "Schulweg", QString::number(i + 2), "+", i + 1});
        }
    }

    void terms()
    {
        Inserter ins(m_c, "Schuljahresabschnitte", {"ID", "Jahr", "Abschnitt"});
        int id = 0;
        for (int y = m_year - 2; y <= m_year; ++y) {
            for (int s = 1; s <= 2; ++s) {
                Term t{++id, y, s, s == 1 ? QDate(y, 8, 1) : QDate(y + 1, 2, 1),
                       s == 1 ? QDate(y + 1, 1, 31) : QDate(y + 1, 7, 15)};
                ins({t.id, t.year, t.section});
                m_terms << t;
                if (y == m_year && s == m_section)
                    m_currentTerm = t.id;
            }
        }
    }

    void ownSchool()
    {
        Inserter ins(m_c, "EigeneSchule",
                     {"ID",
                      "SchulNr",
                      "Bezeichnung1",
                      "Bezeichnung2",
                      "Bezeichnung3",
                      "SchulformNr",
                      "SchulformKrz",
                      "SchulformBez",
                      "Strassenname",
                      "HausNr",
                      "PLZ",
                      "Ort",
                      "Land",
                      "Telefon",
                      "Fax",
                      "Email",
                      "WebAdresse",
                      "Ganztags",
                      "AnzahlAbschnitte",
                      "AnzJGS_Jahr",
                      "AbschnittBez",
                      "BezAbschnitt1",
                      "BezAbschnitt2",
                      "Schuljahresabschnitts_ID",
                      "Schuljahr",
                      "SchuljahrAbschnitt",
                      "SchultraegerArt",
                      "SchultraegerNr",
                      "RefPaedagogikZeigen",
                      "JVAZeigen",
                      "TeamTeaching",
                      "AbiGruppenprozess",
                      "DauerUnterrichtseinheit",
                      "IstHauptsitz",
                      "NotenGesperrt"});
        ins({1,
             QString::number(kSchulNr),
             QString::fromUtf8("Städtisches Gymnasium am Lindenhof"),
             QString::fromUtf8("Gymnasium der Stadt Lindenau"),
             QString::fromUtf8("Sekundarstufen I und II"),
             "20",
             "GY",
             "Gymnasium",
             QString::fromUtf8("Lindenhofstraße"),
             "12",
             "34517",
             "Lindenau",
             "Kelv",
             "05621 40870",
             "05621 408729",
             "sekretariat@gymnasium-lindenhof.kelv.de",
             "www.gymnasium-lindenhof.kelv.de",
             "-",
             2,
             1,
             "Halbjahr",
             "1. Hj.",
             "2. Hj.",
             m_currentTerm,
             m_year,
             m_section,
             "01",
             "534517",
             "-",
             "-",
             "-",
             "+",
             45,
             "+",
             "-"});
    }

    void levels()
    {
        Inserter ins(m_c, "EigeneSchule_Jahrgaenge",
                     {"ID", "InternKrz", "ASDJahrgang", "ASDBezeichnung", "Folgejahrgang_ID",
                      "Restabschnitte", "SekStufe", "Sichtbar", "Sortierung", "IstChronologisch",
                      "Spaltentitel", "GueltigVon"});
        for (int i = 0; i < kLevelCount; ++i) {
            const Level &l = kLevels[i];
            ins({i + 1, l.asd, l.asd, QString::fromUtf8(l.bez),
                 i + 1 < kLevelCount ? QVariant(i + 2) : QVariant(), 2 * (kLevelCount - i), l.sek, "+", i + 1,
                 "+", l.asd, 2000});
        }
    }

    void subjects()
    {
        Inserter ins(m_c, "EigeneSchule_Faecher",
                     {"ID", "FachKrz", "Bezeichnung", "ZeugnisBez", "UeZeugnisBez", "StatistikKrz",
                      "Aufgabenfeld", "IstSprache", "Sichtbar", "Sortierung", "SortierungS2", "AufZeugnis",
                      "Abi_Moegl", "LK_Moegl", "Gewichtung", "Aenderbar", "IstSchriftlich", "NurMuendlich"});
        for (int i = 0; i < kSubjectCount; ++i) {
            const Subject &s = kSubjects[i];
            const bool lk = s.role == Core || s.role == SecondLanguage || qstrcmp(s.krz, "BI") == 0 ||
                            qstrcmp(s.krz, "GE") == 0;
            ins({i + 1, s.krz, QString::fromUtf8(s.bez), QString::fromUtf8(s.bez), QString::fromUtf8(s.bez),
                 s.krz, s.feld, s.sprache ? "+" : "-", "+", (i + 1) * 10, (i + 1) * 10, "+", "+",
                 lk ? "+" : "-", 1, "+", s.role == Core || s.role == SecondLanguage ? "+" : "-",
                 s.role == Other && qstrcmp(s.krz, "SP") == 0 ? "+" : "-"});
        }
    }

    void courseKinds()
    {
        struct Kind
        {
            const char *krz, *bez, *asd;
        } kinds[] = {{"PUK", "Pflichtunterricht im Klassenverband", "PU"},
                     {"WPI", "Wahlpflichtunterricht", "WP"},
                     {"GKM", "Grundkurs mündlich", "GK"},
                     {"GKS", "Grundkurs schriftlich", "GK"},
                     {"LK1", "Leistungskurs 1", "LK"},
                     {"LK2", "Leistungskurs 2", "LK"}};
        Inserter allg(m_c, "EigeneSchule_KursartAllg",
                      {"ID", "KursartAllg", "Bezeichnung", "KursartASD", "Sichtbar", "Sortierung"});
        Inserter art(m_c, "EigeneSchule_Kursart",
                     {"ID", "Kursart", "KursartAllg", "Bezeichnung", "Sichtbar", "Sortierung", "Aenderbar"});
        int i = 0;
        for (const Kind &k : kinds) {
            ++i;
            allg({i, k.krz, QString::fromUtf8(k.bez), k.asd, "+", i});
            art({i, k.krz, k.krz, QString::fromUtf8(k.bez), "+", i, "-"});
        }
    }

    void teachers()
    {
        const int count = std::max(12, (m_opt.students + 13) / 14);
        Inserter ins(m_c, "K_Lehrer",
                     {"ID",           "GU_ID",           "Kuerzel",    "Nachname",        "Vorname",
                      "Geschlecht",   "Anrede",          "Titel",      "Amtsbezeichnung", "Geburtsdatum",
                      "Strassenname", "HausNr",          "PLZ",        "Ort_ID",          "Tel",
                      "Email",        "EMailDienstlich", "Faecher",    "DatumZugang",     "Sichtbar",
                      "Sortierung",   "Statistik",       "FuerExport", "Aenderbar",       "PersonTyp",
                      "StaatKrz"});
        const char *aemter[] = {"StR", "StR'", "OStR", "OStR'", "StD", "StD'"};
        QSet<QString> used;
        for (int i = 0; i < count; ++i) {
            Teacher t;
            t.id = i + 1;
            const bool woman = m_rng.chance(0.6);
            const QString vorname = QString::fromUtf8(m_rng.pick(woman ? kAdultWomen : kAdultMen));
            const QString name = QString::fromUtf8(m_rng.pick(kSurnames));
            QString base = asciiLogin(name).left(3).toUpper();
            if (base.size() < 3)
                base = (base + asciiLogin(vorname).toUpper()).left(3);
            t.kuerzel = base;
            for (int n = 2; used.contains(t.kuerzel); ++n)
                t.kuerzel = base + QString::number(n);
            used.insert(t.kuerzel);
            // Every subject gets teachers first; then two subjects per teacher.
            const int first = i < kSubjectCount ? i : m_rng.range(0, kSubjectCount - 1);
            int second = m_rng.range(0, kSubjectCount - 1);
            if (second == first)
                second = (second + 1) % kSubjectCount;
            t.subjects = {first, second};
            const int town = townByWeight();
            const QString mail = QStringLiteral("%1.%2@gymnasium-lindenhof.kelv.de")
                                     .arg(asciiLogin(vorname), asciiLogin(name));
            ins({t.id,
                 m_rng.guid(),
                 t.kuerzel,
                 name,
                 vorname,
                 woman ? "4" : "3",
                 woman ? "Frau" : "Herr",
                 m_rng.chance(0.08) ? "Dr." : "",
                 QString::fromUtf8(aemter[m_rng.range(0, 2) * 2 + (woman ? 1 : 0)]),
                 QDate(m_year - m_rng.range(28, 63), m_rng.range(1, 12), m_rng.range(1, 28)),
                 QString::fromUtf8(m_rng.pick(kStreets)),
                 QString::number(m_rng.range(1, 90)),
                 kTowns[size_t(town)].plz,
                 town + 1,
                 QStringLiteral("%1 %2").arg(kTowns[size_t(town)].vorwahl).arg(m_rng.range(10000, 99999)),
                 QString(),
                 mail,
                 QStringLiteral("%1, %2").arg(kSubjects[first].krz, kSubjects[second].krz),
                 QDate(m_year - m_rng.range(0, 25), 8, 1),
                 "+",
                 t.id,
                 "+",
                 "+",
                 "+",
                 "LE",
                 "000"});
            m_teachers << t;
            for (int s : std::as_const(t.subjects))
                m_teachersOf[s] << int(m_teachers.size() - 1);
        }
        Inserter abschnitt(m_c, "LehrerAbschnittsdaten",
                           {"ID", "Lehrer_ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt",
                            "Beschaeftigungsart", "Rechtsverhaeltnis", "Einsatzstatus", "PflichtstdSoll",
                            "UnterrichtsStd", "MehrleistungStd", "EntlastungStd", "AnrechnungStd", "RestStd",
                            "StammschulNr"});
        int id = 0;
        for (const Teacher &t : std::as_const(m_teachers)) {
            const bool partTime = m_rng.chance(0.25);
            const double soll = partTime ? 12.5 + m_rng.range(0, 8) : 25.5;
            for (const Term &term : std::as_const(m_terms)) {
                const double entlastung = m_rng.chance(0.2) ? 1.0 + m_rng.range(0, 2) : 0.0;
                abschnitt({++id, t.id, term.id, term.year, term.section, partTime ? "TZ" : "VZ",
                           m_rng.chance(0.85) ? "B" : "A", "A", soll, soll - entlastung, 0.0, entlastung, 0.0,
                           0.0, QString::number(kSchulNr)});
            }
        }
    }

    void students()
    {
        // Active students of the current year spread over the levels, plus the two cohorts
        // that finished the upper school in the two years before.
        const int active = std::clamp(m_opt.students, 1, 10000);
        const int perLevel = std::max(1, active / kLevelCount);
        QList<int> levelOf;
        for (int i = 0; i < active; ++i)
            levelOf << std::min(kLevelCount - 1, i / perLevel);
        for (int i = 0; i < 2 * perLevel; ++i)
            levelOf << (i < perLevel ? kLevelCount : kLevelCount + 1);

        QHash<int, int> cohortSize;
        for (int l : std::as_const(levelOf))
            cohortSize[l] += 1;
        QHash<int, int> placed;
        int id = 0;
        for (int level : std::as_const(levelOf)) {
            Student s;
            s.id = ++id;
            s.sex = m_rng.chance(0.5) ? 4 : 3;
            s.vorname = QString::fromUtf8(m_rng.pick(s.sex == 4 ? kGirls : kBoys));
            s.name = QString::fromUtf8(m_rng.pick(kSurnames));
            s.level = level;
            const int classes = std::max(1, (cohortSize[level] + 27) / 28);
            s.letter = placed[level]++ % classes;
            const int r = m_rng.range(1, 100);
            s.religionId =
                r <= 38 ? 2 : (r <= 70 ? 1 : (r <= 80 ? 3 : 6)); // katholisch, evangelisch, islamisch, ohne
            s.secondLanguage = subjectIndex(m_rng.chance(0.65) ? "F" : "L");
            s.science2 = subjectIndex(m_rng.chance(0.5) ? "PH" : "CH");
            s.arts = subjectIndex(m_rng.chance(0.5) ? "KU" : "MU");
            const char *lkChoices[] = {"D", "M", "E", "BI", "GE"};
            const int a = m_rng.range(0, 4);
            int b = m_rng.range(0, 3);
            if (b >= a)
                ++b;
            s.lk1 = subjectIndex(lkChoices[a]);
            s.lk2 = subjectIndex(lkChoices[b]);
            s.ability = std::clamp(m_rng.normal(2.9, 0.8), 1.0, 5.2);
            const int birthYear = m_year - 11 - level;
            s.birth = QDate(birthYear, 7, 1).addDays(m_rng.range(0, 364));
            s.townIndex = townByWeight();
            s.street = QString::fromUtf8(m_rng.pick(kStreets));
            s.hausNr = QString::number(m_rng.range(1, 140));
            m_students << s;
        }

        Inserter ins(m_c, "Schueler",
                     {"ID",
                      "GU_ID",
                      "Name",
                      "Vorname",
                      "Geschlecht",
                      "Geburtsdatum",
                      "Geburtsort",
                      "Strassenname",
                      "HausNr",
                      "PLZ",
                      "Ort_ID",
                      "Ortsteil_ID",
                      "Telefon",
                      "EMail",
                      "SchulEmail",
                      "Religion_ID",
                      "StaatKrz",
                      "Status",
                      "Aufnahmedatum",
                      "Einschulungsjahr",
                      "Jahrgang_ID",
                      "ASDJahrgang",
                      "ASDSchulform",
                      "Klasse",
                      "Schuljahresabschnitts_ID",
                      "AktSchuljahr",
                      "AktAbschnitt",
                      "Geloescht",
                      "Gesperrt",
                      "Volljaehrig",
                      "Duplikat",
                      "FotoVorhanden",
                      "KeineAuskunft",
                      "Migrationshintergrund",
                      "LSSchulNr",
                      "LSSchulform",
                      "LSJahrgang",
                      "LSSchulEntlassDatum",
                      "Entlassdatum",
                      "Entlassjahrgang",
                      "Entlassjahrgang_ID",
                      "ModifiziertAm",
                      "ModifiziertVon",
                      "Fahrschueler_ID",
                      "SchulbuchgeldBefreit"});
        Inserter erz(m_c, "SchuelerErzAdr",
                     {"ID", "Schueler_ID", "ErzieherArt_ID", "Anrede1", "Vorname1", "Name1", "Anrede2",
                      "Vorname2", "Name2", "ErzStrassenname", "ErzHausNr", "ErzPLZ", "ErzOrt_ID", "ErzEMail",
                      "ErzAnschreiben", "Sortierung"});
        Inserter tel(m_c, "SchuelerTelefone",
                     {"ID", "Schueler_ID", "TelefonArt_ID", "Telefonnummer", "Sortierung", "Gesperrt"});
        int erzId = 0, telId = 0;
        for (const Student &s : std::as_const(m_students)) {
            const Town &town = kTowns[size_t(s.townIndex)];
            const bool left = s.level >= kLevelCount;
            const int lastLevel = std::min(s.level, kLevelCount - 1);
            const int yearsAgo =
                left ? s.level - (kLevelCount - 1) : 0; // school years since the last one here
            const int lastYear = m_year - yearsAgo;
            const int lastTerm = left ? termId(lastYear, 2) : m_currentTerm;
            const int entryYear = m_year - s.level;
            const QString cls = className(lastLevel, s.letter);
            const QDate adult = s.birth.addYears(18);
            const QString login = asciiLogin(s.vorname) + QLatin1Char('.') + asciiLogin(s.name);
            ins({s.id,
                 m_rng.guid(),
                 s.name,
                 s.vorname,
                 s.sex,
                 s.birth,
                 m_rng.chance(0.85) ? QString::fromUtf8(town.name) : QStringLiteral("Kassel"),
                 s.street,
                 s.hausNr,
                 town.plz,
                 s.townIndex + 1,
                 s.townIndex == 0 && m_rng.chance(0.5) ? QVariant(m_rng.range(1, 4)) : QVariant(),
                 QStringLiteral("%1 %2").arg(town.vorwahl).arg(m_rng.range(100000, 999999)),
                 m_rng.chance(0.4) ? QVariant(login + QStringLiteral("@example.de")) : QVariant(),
                 login + QStringLiteral("@schueler.gymnasium-lindenhof.kelv.de"),
                 s.religionId,
                 "000",
                 left ? 8 : 2,
                 QDate(entryYear, 8, 1),
                 entryYear - 4,
                 lastLevel + 1,
                 kLevels[lastLevel].asd,
                 "GY",
                 cls,
                 lastTerm,
                 lastYear,
                 left ? 2 : m_section,
                 "-",
                 "-",
                 adult <= QDate::currentDate() ? "+" : "-",
                 "-",
                 "-",
                 "-",
                 m_rng.chance(0.2) ? "+" : "-",
                 QString::number(110100 + 17 * m_rng.range(0, 5)),
                 "G",
                 "04",
                 QDate(entryYear, 7, 15),
                 left ? QVariant(QDate(lastYear + 1, 6, 30)) : QVariant(),
                 left ? QVariant("Q2") : QVariant(),
                 left ? QVariant(kLevelCount) : QVariant(),
                 QDateTime(QDate(m_year, 9, 1), QTime(10, 0)),
                 "Admin",
                 m_rng.chance(0.3) ? QVariant(1) : QVariant(),
                 m_rng.chance(0.05) ? "+" : "-"});

            const bool single = m_rng.chance(0.12);
            const QString mother = QString::fromUtf8(m_rng.pick(kAdultWomen));
            const QString father = QString::fromUtf8(m_rng.pick(kAdultMen));
            const QString motherName = m_rng.chance(0.1) ? QString::fromUtf8(m_rng.pick(kSurnames)) : s.name;
            const QString mail = asciiLogin(mother) + QLatin1Char('.') + asciiLogin(motherName) +
                                 QStringLiteral("@example.de");
            if (single)
                erz({++erzId, s.id, 1, "Frau", mother, motherName, QVariant(), QVariant(), QVariant(),
                     s.street, s.hausNr, town.plz, s.townIndex + 1, mail, "+", 1});
            else
                erz({++erzId, s.id, 3, "Frau", mother, motherName, "Herrn", father, s.name, s.street,
                     s.hausNr, town.plz, s.townIndex + 1, mail, "+", 1});
            if (!single && m_rng.chance(0.15)) {
                const Town &other = kTowns[size_t(townByWeight())];
                erz({++erzId, s.id, 2, "Herrn", father, s.name, QVariant(), QVariant(), QVariant(),
                     QString::fromUtf8(m_rng.pick(kStreets)), QString::number(m_rng.range(1, 140)), other.plz,
                     int(&other - kTowns.data()) + 1, QVariant(), "+", 2});
            }
            tel({++telId, s.id, 4,
                 QStringLiteral("015%1 %2").arg(m_rng.range(1, 9)).arg(m_rng.range(1000000, 9999999)), 1,
                 "-"});
            if (m_rng.chance(0.6))
                tel({++telId, s.id, 5,
                     QStringLiteral("017%1 %2").arg(m_rng.range(0, 9)).arg(m_rng.range(1000000, 9999999)), 2,
                     "-"});
        }
    }

    int termId(int year, int section) const
    {
        for (const Term &t : m_terms) {
            if (t.year == year && t.section == section)
                return t.id;
        }
        return 0;
    }

    static QString className(int level, int letter)
    {
        if (level >= kFirstUpperLevel)
            return QString::fromLatin1(kLevels[level].name);
        // a to z, then aa, ab, ... for very large demo schools
        QString suffix = QChar(QLatin1Char('a').unicode() + letter % 26);
        if (letter >= 26)
            suffix.prepend(QChar(QLatin1Char('a').unicode() + (letter / 26 - 1) % 26));
        return QString::fromLatin1(kLevels[level].name) + suffix;
    }

    int teacherFor(int subject, uint key)
    {
        const QList<int> &list = m_teachersOf[subject];
        return list.isEmpty() ? 0 : list[int(key % uint(list.size()))];
    }

    // Subjects of a student at a level: (subject index, course kind)
    QList<QPair<int, QString>> subjectsOf(const Student &s, int level) const
    {
        QList<QPair<int, QString>> out;
        const bool upper = level >= kFirstUpperLevel;
        const bool quali = level > kFirstUpperLevel;
        for (int i = 0; i < kSubjectCount; ++i) {
            const Subject &sub = kSubjects[i];
            if (level < sub.from || level > sub.to)
                continue;
            if (sub.role == SecondLanguage && i != s.secondLanguage)
                continue;
            if (sub.role == Religion) {
                const int wanted = s.religionId == 2
                                       ? subjectIndex("KR")
                                       : (s.religionId == 1 ? subjectIndex("ER") : subjectIndex("PL"));
                if (i != wanted)
                    continue;
            }
            if (upper) {
                if (sub.role == Science && i != subjectIndex("BI") && i != s.science2)
                    continue;
                if (sub.role == Arts && i != s.arts)
                    continue;
                if (qstrcmp(sub.krz, "IF") == 0)
                    continue;
            }
            QString kind = QStringLiteral("PUK");
            if (upper) {
                if (quali && i == s.lk1)
                    kind = QStringLiteral("LK1");
                else if (quali && i == s.lk2)
                    kind = QStringLiteral("LK2");
                else if (sub.role == Core || sub.role == SecondLanguage || i == subjectIndex("BI"))
                    kind = QStringLiteral("GKS");
                else
                    kind = QStringLiteral("GKM");
            } else if (sub.role == SecondLanguage) {
                kind = QStringLiteral("WPI");
            }
            out << qMakePair(i, kind);
        }
        return out;
    }

    void termData(const Term &term)
    {
        const bool current = term.id == m_currentTerm;
        const int yearsBack = m_year - term.year;
        // Students of this term by level and class name.
        QMap<QString, QList<int>> byClass; // class name -> indexes into m_students
        QHash<QString, int> levelOfClass;
        for (int i = 0; i < m_students.size(); ++i) {
            const int level = m_students[i].level - yearsBack;
            if (level < 0 || level >= kLevelCount)
                continue;
            const QString cls = className(level, m_students[i].letter);
            byClass[cls] << i;
            levelOfClass[cls] = level;
        }

        static const QStringList classCols = {"ID",           "Klasse",      "Bezeichnung",
                                              "ASDKlasse",    "Jahrgang_ID", "Schuljahresabschnitts_ID",
                                              "PruefOrdnung", "Sichtbar",    "Sortierung",
                                              "Klassenart",   "OrgFormKrz",  "ASDSchulformNr"};
        Inserter klassen(m_c, "Klassen", classCols);
        Inserter klassenLehrer(m_c, "KlassenLehrer", {"Klassen_ID", "Lehrer_ID", "Reihenfolge"});
        Inserter kurse(m_c, "Kurse",
                       {"ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt", "Fach_ID", "KursartAllg",
                        "KurzBez", "Jahrgang_ID", "ASDJahrgang", "Jahrgaenge", "Lehrer_ID", "LehrerKrz",
                        "WochenStd", "Sichtbar", "Sortierung", "ZeugnisBez", "SchulNr",
                        "Fortschreibungsart"});
        Inserter kursSchueler(m_c, "Kurs_Schueler", {"Kurs_ID", "Schueler_ID", "LernabschnittWechselNr"});
        Inserter abschnitt(m_c, "SchuelerLernabschnittsdaten",
                           {"ID",
                            "Schueler_ID",
                            "Schuljahresabschnitts_ID",
                            "Jahr",
                            "Abschnitt",
                            "WechselNr",
                            "Klassen_ID",
                            "Klasse",
                            "Jahrgang_ID",
                            "ASDJahrgang",
                            "ASDSchulgliederung",
                            "PruefOrdnung",
                            "KlassenLehrer",
                            "SumFehlStd",
                            "SumFehlStdU",
                            "Konferenzdatum",
                            "ZeugnisDatum",
                            "Wiederholung",
                            "SemesterWertung",
                            "Schulbesuchsjahre",
                            "Hochrechnung",
                            "DatumVon",
                            "DatumBis"});
        Inserter leistung(m_c, "SchuelerLeistungsdaten",
                          {"ID", "Abschnitt_ID", "Fach_ID", "Fachlehrer_ID", "Fachlehrer", "Kurs_ID",
                           "Kursart", "KursartAllg", "NotenKrz", "FehlStd", "uFehlStd", "AufZeugnis",
                           "Wochenstunden", "Sortierung", "Gewichtung", "Hochrechnung"});
        Inserter fehl(m_c, "SchuelerFehlstunden",
                      {"ID", "Abschnitt_ID", "Datum", "VonStd", "BisStd", "FehlStd", "Entschuldigt",
                       "Ganztaegig", "Fach_ID", "Lehrer_ID", "Bemerkung"});

        for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
            const QString cls = it.key();
            const int level = levelOfClass[cls];
            const bool upper = level >= kFirstUpperLevel;
            const int classId = ++m_klassenId;
            const QString po = upper ? QStringLiteral("APO-GOSt") : QStringLiteral("APO-SI");
            klassen(
                {classId, cls,
                 upper ? QString::fromUtf8(kLevels[level].bez) : QStringLiteral("Klasse %1").arg(cls),
                 QStringLiteral("%1%2").arg(kLevels[level].asd, upper ? QString() : cls.right(1).toUpper()),
                 level + 1, term.id, po, "+", classId, "GY", "G", "20"});
            // Form teachers stay with their class as long as it exists.
            const uint key = qHash(cls) ^ uint(term.year - m_year + 3 - level);
            const int t1 = int(key % uint(m_teachers.size()));
            const int t2 = int((key / 7 + 1) % uint(m_teachers.size()));
            klassenLehrer({classId, m_teachers[t1].id, 1});
            if (t2 != t1)
                klassenLehrer({classId, m_teachers[t2].id, 2});

            // Upper-school courses: takers of a subject and kind in chunks of at most 24.
            QHash<QString, QList<int>> courseOf; // "subject|kind" -> course IDs, takers assigned in order
            QHash<QString, int> takers, seen;
            if (upper) {
                for (int si : it.value()) {
                    for (const auto &[sub, kind] : subjectsOf(m_students[si], level))
                        takers[QStringLiteral("%1|%2").arg(sub).arg(kind)] += 1;
                }
                QStringList keys = takers.keys();
                keys.sort();
                for (const QString &k : std::as_const(keys)) {
                    const int sub = k.section(QLatin1Char('|'), 0, 0).toInt();
                    const QString kind = k.section(QLatin1Char('|'), 1);
                    const int n = (takers[k] + 23) / 24;
                    for (int c = 0; c < n; ++c) {
                        const int kursId = ++m_kursId;
                        const int ti = teacherFor(sub, uint(kursId));
                        const bool lk = kind.startsWith(QLatin1String("LK"));
                        kurse({kursId, term.id, term.year, term.section, sub + 1, kind,
                               QStringLiteral("%1-%2%3")
                                   .arg(kSubjects[sub].krz, lk ? QStringLiteral("LK") : QStringLiteral("GK"))
                                   .arg(c + 1),
                               level + 1, kLevels[level].asd, kLevels[level].asd, m_teachers[ti].id,
                               m_teachers[ti].kuerzel, lk ? 5 : 3, "+", kursId,
                               QString::fromUtf8(kSubjects[sub].bez), kSchulNr, "K"});
                        courseOf[k] << kursId;
                    }
                }
            }

            for (int si : it.value()) {
                const Student &s = m_students[si];
                const int abschnittId = ++m_abschnittId;
                // Absences first: the term row carries their sums.
                int sum = 0, unexcused = 0;
                const QDate until = current ? std::min(term.to, QDate::currentDate().addDays(-1)) : term.to;
                const int entries = until > term.from ? m_rng.range(0, 4) - 1 : 0;
                QList<QVariantList> absences;
                for (int e = 0; e < entries; ++e) {
                    const bool wholeDay = m_rng.chance(0.6);
                    const int von = wholeDay ? 1 : m_rng.range(1, 6);
                    const int bis = wholeDay ? 6 : std::min(8, von + m_rng.range(0, 2));
                    const int hours = bis - von + 1;
                    const bool excused = m_rng.chance(0.85);
                    sum += hours;
                    if (!excused)
                        unexcused += hours;
                    absences << QVariantList{++m_fehlId,
                                             abschnittId,
                                             schoolDay(m_rng, term.from, until),
                                             von,
                                             bis,
                                             double(hours),
                                             excused ? "+" : "-",
                                             wholeDay ? "+" : "-",
                                             QVariant(),
                                             QVariant(),
                                             excused ? QStringLiteral("Krankheit") : QVariant()};
                }
                const QDate conference = term.to.addDays(-10);
                abschnitt({abschnittId,
                           s.id,
                           term.id,
                           term.year,
                           term.section,
                           0,
                           classId,
                           cls,
                           level + 1,
                           kLevels[level].asd,
                           "GY",
                           po,
                           m_teachers[t1].kuerzel,
                           sum,
                           unexcused,
                           current ? QVariant() : QVariant(conference),
                           current ? QVariant() : QVariant(term.to.addDays(-5)),
                           "-",
                           "+",
                           level + 5,
                           0,
                           term.from,
                           term.to});
                for (const QVariantList &a : std::as_const(absences))
                    fehl(a);

                for (const auto &[sub, kind] : subjectsOf(s, level)) {
                    int kursId = 0;
                    int ti = teacherFor(sub, qHash(cls) + uint(sub));
                    if (upper) {
                        const QString k = QStringLiteral("%1|%2").arg(sub).arg(kind);
                        const int n = seen[k]++;
                        const QList<int> &ids = courseOf[k];
                        kursId = ids[std::min(int(ids.size()) - 1, n / 24)];
                        ti = teacherFor(sub, uint(kursId));
                        kursSchueler({kursId, s.id, 0});
                    }
                    const int hoursMissed =
                        sum > 0 && m_rng.chance(0.5) ? m_rng.range(0, std::min(sum, 6)) : 0;
                    leistung({++m_leistungId, abschnittId, sub + 1, m_teachers[ti].id, m_teachers[ti].kuerzel,
                              kursId > 0 ? QVariant(kursId) : QVariant(), kind, kind,
                              current ? QVariant() : QVariant(gradeText(m_rng, s.ability, upper)),
                              hoursMissed, 0, "+",
                              kind.startsWith(QLatin1String("LK")) ? 5 : (upper ? 3 : kSubjects[sub].hours),
                              (sub + 1) * 10, 1, 0});
                }
            }
        }
    }

    void users(const QList<DemoAccount> &accounts)
    {
        Inserter cred(m_c, "Credentials", {"ID", "Benutzername", "PasswordHash"});
        Inserter allg(m_c, "BenutzerAllgemein", {"ID", "AnzeigeName"});
        Inserter ben(m_c, "Benutzer", {"ID", "Typ", "Allgemein_ID", "Lehrer_ID", "CredentialID", "IstAdmin"});
        Inserter gruppe(m_c, "Benutzergruppen", {"ID", "Bezeichnung", "IstAdmin"});
        Inserter gk(m_c, "BenutzergruppenKompetenzen", {"Gruppe_ID", "Kompetenz_ID"});
        Inserter gm(m_c, "BenutzergruppenMitglieder", {"Gruppe_ID", "Benutzer_ID"});
        Inserter bk(m_c, "BenutzerKompetenzen", {"Benutzer_ID", "Kompetenz_ID"});

        gruppe({1, "Verwaltung", 0});
        for (int r : {11, 12, 13, 14, 15, 21, 23, 31, 32, 41, 42, 61, 62, 75, 82, 92, 94, 95, 143})
            gk({1, r});
        gruppe({2, QString::fromUtf8("Lehrkräfte"), 0});
        for (int r : {11, 21, 22, 31, 94})
            gk({2, r});
        gruppe({3, "Schulleitung", 0});
        for (int r :
             {11, 12, 14, 21, 22, 23, 31, 32, 33, 34, 41, 42, 43, 61, 62, 91, 92, 93, 94, 95, 142, 143})
            gk({3, r});

        int id = 0, allgId = 0, teacherIndex = 0;
        for (const DemoAccount &a : accounts) {
            ++id;
            const QString hash = hashPassword(a.password);
            if (hash.isEmpty())
                throw std::runtime_error("password hash failed");
            cred({id, a.login, hash});
            const bool teacher =
                a.login.startsWith(QLatin1String("Lehrkraft")) || a.login == QLatin1String("Schulleitung");
            if (teacher && teacherIndex < m_teachers.size()) {
                ben({id, 1, QVariant(), m_teachers[teacherIndex++].id, id, a.admin ? 1 : 0});
            } else {
                allg({++allgId, a.displayName});
                ben({id, 0, allgId, QVariant(), id, a.admin ? 1 : 0});
            }
            if (a.login == QLatin1String("Sekretariat"))
                gm({1, id});
            else if (a.login == QLatin1String("Schulleitung"))
                gm({3, id});
            else if (teacher) {
                gm({2, id});
                bk({id, 23});
            }
        }
    }

    db::Connection &m_c;
    DemoOptions m_opt;
    Rng m_rng;
    int m_year = 0, m_section = 1, m_currentTerm = 0;
    QList<Term> m_terms;
    QList<Teacher> m_teachers;
    QHash<int, QList<int>> m_teachersOf;
    QList<Student> m_students;
    int m_klassenId = 0, m_kursId = 0, m_abschnittId = 0, m_leistungId = 0, m_fehlId = 0;
};

QString randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 14; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

} // namespace

QList<DemoAccount> demoAccounts()
{
    return {
        {QStringLiteral("Admin"), QStringLiteral("Administrator"), randomPassword(), true},
        {QStringLiteral("Sekretariat"), QStringLiteral("Sekretariat"), randomPassword(), false},
        {QStringLiteral("Schulleitung"), QString(), randomPassword(), false},
        {QStringLiteral("Lehrkraft"), QString(), randomPassword(), false},
    };
}

bool writeDemoSchool(db::Connection &connection, const DemoOptions &options,
                     const QList<DemoAccount> &accounts, QString *error)
{
    QString why;
    if (!initialiseSchool(connection, kSchulNr, &why)) {
        if (error)
            *error = why;
        return false;
    }
    db::Transaction tx(connection);
    if (!tx.isActive()) {
        if (error)
            *error = connection.lastErrorText();
        return false;
    }
    try {
        Generator generator(connection, options);
        generator.run(accounts);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = connection.lastErrorText();
        return false;
    }
    return true;
}

} // namespace ovrak

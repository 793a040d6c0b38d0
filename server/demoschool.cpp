/*
 * Fills a school database with a seeded demo school: catalogues, teachers, students, three school
 * years of terms, grades and accounts. writeDemoSchool() is the way in; it prepares the database,
 * runs Generator::writeRows() for the bulk of the rows and then writeFollowUps() for the parts
 * that read them, and commits at the end if no failure was noted. Generator draws from one random
 * stream and hands results on through its members, so the order of the steps decides both whether
 * they work and which data come out. The account passwords are hashed on a second thread
 * meanwhile.
 */
#include "server/demoschool.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "server/demo/geschwisterdemo.h"
#include "server/demo/weitereexportedemo.h"
#include "server/demo/abiturergebnisse.h"
#include "server/demo/abiturgitterdemo.h"
#include "server/demo/adressendemo.h"
#include "server/demo/abteilungsleiterdemo.h"
#include "server/demo/berichtsfelderdemo.h"
#include "server/demo/erzieherbriefdemo.h"
#include "server/demo/auswahldemo.h"
#include "server/demo/benutzerdemo.h"
#include "server/demo/berichtedemo.h"
#include "server/demo/reportmaildemo.h"
#include "server/demo/bkdemo.h"
#include "server/demo/catalogrows.h"
#include "server/demo/demowriter.h"
#include "server/demo/duplikatdemo.h"
#include "server/demo/floskeldemo.h"
#include "server/demo/gruppendemo.h"
#include "server/demo/druckgruppendemo.h"
#include "server/demo/gruppenoperationendemo.h"
#include "server/demo/inserter.h"
#include "server/demo/bandemo.h"
#include "server/demo/gszeugnisdemo.h"
#include "server/demo/ankreuzdemo.h"
#include "server/demo/kartenseitendemo.h"
#include "server/demo/lehrerdemo.h"
#include "server/demo/lehrerimportdemo.h"
#include "server/demo/statistikdemo_lehrer.h"
#include "server/demo/loeschdemo.h"
#include "server/demo/maildemo.h"
#include "server/demo/oberstufenfaelle.h"
#include "server/demo/photo.h"
#include "server/demo/regeldemo.h"
#include "server/demo/schoolforms.h"
#include "server/demo/schuelerdetails.h"
#include "server/demo/schuelerseitendemo.h"
#include "server/demo/stammdateneditordemo.h"
#include "server/demo/stammdateneditordemo_b.h"
#include "server/demo/stammdateneditordemo_c.h"
#include "server/demo/zeugnisdatendemo_b.h"
#include "server/demo/zeugnisdatendemo_a.h"
#include "server/demo/datensatzdemo.h"
#include "server/demo/laufbahndemo.h"
#include "server/demo/kursartnamendemo.h"
#include "server/demo/zeugnisgruppendemo.h"
#include "server/demo/notenmoduldemo.h"
#include "server/demo/exchangedemo.h"
#include "server/demo/fachklassenkennung.h"
#include "server/demo/pellagodemo.h"
#include "server/demo/programmexportdemo.h"
#include "server/demo/lernplattformdemo.h"
#include "server/demo/statistikdemo_schueler.h"
#include "server/demo/kursberichtedemo.h"
#include "server/demo/textexportvorlagendemo.h"
#include "server/password.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"
#include "server/schoolinit.h"

namespace ovrak {

namespace {

// One seeded stream behind the generator's random values. Each call uses up numbers from it, so a
// call added, dropped or moved changes the values drawn afterwards. Two runs of the same build
// agree for the same seed; the distributions are not fixed bit for bit by the C++ standard, so
// another standard library may give other rows.
class Rng
{
public:
    explicit Rng(quint32 seed) : m_gen(seed) {}
    // Both ends are included, and lo must not be greater than hi.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    // The draw lies from 0 up to but not including 1, so p = 0 never hits. One draw is used up
    // whatever the result.
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen) < p; }
    // The distribution object is new for each call. A normal distribution may keep a second value
    // back for its next call; that value is dropped here, so the stream alone decides what
    // follows.
    double normal(double mean, double sd) { return std::normal_distribution<double>(mean, sd)(m_gen); }
    // The list must hold at least one entry, otherwise the range would run from 0 to -1.
    const char *pick(const std::vector<const char *> &list)
    {
        return list[size_t(range(0, int(list.size()) - 1))];
    }
    QString guid()
    {
        // Seeded like everything else so that two runs give the same rows.
        QString hex;
        // Four draws of 32 bits give 4 x 8 = 32 hex digits. The zero padding keeps that length
        // when a draw is small, and the cuts at 8, 12, 16 and 20 below rely on it.
        for (int i = 0; i < 4; ++i)
            hex += QStringLiteral("%1").arg(quint32(m_gen()), 8, 16, QLatin1Char('0'));
        hex = hex.toUpper();
        return QStringLiteral("{%1-%2-%3-%4-%5}")
            .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
    }

private:
    std::mt19937 m_gen;
};

// Names are drawn by index, so inserting or removing an entry changes the names that a given seed
// produces. The texts are UTF-8 and go through u8() where they are used.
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

// A place of the demo region. The weight is a share relative to the sum of the weights, used when
// a home town is drawn.
struct Town
{
    const char *name;
    const char *plz;
    const char *vorwahl;
    int weight;
};
// The position decides the ID: places() stores entry i as K_Ort row i + 1, and students and
// teachers write townIndex + 1. The first town is also the one with districts. The weights add up
// to 100 and can be read as percentages, though townByWeight() works with another sum too.
const std::vector<Town> kTowns = {{"Lindenau", "34517", "05621", 40},   {"Kelvstedt", "34519", "05622", 15},
                                  {"Birkenfeld", "34521", "05623", 12}, {"Hohenbrück", "34525", "05624", 10},
                                  {"Wiesenthal", "34527", "05625", 9},  {"Altmühlen", "34530", "05626", 8},
                                  {"Rosbach", "34533", "05627", 6}};

using demo::Inserter;

// The accounts' password hashes, worked out on a thread of their own while the rows go in:
// bcrypt at the program's cost takes a while per account.
class AccountHashes
{
public:
    // The lambda holds its own copy of the accounts, so the caller's list may change or go while
    // the thread runs. The async policy starts the work at once; with the default policy it could
    // be put off until take() asks for it. An exception from the hashing comes out of take().
    explicit AccountHashes(const QList<DemoAccount> &accounts)
        : m_hashes(std::async(std::launch::async, [accounts] {
              QStringList out;
              for (const DemoAccount &a : accounts)
                  out << hashPassword(a.password);
              return out;
          }))
    {
    }
    // The hashes in the order of the accounts; once only.
    QStringList take() { return m_hashes.get(); }

private:
    // A future from std::async waits for its task when it is destroyed. If writing the rows fails
    // early, leaving writeDemoSchool() still takes until the hashes are done.
    std::future<QStringList> m_hashes;
};

// A teacher as drawn. The ID is the position in m_teachers plus 1, and subjects holds two indexes
// into m_subjects.
struct Teacher
{
    int id;
    QString kuerzel, name, vorname;
    QList<int> subjects;
};

// A student as drawn, before a row is written. The IDs run from 1 in list order. Earlier school
// years are not stored: positionAt() derives them from pos and repeatBack. The subject fields are
// indexes into m_subjects, and the database ID of a subject is its index plus 1.
struct Student
{
    int id;
    int sex; // 3 male, 4 female
    QString vorname, name;
    int track;      // index into the profile's tracks
    int pos;        // position in the track in the current school year; past its end: left
    int letter;     // class letter index
    int repeatBack; // -1; else the school year (years back) repeated after failing the year before
    int religionId;
    int secondLanguage, science2, arts, lk1, lk2, society; // subject indexes
    bool newLanguage = false, deepening = false, project = false;
    int artsAlternative = 0; // Q1: 1 literature, 2 practical music
    // 1: German oral in Q2.1; 2: no second LK; 3: no sport in Q1.2; 4: art in Q1.1 and Q2.1 alone;
    // 5: new language oral in EF; 6: from Q1 no religion, no arts and no additional society
    // course; 7: sport as third Abitur subject where it is taught. abiturSubjects() and
    // subjectsOf() apply them.
    int breaks = 0;          // upper school: kind of broken course rule (0: none)
    // The expected grade on the scale from 1 (best) to 6, so a lower number means a stronger
    // student.
    double ability;
    QDate birth;
    int townIndex;
    QString street, hausNr;
};

// The year is the one in which the school year starts: section 2 of 2024 runs from 1 February to
// 15 July 2025.
struct Term
{
    int id, year, section;
    QDate from, to;
};

// One upper-school half-year of a subject.
struct HalfYear
{
    // Tells a half-year without the subject from one that was taken but has no points. Entry 0 of
    // a SubjectHistory is EF.1 and entry 5 is Q2.2.
    bool taken = false;
    QString kind; // school course kind (LK1, GKS ...)
    QString points;
    int kursId = 0, teacherId = 0, hours = 0;
};
using SubjectHistory = std::array<HalfYear, 6>;

// Makes the plain lower-case form used in logins, mail addresses and teacher codes. The umlauts
// must be replaced before the filter, which drops what is not ASCII: "Müller" becomes "mueller",
// not "mller". Letters without a replacement vanish, so "Yılmaz" becomes "ylmaz" and "Petrović"
// becomes "petrovi". Blanks and hyphens go as well, and two names can end up equal.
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

// Draws one grade around the student's ability. Upper-school grades come back as two-digit points
// from "00" to "15", the others as a grade such as "2", "2+" or "3-". The two branches use
// different numbers of draws.
QString gradeText(Rng &rng, double ability, bool upper)
{
    const double g = std::clamp(ability + rng.normal(0.0, 0.7), 1.0, 6.0);
    if (upper) {
        // The formula turns a grade into points before the noise is added: 2.0 gives 17 - 6 = 11
        // points, 5.0 gives 2, and 6.0 gives -1, which the clamp lifts to 0.
        const int points = std::clamp(int(std::lround(17.0 - 3.0 * g + rng.normal(0.0, 1.2))), 0, 15);
        return QStringLiteral("%1").arg(points, 2, 10, QLatin1Char('0'));
    }
    const int note = int(std::lround(g));
    QString text = QString::number(note);
    // Drawn even where no sign can follow, so a lower-school grade takes the same steps whatever
    // the note. A 1 can get a minus but no plus; a 6 stays plain.
    const int t = rng.range(0, 2);
    if (t == 1 && note > 1 && note < 6) // there is no 1+ and no 6+
        text += QLatin1Char('+');
    else if (t == 2 && note < 6)
        text += QLatin1Char('-');
    return text;
}

// Repeats the draw until it hits Monday to Friday, both ends included. The range must contain a
// weekday, because nothing else ends the loop. The number of draws varies with the hits.
QDate schoolDay(Rng &rng, const QDate &from, const QDate &to)
{
    for (;;) {
        const QDate d = from.addDays(rng.range(0, int(from.daysTo(to))));
        if (d.dayOfWeek() <= 5)
            return d;
    }
}

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Null pointer and empty text both become SQL NULL, so an optional field of the profile leaves the
// column empty instead of storing "".
QVariant orNull(const char *text)
{
    return text && *text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

// General course kind of a school course kind.
QString kindAllg(const QString &kind)
{
    // The prefix covers the variants: LK1 and LK2 become LK, GKM and GKS become GK.
    if (kind.startsWith(QLatin1String("LK")))
        return QStringLiteral("LK");
    if (kind.startsWith(QLatin1String("GK")))
        return QStringLiteral("GK");
    return kind; // PUK, WPI, ZK, PJK, VTF
}

// LK courses and GKS are written; GKM, ZK, PJK, VTF and the rest count as oral. upperSchool()
// turns this into the marks S and M of each half-year.
bool writtenKind(const QString &kind)
{
    return kind.startsWith(QLatin1String("LK")) || kind == QLatin1String("GKS");
}

// Holds the state of one run. writeRows() must come first, since writeFollowUps() reads its rows
// and members. The counters for classes, courses, term rows, grades and absences start at 0 and
// the IDs follow from them, so these tables must be empty before a run, and an object serves for
// one run.
class Generator : demo::DemoWriter
{
public:
    Generator(db::Connection &c, const DemoOptions &o)
        : DemoWriter(c), m_opt(o), m_p(demo::schoolProfile(o.schoolForm)), m_subjects(demo::demoSubjects()),
          m_rng(o.seed)
    {
        // Up to July the date still belongs to the school year that began the year before: March
        // 2025 gives 2024, August 2025 gives 2025. A positive option wins over the date.
        m_year = o.schoolYear > 0 ? o.schoolYear : (m_today.month() >= 8 ? m_today.year() : m_today.year() - 1);
        // A value other than 1 or 2 means that the date decides: February to July is the second
        // half-year, August to January the first. This choice is made apart from the year option.
        m_section = (o.section == 1 || o.section == 2) ? o.section
                                                       : ((m_today.month() >= 2 && m_today.month() <= 7) ? 2 : 1);
        // Filled in subject order, so m_taught and m_subjects share their index.
        for (size_t i = 0; i < m_subjects.size(); ++i)
            m_taught.push_back(demo::subjectTaught(m_subjects[i], m_p.form));
        // -1 stands for no follow-up or previous level. Both lists are indexed by level, not by
        // position in a track.
        m_follow.assign(m_p.levels.size(), -1);
        m_previous.assign(m_p.levels.size(), -1);
        // Tracks may share levels, and the first track that names a neighbour wins. With tracks
        // 0-1-2 and 0-3, level 0 keeps 1 as its follow-up, while level 3 gets 0 as its previous
        // level. Code that needs a student's own next level must ask the track instead, as
        // termData() does.
        for (const demo::TrackDef &t : m_p.tracks) {
            for (size_t k = 0; k + 1 < t.levels.size(); ++k) {
                if (m_follow[size_t(t.levels[k])] < 0)
                    m_follow[size_t(t.levels[k])] = t.levels[k + 1];
                if (m_previous[size_t(t.levels[k + 1])] < 0)
                    m_previous[size_t(t.levels[k + 1])] = t.levels[k];
            }
        }
    }

    // The bulk of the rows: school, catalogues, teachers, students and their terms.
    void writeRows()
    {
        // The order follows the dependencies: terms() sets the current term that ownSchool()
        // stores, fachklassen() and catalogues() provide IDs that students() writes, and
        // termData() needs both teachers and students.
        places();
        terms();
        ownSchool();
        branches();
        levels();
        fachklassen();
        subjects();
        courseKinds();
        catalogues();
        teachers();
        students();
        // Terms after the current one have a row but get no classes or grades: in the first
        // half-year, section 2 of the same school year stays empty. The terms run from old to new,
        // so IDs and draws follow the calendar.
        for (const Term &t : std::as_const(m_terms)) {
            if (t.year < m_year || (t.year == m_year && t.section <= m_section))
                termData(t);
        }
        // Continues the class IDs of termData() and reads the promoted students it collected, so
        // it cannot move up.
        nextTerm();
        // Works from m_history, which is complete once the current term has been written.
        upperSchool();
        languages();
        addresses();
        schoolLists();
    }

    // The smaller data of the program's parts, which read the rows above.
    void writeFollowUps(const QList<DemoAccount> &accounts, AccountHashes &hashes)
    {
        // The parts run one after the other on the same connection, so each sees what the earlier
        // ones have added or changed. Moving one can change the rows that another picks.
        demo::writeCatalogueRows(m_c, m_opt.schoolForm, m_currentTerm, m_opt.seed);
        demo::writeRuleData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeVocationalExamData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeStudentDetails(m_c, m_currentTerm, m_opt.seed);
        demo::writeStudentSidePanels(m_c, m_currentTerm, m_opt.seed);
        demo::writeAbiturResults(m_c, m_currentTerm, m_opt.seed);
        demo::writeUpperSchoolCases(m_c, m_opt.schoolForm, m_currentTerm, m_opt.seed);
        demo::writeAbiturGridRows(m_c, m_opt.schoolForm, m_currentTerm);
        // Draws from m_rng, which stands where writeRows() left it; an added draw there changes
        // the initial passwords written here.
        learningPlatform();
        demo::writeTeacherRows(m_c, m_currentTerm, m_opt.seed);
        demo::writeTeacherImportDemo(m_c, m_currentTerm, m_opt.seed);
        demo::writeStatisticsTeacherData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeCardPageData(m_c, m_currentTerm, m_opt.seed);
        demo::writeGroupOperationData(m_c, m_opt.schoolForm, m_currentTerm, m_opt.seed);
        demo::writeGroupSubjectData(m_c, m_currentTerm, m_opt.seed);
        demo::writePrintGroupData(m_c, m_currentTerm);
        demo::writeDuplicateData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeSelectionData(m_c, m_currentTerm, m_opt.seed);
        // take() waits for the hashing thread and may be called once. users() also needs the class
        // teachers that termData() noted for the current term.
        users(accounts, hashes.take());
        demo::writeUserAdminGroups(m_c);
        demo::writeReportData(m_c);
        demo::writeMasterDataEditorData(m_c);
        demo::writeSubjectEditorData(m_c);
        demo::writeSchoolOrganisationEditorData(m_c, m_opt.schoolForm);
        demo::writePhraseData(m_c, m_opt.schoolForm);
        demo::writeMailData(m_c, accounts);
        demo::writeRetentionData(m_c, m_currentTerm);
        demo::writeCertificateGroupData(m_c, m_currentTerm);
        demo::writeCertificateDataA(m_c, m_currentTerm);
        demo::writeCourseKindData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeAddressData(m_c);
        demo::writeRecordDialogData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeSiblingAndReexamData(m_c, m_currentTerm);
        demo::writeCourseKindNames(m_c);
        demo::writeCertificateSubjectGroups(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeGradeModuleData(m_c);
        // Written for this one school form only; the call before it runs for every form.
        if (m_opt.schoolForm == demo::SchoolForm::BA)
            demo::writeGradeModuleFileData(m_c, m_currentTerm);
        demo::writeExchangeData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeReportMailData(m_c);
        demo::writeReportFieldData(m_c);
        demo::writeStudentStatisticsData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeProgrammeExportData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeTickBoxReportData(m_c, m_currentTerm);
        demo::writeCourseReportData(m_c, m_currentTerm);
        demo::writePellagoData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeLearningPlatformData(m_c, m_currentTerm, m_opt.seed);
        demo::writePrimaryCertificateData(m_c, m_currentTerm);
        demo::writeGuardianLetterData(m_c, m_currentTerm);
        demo::writeDepartmentHeadData(m_c, m_currentTerm);
        demo::writeFurtherExportData(m_c);
        demo::writeTextExportTemplates(m_c);
        demo::writeBanExportData(m_c, m_opt.schoolForm, m_currentTerm);
        demo::writeVocationalClassKeys(m_c);
    }

private:
    // An unknown code gives -1. abiturSubjects() uses the result as an index without a check, so
    // the codes it names must be in the subject list. Where 1 is added for a database ID, an
    // unknown code would turn into 0.
    int subjectIndex(const char *krz) const
    {
        for (size_t i = 0; i < m_subjects.size(); ++i) {
            if (qstrcmp(m_subjects[i].krz, krz) == 0)
                return int(i);
        }
        return -1;
    }

    // Picks a town index in proportion to the weights with one draw. A draw of 50 becomes 10 after
    // Lindenau's 40 and -5 after Kelvstedt's 15, so index 1 is returned; 1 to 40 give index 0.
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
        // Values are matched to the columns by position, here and with the other inserters: a
        // column added to the list needs its value at the same place in every call.
        Inserter ort(m_c, "K_Ort",
                     {"ID", "PLZ", "Bezeichnung", "Kreis", "Land", "Sichtbar", "Sortierung", "Aenderbar"});
        for (size_t i = 0; i < kTowns.size(); ++i)
            ort({int(i) + 1, kTowns[i].plz, u8(kTowns[i].name), "LIN", "KV", "+", int(i) + 1, "+"});
        Inserter teil(m_c, "K_Ortsteil", {"ID", "Bezeichnung", "Ort_ID", "Sichtbar", "Sortierung"});
        const char *teile[] = {"Nord", "Süd", "Altstadt", "Kelvaue"};
        // All districts belong to town 1, the first entry of kTowns. students() draws 1 to 4 for
        // people living there, so the number of districts must match that range.
        for (int i = 0; i < 4; ++i)
            teil({i + 1, u8(teile[i]), 1, "+", i + 1});
        Inserter schule(m_c, "K_Schule",
                        {"ID", "SchulNr", "SchulNr_SIM", "Name", "KurzBez", "SchulformKrz", "SchulformNr",
                         "SchulformBez", "PLZ", "Ort", "Strassenname", "HausNr", "Sichtbar", "Sortierung"});
        const char *gs[] = {"Lindenschule",        "Grundschule am Kelvufer", "Birkenfelder Grundschule",
                            "Brüder-Grimm-Schule", "Grundschule Hohenbrück",  "Wiesenthaler Grundschule"};
        for (int i = 0; i < 6; ++i) {
            // The schools spread over the towns in order. The min keeps the index inside the list
            // if there were fewer towns than schools.
            const Town &t = kTowns[size_t(std::min(i, int(kTowns.size()) - 1))];
            // A school of the state shows its own number.
            const QString nr = QString::number(110100 + i * 17);
            // The numbers run from 110100 in steps of 17 up to 110185. students() builds them
            // again with the same formula for the previous school, so a change here must be made
            // there too, or the students point to schools that do not exist.
            schule({i + 1, nr, nr, u8(gs[i]), u8(gs[i]).left(40), "G", "02", "Grundschule", t.plz, u8(t.name),
                    "Schulweg", QString::number(i + 2), "+", i + 1});
        }
        // Schools the students come from at the forms that take them from lower secondary schools.
        const char *sek[] = {"Realschule Kelvstedt", "Gesamtschule Birkenfeld", "Hauptschule Rosbach"};
        const char *sekForm[][3] = {
            {"R", "10", "Realschule"}, {"GE", "15", "Gesamtschule"}, {"H", "04", "Hauptschule"}};
        for (int i = 0; i < 3; ++i) {
            const Town &t = kTowns[size_t(i + 1)];
            // The numbers are 160100, 160123 and 160146, in the order R, GE, H. students() repeats
            // both the formula and this order for the forms that take their students from lower
            // secondary schools. The IDs continue at 7 after the six primary schools.
            const QString nr = QString::number(160100 + i * 23);
            schule({7 + i, nr, nr, u8(sek[i]), u8(sek[i]), sekForm[i][0], sekForm[i][1], sekForm[i][2], t.plz,
                    u8(t.name), "Schulstraße", QString::number(i + 5), "+", 7 + i});
        }
    }

    void terms()
    {
        // Creates three school years with two terms each, IDs 1 to 6 in calendar order. The lists
        // and m_currentTerm filled here are read by nearly all the later steps.
        Inserter ins(m_c, "Schuljahresabschnitte",
                     {"ID", "Jahr", "Abschnitt", "VorigerAbschnitt_ID", "FolgeAbschnitt_ID"});
        int id = 0;
        for (int y = m_year - 2; y <= m_year; ++y) {
            for (int s = 1; s <= 2; ++s) {
                // The first half runs from 1 August to 31 January, the second from 1 February to
                // 15 July. For the school year 2024 this means up to 31 January 2025 and up to 15
                // July 2025.
                Term t{++id, y, s, s == 1 ? QDate(y, 8, 1) : QDate(y + 1, 2, 1),
                       s == 1 ? QDate(y + 1, 1, 31) : QDate(y + 1, 7, 15)};
                m_terms << t;
                // The current school year is the last one in the list, so this gives ID 5 in the
                // first half-year and 6 in the second.
                if (y == m_year && s == m_section)
                    m_currentTerm = t.id;
            }
        }
        // A second pass, because a term also stores the ID of the one after it. The first term has
        // no predecessor and the last no successor; nextTerm() may fill in the latter.
        for (int i = 0; i < m_terms.size(); ++i) {
            const Term &t = m_terms[i];
            ins({t.id, t.year, t.section, i > 0 ? QVariant(m_terms[i - 1].id) : QVariant(),
                 i + 1 < m_terms.size() ? QVariant(m_terms[i + 1].id) : QVariant()});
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
                      "NotenGesperrt",
                      "Schulgliederung"});
        const QString domain = u8(m_p.domain);
        // m_currentTerm must be set by now, so terms() has to run first. The branch in the last
        // column is stored only if the school has a single one; with several, the column stays
        // NULL and the branch is found per level.
        ins({1,
             QString::number(m_p.schulNr),
             u8(m_p.name1),
             u8(m_p.name2),
             u8(m_p.name3),
             m_p.nr,
             m_p.krz,
             u8(m_p.bez),
             u8("Lindenhofstraße"),
             "12",
             "34517",
             "Lindenau",
             "Kelv",
             "05621 40870",
             "05621 408729",
             QStringLiteral("sekretariat@%1").arg(domain),
             QStringLiteral("www.%1").arg(domain),
             m_p.form == demo::SchoolForm::G || m_p.form == demo::SchoolForm::GE ? "+" : "-",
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
             m_p.upperSchool ? "+" : "-",
             m_opt.lessonMinutes,
             "+",
             "-",
             m_p.branches.size() == 1 ? QVariant(u8(m_p.branches.front().sgl)) : QVariant()});
    }

    void branches()
    {
        Inserter ins(m_c, "EigeneSchule_Schulformen",
                     {"ID", "SGL", "SF_SGL", "Schulform", "Schulform2", "BKIndex", "DoppelQualifikation",
                      "Sichtbar", "Sortierung"});
        int id = 0;
        for (const demo::BranchDef &b : m_p.branches) {
            const QString krz = QString::fromLatin1(m_p.krz);
            ++id;
            // A one-letter form code gets a blank behind it, so the branch code starts at the
            // third character after one-letter and two-letter forms alike.
            ins({id, b.sgl, (krz.size() == 1 ? krz + QLatin1Char(' ') : krz) + QLatin1String(b.sgl),
                 u8(b.schulform), u8(b.schulform2), b.bkIndex > 0 ? QVariant(b.bkIndex) : QVariant(),
                 qstrcmp(b.sgl, "C01") == 0 || qstrcmp(b.sgl, "D01") == 0 ? "+" : "-", "+", id});
        }
    }

    void levels()
    {
        Inserter ins(m_c, "EigeneSchule_Jahrgaenge",
                     {"ID", "InternKrz", "ASDJahrgang", "ASDBezeichnung", "Folgejahrgang_ID",
                      "Restabschnitte", "SekStufe", "SGL", "Sichtbar", "Sortierung", "IstChronologisch",
                      "Spaltentitel", "GueltigVon"});
        for (size_t i = 0; i < m_p.levels.size(); ++i) {
            const demo::LevelDef &l = m_p.levels[i];
            int rest = 0;
            // Walks along the follow-up levels and counts two terms for each, the level itself
            // included: two further levels give 3 x 2 = 6, and 5 after the correction for the
            // vocational college below. The chain must not lead back to itself, or the loop would
            // not end.
            for (int n = int(i); n >= 0; n = m_follow[size_t(n)])
                rest += 2;
            // At the vocational college the count includes only the term in progress, so a final
            // year has one left: its students leave at the year change.
            if (m_p.form == demo::SchoolForm::BK)
                rest -= 1;
            // The ID is the index plus 1, and so is the follow-up level's. That row may come later
            // in this loop, so the ID is written before the row it names exists.
            ins({int(i) + 1, l.intern, l.asd, u8(l.bez),
                 m_follow[i] >= 0 ? QVariant(m_follow[i] + 1) : QVariant(), rest, l.sek, l.sgl, "+",
                 int(i) + 1, "+", QString::fromLatin1(l.asd).left(2), 2000});
        }
    }

    void fachklassen()
    {
        Inserter ins(m_c, "EigeneSchule_Fachklassen",
                     {"ID", "Kennung", "Bezeichnung", "FKS", "AP", "BKIndex", "Lernfelder", "Sichtbar",
                      "Sortierung", "Aenderbar"});
        int id = 0;
        for (const demo::FachklasseDef &f : m_p.fachklassen) {
            ++id;
            ins({id, f.kennung, u8(f.bezeichnung), f.fks, f.ap,
                 f.bkIndex > 0 ? QVariant(f.bkIndex) : QVariant(), orNull(f.lernfelder), "+", id, "+"});
            // Tracks name their class by this text; students() and termData() look the ID up here.
            // A text missing from the map would give 0.
            m_fachklasseId[QString::fromLatin1(f.kennung)] = id;
        }
    }

    void subjects()
    {
        Inserter ins(m_c, "EigeneSchule_Faecher", {"ID",           "FachKrz",           "Bezeichnung",
                                                   "ZeugnisBez",   "UeZeugnisBez",      "StatistikKrz",
                                                   "Aufgabenfeld", "IstSprache",        "Sichtbar",
                                                   "Sortierung",   "SortierungS2",      "AufZeugnis",
                                                   "Abi_Moegl",    "LK_Moegl",          "Gewichtung",
                                                   "Aenderbar",    "IstSchriftlich",    "NurMuendlich",
                                                   "Leitfach_ID",  "Unterichtssprache", "AlsNeueFSinSII"});
        // The project course takes history as its leading subject. The ID is known before the row
        // exists because it is the index plus 1.
        const int leitfach = subjectIndex("GE") + 1;
        // Subjects the school does not teach get a row too and are only marked invisible. This
        // keeps the rule that the ID is the index plus 1, which grades, courses and Abitur rows
        // rely on.
        for (size_t i = 0; i < m_subjects.size(); ++i) {
            const demo::SubjectDef &s = m_subjects[i];
            const bool lk = s.role == demo::Core || s.role == demo::SecondLanguage ||
                            qstrcmp(s.krz, "BI") == 0 || qstrcmp(s.krz, "GE") == 0;
            const bool abi = s.role != demo::ProjectCourse && s.role != demo::DeepeningCourse &&
                             s.role != demo::Literature && s.role != demo::PracticalMusic;
            const bool bilingual = s.unterrichtssprache && m_p.form == demo::SchoolForm::GY;
            // At these forms a subject's own secondary key replaces the general statistics key, if
            // it has one. The primary school and the vocational college use the general key in any
            // case.
            const bool secondary = m_p.form != demo::SchoolForm::G && m_p.form != demo::SchoolForm::BK;
            ins({int(i) + 1,
                 s.krz,
                 u8(s.bez),
                 u8(s.bez),
                 u8(s.bez),
                 orNull(secondary && s.statistikSek ? s.statistikSek : s.statistikKrz),
                 orNull(s.feld),
                 s.sprache ? "+" : "-",
                 m_taught[i] ? "+" : "-",
                 int(i + 1) * 10,
                 int(i + 1) * 10,
                 "+",
                 abi ? "+" : "-",
                 lk ? "+" : "-",
                 1,
                 "+",
                 s.role == demo::Core || s.role == demo::SecondLanguage || s.role == demo::NewLanguage ? "+"
                                                                                                       : "-",
                 qstrcmp(s.krz, "SP") == 0 || s.role == demo::ProjectCourse ? "+" : "-",
                 s.role == demo::ProjectCourse ? QVariant(leitfach) : QVariant(),
                 bilingual ? QVariant(u8(s.unterrichtssprache)) : QVariant(),
                 s.role == demo::NewLanguage ? "+" : "-"});
        }
    }

    void courseKinds()
    {
        // The codes must cover what subjectsOf() hands out, since courses and grade rows store
        // them as text.
        struct Kind
        {
            const char *krz, *allg, *bez;
        } kinds[] = {{"PUK", "PUK", "Pflichtunterricht im Klassenverband"},
                     {"WPI", "WPI", "Wahlpflichtunterricht"},
                     {"GKM", "GK", "Grundkurs mündlich"},
                     {"GKS", "GK", "Grundkurs schriftlich"},
                     {"LK1", "LK", "Leistungskurs 1"},
                     {"LK2", "LK", "Leistungskurs 2"},
                     {"ZK", "ZK", "Zusatzkurs"},
                     {"PJK", "PJK", "Projektkurs"},
                     {"VTF", "VTF", "Vertiefungskurs"}};
        Inserter allg(m_c, "EigeneSchule_KursartAllg",
                      {"ID", "KursartAllg", "Bezeichnung", "KursartASD", "Sichtbar", "Sortierung"});
        Inserter art(m_c, "EigeneSchule_Kursart",
                     {"ID", "Kursart", "KursartAllg", "Bezeichnung", "Sichtbar", "Sortierung", "Aenderbar"});
        // Several kinds share a general kind, which must be stored once. The nine kinds lead to
        // seven general ones; GK takes its name from GKM, the first of its two kinds in the list.
        QSet<QString> general;
        int i = 0, g = 0;
        for (const Kind &k : kinds) {
            ++i;
            if (!general.contains(QLatin1String(k.allg))) {
                general.insert(QLatin1String(k.allg));
                ++g;
                allg({g, k.allg, u8(k.bez), QString::fromLatin1(k.allg).left(2), "+", g});
            }
            art({i, k.krz, k.allg, u8(k.bez), "+", i, "-"});
        }
    }

    // The school's catalogue rows beyond the starting ones: statistics keys of the religions, the
    // phone kinds the program makes sure of, the guardian kind of adult female students.
    void catalogues()
    {
        // Looks a catalogue row up by name and creates it if it is missing, so rows the school
        // already has are not doubled. The table name goes into the SQL text because a placeholder
        // cannot stand for a table. Call it before the IDs are needed in students().
        auto idOf = [&](const char *table, const char *bezeichnung) {
            // fixed table names from the calls below
            const QVariant id = m_c.scalar(
                QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ?").arg(QLatin1String(table)),
                {u8(bezeichnung)});
            if (id.isValid())
                return id.toInt();
            const int next = int(nextId(table));
            exec(
                QStringLiteral("INSERT INTO %1 (ID, Bezeichnung, Sichtbar, Sortierung) VALUES (?, ?, '+', ?)")
                    .arg(QLatin1String(table)),
                {next, u8(bezeichnung), next});
            return next;
        };
        m_kindLandline = idOf("K_TelefonArt", "Festnetznummer");
        m_kindMobile = idOf("K_TelefonArt", "Mobilnummer");
        // The ID is not needed later; the call just makes sure that the row exists.
        idOf("K_TelefonArt", "Fax-Nummer");
        m_kindAdultFemale = idOf("K_ErzieherArt", "Schülerin ist volljährig");

        static const char *const keys[][2] = {
            {"evangelisch", "ER"}, {"katholisch", "KR"},      {"islamisch", "IS"}, {"orthodox", "OR"},
            {"jüdisch", "JD"},     {"ohne Bekenntnis", "OB"}, {"sonstige", "AN"}};
        // One prepared statement serves all seven religions. A name the catalogue lacks matches no
        // row, and the update then changes nothing without an error.
        auto upd =
            m_c.prepare(QStringLiteral("UPDATE K_Religion SET StatistikKrz = ?, ZeugnisBezeichnung = ? "
                                       "WHERE Bezeichnung = ?"));
        if (!upd)
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        for (const auto &k : keys) {
            // The statement must be reset after a run before it takes new values.
            upd->reset();
            upd->bind(0, QString::fromLatin1(k[1]));
            upd->bind(1, u8(k[0]));
            upd->bind(2, u8(k[0]));
            if (!upd->exec())
                throw std::runtime_error(upd->error().message.toStdString());
        }
    }

    void teachers()
    {
        // One teacher for 14 students, rounded up, and never fewer than 14: 300 students give 313
        // / 14 = 22 teachers, 100 students would give 8 and get 14. Later steps that use fixed
        // positions such as m_teachers[1] depend on this minimum.
        const int count = std::max(14, (m_opt.students + 13) / 14);
        Inserter ins(m_c, "K_Lehrer",
                     {"ID",           "GU_ID",           "Kuerzel",    "Nachname",        "Vorname",
                      "Geschlecht",   "Anrede",          "Titel",      "Amtsbezeichnung", "Geburtsdatum",
                      "Strassenname", "HausNr",          "PLZ",        "Ort_ID",          "Tel",
                      "Email",        "EMailDienstlich", "Faecher",    "DatumZugang",     "Sichtbar",
                      "Sortierung",   "Statistik",       "FuerExport", "Aenderbar",       "PersonTyp",
                      "StaatKrz"});
        const char *aemter[] = {"StR", "StR'", "OStR", "OStR'", "StD", "StD'"};
        // The indexes of the taught subjects, so that draws cannot hit a subject without lessons.
        // The list must not be empty.
        QList<int> taught;
        for (size_t i = 0; i < m_subjects.size(); ++i) {
            if (m_taught[i])
                taught << int(i);
        }
        const int nTaught = int(taught.size());
        QSet<QString> used;
        for (int i = 0; i < count; ++i) {
            Teacher t;
            t.id = i + 1;
            const bool woman = m_rng.chance(0.6);
            t.vorname = u8(m_rng.pick(woman ? kAdultWomen : kAdultMen));
            t.name = u8(m_rng.pick(kSurnames));
            // The code is the first three letters of the plain name in capitals: "Müller" gives
            // MUE. The first name fills up a surname with fewer than three letters.
            QString base = asciiLogin(t.name).left(3).toUpper();
            if (base.size() < 3)
                base = (base + asciiLogin(t.vorname).toUpper()).left(3);
            t.kuerzel = base;
            // Teachers who share the base get a number from 2 on: KOC, KOC2, KOC3. Codes are
            // stored as text in grades and courses, so two teachers must not have the same one.
            for (int n = 2; used.contains(t.kuerzel); ++n)
                t.kuerzel = base + QString::number(n);
            used.insert(t.kuerzel);
            // Every subject gets teachers first; then two subjects per teacher.
            const int first = taught[i < nTaught ? i : m_rng.range(0, nTaught - 1)];
            // If both draws agree, the next taught subject is taken, with the list treated as a
            // ring. With a single taught subject both entries stay the same.
            int second = taught[m_rng.range(0, nTaught - 1)];
            if (second == first)
                second = taught[(taught.indexOf(second) + 1) % nTaught];
            t.subjects = {first, second};
            const int town = townByWeight();
            const QString mail =
                QStringLiteral("%1.%2@%3").arg(asciiLogin(t.vorname), asciiLogin(t.name), u8(m_p.domain));
            // Values in braces are evaluated from left to right, so the draws follow the order of
            // the columns. The official titles stand in pairs, the male form first: a draw of 1
            // for a woman gives 1 x 2 + 1 = 3, OStR'.
            ins({t.id,
                 m_rng.guid(),
                 t.kuerzel,
                 t.name,
                 t.vorname,
                 woman ? "4" : "3",
                 woman ? "Frau" : "Herr",
                 m_rng.chance(0.08) ? "Dr." : "",
                 u8(aemter[m_rng.range(0, 2) * 2 + (woman ? 1 : 0)]),
                 QDate(m_year - m_rng.range(28, 63), m_rng.range(1, 12), m_rng.range(1, 28)),
                 u8(m_rng.pick(kStreets)),
                 QString::number(m_rng.range(1, 90)),
                 kTowns[size_t(town)].plz,
                 town + 1,
                 QStringLiteral("%1 %2").arg(kTowns[size_t(town)].vorwahl).arg(m_rng.range(10000, 99999)),
                 QString(),
                 mail,
                 QStringLiteral("%1, %2").arg(m_subjects[size_t(first)].krz, m_subjects[size_t(second)].krz),
                 QDate(m_year - m_rng.range(0, 25), 8, 1),
                 "+",
                 t.id,
                 "+",
                 "+",
                 "+",
                 "LEHRKRAFT",
                 "000"});
            m_teachers << t;
            // Stores positions in m_teachers, not IDs; teacherFor() chooses from these lists.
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
            // Drawn once per teacher, so part-time work stays the same over all terms, while the
            // relief hours below are drawn anew for each term.
            const bool partTime = m_rng.chance(0.25);
            // Part-time teachers owe 12.5 to 20.5 hours, the others 25.5. Relief of 2 hours leaves
            // 25.5 - 2 = 23.5 hours taught, so the remaining hours come out as 0.
            const double soll = partTime ? 12.5 + m_rng.range(0, 8) : 25.5;
            for (const Term &term : std::as_const(m_terms)) {
                const double entlastung = m_rng.chance(0.2) ? 1.0 + m_rng.range(0, 2) : 0.0;
                abschnitt({++id, t.id, term.id, term.year, term.section, partTime ? "T" : "V",
                           m_rng.chance(0.85) ? "B" : "A", "A", soll, soll - entlastung, 0.0, entlastung, 0.0,
                           0.0, QString::number(m_p.schulNr)});
            }
        }
    }

    const std::vector<int> &trackLevels(const Student &s) const { return m_p.tracks[size_t(s.track)].levels; }

    // The promotion mark of a student in the second half-year of the current school year: leavers
    // of the last level "A", a few repeaters "N" and "NP", a few promoted after a re-examination
    // "VP", at the primary school a third entry year "BE", everybody else "V".
    QString currentMark(const Student &s, int level, int ownNext) const
    {
        const demo::LevelDef &ld = m_p.levels[size_t(level)];
        // The order of the checks matters: the end of the track comes first, so a student in the
        // last year leaves even at an upper-school level, and no mark for repeating can reach one.
        if (ownNext < 0)
            return QStringLiteral("A");
        if (ld.phase != demo::NoPhase)
            return QStringLiteral("V");
        // The student's own track goes on to another level than the usual follow-up one, which at
        // this form means a further year of the entry phase.
        if (m_p.form == demo::SchoolForm::G && ownNext != m_follow[size_t(level)])
            return QStringLiteral("BE");
        if (ld.graded) {
            // Chosen by ID and not drawn, so the random stream stays untouched. Among 37
            // successive IDs of graded levels, two get N (3 and 21), one NP (12) and one VP (30).
            // ID 49 gives 49 - 37 = 12 and so NP.
            switch (s.id % 37) {
            case 3:
            case 21:
                return QStringLiteral("N");
            case 12:
                return QStringLiteral("NP");
            case 30:
                return QStringLiteral("VP");
            default:
                break;
            }
        }
        return QStringLiteral("V");
    }

    // In the second half-year the next school year's first term exists already with the current
    // classes, as the program prepares it at its start, and a few promoted students have been
    // given another follow-up class than their class names.
    void nextTerm()
    {
        // The last term in m_terms is the current one only in the second half-year. The new term
        // is not added to m_terms, so later steps still see the same list.
        if (m_section != 2 || m_terms.isEmpty() || m_terms.last().id != m_currentTerm)
            return;
        const Term &last = m_terms.last();
        const int id = last.id + 1;
        {
            // The braces end the inserter before the update below, which refers to the row written
            // here.
            Inserter ins(m_c, "Schuljahresabschnitte",
                         {"ID", "Jahr", "Abschnitt", "VorigerAbschnitt_ID", "FolgeAbschnitt_ID"});
            ins({id, m_year + 1, 1, last.id, QVariant()});
        }
        // terms() had to leave the successor of the last term empty; it is set now that the row
        // exists.
        exec(QStringLiteral("update Schuljahresabschnitte set FolgeAbschnitt_ID=? where ID=?"),
             {id, last.id});

        db::ResultSet classes;
        // Reads all columns, so a column added to the table is carried over without a change here.
        // The columns that differ are found by name below.
        if (!m_c.select(QStringLiteral("select * from Klassen where Schuljahresabschnitts_ID=? order by ID"),
                        classes, {m_currentTerm}))
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        QStringList cols;
        for (const db::ColumnInfo &col : std::as_const(classes.columns))
            cols << col.name;
        const int idCol = classes.indexOf(QStringLiteral("ID"));
        const int termCol = classes.indexOf(QStringLiteral("Schuljahresabschnitts_ID"));
        const int nameCol = classes.indexOf(QStringLiteral("Klasse"));
        QHash<QString, int> nextClass; // name -> ID in the next term
        {
            Inserter ins(m_c, "Klassen", cols);
            // The loop works on a copy of each row and replaces only the ID and the term. Name,
            // level and the other values stay as they are in the current term. The IDs continue
            // where termData() stopped.
            for (QVariantList row : std::as_const(classes.rows)) {
                row[idCol] = ++m_klassenId;
                row[termCol] = id;
                nextClass.insert(row.at(nameCol).toString(), m_klassenId);
                ins(row);
            }
        }
        // Of the promoted students whose follow-up level has a parallel class, every 25th goes there.
        int n = 0;
        for (const Promoted &p : std::as_const(m_promoted)) {
            const QString own = className(p.level, p.letter);
            const QString other = className(p.level, p.letter + 1);
            // Upper-school levels have one name whatever the letter, so other equals own and they
            // drop out. The counter stands last in the condition and is raised only for students
            // who passed the tests before it: the 1st, 26th and 51st of them get the parallel
            // class. At level 8, a student of letter a goes to 8b instead of 8a.
            if (other == own || !nextClass.contains(other) || !nextClass.contains(own) || n++ % 25 != 0)
                continue;
            exec(QStringLiteral(
                     "update SchuelerLernabschnittsdaten set Folgeklasse=?, Folgeklasse_ID=? where ID=?"),
                 {other, nextClass.value(other), p.abschnittId});
        }
    }

    // Position in the track in a school year `yearsBack` before the current one; a repeated
    // year keeps the position of the failed one.
    int positionAt(const Student &s, int yearsBack) const
    {
        // A student at position 3 who repeats this year (repeatBack 0) was at 3 - 1 + 1 = 3 last
        // year and at 2 the year before. With repeatBack 1 the positions are 3, then 2, then 3 - 2
        // + 1 = 2, so the doubled year lies one and two years back.
        return s.pos - yearsBack + (s.repeatBack >= 0 && yearsBack > s.repeatBack ? 1 : 0);
    }

    // Level index in that school year, -1 when the student was not at the school.
    int levelAt(const Student &s, int yearsBack) const
    {
        // A negative position means the student had not started yet, one past the end of the track
        // that the student had left. Both give -1, and termData() passes over the student.
        const int p = positionAt(s, yearsBack);
        const std::vector<int> &levels = trackLevels(s);
        return p < 0 || p >= int(levels.size()) ? -1 : levels[size_t(p)];
    }

    void students()
    {
        // Active students of the current year spread over the tracks and their levels, plus the
        // two cohorts of every track that finished it in the two years before.
        const int active = std::clamp(m_opt.students, 1, 10000);
        // The sum of the track weights; each track takes its share of the active students.
        int weights = 0;
        for (const demo::TrackDef &t : m_p.tracks)
            weights += t.weight;
        struct Slot
        {
            int track, pos;
        };
        QList<Slot> seats;
        int placedActive = 0;
        for (size_t ti = 0; ti < m_p.tracks.size(); ++ti) {
            const demo::TrackDef &t = m_p.tracks[ti];
            const int len = int(t.levels.size());
            // The last track takes what is left, so rounding loses nobody. With 300 students and
            // weights of 3 and 1, the first gets 225 and the second 75. Each track before the last
            // gets at least one.
            const int n = ti + 1 == m_p.tracks.size() ? active - placedActive
                                                      : std::max(1, active * t.weight / weights);
            placedActive += n;
            // Students are dealt out level by level, and the min below sends the rest to the last
            // level. 100 students on 9 levels give 11 per level; number 99 would land on 99 / 11 =
            // 9 and is put on 8, the last one, which then has 12.
            const int perLevel = std::max(1, n / len);
            for (int i = 0; i < n; ++i)
                seats << Slot{int(ti), std::min(len - 1, i / perLevel)};
            // A position equal to the track's length means left a year ago, one more means left
            // two years ago. Older leavers would have no term, since terms() goes back two years.
            for (int i = 0; i < 2 * perLevel; ++i)
                seats << Slot{int(ti), len + (i < perLevel ? 0 : 1)};
        }
        // Cohorts are counted in full before a student is built, because the number of parallel
        // classes depends on the size of the whole cohort.
        QHash<qint64, int> cohortSize, placed;
        // Joins track and position into one key; this stays unique as long as positions are below
        // 1000.
        auto cohortKey = [](int track, int pos) { return qint64(track) * 1000 + pos; };
        for (const Slot &sl : std::as_const(seats))
            cohortSize[cohortKey(sl.track, sl.pos)] += 1;

        const bool upperForm = m_p.upperSchool;
        int breakers = 0;
        int id = 0;
        for (const Slot &sl : std::as_const(seats)) {
            Student s;
            s.id = ++id;
            s.sex = m_rng.chance(0.5) ? 4 : 3;
            s.vorname = u8(m_rng.pick(s.sex == 4 ? kGirls : kBoys));
            s.name = u8(m_rng.pick(kSurnames));
            s.track = sl.track;
            s.pos = sl.pos;
            // At most 28 students share a class. A cohort of 60 gives (60 + 27) / 28 = 3 classes.
            const int classes = std::max(1, (cohortSize[cohortKey(sl.track, sl.pos)] + 27) / 28);
            // Letters are dealt in turn, so the classes of a cohort differ by one student at most:
            // 60 students in 3 classes make 20 each.
            s.letter = placed[cohortKey(sl.track, sl.pos)]++ % classes;
            const int r = m_rng.range(1, 100);
            s.religionId =
                r <= 38 ? 2 : (r <= 70 ? 1 : (r <= 80 ? 3 : 6)); // katholisch, evangelisch, islamisch, ohne
            // The chance is drawn at the GY form alone, since && stops before it elsewhere.
            // Another form therefore gets other data from the same seed at this point.
            s.secondLanguage =
                subjectIndex(m_p.form == demo::SchoolForm::GY && m_rng.chance(0.35) ? "L" : "F");
            s.science2 = subjectIndex(m_rng.chance(0.5) ? "PH" : "CH");
            s.arts = subjectIndex(m_rng.chance(0.5) ? "KU" : "MU");
            s.society = subjectIndex(m_rng.chance(0.5) ? "GE" : "SW");
            const char *lkChoices[] = {"D", "M", "E", "BI", "GE"};
            // Picks two different subjects without repeating a draw. b runs over four values and
            // is moved up by one from a on: with a = 2, a drawn 1 stays 1 and a drawn 2 becomes 3.
            const int a = m_rng.range(0, 4);
            int b = m_rng.range(0, 3);
            if (b >= a)
                ++b;
            s.lk1 = subjectIndex(lkChoices[a]);
            s.lk2 = subjectIndex(lkChoices[b]);
            s.newLanguage = m_p.form == demo::SchoolForm::WB || m_rng.chance(0.15);
            s.deepening = m_rng.chance(0.3);
            s.project = m_rng.chance(0.2);
            s.artsAlternative = m_rng.chance(0.2) ? m_rng.range(1, 2) : 0;
            // The kinds of broken rules take turns, so that each of them occurs in every cohort.
            s.breaks = upperForm && m_rng.chance(0.2) ? (breakers++ % 7) + 1 : 0;
            // Break 5 shows only with a new language, so it is switched on even if the draw above
            // said no.
            if (s.breaks == 5) // takes the new language orally in EF
                s.newLanguage = true;
            s.ability = std::clamp(m_rng.normal(2.9, 0.8), 1.0, 5.2);
            // A few repeated a year of the lower levels (failed the year before).
            s.repeatBack = -1;
            if (m_rng.chance(0.04)) {
                // 0 means that this year is the repeated one, 1 that last year was. In both cases
                // the failed year lies directly before it.
                const int back = m_rng.range(0, 1);
                const int p = s.pos - back - 1 + 1; // position of the failed and the repeated year
                const std::vector<int> &levels = trackLevels(s);
                // Keeps the repeat away from the first and the last level of the track. The check
                // below adds that the level is graded, lies below the upper school and that the
                // student is still here. At position 5 with back = 1, both the last year and the
                // one before were spent at position 4.
                if (p >= 1 && p + 1 < int(levels.size())) {
                    const demo::LevelDef &l = m_p.levels[size_t(levels[size_t(p)])];
                    if (l.graded && l.phase == demo::NoPhase && s.pos < int(levels.size()))
                        s.repeatBack = back;
                }
            }
            // A track may start at a higher grade than the first one, and its students are older
            // by that difference: if the first track starts at grade 5 and this one at 11, six
            // years are added to the entry age.
            const int firstYearAge =
                m_p.entryAge + (m_p.levels[size_t(trackLevels(s).front())].grade -
                                m_p.levels[size_t(m_p.tracks.front().levels.front())].grade);
            const bool grownUps = m_p.form == demo::SchoolForm::WB || m_p.form == demo::SchoolForm::BK;
            // Each year in the track adds one, a repeated year one more, because pos alone does
            // not show it.
            const int age =
                firstYearAge + s.pos + (s.repeatBack >= 0 ? 1 : 0) + (grownUps ? m_rng.range(0, 6) : 0);
            // Birthdays fall between 1 July and 30 June, so the student reaches this age within
            // the twelve months from 1 July of the school year's first calendar year.
            s.birth = QDate(m_year - age, 7, 1).addDays(m_rng.range(0, 364));
            s.townIndex = townByWeight();
            s.street = u8(m_rng.pick(kStreets));
            s.hausNr = QString::number(m_rng.range(1, 140));
            m_students << s;
        }
        // One student of the middle spends the year abroad: a class of its own, grades locked.
        for (int i = int(m_students.size()) / 3; i < m_students.size(); ++i) {
            const Student &s = m_students[i];
            const std::vector<int> &levels = trackLevels(s);
            // Takes the first student from a third of the list on who is still here, not in the
            // first year, not a repeater and at a graded level. If nobody fits, m_lockedStudent
            // stays 0, which is no student's ID, and the locked class is missing.
            if (s.pos > 0 && s.pos < int(levels.size()) && s.repeatBack < 0 &&
                m_p.levels[size_t(levels[size_t(s.pos)])].graded) {
                m_lockedStudent = s.id;
                break;
            }
        }

        Inserter ins(m_c, "Schueler",
                     {"ID",
                      "GU_ID",
                      "Name",
                      "Vorname",
                      "Zusatz",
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
                      "SchulbuchgeldBefreit",
                      "Entlassart",
                      "Fachklasse_ID"});
        Inserter erz(m_c, "SchuelerErzAdr",
                     {"ID", "Schueler_ID", "ErzieherArt_ID", "Anrede1", "Vorname1", "Name1", "Anrede2",
                      "Vorname2", "Name2", "ErzStrassenname", "ErzHausNr", "ErzPLZ", "ErzOrt_ID", "ErzEMail",
                      "ErzAnschreiben", "Sortierung"});
        Inserter tel(m_c, "SchuelerTelefone",
                     {"ID", "Schueler_ID", "TelefonArt_ID", "Telefonnummer", "Sortierung", "Gesperrt"});
        Inserter foto(m_c, "SchuelerFotos", {"Schueler_ID", "FotoBase64"});
        int erzId = 0, telId = 0, photos = 0;
        const bool adultSchool = m_p.form == demo::SchoolForm::WB;
        // Stays empty at the primary school, which leaves the columns about the previous school
        // NULL there.
        const QString previousForm = m_p.form == demo::SchoolForm::G ? QString() : QStringLiteral("G");
        for (const Student &s : std::as_const(m_students)) {
            const Town &town = kTowns[size_t(s.townIndex)];
            const std::vector<int> &levels = trackLevels(s);
            const int len = int(levels.size());
            const bool left = s.pos >= len;
            // Leavers are shown with the last level of their track; the min keeps their position
            // inside the list.
            const int lastLevel = levels[size_t(std::min(s.pos, len - 1))];
            const demo::LevelDef &ll = m_p.levels[size_t(lastLevel)];
            // A track of 6 levels has positions 0 to 5: position 6 gives one year ago, position 7
            // two.
            const int yearsAgo = left ? s.pos - len + 1 : 0; // school years since the last one here
            const int lastYear = m_year - yearsAgo;
            // Leavers keep the second term of their last year, which terms() has created because
            // it goes back far enough.
            const int lastTerm = left ? termId(lastYear, 2) : m_currentTerm;
            // Position 3 means entry three years ago, or four if a year was repeated.
            const int entryYear = m_year - s.pos + (s.repeatBack >= 0 ? -1 : 0);
            const QString cls =
                s.id == m_lockedStudent ? lockedClassName(lastLevel) : className(lastLevel, s.letter);
            const QDate adult = s.birth.addYears(18);
            const QString login = asciiLogin(s.vorname) + QLatin1Char('.') + asciiLogin(s.name);
            const char *fk = m_p.tracks[size_t(s.track)].fachklasse;
            // At most six students get a photo: those with the IDs 3, 10, 17 and so on, as far as
            // they are still at the school. The mark in the student row and the photo row further
            // down depend on the same flag.
            const bool withPhoto = photos < 6 && !left && s.id % 7 == 3;
            // The previous school: a primary school, at the colleges a lower secondary school.
            struct Previous
            {
                QString nr, form, jahrgang;
            } previous;
            if (m_p.form == demo::SchoolForm::BK || m_p.form == demo::SchoolForm::WB) {
                // Index, number step and the order of forms match the lower secondary schools
                // written by places().
                const int k = m_rng.range(0, 2);
                static const char *const forms[] = {"R", "GE", "H"};
                previous = {QString::number(160100 + k * 23), QString::fromLatin1(forms[k]),
                            QStringLiteral("10")};
            } else {
                previous = {QString::number(110100 + 17 * m_rng.range(0, 5)), previousForm,
                            QStringLiteral("04")};
            }
            // all first names: every third student has a second one (from the ID, so that the
            // seeded data stay as they were)
            static const char *const zweiteW[] = {"Maria", "Sophie", "Marie"};
            static const char *const zweiteM[] = {"Johannes", "Alexander", "Paul"};
            // Dividing by 3 first lets the names change among the students who get one: ID 3 gives
            // index 1, ID 6 index 2 and ID 9 index 0.
            const char *zweiter = s.sex == 4 ? zweiteW[(s.id / 3) % 3] : zweiteM[(s.id / 3) % 3];
            const QString alleVornamen =
                s.id % 3 == 0 ? s.vorname + QLatin1Char(' ') + QString::fromLatin1(zweiter) : s.vorname;
            // Status 2 marks a student at the school and 8 one who has left; leaving date, level
            // and kind are filled for the latter only. Term, year, class and level then describe
            // the last year here. The draws inside the braces follow the column order.
            ins({s.id,
                 m_rng.guid(),
                 s.name,
                 s.vorname,
                 alleVornamen,
                 s.sex,
                 s.birth,
                 m_rng.chance(0.85) ? u8(town.name) : QStringLiteral("Kassel"),
                 s.street,
                 s.hausNr,
                 town.plz,
                 s.townIndex + 1,
                 s.townIndex == 0 && m_rng.chance(0.5) ? QVariant(m_rng.range(1, 4)) : QVariant(),
                 QStringLiteral("%1 %2").arg(town.vorwahl).arg(m_rng.range(100000, 999999)),
                 m_rng.chance(0.4) ? QVariant(login + QStringLiteral("@example.de")) : QVariant(),
                 QStringLiteral("%1@schueler.%2").arg(login, u8(m_p.domain)),
                 s.religionId,
                 "000",
                 left ? 8 : 2,
                 QDate(entryYear, 8, 1),
                 m_p.form == demo::SchoolForm::G ? entryYear : entryYear - 4,
                 lastLevel + 1,
                 ll.asd,
                 m_p.krz,
                 cls,
                 lastTerm,
                 lastYear,
                 left ? 2 : m_section,
                 "-",
                 "-",
                 adult <= m_today ? "+" : "-",
                 "-",
                 withPhoto ? "+" : "-",
                 "-",
                 m_rng.chance(0.2) ? "+" : "-",
                 previousForm.isEmpty() ? QVariant() : QVariant(previous.nr),
                 previousForm.isEmpty() ? QVariant() : QVariant(previous.form),
                 previousForm.isEmpty() ? QVariant() : QVariant(previous.jahrgang),
                 QDate(entryYear, 7, 15),
                 left ? QVariant(QDate(lastYear + 1, 6, 30)) : QVariant(),
                 left ? QVariant(u8(ll.asd)) : QVariant(),
                 left ? QVariant(lastLevel + 1) : QVariant(),
                 QDateTime(QDate(m_year, 9, 1), QTime(10, 0), Qt::UTC),
                 "Admin",
                 m_rng.chance(0.3) ? QVariant(1) : QVariant(),
                 m_rng.chance(0.05) ? "+" : "-",
                 left ? leavingKind(s) : QVariant(),
                 fk ? QVariant(m_fachklasseId.value(QString::fromLatin1(fk))) : QVariant()});
            if (withPhoto) {
                ++photos;
                // The multiplication wraps around at 32 bits and turns neighbouring IDs into seeds
                // that lie far apart. The same ID gives the same seed in every run.
                foto({s.id, QString::fromLatin1(demo::portraitPng(quint32(s.id) * 2654435761u).toBase64())});
            }

            // Both names are drawn before the branch, also for adult students whose row does not
            // use them, so the branch does not shift these two draws.
            const QString mother = u8(m_rng.pick(kAdultWomen));
            const QString father = u8(m_rng.pick(kAdultMen));
            // Guardian kinds: 1 Mutter, 2 Vater, 3 Eltern, 7 Schüler ist volljährig, and the female form.
            // Decided on the school year's first day, not today: the draws below must not shift with
            // every birthday, or the same seed would give other rows from one day to the next.
            if (adultSchool || (adult <= QDate(m_year, 8, 1) && m_rng.chance(0.5))) {
                erz({++erzId, s.id, s.sex == 4 ? m_kindAdultFemale : 7, s.sex == 4 ? "Frau" : "Herrn",
                     s.vorname, s.name, QVariant(), QVariant(), QVariant(), s.street, s.hausNr, town.plz,
                     s.townIndex + 1, QVariant(), "+", 1});
            } else {
                // The second chance counts only if the first one failed: 3 % have the father
                // alone, 12 % of the rest (about 11.6 % of all) the mother alone, and about 85 %
                // both parents.
                const int kind = m_rng.chance(0.03) ? 2 : (m_rng.chance(0.12) ? 1 : 3);
                // Every tenth mother or so has a surname of her own. Her name is also the one in
                // the family's mail address.
                const QString motherName = m_rng.chance(0.1) ? u8(m_rng.pick(kSurnames)) : s.name;
                const QString mail = asciiLogin(mother) + QLatin1Char('.') + asciiLogin(motherName) +
                                     QStringLiteral("@example.de");
                if (kind == 3)
                    erz({++erzId, s.id, 3, "Frau", mother, motherName, "Herrn", father, s.name, s.street,
                         s.hausNr, town.plz, s.townIndex + 1, mail, "+", 1});
                else if (kind == 1)
                    erz({++erzId, s.id, 1, "Frau", mother, motherName, QVariant(), QVariant(), QVariant(),
                         s.street, s.hausNr, town.plz, s.townIndex + 1, mail, "+", 1});
                else // the father alone
                    erz({++erzId, s.id, 2, "Herrn", father, s.name, QVariant(), QVariant(), QVariant(),
                         u8(m_rng.pick(kStreets)), QString::number(m_rng.range(1, 140)), town.plz,
                         s.townIndex + 1, QVariant(), "+", 1});
                // Some couples get a second row for the father at another address, with sorting 2,
                // so that one student has two guardian addresses to write to.
                if (kind == 3 && m_rng.chance(0.15)) {
                    const Town &other = kTowns[size_t(townByWeight())];
                    // The reference points into kTowns, so subtracting the start of the list gives
                    // the town's index, and 1 more its ID.
                    erz({++erzId, s.id, 2, "Herrn", father, s.name, QVariant(), QVariant(), QVariant(),
                         u8(m_rng.pick(kStreets)), QString::number(m_rng.range(1, 140)), other.plz,
                         int(&other - kTowns.data()) + 1, QVariant(), "+", 2});
                }
            }
            tel({++telId, s.id, m_kindMobile,
                 QStringLiteral("015%1 %2").arg(m_rng.range(1, 9)).arg(m_rng.range(1000000, 9999999)), 1,
                 "-"});
            if (m_rng.chance(0.6))
                tel({++telId, s.id, m_kindLandline,
                     QStringLiteral("017%1 %2").arg(m_rng.range(0, 9)).arg(m_rng.range(1000000, 9999999)), 2,
                     "-"});
        }
    }

    // The qualification a student who finished the track left with: mostly the track's own; at
    // the upper school some only the school part of the technical-college entrance qualification.
    QVariant leavingKind(const Student &s)
    {
        // Drawn before the switch, so a leaver uses one number at every form, even at the primary
        // school, where the result is NULL.
        const int r = m_rng.range(1, 100);
        switch (m_p.form) {
        case demo::SchoolForm::G:
            return QVariant();
        case demo::SchoolForm::R:
        case demo::SchoolForm::BA:
            return r <= 55 ? "G" : (r <= 90 ? "F" : "D");
        case demo::SchoolForm::GE:
        case demo::SchoolForm::GY:
        case demo::SchoolForm::WB:
            // The ID decides first and the draw second: a student whose ID divides by 7 gets H
            // whatever r says. Of the others, about 95 in 100 get K.
            return s.id % 7 == 0 ? "H" : (r <= 95 ? "K" : "A"); // every seventh: the FHR school part only
        case demo::SchoolForm::BK:
            break;
        }
        static const char *const byTrack[][2] = {
            {"3F", "3A"}, {"4D", "4A"}, {"5J", "5A"}, {"0K", "0H"}, {"6J", "6A"}};
        // The row belongs to the track, and tracks after the fifth share the last row. The first
        // column is taken for r up to 85: track 1 with r = 90 gives "4A".
        return byTrack[std::min(s.track, 4)][r <= 85 ? 0 : 1];
    }

    // Returns 0 if no such term was created, which is not a valid ID.
    int termId(int year, int section) const
    {
        for (const Term &t : m_terms) {
            if (t.year == year && t.section == section)
                return t.id;
        }
        return 0;
    }

    QString className(int level, int letter) const
    {
        const demo::LevelDef &l = m_p.levels[size_t(level)];
        // An upper-school level forms one group, so the letter is ignored. nextTerm() relies on
        // this to recognise levels without parallel classes.
        if (l.phase != demo::NoPhase)
            return QString::fromLatin1(l.prefix);
        // a to z, then aa, ab, ... for very large demo schools
        QString suffix = QChar(QLatin1Char('a').unicode() + letter % 26);
        // The first letter goes up after each run of 26: letter 26 gives "aa", 51 gives "az" and
        // 52 gives "ba".
        if (letter >= 26)
            suffix.prepend(QChar(QLatin1Char('a').unicode() + (letter / 26 - 1) % 26));
        return QString::fromLatin1(l.prefix) + suffix;
    }

    // The one-student class of the student abroad, whose grades are locked.
    QString lockedClassName(int level) const
    {
        // Ordinary classes end in a small letter, so the capital X cannot clash with one of them.
        return QString::fromLatin1(m_p.levels[size_t(level)].prefix) + QStringLiteral("X");
    }

    // Chooses one of the subject's teachers by the key, without a draw: the same subject and key
    // give the same teacher again. The result is a position in m_teachers. A subject without a
    // teacher falls back to position 0.
    int teacherFor(int subject, uint key)
    {
        const QList<int> &list = m_teachersOf[subject];
        return list.isEmpty() ? 0 : list[int(key % uint(list.size()))];
    }

    bool isRole(int subject, demo::SubjectRole role) const
    {
        return m_subjects[size_t(subject)].role == role;
    }

    // Abitur subjects 1 to 4 of an upper-school student (-1: none).
    std::array<int, 4> abiturSubjects(const Student &s) const
    {
        // The first two are the LKs, the fourth the society subject; break 2 leaves the second
        // empty. The third is filled below. The result depends on the student alone, so it is the
        // same in every half-year.
        std::array<int, 4> a{s.lk1, s.breaks == 2 ? -1 : s.lk2, -1, s.society};
        for (const char *krz : {"D", "M", "E"}) {
            const int i = subjectIndex(krz);
            // The first of D, M and E that is taught and not an LK: with D and BI as LKs it is M,
            // with D and M it is E.
            if (i != s.lk1 && i != s.lk2 && m_taught[size_t(i)]) {
                a[2] = i;
                break;
            }
        }
        // Replaces the third subject after the search, so it also works if the search found
        // nothing.
        if (s.breaks == 7 && m_taught[size_t(subjectIndex("SP"))])
            a[2] = subjectIndex("SP");
        // A society subject that is an LK already cannot count twice, so the other one steps in:
        // with GE as an LK and as society subject, the fourth becomes SW.
        if (a[3] == a[0] || a[3] == a[1])
            a[3] = subjectIndex(a[3] == subjectIndex("GE") ? "SW" : "GE");
        return a;
    }

    // Subjects of a student at a level and section: (subject index, school course kind).
    QList<QPair<int, QString>> subjectsOf(const Student &s, int level, int section) const
    {
        // No random draws here: termData() calls this once to count the takers of each course and
        // again to write their grades, and both calls must give the same list for the same
        // student, level and section.
        QList<QPair<int, QString>> out;
        const demo::LevelDef &l = m_p.levels[size_t(level)];
        const int phase = l.phase;
        const bool upper = phase != demo::NoPhase;
        const std::array<int, 4> abi = abiturSubjects(s);
        for (int i = 0; i < int(m_subjects.size()); ++i) {
            const demo::SubjectDef &sub = m_subjects[size_t(i)];
            if (!m_taught[size_t(i)] || l.grade < sub.fromGrade || l.grade > sub.toGrade)
                continue;
            // Abitur subjects count from Q1 on. The comparisons rely on the phases being ordered
            // as NoPhase, EF, Q1, Q2.
            const bool abiSubject = std::find(abi.begin(), abi.end(), i) != abi.end() && phase >= demo::Q1;
            QString kind = QStringLiteral("PUK");
            switch (sub.role) {
            case demo::SecondLanguage:
                // A student with a new language drops the second one after EF. The language that
                // was not chosen is left out at every level.
                if (i != s.secondLanguage || (upper && s.newLanguage && phase > demo::EF))
                    continue;
                kind = QStringLiteral("WPI");
                break;
            case demo::Religion: {
                // Without a Christian confession: practical philosophy, philosophy in the upper school.
                const bool wanted = s.religionId == 2 ? i == subjectIndex("KR")
                                    : s.religionId == 1
                                        ? i == subjectIndex("ER")
                                        : (i == subjectIndex("PP") || i == subjectIndex("PL"));
                if (!wanted || (s.breaks == 6 && phase >= demo::Q1))
                    continue;
                break;
            }
            case demo::NewLanguage:
                if (!s.newLanguage)
                    continue;
                break;
            case demo::Science:
                // In the upper school everyone keeps biology and adds the chosen second science; a
                // further one comes in only as an Abitur subject. Below, all sciences within their
                // grade range are taken.
                if (upper && i != subjectIndex("BI") && i != s.science2 && !abiSubject)
                    continue;
                break;
            case demo::Arts:
                if (upper) {
                    if (i != s.arts)
                        continue;
                    // Break 4 has its own timetable for the subject and skips the normal rule.
                    // Otherwise arts are taken in EF and Q1 and dropped in Q2, and in Q1 too if
                    // literature or practical music takes their place.
                    if (s.breaks == 4) { // art only in Q1.1 and Q2.1
                        if (phase == demo::EF || section == 2)
                            continue;
                    } else if (phase == demo::Q2 || (phase == demo::Q1 && s.artsAlternative > 0) ||
                               (s.breaks == 6 && phase >= demo::Q1)) {
                        continue;
                    }
                }
                break;
            case demo::Literature:
                if (s.artsAlternative != 1 || s.breaks == 4)
                    continue;
                break;
            case demo::PracticalMusic:
                if (s.artsAlternative != 2 || s.breaks == 4)
                    continue;
                break;
            case demo::ProjectCourse:
                if (!s.project)
                    continue;
                kind = QStringLiteral("PJK");
                break;
            case demo::DeepeningCourse:
                if (!s.deepening)
                    continue;
                kind = QStringLiteral("VTF");
                break;
            case demo::Society:
                // After EF the chosen society subject and Abitur subjects go on as normal courses.
                // The other one is dropped in Q1 and comes back in Q2 as an additional course,
                // unless break 6 leaves it out.
                if (upper && phase > demo::EF && i != s.society && !abiSubject) {
                    if (phase != demo::Q2 || s.breaks == 6)
                        continue;
                    kind = QStringLiteral("ZK"); // the other one as an additional course
                }
                break;
            case demo::Other:
                if (upper && qstrcmp(sub.krz, "IF") == 0)
                    continue;
                // Break 3 leaves a gap of one half-year in a subject that is otherwise taken
                // throughout.
                if (qstrcmp(sub.krz, "SP") == 0 && s.breaks == 3 && phase == demo::Q1 && section == 2)
                    continue;
                break;
            default:
                break;
            }
            // German taken orally in Q2.1 (unless it is an LK), where it must be written.
            const bool germanOral = qstrcmp(sub.krz, "D") == 0 && s.breaks == 1 && phase == demo::Q2 &&
                                    section == 1 && i != s.lk1 && i != abi[1];
            // So far an upper-school subject still has the class kind PUK; here it gets its course
            // kind. The order counts: oral German must be tested before the core subjects, which
            // would make it GKS, and the LKs before the written courses. The comparison uses
            // abi[1] and not lk2, so that break 2, where it is -1, leaves the student without an
            // LK2.
            if (upper && kind == QLatin1String("PUK")) {
                if (germanOral)
                    kind = QStringLiteral("GKM");
                else if (phase >= demo::Q1 && i == s.lk1)
                    kind = QStringLiteral("LK1");
                else if (phase >= demo::Q1 && i == abi[1])
                    kind = QStringLiteral("LK2");
                else if (sub.role == demo::NewLanguage && s.breaks == 5 && phase == demo::EF)
                    kind = QStringLiteral("GKM");
                else if (sub.role == demo::Core || sub.role == demo::SecondLanguage ||
                         sub.role == demo::NewLanguage || i == abi[2] ||
                         (phase == demo::EF && i == subjectIndex("BI")))
                    kind = QStringLiteral("GKS");
                else
                    kind = QStringLiteral("GKM");
            } else if (upper && kind == QLatin1String("WPI")) {
                // The second language is an elective below the upper school and a written basic
                // course in it. Project, deepening and additional courses keep their own kinds.
                kind = QStringLiteral("GKS");
            }
            out << qMakePair(i, kind);
        }
        return out;
    }

    // Writes everything for one term: classes with their teachers, upper-school courses, and for
    // each student the term row, absences and grades. Students are placed by their position in
    // that year, so the same list serves all terms. On the way it fills m_history, m_promoted and
    // m_classTeachers, which later steps read.
    void termData(const Term &term)
    {
        const bool current = term.id == m_currentTerm;
        const int yearsBack = m_year - term.year;
        // True for a completed second half-year. The current term, even if it is a second one, has
        // its own rules for the marks further down.
        const bool yearEnd = term.section == 2 && !current;
        // Students of this term by class name.
        QMap<QString, QList<int>> byClass; // class name -> indexes into m_students
        QHash<QString, int> levelOfClass;
        for (int i = 0; i < m_students.size(); ++i) {
            const int level = levelAt(m_students[i], yearsBack);
            if (level < 0)
                continue;
            // The class of its own exists in the current term alone; in earlier terms the student
            // sits in the ordinary class.
            const QString cls = current && m_students[i].id == m_lockedStudent
                                    ? lockedClassName(level)
                                    : className(level, m_students[i].letter);
            // Students of different tracks with the same level and letter share a class, and its
            // first student later speaks for all of them where track or letter is needed. Levels
            // must not produce the same name, or the class would keep the last level only.
            byClass[cls] << i;
            levelOfClass[cls] = level;
        }

        static const QStringList classCols = {"ID",           "Klasse",      "Bezeichnung",
                                              "ASDKlasse",    "Jahrgang_ID", "Schuljahresabschnitts_ID",
                                              "PruefOrdnung", "Sichtbar",    "Sortierung",
                                              "Klassenart",   "OrgFormKrz",  "ASDSchulformNr",
                                              "FKlasse",      "VKlasse",     "NotenGesperrt",
                                              "Fachklasse_ID"};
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
                            "DatumBis",
                            "Folgeklasse",
                            "Folgeklasse_ID",
                            "VersetzungKrz",
                            "NPV_Fach_ID",
                            "NPV_Datum",
                            "NPV_NoteKrz",
                            "Fachklasse_ID"});
        Inserter leistung(m_c, "SchuelerLeistungsdaten",
                          {"ID", "Abschnitt_ID", "Fach_ID", "Fachlehrer_ID", "Fachlehrer", "Kurs_ID",
                           "Kursart", "KursartAllg", "NotenKrz", "FehlStd", "uFehlStd", "AufZeugnis",
                           "Wochenstunden", "Sortierung", "Gewichtung", "Hochrechnung", "AbiFach"});
        Inserter fehl(m_c, "SchuelerFehlstunden",
                      {"ID", "Abschnitt_ID", "Datum", "VonStd", "BisStd", "FehlStd", "Entschuldigt",
                       "Ganztaegig", "Fach_ID", "Lehrer_ID", "Bemerkung"});

        const int mathe = subjectIndex("M");
        // The map is sorted by class name, so IDs and draws come in a fixed order. An unordered
        // container could mix them from run to run.
        for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
            const QString cls = it.key();
            const int level = levelOfClass[cls];
            const demo::LevelDef &ld = m_p.levels[size_t(level)];
            const bool upper = ld.phase != demo::NoPhase;
            const bool locked = current && cls == lockedClassName(level) && !m_students.isEmpty() &&
                                it.value().size() == 1 &&
                                m_students[it.value().front()].id == m_lockedStudent;
            // IDs are handed out without gaps in the order of this loop. The block for changed
            // classes at the end of the method works them out again from that.
            const int classId = ++m_klassenId;
            const int letter = m_students[it.value().front()].letter;
            const int next = m_follow[size_t(level)];
            const int prev = m_previous[size_t(level)];
            const char *fk = m_p.tracks[size_t(m_students[it.value().front()].track)].fachklasse;
            const QVariant fachklasse =
                fk ? QVariant(m_fachklasseId.value(QString::fromLatin1(fk))) : QVariant();
            const QString po = u8(ld.po);
            // Follow-up and previous class are stored as names, made from the neighbouring level
            // and the same letter. They come from the school's general order of levels, not from
            // the track of a single student.
            klassen({classId, cls,
                     locked ? u8("Auslandsaufenthalt")
                            : (upper ? u8(ld.bez) : QStringLiteral("%1 %2").arg(u8(ld.bez), cls.right(1))),
                     cls.left(6), level + 1, term.id, po, "+", classId, "RK",
                     m_p.form == demo::SchoolForm::WB && qstrcmp(ld.sgl, "AG") == 0 ? "A" : "G", ld.sgl,
                     next >= 0 ? QVariant(className(next, letter)) : QVariant(),
                     prev >= 0 ? QVariant(className(prev, letter)) : QVariant(), locked ? "+" : "-",
                     fachklasse});
            if (current && !locked)
                m_currentClasses << classId;
            // Form teachers stay with their class as long as it exists.
            const uint key = qHash(cls) ^ uint(term.year - m_year + 3 - level);
            // The section is not part of the key, so both half-years of a school year get the same
            // two teachers for a class.
            const int t1 = int(key % uint(m_teachers.size()));
            const int t2 = int((key / 7 + 1) % uint(m_teachers.size()));
            klassenLehrer({classId, m_teachers[t1].id, 1});
            // The two formulas can meet at the same teacher, who must not be entered twice for one
            // class.
            if (t2 != t1)
                klassenLehrer({classId, m_teachers[t2].id, 2});
            // users() looks here for a teacher to put behind the class teacher's account. The
            // locked class is left out, as it holds one absent student.
            if (current && !locked)
                m_classTeachers.insert(t1);

            // Upper-school courses: takers of a subject and kind in chunks of at most 24.
            QHash<QString, QList<int>> courseOf; // "subject|kind" -> course IDs, takers assigned in order
            QHash<QString, int> takers, seen;
            if (upper) {
                for (int si : it.value()) {
                    for (const auto &[sub, kind] : subjectsOf(m_students[si], level, term.section))
                        takers[QStringLiteral("%1|%2").arg(sub).arg(kind)] += 1;
                }
                // A hash has no fixed order, so the keys are sorted before course IDs are given
                // out.
                QStringList keys = takers.keys();
                keys.sort();
                for (const QString &k : std::as_const(keys)) {
                    const int sub = k.section(QLatin1Char('|'), 0, 0).toInt();
                    const QString kind = k.section(QLatin1Char('|'), 1);
                    // 50 takers give (50 + 23) / 24 = 3 courses with 24, 24 and 2 students. The
                    // grade loop below divides by the same 24 and must change along with it.
                    const int n = (takers[k] + 23) / 24;
                    for (int c = 0; c < n; ++c) {
                        const int kursId = ++m_kursId;
                        // The key is the course ID. The grade rows ask with the same key and so
                        // name the teacher who holds the course.
                        const int ti = teacherFor(sub, uint(kursId));
                        const bool lk = kind.startsWith(QLatin1String("LK"));
                        // The short name joins subject, general kind and number: the second basic
                        // course in M is "M-GK2", the first advanced one "M-LK1".
                        kurse({kursId, term.id, term.year, term.section, sub + 1, kindAllg(kind),
                               QStringLiteral("%1-%2%3")
                                   .arg(QString::fromLatin1(m_subjects[size_t(sub)].krz),
                                        lk ? QStringLiteral("LK") : kindAllg(kind).left(3))
                                   .arg(c + 1)
                                   .left(20),
                               // one grade level: no level list; taught here: no external school
                               level + 1, ld.asd, QVariant(), m_teachers[ti].id, m_teachers[ti].kuerzel,
                               lk ? 5 : 3, "+", kursId, u8(m_subjects[size_t(sub)].bez), QVariant(), "K"});
                        courseOf[k] << kursId;
                    }
                }
            }

            for (int si : it.value()) {
                const Student &s = m_students[si];
                const int abschnittId = ++m_abschnittId;
                // The failed year is the one before the repeated one: with repeatBack 0 it lies
                // one year back, with repeatBack 1 two. It counts only in the second half, where
                // the promotion is decided.
                const bool failed = yearEnd && s.repeatBack >= 0 && yearsBack == s.repeatBack + 1;
                const bool repeating = s.repeatBack >= 0 && yearsBack == s.repeatBack;
                // Absences first: the term row carries their sums.
                int sum = 0, unexcused = 0;
                // In the current term, absences end yesterday at the latest, so none lies in the
                // future.
                const QDate until = current ? std::min(term.to, m_today.addDays(-1)) : term.to;
                // The draw gives -1 to 3. Both -1 and 0 mean no absence, so about two in five
                // students have none.
                const int entries = until > term.from ? m_rng.range(0, 4) - 1 : 0;
                QList<QVariantList> absences;
                for (int e = 0; e < entries; ++e) {
                    const bool wholeDay = m_rng.chance(0.6);
                    // A whole day counts as lessons 1 to 6, six hours. Otherwise the absence
                    // starts at 1 to 6 and lasts up to three lessons, cut at lesson 8: lessons 6
                    // to 8 make 8 - 6 + 1 = 3 hours.
                    const int von = wholeDay ? 1 : m_rng.range(1, 6);
                    const int bis = wholeDay ? 6 : std::min(8, von + m_rng.range(0, 2));
                    const int hours = bis - von + 1;
                    const bool excused = m_rng.chance(0.85);
                    sum += hours;
                    if (!excused)
                        unexcused += hours;
                    // Kept back because the rows refer to the term row, which is written after the
                    // sums are known.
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
                // Promotion at the end of a finished school year: a few failed, a few passed a
                // re-examination.
                QVariant mark, npFach, npDatum, npNote;
                const int pos = positionAt(s, yearsBack);
                const std::vector<int> &own = trackLevels(s);
                // The level of the next year: the same one after failing, otherwise the next in
                // the student's own track, and -1 at its end.
                const int ownNext = failed ? level : (pos + 1 < int(own.size()) ? own[size_t(pos + 1)] : -1);
                // A third year of the entry phase is no promotion decision.
                if (yearEnd && !upper && next >= 0 && (failed || ownNext == next)) {
                    // A failed student has a re-examination in about half the cases and stays with
                    // N. Of the promoted ones about 4 % had one and change from V to VP. The
                    // chance is drawn before the level is checked for grades, so ungraded levels
                    // use up a number too.
                    mark = failed ? QStringLiteral("N") : QStringLiteral("V");
                    const bool reexam = failed ? m_rng.chance(0.5) : m_rng.chance(0.04);
                    if (reexam && ld.graded) {
                        npFach = mathe + 1;
                        npDatum = QDate(term.year + 1, 8, 20);
                        npNote = failed ? QStringLiteral("5") : QStringLiteral("4");
                        if (!failed)
                            mark = QStringLiteral("VP"); // promoted after the re-examination
                    }
                } else if (yearEnd && upper && ld.phase < demo::Q2) {
                    mark = QStringLiteral("V");
                }
                // The letter is kept from year to year, so 7b leads to 8b. At the end of the track
                // the name stays empty and is stored as NULL.
                QString folge = ownNext >= 0 ? className(ownNext, s.letter) : QString();
                // In the second half-year the conference has decided: the current term carries the
                // marks that the year change reads.
                if (current && term.section == 2 && s.id != m_lockedStudent) {
                    // Replaces the mark from above for the current second half-year. The student
                    // abroad is left out and gets no decision.
                    mark = currentMark(s, level, ownNext);
                    if (mark == QLatin1String("NP") || mark == QLatin1String("VP")) {
                        npFach = mathe + 1;
                        npDatum = QDate(term.year + 1, 8, 20);
                        // NP keeps the failing 5, VP shows the 4 that led to the promotion. The
                        // subject is mathematics in both cases, dated 20 August after the school
                        // year.
                        npNote = mark == QLatin1String("NP") ? QStringLiteral("5") : QStringLiteral("4");
                    }
                    // Who repeats stays in the same class name. nextTerm() copies the classes, so
                    // that name exists in the next term too.
                    if (mark == QLatin1String("N") || mark == QLatin1String("NP"))
                        folge = cls;
                    else if (mark == QLatin1String("A"))
                        folge.clear();
                    // Collected for nextTerm(), which moves some of them to a parallel class.
                    // Students with VP or BE are not among them.
                    if (mark == QLatin1String("V") && ownNext >= 0)
                        m_promoted << Promoted{abschnittId, ownNext, s.letter};
                }
                // Ten days before the term ends: 21 January or 5 July. The certificate follows
                // five days later, on 26 January or 10 July. Both dates stay NULL in the current
                // term.
                const QDate conference = term.to.addDays(-10);
                // This is the student's main row of the term, with change number 0. It must come
                // before the absences and grades, which carry its ID.
                abschnitt({abschnittId,
                           s.id,
                           term.id,
                           term.year,
                           term.section,
                           0,
                           classId,
                           cls,
                           level + 1,
                           ld.asd,
                           ld.sgl,
                           po,
                           m_teachers[t1].kuerzel,
                           sum,
                           unexcused,
                           current ? QVariant() : QVariant(conference),
                           current ? QVariant() : QVariant(term.to.addDays(-5)),
                           repeating ? "+" : "-",
                           "+",
                           ld.grade,
                           0,
                           term.from,
                           term.to,
                           folge.isEmpty() ? QVariant() : QVariant(folge),
                           QVariant(),
                           mark,
                           npFach,
                           npDatum,
                           npNote,
                           fachklasse});
                for (const QVariantList &a : std::as_const(absences))
                    fehl(a);

                const std::array<int, 4> abi = abiturSubjects(s);
                // Grades of a failed half-year are drawn from a weaker ability, so that they fit
                // the decision: 3.0 becomes 4.6.
                const double ability = failed ? s.ability + 1.6 : s.ability;
                const bool active = s.pos < int(trackLevels(s).size());
                // Turns phase and section into the index of a SubjectHistory: EF.1 gives 0, Q1.1
                // gives (2 - 1) x 2 = 2 and Q2.2 gives 2 x 2 + 1 = 5. Below the upper school it is
                // -1.
                const int half = upper ? (ld.phase - 1) * 2 + term.section - 1 : -1;
                for (const auto &[sub, kind] : subjectsOf(s, level, term.section)) {
                    int kursId = 0;
                    // Below the upper school the key is class and subject, so a whole class has
                    // the same teacher in a subject.
                    int ti = teacherFor(sub, qHash(cls) + uint(sub));
                    if (upper) {
                        const QString k = QStringLiteral("%1|%2").arg(sub).arg(kind);
                        // Numbers the takers in the same order in which they were counted. Taker
                        // 23 still goes to course 23 / 24 = 0, taker 24 to course 1.
                        const int n = seen[k]++;
                        const QList<int> &ids = courseOf[k];
                        kursId = ids[std::min(int(ids.size()) - 1, n / 24)];
                        ti = teacherFor(sub, uint(kursId));
                        kursSchueler({kursId, s.id, 0});
                    }
                    const int hoursMissed =
                        sum > 0 && m_rng.chance(0.5) ? m_rng.range(0, std::min(sum, 6)) : 0;
                    // Ungraded levels get an empty text and no draw; the column is then NULL.
                    const QString grade = ld.graded ? gradeText(m_rng, ability, upper) : QString();
                    const int hours = kind.startsWith(QLatin1String("LK"))
                                          ? 5
                                          : (upper ? 3 : m_subjects[size_t(sub)].hours);
                    // The position among the Abitur subjects plus 1. A subject that is not among
                    // them gives 5, which the test for 1 to 4 below turns into NULL.
                    const int abiNo = upper && ld.phase >= demo::Q1
                                          ? int(std::find(abi.begin(), abi.end(), sub) - abi.begin()) + 1
                                          : 0;
                    // Upper-school grades are drawn as points; the grade row keeps the grade code,
                    // the Abitur record the points.
                    const QString gradeCode = upper && !grade.isEmpty() ? PunkteZuNote(grade) : grade;
                    leistung({++m_leistungId, abschnittId, sub + 1, m_teachers[ti].id, m_teachers[ti].kuerzel,
                              kursId > 0 ? QVariant(kursId) : QVariant(), kind, kindAllg(kind),
                              gradeCode.isEmpty() ? QVariant() : QVariant(gradeCode), hoursMissed, 0, "+",
                              hours, (sub + 1) * 10, 1, 0,
                              abiNo >= 1 && abiNo <= 4 ? QVariant(QString::number(abiNo)) : QVariant()});
                    if (upper && active && half >= 0 && half < 6) {
                        // Kept for students still at the school, as points and not as grade codes,
                        // because the Abitur rows store points. Students who have left get no
                        // entry, and upperSchool() passes them over.
                        HalfYear &h = m_history[s.id][sub][size_t(half)];
                        h = HalfYear{true, kind, grade, kursId, m_teachers[ti].id, hours};
                    }
                }
            }
        }

        // At the vocational college a student may change class within the term: the row of the
        // class left carries the next change number, the current class keeps number 0.
        if (!current || m_p.form != demo::SchoolForm::BK)
            return;
        QHash<int, QList<QPair<int, QString>>> classesOfLevel; // level -> (class ID, name)
        {
            // Works the class IDs out again. They were given in this same map order, so with 20
            // classes and a last ID of 120 the count starts at 100 and the first class is 101.
            // Nothing may raise m_klassenId between that loop and this one.
            int id = m_klassenId - int(byClass.size());
            for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
                classesOfLevel[levelOfClass[it.key()]] << qMakePair(++id, it.key());
        }
        for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
            const int level = levelOfClass[it.key()];
            const QList<QPair<int, QString>> &same = classesOfLevel[level];
            // A change needs a parallel class at the same level.
            if (same.size() < 2)
                continue;
            for (int si : it.value()) {
                const Student &s = m_students[si];
                if (s.id % 29 != 0 || s.id == m_lockedStudent)
                    continue;
                // The first class of the level that is not the student's own.
                const QPair<int, QString> &other = same[0].second == it.key() ? same[1] : same[0];
                const demo::LevelDef &ld = m_p.levels[size_t(level)];
                const char *fk = m_p.tracks[size_t(s.track)].fachklasse;
                // Change number 1 and the first 28 days of the term, both ends included. The row
                // carries no absences, marks or grades; those stay with row 0.
                abschnitt({++m_abschnittId,
                           s.id,
                           term.id,
                           term.year,
                           term.section,
                           1,
                           other.first,
                           other.second,
                           level + 1,
                           ld.asd,
                           ld.sgl,
                           u8(ld.po),
                           QVariant(),
                           0,
                           0,
                           QVariant(),
                           QVariant(),
                           "-",
                           "+",
                           ld.grade,
                           0,
                           term.from,
                           term.from.addDays(27),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           fk ? QVariant(m_fachklasseId.value(QString::fromLatin1(fk))) : QVariant()});
            }
        }
    }

    // Abitur record and subject rows of every current EF, Q1 and Q2 student, from the courses.
    void upperSchool()
    {
        // Turns the half-years collected by termData() into one record per student and one row per
        // subject, so the figures agree with the courses and term rows.
        if (!m_p.upperSchool)
            return;
        Inserter abitur(m_c, "SchuelerAbitur",
                        {"ID", "Schueler_ID", "Jahr", "Abschnitt", "Schuljahresabschnitts_ID", "BLL_Art",
                         "Thema_PJK", "Zugelassen", "FS2_SekI_Manuell", "FranzBilingual"});
        Inserter faecher(m_c, "SchuelerAbiFaecher",
                         {"ID",      "Schueler_ID",   "Fach_ID",     "FachKrz", "KursartAllg",
                          "Kurs_ID", "Fachlehrer_ID", "FSortierung", "AbiFach", "P11_1",
                          "P11_2",   "P12_1",         "P12_2",       "P13_1",   "P13_2",
                          "S11_1",   "S11_2",         "S12_1",       "S12_2",   "S13_1",
                          "S13_2",   "W12_1",         "W12_2",       "W13_1",   "W13_2"});
        int abiId = 0, fachId = 0;
        for (const Student &s : std::as_const(m_students)) {
            const int level = levelAt(s, 0);
            if (level < 0 || s.pos >= int(trackLevels(s).size()))
                continue;
            const demo::LevelDef &ld = m_p.levels[size_t(level)];
            // Students below the upper school have no record, and neither has one without
            // collected half-years.
            if (ld.phase == demo::NoPhase || !m_history.contains(s.id))
                continue;
            const bool q = ld.phase >= demo::Q1;
            // The topic is written for the same students as the code P, so code and topic stay
            // together.
            const bool bll = s.project && s.id % 3 == 0;
            // Admission is decided in Q2.2 alone, and there just students without a broken rule
            // are admitted.
            const bool admissionDue = ld.phase == demo::Q2 && m_section == 2;
            abitur({++abiId, s.id, m_year, m_section, m_currentTerm, bll ? "P" : "K",
                    bll ? QVariant(u8("Stadtgeschichte im Spiegel der Kelvaue")) : QVariant(),
                    admissionDue && s.breaks == 0 ? "+" : "-", "-", "-"});
            const std::array<int, 4> abi = abiturSubjects(s);
            const QMap<int, SubjectHistory> &subjects = m_history[s.id];
            for (auto it = subjects.cbegin(); it != subjects.cend(); ++it) {
                const int sub = it.key();
                const SubjectHistory &h = it.value();
                QString last;
                int kursId = 0, teacherId = 0;
                // The last half-year taken decides about kind, course and teacher: a subject that
                // was GKS in EF and LK1 from Q1 on is stored as LK.
                for (const HalfYear &y : h) {
                    if (y.taken) {
                        last = y.kind;
                        kursId = y.kursId;
                        teacherId = y.teacherId;
                    }
                }
                const int abiNo = q ? int(std::find(abi.begin(), abi.end(), sub) - abi.begin()) + 1 : 0;
                // The row is built in blocks that must follow the column list: 9 values here, then
                // 6 points, 6 written or oral marks and 4 hours, 25 in all.
                QVariantList row{++fachId,
                                 s.id,
                                 sub + 1,
                                 m_subjects[size_t(sub)].krz,
                                 kindAllg(last),
                                 kursId,
                                 teacherId,
                                 (sub + 1) * 10,
                                 abiNo >= 1 && abiNo <= 4 ? QVariant(QString::number(abiNo)) : QVariant()};
                // All six half-years are gone through, with NULL for those not taken, so each
                // value stays in its own column.
                for (const HalfYear &y : h)
                    row << (y.taken && !y.points.isEmpty() ? QVariant(y.points) : QVariant());
                for (const HalfYear &y : h)
                    row << (y.taken
                                ? QVariant(writtenKind(y.kind) ? QStringLiteral("S") : QStringLiteral("M"))
                                : QVariant());
                // Starts at index 2 because there are columns for the weekly hours from Q1 on,
                // none for EF.
                for (size_t i = 2; i < 6; ++i)
                    row << (h[i].taken ? QVariant(h[i].hours) : QVariant());
                faecher(row);
            }
        }
    }

    // Language sequences: English from the first year it is taught, the second language from
    // grade 7, a new language from the introductory phase.
    void languages()
    {
        if (m_p.form == demo::SchoolForm::G)
            return;
        Inserter ins(m_c, "SchuelerSprachenfolge",
                     {"ID", "Schueler_ID", "Sprache", "ReihenfolgeNr", "ASDJahrgangVon", "ASDJahrgangBis",
                      "AbschnittVon", "Referenzniveau"});
        const bool secondary = m_p.form == demo::SchoolForm::R || m_p.form == demo::SchoolForm::BA ||
                               m_p.form == demo::SchoolForm::GE ||
                               m_p.form == demo::SchoolForm::GY;
        int id = 0;
        for (const Student &s : std::as_const(m_students)) {
            // Leavers have no level this year and are treated as in the last year of their track.
            const int level = levelAt(s, 0) >= 0 ? levelAt(s, 0) : trackLevels(s).back();
            const int grade = m_p.levels[size_t(level)].grade;
            ins({++id, s.id, "E", 1, "05", QVariant(), 1, grade >= 10 ? "B1" : "A2"});
            // A new language ends the second one after EF once grade 12 is reached, which matches
            // subjectsOf(), where it is dropped from Q1 on.
            if (secondary && grade >= 7) {
                ins({++id, s.id, m_subjects[size_t(s.secondLanguage)].statistikKrz, 2, "07",
                     s.newLanguage && grade >= 12 ? QVariant("EF") : QVariant(), 1, QVariant()});
            } else if (!secondary && s.id % 3 == 0) {
                // Learnt at the school before: French from grade 7 to 9.
                ins({++id, s.id, "F", 2, "07", "09", 1, "A2"});
            }
            // The new language is entered for students who have reached the upper school, not for
            // younger ones for whom it was merely drawn.
            if (s.newLanguage && (m_p.form == demo::SchoolForm::WB || grade >= 11) && m_p.upperSchool)
                ins({++id, s.id, "S", 3, "EF", QVariant(), 1, QVariant()});
        }
    }

    // General addresses with contact persons; the companies of the students in training or
    // in work experience.
    void addresses()
    {
        // One line of the address list below. The town is an index into kTowns, and the position
        // in the list decides the ID, counted from 1.
        struct Address
        {
            int art; // K_Adressart: 1 Betrieb, 2 Praktikumsstelle, 3 Maßnahmeträger, 4 Behörde
            const char *name1, *name2, *branche, *strasse;
            int town;
        } list[] = {{1, "Kelvtec GmbH", "Software und Netzwerke", "IT", "Industriestraße", 0},
                    {1, "Stadtwerke Lindenau", nullptr, "Energie", "Am Kraftwerk", 0},
                    {1, "Autohaus Birkenfeld", "Inh. R. Sommer", "Kfz", "Kelvstedter Straße", 2},
                    {2, "Kreiskrankenhaus Lindenau", nullptr, "Gesundheit", "Klinikweg", 0},
                    {2, "Kindertagesstätte Sonnenschein", nullptr, "Soziales", "Rosenstraße", 1},
                    {3, "Bildungswerk Kelv e.V.", nullptr, "Bildung", "Marktplatz", 0},
                    {4, "Schulamt für den Kreis Lindenau", nullptr, "Verwaltung", "Kreishausplatz", 0},
                    {4, "Jugendamt Lindenau", nullptr, "Verwaltung", "Rathausplatz", 0}};
        Inserter adr(m_c, "K_AllgAdresse",
                     {"ID", "AdressArt_ID", "AllgAdrName1", "AllgAdrName2", "AllgAdrStrassenname",
                      "AllgAdrHausNr", "AllgAdrPLZ", "AllgAdrOrt_ID", "AllgAdrTelefon1", "AllgAdrEmail",
                      "AllgAdrBranche", "AllgAdrAusbildungsBetrieb", "AllgAdrBietetPraktika", "Sichtbar",
                      "Sortierung", "Aenderbar", "GU_ID"});
        Inserter ansprech(
            m_c, "AllgAdrAnsprechpartner",
            {"ID", "Adresse_ID", "Name", "Vorname", "Anrede", "Telefon", "EMail", "Abteilung", "GU_ID"});
        int id = 0, contactId = 0;
        // Companies are the addresses of kind 1, placements those of kinds 1 and 2: with this list
        // the IDs 1 to 3 and 1 to 5.
        QList<int> companies, placements;
        for (const Address &a : list) {
            ++id;
            const Town &t = kTowns[size_t(a.town)];
            adr({id, a.art, u8(a.name1), orNull(a.name2), u8(a.strasse), QString::number(id * 3 + 1), t.plz,
                 a.town + 1, QStringLiteral("%1 %2").arg(t.vorwahl).arg(3000 + id * 17),
                 QStringLiteral("info@adresse%1.example.de").arg(id), u8(a.branche), a.art == 1 ? "+" : "-",
                 a.art <= 2 ? "+" : "-", "+", id, "+", m_rng.guid()});
            // Authorities get one contact, the others two. Each address has at least one, which
            // the links below need.
            const int contacts = a.art == 4 ? 1 : 2;
            for (int c = 0; c < contacts; ++c) {
                const bool woman = m_rng.chance(0.5);
                ansprech({++contactId, id, u8(m_rng.pick(kSurnames)),
                          u8(m_rng.pick(woman ? kAdultWomen : kAdultMen)), woman ? "Frau" : "Herr",
                          QStringLiteral("%1 %2-%3").arg(t.vorwahl).arg(3000 + id * 17).arg(c + 10),
                          QVariant(), c == 0 ? u8("Ausbildung") : u8("Personal"), m_rng.guid()});
                m_contactsOf[id] << contactId;
            }
            if (a.art == 1)
                companies << id;
            if (a.art <= 2)
                placements << id;
        }
        // Students of the dual system have their company; a few others a work-experience place.
        Inserter link(m_c, "Schueler_AllgAdr",
                      {"ID", "Schueler_ID", "Adresse_ID", "Ansprechpartner_ID", "Vertragsart_ID",
                       "Vertragsbeginn", "Vertragsende", "Praktikum", "AllgAdrAnschreiben", "Sortierung",
                       "Betreuungslehrer_ID"});
        int linkId = 0;
        for (const Student &s : std::as_const(m_students)) {
            if (s.pos >= int(trackLevels(s).size()))
                continue;
            const char *fk = m_p.tracks[size_t(s.track)].fachklasse;
            const bool dual = fk && qstrcmp(fk, "FI") == 0;
            // At the primary school the provider of the all-day care instead of a work placement.
            const bool primary = m_p.form == demo::SchoolForm::G;
            const bool practice = !dual && s.id % 23 == 5;
            if (!dual && !practice)
                continue;
            // Primary students get address 6, the provider in the list above. The number is its
            // position, so an address inserted before it would have to raise it. For the others
            // the ID chooses within the list: student 5 in the dual system gets companies[5 % 3 =
            // 2].
            const int a = dual ? companies[s.id % companies.size()]
                               : (primary ? 6 : placements[s.id % placements.size()]);
            // A training contract starts with the student's first year and lasts three: in 2024,
            // position 1 gives 1 August 2023 to 31 July 2026. A placement runs from 20 January to
            // 7 February of the school year. The contact is the first one of the address.
            link({++linkId, s.id, a, m_contactsOf[a].front(), dual ? QVariant(1) : QVariant(),
                  dual ? QVariant(QDate(m_year - s.pos, 8, 1)) : QVariant(QDate(m_year + 1, 1, 20)),
                  dual ? QVariant(QDate(m_year - s.pos + 3, 7, 31)) : QVariant(QDate(m_year + 1, 2, 7)),
                  practice && !primary ? "+" : "-", "-", 1, m_teachers[s.id % m_teachers.size()].id});
        }
    }

    // Person groups, the school management, features of school and students.
    void schoolLists()
    {
        Inserter gruppe(m_c, "Personengruppen",
                        {"ID", "Gruppenname", "Zusatzinfo", "SammelEMail", "Gruppenart", "Sichtbar",
                         "Sortierung", "XMLExport"});
        Inserter person(m_c, "Personengruppen_Personen",
                        {"ID", "Gruppe_ID", "Person_ID", "PersonNr", "PersonArt", "PersonName",
                         "PersonVorname", "PersonEmail", "Sortierung"});
        gruppe({1, u8("Schulpflegschaft"), u8("Vorsitz und Stellvertretung der Klassenpflegschaften"),
                QStringLiteral("schulpflegschaft@%1").arg(u8(m_p.domain)), "Sonstige", "+", 1, "-"});
        gruppe({2, u8("Förderverein"), u8("Vorstand"), QVariant(), "Sonstige", "+", 2, "-"});
        gruppe({3, u8("Fachkonferenz Mathematik"), QVariant(), QVariant(), "Fachkonferenz", "+", 3, "-"});
        int pid = 0;
        for (int i = 0; i < std::min(6, int(m_students.size())); ++i) {
            // Spreads six people over the list: 600 students give steps of 100 and the positions
            // 0, 100 to 500. With fewer than six the step is 1. The first four go to group 1, the
            // rest to group 2.
            const Student &s = m_students[i * std::max(1, int(m_students.size()) / 6)];
            person({++pid, i < 4 ? 1 : 2, s.id, QVariant(), "S", s.name, s.vorname, QVariant(), pid});
        }
        for (int i = 0; i < std::min(4, int(m_teachers.size())); ++i) {
            const Teacher &t = m_teachers[i];
            person({++pid, 3, t.id, QVariant(), "L", t.name, t.vorname, QVariant(), pid});
        }

        Inserter leitung(m_c, "Schulleitung",
                         {"ID", "LehrerID", "LeitungsfunktionID", "Funktionstext", "Von", "Bis"});
        // The head is teacher 0 and the deputy teacher 1. users() puts teacher 0 behind the
        // account of the school management and looks for the others from 2 on.
        leitung({1, m_teachers[0].id, 1, u8("Schulleiter/-in"), QDate(m_year - 6, 8, 1), QVariant()});
        leitung({2, m_teachers[1].id, 2, u8("Stellvertretende Schulleitung"), QDate(m_year - 3, 2, 1),
                 QVariant()});

        Inserter merkmal(m_c, "EigeneSchule_Merkmale", {"ID", "Kurztext", "Langtext", "Schule", "Schueler"});
        merkmal({1, "GT", u8("Offener Ganztag"), "+", "+"});
        merkmal({2, "MINT", u8("MINT-freundliche Schule"), "+", "-"});
        merkmal({3, "BIL", u8("Bilingualer Unterricht"), "+", "+"});
        merkmal({4, "SSD", u8("Schulsanitätsdienst"), "-", "+"});
        Inserter sm(m_c, "SchuelerMerkmale", {"ID", "Schueler_ID", "Kurztext", "DatumVon", "DatumBis"});
        int smId = 0;
        for (const Student &s : std::as_const(m_students)) {
            // Picked by ID without a draw. Odd IDs get GT, even ones SSD: 2 gives SSD, 13 gives
            // GT.
            if (s.pos < int(trackLevels(s).size()) && s.id % 11 == 2)
                sm({++smId, s.id, s.id % 2 ? "GT" : "SSD", QDate(m_year, 8, 1), QVariant()});
        }
    }

    // One learning platform; accounts with initial passwords for some students and teachers.
    void learningPlatform()
    {
        Inserter platform(
            m_c, "Lernplattformen",
            {"ID", "Bezeichnung", "BenutzernameSuffixSchueler", "BenutzernameSuffixLehrer", "Konfiguration"});
        platform({1, u8("Kelv-Lernraum"), QStringLiteral("@schueler.%1").arg(u8(m_p.domain)),
                  QStringLiteral("@%1").arg(u8(m_p.domain)), QVariant()});
        Inserter cred(m_c, "CredentialsLernplattformen",
                      {"ID", "LernplattformID", "Benutzername", "Initialkennwort", "GU_ID"});
        Inserter konto(m_c, "SchuelerLernplattform",
                       {"ID", "SchuelerID", "LernplattformID", "CredentialID", "EinwilligungAbgefragt",
                        "EinwilligungNutzung", "EinwilligungAudiokonferenz", "EinwilligungVideokonferenz"});
        Inserter lehrerKonto(m_c, "LehrerLernplattform",
                             {"ID", "LehrerID", "LernplattformID", "CredentialID", "EinwilligungAbgefragt",
                              "EinwilligungNutzung", "EinwilligungAudiokonferenz",
                              "EinwilligungVideokonferenz"});
        // Leaves out i, l, o, 0 and 1, which are easily mistaken for each other when a password is
        // typed from paper.
        static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
        auto initial = [&] {
            QString pw;
            // sizeof counts the closing zero byte too, so the last usable index is the size minus
            // 2, with both ends of the range included.
            for (int i = 0; i < 10; ++i)
                pw += QLatin1Char(alphabet[m_rng.range(0, int(sizeof(alphabet)) - 2)]);
            return pw;
        };
        int credId = 0, kontoId = 0;
        for (const Student &s : std::as_const(m_students)) {
            if (s.pos >= int(trackLevels(s).size()) || s.id % 4 != 1)
                continue;
            ++credId;
            // The ID at the end keeps the user names of students with the same name apart.
            cred({credId, 1,
                  QStringLiteral("%1.%2").arg(asciiLogin(s.vorname), asciiLogin(s.name)) +
                      QString::number(s.id),
                  initial(), m_rng.guid()});
            // Accounts go to the IDs 1, 5, 9, 13 and so on; of these 5, 13 and every second one
            // after have not been asked yet and have all consents at 0.
            const bool asked = s.id % 8 != 5;
            konto({++kontoId, s.id, 1, credId, asked ? 1 : 0, asked ? 1 : 0, asked ? 1 : 0, 0});
        }
        for (int i = 0; i < m_teachers.size(); i += 2) {
            const Teacher &t = m_teachers[i];
            ++credId;
            cred({credId, 1, QStringLiteral("%1.%2").arg(asciiLogin(t.vorname), asciiLogin(t.name)),
                  initial(), m_rng.guid()});
            lehrerKonto({i + 1, t.id, 1, credId, 1, 1, 1, 1});
        }
    }

    void users(const QList<DemoAccount> &accounts, const QStringList &hashes)
    {
        // Writes the groups with their rights, then one credential and one user per account. The
        // hashes must stand in the order of the accounts.
        Inserter cred(m_c, "Credentials", {"ID", "Benutzername", "PasswordHash"});
        Inserter allg(m_c, "BenutzerAllgemein", {"ID", "AnzeigeName"});
        Inserter ben(m_c, "Benutzer", {"ID", "Typ", "Allgemein_ID", "Lehrer_ID", "CredentialID", "IstAdmin"});
        Inserter gruppe(m_c, "Benutzergruppen", {"ID", "Bezeichnung", "IstAdmin"});
        Inserter gk(m_c, "BenutzergruppenKompetenzen", {"Gruppe_ID", "Kompetenz_ID"});
        Inserter gm(m_c, "BenutzergruppenMitglieder", {"Gruppe_ID", "Benutzer_ID"});

        gruppe({1, "Verwaltung", 0});
        // The numbers are stored as Kompetenz_ID. Each group has its own full list; none takes
        // over the rights of another.
        for (int r : {11, 12, 13, 14, 15, 21, 23, 31, 32, 41, 42, 61, 62, 75, 82, 92, 94, 95, 143})
            gk({1, r});
        gruppe({2, u8("Klassenleitungen"), 0});
        for (int r : {11, 21, 22, 31, 94})
            gk({2, r});
        gruppe({3, "Schulleitung", 0});
        for (int r :
             {11, 12, 14, 21, 22, 23, 31, 32, 33, 34, 41, 42, 43, 61, 62, 91, 92, 93, 94, 95, 142, 143})
            gk({3, r});
        gruppe({4, u8("Fachlehrkräfte"), 0});
        for (int r : {11, 21, 31})
            gk({4, r});

        // Teachers behind the accounts: the head is the first of the management; the class
        // teacher leads a class of the current term; the subject teacher leads none.
        int classTeacher = -1, subjectTeacher = -1;
        // Starts at 2 because the first two teachers are the school management. One pass finds
        // both: the first teacher who leads a class and the first who does not.
        for (int i = 2; i < m_teachers.size(); ++i) {
            if (classTeacher < 0 && m_classTeachers.contains(i))
                classTeacher = i;
            else if (subjectTeacher < 0 && !m_classTeachers.contains(i))
                subjectTeacher = i;
        }
        // Without a hit, teacher 2 stands in, and the subject teacher below becomes 3, or 4 if 3
        // is the class teacher already. The minimum number of teachers makes these positions
        // exist.
        if (classTeacher < 0)
            classTeacher = 2;
        if (subjectTeacher < 0)
            subjectTeacher = classTeacher == 3 ? 4 : 3;

        int id = 0, allgId = 0;
        for (const DemoAccount &a : accounts) {
            // Reads the hash at the old value and then raises id, so the first account takes hash
            // 0 and gets the ID 1. A missing or empty hash ends the run with an error, so no
            // account is stored without one.
            const QString hash = hashes.value(id++);
            if (hash.isEmpty())
                throw std::runtime_error("password hash failed");
            cred({id, a.login, hash});
            int teacher = -1, group = 0;
            // The names must match those of demoAccounts(). An account with another name gets
            // neither a teacher nor a group; the administrator has the rights through the flag
            // instead.
            if (a.login == QLatin1String("Schulleitung")) {
                teacher = 0;
                group = 3;
            } else if (a.login == QLatin1String("Klassenlehrer")) {
                teacher = classTeacher;
                group = 2;
            } else if (a.login == QLatin1String("Fachlehrer")) {
                teacher = subjectTeacher;
                group = 4;
            } else if (a.login == QLatin1String("Sekretariat")) {
                group = 1;
            }
            // A user backed by a teacher is stored with type 1 and the teacher's ID. The others
            // have type 0 and a display name in a table of their own, which is why demoAccounts()
            // leaves that name empty for the teacher accounts.
            if (teacher >= 0 && teacher < m_teachers.size()) {
                ben({id, 1, QVariant(), m_teachers[teacher].id, id, a.admin ? 1 : 0});
            } else {
                allg({++allgId, a.displayName});
                ben({id, 0, allgId, QVariant(), id, a.admin ? 1 : 0});
            }
            if (group > 0)
                gm({group, id});
        }
    }

    DemoOptions m_opt;
    // The profile and the subject list are referred to, not copied, so both must live as long as
    // the generator.
    const demo::SchoolProfile &m_p;
    const std::vector<demo::SubjectDef> &m_subjects;
    std::vector<bool> m_taught;
    std::vector<int> m_follow, m_previous; // follow-up and previous level of each level
    // Set up before the constructor body runs, and shared by all steps; the follow-ups of other
    // files get the seed itself instead.
    Rng m_rng;
    // Asked once: every ask of the local date reads the zone file again.
    const QDate m_today = QDate::currentDate();
    // The term and the locked student are 0 until terms() and students() set them. 0 is no valid
    // ID in either case.
    int m_year = 0, m_section = 1, m_currentTerm = 0, m_lockedStudent = 0;
    int m_kindLandline = 0, m_kindMobile = 0, m_kindAdultFemale = 0;
    QList<Term> m_terms;
    QList<Teacher> m_teachers;
    // Subject index to positions in m_teachers.
    QHash<int, QList<int>> m_teachersOf;
    QList<Student> m_students;
    QHash<QString, int> m_fachklasseId;
    // Address ID to the IDs of its contacts; the first one is used for links to students.
    QHash<int, QList<int>> m_contactsOf;
    QHash<int, QMap<int, SubjectHistory>> m_history; // student ID -> subject -> half-years
    QList<int> m_currentClasses;
    // Students promoted in the current second half-year: section, follow-up level, class letter.
    struct Promoted
    {
        int abschnittId, level, letter;
    };
    QList<Promoted> m_promoted;
    QSet<int> m_classTeachers; // teacher indexes leading a class of the current term
    // The ID last given out in each table; it is raised before use, so the numbering runs on from
    // term to term.
    int m_klassenId = 0, m_kursId = 0, m_abschnittId = 0, m_leistungId = 0, m_fehlId = 0;
};

// The plain indexes of the big tables: SQLite builds them faster once the rows are in.
QStringList bulkIndexes()
{
    // The tables that get the most rows for a student over the terms.
    static const QStringList big = {"SchuelerLeistungsdaten", "Kurs_Schueler", "SchuelerLernabschnittsdaten",
                                    "SchuelerFehlstunden", "SchuelerAbiFaecher"};
    QStringList out;
    for (const QString &sql : createStatements(SchemaDescription::schoolDatabase(), SqlDialect::SQLite)) {
        // The text fits plain indexes only. Unique ones start with CREATE UNIQUE INDEX and stay,
        // so duplicates are still refused while the rows go in.
        if (!sql.startsWith(QLatin1String("CREATE INDEX ")))
            continue;
        for (const QString &t : big) {
            // The quotes around the name and the bracket make the match exact, so a table whose
            // name merely starts the same way is not taken. The full statement is kept, since it
            // serves to find the name for dropping and to build the index again.
            if (sql.contains(QStringLiteral(" ON \"%1\" (").arg(t)))
                out << sql;
        }
    }
    return out;
}

// Drawn from the system's generator and not from the seed, so the passwords differ from run to run
// while the school's rows can be repeated.
QString randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    // The upper bound is excluded, so the size minus 1 covers all characters and leaves out the
    // closing zero byte.
    for (int i = 0; i < 14; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

} // namespace

// The same number as in the school's own row, taken from the same profile.
int demoSchulNr(const DemoOptions &options)
{
    return demo::schoolProfile(options.schoolForm).schulNr;
}

// Each call makes new passwords. Keep the list from one call, show it to the user and pass that
// same list to writeDemoSchool(), or the stored hashes will not fit the passwords shown.
QList<DemoAccount> demoAccounts()
{
    return {
        {QStringLiteral("Admin"), QStringLiteral("Administrator"), randomPassword(), true},
        {QStringLiteral("Sekretariat"), QStringLiteral("Sekretariat"), randomPassword(), false},
        {QStringLiteral("Schulleitung"), QString(), randomPassword(), false},
        {QStringLiteral("Klassenlehrer"), QString(), randomPassword(), false},
        {QStringLiteral("Fachlehrer"), QString(), randomPassword(), false},
    };
}

bool writeDemoSchool(db::Connection &connection, const DemoOptions &options,
                     const QList<DemoAccount> &accounts, QString *error)
{
    QString why;
    // Runs before the transaction begins, so what it writes does not belong to the transaction
    // below.
    if (!initialiseSchool(connection, demoSchulNr(options), &why)) {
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
    // A larger page cache keeps SQLite's indexes in memory while the rows go in.
    const bool sqlite = connection.kind() == db::DriverKind::SQLite;
    // A negative value is a size in KiB: 131072 KiB are 128 MiB. The result is not checked, as a
    // refusal costs time but changes no data.
    if (sqlite)
        connection.execute(QStringLiteral("PRAGMA cache_size = -131072"));
    // Removes a failure left over from an earlier run, which would otherwise be reported for this
    // one.
    demo::clearLateInsertFailure();
    // Starts the hashing now, so that it runs beside the inserts and is mostly or fully done when
    // the users are written.
    AccountHashes hashes(accounts);
    QString failure;
    const QStringList indexes = sqlite ? bulkIndexes() : QStringList();
    try {
        for (const QString &create : indexes) {
            // The third word of the statement, with its quotes if it has any, so it can be put
            // into the DROP as it stands. This needs index names without blanks.
            const QString name = create.section(QLatin1Char(' '), 2, 2); // CREATE INDEX <name> ON ...
            if (!connection.execute(QStringLiteral("DROP INDEX %1").arg(name)))
                throw std::runtime_error(connection.lastErrorText().toStdString());
        }
        // Created inside the try block, so it is gone again before the check for late failures
        // further down.
        Generator generator(connection, options);
        generator.writeRows();
        // The follow-ups read the rows: with their indexes back and the planner's statistics
        // of them, not by scanning the big tables once per student.
        for (const QString &create : indexes) {
            if (!connection.execute(create))
                throw std::runtime_error(connection.lastErrorText().toStdString());
        }
        // The planner chooses its indexes by these statistics, and the tables have just grown from
        // almost nothing.
        if (!SchoolDatabases::updatePlannerStatistics(connection, &failure))
            throw std::runtime_error(failure.toStdString());
        {
            // Lives in a block of its own, so it ends before the statistics are updated again.
            db::StatementCache kept(connection);
            generator.writeFollowUps(accounts, hashes);
        }
        // The follow-ups have added and removed rows, so the figures are taken once more for the
        // finished school.
        if (!SchoolDatabases::updatePlannerStatistics(connection, &failure))
            throw std::runtime_error(failure.toStdString());
    } catch (const std::exception &e) {
        // Failures of the steps arrive here as exceptions and become the text that decides below
        // whether to commit.
        failure = QString::fromUtf8(e.what());
    }
    // Catches failures that were recorded without an exception. Without this look, the commit
    // would go ahead with rows missing.
    if (failure.isEmpty())
        failure = demo::lateInsertFailure();
    // Done before the result is checked, so the connection gets its small cache back after a
    // failure as well. 2000 KiB is SQLite's usual size.
    if (sqlite)
        connection.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    // Returns without a commit, so the rows of a failed run are not kept.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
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

// Case tables of the report rules that need no database.

#include <gtest/gtest.h>

#include "reports/reporthelpers.h"

namespace {

using namespace reports;

// An order clause may open with ORDER BY in either case, followed by comma-separated columns with
// at most one table name in front, or by Month() or Day() around such a column. COLLATE may follow
// an item, and ASC or DESC comes after it. One bad item spoils the whole clause: "order by Name, "
// fails on the empty item after its comma, "order by a.b.c" on its second dot.
TEST(ReportOrderBy, Items)
{
    const struct
    {
        const char *clause;
        bool valid;
    } cases[] = {
        {"order by Schueler.Name, Schueler.Vorname", true},
        {"ORDER BY Name DESC, Vorname asc", true},
        {"order by Schueler.Name COLLATE utf8mb4_general_ci, Schueler.Vorname COLLATE utf8mb4_general_ci",
         true},
        {"order by Schueler.Name COLLATE utf8mb4_general_ci DESC", true},
        {"order by MONTH(Schueler.Geburtsdatum), Day(Schueler.Geburtsdatum) desc", true},
        {"Klassen.Klasse", true},
        {"order by", false},
        {"order by Name; delete from Schueler", false},
        {"order by (select 1)", false},
        {"order by Name, ", false},
        {"order by a.b.c", false},
        {"order by Name -- x", false},
        {"order by Month(Schueler.Geburtsdatum) + 1", false},
        {"order by 'x'", false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed clause tells which row
    // it was.
    for (const auto &c : cases)
        EXPECT_EQ(IsValidOrderBy(QString::fromUtf8(c.clause)), c.valid) << c.clause;
}

// The statement is cut in three: selectPart ends before WHERE, orderPart holds the order clause or
// the default one, and idStatement puts Schueler.ID in place of the selected columns, keeps FROM
// and WHERE as they were written and drops the order. The lower-case "from" in the expected values
// shows that the remaining text is carried over unchanged.
TEST(ReportUserStatement, Parts)
{
    const struct
    {
        const char *sql;
        const char *select;
        const char *order;
        const char *id;
    } cases[] = {
        {"SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) ORDER BY Schueler.Name",
         "SELECT Schueler.* FROM Schueler", "ORDER BY Schueler.Name",
         "SELECT Schueler.ID FROM Schueler WHERE Schueler.Status in (2,6)"},
        {"select * from Schueler", "select * from Schueler", "order by Schueler.Name, Schueler.Vorname",
         "SELECT Schueler.ID from Schueler"},
        // an order part that is no plain column list gives way to the default order
        {"select * from Schueler where Status=2 order by (select Kennwort from Users)",
         "select * from Schueler", "order by Schueler.Name, Schueler.Vorname",
         "SELECT Schueler.ID from Schueler where Status=2"},
    };
    for (const auto &c : cases) {
        const UserStatementParts p = SplitUserStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.selectPart, QString::fromUtf8(c.select)) << c.sql;
        EXPECT_EQ(p.orderPart, QString::fromUtf8(c.order)) << c.sql;
        EXPECT_EQ(p.idStatement, QString::fromUtf8(c.id)) << c.sql;
    }
}

// A leading minus turns the list into an exclusion and does not belong to the first item, so
// "-GK,LK" yields the items GK and LK. Comma and # both separate. An item that is empty or holds a
// quote or a bracket rejects the whole value, since the items become quoted literals in sqlList.
TEST(ReportKursartFilter, Values)
{
    const struct
    {
        const char *value;
        bool ok;
        bool exclude;
        const char *list;
        // The items are joined and enclosed by hyphens, so a whole item can be found as "-E2-" in
        // "-G1-E2-". An exclusion keeps its minus in front, which is why "-GK,LK" starts with two
        // hyphens.
        const char *membership;
    } cases[] = {
        {"-GK,LK", true, true, "'GK','LK'", "--GK-LK-"}, {"GK", true, false, "'GK'", "-GK-"},
        {"G1#E2", true, false, "'G1','E2'", "-G1-E2-"},  {"GK,L'K", false, false, "", ""},
        {"GK,LK) or (1=1", false, false, "", ""},        {"GK,,LK", false, false, "", ""},
    };
    for (const auto &c : cases) {
        const auto v = ParseKursartFilter(QString::fromUtf8(c.value));
        // This has to be an ASSERT, because the lines below dereference v. Rows with ok false end
        // at the continue, so their other expected columns are not compared.
        ASSERT_EQ(v.has_value(), c.ok) << c.value;
        if (!v)
            continue;
        EXPECT_EQ(v->exclude, c.exclude) << c.value;
        EXPECT_EQ(v->membership, QString::fromUtf8(c.membership)) << c.value;
        EXPECT_EQ(v->sqlList, QString::fromUtf8(c.list)) << c.value;
    }
    // the first separator splits; others stay in the item and make it invalid
    EXPECT_FALSE(ParseKursartFilter(QStringLiteral("GK;LK|ZK")).has_value());
}

// Case is ignored, commas separate alternatives, and an empty pattern takes any code. # stands for
// at most one digit: D and D1 fit "D#", D10 does not. * may stand for nothing, so MK fits "M*K",
// but the text before and after it must not share a letter: M alone does not fit "M*M".
TEST(ReportFachMuster, Patterns)
{
    const struct
    {
        const char *code;
        const char *pattern;
        bool match;
    } cases[] = {
        {"D", "D#", true},      {"D1", "D#", true},   {"d7", "D#", true},    {"D10", "D#", false},
        {"KE", "%E", true},     {"Ke", "%E", true},   {"KA", "%E", false},   {"MATHEK", "M*K", true},
        {"MATH", "M*K", false}, {"MK", "M*K", true},  {"E5", "D#,E*", true}, {"BI", "", true},
        {"bi", "BI", true},     {"BIO", "BI", false}, {"M", "M*M", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FachPasstZuMuster(QString::fromUtf8(c.code), QString::fromUtf8(c.pattern)), c.match)
            << c.code << " " << c.pattern;
}

TEST(ReportFileMask, Expansion)
{
    // The name contains a mask token and the given name a percent sign on purpose. Both must come
    // out as they are, which shows that inserted values are not expanded or read as a format a
    // second time.
    MaskStudent s{QStringLiteral("Öz<f>"), QStringLiteral("Ali 100%"), QDate(2010, 3, 4),
                  QStringLiteral("07"), QStringLiteral("7a")};
    // The clock is passed in, so <d> and <z> are predictable: 2 January 2026, 13:04:05 becomes
    // 2026_01_02 and 13_04_05.
    const auto values = FileMaskValues(s, QStringLiteral("Zeugnis"), QStringLiteral("_"), 1, 2025,
                                       QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)));
    const struct
    {
        const char *mask;
        bool ok;
        const char *text;
    } cases[] = {
        {"<n>_<v>_<f>", true, "Öz<f>_Ali 100%_Zeugnis"},
        {"<NVGD>", true, "Öz<f>, Ali 100%, 04_03_2010"},
        {"<d>-<z>-<sj>-<s>-<ab>-<a>-<in>-<j>-<kl>-<g>", true, "2026_01_02-13_04_05-2025-2025-1-1-Ö-07-7a-_"},
        {"<xy>_<f>", true, "?_Zeugnis"},
        {"50%%_<f>", true, "50%_Zeugnis"},
        {"<f>_%s", true, "Zeugnis_Zeugnis"},
        {"<f>_%d", false, ""},
        {"<f>_%", false, ""},
        {"<f", false, ""},
        {"plain", true, "plain"},
    };
    // An unknown token such as <xy> becomes "?" and the mask still counts as good. A percent sign
    // needs care: "%%" gives one, while "%d" or a single "%" at the end fails. A failed mask must
    // return an empty text together with an error, so no half-expanded name is left to use.
    for (const auto &c : cases) {
        const FileMaskResult r = ExpandFileMask(QString::fromUtf8(c.mask), values);
        EXPECT_EQ(r.ok, c.ok) << c.mask;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.mask;
        if (!c.ok) {
            EXPECT_FALSE(r.error.isEmpty()) << c.mask;
        }
    }
    EXPECT_EQ(ExpandFileMask(QStringLiteral("<f"), values).error,
              QStringLiteral("Unvollständige Dateimaske!"));
}

// Slashes and backslashes both separate folders, and "." and ".." are dropped instead of being
// resolved. So "../dok2" becomes the folder dok2 below the root, not its neighbour. The characters
// : * ? turn into underscores in the parts, while the root keeps its drive colon. An empty root,
// or parts of which nothing remains, give no path.
TEST(ReportArchivePath, StaysBelowTheRoot)
{
    const struct
    {
        const char *root;
        QStringList parts;
        const char *path; // nullptr: skipped
    } cases[] = {
        {"/srv/dok", {"Meier_Anna", "7a", "Zeugnis.pdf"}, "/srv/dok/Meier_Anna/7a/Zeugnis.pdf"},
        {"/srv/dok/", {"A\\B", "x.pdf"}, "/srv/dok/A/B/x.pdf"},
        {"/srv/dok", {"..\\..\\etc", "passwd"}, "/srv/dok/etc/passwd"},
        {"/srv/dok", {"../dok2", "x.pdf"}, "/srv/dok/dok2/x.pdf"},
        {"/srv/dok", {"a:b*c?.pdf"}, "/srv/dok/a_b_c_.pdf"},
        {"/srv/dok", {"..", "."}, nullptr},
        {"", {"x.pdf"}, nullptr},
        {"C:\\Dokumente", {"x.pdf"}, "C:/Dokumente/x.pdf"},
    };
    for (const auto &c : cases) {
        const auto p = ArchivePathBelow(QString::fromUtf8(c.root), c.parts);
        if (!c.path) {
            EXPECT_FALSE(p.has_value()) << c.root << " " << c.parts.join(u'|').toStdString();
        } else {
            ASSERT_TRUE(p.has_value()) << c.root << " " << c.parts.join(u'|').toStdString();
            EXPECT_EQ(*p, QString::fromUtf8(c.path));
        }
    }
}

} // namespace

namespace {

// The mask <kl>/<nv>/<f>_<d> yields folder 7a, folder "Meier, Anna" and file Zeugnis_2026_01_02,
// because the document name loses its folder and extension.
TEST(ReportArchiveFileRule, Cases)
{
    using namespace reports;
    // Building a new input for each row keeps one row's change from reaching the next.
    auto base = [] {
        ArchiveFileInput in;
        in.hauptverzeichnis = QStringLiteral("/srv/dok");
        in.zeugnisverzeichnis = QStringLiteral("/srv/zeugnisse");
        in.dateimaske = QStringLiteral("<kl>/<nv>/<f>_<d>");
        in.student = {QStringLiteral("Meier"), QStringLiteral("Anna"), QDate(2012, 5, 17),
                      QStringLiteral("07"), QStringLiteral("7a")};
        in.documentName = QStringLiteral("/vorlagen/Zeugnis.rtm");
        in.abschnitt = 1;
        in.schuljahr = 2025;
        in.now = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
        return in;
    };
    struct Case
    {
        const char *name;
        std::function<void(ArchiveFileInput &)> change;
        const char *path;  // expected path; "" with ok: no file
        const char *error; // nullptr: none
        bool skipped;
    };
    // A stored folder replaces the folders of the mask, whose last piece still names the file.
    // Slashes in the mask separate folders, but those in a value do not: class "../x" becomes the
    // single folder "___x". A guardian's ID is appended to the file name, and the certificate
    // folder uses a fixed name pattern instead of the mask.
    const QList<Case> cases = {
        {"mask", [](ArchiveFileInput &) {}, "/srv/dok/7a/Meier, Anna/Zeugnis_2026_01_02.pdf", nullptr, false},
        {"guardian", [](ArchiveFileInput &in) { in.guardianId = 77; },
         "/srv/dok/7a/Meier, Anna/Zeugnis_2026_01_02_77.pdf", nullptr, false},
        {"given name cut at its dot", [](ArchiveFileInput &in) { in.givenName = QStringLiteral("Brief.v2"); },
         "/srv/dok/7a/Meier, Anna/Brief_2026_01_02.pdf", nullptr, false},
        {"stored folder",
         [](ArchiveFileInput &in) { in.dokumentenverzeichnis = QStringLiteral("Archiv\\Meier_A"); },
         "/srv/dok/Archiv/Meier_A/Zeugnis_2026_01_02.pdf", nullptr, false},
        {"stored folder climbing out",
         [](ArchiveFileInput &in) { in.dokumentenverzeichnis = QStringLiteral("..\\..\\etc"); },
         "/srv/dok/etc/Zeugnis_2026_01_02.pdf", nullptr, false},
        {"class with dots and slashes",
         [](ArchiveFileInput &in) { in.student.klasse = QStringLiteral("../x"); },
         "/srv/dok/___x/Meier, Anna/Zeugnis_2026_01_02.pdf", nullptr, false},
        {"name with a bracket", [](ArchiveFileInput &in) { in.student.name = QStringLiteral("Mei<f>er"); },
         "/srv/dok/7a/Mei_f_er, Anna/Zeugnis_2026_01_02.pdf", nullptr, false},
        {"certificate folder", [](ArchiveFileInput &in) { in.inZeugnisDir = true; },
         "/srv/zeugnisse/Meier, Anna, 17.05.2012, 7a, Zeugnis.pdf", nullptr, false},
        {"no main folder", [](ArchiveFileInput &in) { in.hauptverzeichnis.clear(); }, "", nullptr, true},
        {"incomplete mask", [](ArchiveFileInput &in) { in.dateimaske = QStringLiteral("<kl>/<n"); }, "",
         "Unvollständige Dateimaske!", false},
        {"bad format", [](ArchiveFileInput &in) { in.dateimaske = QStringLiteral("<kl>/<n>/%d"); }, "", "",
         false},
    };
    for (const Case &c : cases) {
        ArchiveFileInput in = base();
        c.change(in);
        const ArchiveFileResult r = ReportArchiveFile(in);
        EXPECT_EQ(r.path, QString::fromUtf8(c.path)) << c.name << " " << r.error.toStdString();
        EXPECT_EQ(!r.skipped.isEmpty(), c.skipped) << c.name;
        // An empty expected error means that the call must fail with a message that is not
        // compared. A skipped row has neither path nor error, and its ok flag is left unchecked.
        if (c.error) {
            EXPECT_FALSE(r.ok) << c.name;
            if (*c.error) {
                EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.name;
            }
        } else if (!c.skipped) {
            EXPECT_TRUE(r.ok) << c.name;
        }
    }
}

} // namespace

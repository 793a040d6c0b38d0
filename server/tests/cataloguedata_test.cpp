// The built-in catalogue documents and lists agree with each other and with the school system.

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/cataloguedata.h"

using nlohmann::json;

namespace {

// Parsing runs with exceptions off: broken or empty text gives a discarded value, which is neither
// object nor array, so the caller can test for it. A document that isn't found is reported here,
// but the function still returns.
json typeDoc(const ovrak::CatalogueData &data, const char *name)
{
    QByteArray bytes;
    EXPECT_TRUE(data.typeDocument(QString::fromLatin1(name), bytes)) << name;
    return json::parse(bytes.toStdString(), nullptr, false);
}

// The same for the lists, which are addressed by a path such as "tessil3/pruefungsordnungen".
json listDoc(const ovrak::CatalogueData &data, const char *path)
{
    QByteArray bytes;
    EXPECT_TRUE(data.list(QString::fromLatin1(path), bytes)) << path;
    return json::parse(bytes.toStdString(), nullptr, false);
}

// Every history element of a catalogue.
template <class F> void eachElement(const json &doc, F &&f)
{
    // The callback gets both levels because the data is split between them: "bezeichner" stands on
    // the entry, while "id", "kuerzel" and "schluessel" stand on its history elements.
    for (const json &entry : doc["daten"])
        for (const json &h : entry["historie"])
            f(entry, h);
}

} // namespace

// Checks the structure that the other tests take for granted when they read members without asking
// first.
TEST(CatalogueContent, DocumentsHaveTheCatalogueShape)
{
    const ovrak::CatalogueData data{QString()};
    const QStringList names = data.typeNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        const json doc = typeDoc(data, name.toLatin1().constData());
        // An ASSERT, because eachElement() below can't walk a document without a "daten" array.
        ASSERT_TRUE(doc.is_object() && doc["daten"].is_array()) << name.toStdString();
        // Created anew for each catalogue: an ID may not repeat among the history elements of one
        // document, but two catalogues may use the same one.
        QSet<int> ids;
        eachElement(doc, [&](const json &entry, const json &h) {
            EXPECT_TRUE(entry["bezeichner"].is_string()) << name.toStdString();
            EXPECT_TRUE(h["id"].is_number_integer()) << name.toStdString();
            EXPECT_FALSE(ids.contains(h["id"].get<int>())) << name.toStdString() << " id " << h["id"];
            ids.insert(h["id"].get<int>());
        });
    }
    // The lists have no common shape to check, so it is enough here that each is found and parses
    // as JSON.
    for (const QString &path : ovrak::CatalogueData::listPaths()) {
        QByteArray bytes;
        ASSERT_TRUE(data.list(path, bytes)) << path.toStdString();
        EXPECT_FALSE(json::parse(bytes.toStdString(), nullptr, false).is_discarded()) << path.toStdString();
    }
}

// Compares the points and the certificate text of each grade with values worked out from its
// abbreviation.
TEST(CatalogueContent, GradesPointsAndTexts)
{
    const ovrak::CatalogueData data{QString()};
    const char *texts[] = {"sehr gut", "gut", "befriedigend", "ausreichend", "mangelhaft", "ungenügend"};
    int withPoints = 0;
    eachElement(typeDoc(data, "Note"), [&](const json &, const json &h) {
        const std::string grade = h["kuerzel"];
        // Asked first because h is const, and reading a missing key of a const json with [] isn't
        // allowed. Entries without points are no numeric grades for this test and are passed over.
        if (!h.contains("notenpunkte"))
            return;
        ++withPoints;
        // The points are stored as text; stoi() throws on text that doesn't start with a number,
        // which fails the test.
        const int points = std::stoi(h["notenpunkte"].get<std::string>());
        // The abbreviation starts with the grade's digit. For "2+" the digit is 2, so 17 - 3 * 2 =
        // 11 and the plus makes it 12; for "4-" it is 17 - 12 = 5, less one, so 4.
        const int digit = grade[0] - '0';
        // 1+ = 15 ... 5- = 1, 6 = 0: three points per grade, the tendency one point either way.
        int expected = digit == 6 ? 0 : 17 - 3 * digit;
        if (grade.size() > 1)
            expected += grade[1] == '+' ? 1 : -1;
        EXPECT_EQ(points, expected) << grade;
        // The text depends on the digit alone: "2+", "2" and "2-" all take texts[1], "gut".
        EXPECT_EQ(h["textZeugnis"].get<std::string>(), texts[digit - 1]) << grade;
    });
    // Grades 1 to 5 with three tendencies each, plus the 6, make 16. The count also stops the test
    // from passing when the points are missing and the elements were skipped.
    EXPECT_EQ(withPoints, 16);
}

// Gathers the names that can be referred to, then checks the references against them. The order
// matters: a set must be filled before the first loop that looks something up in it, so the school
// forms come first.
TEST(CatalogueContent, ReferencesBetweenCataloguesAndListsResolve)
{
    const ovrak::CatalogueData data{QString()};
    QSet<QString> forms, groups, branches, regulations;
    eachElement(typeDoc(data, "Schulform"),
                [&](const json &, const json &h) { forms.insert(QString::fromStdString(h["kuerzel"])); });
    // Subjects refer to a group by its "bezeichner", not by its abbreviation, so that is what is
    // collected; the school forms above are collected by "kuerzel".
    eachElement(typeDoc(data, "Fachgruppe"),
                [&](const json &e, const json &) { groups.insert(QString::fromStdString(e["bezeichner"])); });
    // Does two jobs in one pass: it collects the branches for the later loops and checks the
    // school forms each branch names.
    eachElement(typeDoc(data, "Schulgliederung"), [&](const json &e, const json &h) {
        branches.insert(QString::fromStdString(e["bezeichner"]));
        for (const json &sf : h["schulformen"])
            EXPECT_TRUE(forms.contains(QString::fromStdString(sf))) << sf;
    });
    for (const char *name : {"Jahrgaenge", "BilingualeSprache", "Foerderschwerpunkt", "Fachgruppe",
                             "AllgemeinbildendOrganisationsformen", "BerufskollegOrganisationsformen",
                             "WeiterbildungskollegOrganisationsformen"})
        eachElement(typeDoc(data, name), [&](const json &, const json &h) {
            for (const json &sf : h["schulformen"])
                EXPECT_TRUE(forms.contains(QString::fromStdString(sf))) << name << " " << sf;
        });
    // These catalogues name pairs of school form and branch instead of a plain list of forms.
    for (const char *name : {"Fach", "Klassenart", "ZulaessigeKursart"})
        eachElement(typeDoc(data, name), [&](const json &, const json &h) {
            for (const json &z : h["zulaessig"]) {
                EXPECT_TRUE(forms.contains(QString::fromStdString(z["schulform"]))) << name << " " << z;
                // The branch may be something other than a string, such as null; then just the
                // school form is checked.
                if (z["gliederung"].is_string()) {
                    EXPECT_TRUE(branches.contains(QString::fromStdString(z["gliederung"])))
                        << name << " " << z;
                }
            }
        });
    eachElement(typeDoc(data, "Fach"), [&](const json &, const json &h) {
        EXPECT_TRUE(groups.contains(QString::fromStdString(h["fachgruppe"]))) << h["kuerzel"];
    });
    // Also collects the abbreviations of the examination regulations, which the options in the
    // next loop refer to.
    for (const json &po : listDoc(data, "tessil3/pruefungsordnungen")) {
        EXPECT_TRUE(forms.contains(QString::fromStdString(po["PO_Schulform"]))) << po;
        regulations.insert(QString::fromStdString(po["PO_Krz"]));
    }
    for (const json &op : listDoc(data, "tessil3/pruefungsordnungen/optionen")) {
        EXPECT_TRUE(regulations.contains(QString::fromStdString(op["OP_POKrz"]))) << op["OP_Krz"];
        // The forms stand in one text with a dash before, between and after them. "-GY-GE-" splits
        // into "GY" and "GE"; skipping empty parts drops what the outer dashes would add.
        const QString list = QString::fromStdString(op["OP_Schulformen"]);
        EXPECT_TRUE(list.startsWith(QLatin1Char('-')) && list.endsWith(QLatin1Char('-'))) << op["OP_Krz"];
        // school forms, and a Gymnasium's own branches
        for (const QString &sf : list.split(QLatin1Char('-'), Qt::SkipEmptyParts))
            EXPECT_TRUE(forms.contains(sf) || branches.contains(sf)) << op["OP_Krz"];
    }
    // The list of schools names the school form by "schluessel", so the set of abbreviations
    // gathered above can't be used for it.
    QSet<QString> keys;
    eachElement(typeDoc(data, "Schulform"),
                [&](const json &, const json &h) { keys.insert(QString::fromStdString(h["schluessel"])); });
    for (const json &school : listDoc(data, "schule/allgemein/schulen"))
        EXPECT_TRUE(keys.contains(QString::fromStdString(school["SF"]))) << school["SchulNr"];
}

namespace {

// The members stand in the order of the file's columns; keyInventory() fills them by position, so
// the two must change together.
struct KeyRow
{
    QString kind, key, catalogue, meaning, whereUsed;
};

// keys.tsv: one key a line (kind, key, catalogue, meaning, where used), "#" lines are comments.
std::vector<KeyRow> keyInventory()
{
    std::vector<KeyRow> rows;
    // Read from the source tree through a path fixed at build time, so the test needs the sources
    // in that place when it runs.
    QFile file(QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/keys.tsv"));
    // EXPECT, because ASSERT can't be used in a function that returns a value. If the file doesn't
    // open, the loop reads nothing and the caller's minimum row count stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    bool header = true;
    while (!file.atEnd()) {
        // Just the line end is removed, not other white space, so a trailing tab still counts as
        // an empty last column.
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        EXPECT_EQ(f.size(), 5) << line.toStdString();
        // A line with the wrong number of columns has been reported; it is left out because the
        // code below reads f[4].
        if (f.size() != 5)
            continue;
        // The first line that is neither empty nor a comment must be the column titles. It is
        // compared and not returned as a row.
        if (header) {
            EXPECT_EQ(f, (QStringList{"kind", "key", "catalogue", "meaning", "where_used"}));
            header = false;
            continue;
        }
        rows.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return rows;
}

// Every value of a member anywhere in a document: history elements, list rows, nested entries.
void collect(const json &node, const std::string &member, QSet<QString> &out)
{
    // Descends through the whole document, also below a member that matched. Values that aren't
    // strings are ignored, and a null or discarded document adds nothing.
    if (node.is_object()) {
        const auto it = node.find(member);
        if (it != node.end() && it->is_string())
            out.insert(QString::fromStdString(it->get<std::string>()));
        for (const json &child : node)
            collect(child, member, out);
    } else if (node.is_array()) {
        for (const json &child : node)
            collect(child, member, out);
    }
}

} // namespace

// Looks up each key of the inventory in the catalogue its row names. The comparison is exact, so a
// difference in case or spelling fails.
TEST(CatalogueContent, EveryKeyOfTheInventoryIsServedWithItsSpelling)
{
    const ovrak::CatalogueData data{QString()};
    const std::vector<KeyRow> rows = keyInventory();
    // Guards against an inventory that is missing or cut short, with which the loop would pass
    // without having checked much.
    ASSERT_GT(rows.size(), 400u);
    // Filled on first use, so a document is parsed and searched once for each catalogue and
    // member, not once for each row.
    QHash<QString, QSet<QString>> served; // "catalogue:member" -> values
    QSet<QString> seen;
    int checked = 0;
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.kind.toStdString() + " " + row.key.toStdString());
        EXPECT_FALSE(row.key.isEmpty() || row.meaning.isEmpty() || row.whereUsed.isEmpty());
        // The same key may appear under another kind or catalogue; only the three together must be
        // unique. Fields were split at tabs and so contain none, which keeps the joined text
        // unambiguous.
        EXPECT_FALSE(
            seen.contains(row.kind + QLatin1Char('\t') + row.key + QLatin1Char('\t') + row.catalogue))
            << "listed twice";
        seen.insert(row.kind + QLatin1Char('\t') + row.key + QLatin1Char('\t') + row.catalogue);
        if (row.catalogue.startsWith(QLatin1String("school:")))
            continue; // rows of the school database; the demo school writes them
        const qsizetype colon = row.catalogue.indexOf(QLatin1Char(':'));
        // Fails for a missing colon (-1) and for an empty name before it (0), as the two parts are
        // cut out at this position.
        ASSERT_GT(colon, 0) << row.catalogue.toStdString();
        // For "types/Note:kuerzel" the colon is at 10, so the place is "types/Note" and the member
        // "kuerzel". Both prefixes tested below have six characters, hence mid(6), which leaves
        // "Note".
        const QString where = row.catalogue.left(colon);
        const std::string member = row.catalogue.mid(colon + 1).toStdString();
        if (!served.contains(row.catalogue)) {
            json doc;
            if (where.startsWith(QLatin1String("types/")))
                doc = typeDoc(data, where.mid(6).toLatin1().constData());
            else if (where.startsWith(QLatin1String("lists/")))
                doc = listDoc(data, where.mid(6).toLatin1().constData());
            else
                ADD_FAILURE() << "unknown catalogue " << row.catalogue.toStdString();
            // The entry is created even if the catalogue is unknown or empty, so later rows for it
            // don't load it again but still fail the check below.
            collect(doc, member, served[row.catalogue]);
        }
        EXPECT_TRUE(served[row.catalogue].contains(row.key)) << row.catalogue.toStdString();
        ++checked;
    }
    // The "school:" rows are skipped and not counted, so the total asserted at the start doesn't
    // show how many keys were really compared.
    EXPECT_GT(checked, 400);
}

// Checks, for a table of subjects, the abbreviation of the group each belongs to and one school
// form at which it must be allowed.
TEST(CatalogueContent, SubjectGroupsAndSubjectsTheUpperSchoolRulesCompare)
{
    const ovrak::CatalogueData data{QString()};
    // What FachgruppeAusFach gives: the group's abbreviation, found through the subject's group.
    QHash<QString, QString> groupAbbreviation;
    // A subject holds its group's "bezeichner" while the table below holds abbreviations, so this
    // map translates one into the other.
    eachElement(typeDoc(data, "Fachgruppe"), [&](const json &e, const json &h) {
        groupAbbreviation.insert(QString::fromStdString(e["bezeichner"]),
                                 QString::fromStdString(h["kuerzel"]));
    });
    QHash<QString, QString> groupOf;
    QHash<QString, QSet<QString>> formsOf;
    eachElement(typeDoc(data, "Fach"), [&](const json &, const json &h) {
        const QString key = QString::fromStdString(h["schluessel"]);
        // If a subject key occurs in several history elements, the last one decides the group,
        // whereas the school forms of all of them are added up. An unknown group gives an empty
        // text, which fails the comparison later.
        groupOf.insert(key, groupAbbreviation.value(QString::fromStdString(h["fachgruppe"])));
        for (const json &z : h["zulaessig"])
            formsOf[key].insert(QString::fromStdString(z["schulform"]));
    });
    // Each row reads as subject, group, school form: {"F6", "FS", "GE"} means that F6 belongs to
    // the group abbreviated FS and is allowed at GE.
    const struct
    {
        const char *subject, *group, *form;
    } cases[] = {
        {"D", "D", "GY"},   {"M", "M", "GY"},   {"E", "FS", "GY"},  {"F6", "FS", "GE"}, {"S0", "FS", "GY"},
        {"KU", "MS", "GY"}, {"MU", "MS", "WB"}, {"LI", "ME", "GY"}, {"IV", "ME", "GE"}, {"IN", "ME", "GY"},
        {"VO", "ME", "GY"}, {"PH", "NW", "GY"}, {"IF", "WN", "GY"}, {"ER", "RE", "GY"}, {"KR", "RE", "WB"},
        {"PL", "PL", "GY"}, {"SP", "SP", "GY"}, {"GE", "GS", "GY"}, {"SW", "GS", "GE"}, {"GW", "GS", "WB"},
        {"SL", "GS", "WB"}, {"VW", "GS", "WB"}, {"PS", "GS", "GY"}, {"PA", "GS", "GY"}, {"EK", "GS", "GY"},
        {"RK", "GS", "GY"}, {"PX", "PX", "GY"}, {"VX", "VX", "GY"}, {"PX", "PX", "WB"}, {"VX", "VX", "GE"},
    };
    for (const auto &c : cases) {
        // value() gives an empty default for a subject that isn't in the catalogue, so such a row
        // is reported as a failure and the loop goes on.
        EXPECT_EQ(groupOf.value(QString::fromLatin1(c.subject)), QString::fromLatin1(c.group)) << c.subject;
        EXPECT_TRUE(formsOf.value(QString::fromLatin1(c.subject)).contains(QString::fromLatin1(c.form)))
            << c.subject << " at " << c.form;
    }
}

// The group editor offers the rights by the names of this list and stores their numbers: each
// number the program tests is offered once, under a name that tells what it guards there.
TEST(CatalogueContent, RightsAreNamedByWhatTheProgramGuardsWithThem)
{
    const ovrak::CatalogueData data{QString()};
    // Maps a group's number to its name, since the rights refer to their group by "gruppe_id"
    // while the table below spells the name out.
    QHash<int, QString> groups;
    for (const json &g : listDoc(data, "benutzer/allgemein/kompetenzgruppen"))
        groups.insert(g["id"].get<int>(), QString::fromStdString(g["bezeichnung"]));
    QHash<int, QPair<QString, QString>> rights;
    for (const json &k : listDoc(data, "benutzer/allgemein/kompetenzen")) {
        const int id = k["id"].get<int>();
        // Asked before the insert, which would silently replace an earlier right with the same
        // number.
        EXPECT_FALSE(rights.contains(id)) << id;
        const QString name = QString::fromStdString(k["bezeichnung"]);
        // The rights grid keeps 50 characters of a name.
        EXPECT_LE(name.size(), 50) << id;
        rights.insert(id, {groups.value(k["gruppe_id"].get<int>()), name});
    }
    // The expected list in full: a right that is added, renamed or moved to another group has to
    // be changed here too.
    const struct
    {
        int id;
        const char *group, *name;
    } cases[] = {
        {11, "Schülerdaten", "Individualdaten ansehen"},
        {12, "Schülerdaten", "Schülerdaten ändern"},
        {13, "Schülerdaten", "Schüler löschen"},
        {14, "Schülerdaten", "Vermerke bearbeiten und löschen"},
        {15, "Schülerdaten", "KAoA-Daten bearbeiten"},
        {16, "Lehrerdaten", "Einwilligungen der Lehrkräfte bearbeiten"},
        {21, "Leistungsdaten", "Leistungsdaten ansehen"},
        {22, "Leistungsdaten", "Leistungsdaten der eigenen Klassen ändern"},
        {23, "Leistungsdaten", "Leistungsdaten aller Klassen ändern"},
        {31, "Berichte", "Reports drucken"},
        {32, "Berichte", "Standard-Formulare drucken"},
        {33, "Berichte", "Reports anlegen und bearbeiten"},
        {34, "Berichte", "Reports ausschneiden und löschen"},
        {41, "Import und Export", "Daten importieren"},
        {42, "Import und Export", "Schülerdaten exportieren"},
        {43, "Import und Export", "Lehrerdaten exportieren"},
        {61, "Schulverwaltung", "Menü Verwaltung aufrufen"},
        {62, "Schulverwaltung", "Kataloge und Schuldaten ändern"},
        {73, "Schulverwaltung", "Farben der Fachgruppen ändern"},
        {75, "Schulverwaltung", "Personengruppen bearbeiten"},
        {82, "Schulverwaltung", "Kataloge der Schülerkartei ändern"},
        {91, "Lehrerdaten", "Menü Lehrkräfte aufrufen"},
        {92, "Lehrerdaten", "Personaldaten der Lehrkräfte ändern"},
        {93, "Lehrerdaten", "Lehrkräfte löschen"},
        {94, "Lehrerdaten", "Lehrerdetails ansehen"},
        {95, "Lehrerdaten", "Schulbezogene Lehrerdaten ändern"},
        {142, "Datenbank", "Datenbank wiederherstellen"},
        {143, "Datenbank", "Datenbank sichern"},
    };
    for (const auto &c : cases) {
        // fromUtf8() is needed for the umlauts. A missing number gives a pair of empty texts, so
        // it fails here with its ID.
        EXPECT_EQ(rights.value(c.id).first, QString::fromUtf8(c.group)) << c.id;
        EXPECT_EQ(rights.value(c.id).second, QString::fromUtf8(c.name)) << c.id;
    }
    // The loop finds rights that are missing or wrong; the equal count makes sure that the
    // catalogue offers none beyond the table.
    EXPECT_EQ(rights.size(), int(std::size(cases)));
}

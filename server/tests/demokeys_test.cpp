// Every key column of every demo school holds only keys of the key inventory
// (server/catalogues/keys.tsv), so that the rules that compare them decide on the demo's rows.

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

// kind -> keys
QHash<QString, QSet<QString>> readInventory(QString *error)
{
    // A file that can't be opened leaves its error text in error and gives an empty hash. The
    // empty hash is what the caller goes by, as there is no separate flag.
    QHash<QString, QSet<QString>> out;
    QFile f(QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/keys.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = f.errorString();
        return out;
    }
    // The first line that is neither a # line nor blank is taken as the header, so # lines may
    // come before it. A table without a header would lose its first key.
    bool header = true;
    while (!f.atEnd()) {
        // readLine() keeps the line feed at the end, and Text mode has already turned CR LF into
        // it, so one character goes. This counts on the last line ending in a line feed too.
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        if (header) { // kind, key, catalogue, meaning, where used
            header = false;
            continue;
        }
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Further cells are not read. The set swallows a key listed twice for one kind, while the
        // same key may stand under several kinds.
        if (cells.size() >= 2)
            out[cells[0]].insert(cells[1]);
    }
    return out;
}

// One column to check. A query added to the list has to return the key as its first result column,
// because the test reads only row[0].
struct KeyColumn
{
    const char *kind;
    const char *sql; // distinct values of the column
};

// The demo's key columns and the inventory kind each one takes its values from.
const KeyColumn kKeyColumns[] = {
    {"schulform", "SELECT DISTINCT SchulformKrz FROM EigeneSchule"},
    {"schulform", "SELECT DISTINCT ASDSchulform FROM Schueler"},
    {"schulform", "SELECT DISTINCT LSSchulform FROM Schueler"},
    {"gliederung", "SELECT DISTINCT SGL FROM EigeneSchule_Schulformen"},
    {"gliederung", "SELECT DISTINCT SGL FROM EigeneSchule_Jahrgaenge"},
    {"gliederung", "SELECT DISTINCT ASDSchulformNr FROM Klassen"},
    {"gliederung", "SELECT DISTINCT ASDSchulgliederung FROM SchuelerLernabschnittsdaten"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgang FROM EigeneSchule_Jahrgaenge"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgang FROM Schueler"},
    {"jahrgang", "SELECT DISTINCT Entlassjahrgang FROM Schueler"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgang FROM SchuelerLernabschnittsdaten"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgang FROM Kurse"},
    {"jahrgang", "SELECT DISTINCT LSJahrgang FROM Schueler"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgangVon FROM SchuelerSprachenfolge"},
    {"jahrgang", "SELECT DISTINCT ASDJahrgangBis FROM SchuelerSprachenfolge"},
    {"sekstufe", "SELECT DISTINCT SekStufe FROM EigeneSchule_Jahrgaenge"},
    {"kursart", "SELECT DISTINCT Kursart FROM EigeneSchule_Kursart"},
    {"kursart", "SELECT DISTINCT KursartAllg FROM EigeneSchule_Kursart"},
    {"kursart", "SELECT DISTINCT KursartAllg FROM EigeneSchule_KursartAllg"},
    {"kursart", "SELECT DISTINCT Kursart FROM SchuelerLeistungsdaten"},
    {"kursart", "SELECT DISTINCT KursartAllg FROM SchuelerLeistungsdaten"},
    {"kursart", "SELECT DISTINCT KursartAllg FROM Kurse"},
    {"kursart", "SELECT DISTINCT KursartAllg FROM SchuelerAbiFaecher"},
    {"pruefungsordnung", "SELECT DISTINCT PruefOrdnung FROM Klassen"},
    {"pruefungsordnung", "SELECT DISTINCT PruefOrdnung FROM SchuelerLernabschnittsdaten"},
    {"religion", "SELECT DISTINCT StatistikKrz FROM K_Religion"},
    {"versetzung", "SELECT DISTINCT VersetzungKrz FROM SchuelerLernabschnittsdaten"},
    {"abgangsart", "SELECT DISTINCT Entlassart FROM Schueler"},
    {"fach", "SELECT DISTINCT StatistikKrz FROM EigeneSchule_Faecher"},
    {"fach", "SELECT DISTINCT Sprache FROM SchuelerSprachenfolge"},
    {"bilingual", "SELECT DISTINCT Unterichtssprache FROM EigeneSchule_Faecher"},
    {"note",
     "SELECT DISTINCT L.NotenKrz FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON A.ID = "
     "L.Abschnitt_ID JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID WHERE J.SekStufe NOT LIKE "
     "'SII-_'"},
    {"note", "SELECT DISTINCT NPV_NoteKrz FROM SchuelerLernabschnittsdaten"},
    // the catalogue rows the demo's rows use
    {"telefonart", "SELECT DISTINCT T.Bezeichnung FROM K_TelefonArt T JOIN SchuelerTelefone S ON "
                   "S.TelefonArt_ID = T.ID"},
    {"erzieherart", "SELECT DISTINCT A.Bezeichnung FROM K_ErzieherArt A JOIN SchuelerErzAdr E ON "
                    "E.ErzieherArt_ID = A.ID"},
};

} // namespace

class DemoSchoolKeys : public ::testing::TestWithParam<SchoolForm>
{
};

TEST_P(DemoSchoolKeys, KeyColumnsUseOnlyInventoryKeys)
{
    QString error;
    const QHash<QString, QSet<QString>> inventory = readInventory(&error);
    // An empty inventory would make every key look foreign, so the test ends here with the reason.
    ASSERT_FALSE(inventory.isEmpty()) << error.toStdString();

    // Declared before the connection, so destroyed after it: the directory with the SQLite file is
    // removed once the connection object is gone.
    QTemporaryDir dir;
    db::Connection c;
    DemoOptions o;
    o.students = 150;
    o.seed = 11;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = GetParam();
    QList<DemoAccount> accounts = demoAccounts();
    // The schema has to stand before the rows are written; && stops at the first step that fails,
    // so a later step can't overwrite its error text.
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error) &&
                writeDemoSchool(c, o, accounts, &error))
        << error.toStdString();

    for (const KeyColumn &k : kKeyColumns) {
        const QString kind = QString::fromLatin1(k.kind);
        // inventory is const, so operator[] below would quietly return an empty set for an unknown
        // kind and report all its keys as foreign. A misspelt kind is named here instead.
        ASSERT_TRUE(inventory.contains(kind)) << "no kind " << k.kind << " in keys.tsv";
        db::ResultSet rs;
        ASSERT_TRUE(c.select(QString::fromUtf8(k.sql), rs))
            << k.sql << ": " << c.lastErrorText().toStdString();
        // Gathered first and judged once per column: a failure names all foreign keys of the
        // column, and EXPECT lets the loop go on to the next one.
        QStringList unknown;
        for (const QVariantList &row : std::as_const(rs.rows)) {
            // NULL means no entry and passes. Other values are compared exactly: if the inventory
            // has 'GY', a row 'GY' passes and a row 'gy' is reported.
            if (!row[0].isNull() && !inventory[kind].contains(row[0].toString()))
                unknown << row[0].toString();
        }
        EXPECT_TRUE(unknown.isEmpty()) << k.sql << ": not in keys.tsv as " << k.kind << ": "
                                       << unknown.join(QStringLiteral(", ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(AllSchoolForms, DemoSchoolKeys,
                         ::testing::Values(SchoolForm::G, SchoolForm::R, SchoolForm::GE, SchoolForm::GY,
                                           SchoolForm::BK, SchoolForm::WB),
                         [](const ::testing::TestParamInfo<SchoolForm> &info) {
                             // The name becomes part of the test name, where GoogleTest takes only
                             // letters, digits and underscores, and no name twice.
                             return demo::schoolFormName(info.param).toStdString();
                         });

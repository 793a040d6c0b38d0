// Language sequence and language assessment exams through their mirrors: the certificate flags as
// one reference level, the replaced compulsory language as "Ersetzt", rows without language
// dropped, init fields applied after the copy, deletions passed on to the table.

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "students/schuelererzadr.h"
#include "students/schuelerleistung.h"
#include "students/schuelerlernabschnitt.h"
#include "students/schuelersprachen.h"
#include "students/schuelervermerk.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;

namespace {

// Shortens field access on a mirror. Callers use the result without checking it, so the name has
// to exist in the dataset.
db::Field *M(db::Dataset *d, const char *name)
{
    return d->fieldByName(QString::fromLatin1(name));
}

} // namespace

// Fixture for the two mirrors, in-memory tables in DM2 that stand between the user's edits and the
// database. The tests insert rows by SQL, load them with laden, edit the mirror as a grid would
// and read the tables back by SQL. Saving happens as a consequence of post, remove or close on the
// datasets; no test calls a save method.
class Sprachen : public SchuelerTest
{
protected:
    // Looks the object up through AktSchueler on each call and converts it to its concrete class,
    // so nothing is kept from an earlier state.
    TSchuelerSprachenfolge *folge()
    {
        return TSchueler::Als<TSchuelerSprachenfolge>(AktSchueler->Sprachenfolge);
    }
    TSchuelerSprachpruefungenFSP *fsp()
    {
        return TSchueler::Als<TSchuelerSprachpruefungenFSP>(AktSchueler->SprachpruefungenFSP);
    }
    db::MemTable *folgeSpiegel() { return DM2->mtblSchuelerSprachenfolge; }
    db::MemTable *fspSpiegel() { return DM2->mtblSchuelerSP_FSP; }

    // Inserts a language for student 1 and returns its ID. The flags are given in the column order
    // KleinesLatinum, Latinum, Graecum, Hebraicum; value() yields 0 for entries missing from the
    // list.
    int sprache(const QString &sprache, int reihenfolge, const QVariant &niveau, QList<int> zertifikate)
    {
        exec("INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, ReihenfolgeNr, Referenzniveau, "
             "KleinesLatinumErreicht, LatinumErreicht, GraecumErreicht, HebraicumErreicht) VALUES (1, ?, ?, "
             "?, ?, ?, "
             "?, ?)",
             {sprache, reihenfolge, niveau, zertifikate.value(0), zertifikate.value(1), zertifikate.value(2),
              zertifikate.value(3)});
        // The highest ID is that of the row just inserted, since nothing else writes to the table
        // meanwhile.
        return anzahl(QStringLiteral("select max(ID) from SchuelerSprachenfolge"));
    }
    // Returns the stored flags in the same order as sprache takes them, so the lists can be
    // compared directly. A missing row gives an empty list, which equals none of the expected
    // ones.
    QList<int> zertifikate(int id)
    {
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select KleinesLatinumErreicht, LatinumErreicht, GraecumErreicht, "
                                         "HebraicumErreicht from SchuelerSprachenfolge where ID=?"),
                          rs, {id}));
        QList<int> out;
        if (!rs.rows.isEmpty())
            for (const QVariant &v : rs.rows.at(0))
                out << v.toInt();
        return out;
    }
    // Must follow the inserts of a test, because the mirrors are filled from what the tables hold
    // at this moment.
    void laden()
    {
        listeAuf(1);
        folge()->Lese_Daten(1);
        fsp()->Lese_Daten(1);
    }
};

// Checks the wiring the other tests rely on: the objects have the expected classes, use the
// mirrors of DM2 and know each other.
TEST_P(Sprachen, TheGraphMakesTheseClassesAndWiresThem)
{
    ASSERT_NE(folge(), nullptr);
    ASSERT_NE(fsp(), nullptr);
    EXPECT_EQ(folge()->FMemTable, folgeSpiegel());
    EXPECT_EQ(fsp()->FMemTable, fspSpiegel());
    auto *abschnitt = TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt);
    ASSERT_NE(abschnitt, nullptr);
    EXPECT_EQ(abschnitt->Leistung(), TSchueler::Als<TSchuelerLeistung>(AktSchueler->Leistungen));
    EXPECT_EQ(abschnitt->LeistungsBemerkung(),
              TSchueler::Als<TSchuelerLeistungsBemerkung>(AktSchueler->LeistungsBemerkungen));
    // The comparisons above would also hold if both sides were null, so this is ruled out
    // separately.
    EXPECT_NE(abschnitt->Leistung(), nullptr);
    EXPECT_NE(abschnitt->LeistungsBemerkung(), nullptr);
    EXPECT_EQ(abschnitt->FehlstundenAbfrage, DM2->qryFehlStunden);
    EXPECT_TRUE(bool(DM2->hooks.lernabschnittNachScroll));
    EXPECT_NE(TSchueler::Als<TSchuelerErzAdr>(AktSchueler->ErzieherAdresse), nullptr);
    EXPECT_NE(TSchueler::Als<TSchuelerVermerk>(AktSchueler->Vermerk), nullptr);
}

// Scrolling the sections loads the grades of the section the list stands on.
TEST_P(Sprachen, ScrollingTheSectionsLoadsTheirGradesWhenTheGradePageIsVisible)
{
    // A second section for student 1, in another term than section 10.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (20, 1, 2, 0, 0, 2, 1)");
    // This fixture does not derive from the one that already adds term 2, so the test has to
    // insert it.
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2)");
    // One grade for section 10 and two for section 20, so the record count alone tells which
    // section is loaded.
    exec("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, Hochrechnung) VALUES (10, 1, "
         "'2', 0), "
         "(20, 1, '4', 0), (20, 2, '3', 0)");
    // Set before loading, since the grades are fetched on scrolling only while their page counts
    // as visible.
    AktSchueler->setSichtbareDetails({sdLeistung});
    listeAuf(1);
    auto *abschnitt = TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt);
    abschnitt->Lese_Daten(1, 10);
    db::Query *noten = AktSchueler->Leistungen->Datenquelle();
    EXPECT_EQ(noten->recordCount(), 1);
    // Only the list moves here; no load is called. The count going from 1 to 2 is the effect of
    // the scroll hook.
    ASSERT_TRUE(abschnitt->Datenquelle()->locate(QStringLiteral("ID"), 20));
    EXPECT_EQ(noten->recordCount(), 2);
}

TEST_P(Sprachen, CertificatesShowAsOneReferenceLevelAndAreStoredAsOneFlag)
{
    struct Fall
    {
        const char *sprache;
        QVariant niveau;
        QList<int> zertifikate;
        const char *spiegel;
        QList<int> gespeichert;
    };
    // In the first case both Latin flags are set: the mirror shows KL, and saving keeps that flag
    // and clears the other. The last case has language G with level A2 and no flag, so the letter
    // of the language alone must not produce a certificate.
    const Fall faelle[] = {
        {"L", QVariant(), {1, 1, 0, 0}, "KL", {1, 0, 0, 0}},
        {"L", QVariant(), {0, 1, 0, 0}, "L", {0, 1, 0, 0}},
        {"G", QVariant(), {0, 0, 1, 0}, "G", {0, 0, 1, 0}},
        {"H", QVariant(), {0, 0, 0, 1}, "H", {0, 0, 0, 1}},
        {"E", "B1", {0, 0, 0, 0}, "B1", {0, 0, 0, 0}},
        {"G", "A2", {0, 0, 0, 0}, "A2", {0, 0, 0, 0}},
    };
    QList<int> ids;
    int nr = 0;
    for (const Fall &f : faelle)
        ids << sprache(QString::fromLatin1(f.sprache), ++nr, f.niveau, f.zertifikate);
    // Loaded once after all inserts, so the six rows are in the mirror together and each must keep
    // its own values.
    laden();
    for (int i = 0; i < ids.size(); ++i) {
        const Fall &f = faelle[i];
        SCOPED_TRACE(std::string(f.sprache) + " " + f.spiegel);
        ASSERT_TRUE(folgeSpiegel()->locate(QStringLiteral("ID"), ids[i]));
        EXPECT_EQ(M(folgeSpiegel(), "Referenzniveau")->asString(), QString::fromLatin1(f.spiegel));
        // Saving the row unchanged stores only the flag its reference level names.
        ASSERT_TRUE(folgeSpiegel()->edit());
        // The sequence number is changed so that there is something to save. The values 10 to 15
        // differ from the inserted 1 to 6, which proves that the row was written.
        M(folgeSpiegel(), "ReihenfolgeNr")->setValue(10 + i);
        folgeSpiegel()->post();
        EXPECT_EQ(zertifikate(ids[i]), f.gespeichert);
        // For certificates the column was NULL before; saving also writes the level name there,
        // for example KL.
        EXPECT_EQ(
            wert(QStringLiteral("select Referenzniveau from SchuelerSprachenfolge where ID=?"), {ids[i]})
                .toString(),
            QString::fromLatin1(f.spiegel));
        EXPECT_EQ(
            anzahl(QStringLiteral("select ReihenfolgeNr from SchuelerSprachenfolge where ID=?"), {ids[i]}),
            10 + i);
        // The mirror was filled again and stands on the edited row.
        EXPECT_EQ(M(folgeSpiegel(), "ID")->asInteger(), ids[i]);
        EXPECT_EQ(folgeSpiegel()->state(), db::DatasetState::Browse);
    }
}

// A row without Sprache is not stored, and it also disappears from the mirror after post. The
// second row has a language and is kept, its level L turning into the LatinumErreicht flag.
TEST_P(Sprachen, NewMirrorRowsAreStoredOnlyWithALanguage)
{
    laden();
    ASSERT_TRUE(folgeSpiegel()->append());
    M(folgeSpiegel(), "ReihenfolgeNr")->setValue(1);
    folgeSpiegel()->post();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge")), 0);
    EXPECT_EQ(folgeSpiegel()->recordCount(), 0);

    ASSERT_TRUE(folgeSpiegel()->append());
    M(folgeSpiegel(), "Sprache")->setValue(QStringLiteral("L"));
    M(folgeSpiegel(), "Referenzniveau")->setValue(QStringLiteral("L"));
    M(folgeSpiegel(), "ReihenfolgeNr")->setValue(2);
    folgeSpiegel()->post();
    // Counts only a row that was given the right student and has the Latinum flag alone, though
    // neither was set in the mirror directly.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where Schueler_ID=1 and "
                                    "LatinumErreicht=1 and KleinesLatinumErreicht=0")),
              1);
    EXPECT_EQ(folgeSpiegel()->recordCount(), 1);
}

TEST_P(Sprachen, DeletingAMirrorRowDeletesTheTableRow)
{
    // A second row stays behind to show that the deletion is limited to the chosen ID.
    const int bleibt = sprache(QStringLiteral("E"), 1, QVariant(), {0, 0, 0, 0});
    const int weg = sprache(QStringLiteral("F"), 2, QVariant(), {0, 0, 0, 0});
    laden();
    ASSERT_TRUE(folgeSpiegel()->locate(QStringLiteral("ID"), weg));
    EXPECT_TRUE(folgeSpiegel()->remove()) << folgeSpiegel()->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where ID=?"), {weg}), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where ID=?"), {bleibt}), 1);
}

// Follows an exam stored with two replaceable languages. The mirror has a single number for them,
// so the first one set wins: flags 1, 1, 0 are shown as Ersetzt 1 and saved as 1, 0, 0.
TEST_P(Sprachen, AssessmentExamReplacesOneLanguageAndKeepsItsDate)
{
    exec("INSERT INTO SchuelerSprachpruefungen (Schueler_ID, Sprache, IstFeststellungspruefung, "
         "IstHSUPruefung, "
         "KannErstePflichtfremdspracheErsetzen, KannZweitePflichtfremdspracheErsetzen, "
         "KannWahlpflichtfremdspracheErsetzen, KannBelegungAlsFortgefuehrteSpracheErlauben, Pruefungsdatum) "
         "VALUES "
         "(1, 'T', 1, 0, 1, 1, 0, 0, ?)",
         {QDate(2025, 6, 3)});
    const int id = anzahl(QStringLiteral("select max(ID) from SchuelerSprachpruefungen"));
    laden();
    ASSERT_EQ(fspSpiegel()->recordCount(), 1);
    EXPECT_EQ(M(fspSpiegel(), "Ersetzt")->asInteger(), 1);
    EXPECT_EQ(M(fspSpiegel(), "Pruefungsdatum")->asDate(), QDate(2025, 6, 3));
    ASSERT_TRUE(fspSpiegel()->edit());
    // Only the date and the last flag are edited. The second replacement flag is cleared all the
    // same, because the three are written from Ersetzt.
    M(fspSpiegel(), "Pruefungsdatum")->setValue(QDate(2025, 7, 1));
    M(fspSpiegel(), "KannBelegungAlsFortgefuehrteSpracheErlauben")->setValue(1);
    EXPECT_TRUE(fspSpiegel()->post()) << fspSpiegel()->lastError().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("select KannErstePflichtfremdspracheErsetzen, "
                       "KannZweitePflichtfremdspracheErsetzen, KannWahlpflichtfremdspracheErsetzen, "
                       "Pruefungsdatum, KannBelegungAlsFortgefuehrteSpracheErlauben from "
                       "SchuelerSprachpruefungen where ID=?"),
        rs, {id}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), 0);
    EXPECT_EQ(rs.rows.at(0).at(3).toDate(), QDate(2025, 7, 1));
    // A later edit stores the mirror's value.
    EXPECT_EQ(rs.rows.at(0).at(4).toInt(), 1);

    // A cleared date clears the column.
    ASSERT_TRUE(fspSpiegel()->edit());
    // A null field must reach the column as NULL, not as the earlier date.
    M(fspSpiegel(), "Pruefungsdatum")->clear();
    EXPECT_TRUE(fspSpiegel()->post());
    EXPECT_TRUE(wert(QStringLiteral("select Pruefungsdatum from SchuelerSprachpruefungen where ID=?"), {id})
                    .isNull());
}

// On a new row the preset values are applied after the mirror's fields have been copied, so they
// win. The 1 entered for KannBelegungAlsFortgefuehrteSpracheErlauben is stored as 0, whereas an
// edit of an existing row keeps it.
TEST_P(Sprachen, NewAssessmentExamGetsItsKindAfterTheCopy)
{
    laden();
    ASSERT_TRUE(fspSpiegel()->append());
    M(fspSpiegel(), "Sprache")->setValue(QStringLiteral("R"));
    M(fspSpiegel(), "Ersetzt")->setValue(3);
    M(fspSpiegel(), "KannBelegungAlsFortgefuehrteSpracheErlauben")->setValue(1);
    fspSpiegel()->post();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select IstFeststellungspruefung, "
                                             "KannBelegungAlsFortgefuehrteSpracheErlauben, "
                                             "KannWahlpflichtfremdspracheErsetzen, Schueler_ID from "
                                             "SchuelerSprachpruefungen"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1);
    // Never entered in the mirror; it comes from the preset values, as does the student's ID
    // below.
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), 0);
    // Ersetzt 3 stands for the third of the replacement flags, and it reads back as 3 after the
    // mirror is filled again.
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), 1);
    EXPECT_EQ(rs.rows.at(0).at(3).toInt(), 1);
    // The mirror shows the stored row.
    EXPECT_EQ(fspSpiegel()->recordCount(), 1);
    EXPECT_EQ(M(fspSpiegel(), "Ersetzt")->asInteger(), 3);
}

TEST_P(Sprachen, PendingMirrorEditIsSavedWhenTheRowsClose)
{
    const int id = sprache(QStringLiteral("E"), 1, QVariant(), {0, 0, 0, 0});
    laden();
    ASSERT_TRUE(folgeSpiegel()->locate(QStringLiteral("ID"), id));
    ASSERT_TRUE(folgeSpiegel()->edit());
    M(folgeSpiegel(), "Referenzniveau")->setValue(QStringLiteral("B2"));
    // There is no post before this. Closing the rows behind the mirror must save the open edit
    // first, or the entry would be lost.
    folge()->Datenquelle()->close();
    EXPECT_EQ(
        wert(QStringLiteral("select Referenzniveau from SchuelerSprachenfolge where ID=?"), {id}).toString(),
        QStringLiteral("B2"));
}

// Runs each test on both databases; the names are qualified because only SchuelerTest was brought
// in by a using declaration.
INSTANTIATE_TEST_SUITE_P(Kinds, Sprachen, testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         dm1test::kindName);

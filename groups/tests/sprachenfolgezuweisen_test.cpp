/*
 * Checks how an entry for a student's language sequence is validated and how it is written to
 * SchuelerSprachenfolge for a group of students. The plain test calls the checking function on a
 * table of inputs. The fixture tests run once per database: one works through the dialog's boxes
 * and button, the other calls the assigning function directly. The window test is one long
 * sequence on a single dialog, where each step starts from the rows and box settings the step
 * before has left, so its blocks cannot be reordered.
 */
#include <QComboBox>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/frmgruppensprachenfolgen.h"
#include "groups/grids/sprachenfolgezuweisen.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TSprachEingabe;
using groups::TSprachModus;

// Neueintrag needs both a start grade and an order. Aktualisierung passes with the language alone,
// because an empty value there means that the column is left as it is.
TEST(SprachEingabe, ChecksInOrder)
{
    struct Fall
    {
        TSprachModus modus;
        const char *sprache, *von, *folge, *fehler;
    } faelle[] = {
        {TSprachModus::Keiner, "E", "05", "1", "Bitte wählen Sie einen Modus aus"},
        {TSprachModus::Loeschen, "", "", "", "Keine Sprache gewählt"},
        {TSprachModus::Neueintrag, "E", "", "1", "Keine Anfangs-Jahrgang gesetzt"},
        {TSprachModus::Neueintrag, "E", "05", "", "Keine Reihenfolge gesetzt"},
        {TSprachModus::Neueintrag, "E", "05", "1", ""},
        {TSprachModus::Aktualisierung, "E", "", "", ""},
    };
    for (const Fall &f : faelle) {
        TSprachEingabe e;
        e.Modus = f.modus;
        e.Sprache = QString::fromUtf8(f.sprache);
        e.JgVon = QString::fromUtf8(f.von);
        e.Folge = QString::fromUtf8(f.folge);
        // The messages are decoded as UTF-8 because the first one holds an umlaut; read as Latin-1
        // it would become two characters and never match.
        EXPECT_EQ(groups::SprachEingabePruefen(e), QString::fromUtf8(f.fehler));
    }
    EXPECT_EQ(groups::SprachJahrgaenge(sfGY).size(), 9);
    EXPECT_EQ(groups::SprachJahrgaenge(sfBK).last(), QStringLiteral("01"));
}

class SprachenfolgeZuweisenTest : public gruppentest::GruppenSchule
{
protected:
    // Returns an empty list if the student has no row for the language, so callers that index with
    // at() count on the row being there. The query has no order, so with two rows for one language
    // either could come back.
    QVariantList zeile(qint64 s, const QString &sprache)
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral(
                "select ReihenfolgeNr, ASDJahrgangVon, AbschnittVon, ASDJahrgangBis, AbschnittBis, "
                "Referenzniveau from SchuelerSprachenfolge where Schueler_ID=? and Sprache=?"),
            rs, {s, sprache}));
        return rs.rows.isEmpty() ? QVariantList() : rs.rows.first();
    }
    int zeilen(qint64 s)
    {
        return anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where Schueler_ID=?"), {s});
    }
};

// The three modes through the window: a second row for a language the student has, the update of
// the level and sections only (the section numbers are positions + 1), the deletion; the student
// without grade-data right keeps his rows.
TEST_P(SprachenfolgeZuweisenTest, ModesThroughTheWindow)
{
    const int a = schueler(QStringLiteral("Anna"), t232);
    const int b = schueler(QStringLiteral("Ohne"), t232);
    // Both students start with the same Latin row, so any difference at the end comes from the
    // permission and not from the data.
    fx().insert(QStringLiteral("SchuelerSprachenfolge"),
                {"Schueler_ID", "Sprache", "ASDJahrgangVon", "ReihenfolgeNr"}, {a, "L", "05", 2});
    fx().insert(QStringLiteral("SchuelerSprachenfolge"),
                {"Schueler_ID", "Sprache", "ASDJahrgangVon", "ReihenfolgeNr"}, {b, "L", "05", 2});
    gridtest::Antworten antw;
    groups::TGruppenKontext k = gridtest::Kontext(conn(), {a, b}, {a}, t232, sfGY);
    k.rahmen.anzahlAbschnitte = 2;
    antw.anbinden(k);
    groups::TFrm_GruppenSprachenfolgen dlg(k, {QStringLiteral("Herbst"), QStringLiteral("Frühjahr")});
    // The item's text shows code and name, while its data is the bare code, which matches the
    // Sprache value of the rows inserted above.
    dlg.lucbxSprache->addItem(QStringLiteral("L  Latein"), QStringLiteral("L"));
    dlg.lucbxSprache->setCurrentIndex(dlg.lucbxSprache->count() - 1);
    EXPECT_EQ(dlg.cbxVonAbschn->currentIndex(), 0);
    EXPECT_EQ(dlg.cbxBisAbschn->currentIndex(), 1);

    dlg.btnZuweisenClick();
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Bitte wählen Sie einen Modus aus")});

    dlg.cbxModus->setCurrentIndex(0); // "Neueintrag"
    dlg.cbxJgV->setCurrentText(QStringLiteral("06"));
    dlg.cbxFolge->setCurrentIndex(1);
    // The list collects messages over all clicks, so it is emptied before each one whose messages
    // are compared.
    antw.texte.clear();
    dlg.btnZuweisenClick();
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Fertig")});
    EXPECT_EQ(zeilen(a), 2); // kept as the dialog does it: no check for the language
    EXPECT_EQ(zeilen(b), 1);

    // Takes the added row away again, since zeile() returns just one row and both have the
    // language L.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerSprachenfolge where Schueler_ID=? and "
                                              "ASDJahrgangVon=?"),
                               {a, QStringLiteral("06")}));
    // "Aktualisierung": grade and order boxes empty, level "B1", sections as preset
    dlg.cbxModus->setCurrentIndex(1);
    dlg.cbxJgV->setCurrentIndex(0);
    dlg.cbxFolge->setCurrentIndex(0);
    dlg.cbxReferenzniveau->setCurrentText(QStringLiteral("B1"));
    antw.texte.clear();
    dlg.btnZuweisenClick();
    EXPECT_TRUE(antw.texte.isEmpty()); // no closing message
    // Order 2 and start grade 05 are the inserted values, kept because their boxes are empty. The
    // sections come from the preset boxes: index 0 gives 1, index 1 gives 2. No end grade was ever
    // set, so it stays null.
    EXPECT_EQ(zeile(a, QStringLiteral("L")),
              (QVariantList{2, QStringLiteral("05"), 1, QVariant(), 2, QStringLiteral("B1")}));
    EXPECT_EQ(zeile(b, QStringLiteral("L")).at(5).toString(), QString());

    // the empty level is no part of the change; "3. Fremdsprache" sets the order
    dlg.cbxReferenzniveau->setCurrentIndex(0);
    // Position 0 of this box is the empty choice, so the index equals the number written: index 3
    // gives ReihenfolgeNr 3.
    dlg.cbxFolge->setCurrentIndex(3);
    dlg.btnZuweisenClick();
    EXPECT_EQ(zeile(a, QStringLiteral("L")).at(0).toInt(), 3);
    EXPECT_EQ(zeile(a, QStringLiteral("L")).at(5).toString(), QStringLiteral("B1"));

    dlg.cbxModus->setCurrentIndex(2);
    dlg.btnZuweisenClick();
    EXPECT_EQ(zeilen(a), 0);
    EXPECT_EQ(zeilen(b), 1);
}

// Texts that would break a pasted statement stay values.
TEST_P(SprachenfolgeZuweisenTest, ValuesAreBound)
{
    const int a = schueler(QStringLiteral("Anna"), t232);
    groups::TGruppenLauf lauf(conn());
    groups::TGruppenAufruf aufruf{lauf, {a}, {a}, {a}, t232, {}};
    TSprachEingabe e;
    e.Modus = TSprachModus::Neueintrag;
    // Each of these texts holds a quote, and the level also a bracket and a semicolon. Pasted into
    // the statement they would end a value too early; bound, the row can be found again by the
    // quote as its language.
    e.Sprache = QStringLiteral("'");
    e.JgVon = QStringLiteral("0'");
    e.Folge = QStringLiteral("1");
    e.Niveau = QStringLiteral("x');");
    EXPECT_TRUE(groups::SprachenfolgeZuweisen(aufruf, e).fehler.isEmpty());
    EXPECT_EQ(zeile(a, QStringLiteral("'")).at(1).toString(), QStringLiteral("0'"));
}

// Runs each TEST_P of the fixture once on SQLite and once on MariaDB; backendName puts the
// database into the test's name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SprachenfolgeZuweisenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

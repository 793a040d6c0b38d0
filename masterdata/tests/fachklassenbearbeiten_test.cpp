// The vocational classes: the catalogue search and its patterns, the row taken from the state's
// catalogue, and the editor on a real school database of either kind (visibility by double-click,
// take-over, learning fields, moves, new entry).

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "katalogtestsupport.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "masterdata/fachklassenregeln.h"
#include "masterdata/schulklasse.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/richedit.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// Checks the vocational classes from the bare text rules up to the editor on a database. The first
// two tests feed literal values to free functions. The fixture then loads a small catalogue into
// the in-memory tables of rest::DM_REST, and zeigen() writes the school's rows and builds the
// editor over them. A modal handler plays the user, steered by neuWahl, and the results are read
// back from the database or from the fields the handlers fill.
TEST(FachklassenRegeln, SearchPatternAndFilter)
{
    // Without a wildcard the text is searched anywhere, so % goes on both sides. Once * or ?
    // occurs, they become % and _ and nothing is added: "kauf*" gives 'kauf%', which matches at
    // the start alone.
    EXPECT_EQ(FachklasseSuchmuster("kauf"), QStringLiteral("'%kauf%'"));
    EXPECT_EQ(FachklasseSuchmuster("kauf*"), QStringLiteral("'kauf%'"));
    EXPECT_EQ(FachklasseSuchmuster("k?uf"), QStringLiteral("'k_uf'"));
    // The quote is doubled because the pattern is put into the filter as SQL text and would
    // otherwise end there.
    EXPECT_EQ(FachklasseSuchmuster("o'ne"), QStringLiteral("'%o''ne%'"));
    struct Case
    {
        const char *text;
        // With -1 the name alone is searched and joined to the remembered filter. With 0 or 5 the
        // name and the key are searched, and 5 also limits bkIndex.
        int bk;
        const char *gemerkt;
        // False means there is nothing to search for, as with empty text and bk 0. With empty text
        // and bk 5 the number itself becomes the pattern, '%5%'.
        bool ok;
        const char *filter;
    } cases[] = {
        {"kauf", -1, "", true, "bezeichnung like '%kauf%'"},
        {"kauf", -1, "bkindex=2", true, "(bkindex=2) and (bezeichnung like '%kauf%')"},
        {"", -1, "bkindex=2", true, "bkindex=2"},
        {"", 0, "", false, ""},
        {"", 5, "", true, "( (bezeichnung like '%5%') or ( schluessel like '%5%' )) and bkIndex=5"},
        {"104*", 0, "", true, "( (bezeichnung like '104%') or ( schluessel like '104%' ))"},
    };
    for (const Case &c : cases) {
        QString filter;
        EXPECT_EQ(FachklasseSuchfilter(QLatin1String(c.text), c.bk, QLatin1String(c.gemerkt), filter), c.ok)
            << c.text;
        // The filter text is compared only when the function reported success.
        if (c.ok) {
            EXPECT_EQ(filter, QString::fromUtf8(c.filter)) << c.text;
        }
    }
    // The number picks the wording: 3 the third argument, 4 the fourth and 0 the second.
    EXPECT_EQ(FachklasseText(3, "n", "m", "w"), QStringLiteral("m"));
    EXPECT_EQ(FachklasseText(4, "n", "m", "w"), QStringLiteral("w"));
    EXPECT_EQ(FachklasseText(0, "n", "m", "w"), QStringLiteral("n"));
}

TEST(FachklassenRegeln, RowFromTheCatalogueWithoutSecondLevel)
{
    TFachklasseKatalogZeile k;
    k.bkindex = 10;
    k.schluessel = "104";
    k.schluessel2 = "11";
    k.bezeichnung = "Kaufmann/Kauffrau";
    k.bezeichnungW = "Kauffrau";
    // Index 1 stays empty on purpose. The result below has Ebene1Klartext and Ebene3Klartext but
    // no entry for the second level.
    k.ebene[0] = "KA";
    k.ebene[2] = "BM";
    QStringList gefragt;
    const TFachklasseFelder f = FachklasseAusKatalog(
        k, "A01",
        [&](const QString &sgl, const QString &fks) -> QVariant {
            // Records how the level is looked up: by "A01" and the two keys joined without a
            // separator, "104" and "11" giving "10411". Kennung in contrast puts the index in
            // front and uses hyphens, "10-104-11".
            gefragt << sgl + QLatin1Char('/') + fks;
            return 4;
        },
        [](int ebene, const QString &krz) { return QStringLiteral("E%1 %2").arg(ebene).arg(krz); });
    // The pairs are flattened in their given order, so the comparison also fixes the order of the
    // fields.
    QStringList out;
    for (const auto &[feld, wert] : f)
        out << feld + QLatin1Char('=') + wert.toString();
    EXPECT_EQ(out, (QStringList{"BKIndexTyp=A01", "Bezeichnung=Kaufmann/Kauffrau", "Beschreibung_W=Kauffrau",
                                "BKIndex=10", "FKS=104", "AP=11", "Kennung=10-104-11", "FKS_AP_SIM=10411",
                                "DQR_Niveau=4", "Ebene1Klartext=E1 KA", "Ebene3Klartext=E3 BM"}));
    // The lookup must be made exactly once for the row.
    EXPECT_EQ(gefragt, QStringList{"A01/10411"});
}

// Fixture with a catalogue of three rows in memory. Tests that use spalte() or auf() must call
// zeigen() first, since both reach through the editor it creates.
class FachklassenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The REST module is global, so it is created anew for each test and freed again in
        // TearDown.
        rest::CreateDM_REST();
        ASSERT_TRUE(rest::DM_REST->mtblASDFachklassen->loadRows({
            {"104", "11", "KA", "", "BM", "Kaufmann für Büromanagement", "Kaufmann", "Kauffrau", 10, "104-11",
             "k1"},
            {"104", "12", "KA", "", "", "Kaufmann im Einzelhandel", "Kaufmann", "Kauffrau", 10, "104-12",
             "k2"},
            {"205", "00", "", "", "", "Bürokaufmann Alt", "Bürokaufmann", "Bürokauffrau", 20, "205-00", "k3"},
        }));
        // The key "10411" belongs to the first catalogue row, 104 with 11. Level 4 must turn up in
        // the new entry made from that row.
        ASSERT_TRUE(rest::DM_REST->mtblDQRNiveaus->loadRows({{"A01", "10411", 4}}));
        ASSERT_TRUE(rest::DM_REST->mtblBerufsebenen->loadRows(
            {{1, "KA", "Kaufmännische Berufe"}, {3, "BM", "Büromanagement"}}));
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TFrm_FachKlasseneu *>(r.dialog)) {
                // An empty choice stands for a user who cancels. Otherwise entry 0 is the text of
                // the Gliederung and entry 1 the key of the class.
                if (neuWahl.isEmpty())
                    return int(QDialog::Rejected);
                d->lcbxGliederung->setCurrentIndex(d->lcbxGliederung->findText(neuWahl.value(0)));
                const int i = d->lcbFachKlasseBez->findData(neuWahl.value(1));
                d->lcbFachKlasseBez->setCurrentIndex(i);
                // Qt sends activated for a user's choice, not for setCurrentIndex, so the signal
                // is sent by hand to let the dialog react.
                emit d->lcbFachKlasseBez->activated(i);
                return int(QDialog::Accepted);
            }
            if (auto *e = qobject_cast<TfrmRichEdit *>(r.dialog)) {
                richTitel = e->windowTitle();
                e->setRichText(QStringLiteral("<p>LF 1 Büroprozesse</p>"));
                return int(QDialog::Accepted);
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        // The editor goes first, while the list, the connection and the REST module beneath it
        // still exist.
        editor.reset();
        ui::setModalAnswerer({});
        KatalogTest::TearDown();
        rest::FreeDM_REST();
    }
    // Builds the editor over two school rows, ID 1 under A01 and ID 2 under C02. The fixture keeps
    // ownership, so the returned pointer is valid until TearDown.
    Tfrm_Fachklassen_Bearbeiten *zeigen(bool uebernahme = false)
    {
        eigeneSchule(QStringLiteral("BK"));
        exec(
            QStringLiteral("insert into EigeneSchule_Schulformen (SGL, BKIndex, Sichtbar, Sortierung) values "
                           "('A01', 10, '+', 1), ('C02', 20, '+', 2)"));
        exec(QStringLiteral(
            "insert into EigeneSchule_Fachklassen (ID, BKIndexTyp, BKIndex, FKS, AP, Kennung, "
            "Bezeichnung, Sichtbar, Sortierung) values (1, 'A01', 10, '104', '12', '10-104-12', "
            "'Einzelhandel', '+', 10), (2, 'C02', 20, '205', '00', '20-205-00', 'Büro', '+', 20)"));
        Definition d;
        d.name = QStringLiteral("Fachklassen");
        d.tabelle = QStringLiteral("EigeneSchule_Fachklassen");
        d.sortierFelder = {QStringLiteral("Sortierung;Benutzerdefiniert")};
        auto *fk = objekt<TFachKlasse>(d, QStringLiteral("FachklasseObjekt"));
        editor = std::make_unique<Tfrm_Fachklassen_Bearbeiten>();
        // The mode and the closing handler are set before FormShow, so the editor opens with them
        // in place.
        editor->UebernahmeAktiv = uebernahme;
        editor->OnSchliessen = [this](bool ok) { geschlossen << ok; };
        editor->setListe(fk);
        editor->resize(900, 600);
        editor->FormShow();
        return editor.get();
    }
    int spalte(const char *feld) { return editor->grdList->dataset()->fieldIndex(QLatin1String(feld)); }
    // A successful locate also moves the cursor, which makes this row the one the next editor
    // action works on.
    bool auf(int id) { return editor->Liste()->Datenquelle()->locate(QStringLiteral("ID"), id); }

    QStringList neuWahl;
    QString richTitel;
    QList<bool> geschlossen;
    std::unique_ptr<Tfrm_Fachklassen_Bearbeiten> editor;
};

TEST_P(FachklassenTest, CatalogueSearchWithAndWithoutWildcard)
{
    db::MemTable *kat = rest::DM_REST->mtblASDFachklassen;
    // This filter must survive the search dialog. It leaves the two rows with index 10.
    ASSERT_TRUE(kat->setFilter(QStringLiteral("bkindex=10")));
    kat->setFiltered(true);
    {
        // The dialog lives in its own block, so the checks after it see the catalogue once the
        // dialog is destroyed.
        TFrm_FachKlasseSuchen s(kat);
        s.FormShow();
        EXPECT_FALSE(s.btnOK->isEnabled());
        // "kauf" is in the middle of one name and at the start of another.
        s.edSuche->setText(QStringLiteral("kauf"));
        s.actStArtExecute();
        // Three hits, although the remembered filter allows two: the search replaces it, and
        // "Bürokaufmann Alt" with index 20 is found as well.
        EXPECT_EQ(kat->recordCount(), 3);
        s.edSuche->setText(QStringLiteral("kauf*"));
        s.actStArtExecute();
        // "Bürokaufmann Alt" contains the text but does not begin with it, so it drops out.
        EXPECT_EQ(kat->recordCount(), 2);
        EXPECT_TRUE(s.btnOK->isEnabled());
        EXPECT_EQ(s.FKS_AP(), QStringLiteral("104-11"));
        EXPECT_EQ(s.FachklText(), QStringLiteral("Kaufmann"));
        // The same row now yields the female wording. Until here the male one was given.
        s.setGeschlecht(4);
        EXPECT_EQ(s.FachklText(), QStringLiteral("Kauffrau"));
        s.edSuche->setText(QStringLiteral("gibtsnicht"));
        s.actStArtExecute();
        EXPECT_FALSE(s.btnOK->isEnabled());
    }
    // The remembered filter is back.
    EXPECT_TRUE(kat->isFiltered());
    EXPECT_EQ(kat->filter(), QStringLiteral("bkindex=10"));
    EXPECT_EQ(kat->recordCount(), 2);
}

TEST_P(FachklassenTest, DoubleClickFlipsVisibilityOnly)
{
    zeigen();
    ASSERT_TRUE(auf(1));
    // A double-click in another column must leave the "+" alone. The same click in Sichtbar turns
    // it into "-".
    editor->grdListDblClick(spalte("Bezeichnung"));
    EXPECT_EQ(wert(QStringLiteral("select Sichtbar from EigeneSchule_Fachklassen where ID=1")).toString(),
              "+");
    editor->grdListDblClick(spalte("Sichtbar"));
    EXPECT_EQ(wert(QStringLiteral("select Sichtbar from EigeneSchule_Fachklassen where ID=1")).toString(),
              "-");
    // isVisibleTo tells whether the button would show together with the editor, so the check holds
    // even if the window is not on screen.
    EXPECT_FALSE(editor->btnAccept->isVisibleTo(editor.get()));
}

TEST_P(FachklassenTest, TakeOverClosesWithTheRowOrNothing)
{
    zeigen(true);
    EXPECT_TRUE(editor->btnAccept->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->windowTitle().endsWith(QStringLiteral(" neu eingeben")));
    ASSERT_TRUE(auf(2));
    // Accepting hands over the ID of the current row as text. Closing on the same editor
    // afterwards empties the value again, and the handler notes true and then false.
    editor->btnAcceptClick();
    EXPECT_EQ(editor->UebernahmeWert, QStringLiteral("2"));
    editor->btnCloseClick();
    EXPECT_TRUE(editor->UebernahmeWert.isEmpty());
    EXPECT_EQ(geschlossen, (QList<bool>{true, false}));
}

TEST_P(FachklassenTest, LearningFieldsThroughTheTextEditor)
{
    zeigen();
    ASSERT_TRUE(auf(2));
    editor->rtxtLernfelderDblClick();
    EXPECT_EQ(richTitel, QStringLiteral("Lernfelder zu Fachlasse \"Büro\""));
    // The database is read after FormCloseQuery has agreed to close, so the text must be stored by
    // then at the latest.
    EXPECT_TRUE(editor->FormCloseQuery());
    EXPECT_TRUE(wert(QStringLiteral("select Lernfelder from EigeneSchule_Fachklassen where ID=2"))
                    .toString()
                    .contains(QStringLiteral("LF 1 Büroprozesse")));
}

TEST_P(FachklassenTest, NewEntryFromTheCatalogue)
{
    zeigen();
    // Cancelled: nothing.
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Fachklassen")), 2);

    neuWahl = {QStringLiteral("A01"), QStringLiteral("104-11")};
    // The return value is false here just as after the cancel, so it says nothing about success.
    // The new row in the table does.
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Einfuegen));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("select BKIndexTyp, Bezeichnung, Beschreibung_W, BKIndex, FKS, AP, Kennung, "
                       "FKS_AP_SIM, DQR_Niveau, Ebene1Klartext, Ebene2Klartext, Ebene3Klartext "
                       "from EigeneSchule_Fachklassen where ID not in (1, 2)"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    QStringList werte;
    // An empty and a null field both turn into "", so either passes for the second level, which
    // the catalogue row leaves empty.
    for (const QVariant &v : rs.rows[0])
        werte << v.toString();
    EXPECT_EQ(werte, (QStringList{"A01", "Kaufmann für Büromanagement", "Kauffrau", "10", "104", "11",
                                  "10-104-11", "10411", "4", "Kaufmännische Berufe", "", "Büromanagement"}));
}

KATALOG_BACKENDS(FachklassenTest);

} // namespace

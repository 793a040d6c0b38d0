/*
 * Follows a stored filter through its life: saved to TessilFilter, read back, applied to the pupil
 * list, picked in a chooser and deleted. Saving takes a condition as it is; the check comes when
 * TFilter::Anwenden is about to put it on a TSchueler. The database tests run on SQLite and
 * MariaDB, each on a school database set up for that test. Messages and questions of the dialogs
 * are caught by a recorder that answers in the user's place.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "selection/filter.h"
#include "selection/filterdialoge.h"
#include "selection/tests/schuldb.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

// Records every message and answers questions with the given button.
struct Meldungen
{
    // The handler is global and points at this object, so a recorder has to live as long as the
    // dialog it listens to. Declare it before the dialog, as the tests below do.
    explicit Meldungen(int antwort = util::mrYes)
    {
        util::SetMessageDialogHandler([this, antwort](const QString &text, int, int, int) {
            texte << text;
            return antwort;
        });
    }
    // Without this the global handler would go on writing into a destroyed object.
    ~Meldungen() { util::SetMessageDialogHandler({}); }
    QStringList texte;
};

class GespeicherteFilter : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        QString grund;
        // A database that cannot be set up skips the test with its reason instead of failing it.
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
    }
    qint64 anzahl()
    {
        return db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM TessilFilter")).toLongLong();
    }

    selection::test::SchulDb db;
};

// A stored condition runs only after the check; a refused one leaves the list's filter alone.
TEST_P(GespeicherteFilter, AppliesCheckedConditionsAndRefusesTheRest)
{
    struct Fall
    {
        const char *name;
        const char *tabellen;
        const char *bedingung;
        bool angewendet;
        // The pupils the condition must find; left empty and not compared for refused rows.
        QList<qint64> ids;
    };
    // The foreign table is tried twice, once inside the condition with an empty table list and
    // once in the list with a harmless condition, because each place alone must lead to a refusal.
    // The doubled quote in O''Neill is a legal literal and must pass, while the quote in the Drop
    // row closes the string and a second statement follows.
    const Fall faelle[] = {
        {"Aktive", "", "Schueler.Status=2 AND Schueler.Geloescht='-'", true, {1, 2}},
        {"Mit Erziehern",
         "SchuelerErzAdr",
         "EXISTS (SELECT 1 FROM SchuelerErzAdr E WHERE E.Schueler_ID=Schueler.ID)",
         true,
         {2}},
        {"O'Neill's", "", "Schueler.Name='O''Neill'", true, {2}},
        {"Drop", "", "Schueler.Name=''; DROP TABLE Schueler; --'", false, {}},
        {"Kommentar", "", "Schueler.Status=2 -- ", false, {}},
        {"Fremde Tabelle", "", "Schueler.ID IN (SELECT ID FROM Fremd)", false, {}},
        {"Fremde Liste", "Fremd", "Schueler.Status=2", false, {}},
    };
    for (const Fall &f : faelle) {
        TGespeicherterFilter g;
        g.Name = QString::fromUtf8(f.name);
        g.Art = QStringLiteral("A");
        g.Tabellen = QString::fromUtf8(f.tabellen);
        g.Bedingung = QString::fromUtf8(f.bedingung);
        QString fehler;
        // The bad conditions are saved successfully as well, so what refuses them later is
        // Anwenden and not the save.
        ASSERT_TRUE(TFilter::Speichern(db.con, g, &fehler)) << fehler.toStdString();
    }
    QList<TGespeicherterFilter> alle;
    ASSERT_TRUE(TFilter::Alle(db.con, alle));
    ASSERT_EQ(alle.size(), std::size(faelle));
    for (const Fall &f : faelle) {
        // Found by name, so the test does not depend on the order in which Alle returns the
        // filters.
        const auto it = std::find_if(alle.cbegin(), alle.cend(), [&](const TGespeicherterFilter &g) {
            return g.Name == QString::fromUtf8(f.name);
        });
        ASSERT_NE(it, alle.cend()) << f.name;
        db::Query query;
        TSchueler schueler(&query);
        // The list starts with a filter that has a bound value. An applied filter must clear that
        // value along with the text, since :S no longer occurs in the new condition; a refused one
        // must leave the old text in place.
        schueler.Bedingung = QStringLiteral("Schueler.Status=:S");
        schueler.BedingungWerte = {{QStringLiteral("S"), 2}};
        schueler.setFilterTyp(ftStandard);
        QString meldung;
        EXPECT_EQ(TFilter::Anwenden(db.con, *it, schueler, &meldung), f.angewendet) << f.name;
        if (f.angewendet) {
            EXPECT_EQ(schueler.FilterTyp(), ftIndivIDual);
            EXPECT_EQ(schueler.FilterTypVorher, ftStandard);
            EXPECT_EQ(schueler.BedingungText(), it->Name);
            EXPECT_TRUE(schueler.BedingungWerte.isEmpty());
            EXPECT_EQ(db.ids(schueler.Bedingung, schueler.BedingungWerte), f.ids) << f.name;
        } else {
            EXPECT_EQ(meldung,
                      QStringLiteral("Der gespeicherte Filter \"%1\" enthält eine ungültige Bedingung")
                          .arg(it->Name));
            EXPECT_EQ(schueler.FilterTyp(), ftStandard);
            EXPECT_EQ(schueler.Bedingung, QStringLiteral("Schueler.Status=:S"));
        }
    }
    // All five pupils are still there, so the DROP TABLE from the stored text was never run.
    EXPECT_EQ(db.ids(QStringLiteral("1=1")).size(), 5);
}

// Save dialog: a second save under a used name shows the message and stays open; delete mode
// deletes only after Yes.
TEST_P(GespeicherteFilter, SaveAndDeleteDialog)
{
    {
        Meldungen m;
        Tfrm_FilterSpeichern dlg(db.con);
        dlg.fMode = 1;
        dlg.fSQLText = QStringLiteral("Schueler.Status=2");
        dlg.fArt = QStringLiteral("A");
        dlg.Vorbereiten();
        dlg.NameEdit()->setText(QStringLiteral("Aktive"));
        dlg.BeschreibungEdit()->setText(QStringLiteral("nur aktive"));
        dlg.UebernehmenKnopf()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(m.texte.isEmpty()) << m.texte.join(u'|').toStdString();
        EXPECT_EQ(dlg.Gespeichert().Name, QStringLiteral("Aktive"));
        EXPECT_EQ(dlg.Gespeichert().Tabellen, QString());
    }
    {
        Meldungen m;
        Tfrm_FilterSpeichern dlg(db.con);
        dlg.fSQLText = QStringLiteral("Schueler.Status=8");
        dlg.Vorbereiten();
        EXPECT_EQ(dlg.Raster()->rowCount(), 1);
        // Differs from the stored "Aktive" in its first letter only, and still counts as the same
        // name.
        dlg.NameEdit()->setText(QStringLiteral("aktive"));
        // Set explicitly so that the check after the click shows that the dialog was not accepted.
        dlg.setResult(QDialog::Rejected);
        dlg.UebernehmenKnopf()->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays open";
        EXPECT_EQ(m.texte, QStringList{FilterSpeichernFehler()});
        // An empty name is refused too: a second message appears and the table keeps its one row.
        dlg.NameEdit()->clear();
        dlg.UebernehmenKnopf()->click();
        EXPECT_EQ(m.texte.size(), 2);
        EXPECT_EQ(anzahl(), 1);
    }
    // No comes first because Yes removes the row. Both passes need the filter saved in the first
    // block, which is also the name the dialog shows on opening.
    for (const int antwort : {util::mrNo, util::mrYes}) {
        Meldungen m(antwort);
        Tfrm_FilterSpeichern dlg(db.con);
        dlg.fMode = 0;
        dlg.Vorbereiten();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Filterdefinition bearbeiten"));
        EXPECT_EQ(dlg.UebernehmenKnopf()->text(), QStringLiteral("Löschen"));
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("Aktive"));
        dlg.UebernehmenKnopf()->click();
        EXPECT_EQ(m.texte, QStringList{QStringLiteral("Filter wirklich löschen?")});
        EXPECT_EQ(anzahl(), antwort == util::mrYes ? 0 : 1);
    }
}

// The chooser takes the highlighted row and offers nothing on an empty table.
TEST(FilterAuswahl, ChoosesTheHighlightedRow)
{
    TFrm_FilterAuswahl leer({});
    EXPECT_FALSE(leer.UebernehmenKnopf()->isEnabled());
    // -1 stands for no choice; otherwise the result is the index into the list passed in, so row 1
    // below means the second filter.
    EXPECT_EQ(leer.Gewaehlt(), -1);
    TGespeicherterFilter a, b;
    a.Name = QStringLiteral("A");
    b.Name = QStringLiteral("B");
    TFrm_FilterAuswahl dlg({a, b});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vorhandenen Filter auswählen"));
    dlg.Raster()->selectRow(1);
    dlg.UebernehmenKnopf()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Gewaehlt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, GespeicherteFilter,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace

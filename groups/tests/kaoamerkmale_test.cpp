/*
 * Checks the entry of KAoA data on three levels: the plain functions that map and validate
 * options, the functions that insert and change rows, and the window that drives them. The
 * database tests write through the group functions and then read the tables directly, so they see
 * what was stored and not just the returned result. The window test additionally loads catalogue
 * documents into the global DM_REST tables and answers message boxes through a hook. Both globals
 * have to be set before the window is used and put back after it is gone.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "groups/dialoge/kaoamerkmale.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "rules/kommandozeile.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace {

using groups::TKAoAEingabe;
using groups::TKAoAOption;

TEST(KAoAMerkmale, OptionKindsAndMissingDetails)
{
    struct Fall
    {
        const char *optionsart;
        // Without a value the text is expected to match no option; such a case carries no caption
        // either.
        std::optional<TKAoAOption> option;
        const char *caption;
    };
    const Fall faelle[] = {
        {"", TKAoAOption::Keine, "Keine Option"},
        {"KEINE", TKAoAOption::Keine, "Keine Option"},
        {"ANSCHLUSSOPTION", TKAoAOption::Anschlussoption, "Anschlussoption"},
        {"FREITEXT", TKAoAOption::Freitext, "Freitext"},
        {"FREITEXT_BERUF", TKAoAOption::FreitextBeruf, "Freitext Beruf"},
        {"BERUFSFELD", TKAoAOption::Berufsfeld, "Berufsfeld"},
        {"SBO_EBENE_4", TKAoAOption::Ebene4, "SBO EB4"},
        {"ANDERES", std::nullopt, nullptr},
    };
    for (const Fall &f : faelle) {
        const auto o = groups::KAoAOptionAus(QLatin1String(f.optionsart));
        EXPECT_EQ(o, f.option) << f.optionsart;
        // The caption is compared only for a recognised option, because the unknown case has a
        // null caption and there is nothing to dereference.
        if (o) {
            EXPECT_EQ(groups::KAoAOptionCaption(*o), QLatin1String(f.caption));
        }
    }
    TKAoAEingabe e;
    EXPECT_EQ(groups::KAoAPruefen(e), QStringLiteral("Angaben unvollständig"));
    // The three IDs are enough for the basic check, which reports success as an empty text. What
    // the chosen option demands beyond that is asked separately through KAoAWeitereFehlen.
    e.kategorie = e.merkmal = e.zusatzmerkmal = 1;
    EXPECT_EQ(groups::KAoAPruefen(e), QString());
    EXPECT_FALSE(groups::KAoAWeitereFehlen(TKAoAOption::Keine, e));
    EXPECT_TRUE(groups::KAoAWeitereFehlen(TKAoAOption::Berufsfeld, e));
    EXPECT_TRUE(groups::KAoAWeitereFehlen(TKAoAOption::Freitext, e));
    // Text and occupational field are filled together, which satisfies both Berufsfeld and
    // FreitextBeruf. Ebene4 still counts as incomplete, so neither of these two values stands in
    // for the one it needs.
    e.bemerkung = QStringLiteral("Tischler");
    e.berufsfeld = 3;
    EXPECT_FALSE(groups::KAoAWeitereFehlen(TKAoAOption::Berufsfeld, e));
    EXPECT_FALSE(groups::KAoAWeitereFehlen(TKAoAOption::FreitextBeruf, e));
    EXPECT_TRUE(groups::KAoAWeitereFehlen(TKAoAOption::Ebene4, e));
    ASSERT_NE(groups::GruppenDialog(groups::TGruppenAktionsArt::gaKAoADatenEingeben), nullptr);
}

// Built on gruppenfix::GruppenSchule, not on the fixture of the same name in gruppentest: here the
// terms are read by index from `sja`, and abschnitt() is a call that adds a section, not a map.
class KAoA : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Later checks count over the whole table or take max(ID), which only works when no
        // foreign entries are present.
        sql(QStringLiteral("delete from SchuelerKAoADaten"));
    }
    int zeilen(qint64 sid)
    {
        // An entry points to a section and not to a student, so the student is reached through the
        // join. Entries of all the student's terms are counted.
        return anzahl(
            QStringLiteral("select count(*) from SchuelerKAoADaten K, SchuelerLernabschnittsdaten L where "
                           "L.ID=K.Abschnitt_ID and L.Schueler_ID=?"),
            {sid});
    }
    TKAoAEingabe eingabe()
    {
        // A complete input for the third term. The occupational field stays unset and is expected
        // as null in the row, whereas the remark is set to an empty text and is expected as ''.
        TKAoAEingabe e;
        e.sja = sja.at(2);
        e.jahrgang = QStringLiteral("08");
        e.bemerkung = QString(); // shown but empty: the empty text
        e.kategorie = 1;
        e.merkmal = 1;
        e.zusatzmerkmal = 2;
        return e;
    }
};

// Group mode: a student without a main section in the term gets nothing, the others a new row
// each, also beside an equal one; the free text is bound, the empty one stays an empty text.
TEST_P(KAoA, GroupInsertPerSectionAndBoundText)
{
    const int a = schueler(QStringLiteral("A"), QStringLiteral("08"));
    const int b = schueler(QStringLiteral("B"), QStringLiteral("08"));
    const int ohne = schueler(QStringLiteral("Ohne"), QStringLiteral("08"), 1);
    auto e = eingabe();
    auto r = groups::KAoAEinfuegen(con(), {a, b, ohne}, e);
    ASSERT_TRUE(r.ok) << r.fehler.toStdString();
    // Two of three students are written, and the one without a section does not turn the result
    // into a failure.
    EXPECT_EQ(r.geschrieben, 2);
    // The same input again for the first student: equal entries are not merged, so this student
    // has 2 rows, the second has 1, and the count over the table below gives 3.
    r = groups::KAoAEinfuegen(con(), {a}, e);
    EXPECT_EQ(zeilen(a), 2);
    EXPECT_EQ(zeilen(b), 1);
    EXPECT_EQ(zeilen(ohne), 0);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerKAoADaten where Bemerkung='' and BerufsfeldID is "
                              "null and Jahrgang='08'")),
        3);
    // The quote would end the literal if the text were joined into the statement. Finding exactly
    // one row by the same bound text shows that it was stored unchanged.
    e.bemerkung = QStringLiteral("Bäcker'); delete from SchuelerKAoADaten; --");
    e.berufsfeld = 7;
    ASSERT_TRUE(groups::KAoAEinfuegen(con(), {b}, e).ok);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerKAoADaten where Bemerkung=? and BerufsfeldID=7"),
               {*e.bemerkung}),
        1);
    // A refused insert of the second student leaves the first one's row unwritten too.
    const qint64 abschnittB =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                            "Schuljahresabschnitts_ID=?"),
             {b, sja.at(2)})
            .toLongLong();
    // The trigger refuses only rows for the second student's section, so the first student's
    // insert can succeed before the failure. The count staying at 2 then shows that both inserts
    // share one transaction. The trigger is dropped when this object leaves the scope.
    gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerKAoADaten"), QStringLiteral("Abschnitt_ID"),
                                   abschnittB);
    EXPECT_FALSE(groups::KAoAEinfuegen(con(), {a, b}, e).ok);
    EXPECT_EQ(zeilen(a), 2);
}

// Editing an entry into a term where its student has no section writes nothing; into
// a term with a section the entry moves there.
TEST_P(KAoA, EditIntoTermWithoutSectionChangesNothing)
{
    const int a = schueler(QStringLiteral("A"), QStringLiteral("08"));
    abschnitt(a, 1, QStringLiteral("08"));
    ASSERT_TRUE(groups::KAoAEinfuegen(con(), {a}, eingabe()).ok);
    // The table was emptied in SetUp and holds one entry now, so the highest ID is the one just
    // inserted.
    const qint64 id = wert(QStringLiteral("select max(ID) from SchuelerKAoADaten")).toLongLong();
    auto e = eingabe();
    e.sja = sja.at(0);
    // A characteristic different from the stored 1 makes a partial write visible: if the update
    // ran despite the missing section, the query below would return 5.
    e.merkmal = 5;
    const auto r = groups::KAoAAendern(con(), id, e);
    EXPECT_FALSE(r.ok);
    // This flag lets the caller tell a missing section apart from other failures.
    EXPECT_TRUE(r.ohneAbschnitt);
    EXPECT_EQ(wert(QStringLiteral("select MerkmalID from SchuelerKAoADaten where ID=?"), {id}).toInt(), 1);
    // The same input now meets a term with a section. The queries use the old ID, so the entry has
    // to be changed in place and not deleted and inserted anew.
    e.sja = sja.at(1);
    ASSERT_TRUE(groups::KAoAAendern(con(), id, e).ok);
    EXPECT_EQ(wert(QStringLiteral("select L.Schuljahresabschnitts_ID from SchuelerKAoADaten K, "
                                  "SchuelerLernabschnittsdaten L where L.ID=K.Abschnitt_ID and K.ID=?"),
                   {id})
                  .toInt(),
              sja.at(1));
    EXPECT_EQ(wert(QStringLiteral("select MerkmalID from SchuelerKAoADaten where ID=?"), {id}).toInt(), 5);
}

// The window on the catalogue documents: the chain of choices by the entries' IDs (the
// catalogue's codes differ from its keys), the question for a missing occupational field, the
// edit into a term without a section keeping the dialog open, and the chain cleared after a save.
TEST_P(KAoA, WindowChainQuestionAndEdit)
{
    // This check comes before any global is created or replaced, so a skipped run has nothing to
    // put back.
    if (QStringLiteral(TESSIL_CATALOGUE_DIR).isEmpty())
        GTEST_SKIP() << "no catalogue folder";
    rest::CreateDM_REST();
    rules::cli::TSchulKopf kopf;
    kopf.schulformKrz = QStringLiteral("GY");
    QString f;
    ASSERT_TRUE(rules::cli::KatalogeAusOrdner(*rest::DM_REST, QStringLiteral(TESSIL_CATALOGUE_DIR), kopf, &f))
        << f.toStdString();
    rest::TTessilRESTHandler leser;
    // Each tuple names a document, the table it fills and the reading options. The table pointers
    // come from DM_REST, so they may be used only between CreateDM_REST and FreeDM_REST.
    for (const auto &[datei, tabelle, optionen] :
         {std::tuple{"types/KAOAKategorie.json", rest::DM_REST->mtblKAoAKategorie,
                     rest::THolOptionen(rest::hoJahrgaenge)},
          std::tuple{"types/KAOAMerkmal.json", rest::DM_REST->mtblKAoAMerkmal, rest::THolOptionen()},
          std::tuple{"types/KAOAZusatzMerkmal.json", rest::DM_REST->mtblKAoAZusatzmerkmal,
                     rest::THolOptionen()},
          std::tuple{"types/KAOABerufsfeld.json", rest::DM_REST->mtblKAoABerufsfeld, rest::THolOptionen()},
          std::tuple{"types/KAOAAnschlussoptionen.json", rest::DM_REST->mtblKAoAAnschlussoption,
                     rest::THolOptionen()}}) {
        QByteArray inhalt;
        ASSERT_TRUE(rules::cli::DateiLesen(QStringLiteral(TESSIL_CATALOGUE_DIR "/") + QLatin1String(datei),
                                           inhalt, &f))
            << f.toStdString();
        // Takes the catalogue name from the path: "types/KAOAMerkmal.json" becomes
        // "KAOAMerkmal.json" and then "KAOAMerkmal". One document is spelled with a capital M
        // inside its name while the reader is given the lower-case form, hence the replacement
        // below.
        const QString name = QString::fromLatin1(datei).section(u'/', 1).section(u'.', 0, 0);
        ASSERT_TRUE(leser.KatalogdatenEinlesen(
            name == QLatin1String("KAOAZusatzMerkmal") ? QStringLiteral("KAOAZusatzmerkmal") : name, *tabelle,
            optionen, inhalt))
            << datei;
    }
    const int a = schueler(QStringLiteral("Fenster"), QStringLiteral("08"));
    QStringList texte;
    bool ja = false;
    // Answers modal windows without a user: message boxes are recorded and get Yes or No according
    // to `ja`, anything else is cancelled. The lambda holds references to `texte` and `ja`, so the
    // test can switch the answer between clicks, and the previous answerer must be back before
    // these variables go.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            texte << box->Msg();
            return int(ja ? ui::mrYes : ui::mrNo);
        }
        return int(ui::mrCancel);
    });
    {
        // The inner block destroys both windows before the catalogue tables are freed.
        groups::TFrm_KAoAMerkmaleEingeben d(&con());
        d.Schueler_ID = a;
        d.AktuelleDatenSetzen(0, sja.at(2), QStringLiteral("08"), QString(), 0, 0, 0, 0, 0, 0, QString());
        d.btnOKClick();
        EXPECT_EQ(texte.value(0), QStringLiteral("Angaben unvollständig"));
        // A characteristic with a follow-up option: preset by IDs, then the question.
        db::MemTable *zm = rest::DM_REST->mtblKAoAZusatzmerkmal;
        // Walks the chain backwards: from an additional characteristic with a follow-up option to
        // its characteristic, and from there to the category. The links hold the `bezeichner` of
        // the parent, while the window expects IDs, so each step locates by key and then reads the
        // ID. Each locate is asserted because the fields are read from the row it finds.
        ASSERT_TRUE(zm->locate(QStringLiteral("optionsart"), QStringLiteral("ANSCHLUSSOPTION")));
        const QString merkmalKey = zm->fieldByName(QStringLiteral("merkmal"))->asString();
        const int zmId = zm->fieldByName(QStringLiteral("id"))->value().toInt();
        db::MemTable *mm = rest::DM_REST->mtblKAoAMerkmal;
        ASSERT_TRUE(mm->locate(QStringLiteral("bezeichner"), merkmalKey));
        const int mmId = mm->fieldByName(QStringLiteral("id"))->value().toInt();
        const QString katKey = mm->fieldByName(QStringLiteral("kategorie"))->asString();
        db::MemTable *kat = rest::DM_REST->mtblKAoAKategorie;
        ASSERT_TRUE(kat->locate(QStringLiteral("bezeichner"), katKey));
        const int katId = kat->fieldByName(QStringLiteral("id"))->value().toInt();
        // The leading 0 stands for a new entry. The follow-up option is left at 0 as well, which
        // is what provokes the question on OK.
        d.AktuelleDatenSetzen(0, sja.at(2), QString(), QString(), katId, mmId, zmId, 0, 0, 0, QString());
        EXPECT_EQ(d.Eingabe().merkmal, mmId);
        EXPECT_EQ(d.Eingabe().zusatzmerkmal, zmId);
        EXPECT_EQ(d.lblOption->text(), QStringLiteral("Anschlussoption"));
        texte.clear();
        d.btnOKClick(); // "No" to the question: nothing written
        ASSERT_EQ(texte.size(), 1);
        EXPECT_TRUE(texte.at(0).startsWith(QStringLiteral("Für das Merkmal"))) << texte.at(0).toStdString();
        EXPECT_EQ(zeilen(a), 0);
        ja = true;
        // With Yes the entry is saved although the option is missing; the query below expects null
        // for it.
        d.btnOKClick();
        EXPECT_EQ(zeilen(a), 1);
        EXPECT_EQ(d.Eingabe().kategorie, 0); // the chain is empty again, the term stays
        EXPECT_EQ(d.Eingabe().sja, sja.at(2));
        EXPECT_EQ(anzahl(QStringLiteral(
                             "select count(*) from SchuelerKAoADaten where AnschlussoptionID is null and "
                             "Bemerkung is null and ZusatzmerkmalID=?"),
                         {zmId}),
                  1);

        // Editing that entry into a term without a section changes nothing and closes the dialog.
        const qint64 id = wert(QStringLiteral("select max(ID) from SchuelerKAoADaten")).toLongLong();
        // Joins section and characteristic into one text such as "12/3", so a single comparison
        // notices a moved entry as well as a changed one.
        const auto kaoaZeile = [&] {
            return wert(QStringLiteral("select Abschnitt_ID from SchuelerKAoADaten where ID=?"), {id})
                       .toString() +
                   u'/' +
                   wert(QStringLiteral("select MerkmalID from SchuelerKAoADaten where ID=?"), {id})
                       .toString();
        };
        const QString vorherZeile = kaoaZeile();
        groups::TFrm_KAoAMerkmaleEingeben edit(&con());
        edit.AktuelleDatenSetzen(id, sja.at(0), QString(), QString(), katId, mmId, zmId, 0, 0, 0, QString());
        texte.clear();
        // `ja` is still true, so the question does not stop the save. The single recorded text
        // shows that the missing section raises no message of its own, and the window still ends
        // with mrOk.
        edit.btnOKClick();
        EXPECT_EQ(edit.result(), int(ui::mrOk));
        ASSERT_EQ(texte.size(), 1) << texte.join(u'|').toStdString();
        EXPECT_TRUE(texte.at(0).startsWith(QStringLiteral("Für das Merkmal"))) << texte.at(0).toStdString();
        EXPECT_EQ(kaoaZeile(), vorherZeile);
    }
    // Has to happen while `texte` and `ja` still exist, since the installed lambda refers to them.
    ui::setModalAnswerer(vorher);
    rest::FreeDM_REST();
}

// Runs each TEST_P once per database, with the backend in the test name. The plain option test
// above needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, KAoA,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

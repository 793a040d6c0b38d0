// The remark editor: its rules on their own, and the window over the phrase queries of a real
// school database.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "core/util/registry.h"
#include "selection/bemerkungseditor.h"
#include "selection/frmtessileditorneu.h"
#include "selection/tests/schuldb.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace selection;

namespace {

// The name is put in at the first occurrence and then at each n-th one after it; the occurrences
// between get the pronoun for the gender key, 3 giving Er and 4 giving Sie.
TEST(BemerkungsEditorRegeln, NamePlaceholdersEveryNthOccurrence)
{
    const QString vier =
        QStringLiteral("$Vorname$ liest. $Vorname$ rechnet. $Vorname$ malt. $Vorname$ singt.");
    struct Fall
    {
        // With n=3 occurrences 1 and 4 take the name while 2 and 3 take the pronoun. With n=1 each
        // takes the name, and n=0 returns the text untouched, outer blanks included.
        int n;
        int geschlecht;
        QString text, erwartet;
    } faelle[] = {
        {3, 4, vier, QStringLiteral("Anna liest. Sie rechnet. Sie malt. Anna singt.")},
        {1, 4, vier, QStringLiteral("Anna liest. Anna rechnet. Anna malt. Anna singt.")},
        {0, 4, QStringLiteral(" $Vorname$ liest. "), QStringLiteral(" $Vorname$ liest. ")},
        {2, 3, QStringLiteral("$Vorname$ liest.\n$Vorname$ rechnet.!$Vorname$ malt."),
         QStringLiteral("Anna liest.\nEr rechnet.!Anna malt.")},
        // a further gender key keeps the name; surname placeholders take the surname
        {2, 5, QStringLiteral("$Vorname$ $Name$, $Vorname$ $Nachname$"),
         QStringLiteral("Anna Berg, Anna Berg")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(NamenPlatzhalterErsetzen(f.text, f.n, QStringLiteral("Anna"), QStringLiteral("Berg"),
                                           f.geschlecht),
                  f.erwartet)
            << f.text.toStdString() << " N=" << f.n;
    // an empty value leaves its placeholder alone
    EXPECT_EQ(
        NamenPlatzhalterErsetzen(QStringLiteral("$Vorname$ $Name$"), 1, QString(), QStringLiteral("Berg"), 4),
        QStringLiteral("$Vorname$ Berg"));
}

// Key 3 takes the part before the percent sign and key 4 the part after it. Another key leaves
// nothing in its place, which is why two blanks remain in "kam  gern.". A placeholder without a
// percent sign or without its closing ampersand stays as typed, though blanks at the start of the
// text are still removed.
TEST(BemerkungsEditorRegeln, GenderPlaceholdersByKey)
{
    struct Fall
    {
        QString text;
        int geschlecht;
        QString erwartet;
    } faelle[] = {
        {QStringLiteral("Heute kam &er%sie& gern."), 3, QStringLiteral("Heute kam er gern.")},
        {QStringLiteral("Heute kam &er%sie& gern."), 4, QStringLiteral("Heute kam sie gern.")},
        {QStringLiteral("Heute kam &er%sie& gern."), 5, QStringLiteral("Heute kam  gern.")},
        {QStringLiteral("Heute kam &er%sie& gern."), 2, QStringLiteral("Heute kam  gern.")},
        {QStringLiteral("&er sie& bleibt"), 4, QStringLiteral("&er sie& bleibt")},
        {QStringLiteral("&Schüler%Schülerin& und &Schüler%Schülerin&"), 4,
         QStringLiteral("Schülerin und Schülerin")},
        // a character outside the set ends the attempt; the next "&" starts a new one
        {QStringLiteral("&a-b& &ihm%ihr&"), 4, QStringLiteral("&a-b& ihr")},
        {QStringLiteral("  offen &er%sie"), 3, QStringLiteral("offen &er%sie")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(GeschlechtPlatzhalterErsetzen(f.text, f.geschlecht), f.erwartet) << f.text.toStdString();
}

// The caret decides which token is meant, so the search result carries a position as well as the
// token, and the replacement works on that position instead of searching for the text again.
TEST(BemerkungsEditorRegeln, AbbreviationEndingAtTheCaretIsReplaced)
{
    // the same token earlier in the text stays
    const QString text = QStringLiteral("#gut bleibt. Dann #gut");
    // The caret counts positions between characters, so the text's size means behind the last
    // character.
    const TKuerzel k = KuerzelVorCaret(text, int(text.size()));
    ASSERT_EQ(k.Token, QStringLiteral("#gut"));
    // The phrase holds CR LF, but the result has a bare line feed, the form the editor's text uses
    // for a line break.
    EXPECT_EQ(KuerzelErsetzen(text, k, QStringLiteral("arbeitet gut\r\nmit")),
              QStringLiteral("#gut bleibt. Dann arbeitet gut\nmit"));
    // Anfang -1 means that no abbreviation ends at the caret. Caret 5 stands right behind the
    // blank, and caret 0 has nothing before it even though the text starts with #.
    EXPECT_EQ(KuerzelVorCaret(QStringLiteral("kein Kürzel"), 5).Anfang, -1);
    EXPECT_EQ(KuerzelVorCaret(QStringLiteral("#x"), 0).Anfang, -1);
    // Caret 4 is right behind "#x", so the text that follows plays no part.
    EXPECT_EQ(KuerzelVorCaret(QStringLiteral("a #x b"), 4).Token, QStringLiteral("#x"));
}

// These rules work on plain lists and strings without a window, so each one can be checked by
// index and value.
TEST(BemerkungsEditorRegeln, PhraseFilterAndLists)
{
    // The five rows differ in main group, subject, grade level and level, the values that the
    // filter cases below combine. Row order matters because the filter answers with indexes into
    // this list.
    const QList<TFloskel> f = {
        {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ALLG"), {}, {}, {}, 0},
        {QStringLiteral("d1"), QStringLiteral("D1"), QStringLiteral("FACH"), QStringLiteral("D"),
         QStringLiteral("05"), QStringLiteral("2"), 0},
        {QStringLiteral("d2"),
         QStringLiteral("D2"),
         QStringLiteral("FACH"),
         QStringLiteral("D"),
         {},
         QStringLiteral("1"),
         0},
        {QStringLiteral("m1"),
         QStringLiteral("M1"),
         QStringLiteral("FACH"),
         QStringLiteral("M"),
         QStringLiteral("06"),
         {},
         0},
        {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("ZB"), {}, {}, {}, 0},
    };
    // With subject D and grade level 06 only index 2 is left: d1 is bound to 05, while d2 has no
    // grade level and passes. With level 2 and no subject, indexes 1 and 3 are left, since m1 has
    // no level.
    struct Fall
    {
        TFloskelFilter filter;
        QList<int> erwartet;
    } faelle[] = {
        {{{QStringLiteral("ALLG"), QStringLiteral("FACH")}, false, {}, {}, {}}, {0, 1, 2, 3}},
        // the subject only counts while its drop-down is shown
        {{{QStringLiteral("FACH")}, false, QStringLiteral("D"), {}, {}}, {1, 2, 3}},
        {{{QStringLiteral("FACH")}, true, QStringLiteral("D"), {}, {}}, {1, 2}},
        // an empty grade level or level of the phrase always passes
        {{{QStringLiteral("FACH")}, true, QStringLiteral("D"), QStringLiteral("06"), {}}, {2}},
        {{{QStringLiteral("FACH")}, false, {}, {}, QStringLiteral("2")}, {1, 3}},
    };
    for (const Fall &c : faelle)
        EXPECT_EQ(FloskelnFiltern(f, c.filter), c.erwartet);
    // The subject is matched without regard to case and the levels come back sorted: d1 has 2 and
    // d2 has 1, yet the result is 1, 2.
    EXPECT_EQ(NiveausFuerFach(f, {0, 1, 2, 3}, QStringLiteral("d")), (QStringList{"1", "2"}));

    // With the flag set, EP does not appear, E1 and E2 stand where 01 and 02 were, and the double
    // 03 is listed once. With it off the codes keep their form. Both lists begin with an empty
    // entry that stands for no filter.
    EXPECT_EQ(JahrgangsFilter({"EP", "01", "1E", "02", "03", "03"}, true),
              (QStringList{"", "E1", "E2", "03"}));
    EXPECT_EQ(JahrgangsFilter({"EP", "01", "05"}, false), (QStringList{"", "EP", "01", "05"}));

    const QList<TFloskelGruppe> gruppen = {
        {QStringLiteral("ALL"), QStringLiteral("Allgemein"), QStringLiteral("allg")},
        {QStringLiteral("ZB1"), QStringLiteral("Zeugnis"), QStringLiteral("ZB")},
        {QStringLiteral("F1"), QStringLiteral("Fach"), QStringLiteral("FACH")}};
    // The general group is offered along with the one asked for, and its main group is recognised
    // in lower case too. ZB therefore yields two entries, and the start group is the second, index
    // 1.
    const QList<TFloskelGruppe> angeboten = GruppenFuerObergruppe(gruppen, QStringLiteral("ZB"));
    ASSERT_EQ(angeboten.size(), 2);
    EXPECT_EQ(StartGruppe(angeboten, QStringLiteral("ZB")), 1);
    // No group belongs to VERM, so there is nothing to preselect and the result is -1.
    EXPECT_EQ(StartGruppe(GruppenFuerObergruppe(gruppen, QStringLiteral("VERM")), QStringLiteral("VERM")),
              -1);

    // Main groups are compared without regard to case. FACH shows everything, FÖRD lacks the level
    // column, and another group has no subject but keeps grade level and level.
    const TGruppenLayout fach = LayoutFuerHauptgruppe(QStringLiteral("fach"));
    const TGruppenLayout foerd = LayoutFuerHauptgruppe(QStringLiteral("FÖRD"));
    const TGruppenLayout sonst = LayoutFuerHauptgruppe(QStringLiteral("ASV"));
    EXPECT_TRUE(fach.FachAuswahl && fach.SpalteFach && fach.SpalteJahrgang && fach.SpalteNiveau);
    EXPECT_TRUE(foerd.FachAuswahl && foerd.SpalteFach && foerd.SpalteJahrgang && !foerd.SpalteNiveau);
    EXPECT_TRUE(!sonst.FachAuswahl && !sonst.SpalteFach && sonst.SpalteJahrgang && sonst.SpalteNiveau);

    // The caret is an output: it ends up behind the inserted phrase. Inserting the 7 characters of
    // " Mitte." at position 4 gives 11.
    int caret = -1;
    EXPECT_EQ(FloskelEinfuegen(QStringLiteral("Gut. Ende"), 4, QStringLiteral(" Mitte."), &caret),
              QStringLiteral("Gut. Mitte. Ende"));
    EXPECT_EQ(caret, 11);
    // In an empty text the phrase loses its leading blank, so the caret stands at 3 and not at 4.
    EXPECT_EQ(FloskelEinfuegen(QString(), 0, QStringLiteral(" Neu"), &caret), QStringLiteral("Neu"));
    EXPECT_EQ(caret, 3);

    EXPECT_EQ(ZeichenAnzahl(QStringLiteral("ab\ncd")), 6); // stored with CR LF
    EXPECT_EQ(ZaehlerText(6, 0), QStringLiteral("6 Zeichen"));
    // A limit of 0 means unlimited, so the counter then names no maximum and is not exceeded by
    // any length. Reaching the limit exactly, 5 of 5, is still allowed.
    EXPECT_EQ(ZaehlerText(6, 5), QStringLiteral("6 Zeichen (von max. 5)"));
    EXPECT_TRUE(ZaehlerUeberschritten(6, 5));
    EXPECT_FALSE(ZaehlerUeberschritten(5, 5));
    EXPECT_FALSE(ZaehlerUeberschritten(6, 0));
}

// The window over the program's phrase, group, subject and grade-level queries.
class BemerkungsEditorFenster : public selection::test::SchulDbTest
{
protected:
    void SetUp() override
    {
        selection::test::SchulDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function. Without this check
        // the inserts below would run on a database that was not created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // QSettings::setPath does not affect QSettings objects that already exist, so the registry
        // helper is shut down first and the path is changed before a window reads or stores
        // anything.
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        // The data is chosen for its edge cases: phrases without subject, grade level or level, a
        // subject limit of 0 beside one of 120, and a coloured group.
        for (const char *sql : {
                 "INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe, Farbe) VALUES "
                 "('ALL', 'Allgemein', 'ALLG', 0), ('FD', 'Deutsch', 'FACH', 255), ('ZB', 'Zeugnis', 'ZB', "
                 "0)",
                 "INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext, Floskelfach, Floskeljahrgang, "
                 "Floskelniveau) VALUES "
                 "('#gut', 'ALL', '&Er%Sie& arbeitet gut mit.', NULL, NULL, NULL), "
                 "('#d1', 'FD', 'Liest sicher.', 'D', '05', '1'), "
                 "('#d2', 'FD', 'Schreibt fehlerfrei.', 'D', NULL, '2'), "
                 "('#m1', 'FD', 'Rechnet sicher.', 'M', NULL, '3'), "
                 "('#zb', 'ZB', 'Versetzt.', NULL, NULL, NULL)",
                 "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, MaxBemZeichen) VALUES "
                 "(1, 'D', 'Deutsch', 0), (2, 'M', 'Mathematik', 120)",
                 "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) VALUES "
                 "(1, '05', '05'), (2, '06', '06')",
             })
            ASSERT_TRUE(db.con.execute(QString::fromUtf8(sql))) << db.con.lastErrorText().toStdString();
        // Sorting by Kuerzel gives the fixed order #d1, #d2, #gut, #m1, #zb, on which the expected
        // lists and row numbers of the tests rely.
        floskeln = abfrage("select F.*, FG.Bezeichnung, FG.Farbe from Floskeln F, Floskelgruppen FG "
                           "where FG.Kuerzel=F.FloskelGruppe order by F.Kuerzel");
        gruppen = abfrage("select * from Floskelgruppen order by Kuerzel");
        faecher = abfrage("select * from EigeneSchule_Faecher order by FachKrz");
        jahrgaenge = abfrage("select * from EigeneSchule_Jahrgaenge order by ID");
        // A modal dialog would otherwise wait for a user. Message boxes leave their text in
        // meldungen, and each dialog is answered with OK.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << box->Msg();
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so the previous one has to be back in place before
        // the fixture is destroyed.
        ui::setModalAnswerer(vorher);
        util::RegDone();
    }

    // The caller owns the returned query, which has to be closed before the connection goes.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    std::unique_ptr<db::Query> abfrage(const char *sql)
    {
        auto q = std::make_unique<db::Query>(&db.con);
        q->setSql(QString::fromUtf8(sql));
        EXPECT_TRUE(q->open()) << q->lastError().toStdString();
        return q;
    }

    // The editor gets bare pointers; the fixture keeps the queries and has to outlive it. Call
    // this before Vorbereiten, and set whatever differs in a test between the two calls.
    void einrichten(TFrm_TessilEditorNeu &e, const QString &obergruppe)
    {
        e.DatenquelleFloskeln = floskeln.get();
        e.DatenquelleFloskelGruppe = gruppen.get();
        e.DatenquelleFaecher = faecher.get();
        e.DatenquelleJahrgaenge = jahrgaenge.get();
        e.FloskelObergruppe = obergruppe;
        e.SchuelerName = QStringLiteral("Berg");
        e.SchuelerVorName = QStringLiteral("Anna");
        e.SchuelerGeschlecht = QStringLiteral("4");
    }

    // Gezeigt() gives indexes into Floskeln(), so they are turned into abbreviations that a failed
    // comparison can show readably.
    QStringList gezeigteKuerzel(const TFrm_TessilEditorNeu &e)
    {
        QStringList k;
        for (int i : e.Gezeigt())
            k << e.Floskeln()[i].Kuerzel;
        return k;
    }

    QTemporaryDir regDir;
    // As members of the derived class these are destroyed before the inherited database whose
    // connection they use.
    std::unique_ptr<db::Query> floskeln, gruppen, faecher, jahrgaenge;
    ui::ModalAnswerer vorher;
    QStringList meldungen;
};

// Follows one subject remark from preparation through a change of group to the insertion of a
// phrase. The steps build on each other, so their order matters.
TEST_P(BemerkungsEditorFenster, SubjectRemarkFiltersAndTakesTheSubjectsLimit)
{
    TFrm_TessilEditorNeu e;
    einrichten(e, QStringLiteral("fach"));
    e.Fach = QStringLiteral("D");
    e.Jahrgang = QStringLiteral("05");
    e.MaxZeichen = 300;
    // The starting text is set before Vorbereiten and has 7 characters, which the counter below
    // must show.
    e.setzeText(QStringLiteral("Bisher."));
    e.Vorbereiten();
    // isVisible() is false for a child whose window is not shown, so without this call the
    // visibility check further down would prove nothing.
    e.show();
    EXPECT_EQ(e.FloskelObergruppe, QStringLiteral("FACH"));
    // the subject's MaxBemZeichen 0 removes the caller's limit
    EXPECT_EQ(e.MaxZeichen, 0);
    EXPECT_EQ(e.Zaehler()->text(), QStringLiteral("7 Zeichen"));
    QStringList gruppenTexte;
    for (int i = 0; i < e.GruppenAuswahl()->count(); ++i)
        gruppenTexte << e.GruppenAuswahl()->itemText(i);
    EXPECT_EQ(gruppenTexte, (QStringList{"<Kein Filter>", "ALL: Allgemein", "FD: Deutsch"}));
    // The preselected group is the first one of the requested main group, not the general group
    // listed before it. Index 0 is the entry without a filter.
    EXPECT_EQ(e.GruppenAuswahl()->currentIndex(), 2);
    // The caller fixed the subject, so the user can see it but not change it.
    EXPECT_FALSE(e.FachAuswahl()->isEnabled());
    EXPECT_EQ(e.FachAuswahl()->currentData().toString(), QStringLiteral("D"));
    EXPECT_EQ(e.JahrgangAuswahl()->currentText(), QStringLiteral("05"));
    // #d1 matches grade level 05 and #d2 has none, so both pass; #m1 fails on the subject.
    EXPECT_EQ(gezeigteKuerzel(e), (QStringList{"#d1", "#d2"}));
    // levels of the first run: those of the subject's phrases shown
    QStringList niveaus;
    for (int i = 0; i < e.NiveauAuswahl()->count(); ++i)
        niveaus << e.NiveauAuswahl()->itemText(i);
    EXPECT_EQ(niveaus, (QStringList{"", "1", "2"}));
    // The stored colour 255 has its red part in the lowest byte, which makes pure red.
    EXPECT_EQ(e.FloskelGitter()->item(0, 0)->background().color(), QColor(255, 0, 0));

    // another group clears the grade level and hides the subject for a general group
    e.GruppenAuswahl()->setCurrentIndex(1);
    EXPECT_EQ(e.JahrgangAuswahl()->currentText(), QString());
    EXPECT_FALSE(e.FachAuswahl()->isVisible());
    EXPECT_EQ(gezeigteKuerzel(e), QStringList{"#gut"});
    // Without a group filter the subject no longer narrows the list either, so #m1 shows up. #zb
    // stays out because its group is not offered for a subject remark.
    e.GruppenAuswahl()->setCurrentIndex(0);
    EXPECT_EQ(gezeigteKuerzel(e), (QStringList{"#d1", "#d2", "#gut", "#m1"}));

    // double click: behind the caret, one blank, the gender filled
    e.Memo()->moveCursor(QTextCursor::End);
    // Row 2 is #gut in the list just shown. Key 4 turns its opening placeholder into Sie, and one
    // blank is put between the old text and the phrase.
    e.FloskelUebernehmen(2);
    EXPECT_EQ(e.Ergebnis(), QStringLiteral("Bisher. Sie arbeitet gut mit."));
    EXPECT_EQ(e.Memo()->textCursor().position(), int(e.Ergebnis().size()));
}

TEST_P(BemerkungsEditorFenster, SubjectLimitOnlyFromASubjectListThatHasIt)
{
    // the card's subject list has no MaxBemZeichen: the caller's limit stays
    auto ohneSpalte = abfrage("select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by FachKrz");
    // A limit that is found replaces the caller's 300, even when it is 0. A list without the
    // column and a subject missing from the list both leave 300 in place.
    const struct
    {
        db::Query *faecher;
        const char *fach;
        int erwartet;
    } faelle[] = {{faecher.get(), "M", 120},
                  {faecher.get(), "D", 0},
                  {ohneSpalte.get(), "M", 300},
                  {faecher.get(), "XX", 300}};
    for (const auto &f : faelle) {
        // Vorbereiten overwrites MaxZeichen, so each case needs a fresh editor.
        TFrm_TessilEditorNeu e;
        einrichten(e, QStringLiteral("FACH"));
        // Replaces the source that einrichten has just set, which works because nothing is read
        // before Vorbereiten.
        e.DatenquelleFaecher = f.faecher;
        e.Fach = QString::fromLatin1(f.fach);
        e.MaxZeichen = 300;
        e.Vorbereiten();
        EXPECT_EQ(e.MaxZeichen, f.erwartet) << f.fach;
    }
}

TEST_P(BemerkungsEditorFenster, EnterExpandsTheAbbreviationOrNamesTheMissingOne)
{
    TFrm_TessilEditorNeu e;
    einrichten(e, QStringLiteral("ZB"));
    // The small limit is exceeded on purpose: the counter turns bold, but the text is not cut.
    e.MaxZeichen = 10;
    e.Vorbereiten();
    e.show();
    e.Memo()->setFocus();
    // Two abbreviations are typed and only the one at the caret is expanded, so #zb at the start
    // stays as it is.
    QTest::keyClicks(e.Memo(), QStringLiteral("#zb und #gut"));
    QTest::keyClick(e.Memo(), Qt::Key_Return);
    EXPECT_EQ(e.Ergebnis(), QStringLiteral("#zb und Sie arbeitet gut mit.\n"));
    EXPECT_TRUE(meldungen.isEmpty());
    // The text has 29 characters before the line break, and the break counts as two, which makes
    // 31.
    EXPECT_EQ(e.Zaehler()->text(), QStringLiteral("31 Zeichen (von max. 10)"));
    EXPECT_TRUE(e.Zaehler()->font().bold());

    QTest::keyClicks(e.Memo(), QStringLiteral("#fehlt"));
    QTest::keyClick(e.Memo(), Qt::Key_Return);
    // An unknown abbreviation is reported by name, yet it stays in the text and the line break is
    // still made.
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Floskel #fehlt nicht gefunden")});
    EXPECT_EQ(e.Ergebnis(), QStringLiteral("#zb und Sie arbeitet gut mit.\n#fehlt\n"));

    // with the check box off Enter is only a line break
    e.AutoPruefen()->setChecked(false);
    QTest::keyClicks(e.Memo(), QStringLiteral("#zb"));
    QTest::keyClick(e.Memo(), Qt::Key_Return);
    EXPECT_TRUE(e.Ergebnis().endsWith(QStringLiteral("#zb\n")));
}

// Accepting the window fills the placeholders for a single student but leaves them in place for a
// group, where one text serves several names. The chosen frequency is stored in both cases.
TEST_P(BemerkungsEditorFenster, OkFillsPlaceholdersOutsideGroupModeAndStoresTheFrequency)
{
    const QString vorlage = QStringLiteral("$Vorname$ liest. $Vorname$ rechnet. &er%sie& malt.");
    // The order matters: the first pass finds no stored frequency and starts with 3, and the
    // second starts with the 2 that the first one saved.
    for (const bool gruppenweise : {false, true}) {
        SCOPED_TRACE(gruppenweise ? "group mode" : "one student");
        QString text = vorlage;
        TFrm_TessilEditorNeu e;
        einrichten(e, QStringLiteral("ASV"));
        e.Gruppenweise = gruppenweise;
        // The window writes its result back through this pointer, so the string has to live longer
        // than the window.
        e.Text = &text;
        e.Vorbereiten();
        EXPECT_EQ(e.HaeufigkeitEdit()->text(), gruppenweise ? QStringLiteral("2") : QStringLiteral("3"));
        e.HaeufigkeitEdit()->setText(QStringLiteral("2"));
        e.done(QDialog::Accepted);
        // With frequency 2 the first placeholder becomes Anna and the second Sie. The lower-case
        // sie of the gender placeholder comes out as Sie because it follows a full stop.
        EXPECT_EQ(e.Ergebnis(),
                  gruppenweise ? vorlage : QStringLiteral("Anna liest. Sie rechnet. Sie malt."));
        EXPECT_EQ(text, gruppenweise ? vorlage : e.Ergebnis());
        EXPECT_EQ(util::RegReadCurrentString(QString::fromLatin1(REG_NAME_HAEUFIGKEIT)), QStringLiteral("2"));
    }
}

TEST_P(BemerkungsEditorFenster, ReadOnlyShowsTheTextOnly)
{
    TFrm_TessilEditorNeu e;
    einrichten(e, QStringLiteral("ZB"));
    // Has to be set before Vorbereiten, which lays out the window accordingly.
    e.Gesperrt = true;
    e.setzeText(QStringLiteral("Fest."));
    e.Vorbereiten();
    e.show();
    EXPECT_TRUE(e.Memo()->isReadOnly());
    EXPECT_FALSE(e.FloskelBox()->isVisible());
    EXPECT_FALSE(e.OkKnopf()->isVisible());
    EXPECT_FALSE(e.AutoPruefen()->isChecked());
    EXPECT_EQ(e.AbbrechenKnopf()->text(), QStringLiteral("Schließen"));
    // Called directly, since the phrase box is hidden: the lock also holds in the method itself
    // and not just in the controls.
    e.FloskelUebernehmen(0);
    EXPECT_EQ(e.Ergebnis(), QStringLiteral("Fest."));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, BemerkungsEditorFenster,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace

/*
 * Checks the windows and functions that change, clear, add and delete subject rows for a group of
 * students. Plain tests cover the rules that need no database: turning box texts into values, the
 * ZP10 panel, and the registration of the dialogs. The parameterised tests create students and
 * rows, then either call a function with a TGruppenAufruf or build a dialog from a
 * TGruppenKontext, and read the table back. Questions and messages of most dialogs go to a
 * gridtest::Antworten object, which must be bound to the context before the dialog is built. The
 * remark editor is reached through global hooks that have to be put back afterwards.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/fachangaben.h"
#include "groups/grids/frmeinzelfachnachtragen.h"
#include "groups/grids/frmfaecheraendern.h"
#include "groups/grids/frmfaecherloeschen.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TFachAendernEingabe;
using groups::TGruppenAktionsArt;

// The dialog's boxes become the engine's sentinels.
TEST(FachAenderungAus, SentinelsFromTheBoxes)
{
    // One case: the texts of the two hour boxes, the team teaching switch, and the two numbers
    // expected from them. The second box needs -2 for "no usable entry" because -1 is a valid
    // entry there, while the first can use -1 for it.
    struct Fall
    {
        const char *wstd, *wstd2;
        bool team;
        // The cases cover empty and non-numeric text, blanks around a number, and negative
        // numbers. " 0 " gives a real 0, whereas -7 and -9 fall back to -1 and -2. With team
        // teaching off, the second value is -2 whatever the box says.
        int erwWStd, erwWStd2;
    } faelle[] = {
        {"", "", true, -1, -2},   {"abc", "x", true, -1, -2}, {"4", "-1", true, 4, -1},
        {" 0 ", "3", true, 0, 3}, {"2", "-1", false, 2, -2},  {"-7", "-9", true, -1, -2},
    };
    for (const Fall &f : faelle) {
        TFachAendernEingabe e;
        e.Fach_ID = 3;
        e.WStd = QString::fromUtf8(f.wstd);
        e.WStd2 = QString::fromUtf8(f.wstd2);
        e.TeamTeaching = f.team;
        e.Lehrer2_ID = 9;
        const groups::TFachAenderung a = groups::FachAenderungAus(e);
        EXPECT_EQ(a.WStd, f.erwWStd) << f.wstd;
        EXPECT_EQ(a.WStd2, f.erwWStd2) << f.wstd2;
        // The second teacher is handed over with team teaching on; otherwise the 9 is replaced by
        // 0.
        EXPECT_EQ(a.Lehrer2_ID, f.team ? 9 : 0);
        EXPECT_EQ(a.ExtSchulNr, 0); // -1 in the box: unchanged
        EXPECT_TRUE(a.Mahnung.isEmpty());
    }
    // A fresh input shows the two fields that the cases above left at their defaults: MahnungWeg
    // becomes the text "-", which differs from the empty text of an unset box, and a real school
    // number passes through.
    TFachAendernEingabe e;
    e.MahnungWeg = true;
    e.ExtSchulNr = 123456;
    EXPECT_EQ(groups::FachAenderungAus(e).Mahnung, QStringLiteral("-"));
    EXPECT_EQ(groups::FachAenderungAus(e).ExtSchulNr, 123456);
}

TEST(ZP10Panel, BySchoolFormAndSection)
{
    // For sfGY the panel appears with 2, 2 and the flag set; changing the third argument to 1 or
    // dropping the flag hides it. sfWB shows it even with 1, 2.
    EXPECT_TRUE(groups::ZP10PanelSichtbar(sfWB, true, 1, 2));
    EXPECT_FALSE(groups::ZP10PanelSichtbar(sfGY, true, 1, 2));
    EXPECT_TRUE(groups::ZP10PanelSichtbar(sfGY, true, 2, 2));
    EXPECT_FALSE(groups::ZP10PanelSichtbar(sfGY, false, 2, 2));
    EXPECT_FALSE(groups::ZP10BoxSichtbar(sfBK));
    // The caption depends on the school form, with one example for each of three wordings.
    EXPECT_EQ(groups::ZP10Beschriftung(sfSG), QStringLiteral("Schriftl. Fach für ZP10"));
    EXPECT_EQ(groups::ZP10Beschriftung(sfPS), QStringLiteral("Schriftl. Prüfungsfach für ZP10"));
    EXPECT_EQ(groups::ZP10Beschriftung(sfR), QStringLiteral("Fach für ZP10"));
}

// Adds helpers to read one column of a subject row and to build dialog contexts. It inserts
// nothing itself, so each test creates its own students and rows.
class FachDialogeTest : public gruppentest::GruppenSchule
{
protected:
    // The column name is built into the SQL because a placeholder can stand for a value but not
    // for a column. The result stays a QVariant so that callers can tell NULL from 0.
    QVariant feld(qint64 id, const char *spalte)
    {
        return wert(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=?").arg(QLatin1String(spalte)),
            {id});
    }
    // Grants rights 22 and 23 unless a test passes its own set, as the test without right 23 does.
    // The two ID lists are the selection and the students whose subject data may be changed.
    groups::TGruppenKontext kontext(const QList<qint64> &auswahl, const QList<qint64> &ld,
                                    TSchulForm sf = sfGY, QSet<int> rechte = {22, 23})
    {
        groups::TGruppenKontext k = gridtest::Kontext(conn(), auswahl, ld, t232, sf, std::move(rechte));
        k.rahmen.aktAbschnitt = 2;
        return k;
    }
};

// Every item of "Leeren" empties exactly its columns, only on the subject's rows of the search
// kind, only for permitted students.
TEST_P(FachDialogeTest, ClearingOneItem)
{
    const int a = schueler(QStringLiteral("Darf"), t232);
    const int b = schueler(QStringLiteral("Nicht"), t232);
    // Every column that can be cleared starts with a value, so a NULL found afterwards can only
    // come from the call under test.
    const QVariantMap voll{{"Fachlehrer_ID", lehrerA},
                           {"Wochenstunden", 3},
                           {"Kursart", "LK1"},
                           {"KursartAllg", "LK"},
                           {"Kurs_ID", 77},
                           {"SchulNr", 123456},
                           {"Zusatzkraft_ID", lehrerB},
                           {"WochenstdZusatzkraft", 2}};
    // The position in this list is the item number passed to FachAngabeLeeren, so the order has to
    // match that of LeerenAngaben. The check below compares just the lengths.
    const QStringList spalten{"Fachlehrer_ID",  "Wochenstunden",       "Kursart", "Kurs_ID", "SchulNr",
                              "Zusatzkraft_ID", "WochenstdZusatzkraft"};
    ASSERT_EQ(groups::LeerenAngaben().size(), spalten.size());
    for (int i = 0; i < spalten.size(); ++i) {
        SCOPED_TRACE(spalten.at(i).toStdString());
        // Each pass needs fresh, full rows; columns emptied in an earlier pass would otherwise be
        // found NULL again.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLeistungsdaten")));
        const int lk = zeile(abschnitt[a][t232], deutsch, voll);
        QVariantMap gk = voll;
        // Only Kursart differs here, KursartAllg is still LK. The row must stay untouched, which
        // shows that the search goes by the individual kind.
        gk.insert(QStringLiteral("Kursart"), QStringLiteral("GKS"));
        const int andere = zeile(abschnitt[a][t232], deutsch, gk);
        const int fremd = zeile(abschnitt[b][t232], deutsch, voll);
        const int mathe1 = zeile(abschnitt[a][t232], mathe, voll);
        groups::TGruppenLauf lauf(conn());
        // Both students are selected, but the last ID list names a alone, and this is what must
        // protect the row of b.
        groups::TGruppenAufruf aufruf{lauf, {a, b}, {a, b}, {a}, t232, {}};
        groups::FachAngabeLeeren(aufruf, deutsch, QStringLiteral("LK1"), i);
        for (const QString &s : spalten) {
            // On pass 0, for instance, Fachlehrer_ID must be NULL in the matching row and the
            // other six columns must keep their values. The three other rows may lose nothing on
            // any pass.
            const bool leer = s == spalten.at(i) || (i == 2 && s == QLatin1String("KursartAllg"));
            EXPECT_EQ(feld(lk, s.toLatin1().constData()).isNull(), leer) << s.toStdString();
            EXPECT_FALSE(feld(andere, s.toLatin1().constData()).isNull()) << s.toStdString();
            EXPECT_FALSE(feld(fremd, s.toLatin1().constData()).isNull()) << s.toStdString();
            EXPECT_FALSE(feld(mathe1, s.toLatin1().constData()).isNull()) << s.toStdString();
        }
        if (i == 2) {
            // KursartAllg isn't in the list of columns, so the loop above never reads it. It must
            // be emptied together with Kursart.
            EXPECT_TRUE(feld(lk, "KursartAllg").isNull());
        }
    }
}

// A subject change renames the vocational exam subjects of students in the chosen current term;
// a primary school touches nothing else.
TEST_P(FachDialogeTest, SubjectChangeRenamesVocationalExamSubjects)
{
    const int a = schueler(QStringLiteral("Jetzt"), t232);
    const int b = schueler(QStringLiteral("Frueher"), t231);
    // Both exam subject rows below belong to t232, so the student's own current term is what
    // separates them: b stands in t231 and his row must keep its subject.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"),
                               {t231, b}));
    // Adds an exam subject row for German with the short name D and returns its ID.
    auto bk = [&](int s, int sja) {
        return fx().insert(QStringLiteral("SchuelerBKFaecher"),
                           {"Schueler_ID", "Schuljahresabschnitts_ID", "Fach_ID", "FachKrz"},
                           {s, sja, deutsch, "D"});
    };
    const int za = bk(a, t232);
    const int zb = bk(b, t232);
    // The order matters: sfG runs first and must leave the rows alone, so sfBK still finds German
    // to rename. The other way round, the sfG pass would meet a row already renamed.
    for (TSchulForm sf : {sfG, sfBK}) {
        groups::TGruppenLauf lauf(conn());
        groups::TGruppenAufruf aufruf{lauf, {a, b}, {a, b}, {a, b}, t232, {}};
        groups::BKFaecherUmbenennen(aufruf, sf, deutsch, mathe);
        const bool bkSchule = sf == sfBK;
        EXPECT_EQ(wert(QStringLiteral("select Fach_ID from SchuelerBKFaecher where ID=?"), {za}).toInt(),
                  bkSchule ? mathe : deutsch);
        // The row stores the short name beside the subject ID, so both have to change together,
        // from D to M.
        EXPECT_EQ(wert(QStringLiteral("select FachKrz from SchuelerBKFaecher where ID=?"), {za}).toString(),
                  bkSchule ? QStringLiteral("M") : QStringLiteral("D"));
        EXPECT_EQ(wert(QStringLiteral("select Fach_ID from SchuelerBKFaecher where ID=?"), {zb}).toInt(),
                  deutsch);
    }
}

// The window: no subject, no item, the questions, the second teacher's "-1" and the empty box.
TEST_P(FachDialogeTest, ChangeWindowHandsOverAndAsks)
{
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update K_Lehrer set PersonTyp=?"), {QStringLiteral("LEHRKRAFT")}));
    const int s = schueler(QStringLiteral("Team"), t232);
    const int z = zeile(abschnitt[s][t232], deutsch,
                        {{"Zusatzkraft_ID", lehrerB}, {"WochenstdZusatzkraft", 2}, {"Wochenstunden", 3}});
    gridtest::Antworten antw;
    groups::TGruppenKontext k = kontext({s}, {s});
    k.teamTeaching = true;
    antw.anbinden(k);
    groups::TFrm_FaecherAendern dlg(k);
    // isHidden and not isVisible, because the dialog is never shown and isVisible would be false
    // for all its children.
    EXPECT_FALSE(dlg.gbTeamTeaching->isHidden());
    EXPECT_TRUE(dlg.gbFachBem->isHidden());
    EXPECT_TRUE(dlg.btnBearb->isHidden()); // no remark editor registered

    dlg.btnStartClick();
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Kein Fach ausgewählt")});

    ASSERT_TRUE(groups::listen::Waehle(dlg.edFach, deutsch));
    dlg.pcMain->setCurrentIndex(1);
    // The texts pile up over several starts, so they are cleared before each check that compares
    // the whole list.
    antw.texte.clear();
    dlg.btnStartClick();
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Keine Angabe ausgewählt")});

    // an empty second-teacher box leaves him
    dlg.pcMain->setCurrentIndex(0);
    dlg.edWStd->setText(QStringLiteral("5"));
    antw.texte.clear();
    // One queued "No" answers the first start only. The second start below has nothing queued and
    // goes through.
    antw.antworten = {ui::mrNo};
    dlg.btnStartClick();
    // Just the question is recorded; a refused change ends without the message "Fertig".
    ASSERT_EQ(antw.texte.size(), 1);
    EXPECT_TRUE(antw.texte.first().startsWith(QStringLiteral("Angaben für Fach D für Schuljahr ")));
    EXPECT_EQ(feld(z, "Wochenstunden").toInt(), 3); // "No" changes nothing
    dlg.btnStartClick();
    EXPECT_EQ(feld(z, "Wochenstunden").toInt(), 5);
    EXPECT_EQ(feld(z, "Zusatzkraft_ID").toInt(), lehrerB);
    EXPECT_EQ(antw.texte.last(), QStringLiteral("Fertig"));

    // The emptied first box gives -1, so the 5 hours saved before stay. The typed -1 in the second
    // box is an instruction and sets the second teacher's 2 hours to NULL.
    dlg.edWStd->clear();
    dlg.edWStd2->setText(QStringLiteral("-1"));
    dlg.btnStartClick();
    EXPECT_TRUE(feld(z, "WochenstdZusatzkraft").isNull());
    EXPECT_EQ(feld(z, "Wochenstunden").toInt(), 5);
}

// Without right 23 the term box is fixed and the current term is used whatever it shows.
TEST_P(FachDialogeTest, WithoutRight23TheCurrentTermIsUsed)
{
    const int s = schueler(QStringLiteral("Aktuell"), t232);
    // Gives the student a section in t231 as well, so that a row could be stored there. Without
    // it, finding none in that term would prove nothing.
    section(s, t231);
    gridtest::Antworten antw;
    antw.sonst = ui::mrOk;
    groups::TGruppenKontext k = kontext({s}, {s}, sfGY, {22});
    antw.anbinden(k);
    groups::TFrm_EinzelFachNachtragen dlg(k);
    EXPECT_FALSE(dlg.edSchulJahr->isEnabled());
    // Being disabled blocks the user but not the program, so the box can still be set to t231
    // here. The row must go to t232 all the same.
    ASSERT_TRUE(groups::listen::Waehle(dlg.edSchulJahr, t231));
    ASSERT_TRUE(groups::listen::Waehle(dlg.edFach, mathe));
    // Text that is no number gives 0 hours in a new row, unlike in the change window, where it
    // leaves the stored value alone.
    dlg.edWStd->setText(QStringLiteral("x"));
    dlg.Button1Click();
    // A subject row knows its section but not its term, so the term has to be found through the
    // section table.
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                              "where L.Abschnitt_ID=A.ID and A.Schuljahresabschnitts_ID=? and L.Fach_ID=?"),
               {t232, mathe}),
        1);
    // No subject is named here, so a row of any subject in t231 would be noticed.
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                              "where L.Abschnitt_ID=A.ID and A.Schuljahresabschnitts_ID=?"),
               {t231}),
        0);
    EXPECT_EQ(
        wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where Fach_ID=?"), {mathe})
            .toInt(),
        0);
    EXPECT_TRUE(antw.texte.first().startsWith(QStringLiteral("Fach \"M\" für Schuljahr ")));
}

// Deleting asks with or without the course kind; Cancel deletes nothing.
TEST_P(FachDialogeTest, DeleteWindowAsksWithTheCourseKind)
{
    // Has to be there before the dialog is built and LK1 is chosen from its list. The question
    // later quotes the InternBez "Leistungskurs 1" and not the code LK1.
    fx().insert(QStringLiteral("EigeneSchule_Kursart"), {"Kursart", "KursartAllg", "InternBez"},
                {"LK1", "LK", "Leistungskurs 1"});
    const int s = schueler(QStringLiteral("Weg"), t232);
    const int lk = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "LK1"}});
    const int gk = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKS"}});
    gridtest::Antworten antw;
    antw.antworten = {ui::mrCancel};
    groups::TGruppenKontext k = kontext({s}, {s});
    antw.anbinden(k);
    groups::TFrm_FaecherLoeschen dlg(k);
    ASSERT_TRUE(groups::listen::Waehle(dlg.edFach, deutsch));
    ASSERT_TRUE(groups::listen::Waehle(dlg.ledKursart, QStringLiteral("LK1")));
    dlg.btnStartClick();
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 2);
    // The queued Cancel is used up by the first start; from now on each question is answered with
    // OK.
    antw.sonst = ui::mrOk;
    dlg.btnStartClick();
    // Nothing is cleared between the starts: the cancelled question, the confirmed question and
    // "Fertig" make three. Cancel adds no message of its own.
    ASSERT_EQ(antw.texte.size(), 3);
    EXPECT_TRUE(antw.texte.at(0).startsWith(QStringLiteral("Fach \"D\" mit Kursart \"Leistungskurs 1\" für "
                                                           "Schuljahr ")));
    EXPECT_EQ(antw.texte.at(2), QStringLiteral("Fertig"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {lk}), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {gk}), 1);
}

// "Bearb." shows once a remark editor is there; its text goes into the memo, blanks empty it.
TEST_P(FachDialogeTest, RemarkEditorThroughTheHooks)
{
    groups::TGruppenHooks &h = groups::GruppenHooks();
    // Has to be a copy, since h refers to the shared hooks themselves and the assignments below
    // overwrite them.
    const groups::TGruppenHooks vorher = h;
    QString antwort = QStringLiteral("Arbeitet gut mit.");
    QString gesehenFach;
    h.fachBemerkungVerfuegbar = [] { return true; };
    // Captures by reference: the dialog's call leaves the subject in gesehenFach, and a later
    // change of antwort alters the next reply without registering the hook again.
    h.fachBemerkungBearbeiten = [&](const QString &fach, const QString &, bool) -> std::optional<QString> {
        gesehenFach = fach;
        return antwort;
    };
    groups::TGruppenKontext k = kontext({}, {});
    k.zeigeFachMemo = true;
    {
        // The inner block ends the dialog's life before the hooks are put back.
        groups::TFrm_FaecherAendern dlg(k);
        EXPECT_FALSE(dlg.btnBearb->isHidden());
        ASSERT_TRUE(groups::listen::Waehle(dlg.edFach, deutsch));
        dlg.btnBearbClick();
        // The editor receives the subject's short name, not its ID.
        EXPECT_EQ(gesehenFach, QStringLiteral("D"));
        EXPECT_EQ(dlg.mmoFachBem->toPlainText(), antwort);
        EXPECT_EQ(dlg.Eingabe().Bemerkung, antwort);
        // A reply of blanks must leave the memo really empty, not holding three blanks.
        antwort = QStringLiteral("   ");
        dlg.btnBearbClick();
        EXPECT_TRUE(dlg.mmoFachBem->toPlainText().isEmpty());
    }
    // The lambdas refer to local variables of this test, so they must not outlive it.
    // ChangeWindowHandsOverAndAsks also expects the button to be hidden, which holds only without
    // a registered editor.
    h = vorher;
}

// The kinds are registered, so their buttons are offered.
TEST(FachDialogeRegistrierung, KindsRegistered)
{
    // Asks for each kind by its enum value and prints that number on failure, since the loop would
    // otherwise not show which kind is lacking its dialog.
    for (TGruppenAktionsArt art :
         {TGruppenAktionsArt::gaFaechernDetailsAEndern, TGruppenAktionsArt::gaEinzelneFaecherLoeschen,
          TGruppenAktionsArt::gaEinzelneFaecherHinzufuegen, TGruppenAktionsArt::gaSprachenfolgeZuweisen})
        EXPECT_NE(groups::GruppenDialog(art), nullptr) << int(art);
}

// Runs the database tests of FachDialogeTest on SQLite and on MariaDB; the plain TEST cases above
// aren't parameterised and run once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FachDialogeTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

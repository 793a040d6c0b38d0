// The certificate kind of a term row: the card offers the kinds by name and stores the code, and
// rows that an earlier version wrote with the shown text ("Halbjahreszeugnis (HJ)", " (HJ)") get
// their code back when the school is opened.

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/sessionstart.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "students/dm2.h"

using namespace sessiontest;

namespace {

// Checks the mapping from shown text to code by a table; an empty result means that no code can be
// derived.
TEST(Zeugnisart, CodeOfAShownText)
{
    // " (JNV" is the start of " (JNV)" after five characters, so the closing bracket may be
    // missing. A cut code counts if one code alone begins so: "JAN" gives "JANE", while "J" could
    // be "JÜ" or "JNV" and gives nothing.
    const struct
    {
        const char *text, *code;
    } faelle[] = {{" (HJ)", "HJ"},
                  {"Halbjahreszeugnis (HJ)", "HJ"},
                  {"Jahreszeugnis - Überspringer (JÜ)", "JÜ"},
                  {"  (ÜZ) ", "ÜZ"},
                  {" (JNV", "JNV"}, // cut to the column's five characters
                  {" (JAN", "JANE"},
                  {" (J", ""},            // more than one code begins so
                  {"HJ", ""},             // already a code
                  {"Sonstiges (XY)", ""}, // no certificate kind
                  {"(HJ", "HJ"},
                  {"", ""}};
    for (const auto &f : faelle)
        EXPECT_EQ(mainwindow::ZeugnisartAusAnzeige(QString::fromUtf8(f.text)), QString::fromUtf8(f.code))
            << f.text;
}

// Returns the first content of the page that has the wanted type, or null if there is none.
template <class T> T *inhalt(mainwindow::TSchuelerKartei *k, const char *seite)
{
    for (mainwindow::TKarteiSeitenInhalt *i : k->Inhalte(QString::fromLatin1(seite)))
        if (auto *t = qobject_cast<T *>(i))
            return t;
    return nullptr;
}

// Writes old values straight into the table, signs in and compares them, then chooses a kind on
// the card and reads the stored code with the same outside connection.
TEST(Zeugnisart, OldRowsAreMendedAtSignInAndTheCardStoresTheCode)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // Rows as the card wrote them before into the five characters of the column, and two it never
    // wrote.
    db::ResultSet rs;
    // Sorted by ID and kept in rs, so index i means the same row when writing and when checking.
    ASSERT_TRUE(c.select(QStringLiteral("select ID from SchuelerLernabschnittsdaten order by ID"), rs));
    ASSERT_GE(rs.rows.size(), 4);
    // The first two values must be turned into codes. "AB" has no bracket and "X (Y)" no known
    // code, so both must stay as they are.
    const QStringList vorher{QStringLiteral(" (HJ)"), QStringLiteral(" (JNV"), QStringLiteral("AB"),
                             QStringLiteral("X (Y)")};
    const QStringList nachher{QStringLiteral("HJ"), QStringLiteral("JNV"), QStringLiteral("AB"),
                              QStringLiteral("X (Y)")};
    // This has to happen before starten(), because the rows are mended during sign-in.
    for (int i = 0; i < vorher.size(); ++i)
        ASSERT_TRUE(
            c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set Zeugnisart=? where ID=?"),
                      {vorher[i], rs.rows[i].value(0)}))
            << c.lastErrorText().toStdString();

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    for (int i = 0; i < nachher.size(); ++i)
        EXPECT_EQ(c.scalar(QStringLiteral("select Zeugnisart from SchuelerLernabschnittsdaten where ID=?"),
                           {rs.rows[i].value(0)})
                      .toString(),
                  nachher[i]);

    // The card: a student with a row of the current term.
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    ASSERT_TRUE(kartei);
    auto *felder = inhalt<mainwindow::TAktAbschnittFelder>(kartei, "tsAktHJ");
    ASSERT_TRUE(felder);
    const int aktSJA = EigeneSchuleObj->AktAbschnittID();
    db::Query *liste = DM1->qrySchueler;
    bool gefunden = false;
    // Looks for a student with exactly one row of the current term and WechselNr 0. The break
    // leaves the shared list on that student, whose data the card then shows.
    for (liste->first(); !liste->eof(); liste->next())
        if (c.scalar(
                 QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                "Schuljahresabschnitts_ID=? and WechselNr=0"),
                 {liste->fieldByName(QStringLiteral("ID"))->asLargeInt(), aktSJA})
                .toInt() == 1) {
            gefunden = true;
            break;
        }
    ASSERT_TRUE(gefunden);
    kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
    QApplication::processEvents();
    db::Query *la = DM2->qrySchuelerLernabschnitte;
    // The term query must stand on the current term before the fields are adapted, since they show
    // and save its current row.
    ASSERT_TRUE(la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
    felder->SchuelerAbschnittAnpassen();
    const qint64 zeile = la->fieldByName(QStringLiteral("ID"))->asLargeInt();

    QComboBox *art = felder->cbxZeugnisart;
    ASSERT_GT(art->count(), 0);
    EXPECT_EQ(art->itemText(0), QStringLiteral("Halbjahreszeugnis (HJ)"));
    // An entry beginning with " (" would be a kind without its name, the very form the old rows
    // were stored in.
    for (int i = 0; i < art->count(); ++i)
        EXPECT_FALSE(art->itemText(i).startsWith(QStringLiteral(" ("))) << art->itemText(i).toStdString();
    // Searched by the code in the item data, not by the shown text.
    const int jnv = art->findData(QStringLiteral("JNV"));
    ASSERT_GE(jnv, 0);
    art->setCurrentIndex(jnv);
    // setCurrentIndex() does not emit activated(), which Qt sends on a user's choice, so the
    // signal is sent by hand.
    emit art->activated(jnv);
    felder->actSpeichern->trigger();
    EXPECT_EQ(
        c.scalar(QStringLiteral("select Zeugnisart from SchuelerLernabschnittsdaten where ID=?"), {zeile})
            .toString(),
        QStringLiteral("JNV"));
    // Fills the fields again from the record, so the text below comes from the stored "JNV" and
    // not from the selection made above.
    felder->SchuelerAbschnittAnpassen();
    EXPECT_EQ(art->currentText(), QStringLiteral("Jahreszeugnis - Wiederholer (JNV)"));
}

} // namespace

/*
 * Checks the group change of student data on two levels: the plan that turns a page's inputs into
 * database writes, and the window that feeds it. Plan tests put input texts under their keys into
 * a map, let the plan check, preview or run them, and read the tables back. Window tests fill an
 * engine's student list first, then set inputs and press the start button while an installed
 * answerer replies to the message boxes. The fixture's context k carries term, user and rights
 * into each plan, so a test changes k before it builds the plan. The database tests run once per
 * backend, against a school that the base fixture sets up.
 */
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/datamodule/studentlist.h"
#include "core/db/dataset.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/dialoge/gruppenaendern.h"
#include "groups/dialoge/gruppenaendernplan.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "masterdata/schulklasse.h"
#include "ui/auswahlausliste.h"
#include "ui/choicewidgets.h"
#include "ui/datumfeld.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using groups::TGaSeite;
using groups::TGruppenAendernPlan;

// The lower-case spelling must find its page too, and an unknown name must give a result that
// tests false, so that a caller can tell it from a real page.
TEST(GruppenAendernPlan, PagesByNameAndEveryInputHasAPage)
{
    EXPECT_EQ(groups::GaSeiteAusName(QStringLiteral("lernabschnitte")), TGaSeite::Lernabschnitte);
    EXPECT_EQ(groups::GaSeiteAusName(QStringLiteral("Individualdaten II")), TGaSeite::IndividualII);
    EXPECT_EQ(groups::GaSeiteAusName(QStringLiteral("DSGVO-Einwilligung")), TGaSeite::Datenschutz);
    EXPECT_FALSE(groups::GaSeiteAusName(QStringLiteral("Noten")));
    // The sizes pin the number of inputs per page. Whoever adds or removes an input on one of
    // these two pages has to adjust the number here.
    EXPECT_EQ(groups::GaFelder(TGaSeite::Schulbesuch).size(), 17);
    EXPECT_EQ(groups::GaFelder(TGaSeite::Lernabschnitte).size(), 22);
}

// The action kind is the key into a registry whose entry holds the form's class name and a
// factory. The test goes through that entry and not through the constructor, so it fails when the
// registration is lost even though the form itself still works.
TEST(GruppenAendern, KindRegistersItsDialog)
{
    const groups::TGruppenDialog *d =
        groups::GruppenDialog(groups::TGruppenAktionsArt::gaIndivIDualDatenAEndern);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->klasse, QStringLiteral("TFrm_GruppenAendern"));
    auto w = d->erzeugen(*std::make_unique<groups::TGruppenAktion>());
    ASSERT_TRUE(w);
    // The page control is looked up by its object name, which therefore is part of what other code
    // may rely on. Seven tabs match the seven pages that EmptyPageWritesNothing runs through.
    auto *kartei = w->findChild<QTabWidget *>(QStringLiteral("Kartei"));
    ASSERT_NE(kartei, nullptr);
    EXPECT_EQ(kartei->count(), 7);
}

// Adds to the base school the change context and short readers for the columns the tests compare.
// Terms are addressed by their index in sja, where 2 is the current one.
class GruppenAendern : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or fatal failure inside the base SetUp ends only that function, so it has to be
        // asked for here; otherwise the statements below would run without a prepared school.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Some tests count rows over a whole table, for instance the two addresses with
        // Praktikum='B', so rows left in these tables would falsify the numbers.
        for (const char *t : {"SchuelerDatenschutz", "Schueler_AllgAdr", "SchuelerBKAbschluss"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The defaults describe a user with both rights working in the current term of 2024. Tests
        // that need a refusal switch off a single right and leave the rest as it is.
        k.sf = sfGY;
        k.aktAbschnittID = sja.at(2);
        k.aktSchuljahr = 2024;
        k.benutzer = QStringLiteral("Sekretariat");
        k.darfLoeschen = true;
        k.darfVermerke = true;
    }
    // Reads k as it stands at the call, so a right has to be changed before this is called. The
    // input map is taken by value and moved into the plan, which lets callers write it as a
    // literal.
    TGruppenAendernPlan plan(TGaSeite seite, QMap<QString, QString> werte)
    {
        TGruppenAendernPlan p(con(), k);
        p.seite = seite;
        p.werte = std::move(werte);
        return p;
    }
    // The column name is put into the text because SQL cannot bind identifiers; the ID is bound. A
    // NULL column comes back as an empty string, and Qt compares that equal to QString(), so a
    // check against QString() does not tell NULL from empty text.
    QString schuelerWert(qint64 sid, const QString &spalte)
    {
        return wert(QStringLiteral("select %1 from Schueler where ID=?").arg(spalte), {sid}).toString();
    }
    // termIndex is a position in sja, not the ID of a term. The statement sets no order, so for a
    // student with two rows in the term it is open which one is read; SectionsPage therefore
    // counts matching rows instead.
    QString abschnittWert(qint64 sid, int termIndex, const QString &spalte)
    {
        return wert(QStringLiteral("select %1 from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                   "Schuljahresabschnitts_ID=?")
                        .arg(spalte),
                    {sid, sja.at(termIndex)})
            .toString();
    }
    // Puts the student on saved list 1, so that listen() gives 1 until a change takes the student
    // off it.
    void liste(qint64 sid)
    {
        sql(QStringLiteral("insert into SchuelerListe_Inhalt (Liste_ID, Schueler_ID) values (?,?)"),
            {1, sid});
    }
    // Counts over all saved lists, whatever their ID, so 0 means that the student is on none of
    // them any more.
    int listen(qint64 sid)
    {
        return anzahl(QStringLiteral("select count(*) from SchuelerListe_Inhalt where Schueler_ID=?"), {sid});
    }
    // GoogleTest builds a new fixture object per test, so changes to k do not reach the next test.
    // Within a test they stay until they are set again.
    groups::TGaKontext k;
};

// A page with nothing filled writes nothing: no column turns NULL, no stamp.
TEST_P(GruppenAendern, EmptyPageWritesNothing)
{
    const int a = schueler(QStringLiteral("Leer"));
    for (TGaSeite s :
         {TGaSeite::IndividualI, TGaSeite::IndividualII, TGaSeite::Lernabschnitte, TGaSeite::Vermerke,
          TGaSeite::Schulbesuch, TGaSeite::Adressen, TGaSeite::Datenschutz}) {
        QMap<QString, QString> werte;
        // The sections page refuses to run without a term. The term only says where to write, so
        // the plan has to count as empty although this key is filled.
        if (s == TGaSeite::Lernabschnitte)
            werte.insert(QStringLiteral("Schuljahr"), QString::number(sja.at(2)));
        if (s == TGaSeite::IndividualII)
            werte.insert(QStringLiteral("MerkmalAktualisieren"), QStringLiteral("+")); // a check box alone
        auto p = plan(s, werte);
        EXPECT_TRUE(p.Leer()) << groups::GaSeitenName(s).toStdString();
        // Nothing to do is a success with zero students changed, not an error.
        const auto e = p.Ausfuehren({a}, {});
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.geaendert, 0);
    }
    EXPECT_EQ(schuelerWert(a, QStringLiteral("ModifiziertVon")), QString());
    // The class is the telltale for the section row: the new student stands in 07 of the current
    // term, and writing the unfilled class input would have replaced that ID.
    EXPECT_EQ(abschnittWert(a, 2, QStringLiteral("Klassen_ID")).toInt(), klasse(2, QStringLiteral("07")));
}

// The delete mark: yes sets both columns "+" whatever "Sperrvermerk" says and empties the saved
// lists; no sets both "-"; status 8 or 9 leaves the lists without a mark; right 13 is needed.
TEST_P(GruppenAendern, DeleteMarkStatusAndRight13)
{
    // One run of the page on a fresh student. A nullptr input means that its key is left out of
    // the map, which is how an untouched input looks to the plan; the second group of members
    // holds the columns, the list count and the outcome expected afterwards.
    struct Fall
    {
        const char *loeschen, *gesperrt, *status;
        bool darf13;
        const char *geloescht, *gesperrtDanach;
        int listen;
        bool ok;
    };
    // In the first case the mark "+" wins over the lock "-", giving "+" twice and no list. In the
    // third the lock "+" stands as entered because no mark is given, while status 8 still empties
    // the lists. The last case is refused for the right, so both columns and the list entry stay.
    const Fall faelle[] = {
        {"+", "-", nullptr, true, "+", "+", 0, true},     {"-", "+", nullptr, true, "-", "-", 1, true},
        {nullptr, "+", "8", true, "-", "+", 0, true},     {nullptr, nullptr, "9", true, "-", "-", 0, true},
        {nullptr, nullptr, "3", true, "-", "-", 1, true}, {"+", nullptr, nullptr, false, "-", "-", 1, false},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        const int sid = schueler(QStringLiteral("L%1").arg(++n));
        // Gives the lock a known start value. The cases without a lock input expect "-"
        // afterwards, which then means that the column was left alone.
        sql(QStringLiteral("update Schueler set Gesperrt='-' where ID=?"), {sid});
        liste(sid);
        QMap<QString, QString> w;
        if (f.loeschen)
            w.insert(QStringLiteral("Loeschmarkierung"), QLatin1String(f.loeschen));
        if (f.gesperrt)
            w.insert(QStringLiteral("Gesperrt"), QLatin1String(f.gesperrt));
        if (f.status)
            w.insert(QStringLiteral("Status"), QLatin1String(f.status));
        // Set in each round, before the plan is built, because k keeps the value of the round
        // before.
        k.darfLoeschen = f.darf13;
        const auto e = plan(TGaSeite::IndividualI, w).Ausfuehren({sid}, {});
        EXPECT_EQ(e.ok, f.ok) << n << e.fehler.toStdString();
        EXPECT_EQ(schuelerWert(sid, QStringLiteral("Geloescht")), QLatin1String(f.geloescht)) << n;
        EXPECT_EQ(schuelerWert(sid, QStringLiteral("Gesperrt")), QLatin1String(f.gesperrtDanach)) << n;
        EXPECT_EQ(listen(sid), f.listen) << n;
        // The stamp is expected only from a run that went through; the refused case is judged by
        // its unchanged columns and list entry.
        if (f.ok) {
            EXPECT_EQ(schuelerWert(sid, QStringLiteral("ModifiziertVon")), QStringLiteral("Sekretariat"))
                << n;
        }
    }
}

// Typed texts are bound as they stand; digit inputs take numbers only and a wrong one is refused
// before anything is written; "Dauer d. Bildungsganges" 0 and the empty "EP-Jahre" write nothing.
TEST_P(GruppenAendern, TextsBoundNumbersCheckedBeforeWriting)
{
    const int a = schueler(QStringLiteral("Text"));
    // Known values to begin with, so that an unwanted write shows: 24 must survive the input "0",
    // and 2001 must survive the refused "19x5" further down.
    sql(QStringLiteral("update Schueler set DauerBildungsgang=24, JahrZuzug=2001 where ID=?"), {a});
    // After C++ unescaping the text is 7.26'--\' with a quote, a comment sign and a backslash.
    // Pasted into a statement it would end the literal early, and MariaDB by default treats the
    // backslash as an escape while SQLite does not; bound, it must come back unchanged on both.
    const QString boese = QStringLiteral("7.26'--\\'");
    auto p = plan(TGaSeite::IndividualI, {{QStringLiteral("AbschlussDatum"), boese},
                                          {QStringLiteral("DauerBildungsgang"), QStringLiteral("0")},
                                          {QStringLiteral("Schulbesuchsjahre"), QStringLiteral("7")}});
    ASSERT_TRUE(p.Ausfuehren({a}, {}).ok);
    EXPECT_EQ(schuelerWert(a, QStringLiteral("AbschlussDatum")), boese);
    EXPECT_EQ(schuelerWert(a, QStringLiteral("DauerBildungsgang")).toInt(), 24);
    // The input sits on the first page, yet its value is stored in the section row. As no term is
    // chosen, it goes to the row of the current term.
    EXPECT_EQ(abschnittWert(a, 2, QStringLiteral("Schulbesuchsjahre")).toInt(), 7);

    // The input is named by its key, while the expected message names it by its caption on the
    // page, for example JahrZuzug as „Zuzugsjahr“.
    struct Fall
    {
        TGaSeite seite;
        const char *feld, *wert, *meldung;
    };
    // Three kinds of refusal are told apart: a text that is no number, a number that is not among
    // the choices ("4" for the EP years), and a text shaped like a date whose day does not exist
    // (31 February).
    const Fall faelle[] = {
        {TGaSeite::IndividualII, "JahrZuzug", "19x5", "„Zuzugsjahr“: „19x5“ ist keine Zahl."},
        {TGaSeite::IndividualI, "Schulbesuchsjahre", "7 or 1=1",
         "„Schulbesuchsjahre“: „7 or 1=1“ ist keine Zahl."},
        {TGaSeite::Lernabschnitte, "FehlstundenGrenzwert", "zehn", "„max. Fehlstd.“: „zehn“ ist keine Zahl."},
        {TGaSeite::IndividualI, "EPJahre", "4", "„EP-Jahre“: „4“ ist nicht wählbar."},
        {TGaSeite::Schulbesuch, "Entlassdatum", "31.02.2024",
         "„Entlassdatum (eigene Schule)“: „31.02.2024“ ist kein Datum."},
    };
    for (const Fall &f : faelle) {
        // The same map serves all three pages. The term is there because the sections page would
        // otherwise stop at its own message, and the valid Volljaehrig is the value that would
        // reach the student if writing on the first page began before the check was through.
        QMap<QString, QString> w{{QLatin1String(f.feld), QLatin1String(f.wert)},
                                 {QStringLiteral("Schuljahr"), QString::number(sja.at(2))},
                                 {QStringLiteral("Volljaehrig"), QStringLiteral("+")}};
        auto q = plan(f.seite, w);
        // The check on its own and the run must give the same text, so a caller may ask first and
        // show the message without starting the run.
        EXPECT_EQ(q.Pruefen(), QString::fromUtf8(f.meldung));
        const auto e = q.Ausfuehren({a}, {});
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.fehler, QString::fromUtf8(f.meldung));
    }
    // Still the starting value and an empty Volljaehrig: the valid input beside a refused one was
    // not written either.
    EXPECT_EQ(schuelerWert(a, QStringLiteral("JahrZuzug")).toInt(), 2001);
    EXPECT_EQ(schuelerWert(a, QStringLiteral("Volljaehrig")), QString());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler")), 1);
}

// The sections page: the term is required; "Meldung BAN" writes 1/0, the other yes/no inputs
// "+"/"-"; every row of the student in that term changes.
TEST_P(GruppenAendern, SectionsPage)
{
    const int a = schueler(QStringLiteral("Ab"));
    // A second row for the same student and term, so that a write reaching just one of them shows
    // in the counts below.
    abschnitt(a, 2, QStringLiteral("07"), 1);
    auto ohne = plan(TGaSeite::Lernabschnitte, {{QStringLiteral("Wiederholung"), QStringLiteral("+")}});
    EXPECT_EQ(ohne.Ausfuehren({a}, {}).fehler,
              QStringLiteral("Angaben zu Schuljahr/Abschnitt unvollständig"));
    // The order matters: the first round leaves 1 in both rows, so the second has to overwrite it
    // with 0 and cannot pass on an untouched column.
    for (const auto &[ban, erwartet] :
         QList<QPair<QString, int>>{{QStringLiteral("+"), 1}, {QStringLiteral("-"), 0}}) {
        auto p = plan(TGaSeite::Lernabschnitte, {{QStringLiteral("Schuljahr"), QString::number(sja.at(2))},
                                                 {QStringLiteral("meldungBAN"), ban},
                                                 {QStringLiteral("Wiederholung"), QStringLiteral("+")},
                                                 {QStringLiteral("VersetzungKrz"), QStringLiteral("N")}});
        ASSERT_TRUE(p.Ausfuehren({a}, {}).ok);
        // Counts rows that hold all three values at once; 2 means that both rows of the term were
        // changed alike. meldungBAN is compared with a number, the repetition with "+".
        EXPECT_EQ(
            anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                  "meldungBAN=? and Wiederholung='+' and VersetzungKrz='N'"),
                   {a, erwartet}),
            2);
    }
}

// The sections and school-career pages write many students at once: the preview counts per
// student as before (a row already holding the value does not count, a refused student is not
// written), a selection longer than one set is written whole, and a student whose row the
// database refuses is named while nobody keeps a change.
TEST_P(GruppenAendern, SetPagesCountPerStudentAndNameTheRefusedOne)
{
    const int a = schueler(QStringLiteral("Erst"));
    const int b = schueler(QStringLiteral("Zweit"));
    const int c = schueler(QStringLiteral("Dritt"));
    // Gives b two rows in the term. b must still count as one student in the preview and in the
    // number of changed students.
    abschnitt(b, 2, QStringLiteral("07"), 1);
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set FehlstundenGrenzwert=30 where Schueler_ID=?"), {a});
    sql(QStringLiteral("update Schueler set Entlassdatum=? where ID=?"), {QDate(2024, 7, 31), c});
    // Per page: the input, the table and key column, who holds the value already, who is refused
    // and who lacks it.
    const struct
    {
        // The key in taste is both the input's name and the column's name, so the loop can build
        // its reading statement from it. The three students swap roles between the pages: one
        // holds the value, one is refused, and b is the one left to change.
        TGaSeite seite;
        const char *taste, *eingabe, *tabelle, *schluessel;
        int hat, verweigert;
        const char *vorschau;
    } faelle[] = {
        {TGaSeite::Lernabschnitte, "FehlstundenGrenzwert", "30", "SchuelerLernabschnittsdaten", "Schueler_ID", a,
         c, "max. Fehlstd. = 30: 1 Schüler"},
        {TGaSeite::Schulbesuch, "Entlassdatum", "31.07.2024", "Schueler", "ID", c, a,
         "Entlassdatum (eigene Schule) = 31.07.2024: 1 Schüler"},
    };
    for (const auto &f : faelle) {
        const QString n = QString::fromLatin1(f.taste);
        const QString tabelle = QString::fromLatin1(f.tabelle), schluessel = QString::fromLatin1(f.schluessel);
        // max() folds a student's rows into one value and is NULL only when no row holds one, so
        // an empty result for b covers both of b's rows.
        const QString lesen = QStringLiteral("select max(%1) from %2 where %3=?").arg(n, tabelle, schluessel);
        QMap<QString, QString> werte{{n, QString::fromLatin1(f.eingabe)}};
        if (f.seite == TGaSeite::Lernabschnitte)
            werte.insert(QStringLiteral("Schuljahr"), QString::number(sja.at(2)));
        const int nein = f.verweigert;
        // b is listed twice and has two section rows, yet the preview has to say 1: the holder of
        // the value does not count, the refused student is reported on a line of its own, and b
        // counts once.
        const auto v = plan(f.seite, werte).Vorschau({a, b, c, b}, [nein](qint64 id) { return id != nein; });
        ASSERT_TRUE(v.ok) << n.toStdString() << v.fehler.toStdString();
        EXPECT_EQ(v.vorschauText(), (QStringList{QString::fromUtf8(f.vorschau),
                                                 QStringLiteral("Ohne Berechtigung, nicht geändert: 1 Schüler")}));
        EXPECT_EQ(v.geaendert, 1) << n.toStdString();
        {
            // Lets the database reject updates of b's rows while this block lasts. It has to end
            // before the next page and before the large run below, which both touch b again.
            gruppenfix::TVerweigerung verweigert(con(), tabelle, schluessel, b, QStringLiteral("UPDATE"));
            // No permission check is passed here, so the student refused in the preview takes part
            // and would be changed. The error must begin with b's name, since b is the one the
            // database rejects.
            const auto e = plan(f.seite, werte).Ausfuehren({a, b, c}, {});
            EXPECT_FALSE(e.ok) << n.toStdString();
            EXPECT_TRUE(e.fehler.startsWith(QStringLiteral("Zweit, Test, "))) << e.fehler.toStdString();
        }
        EXPECT_EQ(wert(lesen, {b}).toString(), QString()) << n.toStdString();
        // This student lacked the value and was allowed in the run, so an empty column shows that
        // the change was taken back. The student who already held the value could not show that.
        EXPECT_EQ(wert(lesen, {f.verweigert}).toString(), QString()) << n.toStdString();
    }
    // More students than one set holds.
    QList<qint64> viele{a, b, c};
    // With a, b and c this makes 453 students. The number has to stay above the size of one set,
    // or the change of sets is no longer exercised.
    for (int i = 0; i < 450; ++i)
        viele << schueler(QStringLiteral("Viele%1").arg(i));
    auto p = plan(TGaSeite::Lernabschnitte, {{QStringLiteral("Schuljahr"), QString::number(sja.at(2))},
                                             {QStringLiteral("FehlstundenGrenzwert"), QStringLiteral("12")}});
    const auto e = p.Ausfuehren(viele, {});
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    // Students are counted, not rows: 453 here against 454 rows below. Nobody holds 12 yet, a goes
    // from 30 to 12, so no student drops out of the count.
    EXPECT_EQ(e.geaendert, viele.size());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                    "FehlstundenGrenzwert=12")),
              viele.size() + 1); // b's second row of the term too
}

// Choosing a term on page I moves the student there: the section is made from the current one
// and the section columns go to the new term's rows.
TEST_P(GruppenAendern, TermMoveCreatesSectionAndWritesThere)
{
    const int neu = fx->term(2024, 2);
    // Appended as index 3, which abschnittWert() needs below to read the new term's row.
    sja << neu;
    const int a = schueler(QStringLiteral("Wechsel"));
    auto p = plan(TGaSeite::IndividualI, {{QStringLiteral("Schuljahr"), QString::number(neu)},
                                          {QStringLiteral("Klassenart"), QStringLiteral("GT")}});
    EXPECT_EQ(p.Fragen(1, false).size(), 1); // same school year: no warning
    ASSERT_TRUE(p.Ausfuehren({a}, {}).ok);
    // The student record itself now points to the new term, and the next two checks show that
    // Klassenart went to the new row while the row of the old term kept its empty value.
    EXPECT_EQ(schuelerWert(a, QStringLiteral("Schuljahresabschnitts_ID")).toInt(), neu);
    EXPECT_EQ(abschnittWert(a, 3, QStringLiteral("Klassenart")), QStringLiteral("GT"));
    EXPECT_EQ(abschnittWert(a, 2, QStringLiteral("Klassenart")), QString());
    // The third argument names the term to judge by, as this page has no term input filled. A term
    // of an earlier year adds the warning to the start question, which makes two.
    EXPECT_EQ(plan(TGaSeite::Vermerke, {}).Fragen(1, false, sja.at(0)).size(), 2); // another school year
}

// The preview: per column the new value and how many students it changes, the refused ones;
// nothing is written by it.
TEST_P(GruppenAendern, PreviewCountsAndWritesNothing)
{
    const int a = schueler(QStringLiteral("Pa"));
    const int b = schueler(QStringLiteral("Pb"));
    const int c = schueler(QStringLiteral("Pc"));
    // a already holds the value, so the preview may count only b for this column, while the
    // nationality counts a and b.
    sql(QStringLiteral("update Schueler set Bafoeg='+' where ID=?"), {a});
    // The yes/no input is given as "ja" and has to appear in the preview and in the column as "+",
    // so the plan translates it before comparing with what is stored.
    auto p = plan(TGaSeite::IndividualI, {{QStringLiteral("Bafoeg"), QStringLiteral("ja")},
                                          {QStringLiteral("StaatKrz"), QStringLiteral("000")}});
    const auto v = p.Vorschau({a, b, c}, [c](qint64 id) { return id != c; });
    ASSERT_TRUE(v.ok) << v.fehler.toStdString();
    // The map sorts Bafoeg before StaatKrz, but the preview lists the nationality first: the order
    // of the lines does not come from the map's keys.
    EXPECT_EQ(v.vorschauText(),
              (QStringList{QStringLiteral("Staatsangehörigkeit = 000: 2 Schüler"),
                           QStringLiteral("BAFöG = +: 1 Schüler"),
                           QStringLiteral("Ohne Berechtigung, nicht geändert: 1 Schüler")}));
    EXPECT_EQ(schuelerWert(b, QStringLiteral("Bafoeg")), QString());
    EXPECT_EQ(schuelerWert(a, QStringLiteral("StaatKrz")), QString());
    // A student refused by the check is no failure: the run succeeds for the others and leaves c's
    // row alone.
    const auto e = p.Ausfuehren({a, b, c}, [c](qint64 id) { return id != c; });
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(schuelerWert(b, QStringLiteral("Bafoeg")), QStringLiteral("+"));
    EXPECT_EQ(schuelerWert(c, QStringLiteral("StaatKrz")), QString());
}

// A failing statement takes back every student's changes and names student and input.
TEST_P(GruppenAendern, FailureLeavesEveryStudentUnchanged)
{
    const int a = schueler(QStringLiteral("Erst"));
    const int b = schueler(QStringLiteral("Zweit"));
    // Emptied first, so that the count of 0 after the refused run speaks for a's remark as well as
    // for b's.
    sql(QStringLiteral("delete from SchuelerVermerke"));
    {
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerVermerke"),
                                       QStringLiteral("Schueler_ID"), b);
        auto p = plan(TGaSeite::Vermerke, {{QStringLiteral("Vermerkart"), QStringLiteral("4")},
                                           {QStringLiteral("Bemerkung"), QStringLiteral("Gespräch")}});
        // a stands before b in the selection. The error names the student and then the input, here
        // "Vermerk", so that the office can find the cause.
        const auto e = p.Ausfuehren({a, b}, {});
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.fehler.startsWith(QStringLiteral("Zweit, Test, Vermerk: "))) << e.fehler.toStdString();
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke")), 0);
    }
    {
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerMerkmale"),
                                       QStringLiteral("Schueler_ID"), b);
        // This page writes to two tables, the year to the student and the feature to a table of
        // its own. The refusal in the second table must also undo the year in the first, for a as
        // well as for b.
        auto p = plan(TGaSeite::IndividualII, {{QStringLiteral("JahrZuzug"), QStringLiteral("2015")},
                                               {QStringLiteral("Merkmal"), QStringLiteral("LRS")}});
        EXPECT_FALSE(p.Ausfuehren({a, b}, {}).ok);
        EXPECT_EQ(schuelerWert(a, QStringLiteral("JahrZuzug")), QString());
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerMerkmale")), 0);
    }
    // Remarks without a failure: inserted again for a student who has one; the right 14 is needed.
    auto p = plan(TGaSeite::Vermerke, {{QStringLiteral("Vermerkart"), QStringLiteral("4")}});
    ASSERT_TRUE(p.Ausfuehren({a}, {}).ok);
    // The same plan object may run twice, and each run adds a remark, which gives the 2 below;
    // existing remarks of the same kind do not stop it.
    ASSERT_TRUE(p.Ausfuehren({a}, {}).ok);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {a}), 2);
    k.darfVermerke = false;
    EXPECT_FALSE(plan(TGaSeite::Vermerke, {{QStringLiteral("Vermerkart"), QStringLiteral("4")}})
                     .Ausfuehren({a}, {})
                     .ok);
    k.darfVermerke = true;
    // With the delete box set, the chosen kind says what to remove instead of what to add, so both
    // remarks of kind 4 go in one run.
    ASSERT_TRUE(plan(TGaSeite::Vermerke, {{QStringLiteral("Vermerkart"), QStringLiteral("4")},
                                          {QStringLiteral("VermerkartLoeschen"), QStringLiteral("+")}})
                    .Ausfuehren({a}, {})
                    .ok);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=?"), {a}), 0);
}

// Addresses without a chosen one fill only empty columns of each row; with one a row is added.
// Consents change only existing rows. Refused students are counted on these pages.
TEST_P(GruppenAendern, AddressRowsAndConsents)
{
    const int a = schueler(QStringLiteral("Adr"));
    const int ohne = schueler(QStringLiteral("Ohne"));
    // The first row already names a trainer and the second does not. Both have an empty Praktikum,
    // so one run shows a value kept and values filled in the same table.
    const int r1 =
        fx->insert(QStringLiteral("Schueler_AllgAdr"),
                   {"Schueler_ID", "Adresse_ID", "Ausbilder", "Sortierung"}, {a, 11, "Frau Alt", 1});
    const int r2 = fx->insert(QStringLiteral("Schueler_AllgAdr"), {"Schueler_ID", "Adresse_ID", "Sortierung"},
                              {a, 12, 2});
    // The choice text "Ja: Betriebspraktikum" is stored as the code B, and it lands in both rows
    // because both were empty there.
    auto p =
        plan(TGaSeite::Adressen, {{QStringLiteral("Ausbilder"), QStringLiteral("Herr Neu")},
                                  {QStringLiteral("Praktikum"), QStringLiteral("Ja: Betriebspraktikum")}});
    // The refused student has no address row at all and is still counted in the closing message.
    // The run as a whole stays successful.
    const auto e = p.Ausfuehren({a, ohne}, [ohne](qint64 id) { return id != ohne; });
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.meldungen, QStringList{QStringLiteral("Bei 1 Schülern wurde der Zugriff verweigert")});
    EXPECT_EQ(wert(QStringLiteral("select Ausbilder from Schueler_AllgAdr where ID=?"), {r1}).toString(),
              QStringLiteral("Frau Alt"));
    EXPECT_EQ(wert(QStringLiteral("select Ausbilder from Schueler_AllgAdr where ID=?"), {r2}).toString(),
              QStringLiteral("Herr Neu"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler_AllgAdr where Praktikum='B'")), 2);
    // Choosing an address switches from filling gaps to adding a row for that address.
    auto neu = plan(TGaSeite::Adressen, {{QStringLiteral("Adresse_ID"), QStringLiteral("13")}});
    ASSERT_TRUE(neu.Ausfuehren({a}, {}).ok);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from Schueler_AllgAdr where Schueler_ID=? and Adresse_ID=13"),
               {a}),
        1);

    sql(QStringLiteral("insert into SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status, Abgefragt) "
                       "values (?,?,?,?)"),
        {a, 5, "-", 0});
    // The number after the dot is the consent's ID, so an input reaches the row with
    // Datenschutz_ID 5. The input "1" becomes "+" in Status but stays 1 in Abgefragt.
    auto d = plan(TGaSeite::Datenschutz, {{QStringLiteral("Zustimmung.5"), QStringLiteral("1")},
                                          {QStringLiteral("Abgefragt.5"), QStringLiteral("1")}});
    ASSERT_TRUE(d.Ausfuehren({a, ohne}, {}).ok);
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerDatenschutz where Schueler_ID=? and Status='+' and "
                         "Abgefragt=1"),
                     {a}),
              1);
    // This student was allowed in the run and has no consent row. None may appear, because the
    // page updates and does not insert.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerDatenschutz where Schueler_ID=?"), {ohne}),
              0);
}

// The limit lies between 35 and 36: up to 35 students there is the start question and, for a
// delete mark, its own question; from 36 on the question about the number comes in between, at
// index 1. The second argument chooses the wording for marked students.
TEST_P(GruppenAendern, QuestionsBySelectionSize)
{
    auto p = plan(TGaSeite::IndividualI, {{QStringLiteral("Loeschmarkierung"), QStringLiteral("+")}});
    EXPECT_EQ(p.Fragen(35, true),
              (QStringList{
                  QStringLiteral("Daten bei den markierten Schülern (35) ändern?"),
                  QStringLiteral("Wirklich bei allen ausgewählten Schülern die Löschmarkierung setzen?")}));
    EXPECT_EQ(p.Fragen(36, false).size(), 3);
    EXPECT_EQ(p.Fragen(36, false).at(1),
              QStringLiteral("Die Änderungen betreffen 36 Schüler. Wollen Sie das wirklich tun?"));
}

// The window: its inputs, the questions and the preview through the program's message box, the
// run over the engine's selection, and the reset afterwards.
TEST_P(GruppenAendern, WindowAppliesTheActivePage)
{
    const int a = schueler(QStringLiteral("Fa"));
    const int b = schueler(QStringLiteral("Fb"));
    groups::TGruppenAktion engine;
    TBenutzerRechte r;
    r.Angemeldet = true;
    r.IstAdmin = true;
    engine.benutzerRechte = [r] { return r; };
    // The basic statement already has its condition, so the restriction is added with AND. It
    // fixes the selection to the two students of this test.
    engine.listenQuelle = [this, a, b] {
        groups::TListenAbfrage q;
        q.connection = &con();
        q.sql = SchuelerListeBasisSQL() + QStringLiteral(" AND Schueler.ID IN (%1,%2)").arg(a).arg(b);
        return q;
    };
    // The start button works on the list the engine holds, so the list has to be filled before the
    // window is used.
    engine.ListeFuellen();
    ASSERT_EQ(engine.SchuelerListe().size(), 2);
    QStringList texte;
    // Stands in for the user: it notes the text of each message box and answers yes, and cancels
    // other dialogs. The former answerer is kept so that it can be put back.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &req) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(req.dialog)) {
            texte << box->Msg();
            return int(ui::mrYes);
        }
        return int(ui::mrCancel);
    });
    groups::TFrm_GruppenAendern f(&engine);
    f.resize(900, 700);
    // Called directly because the window is never shown here; it prepares the inputs that are set
    // next.
    f.FormShow();
    f.SeiteWaehlen(TGaSeite::IndividualI);
    ASSERT_TRUE(f.EingabeSetzen(TGaSeite::IndividualI, QStringLiteral("Volljaehrig"), QStringLiteral("+")));
    ASSERT_TRUE(f.EingabeSetzen(TGaSeite::IndividualI, QStringLiteral("Status"), QStringLiteral("3")));
    // Werte() returns just the inputs that are filled, so the comparison also proves that showing
    // the form leaves no preset value that would be written.
    EXPECT_EQ(f.Werte(TGaSeite::IndividualI),
              (QMap<QString, QString>{{QStringLiteral("Status"), QStringLiteral("3")},
                                      {QStringLiteral("Volljaehrig"), QStringLiteral("+")}}));
    const QString bilder = qEnvironmentVariable("TESSIL_SCREENSHOTS");
    if (!bilder.isEmpty()) {
        QDir().mkpath(bilder);
        for (int i = 0; i < f.Kartei->count(); ++i) {
            f.Kartei->setCurrentIndex(i);
            f.grab().save(QStringLiteral("%1/gruppenaendern-%2.png").arg(bilder).arg(i + 1));
        }
        // The loop leaves the last tab active, and the start button applies the active page, so
        // the first page has to be chosen again.
        f.SeiteWaehlen(TGaSeite::IndividualI);
    }
    // As in the group window: the page control lives in another parent.
    QWidget gruppenfenster;
    // The inputs must still be found when the page control is no longer a child of the form. From
    // here gruppenfenster owns it, and as the later local it is destroyed before f and takes the
    // pages with it.
    f.Kartei->setParent(&gruppenfenster);
    f.btnGoClick();
    // Put back before the results are checked, because the answerer refers to the local texte.
    ui::setModalAnswerer(vorher);
    ASSERT_TRUE(f.LetztesErgebnis().ok) << f.LetztesErgebnis().fehler.toStdString();
    // the start question only, no preview
    EXPECT_EQ(texte, QStringList{QStringLiteral("Daten bei allen Schülern der Auswahl (2) ändern?")});
    EXPECT_EQ(schuelerWert(a, QStringLiteral("Status")).toInt(), 3);
    EXPECT_EQ(schuelerWert(b, QStringLiteral("Volljaehrig")), QStringLiteral("+"));
    // After a successful run the page is empty again, so a second press of the button would not
    // repeat the change.
    EXPECT_TRUE(f.Werte(TGaSeite::IndividualI).isEmpty());
}

// More than 35 students: the question about their number comes as a warning, the others as
// confirmations.
TEST_P(GruppenAendern, WindowWarnsBeforeChangingManyStudents)
{
    QStringList ids;
    // 36 is the smallest selection that brings the question about the number; one student fewer
    // would give the start question alone.
    for (int i = 0; i < 36; ++i)
        ids << QString::number(schueler(QStringLiteral("Viele%1").arg(i)));
    groups::TGruppenAktion engine;
    TBenutzerRechte r;
    r.Angemeldet = true;
    r.IstAdmin = true;
    engine.benutzerRechte = [r] { return r; };
    engine.listenQuelle = [this, ids] {
        groups::TListenAbfrage q;
        q.connection = &con();
        q.sql = SchuelerListeBasisSQL() +
                QStringLiteral(" AND Schueler.ID IN (%1)").arg(ids.join(QLatin1Char(',')));
        return q;
    };
    engine.ListeFuellen();
    ASSERT_EQ(engine.SchuelerListe().size(), 36);
    QStringList fragen; // each with its kind
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &req) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(req.dialog)) {
            // The box's kind is noted as its caption in front of the text, so one comparison
            // covers wording, order and kind of the questions.
            fragen << ui::MessageDlgCaption(box->DlgType()) + QStringLiteral(": ") + box->Msg();
            return int(ui::mrYes);
        }
        return int(ui::mrCancel);
    });
    groups::TFrm_GruppenAendern f(&engine);
    f.FormShow();
    f.SeiteWaehlen(TGaSeite::IndividualI);
    ASSERT_TRUE(f.EingabeSetzen(TGaSeite::IndividualI, QStringLiteral("Status"), QStringLiteral("3")));
    QWidget gruppenfenster;
    f.Kartei->setParent(&gruppenfenster);
    f.btnGoClick();
    ui::setModalAnswerer(vorher);
    ASSERT_TRUE(f.LetztesErgebnis().ok) << f.LetztesErgebnis().fehler.toStdString();
    EXPECT_EQ(
        fragen,
        (QStringList{
            QStringLiteral("Bestätigung: Daten bei allen Schülern der Auswahl (36) ändern?"),
            QStringLiteral("Warnung: Die Änderungen betreffen 36 Schüler. Wollen Sie das wirklich tun?")}));
}

// The date inputs read what the office types: a whole date goes on as the date, a text that is no
// date goes on as typed, so that the check before the run names it; the reset empties them.
TEST_P(GruppenAendern, DateInputsTakeTheTypedDate)
{
    // An engine without rights or a list is enough, since the inputs are only filled and read and
    // no run is started.
    groups::TGruppenAktion engine;
    groups::TFrm_GruppenAendern f(&engine);
    f.FormShow();
    f.SeiteWaehlen(TGaSeite::Schulbesuch);
    auto *feld = f.findChild<TDatumFeld *>(QStringLiteral("edEntlassdatum"));
    ASSERT_NE(feld, nullptr);
    const struct
    {
        const char *getippt, *wert;
    } faelle[] = {{"3.4.12", "03.04.2012"}, {"30062026", "30.06.2026"}, {"3.4.", "3.4."}, {"", nullptr}};
    // "3.4.12" is completed to 2012, eight digits are split into day, month and year, "3.4." has
    // no year and stays as typed, and an empty input must not leave a key behind, since a key
    // would count as a filled input.
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.getippt);
        // Typed keys are added to what the field holds, so the text of the round before has to go
        // first.
        feld->clear();
        QTest::keyClicks(feld, QLatin1String(c.getippt));
        const QMap<QString, QString> werte = f.Werte(TGaSeite::Schulbesuch);
        if (c.wert)
            EXPECT_EQ(werte.value(QStringLiteral("Entlassdatum")), QLatin1String(c.wert));
        else
            EXPECT_FALSE(werte.contains(QStringLiteral("Entlassdatum")));
    }
    // Carries on with the half date from the loop: the window hands it over as typed, and the
    // plan's check is what refuses it.
    auto p = plan(TGaSeite::Schulbesuch, {{QStringLiteral("Entlassdatum"), QStringLiteral("3.4.")}});
    EXPECT_EQ(p.Pruefen(), QStringLiteral("„Entlassdatum (eigene Schule)“: „3.4.“ ist kein Datum."));
    // Setting an input by code accepts the ISO form and shows it the way the office writes dates.
    ASSERT_TRUE(f.EingabeSetzen(TGaSeite::Schulbesuch, QStringLiteral("Entlassdatum"), QStringLiteral("2026-07-01")));
    EXPECT_EQ(feld->text(), QStringLiteral("01.07.2026"));
    f.Zuruecksetzen();
    EXPECT_TRUE(feld->text().isEmpty());
}

// "Schulbesuch": the school chooser puts the chosen school's number and form into the page, a
// cancelled chooser changes nothing; the list of leaving grade levels asks for a school form first
// and stays narrowed only while it is open.
TEST_P(GruppenAendern, SchoolChooserAndNarrowedLists)
{
    // The second school has no school form and gets NULL for it, which the chooser must handle by
    // emptying the form input.
    for (const auto &[nr, name, sf] :
         {std::tuple{"111111", "Gymnasium am Wall", "GY"}, std::tuple{"222222", "Realschule Nord", ""}})
        fx->insert(QStringLiteral("K_Schule"), {"SchulNr", "Name", "KurzBez", "SchulformKrz", "Ort"},
                   {QString::fromLatin1(nr), QString::fromUtf8(name), QString::fromUtf8(name).left(8),
                    QString::fromLatin1(sf).isEmpty() ? QVariant() : QVariant(QString::fromLatin1(sf)),
                    QStringLiteral("Kelvstadt")});
    rest::CreateDM_REST();
    {
        db::MemTable &t = *rest::DM_REST->mtblASDZulJahrgaenge;
        // The fields are added while the table is closed, and those already present are passed
        // over, so the block also works on a table that has them. It is then emptied so that it
        // holds just the two grade levels below, one of form GY and one of form R.
        t.close();
        // the columns the catalogue reader gives the table
        for (const char *feld : {"schluessel", "text", "schulform"})
            if (!t.findField(QString::fromLatin1(feld)))
                t.addField(QString::fromLatin1(feld), db::FieldType::String, 40);
        t.open();
        t.emptyTable();
        QString fehler;
        ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(
            t,
            QByteArrayLiteral(R"([{"schluessel":"10","text":"Jahrgang 10","schulform":"GY"},)"
                              R"({"schluessel":"06","text":"Jahrgang 6","schulform":"R"}])"),
            &fehler))
            << fehler.toStdString();
    }
    groups::TGruppenAktion engine;
    TBenutzerRechte r;
    r.Angemeldet = r.IstAdmin = true;
    engine.benutzerRechte = [r] { return r; };
    // Supplies only the connection, which is enough for reading the schools; no student list is
    // filled in this test.
    engine.listenQuelle = [this] {
        groups::TListenAbfrage q;
        q.connection = &con();
        return q;
    };
    groups::TFrm_GruppenAendern f(&engine);
    f.resize(900, 760);
    f.FormShow();
    f.SeiteWaehlen(TGaSeite::Schulbesuch);
    auto *schule = qobject_cast<QComboBox *>(f.Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSSchulNr")));
    auto *form = qobject_cast<QComboBox *>(f.Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSSchulform")));
    ASSERT_TRUE(schule && form);
    form->addItem(QStringLiteral("Gymnasium"), QStringLiteral("GY")); // the page's list of school forms
    struct Fall
    {
        const char *taste, *waehlen; // the chooser's key; nullptr cancels
        const char *nr, *schulform;  // the inputs afterwards
    };
    // The cases build on each other. The cancelled second one must keep number and form of the
    // first, and the third must clear the GY left by it because school 222222 has no form. The
    // last one uses another input, where the form is not compared.
    const Fall faelle[] = {{"LSSchulNr", "111111", "111111", "GY"},
                           {"LSSchulNr", nullptr, "111111", "GY"},
                           {"LSSchulNr", "222222", "222222", ""},
                           {"SchulwechselNr", "111111", "111111", ""}};
    QStringList titel;
    for (const Fall &fall : faelle) {
        const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &req) -> QVariant {
            auto *d = qobject_cast<TFrm_AuswahlAusListe *>(req.dialog);
            if (!d || !fall.waehlen)
                return int(QDialog::Rejected);
            titel << d->windowTitle() + QLatin1Char('|') + d->GrIDFields;
            // Moving the chooser's dataset to the wanted school and then accepting replaces the
            // user's click, as the form reads the school from the current row.
            d->dataset()->locate(QStringLiteral("SchulNr"), QString::fromLatin1(fall.waehlen));
            return int(QDialog::Accepted);
        });
        // The return value tells a choice from a cancelled dialog.
        EXPECT_EQ(f.SchuleAuswaehlen(QString::fromLatin1(fall.taste)), fall.waehlen != nullptr);
        ui::setModalAnswerer(vorher);
        auto *box =
            qobject_cast<QComboBox *>(f.Eingabe(TGaSeite::Schulbesuch, QString::fromLatin1(fall.taste)));
        EXPECT_EQ(groups::dialoghilfe::Schluessel(box).toString(), QString::fromLatin1(fall.nr))
            << fall.taste;
        if (QByteArray(fall.taste) == "LSSchulNr")
            EXPECT_EQ(groups::dialoghilfe::Schluessel(form).toString(), QString::fromLatin1(fall.schulform));
    }
    EXPECT_EQ(titel.value(0), QStringLiteral("Schule auswählen|Name;Ort;Strassenname;SchulNr"));
    const QString bilder = qEnvironmentVariable("TESSIL_SCREENSHOTS");
    if (!bilder.isEmpty()) {
        QDir().mkpath(bilder);
        f.grab().save(QStringLiteral("%1/gruppenaendern-schulbesuch.png").arg(bilder));
        db::Query schulen(&con());
        schulen.setSql(QStringLiteral("select * from K_Schule order by Name"));
        ASSERT_TRUE(schulen.open());
        // The chooser of the cases above is answered by the installed answerer, so for the picture
        // a dialog with the same columns is built by hand over an open query.
        TFrm_AuswahlAusListe dlg(&f);
        dlg.setWindowTitle(QStringLiteral("Schule auswählen"));
        dlg.setDataset(&schulen);
        dlg.GrIDFields = QStringLiteral("Name;Ort;Strassenname;SchulNr");
        dlg.GrIDTitles = QStringLiteral("Name;Ort;Straße;Schul-Nr.");
        dlg.resize(640, 300);
        dlg.show();
        dlg.grab().save(QStringLiteral("%1/gruppenaendern-schulauswahl.png").arg(bilder));
        dlg.done(QDialog::Rejected);
    }

    // the leaving grade levels: without a school form the advice, with one the narrowed list
    QStringList texte;
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &req) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(req.dialog))
            texte << box->Msg();
        return int(ui::mrOk);
    });
    auto *jahrgang = dynamic_cast<groups::dialoghilfe::TOeffnenBox *>(
        f.Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSJahrgang")));
    auto *abschluss = dynamic_cast<groups::dialoghilfe::TOeffnenBox *>(
        f.Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSEntlassArt")));
    ASSERT_TRUE(jahrgang && abschluss);
    form->setCurrentIndex(0);
    // The two lists differ when no school form is chosen: the grade levels open after a piece of
    // advice, the leaving kinds do not open at all. VorOeffnen() is called directly and its result
    // says whether the list may open.
    EXPECT_TRUE(jahrgang->VorOeffnen());
    EXPECT_FALSE(abschluss->VorOeffnen()); // no school form: not opened
    groups::dialoghilfe::SchluesselSetzen(form, QStringLiteral("GY"));
    EXPECT_TRUE(jahrgang->VorOeffnen());
    EXPECT_EQ(rest::DM_REST->mtblASDZulJahrgaenge->filter(), QStringLiteral("schulform='GY'"));
    EXPECT_TRUE(rest::DM_REST->mtblASDZulJahrgaenge->isFiltered());
    // The table is shared with other windows, so the filter must be gone as soon as the list
    // closes; otherwise they would see only the grade levels of GY.
    jahrgang->NachSchliessen();
    EXPECT_FALSE(rest::DM_REST->mtblASDZulJahrgaenge->isFiltered());
    ui::setModalAnswerer(vorher);
    EXPECT_EQ(texte, (QStringList{QStringLiteral("Es empfiehlt sich, vorher eine Schulform auszuwählen"),
                                  QStringLiteral("Keine Schulform definiert")}));
}

// At a vocational college: the caption of the old school's leaving kind, the exam regulations of
// the school's sections only, and closing the form puts the shared lists back as it found them.
TEST_P(GruppenAendern, VocationalCollegeRegulationsAndClosingRestoresTheSharedLists)
{
    // The term after the current one must exist and be known to the term manager, because closing
    // the form sets the query of the next term's classes to it.
    const int folgeTerm = fx->term(2024, 2);
    fx->linkTerms();
    SJA_Verwalter->ListeNeuLesen();
    schule(QStringLiteral("BK"));
    EigeneSchuleObj->setSchulgliederungen(QStringLiteral("'A01','B06'"));
    // One class in the earlier term and one in the current, so that looking them up after closing
    // shows which term the class list stands on.
    const int altKlasse =
        fx->klasse(sja.at(1), {QStringLiteral("Alt"), jg.value(QStringLiteral("07")), QString()});
    const int aktKlasse =
        fx->klasse(sja.at(2), {QStringLiteral("Akt"), jg.value(QStringLiteral("07")), QString()});
    // The data module comes first, since the catalogue objects are built after it; the end of the
    // test frees them in the opposite order.
    createDM1(&con());
    ASSERT_TRUE(LehrerKatalogAnlegen()) << KatalogFehler().toStdString();
    rest::CreateDM_REST();
    {
        db::MemTable &t = *rest::DM_REST->mtblPruefOrdnungen;
        if (!t.isActive())
            t.open();
        t.emptyTable();
        QString fehler;
        // With the sections A01 and B06 only the first two regulations fit. C carries A010, which
        // merely begins with A01, and the last one lists codes the school does not have.
        ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(
            t,
            QByteArrayLiteral(R"([{"PO_Krz":"APO-BK-A","PO_Name":"Anlage A","PO_SGL":"-A01-A02-"},)"
                              R"({"PO_Krz":"APO-BK-B","PO_Name":"Anlage B","PO_SGL":"-B06-B07-"},)"
                              R"({"PO_Krz":"APO-BK-C","PO_Name":"Anlage C","PO_SGL":"-C01-A010-"},)"
                              R"({"PO_Krz":"APO-GY","PO_Name":"Gymnasium","PO_SGL":"-***-G9-"}])"),
            &fehler))
            << fehler.toStdString();
    }
    groups::TGruppenAktion engine;
    TBenutzerRechte r;
    r.Angemeldet = r.IstAdmin = true;
    engine.benutzerRechte = [r] { return r; };
    auto f = std::make_unique<groups::TFrm_GruppenAendern>(&engine);
    f->FormShow();

    QStringList beschriftungen;
    // The layout that holds the input is not known here, so every form layout is asked for its
    // label. One that does not contain the input gives null, and exactly one caption must remain.
    for (QFormLayout *form : f->Kartei->findChildren<QFormLayout *>())
        if (auto *l = qobject_cast<QLabel *>(
                form->labelForField(f->Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSEntlassArt")))))
            beschriftungen << l->text();
    EXPECT_EQ(beschriftungen, QStringList{QStringLiteral("Höchster allgemeinbildender Abschluss")});
    for (TGaSeite seite : {TGaSeite::IndividualI, TGaSeite::Lernabschnitte}) {
        auto *po = qobject_cast<QComboBox *>(f->Eingabe(seite, QStringLiteral("PruefOrdnung")));
        ASSERT_NE(po, nullptr);
        QStringList krz;
        // Entries with an empty key are passed over, as they stand for no choice and not for a
        // regulation.
        for (int i = 0; i < po->count(); ++i)
            if (!po->itemData(i).toString().isEmpty())
                krz << po->itemData(i).toString();
        EXPECT_EQ(krz, (QStringList{QStringLiteral("APO-BK-A"), QStringLiteral("APO-BK-B")}));
    }

    // what other windows left on the shared lists, and what closing makes of it
    KlassenObjekt()->Filtern(sja.at(1), 0, true);
    DM1->qryKlassenNA->setParam(QStringLiteral("SJA"), sja.at(1));
    ASSERT_TRUE(DM1->qryKlassenNA->open());
    ASSERT_TRUE(DM1->mtDatenschutzAuswahl->open());
    const int terme = anzahl(QStringLiteral("select count(*) from Schuljahresabschnitte"));
    f->close();
    // Closing needs the following term and must find the existing one; the unchanged number shows
    // that it adds none.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schuljahresabschnitte")), terme);
    // The class list goes to the current term, not to the earlier one set just before closing. The
    // two lookups confirm this on the data and not just on the stored term ID.
    EXPECT_EQ(KlassenObjekt()->SJA_ID(), sja.at(2));
    ASSERT_NE(KlassenObjekt()->Datenquelle(), nullptr);
    EXPECT_TRUE(KlassenObjekt()->Datenquelle()->locate(QStringLiteral("ID"), aktKlasse));
    EXPECT_FALSE(KlassenObjekt()->Datenquelle()->locate(QStringLiteral("ID"), altKlasse));
    // The query for the next term's classes is moved to the following term and is open again, so
    // other windows can read it at once.
    EXPECT_EQ(DM1->qryKlassenNA->param(QStringLiteral("SJA")).toInt(), folgeTerm);
    EXPECT_TRUE(DM1->qryKlassenNA->isActive());
    EXPECT_FALSE(rest::DM_REST->mtblPruefOrdnungen->isFiltered());
    EXPECT_EQ(rest::DM_REST->mtblPruefOrdnungen->recordCount(), 4);
    EXPECT_FALSE(DM1->mtDatenschutzAuswahl->isActive());
    // The form goes before the catalogue objects and the data module, whose lists it uses.
    f.reset();
    KatalogObjekteFreigeben();
    freeDM1();
}

// A regulation fits when one of the school's codes stands whole between two dashes. "-A010-"
// contains the letters A01 but not "-A01-", a bare "A01" has no dashes, and "***" is no wildcard.
TEST(GruppenAendernPruefOrdnung, WholeSectionCodesBetweenDashes)
{
    const QStringList bk{QStringLiteral("A01"), QStringLiteral("B06")};
    struct Fall
    {
        const char *sgl;
        bool passt;
    };
    for (const Fall &fall : {Fall{"-A01-A02-", true}, Fall{"-B06-", true}, Fall{"-A010-", false},
                             Fall{"A01", false}, Fall{"-***-G9-", false}, Fall{"", false}})
        EXPECT_EQ(groups::GaPruefOrdnungPasst(QString::fromLatin1(fall.sgl), bk), fall.passt) << fall.sgl;
    // A school without sections matches nothing, so an empty list does not mean that all
    // regulations fit.
    EXPECT_FALSE(groups::GaPruefOrdnungPasst(QStringLiteral("-A01-"), {}));
}

// Runs each TEST_P of the fixture once with SQLite and once with MariaDB, with the backend's name
// in the test name. The plain TESTs above need no database and run once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GruppenAendern,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

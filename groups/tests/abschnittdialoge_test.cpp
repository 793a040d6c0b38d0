/*
 * Exercises the two section dialogs and the operations behind them: creating missing term sections
 * for students and writing conference or certificate dates into existing ones. The plain tests
 * need no database and look at input checks, dialog lookup and typed dates. The parameterised ones
 * build a small school through the fixture, call the operation or the window's handlers directly,
 * and then read the tables back. Message boxes would block a run, so an Antworten object has to
 * exist before a dialog is made to report something; it supplies the answer and keeps the text for
 * comparison.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <utility>

#include <gtest/gtest.h>

#include "groups/dialoge/abschnittneuindiv.h"
#include "groups/dialoge/gruppenabschnittaendern.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "ui/datumfeld.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using groups::TAbschnittNeuAngaben;

// Message boxes answered with OK; their texts kept.
struct Antworten
{
    QStringList texte;
    // The answerer that was installed before this object. The destructor puts it back, so objects
    // of this type have to end in reverse order of their creation.
    ui::ModalAnswerer vorher;
    Antworten()
    {
        // The lambda holds the address of this object, so the object must stay where it was built,
        // neither copied nor moved, until the destructor has taken the lambda out again.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                texte << box->Msg();
                return int(ui::mrOk);
            }
            // Another kind of modal window gets Cancel and leaves no text, so an unexpected window
            // cannot pass for a confirmed message.
            return int(ui::mrCancel);
        });
    }
    ~Antworten() { ui::setModalAnswerer(vorher); }
};

TEST(AbschnittNeuIndiv, IncompleteInputsRefused)
{
    struct Fall
    {
        int sja, jahrgang, fachklasse;
        bool bk;
        bool vollstaendig;
    };
    // Zero stands for nothing chosen. Term and grade are needed in every case; 1/2/0 passes while
    // bk is false, is refused once bk is true, and passes again with 7 as Fachklasse_ID.
    const Fall faelle[] = {
        {1, 2, 0, false, true}, {0, 2, 0, false, false}, {1, 0, 0, false, false},
        {1, 2, 0, true, false}, {1, 2, 7, true, true},
    };
    for (const Fall &f : faelle) {
        TAbschnittNeuAngaben a;
        // Klassen_ID keeps its default here, and the first case still passes, so a section without
        // a class counts as complete.
        a.Schuljahresabschnitts_ID = f.sja;
        a.Jahrgang_ID = f.jahrgang;
        a.Fachklasse_ID = f.fachklasse;
        a.fachklasseNoetig = f.bk;
        EXPECT_EQ(groups::AbschnittNeuPruefen(a),
                  f.vollstaendig ? QString() : QStringLiteral("Angaben unvollständig"))
            << f.sja << "/" << f.jahrgang << "/" << f.bk;
    }
}

TEST(AbschnittDialoge, KindsRegisterTheirDialogs)
{
    using A = groups::TGruppenAktionsArt;
    // ASSERT stops the test on a null result, because the next line dereferences the same lookup.
    ASSERT_NE(groups::GruppenDialog(A::gaAbschnittNeu), nullptr);
    EXPECT_EQ(groups::GruppenDialog(A::gaAbschnittNeu)->klasse, QStringLiteral("TFrm_AbschnittNeuIndiv"));
    ASSERT_NE(groups::GruppenDialog(A::gaAbschnittAEndern), nullptr);
    EXPECT_EQ(groups::GruppenDialog(A::gaAbschnittAEndern)->klasse,
              QStringLiteral("TFrm_GruppenAbschnittAEndern"));
}

// The two dates are read as the office types them; a switched-on date that is no whole date is named
// and the dialog stays open.
TEST(AbschnittDialoge, DatesAreReadAsTheOfficeTypesThem)
{
    struct Fall
    {
        bool konfAn;
        const char *konf;
        bool zeugnisAn;
        const char *zeugnis;
        const char *erwartKonf, *erwartZeugnis;
        const char *meldung; // the start of the message; none: the dialog closes with OK
    };
    // Day comes first, and the dots may be missing: "01072026" is read as 1 July 2026, and a
    // two-digit year as in "3.4.12" becomes 2012. 31.02.2011 is refused because the day does not
    // exist, "3.4." because the year is missing. With both boxes off there is no field to name, so
    // the message is the general one.
    const Fall faelle[] = {
        {true, "3.4.12", false, "", "2012-04-03", "", nullptr},
        {true, "01072026", true, "1.7.26", "2026-07-01", "2026-07-01", nullptr},
        {false, "", true, "28.6.2024", "", "2024-06-28", nullptr},
        {true, "31.02.2011", false, "", "", "", "Konferenz-Datum: "},
        {true, "", false, "", "", "", "Konferenz-Datum: Bitte ein Datum eingeben (TT.MM.JJJJ)."},
        {false, "", true, "3.4.", "", "", "Zeugnis-Datum: "},
        {false, "", false, "", "", "", "Fehlerhafte Datumsangaben"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.konf) + " / " + f.zeugnis);
        // Built anew for each case, so the list of texts starts empty, and before the dialog, so
        // it also outlives it.
        Antworten antworten;
        groups::TFrm_GruppenAbschnittAEndern d(nullptr);
        d.chbxKonfDatum->setChecked(f.konfAn);
        d.chbxZeugnisDatum->setChecked(f.zeugnisAn);
        for (auto [feld, text] : {std::pair{d.edKonfDatum, f.konf}, std::pair{d.edZeugnisDatum, f.zeugnis}}) {
            // The field is emptied first so that text it already holds cannot mix with the typed
            // keys. Typing key by key sends the text through the field's own input handling, which
            // setting a value would bypass.
            feld->clear();
            QTest::keyClicks(feld, QLatin1String(text));
        }
        // The handler is called without running the dialog modally; result() then shows whether it
        // closed with OK.
        d.btnOKClick();
        // An invalid QDate turns into an empty string, so "" in the table means that no date may
        // come back.
        EXPECT_EQ(d.KonferenzDatum().toString(Qt::ISODate), QLatin1String(f.erwartKonf));
        EXPECT_EQ(d.ZeugnisDatum().toString(Qt::ISODate), QLatin1String(f.erwartZeugnis));
        if (f.meldung) {
            // Exactly one message is demanded before first() is used, which must not be called on
            // an empty list.
            ASSERT_EQ(antworten.texte.size(), 1);
            EXPECT_TRUE(antworten.texte.first().startsWith(QLatin1String(f.meldung)))
                << antworten.texte.first().toStdString();
            EXPECT_NE(d.result(), int(ui::mrOk));
        } else {
            EXPECT_TRUE(antworten.texte.isEmpty());
            EXPECT_EQ(d.result(), int(ui::mrOk));
        }
    }
}

// Fixture for the database cases, run through TEST_P. The TEST cases above carry the same suite
// name but do not use this class, so they get no school and no connection.
class AbschnittDialoge : public gruppenfix::GruppenSchule
{
protected:
    // Adds a visible class with a chosen kind and organisation form and returns its ID. termIndex
    // is a position in sja, not a term ID, and stufe is a grade code looked up in jg.
    int klasseMit(int termIndex, const QString &name, const QString &stufe, const QString &klassenart,
                  const QString &orgForm)
    {
        return fx->insert(QStringLiteral("Klassen"),
                          {"Klasse", "Schuljahresabschnitts_ID", "Jahrgang_ID", "Klassenart", "OrgFormKrz",
                           "ASDSchulformNr", "Sichtbar"},
                          {name, sja.at(termIndex), jg.value(stufe), klassenart, orgForm, "***", "+"});
    }
    // Counts rows instead of asking whether one exists, so a section created twice shows up as 2.
    int abschnitte(qint64 sid, int termIndex)
    {
        return anzahl(
            QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "Schuljahresabschnitts_ID=?"),
            {sid, sja.at(termIndex)});
    }
};

// A student with a section keeps it, one without gets one, one without the right gets none; the
// class kind and organisation form of an empty field are the chosen class's own.
TEST_P(AbschnittDialoge, CreatesMissingSectionsWithTheChosenClassValues)
{
    // The last argument places each student's section in the term at index 1. Index 2, the target,
    // stays free until the next line gives this student a section there too.
    const int hat = schueler(QStringLiteral("Hat"), QStringLiteral("07"), 1);
    abschnitt(hat, 2, QStringLiteral("07"));
    const int neu = schueler(QStringLiteral("Neu"), QStringLiteral("07"), 1);
    const int ohneRecht = schueler(QStringLiteral("Ohne"), QStringLiteral("07"), 1);
    // A second class of the same grade and term with other values. If the operation looked for a
    // class by grade instead of by Klassen_ID, XX and X could turn up in the new section.
    klasseMit(2, QStringLiteral("7x"), QStringLiteral("07"), QStringLiteral("XX"), QStringLiteral("X"));
    const int gewaehlt =
        klasseMit(2, QStringLiteral("7b"), QStringLiteral("07"), QStringLiteral("BK"), QStringLiteral("T"));
    const QVariant vorherHat = wert(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where "
                                                   "Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                                    {hat, sja.at(2)});

    TAbschnittNeuAngaben a;
    a.Schuljahresabschnitts_ID = sja.at(2);
    a.Jahrgang_ID = jg.value("07");
    a.Klassen_ID = gewaehlt;
    a.Schwerbehinderung = true;
    // The callback is asked with a student's ID and stands for the right to change that student.
    // Of the three students, one is created, one is already there and one is refused, and the call
    // as a whole still counts as successful.
    const auto e = groups::AbschnittAnlegen(con(), a, {hat, neu, ohneRecht},
                                            [ohneRecht](qint64 id) { return id != ohneRecht; });
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.angelegt, 1);
    EXPECT_EQ(e.vorhanden, 1);
    EXPECT_EQ(e.verweigert, 1);
    EXPECT_EQ(abschnitte(hat, 2), 1);
    EXPECT_EQ(
        wert(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                            "Schuljahresabschnitts_ID=?"),
             {hat, sja.at(2)}),
        vorherHat);
    EXPECT_EQ(abschnitte(ohneRecht, 2), 0);
    db::ResultSet rs;
    ASSERT_TRUE(
        con().select(QStringLiteral("select Klassen_ID, Klassenart, OrgFormKrz, ASDJahrgang, WechselNr, "
                                    "Hochrechnung, SemesterWertung, Wiederholung, Schwerbehinderung from "
                                    "SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                    "Schuljahresabschnitts_ID=?"),
                     rs, {neu, sja.at(2)}));
    ASSERT_EQ(rs.rows.size(), 1);
    // Positions follow the select list, from 0 for Klassen_ID to 8 for Schwerbehinderung; a column
    // added in the middle shifts the checks after it.
    const auto &z = rs.rows.at(0);
    EXPECT_EQ(z.at(0).toInt(), gewaehlt);
    EXPECT_EQ(z.at(1).toString(), QStringLiteral("BK"));
    EXPECT_EQ(z.at(2).toString(), QStringLiteral("T"));
    EXPECT_EQ(z.at(3).toString(), QStringLiteral("07"));
    EXPECT_EQ(z.at(4).toInt(), 0);
    EXPECT_EQ(z.at(5).toInt(), 0);
    EXPECT_EQ(z.at(6).toString(), QStringLiteral("+"));
    EXPECT_EQ(z.at(7).toString(), QStringLiteral("-"));
    // The true flag set in the input is stored as "+", whereas the repetition left alone above is
    // stored as "-".
    EXPECT_EQ(z.at(8).toString(), QStringLiteral("+"));

    // A filled field wins over the class.
    const int zweiter = schueler(QStringLiteral("Zwei"), QStringLiteral("07"), 1);
    a.Klassenart = QStringLiteral("GT");
    // An empty callback sets no limit: the student gets a section without being asked about. The
    // same class is still chosen, so its BK would appear here if the filled GT did not take
    // precedence.
    ASSERT_TRUE(groups::AbschnittAnlegen(con(), a, {zweiter}, {}).ok);
    EXPECT_EQ(
        wert(QStringLiteral("select Klassenart from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                            "Schuljahresabschnitts_ID=?"),
             {zweiter, sja.at(2)})
            .toString(),
        QStringLiteral("GT"));
}

// A refused insert of the second student leaves the first one's new section unwritten too.
TEST_P(AbschnittDialoge, FailureLeavesNoSection)
{
    const int erster = schueler(QStringLiteral("Erster"), QStringLiteral("07"), 1);
    const int zweiter = schueler(QStringLiteral("Zweiter"), QStringLiteral("07"), 1);
    TAbschnittNeuAngaben a;
    a.Schuljahresabschnitts_ID = sja.at(2);
    a.Jahrgang_ID = jg.value("07");
    // While this object lives, writing a row for the second student into the section table fails,
    // and the error text contains "verweigert".
    gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerLernabschnittsdaten"),
                                   QStringLiteral("Schueler_ID"), zweiter);
    // The order of the list matters. The permitted student comes first, so a section for them
    // would already be written when the second insert fails; the count of 0 below shows that it
    // was taken back.
    const auto e = groups::AbschnittAnlegen(con(), a, {erster, zweiter}, {});
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.fehler.contains(QStringLiteral("verweigert"))) << e.fehler.toStdString();
    EXPECT_EQ(abschnitte(erster, 2), 0);
    EXPECT_EQ(abschnitte(zweiter, 2), 0);
}

// The window: incomplete inputs keep it open with the message; a chosen class fills its fields;
// "Übernehmen" writes and closes with OK.
TEST_P(AbschnittDialoge, WindowChecksFillsFromClassAndCreates)
{
    const int sid = schueler(QStringLiteral("Fenster"), QStringLiteral("07"), 1);
    // The class belongs to grade 08 while the student is in 07, so the grade found in the new
    // section at the end can come only from the chosen class.
    const int k =
        klasseMit(2, QStringLiteral("7c"), QStringLiteral("08"), QStringLiteral("BK"), QStringLiteral("T"));
    Antworten antworten;
    groups::TFrm_AbschnittNeuIndiv dlg(&con(), {sid}, {});
    EXPECT_TRUE(dlg.windowTitle().endsWith(QStringLiteral(" anlegen")));
    dlg.btnOKClick();
    EXPECT_EQ(antworten.texte, QStringList{QStringLiteral("Angaben unvollständig")});
    // The result is still 0, so the refused click did not close the window with OK, and the same
    // window can be used further.
    EXPECT_EQ(dlg.result(), 0);

    groups::dialoghilfe::SchluesselSetzen(dlg.ledSchuljahr, sja.at(2));
    // Selecting a key is followed by a direct call of the matching handler, the term before the
    // class. The text check on ledKlasse makes sure that the class is found in the list before its
    // values are taken over.
    dlg.SchuljahrGewaehlt();
    groups::dialoghilfe::SchluesselSetzen(dlg.ledKlasse, k);
    ASSERT_EQ(dlg.ledKlasse->currentText(), QStringLiteral("7c"));
    dlg.KlasseGewaehlt();
    EXPECT_EQ(groups::dialoghilfe::Schluessel(dlg.ledASDJahrgang).toInt(), jg.value("08"));
    // No branch chosen: the regulation list stays closed with its message.
    groups::dialoghilfe::SchluesselSetzen(dlg.ledSGL, QVariant());
    // An empty branch makes the filter return false and report it, yet the OK below succeeds, so
    // the branch is not required for creating a section.
    EXPECT_FALSE(dlg.PruefOrdnungenFiltern());
    EXPECT_EQ(antworten.texte.last(), QStringLiteral("Keine Schulgliederung definiert"));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), int(ui::mrOk));
    EXPECT_EQ(abschnitte(sid, 2), 1);
    EXPECT_EQ(
        wert(QStringLiteral("select Jahrgang_ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                            "Schuljahresabschnitts_ID=?"),
             {sid, sja.at(2)})
            .toInt(),
        jg.value("08"));
}

// Conference and certificate dates: only the given one is written, bound as a date; a student
// without a section there or without the right is left alone.
TEST_P(AbschnittDialoge, DatesOnlyTheGivenOneAndOnlyPermitted)
{
    const int a = schueler(QStringLiteral("A"));
    const int b = schueler(QStringLiteral("B"));
    const int ohne = schueler(QStringLiteral("Ohne"), QStringLiteral("07"), 1); // no section in sja[2]
    // An old certificate date makes it visible whether a run that carries just the conference date
    // leaves the other column alone.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisDatum=? where Schueler_ID=?"),
        {QDate(2020, 1, 1), a});
    struct Fall
    {
        const char *konf, *zeugnis;
        const char *erwartKonf, *erwartZeugnis;
    };
    // The cases build on each other: the second expects the conference date 2024-06-20 that the
    // first one wrote, so their order must stay.
    const Fall faelle[] = {
        {"2024-06-20", nullptr, "2024-06-20", "2020-01-01"},
        {nullptr, "2024-06-28", "2024-06-20", "2024-06-28"},
    };
    for (const Fall &f : faelle) {
        // The second list names the students who may be changed. One student is in the call but
        // not in that list, and ohne is in it but has no section in the term, so both reasons for
        // skipping are covered.
        auto &ruf = aufruf({a, b, ohne}, QList<qint64>{a, ohne});
        ruf.optionen.insert(QStringLiteral("abschnitt"), sja.at(2));
        // A date that is not given is left out of the options altogether instead of being passed
        // as an empty text.
        if (f.konf)
            ruf.optionen.insert(QStringLiteral("konferenzdatum"), QString::fromLatin1(f.konf));
        if (f.zeugnis)
            ruf.optionen.insert(QStringLiteral("zeugnisdatum"), QString::fromLatin1(f.zeugnis));
        const auto e = groups::Execute_AbschnittAEndern(ruf);
        EXPECT_TRUE(e.fehler.isEmpty());
        // A column name cannot be bound as a parameter, so it is put into the text, while student
        // and term stay bound. A null date comes back as an empty string.
        auto datum = [&](const char *spalte, qint64 sid) {
            return wert(QStringLiteral("select %1 from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                       "Schuljahresabschnitts_ID=?")
                            .arg(QLatin1String(spalte)),
                        {sid, sja.at(2)})
                .toDate()
                .toString(Qt::ISODate);
        };
        EXPECT_EQ(datum("Konferenzdatum", a), QLatin1String(f.erwartKonf));
        EXPECT_EQ(datum("ZeugnisDatum", a), QLatin1String(f.erwartZeugnis));
        // This student has a section in the term but was not permitted, so the date must still be
        // missing after both runs.
        EXPECT_EQ(datum("Konferenzdatum", b), QString());
    }
    EXPECT_EQ(abschnitte(ohne, 2), 0);
    // Neither date: the message, nothing written.
    auto &leer = aufruf({a}, QList<qint64>{a});
    groups::Execute_AbschnittAEndern(leer);
    EXPECT_EQ(leer.lauf.befunde(), QStringList{QStringLiteral("Fehlerhafte Datumsangaben")});
}

// Each TEST_P above runs once on SQLite and once on MariaDB, with the backend's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AbschnittDialoge,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

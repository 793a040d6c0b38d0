/*
 * Checks the group actions for certificates, leaving data and warning letters, from the plain
 * matching rule up to the dialogs. Certificate assignments are matched against students' sections,
 * and the hits are written as print jobs into a queue table per user, which the tests read back.
 * For warnings, a condition with bound values is built and run against real rows, then applied to
 * a student list through its dialog. The matching test needs no database; the others build on the
 * school fixture. The dialog test also touches the shared TessilSettings and the modal answer
 * hook, and expects the options to be inactive again after cancelling.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "groups/dialoge/druckgruppen.h"
#include "groups/dialoge/stammdatengruppen.h"
#include "groups/gruppenaktion.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"
#include "students/schueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using groups::TZeugnisAbschnitt;
using groups::TZeugnisZuordnung;

// Criteria set on both sides must agree; open ones are ignored; a negative leaving kind wants a
// section without one.
TEST(Zeugniszuordnung, Matching)
{
    // The two sections differ only in leaving kind and certificate kind. Comparing them shows
    // whether a criterion is treated as open on the section's side or as contradicting it.
    TZeugnisAbschnitt ohneArt;
    ohneArt.Jahrgang_ID = 5;
    ohneArt.Abschluss = QStringLiteral("HA9");
    TZeugnisAbschnitt mitArt = ohneArt;
    mitArt.AbschlussArt = 2;
    mitArt.Zeugnisart = QStringLiteral("JV");
    struct Fall
    {
        // The two flags are the expected results for ohneArt and mitArt, in that order.
        const char *name;
        TZeugnisZuordnung z;
        bool ohne, mit;
    };
    // Starts from an assignment with all criteria open and lets the lambda set some, so each row
    // below names only what it tests.
    auto zu = [](auto setzen) {
        TZeugnisZuordnung z;
        setzen(z);
        return z;
    };
    // Kind 3 fits ohneArt, which has no kind set, but not mitArt, where 3 meets 2. Kind -1 is not
    // an open criterion: it fits ohneArt and rejects mitArt just because that has a kind. Grade
    // level 6 fails on both, as both sections have 5.
    const Fall faelle[] = {
        {"keine Kriterien", {}, true, true},
        {"Abschlussart -1", zu([](auto &z) { z.AbschlussArt = -1; }), true, false},
        {"Abschlussart 2", zu([](auto &z) { z.AbschlussArt = 2; }), true, true},
        {"Abschlussart 3", zu([](auto &z) { z.AbschlussArt = 3; }), true, false},
        {"Jahrgang 6", zu([](auto &z) { z.Jahrgang_ID = 6; }), false, false},
        {"Jahrgang 5", zu([](auto &z) { z.Jahrgang_ID = 5; }), true, true},
        {"Abschluss anders", zu([](auto &z) { z.Abschluss = QStringLiteral("MSA"); }), false, false},
        {"Zeugnisart JV", zu([](auto &z) { z.Zeugnisart = QStringLiteral("JV"); }), true, true},
        {"Zeugnisart HJ", zu([](auto &z) { z.Zeugnisart = QStringLiteral("HJ"); }), true, false},
        {"AbschlussBB", zu([](auto &z) { z.AbschlussBB = QStringLiteral("X"); }), true, true},
    };
    for (const Fall &f : faelle) {
        EXPECT_EQ(groups::ZeugnisZuordnungPasst(f.z, ohneArt), f.ohne) << f.name;
        EXPECT_EQ(groups::ZeugnisZuordnungPasst(f.z, mitArt), f.mit) << f.name;
    }
    // Offered: grade level open or among the sections', the vocational class only at BK.
    QList<TZeugnisZuordnung> alle{zu([](auto &z) { z.ID = 1; }), zu([](auto &z) {
                                      z.ID = 2;
                                      z.Jahrgang_ID = 6;
                                  }),
                                  zu([](auto &z) {
                                      z.ID = 3;
                                      z.Fachklasse_ID = 9;
                                  })};
    QList<qint64> ids;
    // Assignment 2 drops out because grade level 6 is not among the sections'. Assignment 3 stays,
    // as its vocational class is not looked at when the last argument is false.
    for (const auto &z : groups::ZuordnungenFuerAbschnitte(alle, {ohneArt}, false))
        ids << z.ID;
    EXPECT_EQ(ids, (QList<qint64>{1, 3}));
    ids.clear();
    // Now the vocational class counts: the section has no class 9, so assignment 3 goes as well.
    // Unlike in ZeugnisZuordnungPasst, a value missing in the section does not count as a match
    // here.
    for (const auto &z : groups::ZuordnungenFuerAbschnitte(alle, {ohneArt}, true))
        ids << z.ID;
    EXPECT_EQ(ids, (QList<qint64>{1}));
}

class Druckgruppen : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare the complete queue of a user, so no rows from elsewhere may be left. A
        // table name cannot be bound as a parameter and is therefore put into the text.
        for (const char *t : {"ZuordnungReportvorlagen", "SchuelerReportvorlagen"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    // The template name is the description plus ".rtm", so a queue row can be traced to its
    // assignment. An argument left out is stored as NULL, meaning an open criterion.
    int zuordnung(const QString &beschreibung, const QVariant &abschlussArt = {},
                  const QVariant &jahrgang = {})
    {
        return fx->insert(QStringLiteral("ZuordnungReportvorlagen"),
                          {"Beschreibung", "Gruppe", "ReportVorlage", "AbschlussArt", "Jahrgang_ID"},
                          {beschreibung, QStringLiteral("G"), beschreibung + QStringLiteral(".rtm"),
                           abschlussArt, jahrgang});
    }
    // Turns each job into "template:ids", for example "alle.rtm:1,2". Sorting by template makes
    // the result independent of the order of insertion.
    QStringList queue(int user)
    {
        db::ResultSet rs;
        con().select(
            QStringLiteral("select ReportVorlage, Schueler_IDs from SchuelerReportvorlagen where User_ID="
                           ":u order by ReportVorlage"),
            rs, QVariantMap{{QStringLiteral("u"), user}});
        QStringList z;
        for (const auto &r : rs.rows)
            z << r.value(0).toString() + QLatin1Char(':') + r.value(1).toString();
        return z;
    }
    // Reads each student's section in the term sja.at(2). A student for whom none is found is left
    // out, so the list can be shorter than the ids.
    QList<TZeugnisAbschnitt> abschnitte(const QList<qint64> &ids)
    {
        QList<TZeugnisAbschnitt> l;
        for (qint64 id : ids)
            if (auto a = groups::ZeugnisAbschnittLesen(con(), id, sja.at(2)))
                l << *a;
        return l;
    }
};

// One row per ticked assignment with its matching permitted students; the user's earlier queue
// goes, another user's stays; an assignment deleted meanwhile is skipped; nothing found still
// clears the queue.
TEST_P(Druckgruppen, QueuePerAssignment)
{
    const int a = schueler(QStringLiteral("A"));
    const int b = schueler(QStringLiteral("B"));
    const int fremd = schueler(QStringLiteral("Fremd"));
    // B gets a leaving kind, so the assignment with -1 can only match A.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set AbschlussArt=4 where Schueler_ID=?"), {b});
    const int alle = zuordnung(QStringLiteral("alle"));
    const int ohne = zuordnung(QStringLiteral("ohneArt"), -1);
    // The students are created without naming a grade level and must not be in 09 for this test;
    // the assignment then finds nobody.
    const int anderer = zuordnung(QStringLiteral("Jahrgang09"), {}, jg.value("09"));
    sql(QStringLiteral("insert into SchuelerReportvorlagen (User_ID, Schueler_IDs, ReportVorlage) values "
                       "(7,'1','alt.rtm'),(8,'1','andere.rtm')"));
    // Refuses one student, who must be missing from the job although the section matches the open
    // assignment.
    const auto erlaubt = [fremd](qint64 sid, int) { return sid != fremd; };
    auto e = groups::ZeugnisAuftraegeEinreihen(con(), 7, {alle, ohne, anderer, 99999},
                                               abschnitte({a, b, fremd}), erlaubt);
    ASSERT_TRUE(e.fehler.isEmpty()) << e.fehler.toStdString();
    // "alle" matches A and B, "ohneArt" only A, and "Jahrgang09" nobody, which makes two rows. The
    // id 99999 does not exist; it is reported and does not stop the others.
    EXPECT_EQ(e.angehaengt, 2);
    EXPECT_EQ(e.nichtGefunden, QStringList{QStringLiteral("99999")});
    EXPECT_EQ(queue(7), (QStringList{QStringLiteral("alle.rtm:%1,%2").arg(a).arg(b),
                                     QStringLiteral("ohneArt.rtm:%1").arg(a)}));
    EXPECT_EQ(queue(8).size(), 1);
    // A run without a match still removes the two jobs written above.
    e = groups::ZeugnisAuftraegeEinreihen(con(), 7, {anderer}, abschnitte({a, b}), erlaubt);
    EXPECT_EQ(e.angehaengt, 0);
    EXPECT_TRUE(queue(7).isEmpty());
}

// A refused queue row takes back the clearing too: the user's earlier jobs stay.
TEST_P(Druckgruppen, QueueAllOrNothing)
{
    const int a = schueler(QStringLiteral("A"));
    const int alle = zuordnung(QStringLiteral("alle"));
    sql(QStringLiteral("insert into SchuelerReportvorlagen (User_ID, Schueler_IDs, ReportVorlage) values "
                       "(7,'1','alt.rtm')"));
    // Has to come after the insert above, because that row also has User_ID 7 and would be refused
    // too.
    gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerReportvorlagen"), QStringLiteral("User_ID"),
                                   7);
    const auto e = groups::ZeugnisAuftraegeEinreihen(con(), 7, {alle}, abschnitte({a}),
                                                     [](qint64, int) { return true; });
    EXPECT_FALSE(e.fehler.isEmpty());
    EXPECT_EQ(e.angehaengt, 0);
    // The old job must be back with its content, so clearing and inserting have to succeed or fail
    // together.
    EXPECT_EQ(queue(7), QStringList{QStringLiteral("alt.rtm:1")});
}

// "Abgänger" without date, kind and remark writes only the status and the leaving grade level;
// a student not permitted keeps everything.
TEST_P(Druckgruppen, LeavingDataOnlyWhatIsGiven)
{
    const int a = schueler(QStringLiteral("A"), QStringLiteral("09"));
    const int fremd = schueler(QStringLiteral("Fremd"), QStringLiteral("09"));
    // Existing values make it visible whether an entry left out is kept or overwritten with
    // nothing.
    sql(QStringLiteral("update Schueler set Entlassgrund='alt', Entlassart='X' where ID in (?,?)"),
        {a, fremd});
    groups::TAusschulung angaben;
    angaben.status = 9;
    // Both students are chosen, but the second list permits only A, hence one processed student.
    auto e = groups::AusschulungSchreiben(aufruf({a, fremd}, QList<qint64>{a}), angaben);
    ASSERT_TRUE(e.fehler.isEmpty());
    EXPECT_EQ(e.bearbeitet, 1);
    db::ResultSet rs;
    con().select(
        QStringLiteral("select Status, Entlassgrund, Entlassart, Entlassdatum, Entlassjahrgang_ID from "
                       "Schueler where ID=:id"),
        rs, QVariantMap{{QStringLiteral("id"), a}});
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0].value(0).toInt(), 9);
    EXPECT_EQ(rs.rows[0].value(1).toString(), QStringLiteral("alt"));
    EXPECT_EQ(rs.rows[0].value(2).toString(), QStringLiteral("X"));
    EXPECT_TRUE(rs.rows[0].value(3).isNull());
    // The leaving grade level is not part of the given data; it comes from the student's own level
    // 09.
    EXPECT_EQ(rs.rows[0].value(4).toInt(), jg.value("09"));
    EXPECT_EQ(wert(QStringLiteral("select Status from Schueler where ID=?"), {fremd}).toInt(), 2);
    // The values are given in the order status, date, reason, kind; changing the member order of
    // TAusschulung would change their meaning here.
    angaben = {8, QDate(2024, 7, 1), QStringLiteral("Umzug"), QStringLiteral("HA")};
    e = groups::AusschulungSchreiben(aufruf({a}), angaben);
    // first() is evaluated only when the assertion fails, and then the list is not empty.
    ASSERT_TRUE(e.fehler.isEmpty()) << e.fehler.first().meldung.toStdString();
    EXPECT_EQ(wert(QStringLiteral("select Entlassgrund from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("Umzug"));
    EXPECT_EQ(wert(QStringLiteral("select Entlassart from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("HA"));
}

// The warning condition on the real list: which warnings count by section, date option and print
// kind; the dates bound; "Volljaehrig" restricted once; the marked students only.
TEST_P(Druckgruppen, WarningCondition)
{
    // The new variable hides the method of the same name already in its own initializer, so this->
    // is needed.
    const int fach = this->fach(QStringLiteral("D"));
    const int ohneDatum = schueler(QStringLiteral("OhneDatum"));
    const int maerz = schueler(QStringLiteral("Maerz"));
    const int herbst = schueler(QStringLiteral("Herbst"));
    const int keine = schueler(QStringLiteral("Keine"));
    const int volljaehrig = schueler(QStringLiteral("Volljaehrig"));
    // Everyone is first set to not of age and then one student to of age. That student has a
    // warning too, but must be missing from all expected lists.
    sql(QStringLiteral("update Schueler set Volljaehrig='-'"));
    sql(QStringLiteral("update Schueler set Volljaehrig='+' where ID=?"), {volljaehrig});
    // Adds a subject with grade 5 to the student's section in the term sja.at(2) and marks it as
    // warned. An empty QVariant as the date stands for a warning that has not been dated yet.
    auto warnung = [&](int sid, const QVariant &datum) {
        const int ab =
            wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                "Schuljahresabschnitts_ID=?"),
                 {sid, sja.at(2)})
                .toInt();
        const int l = leistung(ab, fach, QStringLiteral("5"));
        sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='+', Warndatum=? where ID=?"),
            {datum, l});
    };
    warnung(ohneDatum, QVariant());
    warnung(maerz, QDate(2025, 3, 10));
    warnung(herbst, QDate(2024, 10, 1));
    warnung(volljaehrig, QVariant());
    // This student has a subject row but no warning, so a condition that looks only for the row's
    // existence would wrongly find the student.
    fx->insert(
        QStringLiteral("SchuelerLeistungsdaten"), {"Abschnitt_ID", "Fach_ID", "Warnung"},
        {wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {keine}),
         fach, QStringLiteral("-")});
    // Runs the condition inside a real statement with its own bound values, so a missing or
    // misnamed parameter shows up as an SQL error. The hits are sorted by id, which is the order
    // in which the students were created and are listed below.
    auto treffer = [&](const groups::TMahnBedingung &b) {
        db::ResultSet rs;
        EXPECT_TRUE(con().select(QStringLiteral("select Schueler.ID from Schueler where ") + b.bedingung +
                                     QStringLiteral(" order by Schueler.ID"),
                                 rs, b.werte))
            << con().lastErrorText().toStdString() << b.bedingung.toStdString();
        QList<qint64> ids;
        for (const auto &r : rs.rows)
            ids << r.value(0).toLongLong();
        return ids;
    };
    struct Fall
    {
        const char *name;
        int abschnitt;
        TMahnDruckart art;
        bool nurOhneDatum;
        QList<qint64> erwartet;
    };
    // With school year 2024, letters for the second section drop the warning of 1 October 2024 and
    // keep the one of 10 March 2025. Lists for the second section and letters for the first keep
    // both. The option for undated warnings leaves only the student without a date.
    const Fall faelle[] = {
        {"1. Abschnitt, alle Daten", 1, mdBriefe, false, {ohneDatum, maerz, herbst}},
        {"1. Abschnitt, nur ohne Datum", 1, mdBriefe, true, {ohneDatum}},
        {"2. Abschnitt, Briefe", 2, mdBriefe, false, {ohneDatum, maerz}},
        {"2. Abschnitt, Briefe ohne Datum", 2, mdBriefe, true, {ohneDatum}},
        {"2. Abschnitt, Listen", 2, mdListe, false, {ohneDatum, maerz, herbst}},
    };
    // The base condition brings its own parameter; MahnBedingung must hand :st on together with
    // the values it adds.
    const QString basis = QStringLiteral("Schueler.Status=:st");
    const QVariantMap basisWerte{{QStringLiteral("st"), 2}};
    for (const Fall &f : faelle) {
        TMahnOptionen o;
        o.Druckart = f.art;
        o.AusgabeNurOhneDatum = f.nurOhneDatum;
        EXPECT_EQ(treffer(groups::MahnBedingung(basis, basisWerte, o, sja.at(2), f.abschnitt, 2024)),
                  f.erwartet)
            << f.name;
    }
    // Already restricted (written out or bound): not a second time.
    for (const auto &[b, w] : {std::pair{QStringLiteral("Schueler.Volljaehrig='-'"), QVariantMap{}},
                               std::pair{QStringLiteral("Schueler.Volljaehrig=:v"),
                                         QVariantMap{{QStringLiteral("v"), QStringLiteral("-")}}}}) {
        // Counts how often the column name occurs in the text. Two hits would mean that the
        // restriction was added to one already there.
        const auto m = groups::MahnBedingung(b, w, TMahnOptionen{}, sja.at(2), 1, 2024);
        EXPECT_EQ(m.bedingung.count(QStringLiteral("Volljaehrig")), 1) << m.bedingung.toStdString();
    }
    // Here the list is bound to "+", which is not the wanted restriction, so one is added. It has
    // its own parameter name and leaves the value of :v untouched.
    const auto bound = groups::MahnBedingung(QStringLiteral("Schueler.Volljaehrig=:v"),
                                             {{QStringLiteral("v"), QStringLiteral("+")}}, TMahnOptionen{},
                                             sja.at(2), 1, 2024);
    EXPECT_TRUE(bound.bedingung.contains(QStringLiteral("Schueler.Volljaehrig=:mahnVolljaehrig")));
    TMahnOptionen o;
    // The last argument narrows the result to the marked students. One of the two has no warning,
    // so only the other remains.
    EXPECT_EQ(treffer(groups::MahnBedingung(basis, basisWerte, o, sja.at(2), 1, 2024, {maerz, keine})),
              QList<qint64>{maerz});
}

// The dialog on a real student list: a run finding nobody stays open with its line; cancelling
// restores the former list and the options.
TEST_P(Druckgruppen, WarningDialogCancelRestoresList)
{
    // The list statement is written for the server; on a bare SQLite file it lacks the program's
    // provider adaptation.
    if (!mariadb())
        GTEST_SKIP() << "student list statement needs MariaDB here";
    // Neither student has a warning, so the print run below finds nobody.
    schueler(QStringLiteral("A"));
    schueler(QStringLiteral("B"));
    db::Query query(&con());
    TSchueler liste(&query);
    liste.Bedingung = QStringLiteral("Schueler.Status=:st");
    liste.BedingungWerte = {{QStringLiteral("st"), 2}};
    ASSERT_EQ(liste.Lese_Daten(), 2);
    QStringList texte;
    // Answers each modal dialog with No and records its message, since nobody is there to click.
    // The former answerer is kept because this one refers to a local variable and must be taken
    // out again.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            texte << box->Msg();
        return int(ui::mrNo);
    });
    {
        // The dialog works on the caller's list, so changes it makes to the condition are visible
        // in liste and query outside this block.
        groups::TFrm_MahnungOptionen dlg(nullptr, &liste);
        // Choosing lists switches off the options that concern dates; going back to letters ticks
        // the setting of the date again.
        dlg.rbListen->click();
        EXPECT_FALSE(dlg.chbxNurOhneDatum->isEnabled());
        EXPECT_FALSE(dlg.chbxDatumSetzen->isChecked());
        dlg.rbBriefe->click();
        EXPECT_TRUE(dlg.chbxDatumSetzen->isChecked());
        dlg.btnDruckenClick();
        EXPECT_EQ(dlg.GemahnteSchueler, 0);
        // isHidden() is asked because the dialog is never shown: isVisible() would be false for
        // both labels.
        EXPECT_FALSE(dlg.lblNichtGefunden->isHidden());
        EXPECT_TRUE(dlg.lblHinweis->isHidden());
        // While the dialog is open, the list's own query holds the filtered result, here empty,
        // and the options are marked as active.
        EXPECT_EQ(query.recordCount(), 0);
        EXPECT_TRUE(TessilSettings->FMahnOptionen.Aktiv);
        // Cancelling must undo both: the condition and its rows go back to the two students, and
        // the options become inactive.
        dlg.reject();
    }
    ui::setModalAnswerer(vorher);
    EXPECT_EQ(liste.Bedingung, QStringLiteral("Schueler.Status=:st"));
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_FALSE(liste.Automatic);
    EXPECT_FALSE(TessilSettings->FMahnOptionen.Aktiv);
    // The question about the date is asked even though the run finds nobody; it was answered with
    // No.
    EXPECT_TRUE(texte.contains(QStringLiteral("Jetzt das Mahndatum setzen?")));
}

// Renders the dialogs of the print and master-data group actions for review when asked to.
TEST_P(Druckgruppen, Screenshots)
{
    const QString bilder = qEnvironmentVariable("TESSIL_SCREENSHOTS");
    // Runs only with SQLite and with the variable set; its value is the folder the pictures go to.
    if (bilder.isEmpty() || mariadb())
        GTEST_SKIP() << "TESSIL_SCREENSHOTS not set";
    QDir().mkpath(bilder);
    const int a = schueler(QStringLiteral("A"));
    zuordnung(QStringLiteral("Halbjahreszeugnis Sek I"));
    zuordnung(QStringLiteral("Abgangszeugnis ohne Abschluss"), -1);
    fx->insert(QStringLiteral("K_Vermerkart"), {"Bezeichnung"}, {QStringLiteral("Lob")});
    const int adresse = fx->insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"},
                                   {QStringLiteral("Tischlerei Holz GmbH")});
    fx->insert(QStringLiteral("AllgAdrAnsprechpartner"), {"Adresse_ID", "Name"},
               {adresse, QStringLiteral("Meier")});
    groups::TGruppenAktion engine;
    // The engine fetches its student list through this callback, possibly after this statement, so
    // the student's id is captured by value.
    engine.listenQuelle = [this, a] {
        groups::TListenAbfrage q;
        q.connection = &con();
        q.sql = QStringLiteral(
                    "select Schueler.*, SchuelerLernabschnittsdaten.Jahrgang_ID from Schueler join "
                    "SchuelerLernabschnittsdaten on SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID "
                    "where Schueler.ID=%1")
                    .arg(a);
        return q;
    };
    // The dialogs are drawn for a logged-in administrator, so missing rights do not change what
    // they show.
    TBenutzerRechte rechte;
    rechte.Angemeldet = rechte.IstAdmin = true;
    engine.benutzerRechte = [rechte] { return rechte; };
    db::Query query(&con());
    TSchueler liste(&query);
    // The dialogs are never shown, so their size is fitted to the content before grab() renders
    // them into a picture.
    auto speichern = [&bilder](QWidget &w, const char *name) {
        w.adjustSize();
        w.grab().save(QStringLiteral("%1/%2.png").arg(bilder, QLatin1String(name)));
    };
    groups::TFrm_AngabenAusschulung ausschulung(&engine);
    speichern(ausschulung, "angabenausschulung");
    groups::TFrm_GruppenZeugnisAusgabe zeugnis(&engine);
    // The list is filled by an explicit call, so that the two assignments created above appear in
    // the picture.
    zeugnis.ListeFuellen();
    speichern(zeugnis, "gruppenzeugnisausgabe");
    groups::TFrm_MahnungOptionen mahnung(&engine, &liste);
    speichern(mahnung, "mahnungoptionen");
    groups::TFrm_GruppenBetrieb betrieb(&engine);
    betrieb.AdresseSetzen(adresse);
    speichern(betrieb, "gruppenbetrieb");
    groups::TFrm_AusweisNummern ausweis(&engine);
    speichern(ausweis, "ausweisnummern");
    groups::TFrm_VermerkeMerkmaleLoeschen vermerke(&engine);
    speichern(vermerke, "vermerkemerkmaleloeschen");
    groups::TFrm_DokVerwLeeren dok(&engine);
    speichern(dok, "dokverwleeren");
}

// Each TEST_P runs once per database. The dialog test skips itself on SQLite and the screenshots
// on MariaDB, while the matching test is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Druckgruppen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

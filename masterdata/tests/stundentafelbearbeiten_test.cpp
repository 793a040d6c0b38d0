// The timetable editor and its rules on a real school database of either kind: columns by school
// form, the subject order, the vocational-class drop-down, copying subjects without doubles and
// all or nothing, "Neu sortieren", the standard timetables of a primary school, and the export.

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include "core/db/field.h"
#include "editortestsupport.h"
#include "katalogtestsupport.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/stundentafelbearbeiten.h"
#include "masterdata/stundentafelregeln.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

TEST(StundentafelRegeln, ColumnsBySchoolFormAndBranchCount)
{
    // Expected columns for a school form and its number of branches. sfGY hides the branch column
    // with one branch and shows it with two, while sfBF shows it with one already. sfBK and sfSB
    // have the vocational class in place of the grade level.
    struct Case
    {
        TSchulForm sf;
        int gliederungen;
        bool gliederung, jahrgang, fachklasse, bezeichnung;
        const char *titel;
    } cases[] = {
        {sfBF, 1, true, true, false, false, "Lehrgang"},  {sfBK, 1, true, false, true, true, "Gliederung"},
        {sfSB, 3, true, false, true, true, "Gliederung"}, {sfGY, 1, false, true, false, true, "Gliederung"},
        {sfGY, 2, true, true, false, true, "Gliederung"}, {sfG, 0, false, true, false, true, "Gliederung"},
    };
    for (const Case &c : cases) {
        const TStundentafelSpalten s = StundentafelSpalten(c.sf, c.gliederungen);
        SCOPED_TRACE(int(c.sf));
        EXPECT_EQ(s.gliederung, c.gliederung);
        EXPECT_EQ(s.jahrgang, c.jahrgang);
        EXPECT_EQ(s.fachklasse, c.fachklasse);
        EXPECT_EQ(s.bezeichnung, c.bezeichnung);
        EXPECT_EQ(s.gliederungTitel, QLatin1String(c.titel));
    }
    // The drop-downs follow similar rules: sfGY offers the grade level but not the branch, sfBF
    // the branch but not the vocational class.
    EXPECT_TRUE(StundentafelLookups(sfGY).jahrgang);
    EXPECT_FALSE(StundentafelLookups(sfGY).gliederung);
    EXPECT_TRUE(StundentafelLookups(sfBF).gliederung);
    EXPECT_FALSE(StundentafelLookups(sfBF).fachklasse);
    EXPECT_TRUE(StundentafelLookups(sfSB).fachklasse);
}

TEST(StundentafelRegeln, SubjectOrderSortFieldAndVocationalFilter)
{
    // The second argument tells whether there is a grade level, the third names its stage. sfBK
    // and sfBF give 3 even without a grade level or with "SI"; for sfGY the stage decides, "SII-1"
    // giving 3 and "SI" giving 2.
    EXPECT_EQ(StundentafelFachSortierung(sfBK, false, ""), 3);
    EXPECT_EQ(StundentafelFachSortierung(sfBF, true, "SI"), 3);
    EXPECT_EQ(StundentafelFachSortierung(sfGY, true, "SII-1"), 3);
    EXPECT_EQ(StundentafelFachSortierung(sfGY, true, "SI"), 2);
    EXPECT_EQ(StundentafelFachSortierung(sfGY, false, ""), -1); // no grade level: unchanged
    // sfSB takes the S2 order even with an empty stage, whereas sfGE takes it for "SII-2" and the
    // plain order for "SI".
    EXPECT_EQ(StundentafelSortierFeld(sfSB, ""), QStringLiteral("SortierungS2"));
    EXPECT_EQ(StundentafelSortierFeld(sfGE, "SII-2"), QStringLiteral("SortierungS2"));
    EXPECT_EQ(StundentafelSortierFeld(sfGE, "SI"), QStringLiteral("Sortierung"));
    // No branch means no filter text. A quote inside the branch is doubled, so A'1 becomes 'A''1'
    // and can't end the SQL string early.
    EXPECT_EQ(StundentafelFachklassenFilter(""), QString());
    EXPECT_EQ(StundentafelFachklassenFilter("A01"), QStringLiteral("BKIndexTyp='A01'"));
    EXPECT_EQ(StundentafelFachklassenFilter("A'1"), QStringLiteral("BKIndexTyp='A''1'"));
    // A timetable name taken from a vocational class is cut to 50 characters, here from 60.
    EXPECT_EQ(StundentafelBezeichnungAusFachklasse(QString(60, QLatin1Char('x'))).size(), 50);
}

// Fixture for the database tests: small helpers insert rows by plain SQL and read them back the
// same way, so results are checked in the database and not through the editor's own datasets.
// Message dialogs are answered from a queue and logged.
class StundentafelTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Logs each message dialog as "title: text" and answers with the front of dlgAntworten, or
        // with Ok once the queue is empty. A test that needs Yes or No must queue it before the
        // action. Other dialogs get an empty QVariant.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->windowTitle() + QStringLiteral(": ") + m->Msg();
                if (!dlgAntworten.empty()) {
                    const int a = dlgAntworten.front();
                    dlgAntworten.pop_front();
                    return a;
                }
                return int(ui::mrOk);
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        // The editor goes first, because it works on objects and a connection that belong to the
        // base fixture. The answerer captures this fixture and must not outlive it.
        editor.reset();
        ui::setModalAnswerer({});
        KatalogTest::TearDown();
    }
    // The abbreviation also serves as the subject's name. stat is the statistics code, which may
    // differ from it, and sortS2 is the second sort value that the S2 order uses.
    void fach(int id, const char *krz, const char *stat, int sort, int sortS2 = 0)
    {
        exec(QStringLiteral(
                 "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, Sortierung, "
                 "SortierungS2, Sichtbar) values (?, ?, ?, ?, ?, ?, '+')"),
             {id, QLatin1String(krz), QLatin1String(stat), QLatin1String(krz), sort, sortS2});
    }
    // asd fills both the grade level's code and its internal abbreviation. The ID is independent
    // of it: in the tests "01" has ID 11.
    void jahrgang(int id, const char *asd, int sort)
    {
        exec(QStringLiteral(
                 "insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, Sortierung, Sichtbar) "
                 "values (?, ?, ?, ?, '+')"),
             {id, QLatin1String(asd), QLatin1String(asd), sort});
    }
    // A jahrgangId of 0 stores NULL, a timetable without a grade level. The ID doubles as the sort
    // value, so timetable 100 sorts behind a new one with 30. ASDJahrgang is left unset.
    void tafel(int id, const char *bez, int jahrgangId, const char *sgl = "***")
    {
        exec(QStringLiteral(
                 "insert into Stundentafel (ID, Bezeichnung, Jahrgang_ID, SGL, Sichtbar, Sortierung) "
                 "values (?, ?, ?, ?, '+', ?)"),
             {id, QLatin1String(bez), jahrgangId > 0 ? QVariant(jahrgangId) : QVariant(), QLatin1String(sgl),
              id});
    }
    // The row's ID is also its sort value, which gives the resort test a known starting order.
    void tafelFach(int id, int tafelId, int fachId, int std)
    {
        exec(QStringLiteral(
                 "insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, KursartAllg, WochenStd, "
                 "Sortierung) values (?, ?, ?, 'PUK', ?, ?)"),
             {id, tafelId, fachId, std, id});
    }
    // One line per timetable in list order, the five columns joined by "|". A NULL shows as an
    // empty part, as in "Alt 1||11|***|100", where ASDJahrgang was not set.
    QStringList tafeln()
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select Bezeichnung, ASDJahrgang, Jahrgang_ID, SGL, Sortierung from Stundentafel "
                           "order by Sortierung, ID"),
            rs);
        QStringList out;
        for (const auto &r : rs.rows)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                            r[4].toString());
        return out;
    }
    // "FachKrz:Stunden" of a timetable in its order.
    QStringList faecherVon(const QString &bezeichnung)
    {
        // Sorted by row ID and not by Sortierung, and found by the timetable's name, so that name
        // has to be unique within a test.
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select F.FachKrz, SF.WochenStd, SF.KursartAllg from Stundentafel_Faecher SF, "
                           "EigeneSchule_Faecher F, Stundentafel T where F.ID=SF.Fach_ID and "
                           "T.ID=SF.Stundentafel_ID and T.Bezeichnung=? order by SF.ID"),
            rs, {bezeichnung});
        QStringList out;
        for (const auto &r : rs.rows)
            out << r[0].toString() + QLatin1Char(':') + r[1].toString();
        return out;
    }
    // Sorted by subject ID, so the expected lists do not depend on the order in which rows were
    // inserted.
    QList<int> tafelFaecher(int tafelId)
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral(
                "select Fach_ID from Stundentafel_Faecher where Stundentafel_ID=? order by Fach_ID"),
            rs, {tafelId});
        QList<int> out;
        for (const auto &r : rs.rows)
            out << r[0].toInt();
        return out;
    }
    // Sets up both catalogue objects, the subject rows first and then the timetables. Only the
    // timetable object is returned, since that is the one the editor takes as its list.
    TStundentafel *objekte()
    {
        Definition f;
        f.name = QStringLiteral("Stundentafel-Fächer");
        f.tabelle = QStringLiteral("Stundentafel_Faecher");
        f.sortierFelder = {QStringLiteral("Sortierung;Sortierung")};
        f.required = QStringLiteral("Fach_ID");
        objekt<TStdTafel_Fach>(f, QStringLiteral("StdTafelFachObjekt"));
        Definition d;
        d.name = QStringLiteral("Stundentafeln");
        d.tabelle = QStringLiteral("Stundentafel");
        d.sortierFelder = {QStringLiteral("Sortierung;Benutzerdefiniert")};
        d.required = QStringLiteral("Bezeichnung");
        return objekt<TStundentafel>(d, QStringLiteral("StundentafelObjekt"));
    }
    // Opens the editor on the current data, so the tests insert their rows before calling it. The
    // list has to be set before FormShow. The fixture keeps ownership, and the returned pointer is
    // valid until TearDown.
    TFrm_Stundentafel *zeigen()
    {
        TStundentafel *t = objekte();
        editor = std::make_unique<TFrm_Stundentafel>();
        editor->setListe(t);
        editor->resize(1000, 500);
        editor->FormShow();
        return editor.get();
    }
    // A field missing from the dataset has index -1 and counts as not visible, without asking the
    // grid about a column that does not exist.
    bool spalteSichtbar(const char *feld)
    {
        const int c = editor->grdStundentafel->dataset()->fieldIndex(QLatin1String(feld));
        return c >= 0 && !editor->grdStundentafel->isColumnHidden(c);
    }

    QStringList dialoge;
    // Answers for the coming message dialogs, used up from the front.
    std::deque<int> dlgAntworten;
    std::unique_ptr<TFrm_Stundentafel> editor;
    QTemporaryDir dir;
};

TEST_P(StundentafelTest, StandardTimetablesForTheMissingGradeLevelsOnly)
{
    eigeneSchule(QStringLiteral("G"));
    fach(1, "D", "D", 10);
    fach(2, "SACH", "SU", 30); // another abbreviation, the code of the subject
    jahrgang(11, "01", 10);
    jahrgang(12, "02", 20);
    jahrgang(13, "03", 30);
    jahrgang(15, "05", 50);
    tafel(100, "Alt 1", 11);
    tafel(101, "Alt 2", 12);
    TStandardStundentafeln std(conn());
    const TStandardStundentafelErgebnis e = std.Anlegen();
    ASSERT_EQ(e.art, TStandardStundentafelErgebnis::Angelegt) << e.fehler.toStdString();
    // Only "03": 01 and 02 have theirs, 04 is no grade level here, 05 never gets one.
    EXPECT_EQ(e.neueTafeln, QStringList{"Stundentafel 03"});
    // The new timetable takes its sort value 30 from grade level "03" and therefore comes first.
    // The two old ones are unchanged, still without ASDJahrgang.
    EXPECT_EQ(tafeln(),
              (QStringList{"Stundentafel 03|03|13|***|30", "Alt 1||11|***|100", "Alt 2||12|***|101"}));
    // The base subjects are completed; "SU" is not added, the school's "SACH" serves.
    EXPECT_EQ(e.neueFaecher,
              (QStringList{"KR", "ER", "SG", "LE", "RS", "E", "M", "SP", "MU", "KU", "FU", "UU"}));
    // Twelve new subjects plus D and SACH make fourteen, yet the timetable has thirteen: UU is
    // created but has no row here. SACH stands with 3 hours in the place of "SU".
    EXPECT_EQ(faecherVon(QStringLiteral("Stundentafel 03")),
              (QStringList{"D:4", "SG:0", "LE:0", "RS:0", "SACH:3", "M:4", "FU:3", "KU:2", "MU:2", "E:2",
                           "KR:2", "ER:2", "SP:3"}));
    // Counts the rows that deviate from the expected course type, epoch flag or visibility; zero
    // means none does.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Stundentafel_Faecher where KursartAllg<>'PUK' or "
                                  "EpochenUnterricht<>'-' or Sichtbar<>'+'"))
                  .toInt(),
              0);
    // An abbreviation and its statistics code can differ for new subjects too: LE is filed under
    // D.
    EXPECT_EQ(
        wert(QStringLiteral("select StatistikKrz from EigeneSchule_Faecher where FachKrz='LE'")).toString(),
        QStringLiteral("D"));
}

TEST_P(StundentafelTest, AllGradeLevelsCoveredAddsNothingEvenMissingSubjects)
{
    eigeneSchule(QStringLiteral("G"));
    const char *codes[] = {"01", "02", "03", "04"};
    // Gives each of the four grade levels a timetable: i = 0 makes grade level 11 with "01" and
    // sort value 10, and timetable 100 for it.
    for (int i = 0; i < 4; ++i) {
        jahrgang(11 + i, codes[i], 10 * (i + 1));
        tafel(100 + i, codes[i], 11 + i);
    }
    const TStandardStundentafelErgebnis e = TStandardStundentafeln(conn()).Anlegen();
    EXPECT_EQ(e.art, TStandardStundentafelErgebnis::AlleVorhanden);
    // The school has no subjects at all, and none are added: with no grade level left to serve,
    // the run ends without completing them.
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Faecher")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 4);
}

TEST_P(StundentafelTest, StandardTimetablesAllOrNothing)
{
    eigeneSchule(QStringLiteral("G"));
    jahrgang(11, "01", 10);
    jahrgang(14, "04", 40);
    // The trigger refuses subject rows with four hours, such as "D:4" of grade level 04, so the
    // run fails after it has begun writing. Each database needs its own syntax for this.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_sperre before insert on Stundentafel_Faecher for each row begin if "
            "new.WochenStd = 4 then signal sqlstate '45000' set message_text='gesperrt'; end if; end"));
    else
        exec(QStringLiteral(
            "create trigger test_sperre before insert on Stundentafel_Faecher when new.WochenStd = 4 "
            "begin select raise(abort, 'gesperrt'); end"));
    const TStandardStundentafelErgebnis e = TStandardStundentafeln(conn()).Anlegen();
    // Dropped at once, so that the second run below meets the same data without the obstacle.
    exec(QStringLiteral("drop trigger test_sperre"));
    EXPECT_EQ(e.art, TStandardStundentafelErgebnis::Fehler);
    EXPECT_TRUE(e.fehler.contains(QStringLiteral("gesperrt"))) << e.fehler.toStdString();
    // The "01" timetable of the same run is gone too, and so are the new subjects.
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel_Faecher")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Faecher")), 0);

    // The same call now succeeds, which shows that the failed run left nothing behind that blocks
    // a new one.
    const TStandardStundentafelErgebnis ok = TStandardStundentafeln(conn()).Anlegen();
    ASSERT_EQ(ok.art, TStandardStundentafelErgebnis::Angelegt) << ok.fehler.toStdString();
    // The timetable for grade level "01" is named "Stundentafel E1", while "04" keeps its code in
    // the name.
    EXPECT_EQ(ok.neueTafeln, (QStringList{"Stundentafel E1", "Stundentafel 04"}));
    EXPECT_EQ(faecherVon(QStringLiteral("Stundentafel E1")).size(), 13);
    EXPECT_EQ(faecherVon(QStringLiteral("Stundentafel 04")).first(), QStringLiteral("D:4"));
}

// The subjects of the current timetable are in view when the editor opens and follow the list;
// the panel could not be opened at all before.
TEST_P(StundentafelTest, SubjectsOfTheCurrentTimetableInView)
{
    eigeneSchule(QStringLiteral("GY"));
    fach(1, "F1", "", 10);
    fach(2, "F2", "", 20);
    tafel(10, "Erste", 0);
    tafel(20, "Zweite", 0);
    tafelFach(1, 10, 1, 4);
    tafelFach(2, 10, 2, 3);
    tafelFach(3, 20, 2, 5);
    zeigen();
    QWidget *panel = editor->findChild<QWidget *>(QStringLiteral("pnlFaecher"));
    ASSERT_NE(panel, nullptr);
    // isVisibleTo asks whether the panel would show once the editor is shown, so it does not need
    // the window on screen.
    EXPECT_TRUE(panel->isVisibleTo(editor.get()));
    db::Dataset *tafeln = editor->grdStundentafel->dataset();
    // Timetable 10 has two subjects and 20 has one. Only the timetable's current record is moved;
    // the subject list has to follow by itself.
    for (const auto &[id, anzahlFaecher] : {std::pair{10, 2}, std::pair{20, 1}}) {
        ASSERT_TRUE(tafeln->locate(QStringLiteral("ID"), id));
        EXPECT_EQ(editor->grdFaecher->dataset()->recordCount(), anzahlFaecher) << id;
    }
}

// A subject row saved without its subject asks for the "Fach", as its column is titled ("Die
// folgenden Angaben fehlen: Fach_ID" named the column).
TEST_P(StundentafelTest, MissingSubjectIsNamedAsItsColumn)
{
    eigeneSchule(QStringLiteral("GY"));
    fach(1, "F1", "", 10);
    tafel(10, "Erste", 0);
    zeigen();
    db::Dataset *faecher = editor->grdFaecher->dataset();
    ASSERT_NE(faecher, nullptr);
    ASSERT_TRUE(faecher->append());
    // Only the hours are set, so the required Fach_ID is still empty when the row is posted.
    faecher->fieldByName(QStringLiteral("WochenStd"))->setValue(3);
    // This message goes through antworten and meldungen, not through the dialog queue and log of
    // this fixture.
    antworten = {util::mrNo};
    EXPECT_FALSE(faecher->post());
    ASSERT_FALSE(meldungen.empty());
    // The line break after "Fach" is part of the check, because "Fach_ID" would otherwise match as
    // well.
    EXPECT_TRUE(meldungen.back().text.contains(QStringLiteral("Die folgenden Angaben fehlen: Fach\n")))
        << meldungen.back().text.toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel_Faecher")), 0);
}

TEST_P(StundentafelTest, PastedSubjectsSkipThoseTheTargetHolds)
{
    eigeneSchule(QStringLiteral("GY"));
    fach(1, "F1", "", 10);
    fach(2, "F2", "", 20);
    fach(3, "F3", "", 30);
    tafel(10, "Vorlage", 0);
    tafel(20, "Ziel", 0);
    tafelFach(1, 10, 1, 4);
    tafelFach(2, 10, 2, 3);
    tafelFach(3, 10, 3, 2);
    tafelFach(4, 20, 2, 5);
    // Timetable 10 holds subjects 1, 2 and 3 and timetable 20 already has 2, so two rows are
    // inserted and one is skipped.
    TStundentafelKopie k = StundentafelFaecherEinfuegen(conn(), 10, 20);
    ASSERT_TRUE(k.ok) << k.fehler.toStdString();
    EXPECT_EQ(k.eingefuegt, 2);
    EXPECT_EQ(k.uebersprungen, 1);
    EXPECT_EQ(tafelFaecher(20), (QList<int>{1, 2, 3}));
    // The row the target had keeps its hours.
    EXPECT_EQ(wert(QStringLiteral(
                       "select WochenStd from Stundentafel_Faecher where Stundentafel_ID=20 and Fach_ID=2"))
                  .toInt(),
              5);
    // Source and target are the same timetable, which is refused with a message before any
    // copying.
    k = StundentafelFaecherEinfuegen(conn(), 20, 20);
    EXPECT_FALSE(k.ok);
    EXPECT_EQ(k.fehler, QStringLiteral("Die Stundentafel kann nicht auf sich selbst kopiert werden"));

    // A refused row leaves the target as it was.
    tafel(30, "Leer", 0);
    // Only subject 3 is refused. Subjects 1 and 2 pass the trigger, so an empty target afterwards
    // shows that the copy is undone as a whole.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_sperre before insert on Stundentafel_Faecher for each row begin if "
            "new.Fach_ID = 3 then signal sqlstate '45000' set message_text='gesperrt'; end if; end"));
    else
        exec(QStringLiteral(
            "create trigger test_sperre before insert on Stundentafel_Faecher when new.Fach_ID = 3 "
            "begin select raise(abort, 'gesperrt'); end"));
    k = StundentafelFaecherEinfuegen(conn(), 10, 30);
    exec(QStringLiteral("drop trigger test_sperre"));
    EXPECT_FALSE(k.ok);
    EXPECT_TRUE(tafelFaecher(30).isEmpty());
}

TEST_P(StundentafelTest, ResortTakesTheSubjectsOrder)
{
    eigeneSchule(QStringLiteral("GY"));
    fach(1, "M", "M", 30, 5);
    fach(2, "D", "D", 10, 7);
    tafel(10, "T", 0);
    tafelFach(1, 10, 1, 4);
    tafelFach(2, 10, 2, 4);
    QString fehler;
    // The rows start with sort values 1 and 2, from tafelFach(). Resorting copies the value of
    // each row's subject: row 1 is M and gets 30.
    ASSERT_TRUE(StundentafelNeuSortieren(conn(), 10, QStringLiteral("Sortierung"), fehler))
        << fehler.toStdString();
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from Stundentafel_Faecher where ID=1")).toInt(), 30);
    ASSERT_TRUE(StundentafelNeuSortieren(conn(), 10, QStringLiteral("SortierungS2"), fehler));
    // Row 2 is D, whose S2 value is 7.
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from Stundentafel_Faecher where ID=2")).toInt(), 7);
    // Anything else is the plain order, never a column from outside.
    ASSERT_TRUE(StundentafelNeuSortieren(conn(), 10, QStringLiteral("ID; drop table X"), fehler));
    // Row 2 stood at 7 after the call before, so 10 proves that the plain order was written again
    // and the call did not just do nothing.
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from Stundentafel_Faecher where ID=2")).toInt(), 10);
}

TEST_P(StundentafelTest, EditorColumnsDropDownsAndStandardAction)
{
    eigeneSchule(QStringLiteral("G"));
    gliederungen({QStringLiteral("***")});
    jahrgang(11, "01", 10);
    zeigen();
    EXPECT_TRUE(spalteSichtbar("Jahrgang_ID"));
    EXPECT_FALSE(spalteSichtbar("SGL")); // one branch only
    EXPECT_FALSE(spalteSichtbar("Fachklasse_ID"));
    EXPECT_TRUE(editor->btnStandard->isVisibleTo(editor.get()));

    // No: nothing happens. Yes: the timetable shows in the grid.
    dlgAntworten = {ui::mrNo};
    // Started by its action name here and by a direct call below; both ways ask first. The return
    // value says that the action was handled, not that timetables were made, so it is true after
    // No as well.
    EXPECT_TRUE(editor->AktionAusfuehren(QStringLiteral("Act_Katalog_StdTafel_Standard")));
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 0);
    dlgAntworten = {ui::mrYes};
    editor->StandardStundentafelnAnlegen();
    // Read from the grid without reopening the editor, so the list must have been refreshed after
    // the run.
    EXPECT_EQ(editor->grdStundentafel->recordCount(), 1);
    // The first entry in the log is the question that was answered with No.
    EXPECT_EQ(dialoge.first(), QStringLiteral("Bestätigung: Standard-Stundentafeln jetzt anlegen?"));
    // A second run finds the "01" timetable and adds nothing.
    dlgAntworten = {ui::mrYes};
    editor->StandardStundentafelnAnlegen();
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 1);

    // Copying onto itself is refused, pasting into another adds the subjects.
    editor->mniFaecherKopierenClick();
    // Pasting is available once a timetable's subjects have been copied.
    EXPECT_TRUE(editor->mniFaecherEinfuegen->isEnabled());
    // The current record has not moved since the copy, so source and target are the same
    // timetable.
    editor->mniFaecherEinfuegenClick();
    EXPECT_EQ(dialoge.last(),
              QStringLiteral("Fehler: Die Stundentafel kann nicht auf sich selbst kopiert werden"));
    if (editortest::openpyxlDa()) {
        const QStringList zeilen = editortest::exportLesen(*editor, dir.filePath(QStringLiteral("st.xlsx")));
        // Row 0 is the heading, so the new timetable is expected in row 1.
        ASSERT_GE(zeilen.size(), 2);
        EXPECT_TRUE(zeilen[1].contains(QStringLiteral("Stundentafel E1")))
            << zeilen.join(u'\n').toStdString();
    }
    EXPECT_TRUE(editor->FormCloseQuery());
    editor->FormClose();
}

TEST_P(StundentafelTest, VocationalClassNeedsABranchAndNamesTheTimetable)
{
    eigeneSchule(QStringLiteral("BK"));
    gliederungen({QStringLiteral("A01"), QStringLiteral("C02")});
    // Longer than 50 characters on purpose, and the 50th is the blank after "langen". That makes
    // the cut name end in a blank, which the last check of this test depends on.
    const QString lang =
        QStringLiteral("Kaufmann für Büromanagement mit einem sehr langen Zusatz über fünfzig");
    exec(QStringLiteral(
             "insert into EigeneSchule_Fachklassen (ID, BKIndexTyp, FKS, AP, Bezeichnung, Sichtbar, "
             "Sortierung) "
             "values (1, 'A01', '104', '11', ?, '+', 1), (2, 'C02', '200', '00', 'Andere', '+', 2)"),
         {lang});
    // Timetable 10 has an empty branch and 20 has "A01": the first is for the refusal, the second
    // for the filtered drop-down.
    tafel(10, "ohne", 0, "");
    tafel(20, "A01", 0, "A01");
    zeigen();
    EXPECT_TRUE(spalteSichtbar("SGL"));
    EXPECT_TRUE(spalteSichtbar("Fachklasse_ID"));
    EXPECT_FALSE(spalteSichtbar("Jahrgang_ID"));
    db::Query *q = StundentafelObjekt()->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 10));
    DataGrid::ValueList werte;
    // Without a branch the drop-down is refused and the user is told why.
    EXPECT_FALSE(editor->lcbxFachklasseDropDown(werte));
    EXPECT_EQ(dialoge.last(), QStringLiteral("Information: Bitte wählen Sie erst eine Gliederung aus"));
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 20));
    ASSERT_TRUE(editor->lcbxFachklasseDropDown(werte));
    // The branch filter leaves one of the two vocational classes, the one with BKIndexTyp A01. The
    // first part of each value is its ID as text.
    ASSERT_EQ(werte.size(), 1);
    EXPECT_EQ(werte[0].first, QStringLiteral("1"));
    // The dataset has to be in edit mode before the field is set. Closing the drop-down then
    // derives the timetable's name from the chosen class.
    ASSERT_TRUE(q->edit());
    q->findField(QStringLiteral("Fachklasse_ID"))->setValue(1);
    editor->lcbxFachklasseCloseUp();
    // While the row is still being edited, the field holds the cut text with its trailing blank.
    EXPECT_EQ(q->findField(QStringLiteral("Bezeichnung"))->asString(), lang.left(50));
    // The edit is still open at this point; the check below reads the database, so the row must
    // have been stored by then.
    EXPECT_TRUE(editor->FormCloseQuery());
    // Stored without the trailing blank the cut left.
    EXPECT_EQ(wert(QStringLiteral("select Bezeichnung from Stundentafel where ID=20")).toString(),
              lang.left(50).trimmed());
}

TEST_P(StundentafelTest, ReadOnlyUserChangesNothing)
{
    eigeneSchule(QStringLiteral("G"));
    jahrgang(11, "01", 10);
    tafel(10, "Vorlage", 11);
    tafel(20, "Ziel", 0);
    fach(1, "D", "D", 10);
    tafelFach(1, 10, 1, 4);
    TStundentafel *t = objekte();
    // The read-only state is set before the editor receives the list, which is why this test does
    // not use zeigen().
    t->setNURLesen(true);
    editor = std::make_unique<TFrm_Stundentafel>();
    editor->setListe(t);
    editor->FormShow();
    EXPECT_TRUE(editor->grdStundentafel->isReadOnly());
    EXPECT_TRUE(editor->grdFaecher->isReadOnly());
    EXPECT_FALSE(editor->navFaecher->isEnabled());
    EXPECT_FALSE(editor->btnStandard->isEnabled());
    // Yes is queued, so a question would be accepted if it came. The empty dialog log shows that
    // none was asked.
    dlgAntworten = {ui::mrYes};
    editor->StandardStundentafelnAnlegen();
    EXPECT_TRUE(dialoge.isEmpty()) << dialoge.join(u'|').toStdString();
    ASSERT_TRUE(t->Datenquelle()->locate(QStringLiteral("ID"), 10));
    // Timetable 10 has one subject and 20 has none, so a paste that went through would show up as
    // one row in 20.
    editor->mniFaecherKopierenClick();
    ASSERT_TRUE(t->Datenquelle()->locate(QStringLiteral("ID"), 20));
    editor->mniFaecherEinfuegenClick();
    EXPECT_TRUE(tafelFaecher(20).isEmpty());
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 2);
}

// Supplies the database backends the TEST_P cases run on. The two StundentafelRegeln tests above
// are plain TESTs and need no database.
KATALOG_BACKENDS(StundentafelTest);

} // namespace

// The "Abitur" page of the student card: its colour, marking and entry rules as tables, and its
// grade writes (double click, Delete key, the exam entries, the engine commands) on a real SQLite
// file and the MariaDB test server, each refused for a user without the grade right.

#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/card/abiturregeln.h"
#include "mainwindow/card/abiturseite.h"
#include "mainwindow/schuelerkartei.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/datagrid.h"
#include "upperschool/abitur.h"
#include "upperschool/meldungsanzeige.h"

using namespace mainwindow;

namespace {

// An unset colour reads "-", so the tables can tell "no colour given" from a white that was given.
// QColor::name() writes "#rrggbb" in lower case, and the expected values must be written the same
// way.
QString asTestFarbe(const std::optional<QColor> &c)
{
    return c ? c->name() : QStringLiteral("-");
}

// Each case hands the rule one row of field values and one column name, without any database, and
// compares background, print and bold. Pairs of cases differ in a single input to pin a limit or a
// precedence: an L course is bold in the new style and not in the old one, and a Zwischenstand of
// 24 is red while 25 is not.
TEST(AbiturRegeln, ZellFarbenUndSchrift)
{
    struct Fall
    {
        const char *was, *spalte;
        QVariantMap zeile;
        bool altePO;
        const char *hintergrund, *schrift;
        // Unset and "not bold" are different answers: 0 demands that the rule says not bold, -1
        // that it says nothing.
        int fett; // -1 unset
    };
    // The third case fixes a precedence: P13_1 with "02" would be red as a low value, but H13_1 =
    // 1 marks it as projected and gray wins. The colour 0x0000FF comes out as "#ff0000" because
    // the stored number has red in its lowest byte, and the stored 0 counts as no colour, not as
    // black.
    const Fall faelle[] = {
        {"low points red", "PS12_1", {{"P12_1", "03"}, {"R12_1", "-"}, {"S12_1", "M"}}, false, "#ffffff", "#ff0000", 0},
        {"zero points red", "PS12_2", {{"P12_2", "0"}, {"R12_2", "/"}}, false, "#ffffff", "#ff0000", 0},
        {"projected gray wins", "PS13_1", {{"P13_1", "02"}, {"H13_1", 1}, {"R13_1", "-"}}, false, "#ffffff",
         "#808080", 0},
        {"counted course", "PS13_1", {{"P13_1", "11"}, {"R13_1", "+"}}, false, "#bbffff", "-", 0},
        {"special mark R", "PS12_1", {{"P12_1", "07"}, {"R12_1", "R"}}, false, "#5edfdc", "-", 0},
        {"advanced course bold", "PS12_1", {{"P12_1", "09"}, {"R12_1", "-"}, {"S12_1", "L"}}, false, "#ffffff",
         "-", 1},
        {"old style: + bold, L not", "PS12_1", {{"P12_1", "09"}, {"R12_1", "-"}, {"S12_1", "L"}}, true,
         "#ffffff", "-", 0},
        {"old style: last half-year of an exam subject", "PS13_2", {{"R13_2", "-"}, {"AbiFach", "3"}}, true,
         "#feee81", "-", 0},
        {"new style: last half-year stays", "PS13_2", {{"R13_2", "-"}, {"AbiFach", "3"}}, false, "#ffffff", "-",
         0},
        {"subject colour is BGR", "FachKrz", {{"FaecherFarbe", 0x0000FF}}, false, "#ff0000", "-", -1},
        {"no subject colour", "FachKrz", {{"FaecherFarbe", 0}}, false, "-", "-", -1},
        {"exam subject 1", "Zulassung", {{"AbiFach", "1"}}, false, "#8aec06", "-", -1},
        {"exam subject 4", "AbiErgebnis", {{"AbiFach", "4"}}, false, "#f5c67e", "-", -1},
        {"no exam subject", "AbiErgebnis", {{"AbiFach", ""}}, false, "-", "-", -1},
        {"intermediate 24 red", "Zwischenstand", {{"AbiFach", "2"}, {"Zwischenstand", 24}}, false, "#8aec06",
         "#ff0000", -1},
        {"intermediate 25 plain", "Zwischenstand", {{"AbiFach", "2"}, {"Zwischenstand", 25}}, false, "#8aec06",
         "-", -1},
        {"paper counted", "P_FA", {{"AbiFach", "3"}, {"R_FA", "+"}}, false, "#bbffff", "-", -1},
        {"other column untouched", "KursartAllgAnz", {{"AbiFach", "1"}}, false, "-", "-", -1},
    };
    for (const Fall &f : faelle) {
        QVariantMap zeile;
        // The table spells the fields as the database does, while the rule gets them in upper
        // case. Map lookups are case sensitive, so "FaecherFarbe" must go in as "FAECHERFARBE".
        for (auto it = f.zeile.begin(); it != f.zeile.end(); ++it)
            zeile.insert(it.key().toUpper(), it.value());
        const TAbiZellStil s = AbiturZellStil(QString::fromLatin1(f.spalte), zeile, f.altePO);
        // The rule may answer with an explicit white or with the flag for the window's colours;
        // both count as "#ffffff" here. The flag is looked at only when no background is set, so a
        // real colour is compared as it is.
        const QString hg = s.FensterFarben && !s.Hintergrund ? QStringLiteral("#ffffff") : asTestFarbe(s.Hintergrund);
        EXPECT_EQ(hg, QString::fromLatin1(f.hintergrund)) << f.was;
        EXPECT_EQ(asTestFarbe(s.Schrift), QString::fromLatin1(f.schrift)) << f.was;
        EXPECT_EQ(s.Fett ? int(*s.Fett) : -1, f.fett) << f.was;
    }
}

// The text shown in the footer decides its colour. For Zwischenstand 1 and 99 are red while 0 and
// 100 are normal; AbiErgebnis is red at 99 and takes the button colour at 412. An empty text and
// "1,5", which is no whole number, stay normal, and so does Zulassung with 50.
TEST(AbiturRegeln, FussFarben)
{
    using F = TAbiFussFarbe;
    const struct
    {
        const char *spalte, *text;
        F farbe;
    } faelle[] = {
        {"Zwischenstand", "0", F::Normal},   {"Zwischenstand", "1", F::Rot},      {"Zwischenstand", "99", F::Rot},
        {"Zwischenstand", "100", F::Normal}, {"AbiErgebnis", "99", F::Rot},       {"AbiErgebnis", "412", F::Schaltflaeche},
        {"AbiErgebnis", "", F::Normal},      {"AbiErgebnis", "1,5", F::Normal},   {"Zulassung", "50", F::Normal},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(AbiturFussFarbe(QString::fromLatin1(f.spalte), QString::fromLatin1(f.text)), f.farbe)
            << f.spalte << " " << f.text;
}

// Every case lists the names expected in red; whatever is not listed must come back as not red.
// The case names give the limits: two advanced deficits and six in all are still allowed, three or
// seven are marked, and five are already too many for school form WB with branch G02, but for
// neither WB with G01 nor GY with G02.
TEST(AbiturRegeln, RoteMarkierungen)
{
    struct Fall
    {
        const char *was;
        TAbiAuswertung a;
        TSchulForm sf;
        const char *gliederung;
        std::set<QString> rot;
    };
    // The first four numbers are the course count, the advanced deficits, all deficits and the
    // point sum. Only the odd negative values are marked: -1 and -3 are red, -2 and -4 are not. An
    // empty admission or result stays normal, while "-" and "R" both mark the admission.
    const Fall faelle[] = {
        {"nothing", {0, 0, 0, 0, "+", "+"}, sfGY, "", {}},
        {"course count -1, sums -3", {-1, 0, 0, -3, "", ""}, sfGY, "", {"Kurse_I", "Punktsumme_I"}},
        {"even negative counts stay", {-2, 0, 0, -4, "", ""}, sfGY, "", {}},
        {"three advanced deficits", {0, 3, 6, 0, "", ""}, sfGY, "", {"LK_Defizite_I"}},
        {"seven basic deficits", {0, 2, 7, 0, "", ""}, sfGY, "", {"Defizite_I"}},
        {"WB G02 with five", {0, 0, 5, 0, "", ""}, sfWB, "G02", {"Defizite_I"}},
        {"WB other branch with five", {0, 0, 5, 0, "", ""}, sfWB, "G01", {}},
        {"GY G02 with five", {0, 0, 5, 0, "", ""}, sfGY, "G02", {}},
        {"not admitted", {0, 0, 0, 0, "-", ""}, sfGY, "", {"cbxAbiZugelassen"}},
        {"withdrawn, failed", {0, 0, 0, 0, "R", "-"}, sfGY, "", {"cbxAbiZugelassen", "PruefungBestandenText"}},
    };
    for (const Fall &f : faelle) {
        const auto m = AbiturRoteMarkierungen(f.a, f.sf, QString::fromLatin1(f.gliederung));
        EXPECT_EQ(m.size(), 6u) << f.was; // every figure gets its print, red or normal
        // The map names all six figures with true or false; just the true ones are gathered, so a
        // figure marked by mistake shows up in the comparison as well as a missing one.
        std::set<QString> rot;
        for (const auto &[name, an] : m)
            if (an)
                rot.insert(name);
        EXPECT_EQ(rot, f.rot) << f.was;
    }
}

// The first table gives points, present mark and the mark after a double click. Without points
// above zero ("00", "0", empty, "x") the result is "-" whatever stood there. With 12 points "-"
// and "+" change places, and the special mark "R" goes to "-", not to "+".
TEST(AbiturRegeln, DoppelklickMarkeUndSpalten)
{
    const struct
    {
        const char *punkte, *marke, *neu;
    } marken[] = {{"00", "-", "-"}, {"0", "+", "-"}, {"", "+", "-"}, {"x", "-", "-"},
                  {"12", "-", "+"}, {"12", "+", "-"}, {"05", "R", "-"}};
    for (const auto &m : marken)
        EXPECT_EQ(AbiturMarkeNachDoppelklick(QString::fromLatin1(m.punkte), QString::fromLatin1(m.marke)),
                  QString::fromLatin1(m.neu))
            << m.punkte << " " << m.marke;
    // A shown column such as PS12_1 leads to its points field P12_1, in either case of letters.
    // P_FA is its own points field but no half-year of the certificate. Other columns give an
    // empty name, which the half-year check must answer with false.
    const struct
    {
        const char *spalte, *feld;
        bool zeugnis;
    } spalten[] = {{"PS12_1", "P12_1", true}, {"ps13_2", "P13_2", true}, {"P_FA", "P_FA", false},
                   {"FachKrz", "", false},    {"AbiErgebnis", "", false}};
    for (const auto &s : spalten) {
        EXPECT_EQ(AbiturPunkteFeld(QString::fromLatin1(s.spalte)), QString::fromLatin1(s.feld)) << s.spalte;
        EXPECT_EQ(AbiturZeugnisHalbjahr(AbiturPunkteFeld(QString::fromLatin1(s.spalte))), s.zeugnis) << s.spalte;
    }
    // The mark's field has the same name as the points field with R in place of the leading P.
    EXPECT_EQ(AbiturMarkenFeld(QStringLiteral("P13_1")), QStringLiteral("R13_1"));
    EXPECT_EQ(AbiturMarkenFeld(QStringLiteral("P_FA")), QStringLiteral("R_FA"));
}

// The order of the oral exams takes an empty entry as 0 and otherwise 1 to 3, and one of the two
// oral flags must be "+". The entry "4" with an active exam gets the range message, "1" without
// one the activation message, so each refusal is tested with the other condition met.
TEST(AbiturRegeln, MuendlichePruefungsEingaben)
{
    const struct
    {
        const char *eingabe, *freiw, *best;
        bool ok;
        int wert;
        const char *fehler;
    } folge[] = {
        {"", "+", "-", true, 0, ""},
        {"2", "-", "+", true, 2, ""},
        {"3", "+", "+", true, 3, ""},
        {"4", "+", "-", false, 0, "Hier sind nur die Einträge 1,2 oder 3 erlaubt"},
        {"1", "-", "-", false, 0, "Mündliche Prüfung muss aktiviert sein"},
    };
    for (const auto &f : folge) {
        const TMdlEingabe e = MdlPruefFolgePruefen(QString::fromLatin1(f.eingabe), QString::fromLatin1(f.freiw),
                                                   QString::fromLatin1(f.best));
        EXPECT_EQ(e.ok, f.ok) << f.eingabe;
        EXPECT_EQ(e.wert, f.wert) << f.eingabe;
        EXPECT_EQ(e.fehler, QString::fromUtf8(f.fehler)) << f.eingabe;
    }
    using A = TMdlErgebnisAktion;
    // An empty result asks for nothing to be done, even with no exam active. A result of 10 needs
    // both a written result and one active flag; the second and third cases each take away one of
    // the two, and the last has both and may be written.
    const struct
    {
        const char *eingabe, *schriftlich, *freiw, *best;
        A aktion;
        const char *fehler;
    } ergebnis[] = {
        {"", "", "-", "-", A::Nichts, ""},
        {"10", "", "+", "-", A::Abweisen, "Kein Prüfungsergebnis eingetragen"},
        {"10", "08", "-", "-", A::Abweisen, "Mündliche Prüfung muss aktiviert sein"},
        {"10", "08", "-", "+", A::Schreiben, ""},
    };
    for (const auto &f : ergebnis) {
        const TMdlErgebnis e =
            MdlPruefErgebnisPruefen(QString::fromLatin1(f.eingabe), QString::fromLatin1(f.schriftlich),
                                    QString::fromLatin1(f.freiw), QString::fromLatin1(f.best));
        EXPECT_EQ(e.aktion, f.aktion) << f.eingabe << "/" << f.schriftlich;
        EXPECT_EQ(e.fehler, QString::fromUtf8(f.fehler)) << f.eingabe << "/" << f.schriftlich;
    }
}

// The three numbers after the level behave as grade levels per year, present term and terms per
// year. Term 2 of 2 is the last, term 1 of 2 is not, but with two grade levels a year term 1
// already counts. The level SII-2 is refused with the very numbers that suit SII-3.
TEST(AbiturRegeln, LetztesJahrUndLegenden)
{
    EXPECT_TRUE(AbiturLetztesJahr(QStringLiteral("SII-3"), 1, 2, 2));
    EXPECT_FALSE(AbiturLetztesJahr(QStringLiteral("SII-3"), 1, 1, 2)); // not the last term of the year
    EXPECT_TRUE(AbiturLetztesJahr(QStringLiteral("SII-3"), 2, 1, 2));  // two grade levels a year
    EXPECT_FALSE(AbiturLetztesJahr(QStringLiteral("SII-2"), 1, 2, 2));
    const QStringList zeilen = AbiturLegende().split(u'\n');
    EXPECT_EQ(zeilen.first(), QStringLiteral("Hellblau: Für Zulassungsberechnung relevant"));
    // Index 5 is the empty line inside the legend, so the split must keep empty parts, as
    // QString::split does by default.
    EXPECT_TRUE(zeilen.at(5).isEmpty());
    EXPECT_EQ(zeilen.last(),
              QStringLiteral("Pflichtprüfungen gem. §29 Abs. 5, 2. u. 3 (APO-GOSt) werden nicht automatisiert aktiviert"));
    // stored with LF followed by CR
    EXPECT_TRUE(LeistungsdatenTitelLegende().startsWith(QStringLiteral("WZE: Wöchentliche Zeiteinheiten\n\rWZE ZK")));
    EXPECT_TRUE(LeistungsdatenTitelLegende().endsWith(QStringLiteral("\n\r\n\rNote unterstrichen: temporäre Hochrechnung")));
}

// Anna in Q2 of a Gymnasium with four exam subjects and one further course.
class AbiturSeiteTest : public schuelertest::SchuelerTest
{
protected:
    // The order matters: the settings folder first, then the base database, the school's rows, the
    // school object, the student objects, the card that shows them and at last the calculation
    // engine. Each step reads what the one before has put in place.
    void SetUp() override
    {
        util::RegDone();
        // User settings in INI format now go to a temporary folder, so a run neither reads nor
        // changes the settings of whoever runs the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // A skip or a failed ASSERT in the base set-up returns only from that function. Without
        // this test the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The object built further down reads this row: school form GY, two terms a year, current
        // term 1.
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, Schuljahresabschnitts_ID) "
             "VALUES (1, '123456', 'GY', 2, 1)");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung, SortierungS2) VALUES "
             "(1, 'D', 'Deutsch', 1, 1), (2, 'M', 'Mathematik', 2, 2), (3, 'E', 'Englisch', 3, 3), "
             "(4, 'BI', 'Biologie', 4, 4), (5, 'SP', 'Sport', 5, 5)");
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe, Spaltentitel, Sortierung) "
             "VALUES (2, 'EF', 'EF', 'SII-1', 'EF', 2), (3, 'Q1', 'Q1', 'SII-2', 'Q1', 3), "
             "(4, 'Q2', 'Q2', 'SII-3', 'Q2', 4)");
        // Term row 10 is Anna's present one. Grade level 4 is the Q2 row inserted above, with the
        // level SII-3.
        exec("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung='APO-GOSt(B)10/G8', Jahrgang_ID=4 WHERE ID=10");
        exec("INSERT INTO SchuelerAbitur (ID, Schueler_ID, Zugelassen, BLL_Art) VALUES (1, 1, '+', 'K')");
        // The tests lean on the differences between these rows. 100 is unmarked, has a half-year
        // with "00" and no oral exam; 101 has the voluntary oral exam active and 102 the other
        // kind; 103 is the fourth exam subject; 104 is no exam subject at all. AbiErgebnis is
        // filled in for 100 and 101 only, 40 and 32.
        exec("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, KursartAllg, AbiFach, P12_1, R12_1, "
             "P12_2, R12_2, AbiPruefErgebnis, MdlFreiwPruefung, MdlBestPruefung, AbiErgebnis) VALUES "
             "(100, 1, 1, 'LK', '1', '12', '-', '00', '-', 10, '-', '-', 40), "
             "(101, 1, 2, 'LK', '2', '09', '+', '08', '+', 8, '+', '-', 32), "
             "(102, 1, 3, 'GK', '3', '11', '+', '10', '+', 9, '-', '+', NULL), "
             "(103, 1, 4, 'GK', '4', '07', '+', '06', '+', 7, '-', '-', NULL), "
             "(104, 1, 5, 'GK', NULL, '11', '-', '10', '-', NULL, '-', '-', NULL)");
        ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
        // The global object is replaced, not reused, since the new one must be tied to this test's
        // dataset. Deleting null is harmless, which covers the first test of a run.
        delete EigeneSchuleObj;
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        ASSERT_TRUE(DM2->qryEigeneSchule_Faecher->open());
        // The three functions read the fixture's members at the moment they are called. A test can
        // therefore change rechte, admin or klassenlehrer after the card is built and need not set
        // it up again.
        umgebung.Darf = [this](int recht) { return rechte.count(recht) > 0; };
        umgebung.IsAdmin = [this] { return admin; };
        // Only class 2 answers yes, the class whose grade lock the refusal test switches on and
        // off.
        umgebung.IstKlassenlehrer = [this](qint64 klasse) { return klassenlehrer && klasse == 2; };
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(1300, 760);
        karte->Einrichten(umgebung);
        karte->show();
        // The tab can hold several contents. The cast is null for those of another type, so the
        // first TAbiturSeite found is kept.
        for (TKarteiSeitenInhalt *i : karte->Inhalte(QStringLiteral("tsAbitur")))
            if (!seite)
                seite = qobject_cast<TAbiturSeite *>(i);
        ASSERT_NE(seite, nullptr);
        upperschool::AbiturErzeugen(&conn(), QStringLiteral("GY"), 45, {});
        upperschool::AbiturMeldungsanzeigeEinrichten();
    }
    // Takes things down against the order of SetUp: message display before engine, card before the
    // student objects whose datasets its fields show. seite was found in the card and is not
    // deleted here, so it is not to be used once the card is gone.
    void TearDown() override
    {
        upperschool::AbiturMeldungsanzeigeEntfernen();
        upperschool::AbiturFreigeben();
        karte.reset();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        // The next SetUp deletes this pointer again, so it must be null by then or the same object
        // would be deleted twice.
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }

    // Puts the list on Anna and opens the Abitur details. Tests that prepare rows by SQL do so
    // before calling this, so that the datasets read the prepared values. A failing ASSERT in here
    // leaves only this helper; the calling test goes on.
    void annaZeigen()
    {
        listeAuf(1);
        AktSchueler->setSichtbareDetails({sdAbitur});
        karte->SchuelerNameZeigen();
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->isActive());
        ASSERT_EQ(DM2->qrySchuelerAbiFaecher->recordCount(), 5);
        seite->AbiturSeiteAnpassen();
        QApplication::processEvents();
    }
    // The grid's cursor on the cell of the row and field.
    void zelle(qint64 id, const char *feld)
    {
        // Two cursors have to agree: the dataset's, moved by locate, and the grid's, set from the
        // dataset's row. A field without a column gives a negative index and ends the helper
        // before the grid is touched.
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), id));
        auto *m = seite->grdAbitur->datasetModel();
        const int c = m->columnForField(QString::fromLatin1(feld));
        ASSERT_GE(c, 0) << feld;
        seite->grdAbitur->setCurrentIndex(m->index(DM2->qrySchuelerAbiFaecher->currentRow(), c));
    }
    // The exam columns offer the points 15 to 0 as the server's catalogue does (shown with the
    // text, when given, as "12 (Note 12)"); for typing, the card is active and the grid has the focus.
    DataGrid *punkteGitter(bool mitText, bool tippen)
    {
        DataGrid *g = seite->grdAbitur;
        DataGrid::ValueList punkte;
        // Sixteen entries from 15 down to 0. The order counts, because a later test reads the
        // first entry and expects 15.
        for (int p = 15; p >= 0; --p)
            punkte.append(
                {QString::number(p), mitText ? QStringLiteral("%1 (Note %1)").arg(p) : QString::number(p)});
        for (const char *feld : {"AbiPruefErgebnis", "MdlPruefErgebnis"})
            g->setValueList(QString::fromLatin1(feld), punkte);
        // QApplication::focusWidget() answers only while one of the program's windows is active,
        // and the typing tests send their keys to it. Hence the card is activated first and the
        // grid gets the focus afterwards.
        if (tippen) {
            karte->activateWindow();
            QApplication::setActiveWindow(karte.get());
            g->setFocus();
        }
        return g;
    }
    // Reads the stored value and not the page's dataset, so it proves that a write reached the
    // database. NULL and an empty text both come back as "". The column name is put into the
    // statement because a name cannot be bound as a parameter.
    QString spalte(qint64 id, const char *feld)
    {
        return wert(QStringLiteral("SELECT %1 FROM SchuelerAbiFaecher WHERE ID=?").arg(QLatin1String(feld)), {id})
            .toString();
    }
    // Everything the page's grade writes may touch, for "nothing changed".
    QString stand()
    {
        // ORDER BY gives the rows a fixed order, so two calls can be compared as plain strings.
        db::ResultSet rs;
        conn().select(QStringLiteral("SELECT ID, R12_1, R12_2, AbiPruefErgebnis, MdlPruefFolge, MdlPruefErgebnis, "
                                     "MdlFreiwPruefung, MdlBestPruefung, AbiErgebnis, Zwischenstand "
                                     "FROM SchuelerAbiFaecher ORDER BY ID"),
                      rs);
        QStringList z;
        for (const QVariantList &r : rs.rows) {
            QStringList w;
            // NULL is written as "~" to tell it from an empty text. A write that turns the NULL in
            // row 103's AbiErgebnis into "" would otherwise pass as no change.
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("~") : v.toString());
            z << w.join(u'|');
        }
        return z.join(u'\n');
    }

    QTemporaryDir regDir;
    TKarteiUmgebung umgebung;
    // These two rights alone do not allow grade writes: the refusal test runs with the same pair
    // and admin false. The other tests can write because admin is true.
    std::set<int> rechte{11, 21};
    bool admin = true, klassenlehrer = false;
    std::unique_ptr<TSchuelerKartei> karte;
    TAbiturSeite *seite = nullptr;
};

// Row 100 carries an exam result of 10, so changing a mark leads to the question first. Declined,
// the stored state must be the same as before; accepted, the mark is set and the exam result is
// removed.
TEST_P(AbiturSeiteTest, DoppelklickFragtVorDemLoeschenDerPruefungsergebnisse)
{
    annaZeigen();
    // Answers are chosen by the beginning of a message, so the key may be shorter than the text.
    // All texts shown are collected in gefragt.
    antworten[QStringLiteral("Für Muster, Anna sind bereits Ergebnisse")] = schuelertest::Nein;
    const QString vorher = stand();
    zelle(100, "PS12_1");
    seite->Doppelklick();
    EXPECT_EQ(stand(), vorher);
    ASSERT_FALSE(gefragt.isEmpty());
    EXPECT_TRUE(gefragt.last().startsWith(QStringLiteral("Für Muster, Anna sind bereits Ergebnisse")));
    antworten[QStringLiteral("Für Muster, Anna sind bereits Ergebnisse")] = schuelertest::Ja;
    zelle(100, "PS12_1");
    seite->Doppelklick();
    EXPECT_EQ(spalte(100, "R12_1"), "+");
    EXPECT_EQ(spalte(100, "AbiPruefErgebnis"), "");
}

TEST_P(AbiturSeiteTest, DoppelklickSchaltetDieMarkeNurBeiPunkten)
{
    // Without exam results the question before the deletion does not come, and the double clicks
    // act at once.
    exec("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL");
    annaZeigen();
    ASSERT_TRUE(seite->Bearbeitbar());
    zelle(100, "PS12_1");
    // R12_1 starts as "-" with 12 points, so the first double click gives "+" and the second
    // brings "-" back.
    seite->Doppelklick();
    EXPECT_EQ(spalte(100, "R12_1"), "+");
    zelle(100, "PS12_1");
    seite->Doppelklick();
    EXPECT_EQ(spalte(100, "R12_1"), "-");
    // a half-year with 0 points always keeps "-"
    for (int i = 0; i < 2; ++i) {
        // P12_2 is "00" in this row. Two tries show that the mark does not change places as it
        // would with points.
        zelle(100, "PS12_2");
        seite->Doppelklick();
        EXPECT_EQ(spalte(100, "R12_2"), "-");
    }
    // the row's sum was computed and stored afresh
    zelle(104, "PS12_1");
    // Both marks of row 104 start as "-". Marking PS12_1 with its 11 points makes this the one
    // counted half-year, so the row's sum is 11.
    seite->Doppelklick();
    EXPECT_EQ(spalte(104, "R12_1"), "+");
    EXPECT_EQ(spalte(104, "Zulassung").toInt(), 11);
}

// Each refused entry is checked twice, by its message and by the stored value, which must stay as
// it was.
TEST_P(AbiturSeiteTest, MuendlicheReihenfolgeLeerIstNullVierAbgewiesen)
{
    annaZeigen();
    zelle(101, "MdlPruefFolge");
    // Row 101 has the voluntary oral exam active, so its entries are accepted. Leaving the field
    // empty stores 0 and not NULL.
    seite->MdlPruefFolgeEingabe(QString());
    EXPECT_EQ(spalte(101, "MdlPruefFolge"), "0");
    seite->MdlPruefFolgeEingabe(QStringLiteral("2"));
    EXPECT_EQ(spalte(101, "MdlPruefFolge"), "2");
    gefragt.clear();
    zelle(101, "MdlPruefFolge");
    seite->MdlPruefFolgeEingabe(QStringLiteral("4"));
    // The refused 4 leaves the 2 stored before; it is neither written nor turned into 0.
    EXPECT_EQ(spalte(101, "MdlPruefFolge"), "2");
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Hier sind nur die Einträge 1,2 oder 3 erlaubt"))) << gefragt.join('|').toStdString();
    // no oral exam active in the first subject
    gefragt.clear();
    zelle(100, "MdlPruefFolge");
    seite->MdlPruefFolgeEingabe(QStringLiteral("1"));
    EXPECT_EQ(spalte(100, "MdlPruefFolge"), "");
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Mündliche Prüfung muss aktiviert sein")));
    // the fourth subject has no oral exam at all
    gefragt.clear();
    // Both oral flags of row 103 are "-" as well, as in row 100. That this message comes and not
    // the one about activation shows that the subject's number decides first.
    zelle(103, "MdlPruefFolge");
    seite->MdlPruefFolgeEingabe(QStringLiteral("1"));
    EXPECT_EQ(spalte(103, "MdlPruefFolge"), "");
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Eingabe nur bei 1.-3. Abiturfach erlaubt")));
}

TEST_P(AbiturSeiteTest, MuendlichesErgebnisOhneAktivePruefungWirdGeleert)
{
    annaZeigen();
    // A points value is put in although both oral flags of row 100 are "-". The refused entry of 9
    // must then not only be kept out, it must also clear the 5.
    exec("UPDATE SchuelerAbiFaecher SET MdlPruefErgebnis=5 WHERE ID=100");
    zelle(100, "MdlPruefErgebnis");
    seite->MdlPruefErgebnisEingabe(QStringLiteral("9"));
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Mündliche Prüfung muss aktiviert sein")));
    EXPECT_EQ(spalte(100, "MdlPruefErgebnis"), "");
    // the grid's editor goes the same way: nothing reaches the row directly
    gefragt.clear();
    auto *m = seite->grdAbitur->datasetModel();
    ASSERT_TRUE(seite->grdAbitur->OnUpdateData);
    // This is the handler the grid calls when an editor hands over its value. It must answer true
    // and leave the dataset in Browse: the entry was dealt with by the page's own rule and the
    // grid did not start an edit of the row.
    EXPECT_TRUE(seite->grdAbitur->OnUpdateData(DM2->qrySchuelerAbiFaecher->currentRow(),
                                               m->columnForField(QStringLiteral("MdlPruefErgebnis")),
                                               QStringLiteral("9")));
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Mündliche Prüfung muss aktiviert sein")));
    EXPECT_EQ(DM2->qrySchuelerAbiFaecher->state(), db::DatasetState::Browse);
}

// The return value tells whether the key was used. AbiErgebnis with its 40 is cleared, while the
// subject's name and the oral flag are refused and the flag keeps its "+".
TEST_P(AbiturSeiteTest, EntfernenLeertNurBeschreibbareSpalten)
{
    annaZeigen();
    zelle(100, "AbiErgebnis");
    EXPECT_TRUE(seite->EntfernenTaste());
    EXPECT_EQ(spalte(100, "AbiErgebnis"), "");
    zelle(100, "FachKrz");
    EXPECT_FALSE(seite->EntfernenTaste());
    zelle(101, "MdlFreiwPruefung");
    EXPECT_FALSE(seite->EntfernenTaste());
    EXPECT_EQ(spalte(101, "MdlFreiwPruefung"), "+");
}

// Tries every way the page offers to change grades, for four users who may not. The controls being
// disabled is not enough: the methods are also called directly and must refuse by themselves.
TEST_P(AbiturSeiteTest, OhneNotenrechtOderUnterSperreSchreibtKeinWeg)
{
    struct Fall
    {
        const char *was;
        bool admin;
        std::set<int> rechte;
        bool klassenlehrer;
        bool sperre;
    };
    // Right 22 counts only together with being the class teacher, so the second case is refused.
    // The lock stands above everything: it stops the administrator and also the class teacher who
    // could otherwise write.
    const Fall faelle[] = {
        {"no grade right", false, {11, 21}, false, false},
        {"right 22 without being class teacher", false, {11, 21, 22}, false, false},
        {"administrator under the student's lock", true, {}, false, true},
        {"class teacher with 22 under the lock", false, {11, 22}, true, true},
    };
    for (const Fall &f : faelle) {
        admin = f.admin;
        rechte = f.rechte;
        klassenlehrer = f.klassenlehrer;
        exec(QStringLiteral("UPDATE Klassen SET NotenGesperrt='%1' WHERE ID=2").arg(f.sperre ? '+' : '-'));
        // The lock was changed by SQL behind the open dataset, which would go on giving the old
        // value. Closing and opening it reads the new one before the list looks it up.
        dm->qryKlassen->close(); // the list looks the class lock up there
        ASSERT_TRUE(dm->qryKlassen->open());
        annaZeigen();
        ASSERT_FALSE(seite->Bearbeitbar()) << f.was;
        EXPECT_FALSE(seite->gbAbiFaecher->isEnabled()) << f.was;
        // Taken after the page is shown, so the comparison covers nothing but the attempts that
        // follow.
        const QString vorher = stand();
        gefragt.clear();
        zelle(100, "PS12_1");
        seite->Doppelklick();
        zelle(101, "MdlFreiwPruefung");
        seite->Doppelklick();
        zelle(100, "AbiErgebnis");
        seite->EntfernenTaste();
        zelle(101, "AbiPruefErgebnis");
        seite->PruefErgebnisEingabe(QStringLiteral("13"));
        zelle(101, "MdlPruefFolge");
        seite->MdlPruefFolgeEingabe(QStringLiteral("1"));
        zelle(102, "MdlPruefErgebnis");
        seite->MdlPruefErgebnisEingabe(QStringLiteral("12"));
        // Row 104 is no exam subject. With an exam subject the call would be turned down for that
        // reason, and the missing right would not be tested.
        zelle(104, "PS12_1");
        seite->InAbiZeugnis(false);
        for (QAction *a : {seite->Act_ABI_LD_Holen, seite->Act_ABI_Kurse_Markieren, seite->Act_ABI_Zulassung_Berechnen,
                           seite->Act_ABI_MdlPruefungen_Festlegen, seite->Act_ABI_Gesamtergebnis_Berechnen}) {
            // A disabled action ignores trigger(), so this proves only that the commands are shut
            // off; the direct calls after the loop test the methods behind them.
            EXPECT_FALSE(a->isEnabled()) << f.was << " " << a->objectName().toStdString();
            a->trigger();
        }
        seite->KurseMarkieren();
        seite->GesamtergebnisBerechnen();
        EXPECT_FALSE(seite->btnFreiwRuecktritt->isEnabled()) << f.was;
        EXPECT_FALSE(seite->FreiwilligerRuecktritt()) << f.was;
        // stand() reads only the subject rows. The admission lies in SchuelerAbitur and needs its
        // own look, as the withdrawal would turn "+" into "R".
        EXPECT_EQ(wert(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE ID=1")).toString(),
                  QStringLiteral("+"))
            << f.was;
        EXPECT_EQ(stand(), vorher) << f.was;
        EXPECT_TRUE(gefragt.contains(QStringLiteral("Sie dürfen die Leistungsdaten dieses Schülers nicht ändern.")))
            << f.was;
    }
    // the class teacher with right 22 in the current term may
    admin = false;
    // The counterpart to the refusals: the same rights and role as in the last case, but without
    // the lock, allow editing. It shows that the lock alone was the reason there.
    rechte = {11, 22};
    klassenlehrer = true;
    // The last case of the loop left the lock on.
    exec("UPDATE Klassen SET NotenGesperrt='-' WHERE ID=2");
    dm->qryKlassen->close();
    ASSERT_TRUE(dm->qryKlassen->open());
    annaZeigen();
    EXPECT_TRUE(seite->Bearbeitbar());
}

TEST_P(AbiturSeiteTest, ZeugnisAusgabeNurFuerPunkteSpaltenUndNichtAbiFaecher)
{
    annaZeigen();
    // Row 100 is the first exam subject, and exam subjects cannot be hidden from the certificate,
    // even from a points column.
    zelle(100, "PS12_1");
    seite->InAbiZeugnis(false);
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Abiturfächer können nicht im Zeugnis ausgeblendet werden")));
    gefragt.clear();
    // Row 104 may be hidden, but the cursor stands on the subject's name and not on a points
    // column, so there is no half-year to work on and R12_1 keeps its "-".
    zelle(104, "FachKrz");
    seite->InAbiZeugnis(false);
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Bitte wählen Sie eine der Punkte-Spalten")));
    EXPECT_EQ(spalte(104, "R12_1"), "-");
}

TEST_P(AbiturSeiteTest, AnzeigeMarkiertRotUndNimmtEsZurueck)
{
    // Two causes for red at once: the refused admission and three advanced deficits, where two
    // would still be allowed.
    exec("UPDATE SchuelerAbitur SET Zugelassen='-', AnzDefLK=3 WHERE ID=1");
    annaZeigen();
    EXPECT_TRUE(seite->Markierbar.value("cbxAbiZugelassen")->styleSheet().contains("#ff0000"));
    EXPECT_TRUE(seite->Markierbar.value("LK_Defizite_I")->styleSheet().contains("#ff0000"));
    // Oral exams and the final result build on the admission, so their commands are off while it
    // reads "-".
    EXPECT_FALSE(seite->Act_ABI_MdlPruefungen_Festlegen->isEnabled());
    EXPECT_FALSE(seite->Act_ABI_Gesamtergebnis_Berechnen->isEnabled());
    exec("UPDATE SchuelerAbitur SET Zugelassen='+', AnzDefLK=0 WHERE ID=1");
    // The rows were changed by SQL, so the dataset is read again before the page is told to judge
    // it anew.
    DM2->qrySchuelerAbitur->close();
    ASSERT_TRUE(DM2->qrySchuelerAbitur->open());
    seite->AbiturSeiteAnpassen();
    // Taking the red back means an empty style sheet, not another colour.
    EXPECT_TRUE(seite->Markierbar.value("cbxAbiZugelassen")->styleSheet().isEmpty());
    EXPECT_TRUE(seite->Markierbar.value("LK_Defizite_I")->styleSheet().isEmpty());
    EXPECT_TRUE(seite->Act_ABI_MdlPruefungen_Festlegen->isEnabled());
    // the footers: sums of the rows, the final result red below 100
    EXPECT_EQ(seite->FussText(QStringLiteral("AbiErgebnis")), "72");
    EXPECT_EQ(AbiturFussFarbe(QStringLiteral("AbiErgebnis"), seite->FussText(QStringLiteral("AbiErgebnis"))),
              TAbiFussFarbe::Rot);
}

// "Kurse algorithmisch markieren", which goes on to the admission when the marking takes its marks,
// stores and shows what the marking and (then) the admission store when run in turn.
TEST_P(AbiturSeiteTest, KursmarkierungMitZulassungWieNacheinander)
{
    // Clears the exam results, so that no question about deleting them stands between the marking
    // and the admission.
    exec("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL");
    annaZeigen();
    seite->chbxAbiFehlerIgnorieren->setChecked(true);
    // The marking writes the subject rows and the admission writes SchuelerAbitur, so both go into
    // the compared text.
    const auto gespeichert = [this] {
        return stand() + u'\n' +
               wert(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE ID=1")).toString();
    };
    const QString vorher = gespeichert();
    seite->Act_ABI_Kurse_Markieren->trigger();
    EXPECT_FALSE(seite->Laeuft());
    const QString aktion = gespeichert();
    // If the command had changed nothing, the comparison at the end would hold without proving
    // anything.
    EXPECT_NE(aktion, vorher);
    auto *zulassung = qobject_cast<QComboBox *>(seite->Markierbar.value(QStringLiteral("cbxAbiZugelassen")));
    ASSERT_NE(zulassung, nullptr);
    const QString z = wert(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE ID=1")).toString();
    // The page must show what was stored: "+" as Ja, "-" as Nein, anything else as an empty entry.
    EXPECT_EQ(zulassung->currentText(), z == u'+' ? QStringLiteral("Ja") : z == u'-' ? QStringLiteral("Nein") : QString());
    // The same in turn, from the rows as they were.
    exec("UPDATE SchuelerAbitur SET Zugelassen='+' WHERE ID=1");
    // Sets all five rows to common values first and then puts the exceptions of 100 to 103 back.
    // Run the other way round, this statement would wipe them out. The ASSERT after the updates
    // proves that the start is the same as for the first run.
    exec("UPDATE SchuelerAbiFaecher SET R12_1='-', R12_2='-', MdlFreiwPruefung='-', MdlBestPruefung='-', "
         "AbiErgebnis=NULL, Zwischenstand=NULL");
    exec("UPDATE SchuelerAbiFaecher SET R12_1='+', R12_2='+', MdlFreiwPruefung='+', AbiErgebnis=32 WHERE ID=101");
    exec("UPDATE SchuelerAbiFaecher SET R12_1='+', R12_2='+', MdlBestPruefung='+' WHERE ID=102");
    exec("UPDATE SchuelerAbiFaecher SET R12_1='+', R12_2='+' WHERE ID=103");
    exec("UPDATE SchuelerAbiFaecher SET AbiErgebnis=40 WHERE ID=100");
    ASSERT_EQ(gespeichert(), vorher);
    upperschool::TAbitur *m = upperschool::Abitur;
    ASSERT_NE(m, nullptr);
    // The engine is driven directly here, without the page, so its messages are switched off
    // before the student is set.
    m->setZeigeMeldungen(false);
    ASSERT_TRUE(m->setSchueler_ID(1));
    // The admission follows only when the marking returns true, the same condition under which the
    // command goes on to it.
    if (m->KurseMarkieren())
        m->ZulassungPruefen(false);
    EXPECT_EQ(gespeichert().toStdString(), aktion.toStdString());
}

// The second start is tried from inside the first: the engine asks its question in a modal dialog,
// and the answerer uses that moment, with the run still unfinished, to call the commands again.
TEST_P(AbiturSeiteTest, ZulassungFragtVorDemLoeschenDerErgebnisseUndEinLaufBleibtAllein)
{
    annaZeigen();
    int zweiteStarts = 0;
    bool waehrendLauf = false;
    antworten[QStringLiteral("Für ")] = schuelertest::Nein;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // The program's own message box gives its text through Msg(); for any other dialog the
        // request's text is taken.
        auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        const QString text = box ? box->Msg() : r.text;
        gefragt << text;
        if (seite->Laeuft()) {
            waehrendLauf = true;
            // a second start while the engine runs is refused
            if (!seite->Act_ABI_Zulassung_Berechnen->isEnabled())
                ++zweiteStarts;
            // Both calls must return without starting anything. A run started here would ask its
            // own questions and come back into this answerer before the first one has ended.
            seite->ZulassungBerechnen();
            seite->KurseMarkieren();
        }
        // Questions beginning with "Für " are declined, the rest are confirmed with OK, so the run
        // reaches its end.
        return text.startsWith(QStringLiteral("Für ")) ? QVariant(int(ui::mrNo)) : QVariant(int(ui::mrOk));
    });
    seite->Act_ABI_Zulassung_Berechnen->trigger();
    EXPECT_FALSE(seite->Laeuft());
    const bool gefragtVorLoeschen = std::any_of(gefragt.begin(), gefragt.end(), [](const QString &t) {
        return t.contains(QStringLiteral("sind bereits Ergebnisse der Abiturprüfung eingetragen"));
    });
    EXPECT_TRUE(gefragtVorLoeschen) << gefragt.join('|').toStdString();
    EXPECT_TRUE(waehrendLauf);
    // Counts the questions during which the command was disabled; zero would mean that it stayed
    // open for a second start.
    EXPECT_GT(zweiteStarts, 0);
    // declined: the entered exam results stay
    EXPECT_EQ(spalte(100, "AbiPruefErgebnis").toInt(), 10);
    EXPECT_EQ(spalte(103, "AbiPruefErgebnis").toInt(), 7);
    EXPECT_TRUE(seite->Act_ABI_Zulassung_Berechnen->isEnabled());
}


} // namespace

namespace {

// The grade page's commands live on the same card: the template fills "Fächer einfügen".
TEST_P(AbiturSeiteTest, FaecherEinfuegenErstNachKopieUndLegendeWieGespeichert)
{
    // These actions belong to another page of the card, so they are looked up by object name from
    // the card and not from seite.
    auto *einfuegen = karte->findChild<QAction *>(QStringLiteral("Act_LD_FaecherEinfuegen"));
    auto *kopieren = karte->findChild<QAction *>(QStringLiteral("Act_LD_FaecherKopieren"));
    auto *info = karte->findChild<QAction *>(QStringLiteral("Act_LD_TitelInfo"));
    ASSERT_TRUE(einfuegen && kopieren && info);
    // Nothing has been copied yet, so there is nothing to insert. The copy further down switches
    // the action on.
    EXPECT_FALSE(einfuegen->isEnabled());
    info->trigger();
    ASSERT_FALSE(gefragt.isEmpty());
    EXPECT_EQ(gefragt.last(), LeistungsdatenTitelLegende());
    listeAuf(1);
    AktSchueler->setSichtbareDetails({sdAbschnitt, sdLeistung});
    karte->SchuelerNameZeigen();
    ASSERT_TRUE(DM2->qrySchuelerLernabschnitte->isActive());
    kopieren->trigger();
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Fächer in Kopiervorlage übernommen")));
    EXPECT_TRUE(einfuegen->isEnabled());
    // 10 is the ID of Anna's term row, so the template remembers where its subjects came from.
    EXPECT_EQ(AktSchueler->FachKopierInfo.Abschnitt_ID, 10);
    // declined: nothing is inserted
    antworten[QStringLiteral("Fächer einfügen?")] = schuelertest::Nein;
    // The row count before and after the declined question shows that the insert waits for the
    // answer.
    const int vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten"));
    einfuegen->trigger();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten")), vorher);
}

// "Freiw. Rücktritt" in the box of the second block: declined nothing changes; confirmed the
// admission reads "Rücktritt", stored as "R", and is marked red.
TEST_P(AbiturSeiteTest, FreiwilligerRuecktrittNachDerFrage)
{
    annaZeigen();
    // isVisibleTo asks whether the button would show if the page did. isVisible would also depend
    // on which tab is in front.
    ASSERT_TRUE(seite->btnFreiwRuecktritt->isVisibleTo(seite));
    ASSERT_TRUE(seite->btnFreiwRuecktritt->isEnabled());
    antworten[QStringLiteral("Freiwilliger Rücktritt?")] = schuelertest::Nein;
    seite->btnFreiwRuecktritt->click();
    EXPECT_EQ(wert(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE ID=1")).toString(), QStringLiteral("+"));
    antworten[QStringLiteral("Freiwilliger Rücktritt?")] = schuelertest::Ja;
    seite->btnFreiwRuecktritt->click();
    EXPECT_EQ(wert(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE ID=1")).toString(), QStringLiteral("R"));
    // The database holds the letter "R" and the box shows the word for it; both are checked, since
    // either could change without the other.
    EXPECT_EQ(seite->cbxAbiZugelassen->currentText(), QStringLiteral("Rücktritt"));
    EXPECT_TRUE(seite->cbxAbiZugelassen->styleSheet().contains(QStringLiteral("#ff0000")));
}

// Enter in the Abitur grid goes on to the next cell, as Tab does: past a hidden column and from
// the row's last shown cell to the next row.
TEST_P(AbiturSeiteTest, EnterGehtWieTabZurNaechstenZelle)
{
    annaZeigen();
    DataGrid *g = seite->grdAbitur;
    g->setFocus();
    zelle(100, "FachKrz");
    const QModelIndex vorher = g->currentIndex();
    QTest::keyClick(g, Qt::Key_Return);
    const QModelIndex nachher = g->currentIndex();
    EXPECT_EQ(nachher.row(), vorher.row());
    // Columns can be moved, so "further right" is judged by the visual position; the logical index
    // says nothing about the order on screen.
    EXPECT_GT(g->horizontalHeader()->visualIndex(nachher.column()), g->horizontalHeader()->visualIndex(vorher.column()));
    EXPECT_FALSE(g->isColumnHidden(nachher.column()));
    // from the last shown column of the first row into the second row
    int letzte = -1;
    // Walks from the rightmost position to the left and stops at the first column that is not
    // hidden, because letzte then is no longer negative.
    for (int v = g->horizontalHeader()->count() - 1; v >= 0 && letzte < 0; --v)
        if (!g->isColumnHidden(g->horizontalHeader()->logicalIndex(v)))
            letzte = g->horizontalHeader()->logicalIndex(v);
    g->setCurrentIndex(g->model()->index(0, letzte));
    // The main key was used above; here it is the keypad's Enter, which has its own key code and
    // must act alike.
    QTest::keyClick(g, Qt::Key_Enter);
    EXPECT_EQ(g->currentIndex().row(), 1);
}

// The averages in their display format "0.00", German, in the grid as on the page; the points
// of the grid as whole numbers ("0#").
TEST_P(AbiturSeiteTest, DurchschnitteMitZweiNachkommastellen)
{
    // 7.5 is chosen because it needs a zero added and the decimal point turned into a comma:
    // "7,50".
    exec("UPDATE SchuelerAbitur SET Durchschnitt_I=7.5 WHERE ID=1");
    exec("UPDATE SchuelerAbiFaecher SET Durchschnitt=12.5, Zulassung=120 WHERE ID=100");
    exec("UPDATE SchuelerAbiFaecher SET Durchschnitt=9 WHERE ID=101");
    exec("UPDATE SchuelerAbiFaecher SET Durchschnitt=10.25 WHERE ID=102");
    annaZeigen();
    auto *schnitt = seite->findChild<QLineEdit *>(QStringLiteral("edDurchschnitt_I"));
    ASSERT_TRUE(schnitt);
    EXPECT_EQ(schnitt->text(), QStringLiteral("7,50"));
    auto *m = seite->grdAbitur->datasetModel();
    const struct
    {
        qint64 id;
        const char *feld;
        const char *gezeigt;
    } faelle[] = {{100, "Durchschnitt", "12,50"}, {101, "Durchschnitt", "9,00"}, {102, "Durchschnitt", "10,25"},
                  {103, "Durchschnitt", ""},      {100, "Zulassung", "120"},    {100, "AbiErgebnis", "40"}};
    for (const auto &fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.id) + " " + fall.feld);
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), fall.id));
        const int c = m->columnForField(QString::fromLatin1(fall.feld));
        ASSERT_GE(c, 0);
        EXPECT_EQ(m->index(DM2->qrySchuelerAbiFaecher->currentRow(), c).data(Qt::DisplayRole).toString(),
                  QString::fromLatin1(fall.gezeigt));
    }
}

// The list closes the Abitur row before it moves to the next student: the page's fields stand as
// they are until that student's row is shown, then show his values, never a cleared form in
// between. A row closed for good is cleared once the event loop runs.
TEST_P(AbiturSeiteTest, FelderStehenBeimWechselUndZeigenDenNaechstenSchueler)
{
    // The two students differ in every field looked at, 4 and 12, 35 and 30, "K" and "P", so a
    // value left over from the first one cannot pass for the second.
    exec("UPDATE SchuelerAbitur SET FehlStd=4, Kurse_I=35 WHERE ID=1");
    exec("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung='APO-GOSt(B)10/G8', Jahrgang_ID=4 WHERE Schueler_ID=2");
    exec("INSERT INTO SchuelerAbitur (ID, Schueler_ID, Zugelassen, BLL_Art, FehlStd, Kurse_I) "
         "VALUES (2, 2, '-', 'P', 12, 30)");
    exec("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, KursartAllg, AbiFach, P12_1, R12_1) "
         "VALUES (200, 2, 1, 'LK', '1', '05', '+')");
    annaZeigen();
    auto *fehl = seite->findChild<QLineEdit *>(QStringLiteral("edFehlStd"));
    auto *kurse = seite->findChild<QLineEdit *>(QStringLiteral("edKurse_I"));
    auto *bll = seite->findChild<QComboBox *>(QStringLiteral("cbxBLL_Art"));
    ASSERT_TRUE(fehl && kurse && bll);
    EXPECT_EQ(fehl->text(), QStringLiteral("4"));
    EXPECT_EQ(kurse->text(), QStringLiteral("35"));
    EXPECT_EQ(bll->currentData().toString(), QStringLiteral("K"));
    QStringList gezeigt;
    // Records each text the field takes. A form cleared on the way would leave an empty text
    // followed by "30"; the test demands the single entry "30".
    QObject::connect(kurse, &QLineEdit::textChanged, kurse, [&gezeigt](const QString &t) { gezeigt << t; });

    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 2));
    ASSERT_EQ(DM2->qrySchuelerAbitur->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt(), 2);
    QApplication::processEvents();
    EXPECT_EQ(fehl->text(), QStringLiteral("12"));
    EXPECT_EQ(kurse->text(), QStringLiteral("30"));
    EXPECT_EQ(bll->currentData().toString(), QStringLiteral("P"));
    EXPECT_EQ(seite->cbxAbiZugelassen->currentData().toString(), QStringLiteral("-"));
    EXPECT_EQ(gezeigt, QStringList{QStringLiteral("30")});
    seite->AbiturSeiteAnpassen();
    // The second student's only subject row has no sum yet, and the footer gives "0" for it.
    EXPECT_EQ(seite->FussText(QStringLiteral("Zulassung")), QStringLiteral("0"));
    EXPECT_EQ(seite->grdAbitur->model()->rowCount(), 1);

    DM2->qrySchuelerAbitur->close();
    // Straight after the closing the old value still stands, since the clearing waits for the
    // event loop. That wait is what lets a quick reopening pass without an empty form.
    EXPECT_EQ(kurse->text(), QStringLiteral("30"));
    QApplication::processEvents();
    EXPECT_TRUE(kurse->text().isEmpty());
    EXPECT_TRUE(fehl->text().isEmpty());
}

// Anna passes: the result writes her leaving kind and her term's qualification. The card shows those
// rows as stored afterwards, and an edit of the term keeps what the run wrote.
TEST_P(AbiturSeiteTest, GesamtergebnisLiestSchuelerUndAbschnittNeu)
{
    annaZeigen();
    AktSchueler->setSichtbareDetails({sdAbitur, sdAbschnitt});
    // Opens the details for Anna once more, now with her terms, so the term dataset is already
    // loaded when the result is computed.
    AktSchueler->WeitereDatenZeigen(1);
    db::Query *abschnitte = DM2->qrySchuelerLernabschnitte;
    ASSERT_TRUE(abschnitte->isActive());
    ASSERT_TRUE(abschnitte->locate(QStringLiteral("ID"), 10));
    // Both fields must be empty at the start, or the later checks could find old values and take
    // them for the run's.
    ASSERT_TRUE(abschnitte->fieldByName(QStringLiteral("Abschluss"))->isNull());
    ASSERT_TRUE(F("EntlassArt")->isNull());

    seite->GesamtergebnisBerechnen();
    EXPECT_FALSE(seite->Laeuft());
    const QString abi = QStringLiteral("GY/APO-GOStG8/ABI");
    ASSERT_EQ(
        wert(QStringLiteral("SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=10")).toString(),
        abi);

    // Reading the list again must not lose the place: it has to stand on Anna as before, and the
    // terms on row 10.
    EXPECT_EQ(liste()->fieldByName(QStringLiteral("ID"))->asLargeInt(), 1);
    EXPECT_EQ(F("EntlassArt")->asString(), QStringLiteral("K"));
    ASSERT_EQ(abschnitte->fieldByName(QStringLiteral("ID"))->asLargeInt(), 10);
    EXPECT_EQ(abschnitte->fieldByName(QStringLiteral("Abschluss"))->asString(), abi);
    // An unrelated field of the term is edited and stored. If the dataset still held the row from
    // before the run, this could put the old empty qualification back, so all four columns are
    // then read from the database.
    ASSERT_TRUE(abschnitte->edit());
    abschnitte->fieldByName(QStringLiteral("SumFehlStd"))->setValue(5);
    ASSERT_TRUE(abschnitte->post()) << abschnitte->lastError().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("SELECT Abschluss, VersetzungKrz, AbschlussArt, SumFehlStd "
                                             "FROM SchuelerLernabschnittsdaten WHERE ID=10"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), abi);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("A"));
    EXPECT_EQ(rs.rows[0][2].toInt(), 1);
    EXPECT_EQ(rs.rows[0][3].toInt(), 5);
}

// Exam points typed row after row as the office types them: click the cell, the points, Tab. Each
// entry reaches its row, and the grid keeps the focus and opens the next row's editor.
TEST_P(AbiturSeiteTest, PruefungspunkteZeileFuerZeileGetippt)
{
    // All four exam rows start empty, so each stored value must come from the typing.
    exec("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL, AbiErgebnis=NULL");
    annaZeigen();
    DataGrid *g = punkteGitter(false, true);
    auto *m = g->datasetModel();
    const int c = m->columnForField(QStringLiteral("AbiPruefErgebnis"));
    struct Eingabe
    {
        qint64 id;
        const char *tasten;
        const char *erwartet;
    };
    for (const Eingabe &e : {Eingabe{100, "12", "12"}, Eingabe{101, "9", "9"}, Eingabe{102, "5", "5"},
                             Eingabe{103, "10", "10"}}) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), e.id));
        // The cell's place is worked out anew for each row, as the dataset's current row differs
        // in every round.
        const QRect r = g->visualRect(m->index(DM2->qrySchuelerAbiFaecher->currentRow(), c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        // The receiver is asked for again at each key: the first digit can open an editor, and the
        // second one, as in "12", must go to that editor and not to the grid.
        for (const char *k = e.tasten; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(spalte(e.id, "AbiPruefErgebnis"), e.erwartet);
        // After Tab the focus is to be on the grid itself, so the office can go on typing without
        // the mouse.
        EXPECT_EQ(QApplication::focusWidget(), g);
    }
}

// The exam points' cells show the points alone, as the half-years do; the drop-down offers them
// with the grade's name.
TEST_P(AbiturSeiteTest, PruefungspunkteZeigenSichAlsPunkte)
{
    exec("UPDATE SchuelerAbiFaecher SET MdlPruefErgebnis=11 WHERE ID=101");
    annaZeigen();
    // The list is set with long texts such as "10 (Note 10)", so a cell that showed the list's
    // text unchanged would fail.
    DataGrid *g = punkteGitter(true, false);
    auto *m = g->datasetModel();
    struct Fall
    {
        qint64 id;
        const char *feld;
        const char *gezeigt;
    } faelle[] = {
        {100, "AbiPruefErgebnis", "10"}, {101, "AbiPruefErgebnis", "8"}, {101, "MdlPruefErgebnis", "11"},
        {100, "MdlPruefErgebnis", ""},   {100, "AbiFach", "1"},
    };
    for (const Fall &c : faelle) {
        SCOPED_TRACE(c.feld);
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), c.id));
        const QModelIndex idx = m->index(DM2->qrySchuelerAbiFaecher->currentRow(),
                                         m->columnForField(QString::fromLatin1(c.feld)));
        QStyleOptionViewItem o;
        o.text = idx.data(Qt::DisplayRole).toString();
        // The handler gets the cell's text in the style option and may change it there. What
        // counts is the text in the option afterwards, 10 for the first case. An empty cell stays
        // empty, and AbiFach, which has no such list, keeps its "1".
        g->OnGetCellParams(idx.row(), idx.column(), o);
        EXPECT_EQ(o.text, QString::fromLatin1(c.gezeigt));
    }
    // what the drop-down offers stays whole
    EXPECT_EQ(g->valueList(m->columnForField(QStringLiteral("AbiPruefErgebnis"))).first().second,
              QStringLiteral("15 (Note 15)"));
}

// The columns are sized by the first student shown; the figures computed later (an average of
// "12,75", a sum of three digits) still fit their cells.
TEST_P(AbiturSeiteTest, SpaetereZahlenPassenInIhreSpalten)
{
    // Shown empty first, so the columns get their width without any figure to measure.
    exec("UPDATE SchuelerAbiFaecher SET Durchschnitt=NULL, Zulassung=NULL, Zwischenstand=NULL, "
         "AbiErgebnis=NULL");
    annaZeigen();
    exec("UPDATE SchuelerAbiFaecher SET Durchschnitt=12.75, Zulassung=120, Zwischenstand=75, AbiErgebnis=75 "
         "WHERE ID=100");
    DM2->qrySchuelerAbiFaecher->close();
    ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->open());
    seite->AbiturSeiteAnpassen();
    QApplication::processEvents();
    DataGrid *g = seite->grdAbitur;
    auto *m = g->datasetModel();
    ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), 100));
    for (const char *feld : {"Durchschnitt", "Zulassung", "Zwischenstand", "AbiErgebnis"}) {
        SCOPED_TRACE(feld);
        const QModelIndex idx =
            m->index(DM2->qrySchuelerAbiFaecher->currentRow(), m->columnForField(QString::fromLatin1(feld)));
        // An empty cell would fit any width, so the figure must be there before its width is
        // compared.
        ASSERT_FALSE(idx.data(Qt::DisplayRole).toString().isEmpty());
        // The size hint is the width the cell would like for its present content. The column,
        // sized while the cells were empty, must not be narrower.
        EXPECT_GE(g->columnWidth(idx.column()), g->sizeHintForIndex(idx).width());
    }
}

// The oral exam typed as the office types it: the order, Tab, the points, Tab. Tab takes the user to
// the points' cell, and what is typed there reaches the row.
TEST_P(AbiturSeiteTest, MuendlichePruefungMitTabWeiterGetippt)
{
    annaZeigen();
    DataGrid *g = punkteGitter(false, true);
    auto *m = g->datasetModel();
    // Row 101 has its voluntary oral exam active, so both the order and the points are accepted
    // without a message.
    ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->locate(QStringLiteral("ID"), 101));
    const int zeile = DM2->qrySchuelerAbiFaecher->currentRow();
    // Taken once and used by both rounds of typing, each of which begins with a click on this
    // cell.
    const QRect r = g->visualRect(m->index(zeile, m->columnForField(QStringLiteral("MdlPruefFolge"))));
    // a click on the order's cell, then the keys; between them the grid's delayed layout runs too
    const auto tippen = [&](std::initializer_list<const char *> tasten) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::qWait(20);
        for (const char *k : tasten) {
            // The codes of Qt::Key for digits equal their characters, so '1' can be cast directly;
            // the tab character differs from Qt::Key_Tab and is translated.
            QTest::keyClick(QApplication::focusWidget(), *k == '\t' ? Qt::Key_Tab : Qt::Key(*k));
            QTest::qWait(20);
            const db::Field *f = m->fieldForColumn(g->currentIndex().column());
            // Checked only when a Tab has led to the points cell of the same row. The focus may
            // then be on the grid or on an editor inside it, but not elsewhere, or the digits that
            // follow would be lost.
            if (*k == '\t' && g->currentIndex().row() == zeile && f &&
                f->fieldName() == QLatin1String("MdlPruefErgebnis"))
                EXPECT_TRUE(QApplication::focusWidget() == g || g->isAncestorOf(QApplication::focusWidget()));
        }
    };
    // Order 1, Tab to the points, then the two digits of 11 and a Tab that stores them.
    tippen({"1", "\t", "1", "1", "\t"});
    EXPECT_EQ(spalte(101, "MdlPruefFolge"), "1");
    EXPECT_EQ(spalte(101, "MdlPruefErgebnis"), "11");
    // and again on the order's cell: the grid still opens its editors
    tippen({"3", "\t"});
    EXPECT_EQ(spalte(101, "MdlPruefFolge"), "3");
    // No message may have come up, as every entry typed here is a permitted one.
    EXPECT_TRUE(gefragt.isEmpty()) << gefragt.join(u'|').toStdString();
}

// Each TEST_P above runs once for SQLite and once for MariaDB. The AbiturRegeln tests are plain
// TESTs without a database and run once.
INSTANTIATE_TEST_SUITE_P(Kinds, AbiturSeiteTest,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace

// The own-school editor: boxes by school form and attributes, the default branch, the questions
// on closing, the logo (read, refused, stored, drawn) and the ministry link, on a real school
// database of either kind.

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "katalogtestsupport.h"
#include "masterdata/eigeneschulebearbeiten.h"
#include "masterdata/eigeneschuleregeln.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

using katalogtest::KatalogTest;

const char *const kSvg = "  \n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                         "<rect width=\"40\" height=\"20\" fill=\"#2a6\"/></svg>";

// Each row of the table holds the three inputs and then the eight flags expected for them. No
// database or window is needed, because the boxes are worked out from these inputs alone.
TEST(EigeneSchuleRegeln, BoxesBySchoolFormAndAttributes)
{
    struct Case
    {
        TSchulForm sf;
        // The two sfG rows differ only here: with false, the zurueckgestellt box disappears
        // although the enum value is the same.
        bool sfKrz;
        // Spelling differs on purpose: "8Bis1" and "8bis1" both have to switch on gruppen8Bis1, so
        // the comparison must ignore case.
        QStringList merkmale;
        // The rows are filled by position, so a flag added here must go to the same place in every
        // row. g13zuerst is true for sfBK with "13+" alone and false for sfSB, which has "8Bis1"
        // as well.
        bool zurueck, details, land, internat, gruppen, g8, g13, g13zuerst;
    } cases[] = {
        {sfG, true, {}, true, false, false, false, false, false, false, false},
        {sfG, false, {}, false, false, false, false, false, false, false, false}, // no school form yet
        {sfV, true, {}, true, false, false, false, false, false, false, false},
        {sfFW, true, {}, true, false, false, false, false, false, false, false},
        {sfGY, true, {"Internat"}, false, false, false, true, false, false, false, false},
        {sfBK, true, {"13+"}, false, true, false, false, true, false, true, true},
        {sfSB, true, {"8Bis1", "13+"}, false, true, false, false, true, true, true, false},
        {sfBA, true, {"8bis1"}, false, false, true, false, true, true, false, false},
    };
    for (const Case &c : cases) {
        const TEigeneSchuleBoxen b = EigeneSchuleBoxen(c.sf, c.sfKrz, c.merkmale);
        // The trace prints only the number of the school form, so a failure in one of the two sfG
        // rows has to be told apart by the flag that differs.
        SCOPED_TRACE(int(c.sf));
        EXPECT_EQ(b.zurueckgestellt, c.zurueck);
        EXPECT_EQ(b.gliederungDetails, c.details);
        EXPECT_EQ(b.land, c.land);
        EXPECT_EQ(b.internat, c.internat);
        EXPECT_EQ(b.gruppen, c.gruppen);
        EXPECT_EQ(b.gruppen8Bis1, c.g8);
        EXPECT_EQ(b.gruppen13Plus, c.g13);
        EXPECT_EQ(b.gruppen13PlusZuerst, c.g13zuerst);
    }
}

// Four small rule functions are tried with plain values; the database tests further down see the
// same rules through the editor.
TEST(EigeneSchuleRegeln, DefaultBranchLocksTermTextAndClosing)
{
    // The last argument is the number of branches present. A default branch is wanted only with a
    // school form set and a count of 0: one existing branch or a missing school form turns the
    // answer to false.
    EXPECT_TRUE(EigeneSchuleBrauchtStandardGliederung(sfGY, true, 0));
    EXPECT_FALSE(EigeneSchuleBrauchtStandardGliederung(sfGY, true, 1));
    EXPECT_FALSE(EigeneSchuleBrauchtStandardGliederung(sfGY, false, 0));
    // These three forms get no default branch even with a count of 0, so such a school has to
    // assign one itself before the editor can close.
    for (TSchulForm sf : {sfWB, sfBK, sfSB})
        EXPECT_FALSE(EigeneSchuleBrauchtStandardGliederung(sf, true, 0)) << int(sf);

    // The calls change one argument at a time: hauptsitzAenderbar turns with the first argument
    // and namenNurLesen with the second.
    EXPECT_FALSE(EigeneSchuleSperren(true, true).hauptsitzAenderbar);
    EXPECT_TRUE(EigeneSchuleSperren(true, true).namenNurLesen);
    EXPECT_TRUE(EigeneSchuleSperren(false, true).hauptsitzAenderbar);
    EXPECT_FALSE(EigeneSchuleSperren(true, false).namenNurLesen);

    // The two term names are used only for sfWB, where term 1 takes the first and term 2 the
    // second in brackets. For sfGY they are passed but must not show up.
    EXPECT_EQ(EigeneSchuleAbschnittText(sfGY, 2, "Halbjahr", "WS", "SS"), QStringLiteral("2. Halbjahr"));
    EXPECT_EQ(EigeneSchuleAbschnittText(sfWB, 1, "Semester", "WS", "SS"), QStringLiteral("1. Semester (WS)"));
    EXPECT_EQ(EigeneSchuleAbschnittText(sfWB, 2, "Semester", "WS", "SS"), QStringLiteral("2. Semester (SS)"));

    using S = TEigeneSchuleSchliessen;
    // The arguments are school form, yearly grade level changes and number of branches. Two
    // changes lead to a question for sfGY but not for sfWB, while a branch count of 0 stops sfWB
    // as well.
    EXPECT_EQ(EigeneSchuleSchliessenPruefen(sfGY, 2, 1), S::AnzJgsFrage);
    EXPECT_EQ(EigeneSchuleSchliessenPruefen(sfWB, 2, 1), S::Ok);
    EXPECT_EQ(EigeneSchuleSchliessenPruefen(sfGY, 1, 1), S::Ok);
    EXPECT_EQ(EigeneSchuleSchliessenPruefen(sfWB, 2, 0), S::KeineGliederung);
    EXPECT_EQ(EigeneSchuleSchliessenText(sfGY, 1, 0),
              QStringLiteral("Es muss mindestens eine Gliederung zugewiesen werden"));
    // Only the start of the question is compared, so the rest of its wording can change without
    // breaking this test.
    EXPECT_TRUE(EigeneSchuleSchliessenText(sfGY, 2, 3)
                    .startsWith(QStringLiteral("Die Einstellung \"Anz. Jahrgangsstufen")));
}

// LogoAusDatei returns success and hands back the value to store and the error text through its
// last two parameters. The same two variables serve the whole test, so leftovers from one call are
// visible to the next.
TEST(EigeneSchuleRegeln, LogoFilesAreCheckedBeforeTheyAreStored)
{
    QTemporaryDir dir;
    // Writes the bytes into the temporary directory and returns the full path. The QFile is
    // destroyed when the lambda returns, which flushes and closes the file before LogoAusDatei
    // reads it.
    const auto datei = [&dir](const char *name, const QByteArray &inhalt) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return f.fileName();
    };
    QImage png(30, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString pngPfad = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(png.save(pngPfad));

    QString wert, fehler;
    ASSERT_TRUE(LogoAusDatei(pngPfad, wert, fehler)) << fehler.toStdString();
    // A raster picture must not be taken for SVG, because LogoBild has to decode the two kinds
    // differently. The size of 30 by 10 shows that the picture survives the way into the stored
    // value and back.
    EXPECT_FALSE(LogoIstSvg(wert));
    EXPECT_EQ(LogoBild(wert).size(), QSize(30, 10));

    // The upper-case extension must be accepted like the lower-case one, and the stored value is
    // the text of the file without any change.
    ASSERT_TRUE(LogoAusDatei(datei("logo.SVG", kSvg), wert, fehler)) << fehler.toStdString();
    EXPECT_EQ(wert, QString::fromUtf8(kSvg));
    // Whitespace before the element: still SVG.
    EXPECT_TRUE(LogoIstSvg(wert));
    EXPECT_EQ(LogoBild(wert).size(), QSize(40, 20));

    // The first two files cannot be read as pictures. The other three are about references: to a
    // local file, to a web address and to an external entity. They must be refused although the
    // markup around them is complete.
    struct Refused
    {
        const char *name;
        QByteArray inhalt;
    } refused[] = {
        {"kaputt.png", "no picture at all"},
        {"kaputt.svg", "<svg><rect"},
        {"fremd.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"10\" height=\"10\"><image xlink:href=\"file:///etc/passwd\" width=\"10\" "
         "height=\"10\"/></svg>"},
        {"netz.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect "
                     "style=\"fill:url(https://example.org/x)\" width=\"10\" height=\"10\"/></svg>"},
        {"entity.svg",
         "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><svg "
         "xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"><text>&x;</text></svg>"},
    };
    for (const Refused &r : refused) {
        // Only the error text is cleared here. On the first pass wert still holds the SVG text
        // loaded above, so the check for an empty value proves that LogoAusDatei empties it itself
        // on failure.
        fehler.clear();
        EXPECT_FALSE(LogoAusDatei(datei(r.name, r.inhalt), wert, fehler)) << r.name;
        EXPECT_TRUE(wert.isEmpty()) << r.name;
        // The message has to name the file, so that the user knows which choice was refused.
        EXPECT_TRUE(fehler.contains(QLatin1String(r.name))) << fehler.toStdString();
    }
    // A path without a file is an ordinary failure too: the call returns false.
    EXPECT_FALSE(LogoAusDatei(dir.filePath(QStringLiteral("fehlt.png")), wert, fehler));
    EXPECT_FALSE(LogoDateiFilter().contains(QLatin1String("wmf")));
    EXPECT_TRUE(LogoDateiFilter().contains(QLatin1String("*.svg")));
}

TEST(EigeneSchuleRegeln, MinistryLinkOnlyAsHttps)
{
    // Blanks around the address are trimmed before it is parsed; the path behind the host is kept.
    EXPECT_EQ(EigeneSchuleMinisteriumsLink(QStringLiteral(" https://schulen.kelv.example/aendern ")),
              QUrl(QStringLiteral("https://schulen.kelv.example/aendern")));
    // An empty QUrl is the one answer for whatever is not accepted: another scheme, no scheme at
    // all, or https without a host.
    for (const char *falsch : {"", "http://schulen.kelv.example", "javascript:alert(1)", "file:///etc/passwd",
                               "https://", "schulen.kelv.example"})
        EXPECT_TRUE(EigeneSchuleMinisteriumsLink(QLatin1String(falsch)).isEmpty()) << falsch;
}

// Holds one editor per test on the database of the base fixture, and stands in for the user in the
// file dialog and for the surrounding window in the two callbacks.
class EigeneSchuleTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it must be
        // checked here before the statements below use the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The logo and management tests count rows or insert fixed IDs, so these tables have to
        // start without rows.
        exec(QStringLiteral("delete from EigeneSchule_Logo"));
        exec(QStringLiteral("delete from EigeneSchule_Merkmale"));
        exec(QStringLiteral("delete from Schulleitung"));
        // A file dialog is answered with the path the test put into logoDatei, and the filter it
        // offered is kept for checking. Other requests get an invalid QVariant. The handler
        // captures this, which is why TearDown has to remove it.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::OpenFileName) {
                dateiFilter = r.filter;
                return logoDatei;
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        // The editor goes first, while the REST module and the database are still there for its
        // destructor. The module exists only in tests that created it, hence the check.
        editor.reset();
        if (rest::DM_REST)
            rest::FreeDM_REST();
        ui::setModalAnswerer({});
        KatalogTest::TearDown();
    }
    // Prepares the school row for the given form, then builds and shows a new editor, replacing an
    // earlier one. The update fills the fields that the overview texts are checked against;
    // AnzJGS_Jahr=1 is the value that raises no question on closing.
    TFrm_EigeneSchule *zeigen(const QString &sf,
                              TEigeneSchuleAnsicht ansicht = TEigeneSchuleAnsicht::Basisdaten)
    {
        eigeneSchule(sf);
        exec(QStringLiteral(
            "update EigeneSchule set Bezeichnung1='Lessing-Gymnasium', PLZ='12345', Ort='Kelvstadt', "
            "Email='info@lessing.example', AbschnittBez='Halbjahr', AnzJGS_Jahr=1"));
        schulformSetzen(sf);
        editor = std::make_unique<TFrm_EigeneSchule>();
        // The view is captured by value because the editor calls this function after zeigen has
        // returned. Both callbacks are set before FormShow, so the first display already uses
        // them.
        editor->AktuelleAnsicht = [ansicht] { return ansicht; };
        editor->OnLogoAktionen = [this](bool loeschen) { logoLoeschenSichtbar = loeschen; };
        editor->resize(1100, 700);
        editor->FormShow();
        return editor.get();
    }
    int logos() { return anzahl(QStringLiteral("EigeneSchule_Logo")); }

    std::unique_ptr<TFrm_EigeneSchule> editor;
    QString logoDatei, dateiFilter;
    // Starts as true so that a false after zeigen proves that the editor really reported that
    // there is no logo to delete.
    bool logoLoeschenSichtbar = true;
    QTemporaryDir dir;
};

// The row is read back from the database and not from the grid, so the test also shows that the
// default branch is stored as soon as the editor is shown.
TEST_P(EigeneSchuleTest, NewSchoolWithoutBranchGetsTheDefaultBranch)
{
    zeigen(QStringLiteral("GY"));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select SGL, SF_SGL, Schulform, DoppelQualifikation, Sichtbar, "
                                             "Sortierung from EigeneSchule_Schulformen"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1);
    QStringList werte;
    for (const QVariant &v : rs.rows[0])
        werte << v.toString();
    // The combined key is the school form followed by the branch, "GY" and "***" giving "GY***".
    // The branch is visible and gets sort number 1.
    EXPECT_EQ(werte, (QStringList{"***", "GY***", "Standard für dies Schulform", "-", "+", "1"}));
    EXPECT_EQ(editor->grdSchulformen->recordCount(), 1);
    // Shown a second time, nothing more is added.
    editor->FormShow();
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Schulformen")), 1);
    // isVisibleTo tells whether the box would show if the editor did, so the check does not need
    // the window on the screen.
    EXPECT_FALSE(editor->gbZurueckgestellt->isVisibleTo(editor.get()));
    EXPECT_TRUE(
        editor->UebersichtText(QStringLiteral("lblName")).contains(QStringLiteral("Lessing-Gymnasium")));
    // Postcode and town come from two columns and are joined with one blank.
    EXPECT_EQ(editor->UebersichtText(QStringLiteral("lblOrt")), QStringLiteral("12345 Kelvstadt"));
    EXPECT_EQ(editor->UebersichtText(QStringLiteral("lblSchulnummer")),
              QStringLiteral("Schulnummer: 187240"));
    EXPECT_EQ(editor->UebersichtText(QStringLiteral("lblEMail")),
              QStringLiteral("EMail: info@lessing.example"));
    EXPECT_EQ(editor->UebersichtText(QStringLiteral("lblAbschnitt")), QStringLiteral("1. Halbjahr"));
    EXPECT_EQ(editor->UebersichtText(QStringLiteral("lblDatenbanksystem")),
              isMariaDb() ? QStringLiteral("Datenbanksystem: MariaDB")
                          : QStringLiteral("Datenbanksystem: SQLite"));
}

// The counterpart of the default branch test: BK stays without a branch, so closing must be
// refused with a message instead of a question.
TEST_P(EigeneSchuleTest, VocationalCollegeGetsNoDefaultBranchAndCannotCloseWithout)
{
    zeigen(QStringLiteral("BK"));
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Schulformen")), 0);
    EXPECT_FALSE(editor->FormCloseQuery());
    ASSERT_FALSE(meldungen.empty());
    EXPECT_EQ(meldungen.back().text, QStringLiteral("Es muss mindestens eine Gliederung zugewiesen werden"));
}

// Each school form goes through two halves. First the value is changed in the edit field and saved
// on closing; then it is already in the table and nothing is edited. GY must ask in both, WB in
// neither.
TEST_P(EigeneSchuleTest, TwoGradeLevelChangesAYearAskedOutsideWeiterbildung)
{
    // Runs before each zeigen, so that no school row of the previous half is left. One visible
    // branch is put back, since without it closing would fail for lack of a branch and the year
    // question would not be what is tested.
    const auto leeren = [this] {
        exec(QStringLiteral("delete from EigeneSchule"));
        exec(QStringLiteral("delete from Schuljahresabschnitte"));
        exec(QStringLiteral("delete from EigeneSchule_Schulformen"));
        exec(QStringLiteral("insert into EigeneSchule_Schulformen (SGL, Sichtbar) values ('A01', '+')"));
    };
    for (const char *sf : {"GY", "WB"}) {
        SCOPED_TRACE(sf);
        leeren();
        meldungen.clear();
        zeigen(QLatin1String(sf));
        db::Query *q = EigeneSchuleObj->Datenquelle();
        auto *anz = editor->findChild<QLineEdit *>(QStringLiteral("edAnzJGS_Jahr"));
        ASSERT_NE(anz, nullptr);
        anz->setText(QStringLiteral("2"));
        // QLineEdit::setText clears the modified flag and does not emit editingFinished, so both
        // are done by hand to look like typing.
        anz->setModified(true);
        emit anz->editingFinished();
        // The change is in the dataset but not posted yet; the closing question decides whether it
        // reaches the table.
        ASSERT_EQ(q->state(), db::DatasetState::Edit);
        // For WB this answer stays unused because no question comes up.
        antworten = {util::mrNo};
        const bool gy = QLatin1String(sf) == QLatin1String("GY");
        EXPECT_EQ(editor->FormCloseQuery(), !gy);
        EXPECT_EQ(meldungen.size(), gy ? 1u : 0u);
        if (gy) {
            // After No the table still holds 1, so refusing to close must not save. The second
            // attempt with Yes closes and writes the 2.
            EXPECT_EQ(wert(QStringLiteral("select AnzJGS_Jahr from EigeneSchule")).toInt(), 1);
            antworten = {util::mrYes};
            EXPECT_TRUE(editor->FormCloseQuery());
        }
        // Both forms end with 2 in the table, GY after the Yes and WB at its first close.
        EXPECT_EQ(wert(QStringLiteral("select AnzJGS_Jahr from EigeneSchule")).toInt(), 2);
        editor->FormClose();
        editor.reset();
        // The stored setting is asked about again at the next close, without an edit.
        leeren();
        zeigen(QLatin1String(sf));
        // Written past the editor and picked up by the FormShow that follows. No field is
        // modified, so a question can only come from the stored value.
        exec(QStringLiteral("update EigeneSchule set AnzJGS_Jahr=2"));
        editor->FormShow();
        meldungen.clear();
        antworten = {util::mrNo};
        EXPECT_EQ(editor->FormCloseQuery(), !gy);
        EXPECT_EQ(meldungen.size(), gy ? 1u : 0u);
        editor->FormClose();
        editor.reset();
    }
}

// One logo passes through its whole life in order: none, PNG, SVG, a refused file, then deletion.
// Each step relies on the state left by the one before.
TEST_P(EigeneSchuleTest, LogoStoredShownReplacedAndRefused)
{
    zeigen(QStringLiteral("GY"));
    EXPECT_FALSE(logoLoeschenSichtbar);
    EXPECT_FALSE(editor->imgLogo->isVisibleTo(editor.get()));

    // At 300 pixels the picture is meant to be wider than the label, so that the scaling is put to
    // use.
    QImage png(300, 60, QImage::Format_RGB32);
    png.fill(Qt::blue);
    logoDatei = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(png.save(logoDatei));
    ASSERT_TRUE(editor->LoadLogo());
    // The filter was recorded by the modal handler while LoadLogo ran.
    EXPECT_FALSE(dateiFilter.contains(QLatin1String("emf")));
    EXPECT_EQ(logos(), 1);
    EXPECT_TRUE(logoLoeschenSichtbar);
    // Wider than the picture: scaled to fit.
    EXPECT_LE(editor->imgLogo->pixmap().width(), editor->imgLogo->width());

    // An SVG file replaces it and is shown at once.
    logoDatei = dir.filePath(QStringLiteral("logo.svg"));
    {
        QFile f(logoDatei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSvg);
    }
    ASSERT_TRUE(editor->LoadLogo());
    // Still one row: the second logo overwrites the first instead of being added beside it.
    EXPECT_EQ(logos(), 1);
    // Despite the name of the column, an SVG is stored as its plain text.
    EXPECT_EQ(wert(QStringLiteral("select LogoBase64 from EigeneSchule_Logo")).toString(),
              QString::fromUtf8(kSvg));
    // A picture that fits keeps its own size of 40 by 20; it is not enlarged to fill the label.
    EXPECT_EQ(editor->imgLogo->pixmap().size(), QSize(40, 20));

    // A file that is no picture changes nothing.
    logoDatei = dir.filePath(QStringLiteral("kein.png"));
    {
        QFile f(logoDatei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
    }
    // Cleared so that the count below covers only the message about the refused file.
    meldungen.clear();
    EXPECT_FALSE(editor->LoadLogo());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(wert(QStringLiteral("select LogoBase64 from EigeneSchule_Logo")).toString(),
              QString::fromUtf8(kSvg));

    antworten = {util::mrNo};
    // The action returns true after No as well, so the result does not tell whether the logo was
    // deleted. The flag for the delete action, still true, does.
    EXPECT_TRUE(editor->AktionAusfuehren(QStringLiteral("Act_Schulverwaltung_LogoLoeschen")));
    EXPECT_TRUE(logoLoeschenSichtbar);
    antworten = {util::mrYes};
    EXPECT_TRUE(editor->AktionAusfuehren(QStringLiteral("Act_Schulverwaltung_LogoLoeschen")));
    EXPECT_EQ(meldungen.back().text, QStringLiteral("Logo löschen?"));
    // The row stays with its other picture; the logo is gone.
    EXPECT_EQ(logos(), 1);
    // Deleting sets the column to null and leaves the row in place.
    EXPECT_TRUE(wert(QStringLiteral("select LogoBase64 from EigeneSchule_Logo")).isNull());
    EXPECT_FALSE(logoLoeschenSichtbar);
    EXPECT_FALSE(editor->imgLogo->isVisibleTo(editor.get()));
}

// The detail panel of a row opens only when both function and teacher are set. The row starts with
// a function and without a teacher.
TEST_P(EigeneSchuleTest, ManagementPanelNeedsFunctionAndTeacher)
{
    exec(QStringLiteral("insert into Schulleitung (ID, LeitungsfunktionID, LehrerID) values (1, 1, NULL)"));
    // The module and its function list are made before zeigen, so that the names are there when
    // the editor fills the grid.
    rest::CreateDM_REST();
    ASSERT_TRUE(rest::DM_REST->mtblLeitungsfunktionen->loadRows(
        {{QVariant(), QVariant(), 1, "1", "SL", "Schulleiter/-in", QVariant(), QVariant()}}));
    zeigen(QStringLiteral("GY"));
    // The function shows by the server's name.
    const int fkt = editor->grdSchulleitung->dataset()->fieldIndex(QStringLiteral("LeitungsfunktionID"));
    // The list pairs the ID as text with the name, although the ID was loaded as a number.
    EXPECT_EQ(editor->grdSchulleitung->valueList(fkt),
              (DataGrid::ValueList{{QStringLiteral("1"), QStringLiteral("Schulleiter/-in")}}));
    EXPECT_FALSE(editor->grdSchulleitung->showRowDetailPanel());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].text, QStringLiteral("Bitte tragen Sie eine Funktion und eine Lehrkraft ein"));
    // The grid works on rows already read, so FormShow has to run again before the new teacher
    // counts.
    exec(QStringLiteral("update Schulleitung set LehrerID=4"));
    editor->FormShow();
    EXPECT_TRUE(editor->grdSchulleitung->showRowDetailPanel());
}

KATALOG_BACKENDS(EigeneSchuleTest);

} // namespace

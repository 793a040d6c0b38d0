// Renders the teacher editor's four pages beside the teacher list, and the statistics error
// window, to PNG files for a reviewer, with the teacher catalogues the administration server
// delivers. Runs only when the environment variable TESSIL_UI_SCREENSHOTS names the folder.

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/statistikfehler.h"
#include "schultestsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Fills a school database with five teachers, gives the first one rows in the side tables, and
// renders the editor's pages next to the list; afterwards it switches on the statistics filter
// over a small error database. The catalogues come from a test server and stand in for the global
// rest::DM_REST while the test runs, until a local guard puts the old pointer back. The global is
// replaced before the editor is built, and the rows are inserted before TLehrer reads them. The
// generated portrait is stored as Base64 text like the other column values.
QString lsFotoBase64()
{
    // A small portrait: head and shoulders on a light background.
    QImage bild(120, 160, QImage::Format_RGB32);
    bild.fill(QColor(225, 232, 240));
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 90, 130));
    // The ellipse reaches from y 105 to 215 while the image ends at 160, so only its upper part
    // shows, as the shoulders.
    p.drawEllipse(QRect(10, 105, 100, 110));
    p.setBrush(QColor(236, 200, 170));
    p.drawEllipse(QRect(35, 30, 50, 62));
    p.setBrush(QColor(110, 80, 50));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: 0 to 180 *
    // 16 is the upper half, drawn as the hair.
    p.drawChord(QRect(33, 24, 54, 44), 0, 180 * 16);
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

// The empty fixture gives the test a suite name of its own, so that it can be instantiated for
// SQLite alone.
class LehrerScreenshotTest : public katalogtest::KatalogTest
{
};

TEST_P(LehrerScreenshotTest, TeacherEditorPages)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    rest::TDM_REST &kat = server.tabellen();
    // Pairs the catalogue name sent to the server with the member that receives the rows. The two
    // cannot be derived from each other: "LehrerFachrichtungAnerkennung", for example, fills
    // mtblLehrerFachrAnerkennung.
    const std::pair<const char *, db::MemTable * rest::TDM_REST::*> kataloge[] = {
        {"LehrerAbgangsgrund", &rest::TDM_REST::mtblLehrerAbgangsgrund},
        {"LehrerZugangsgrund", &rest::TDM_REST::mtblLehrerZugangsgrund},
        {"LehrerBeschaeftigungsart", &rest::TDM_REST::mtblLehrerBeschaeftigungsart},
        {"LehrerEinsatzstatus", &rest::TDM_REST::mtblLehrerEinsatzstatus},
        {"LehrerFachrichtung", &rest::TDM_REST::mtblLehrerFachrichtung},
        {"LehrerLehrbefaehigung", &rest::TDM_REST::mtblLehrerLehrbefaehigung},
        {"LehrerFachrichtungAnerkennung", &rest::TDM_REST::mtblLehrerFachrAnerkennung},
        {"LehrerLehramt", &rest::TDM_REST::mtblLehrerLehramt},
        {"LehrerLehramtAnerkennung", &rest::TDM_REST::mtblLehrerLehramtAnerkennung},
        {"LehrerLehrbefaehigungAnerkennung", &rest::TDM_REST::mtblLehrerLehrbefAnerkennung},
        {"LehrerRechtsverhaeltnis", &rest::TDM_REST::mtblLehrerRechtsverhaeltnis},
        {"LehrerAnrechnungsgrund", &rest::TDM_REST::mtblLehrerAnrechnungsgrund},
        {"LehrerMehrleistungsarten", &rest::TDM_REST::mtblLehrerMehrleistungsart},
        {"LehrerMinderleistungsarten", &rest::TDM_REST::mtblLehrerMinderleistungsart}};
    // kat.*tabelle yields the table pointer held in kat, so the rows go into the tables the editor
    // later reaches through DM_REST.
    for (const auto &[name, tabelle] : kataloge)
        ASSERT_TRUE(server.client().KatalogdatenHolen(QString::fromLatin1(name), *(kat.*tabelle))) << name;
    ASSERT_TRUE(server.client().ASDNationalitaetenHolen(*kat.mtblStaat));
    rest::TDM_REST *vorher = rest::DM_REST;
    rest::DM_REST = &kat;
    // Undoes the global changes in its destructor, which also runs when a failed ASSERT leaves the
    // test early. Locals are destroyed in reverse order: the editor and TDML, declared later, go
    // while DM_REST still points to kat, and the server that owns kat goes after this guard.
    struct Zurueck
    {
        rest::TDM_REST *v;
        ~Zurueck()
        {
            rest::DM_REST = v;
            MasterdataHooks() = {};
            // Runs as well when the test ends before createDM_SDB() was reached.
            freeDM_SDB();
        }
    } zurueck{vorher};
    MasterdataHooks().darf = [](int) { return true; };
    ui::setModalAnswerer([](const ui::ModalRequest &) { return QVariant(); });

    const int sja = eigeneSchule(QStringLiteral("GY"));
    exec(QStringLiteral("update EigeneSchule set Bezeichnung1='Gymnasium am Kelvsee'"));
    // Empties the tables so that the fixed IDs inserted below cannot collide with rows already
    // there.
    for (const char *t :
         {"K_Datenschutz", "LehrerDatenschutz", "LehrerAbschnittsdaten", "LehrerFotos", "LehrerMehrleistung",
          "LehrerEntlastung", "LehrerAnrechnung", "LehrerFunktionen", "LehrerLehramt", "LehrerLehramtLehrbef",
          "LehrerLehramtFachr", "LehrerLernplattform", "CredentialsLernplattformen", "Lernplattformen",
          "K_Schulfunktionen", "K_Schule"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    const struct
    {
        int id;
        const char *krz, *nach, *vor, *g, *anrede, *titel, *amt;
    } lehrer[] = {{1, "BER", "Berger", "Anna", "4", "Frau", "Dr.", "Studienrätin"},
                  {2, "HOF", "Hoffmann", "Jonas", "3", "Herr", "", "Oberstudienrat"},
                  {3, "KLE", "Klein", "Miriam", "4", "Frau", "", "Studienrätin"},
                  {4, "OEZ", "Özdemir", "Can", "3", "Herr", "", "Studienrat"},
                  {5, "WEB", "Weber", "Lena", "4", "Frau", "", "Lehrerin"}};
    // Text goes through fromUtf8() because names such as Özdemir are not Latin-1 bytes in the
    // source. Birth years follow the ID, from 1979 to 1983, and the mail name is the short name in
    // lower case, so BER becomes ber.
    for (const auto &l : lehrer)
        exec(QStringLiteral(
                 "insert into K_Lehrer (ID, Kuerzel, LIDKrz, Nachname, Vorname, Geschlecht, Anrede, Titel, "
                 "Amtsbezeichnung, Sichtbar, Statistik, FuerExport, PersonTyp, Geburtsdatum, "
                 "Strassenname, HausNr, Tel, EMailDienstlich, Faecher, IdentNr1, SerNr, PANr, LBVNr, "
                 "VSchluessel, DatumZugang, GrundZugang) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '+', '+', '+', "
                 "'LEHRKRAFT', ?, 'Seestraße', '12', '0251 4711-0', ?, 'D, GE', '0304754', '1', "
                 "'4711', '9876543', 'A13', ?, 'NEU')"),
             {l.id, QString::fromUtf8(l.krz), QString::fromUtf8(l.krz), QString::fromUtf8(l.nach),
              QString::fromUtf8(l.vor), QString::fromUtf8(l.g), QString::fromUtf8(l.anrede),
              QString::fromUtf8(l.titel), QString::fromUtf8(l.amt), QDate(1978 + l.id, 3, 14),
              QString::fromUtf8(l.krz).toLower() + QStringLiteral("@gymnasium-kelvsee.de"),
              QDate(2015, 8, 1)});
    // Takes the code from the record the catalogue currently stands on, so the stored value is one
    // the delivered catalogue knows. The fields filled from catalogues further down do the same.
    exec(QStringLiteral("update K_Lehrer set StaatKrz=?"),
         {kat.mtblStaat->fieldByName(QStringLiteral("codeDEStatis"))->asString()});
    exec(QStringLiteral("insert into K_Schule (ID, SchulNr, Kuerzel, Name) values (1, '187241', 'GYN', "
                        "'Gymnasium Nord')"));
    // Section 10 belongs to teacher 1 in the current term. The rows for extra hours and functions
    // below refer to it by Abschnitt_ID, not by the teacher's ID.
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll, "
             "Rechtsverhaeltnis, Beschaeftigungsart, Einsatzstatus, StammschulNr, UnterrichtsStd, "
             "MehrleistungStd, EntlastungStd, AnrechnungStd, RestStd) values (10, 1, ?, 25.5, 'L', 'V', "
             "'A', '', 21, 1, 2, 3.5, 0)"),
         {sja});
    exec(QStringLiteral(
             "insert into LehrerMehrleistung (ID, Abschnitt_ID, MehrleistungsgrundKrz, MehrleistungStd) "
             "values (1, 10, ?, 1)"),
         {kat.mtblLehrerMehrleistungsart->fieldByName(QStringLiteral("kuerzel"))->asString()});
    exec(QStringLiteral(
             "insert into LehrerLehramt (Lehrer_ID, LehramtKrz, LehramtAnerkennungKrz) values (1, ?, ?)"),
         {kat.mtblLehrerLehramt->fieldByName(QStringLiteral("kuerzel"))->asString(),
          kat.mtblLehrerLehramtAnerkennung->fieldByName(QStringLiteral("kuerzel"))->asString()});
    exec(QStringLiteral(
        "insert into K_Schulfunktionen (ID, Bezeichnung, Sichtbar) values (1, 'Fachleitung Deutsch', "
        "'+'), (2, 'Beratungslehrkraft', '+')"));
    exec(QStringLiteral("insert into LehrerFunktionen (ID, Abschnitt_ID, Funktion_ID) values (1, 10, 1)"));
    exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID, FotoBase64) values (1, ?)"), {lsFotoBase64()});
    exec(QStringLiteral("insert into K_Datenschutz (ID, Bezeichnung, PersonArt, Sortierung) values (1, "
                        "'Veröffentlichung des Fotos', 'L', 1), (2, 'Nutzung der E-Mail-Adresse', 'L', 2)"));
    // Both consents were asked for, but only the first has Status 1, so the page shows the two
    // states side by side.
    exec(QStringLiteral(
        "insert into LehrerDatenschutz (LehrerID, DatenschutzID, Abgefragt, Status) values (1, 1, 1, "
        "1), (1, 2, 1, 0)"));
    exec(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (1, 'Lernraum Kelv')"));
    exec(QStringLiteral(
        "insert into CredentialsLernplattformen (ID, Benutzername, Initialkennwort) values (1, "
        "'anna.berger', 'x7Kq-22pz')"));
    exec(QStringLiteral("insert into LehrerLernplattform (LehrerID, LernplattformID, CredentialID, "
                        "EinwilligungAbgefragt, EinwilligungNutzung) values (1, 1, 1, 1, 1)"));

    katalogtest::Definition d;
    d.name = QStringLiteral("Lehrkräfte");
    d.tabelle = QStringLiteral("K_Lehrer");
    d.felder = {QStringLiteral("Kuerzel;internes Kürzel;+;+"), QStringLiteral("Nachname;Nachname;+;+")};
    d.sortierFelder = {QStringLiteral("$Nachname;Nachname"), QStringLiteral("$Kuerzel;Kürzel")};
    d.idFeld = QStringLiteral("Kuerzel");
    TLehrer *l = objekt<TLehrer>(d, QStringLiteral("LehrerObjekt"));
    l->SuchFeld = QStringLiteral("Nachname#Nachname;Kuerzel#Kürzel");
    ASSERT_TRUE(l->Lese_Alle_Daten());
    TDML dml(&conn());
    // The editor's data module works on the dataset of the list object, so both follow the same
    // current teacher.
    dml.lehrerDaten = l->Datenquelle();
    dml.hatRecht = [](int) { return true; };
    TFrm_LehrerBearbeiten editor(l, &dml);
    editor.Logik().dsgvoZeigen = true;
    editor.FormShow();

    // As the shell shows it: list and pages side by side.
    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Lehrkräfte bearbeiten"));
    auto *layout = new QVBoxLayout(&fenster);
    auto *teiler = new QSplitter(&fenster);
    // addWidget() takes the grid and the pages out of the editor window and makes them children of
    // the splitter. They then belong to fenster, which is declared after editor and so is
    // destroyed before it.
    teiler->addWidget(editor.grdLehrer);
    teiler->addWidget(editor.pcDetails);
    layout->addWidget(teiler);
    fenster.resize(1240, 720);
    // The two widths add up to the 1240 pixels of the window.
    teiler->setSizes({280, 960});
    // Berger comes first by surname and by short name alike, so the pages show the teacher whose
    // side tables were filled.
    editor.Logik().lehrer()->first();
    const std::pair<QWidget *, const char *> seiten[] = {
        {editor.tsBasisdaten, "lehrer-01-basisdaten"},
        {editor.tsSchulbezogen, "lehrer-02-schulbezogen"},
        {editor.tsZeitabhaengig, "lehrer-03-zeitabhaengig"},
        {editor.tsEinwilligungen, "lehrer-04-einwilligungen"}};
    for (const auto &[seite, name] : seiten) {
        editor.pcDetails->setCurrentWidget(seite);
        uitest::shootWindow(&fenster, QString::fromLatin1(name));
    }

    // The error window of the statistics filter over a fixture.
    createDM_SDB();
    const QString datei =
        QDir(uitest::screenshotDir()).filePath(QStringLiteral("StatistikDB-fixture.sqlite"));
    // A file left by an earlier run would already hold the table, and creating it again would
    // fail.
    QFile::remove(datei);
    {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(c.open(p));
        // A plain table under the name VW_PLAUSIFEHLER is enough here, since it is read by name
        // and columns.
        ASSERT_TRUE(
            c.execute(QStringLiteral("create table VW_PLAUSIFEHLER (SCHUL_NR text, SATZART text, ID, FEHLER "
                                     "text, ERLEDIGT integer, FEHLERTEXT text)")));
        // The errors belong to teachers 1 (two of them) and 3 (one), so Berger and Klein are the
        // ones the filter has to find.
        ASSERT_TRUE(c.execute(QStringLiteral(
            "insert into VW_PLAUSIFEHLER values ('187240', 'Lehrkraft', 1, 'L010', 0, 'Die "
            "Pflichtstunden fehlen.'), ('187240', 'Lehrkraft', 1, 'L022', 0, 'Das Einsatzstatus "
            "passt nicht zur Beschäftigungsart.'), ('187240', 'Lehrkraft', 3, 'L010', 0, 'Die "
            "Pflichtstunden fehlen.')")));
    }
    ASSERT_TRUE(DM_SDB->Verbinden(datei));
    // Names a file that this test does not create, so no ignore list is supplied from here.
    editor.Logik().Ignorierdatei =
        QDir(uitest::screenshotDir()).filePath(QStringLiteral("keine-ignorierdatei.txt"));
    editor.cbxStatistikFehler->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called by hand, here and when the
    // filter is switched off again.
    editor.cbxStatistikFehlerClick();
    // The click handler creates the error window, so the pointer can be used only after this
    // check.
    ASSERT_TRUE(editor.frmFehler);
    editor.frmFehler->resize(640, 300);
    uitest::shootWindow(editor.frmFehler, QStringLiteral("lehrer-05-statistikfehler"));
    uitest::shootWindow(&fenster, QStringLiteral("lehrer-06-nur-fehler"));
    // The filter is taken back before the editor closes, and the connection is closed before the
    // file is removed, because some systems refuse to delete an open file.
    editor.frmFehler->close();
    editor.cbxStatistikFehler->setChecked(false);
    editor.cbxStatistikFehlerClick();
    editor.FormClose();
    DM_SDB->conSDB->close();
    QFile::remove(datei);
}

INSTANTIATE_TEST_SUITE_P(SQLite, LehrerScreenshotTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace

// The data-exchange actions with steps of their own, on a stand-in window: the grade-module import
// against the in-process ovrak-server over HTTPS (the lock question, the count, then the error
// list), the photo list of a real SQLite student list, and the actions that wait for their module.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "core/util/mycryptutils.h"
#include "core/util/secrets.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/datenaustausch.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace mainwindow;

namespace datenaustausch_test {

// The program's importers and dialog come back after a test put stand-ins in their place.
class ProgrammModuleZurueck
{
public:
    // The destructor also runs when a failed ASSERT leaves the test early, so later tests find the
    // program's own modules again in any case.
    ~ProgrammModuleZurueck()
    {
        AufnahmebestaetigungImportRegistrieren(m_aufnahme);
        ZP10ImportRegistrieren(m_zp10);
        ExcelNotenDialogRegistrieren(m_excel);
    }

private:
    // The initializers read what is registered at the moment of construction. An object of this
    // class therefore has to be created before the test registers anything of its own.
    TAufnahmeImport m_aufnahme = AufnahmebestaetigungImportRegistriert();
    TZP10Import m_zp10 = ZP10ImportRegistriert();
    TExcelNotenDialog m_excel = ExcelNotenDialogRegistriert();
};

// QFile closes the file when it goes out of scope, so the contents are complete on disk once the
// function returns. A failed open is reported but ends only this helper.
void schreiben(const QString &fn, const QByteArray &b)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Every modal question in order; message boxes answered with antwort.
struct Fragen
{
    QStringList gefragt;
    // Holds the lines of the last message list shown; the titles of all dialogs go to gefragt.
    QStringList fehlerListe;
    int antwort = ui::mrOk;
    QVariant dateien; // the answer of the file dialogs
    ui::ModalAnswerer vorher;

    // Installs itself as the answerer for as long as it lives and keeps the earlier one. The
    // function captures this object, so it must not be copied or moved. Message boxes and message
    // lists are recognised by type; any other request is treated as a file dialog and gets
    // dateien. An unset dateien acts as a cancelled selection.
    Fragen()
    {
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                gefragt << box->Msg();
                return antwort;
            }
            if (auto *liste = qobject_cast<TFrm_MessageList *>(r.dialog)) {
                gefragt << liste->windowTitle();
                fehlerListe = liste->lines();
                return int(QDialog::Accepted);
            }
            gefragt << r.caption;
            return dateien;
        });
    }
    ~Fragen() { ui::setModalAnswerer(vorher); }
};

TEST(Datenaustausch, NotenImportMitSperreZaehlerUndFehlerliste)
{
    test::TestServer server;
    QString fehler;
    ASSERT_TRUE(server.start(&fehler)) << fehler.toStdString();
    // The schema is created through the server's own interface, so the import later meets a school
    // that exists on the server and not only in a local file.
    auto res = server.rootClient()->Post("/api/schema/root/create/notenaktion",
                                         R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(res && res->status == 200);
    // the file's teacher: the server takes a file over only for a teacher of the schema
    ovrak::SchemaEntry entry;
    db::Connection c;
    // The ID 3 has to match the "lehrer" entry in the JSON below. The conditions are chained, so
    // the insert is tried only if the schema was found and opened.
    ASSERT_TRUE(server.server().registry().find(QStringLiteral("notenaktion"), &entry) &&
                server.server().databases().open(entry, c) &&
                c.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel) VALUES (3, 'ABC')")))
        << c.lastErrorText().toStdString();
    c.close();
    rest::TTessilRESTHandler client;
    // The server uses its own certificate, so the client has to be told of it before the HTTPS
    // connection can be accepted.
    client.AddTrustedCaFile(server.server().certificateFile());
    client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
    client.FSchema = QStringLiteral("notenaktion");
    client.SetUserData(QStringLiteral("root"), server.rootPassword());

    QTemporaryDir quelle;
    const QByteArray json("{\"schema\":\"notenaktion\",\"lehrer\":{\"id\":3},\"leistungen\":[]}");
    QByteArray gut, schlecht;
    // Both files carry the same content. The second is encrypted with another password and, when
    // written, cut to 40 bytes as well, so it cannot be read while the first one can.
    ASSERT_TRUE(util::TMyCryptUtils::EncryptAES256(json, util::GradeFilePassword(), gut));
    ASSERT_TRUE(util::TMyCryptUtils::EncryptAES256(json, QStringLiteral("falsch"), schlecht));
    const QString a = quelle.filePath(QStringLiteral("A.nm3")), b = quelle.filePath(QStringLiteral("B.nm3"));
    schreiben(a, gut);
    schreiben(b, schlecht.left(40));

    int rechteSeite = 0, ersteSeite = 0;
    TDatenaustauschHost h;
    h.HideRightSide = [&] { ++rechteSeite; };
    h.ResetStandardPage = [&] { ++ersteSeite; };
    h.NoteneingabeGesperrt = true;
    h.rest = &client;
    const QString sperre = QStringLiteral(
        "Die Noteneingabe ist gesperrt...Es können nur Fehlstunden und Mahnungen importiert werden.");

    {
        Fragen f;
        // Cancel answers the question about the lock. The list of questions then holds that one
        // text only, and the standard page is not reset.
        f.antwort = ui::mrCancel;
        NotenmodulImportAusfuehren(h);
        EXPECT_EQ(f.gefragt, QStringList{sperre}) << "Cancel ends before the file dialog";
        EXPECT_EQ(ersteSeite, 0);
    }
    {
        Fragen f;
        f.dateien = QStringList{a, b};
        NotenmodulImportAusfuehren(h);
        // The order is part of the check: lock question, file dialog, count, error list. Two files
        // were chosen but the count speaks of one, because B.nm3 failed; its error comes after the
        // count and does not stop the import of A.nm3.
        EXPECT_EQ(f.gefragt, (QStringList{sperre, QStringLiteral("Noten-Datei öffnen"),
                                          QStringLiteral("Es wurde eine Notendatei importiert"),
                                          QStringLiteral("Import-Fehler")}));
        ASSERT_EQ(f.fehlerListe.size(), 1);
        EXPECT_TRUE(f.fehlerListe.first().startsWith(b + QStringLiteral(": ")));
        EXPECT_EQ(ersteSeite, 1);
    }
    // The right side is hidden in both runs, even in the cancelled one, which gives 2; the
    // standard page was reset only in the run that went through, which gives 1.
    EXPECT_EQ(rechteSeite, 2);
    // The import leaves the chosen files where they are and puts no decrypted copy beside them.
    EXPECT_EQ(QDir(quelle.path()).entryList(QDir::Files), (QStringList{QStringLiteral("A.nm3"), QStringLiteral("B.nm3")}));
    {
        // without a lock: no question; a cancelled file dialog ends quietly
        Fragen f;
        h.NoteneingabeGesperrt = false;
        NotenmodulImportAusfuehren(h);
        EXPECT_EQ(f.gefragt, QStringList{QStringLiteral("Noten-Datei öffnen")});
    }
}

TEST(Datenaustausch, FotolisteDerSchuelerliste)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("s.sqlite")), &error)) << error.toStdString();
    ASSERT_TRUE(c.execute(QStringLiteral("insert into Schueler (ID, Name, Vorname, Klasse, Status) values "
                                         "(1, 'Öztürk', 'Ali', '5a', 2), (2, 'Brandt', 'Bea', '6b', 2)")));
    // The export works on this open query. Its fields come back in the file in the same order,
    // with the date of birth fourth.
    db::Query q(&c);
    q.setSql(QStringLiteral("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler order by ID"));
    ASSERT_TRUE(q.open());
    TDatenaustauschHost h;
    h.schuelerListe = &q;
    h.ProgrammOrdner = QStringLiteral("/programm");
    h.PrivateDir = QStringLiteral("/privat");
    int undefiniert = 0;
    h.ModusUndefiniert = [&] { ++undefiniert; };
    const QString ziel = dir.filePath(QStringLiteral("ziel"));
    QDir().mkpath(ziel);
    // Both rounds write to the same folder. The second must give the same bytes again, so an
    // existing file is replaced and not added to.
    for (bool zentral : {false, true}) {
        SCOPED_TRACE(zentral);
        h.IstZentral = zentral;
        QString start;
        Fragen f;
        // Takes the place of the answerer that f has just installed, because this test also needs
        // the start folder of the dialog. The destructor of f still puts back the one from before.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                f.gefragt << box->Msg();
                return int(ui::mrOk);
            }
            f.gefragt << r.caption;
            start = r.directory;
            return ziel;
        });
        FotolisteExportieren(h);
        EXPECT_EQ(start, zentral ? h.PrivateDir : h.ProgrammOrdner);
        const QString datei = ziel + QStringLiteral("/Fotoliste.txt");
        EXPECT_EQ(f.gefragt, (QStringList{QStringLiteral("Verzeichnis für Fotoliste auswählen"),
                                          QStringLiteral("Die Daten wurden in der Datei \"%1\" gespeichert").arg(datei)}));
        QFile fl(datei);
        ASSERT_TRUE(fl.open(QIODevice::ReadOnly));
        // The file is written with one byte per character: "Ö" is D6 and "ü" is FC. The two
        // semicolons in a row are the empty date of birth, and each line ends with carriage return
        // and line feed.
        EXPECT_EQ(fl.readAll(), QByteArray("1;\xD6zt\xFCrk;Ali;;5a\r\n2;Brandt;Bea;;6b\r\n"));
        // The export may switch off the controls of the list while it runs; they have to be on
        // again afterwards.
        EXPECT_FALSE(q.controlsDisabled());
    }
    // One call for each of the two rounds.
    EXPECT_EQ(undefiniert, 2);
}

// The actions whose importer or dialog another module brings stay hidden until it registers.
TEST(Datenaustausch, AktionenWartenAufIhrModul)
{
    // Has to come before the first registration, since it remembers the modules found at this
    // point.
    const ProgrammModuleZurueck zurueck;
    // A case joins the actions that depend on one module with a function that registers the module
    // or, with false, takes it away. The two Excel actions share a single registration.
    const struct
    {
        QStringList aktionen;
        std::function<void(bool)> registrieren;
    } faelle[] = {
        {{QStringLiteral("Act_DatenAust_ZP10Import")},
         [](bool an) { ZP10ImportRegistrieren(an ? TZP10Import([](const TImportAuftrag &) {}) : TZP10Import()); }},
        {{QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import")},
         [](bool an) {
             AufnahmebestaetigungImportRegistrieren(
                 an ? TAufnahmeImport([](const TImportAuftrag &) { return QStringList(); }) : TAufnahmeImport());
         }},
        {{QStringLiteral("Act_DatenAust_ExcelNotenDaten_Export"), QStringLiteral("Act_DatenAust_ExcelNotenDaten_Import")},
         [](bool an) {
             ExcelNotenDialogRegistrieren(an ? TExcelNotenDialog([](QWidget *, QChar, int) {}) : TExcelNotenDialog());
         }},
    };
    for (const auto &f : faelle) {
        for (const QString &name : f.aktionen) {
            SCOPED_TRACE(name.toStdString());
            const TAktionsZeile *z = AktionsZeile(name);
            ASSERT_NE(z, nullptr);
            // The same action is asked without and then with its module, so the answer must follow
            // the registration at the time of asking. Afterwards the module is taken away again
            // for the next name.
            f.registrieren(false);
            EXPECT_FALSE(AktionVerfuegbar(*z));
            f.registrieren(true);
            EXPECT_TRUE(AktionVerfuegbar(*z));
            f.registrieren(false);
        }
    }
    // At this point none of the three modules is registered, so these actions evidently do not
    // depend on them.
    for (const char *immer : {"Act_DatenAust_ExternesNotenModul_Import", "actNotenImport",
                              "Act_DatenAust_Fotos_ForFotoliste_Export"})
        EXPECT_TRUE(AktionVerfuegbar(*AktionsZeile(QLatin1String(immer)))) << immer;
}

// The ZP10 import gets the session's school, term and file; the admission import's messages go to
// the error list, an empty list gives "Fertig", and the student list is refreshed in every case.
TEST(Datenaustausch, ImporteMitAuftrag)
{
    const ProgrammModuleZurueck zurueck;
    TImportAuftrag erhalten;
    ZP10ImportRegistrieren([&](const TImportAuftrag &a) { erhalten = a; });
    QStringList antwort = {QStringLiteral("Zeile 3: unbekannter Schüler")};
    // The answer is captured by reference, so clearing the list later changes what the next import
    // returns.
    AufnahmebestaetigungImportRegistrieren([&](const TImportAuftrag &a) {
        erhalten = a;
        return antwort;
    });
    TDatenaustauschHost h;
    h.Schulnr = 123456;
    h.AktAbschnittID = 17;
    h.SchulformKrz = QStringLiteral("R");
    h.DBFormat = QStringLiteral("MariaDB");
    int aufgefrischt = 0;
    h.DatenquelleAuffrischen = [&] { ++aufgefrischt; };
    {
        Fragen f;
        // ZP10Importieren asks for a file and hands it on in the order, together with the school
        // data from the host.
        f.dateien = QStringLiteral("/daten/zp10.txt");
        ZP10Importieren(h);
        EXPECT_EQ(erhalten.Datei, QStringLiteral("/daten/zp10.txt"));
        EXPECT_EQ(erhalten.Schulnr, 123456);
        EXPECT_EQ(erhalten.AbschnittID, 17);
        EXPECT_EQ(erhalten.Schulform, QStringLiteral("R"));
    }
    {
        Fragen f;
        f.dateien = QStringLiteral("/daten/Aufnahmen_1.txt");
        AufnahmebestaetigungenImportieren(h);
        EXPECT_EQ(f.gefragt, (QStringList{QStringLiteral("Aufnahmebestätigungs-Datei öffnen"), QStringLiteral("Import-Fehler")}));
        EXPECT_EQ(f.fehlerListe, antwort);
        // An empty list means an import without messages: instead of the error list the box
        // "Fertig" has to come.
        antwort.clear();
        f.gefragt.clear();
        AufnahmebestaetigungenImportieren(h);
        EXPECT_EQ(f.gefragt, (QStringList{QStringLiteral("Aufnahmebestätigungs-Datei öffnen"), QStringLiteral("Fertig")}));
        // An empty file name stands for a cancelled file dialog. This third run still counts as a
        // refresh below.
        f.dateien = QString();
        AufnahmebestaetigungenImportieren(h);
    }
    // Three runs of the admission import make 3: with errors, without errors and cancelled. The
    // ZP10 import ran with the same host and adds nothing.
    EXPECT_EQ(aufgefrischt, 3);
    // Both functions refer to locals of this test, so they are taken out before those go; zurueck
    // then puts the program's own back.
    ZP10ImportRegistrieren({});
    AufnahmebestaetigungImportRegistrieren({});
}

} // namespace datenaustausch_test

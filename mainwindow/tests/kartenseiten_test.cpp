// The card pages beside the current term on a real school database of either kind: support
// measures, learning-platform credentials, career-orientation entries and files dropped into the
// document folder.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/dokumentablage.h"
#include "mainwindow/card/einwilligungen.h"
#include "mainwindow/card/foerderung.h"
#include "mainwindow/card/kaoa.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/abschnittseingaben.h"
#include "mainwindow/tests/karteieingabefaelle.h"
#include "mainwindow/tests/startdialogbeiseite.h"
#include "students/abschnittwaehlendialog.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"

using namespace mainwindow;

namespace {

// Checks the student card's pages against SQLite and MariaDB, with two plain tests for rules that
// need no card. The fixture fills the school, its terms and two catalogues, creates the global
// school and student objects and builds the card on top of them. The card asks for rights through
// callbacks that read the fixture's members at the moment of the call, so a test can change rights
// midway. Tests usually insert rows, show a student, open a page and compare both the widgets and
// the stored rows. Modal dialogs are answered by a callback, as nobody is there to click.
class KartenSeitenTest : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        // Settings in INI format go to the test's temporary folder, not to the profile of the user
        // who runs the tests. QSettings::setPath() does not affect QSettings objects that already
        // exist, so this has to stand before the base set-up and whatever it creates.
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // A skip or a fatal failure in the base class ends just that function, not this one.
        // Without the return, the inserts below would run although the base set-up did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, "
             "Schuljahresabschnitts_ID) "
             "VALUES (1, '123456', 'GY', 2, 1)");
        // Tests build on these two terms: the support-measure test gives Anna a term row in 2 and
        // none in 3, and the term-page test treats 3 as the free term and 2 as the occupied one.
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2), (3, 2024, 1)");
        // catalogue names longer than a grid's default column
        exec("INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Lernplattform des Schulträgers mit "
             "Videokonferenz'), (2, 'Moodle')");
        exec("INSERT INTO K_Datenschutz (ID, Bezeichnung, Sortierung) VALUES (1, 'Veröffentlichung von Fotos "
             "auf der Homepage der Schule', 1)");
        // The school object reads its data from the row inserted above, so it comes after the
        // insert and before the card. A later change to that row needs another Lese_Daten(true),
        // as the test of the term pick lists does.
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0");
        // The callbacks capture the fixture and look into its members when called. Assigning
        // rechte, admin or klassenlehrer in a test therefore changes the answer at once; widgets
        // that were set up earlier may still need Zeigen() or Einrichten() to follow.
        umgebung.Darf = [this](int recht) { return rechte.contains(recht); };
        umgebung.IsAdmin = [this] { return admin; };
        umgebung.IstKlassenlehrer = [this](qint64) { return klassenlehrer; };
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(900, 620);
        karte->Einrichten(umgebung);
        karte->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The card goes first, since its pages work on the student and school objects released
        // below. The school pointer is set back to null so that the next test does not meet a
        // deleted object.
        karte.reset();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }
    void zeige(qint64 id)
    {
        // The list has to move first: SchuelerNameZeigen() is given no student, so the ID reaches
        // the card by way of the list.
        listeAuf(id);
        karte->SchuelerNameZeigen();
    }
    void oeffne(const char *name)
    {
        karte->Kartei->setCurrentWidget(karte->Seite(QString::fromLatin1(name)));
    }
    // A page can carry several content objects; the first one of type T is returned, or null if
    // there is none, so callers check the result. The object belongs to the card and must not be
    // used after the card is reset.
    template <class T> T *inhalt(const char *seite)
    {
        for (TKarteiSeitenInhalt *i : karte->Inhalte(QString::fromLatin1(seite)))
            if (auto *t = qobject_cast<T *>(i))
                return t;
        return nullptr;
    }

    QTemporaryDir regDir;
    QSet<int> rechte{11, 21};
    bool admin = false, klassenlehrer = false;
    TKarteiUmgebung umgebung;
    std::unique_ptr<TSchuelerKartei> karte;
};

TEST(FoerdermassnahmeRegel, WhoMayEdit)
{
    struct Fall
    {
        bool abgeschlossen;
        QVariant lehrer;
        TFoerderBenutzer b;
        bool erwartet;
    };
    // The user's values stand in the order administrator, right 12, teacher ID, class teacher. For
    // a completed measure nothing but the first counts; for an open one any single one of the four
    // is enough. The row without a teacher on either side matters because an empty QVariant
    // converts to 0: comparing it with teacher ID 0 as numbers would make a stranger the owner.
    const Fall faelle[] = {
        {true, 7, {true, false, 7, false}, true},             // completed: administrators only
        {true, 7, {false, false, 7, false}, false},           // ... not the teacher who entered it
        {true, 7, {false, true, 0, true}, false},             // ... nor right 12 and class teacher
        {false, 7, {false, false, 7, false}, true},           // open: its own teacher
        {false, 7, {false, false, 8, false}, false},          // another teacher
        {false, QVariant(), {false, false, 0, false}, false}, // no teacher on either side
        {false, 7, {false, true, 0, false}, true},            // right 12
        {false, 7, {false, false, 0, true}, true},            // class teacher
        {false, 7, {true, false, 0, false}, true},            // administrator
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message()
                     << f.abgeschlossen << " " << f.lehrer.toString().toStdString() << " admin " << f.b.Admin
                     << " r12 " << f.b.Recht12 << " L " << f.b.LehrerID << " KL " << f.b.Klassenlehrer);
        EXPECT_EQ(FoerdermassnahmeBearbeitbar(f.abgeschlossen, f.lehrer, f.b), f.erwartet);
    }
}

TEST_P(KartenSeitenTest, SupportMeasureCreateEditRuleDelete)
{
    // Abschnitt_ID in the measures means the ID of a student's term row, not of the school's term.
    // Row 20 is Anna's row for term 2. The measures at row 10 are hers and the one at row 13
    // belongs to somebody else, which is why the page lists 2 and not 3.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Klassen_ID, Jahrgang_ID) VALUES (20, 1, 2, 0, 1, 1)");
    exec("INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, Lehrer_ID, Abgeschlossen) VALUES "
         "('{FERTIG}', 10, 7, '+'), ('{OFFEN}', 10, 7, '-'), ('{FREMD}', 13, 7, '-')");
    QStringList aufgerufen;
    const StartDialogBeiseite programm(DlgFoerdermassnahme);
    // The test's dialog opens no window but notes the measure's GU_ID and, after a space, whether
    // it was opened for editing or for reading. Further down, the part before the space gives the
    // ID of the newly created measure.
    StartDialogRegistrieren(QString::fromLatin1(DlgFoerdermassnahme), [&](const QVariantMap &a) {
        aufgerufen << a.value(QStringLiteral("GU_ID")).toString() +
                          (a.value(QStringLiteral("Bearbeitbar")).toBool() ? QStringLiteral(" bearbeitbar")
                                                                           : QStringLiteral(" lesen"));
        return true;
    });
    zeige(1);
    oeffne("tSFoerderung");
    auto *seite = inhalt<TFoerderSeite>("tSFoerderung");
    ASSERT_NE(seite, nullptr);
    db::Query *q = dm->qrySchuelerFoerdermassnahmen;
    ASSERT_TRUE(q->isActive());
    EXPECT_EQ(q->recordCount(), 2);

    // deletion through the actions: the rule first, then the student's own rows only
    TFoerdermassnahmenAktionen akt(conn());
    struct Fall
    {
        const char *guid;
        TFoerderBenutzer b;
        bool ok;
    };
    // The refusals come before the successes because {FERTIG} and {OFFEN} are both tried twice,
    // and a row must still exist to show that a refusal leaves it alone. Deleting is stricter than
    // editing: teacher 7 may edit the open measure by the rule tested above, yet may not delete it
    // here.
    const Fall faelle[] = {
        {"{FERTIG}", {false, true, 7, true}, false},  // completed, class teacher: refused
        {"{OFFEN}", {false, false, 7, false}, false}, // own teacher, but not responsible for the student
        {"{FREMD}", {true, false, 0, false}, false},  // another student's measure
        {"{FERTIG}", {true, false, 0, false}, true},  {"{OFFEN}", {false, false, 0, true}, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.guid);
        QString meldung;
        EXPECT_EQ(akt.Loeschen(1, QString::fromLatin1(f.guid), f.b, &meldung), f.ok) << meldung.toStdString();
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen WHERE GU_ID=?"),
                         {QString::fromLatin1(f.guid)}),
                  f.ok ? 0 : 1);
        // The message is filled exactly when the deletion is refused, so a caller can show it as
        // the reason.
        EXPECT_EQ(meldung.isEmpty(), f.ok);
    }

    // "Allgemeine Fördermaßnahme anlegen" on the page: section chosen in the dialog
    int abschnitt = 2;
    // The callback holds abschnitt by reference, so the loop below steers the same callback with
    // new values: 0 cancels the dialog, another number picks the entry that carries this term ID.
    // Other message boxes are noted in gefragt and answered with Yes.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog)) {
            if (abschnitt == 0)
                return QDialog::Rejected;
            d->edJahr->setCurrentIndex(d->edJahr->findData(abschnitt));
            return QDialog::Accepted;
        }
        auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        gefragt << (box ? box->Msg() : r.text);
        return ui::mrYes;
    });
    // The user has neither right 12 nor administrator rights, and the new measure is stored
    // without a teacher. Being class teacher is therefore what makes it open as editable, and the
    // flag must be set before the call.
    klassenlehrer = true;
    seite->AllgemeineFoerdermassnahmeAnlegen();
    ASSERT_EQ(aufgerufen.size(), 1);
    EXPECT_TRUE(aufgerufen.first().endsWith(QStringLiteral(" bearbeitbar")));
    const QString neu = aufgerufen.first().section(' ', 0, 0);
    // The term chosen in the dialog decides the row: term 2 leads to Anna's term row 20, although
    // the two measures shown so far hang on row 10.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen WHERE GU_ID=? AND "
                                    "Abschnitt_ID=20 AND Lehrer_ID IS NULL AND DatumAngelegt IS NOT NULL"),
                     {neu}),
              1);
    // The list has to stand on the new measure, because the page's delete further down takes no ID
    // and works on the current row.
    EXPECT_EQ(q->fieldByName(QStringLiteral("GU_ID"))->asString(), neu);
    // cancelled choice and a section without term row change nothing
    for (int a : {0, 3}) {
        abschnitt = a;
        gefragt.clear();
        const int vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen"));
        seite->AllgemeineFoerdermassnahmeAnlegen();
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen")), vorher);
        EXPECT_EQ(gefragt, a == 0 ? QStringList()
                                  : QStringList{QStringLiteral("Der ausgewählte Abschnitt existiert nicht")});
    }
    // the page's delete: a subject teacher may not delete the class teacher's new measure
    klassenlehrer = false;
    gefragt.clear();
    seite->FoerdermassnahmeLoeschen();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen WHERE GU_ID=?"), {neu}),
              1);
    klassenlehrer = true;
    seite->FoerdermassnahmeLoeschen();
    EXPECT_EQ(gefragt.last(), QStringLiteral("Fördermaßnahme löschen?"));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFoerderempfehlungen WHERE GU_ID=?"), {neu}),
              0);
}

TEST_P(KartenSeitenTest, LearningPlatformCredentials)
{
    // Three starting points: Anna's platform 2 has credential 40, her platform 1 has a link row
    // without a credential, and so has student 2. A new credential for Anna must be linked to her
    // row alone.
    exec("INSERT INTO CredentialsLernplattformen (ID, LernplattformID, Benutzername, Initialkennwort) VALUES "
         "(40, 2, 'alt', 'geheim0')");
    exec("INSERT INTO SchuelerLernplattform (SchuelerID, LernplattformID, CredentialID) VALUES (1, 1, NULL), "
         "(1, 2, 40), (2, 1, NULL)");
    TLernplattformZugaenge z(conn());
    using Z = TLernplattformZugaenge;
    // A link whose CredentialID is NULL matches no credential, so the query finds no row and the
    // result reads as empty text. The expected "" in the table below therefore also covers "no
    // credential yet".
    auto name = [&](qint64 sid, qint64 pid) {
        return wert(QStringLiteral(
                        "SELECT C.Benutzername FROM CredentialsLernplattformen C, SchuelerLernplattform "
                        "S WHERE S.SchuelerID=? AND S.LernplattformID=? AND C.ID=S.CredentialID"),
                    {sid, pid})
            .toString();
    };
    auto kennwort = [&](qint64 sid, qint64 pid) {
        return wert(QStringLiteral("SELECT C.Initialkennwort FROM CredentialsLernplattformen C, "
                                   "SchuelerLernplattform S WHERE S.SchuelerID=? AND S.LernplattformID=? AND "
                                   "C.ID=S.CredentialID"),
                    {sid, pid})
            .toString();
    };
    struct Fall
    {
        bool kennwortFall;
        qint64 pid;
        const char *eingabe;
        bool recht12;
        Z::Ergebnis erwartet;
        const char *nameDanach, *kennwortDanach;
    };
    // The cases build on each other and must keep their order. On platform 1 the password "pw" is
    // refused while there is no user name; then "anna.m" creates the credential, and only after
    // that can "Start-1" be stored in it. On platform 2 the empty password leaves "geheim0" alone,
    // and the new name replaces "alt" without touching the password.
    const Fall faelle[] = {
        {false, 1, "anna.m", false, Z::Verweigert, "", ""}, // no right 12
        {true, 2, "neu", false, Z::Verweigert, "alt", "geheim0"},
        {false, 1, "", true, Z::Unveraendert, "", ""},          // empty input
        {true, 1, "pw", true, Z::OhneBenutzername, "", ""},     // no credential yet
        {false, 1, "anna.m", true, Z::Geaendert, "anna.m", ""}, // inserted and linked
        {true, 1, "Start-1", true, Z::Geaendert, "anna.m", "Start-1"},
        {true, 2, "", true, Z::Unveraendert, "alt", "geheim0"}, // the old password stays
        {false, 2, "neu.name", true, Z::Geaendert, "neu.name", "geheim0"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.kennwortFall << " " << f.pid << " '" << f.eingabe << "'");
        const QString e = QString::fromLatin1(f.eingabe);
        QString meldung;
        const Z::Ergebnis r = f.kennwortFall ? z.InitialkennwortAendern(1, f.pid, e, f.recht12, &meldung)
                                             : z.BenutzernameAendern(1, f.pid, e, f.recht12, &meldung);
        EXPECT_EQ(r, f.erwartet);
        EXPECT_EQ(name(1, f.pid), QString::fromLatin1(f.nameDanach));
        EXPECT_EQ(kennwort(1, f.pid), QString::fromLatin1(f.kennwortDanach));
        // Empty input is left out because every string contains the empty string, so the check
        // would fail without any password having been shown.
        if (f.kennwortFall && !e.isEmpty()) {
            EXPECT_FALSE(meldung.contains(e));
        }
    }
    // the new credential is the one just inserted, and the other student's row stays empty
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM CredentialsLernplattformen")), 2);
    EXPECT_TRUE(
        wert(QStringLiteral("SELECT CredentialID FROM SchuelerLernplattform WHERE SchuelerID=2")).isNull());

    // the page: password typed hidden, never in a message; without right 12 nothing is asked
    rechte = {11, 12};
    zeige(1);
    oeffne("tsDatenschutz");
    auto *seite = inhalt<TEinwilligungenSeite>("tsDatenschutz");
    ASSERT_NE(seite, nullptr);
    // the consents' and platforms' names stand whole in their columns
    for (DataGrid *g : {seite->grdDatenschutz, seite->grdLernplattformen}) {
        // Without this flag a grid that has no visible column with a value list would pass, since
        // the width check inside the loops would not run at all.
        bool namen = false;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (!g->hasValueList(c) || g->isColumnHidden(c))
                continue;
            for (const auto &e : g->valueList(c)) {
                namen = true;
                EXPECT_GE(g->columnWidth(c), g->fontMetrics().horizontalAdvance(e.second)) << e.second.toStdString();
            }
        }
        EXPECT_TRUE(namen) << g->objectName().toStdString();
    }
    EXPECT_FALSE(seite->grdDatenschutz->isReadOnly());
    // The action takes no platform, so the current row decides whose password changes. After the
    // change the list must still stand on platform 1, or a second action would hit another
    // platform; that is checked below.
    ASSERT_TRUE(dm->qrySchuelerLernplattformDaten->locate(QStringLiteral("LernplattformID"), 1));
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QStringList texte;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<QInputDialog *>(r.dialog)) {
            echo = d->textEchoMode();
            d->setTextValue(QStringLiteral("Geheim-2"));
            return QDialog::Accepted;
        }
        auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        // Both the message and the window caption are collected, so the search for the password
        // below covers the two places where it could be shown.
        texte << (box ? box->Msg() : r.text) << r.caption;
        return ui::mrOk;
    });
    seite->Act_Credentials_InitialkennwortAendernExecute();
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(kennwort(1, 1), QStringLiteral("Geheim-2"));
    EXPECT_FALSE(texte.join(' ').contains(QStringLiteral("Geheim-2")));
    EXPECT_EQ(dm->qrySchuelerLernplattformDaten->fieldByName(QStringLiteral("LernplattformID"))->asInteger(),
              1);
    rechte = {11};
    // The reset is what makes the next check work. The callback would type "Geheim-2" again, so
    // the stored password could not tell whether the dialog had appeared, whereas the echo mode
    // would change to Password.
    echo = QLineEdit::Normal;
    seite->Act_Credentials_InitialkennwortAendernExecute();
    EXPECT_EQ(echo, QLineEdit::Normal); // not asked
    EXPECT_EQ(kennwort(1, 1), QStringLiteral("Geheim-2"));
    // The rights were reduced while the page was open. Zeigen() brings the widgets in line with
    // them: the consents become read-only and the action is disabled.
    seite->Zeigen();
    EXPECT_TRUE(seite->grdDatenschutz->isReadOnly());
    EXPECT_FALSE(seite->Act_Credentials_BenutzernamenAendern->isEnabled());
}

// The parent folders are created first, because opening a file for writing does not create them.
// The ASSERT needs a function returning void and leaves just this helper; the calling test carries
// on with its next line.
void schreibe(const QString &pfad, const QByteArray &inhalt)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
    f.write(inhalt);
}

// A file that cannot be opened gives "<fehlt>" rather than empty bytes, so a missing file and an
// empty one are not mistaken for each other.
QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

TEST(DokumentAblage, DroppedFilesStayInTheStudentsFolder)
{
    struct Fall
    {
        const char *name;
        const char *ziel; // below the temporary folder
        bool ueberschreiben;
        QByteArray a, b; // a.txt and b.txt in the target afterwards
        int fehler, gefragt;
    };
    // The student's folder holds an a.txt with "alt" beforehand, so the overwrite question is due
    // once when dropping there and not in the sub-folder, which is empty. A refused target counts
    // as one error for the whole drop, although two files are dropped, and the question is not
    // asked even with the answer Yes prepared.
    const Fall faelle[] = {
        {"No keeps the existing file, copies the others", "Schueler", false, "alt", "neu-b", 0, 1},
        {"Yes replaces it", "Schueler", true, "neu-a", "neu-b", 0, 1},
        {"a sub-folder of the student's folder", "Schueler/Zeugnisse", false, "neu-a", "neu-b", 0, 0},
        {"a folder outside is refused", "Anderer", true, "<fehlt>", "<fehlt>", 1, 0},
        {"a link out of the folder is refused", "Schueler/Link", true, "<fehlt>", "<fehlt>", 1, 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // A new temporary folder per case, so files copied by one case cannot cause an overwrite
        // question in the next.
        QTemporaryDir tmp;
        const QString t = tmp.path();
        schreibe(t + QStringLiteral("/Schueler/a.txt"), "alt");
        QDir().mkpath(t + QStringLiteral("/Schueler/Zeugnisse"));
        QDir().mkpath(t + QStringLiteral("/Anderer"));
        // The path of this link begins with the student's folder but leads to "Anderer". Comparing
        // path texts alone would let it through; the expected refusal needs the link to be
        // resolved.
        QFile::link(t + QStringLiteral("/Anderer"), t + QStringLiteral("/Schueler/Link"));
        schreibe(t + QStringLiteral("/Quelle/a.txt"), "neu-a");
        schreibe(t + QStringLiteral("/Quelle/b.txt"), "neu-b");
        QDir().mkpath(t + QStringLiteral("/Quelle/Ordner"));
        const QString ziel = t + QLatin1Char('/') + QString::fromLatin1(f.ziel);
        int gefragt = 0;
        const TAblageErgebnis r =
            DateienAblegen({t + QStringLiteral("/Quelle/a.txt"), t + QStringLiteral("/Quelle/b.txt")}, ziel,
                           t + QStringLiteral("/Schueler"), [&](const QString &) {
                               ++gefragt;
                               return f.ueberschreiben;
                           });
        EXPECT_EQ(lies(ziel + QStringLiteral("/a.txt")), f.a);
        EXPECT_EQ(lies(ziel + QStringLiteral("/b.txt")), f.b);
        EXPECT_EQ(r.Fehler.size(), f.fehler) << r.Fehler.join('\n').toStdString();
        EXPECT_EQ(gefragt, f.gefragt);
        // The sources must still be there, as dropping copies and does not move. The folder
        // outside must stay empty in all cases, including the one that reaches it through the
        // link.
        EXPECT_EQ(lies(t + QStringLiteral("/Quelle/a.txt")), QByteArray("neu-a"));
        EXPECT_EQ(QDir(t + QStringLiteral("/Anderer")).entryList(QDir::Files), QStringList());
        // a folder dropped is no file; nothing is left beside the targets
        EXPECT_EQ(DateienAblegen({t + QStringLiteral("/Quelle/Ordner")}, t + QStringLiteral("/Schueler"),
                                 t + QStringLiteral("/Schueler"), [](const QString &) { return true; })
                      .Fehler.size(),
                  1);
        // Hidden files are listed too, so a temporary file left over from copying would show up.
        // b.txt is expected only if the drop went to the student's folder itself; a sub-folder or
        // a refused target leaves a.txt alone there.
        EXPECT_EQ(QDir(t + QStringLiteral("/Schueler")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("a.txt")} +
                      (QString::fromLatin1(f.ziel) == QLatin1String("Schueler")
                           ? QStringList{QStringLiteral("b.txt")}
                           : QStringList()));
    }
}

TEST_P(KartenSeitenTest, DocumentPageDropAndFolderRefresh)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Dokumente");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Alt, Anna")));
    schreibe(root + QStringLiteral("/Alt, Anna/Zeugnis.pdf"), "alt");
    schreibe(tmp.path() + QStringLiteral("/Quelle/Zeugnis.pdf"), "neu");
    schreibe(tmp.path() + QStringLiteral("/Quelle/Brief.odt"), "brief");
    // The stored folder deliberately differs from the one the mask gives. The mask is made of the
    // student's name, which comes out as "Muster, Anna" for this student, so the refresh has
    // something to rename.
    exec("UPDATE Schueler SET Dokumentenverzeichnis='Alt, Anna' WHERE ID=1");
    // SetUp has already run Einrichten() without document settings, so it is called again once
    // they are filled in, and before the student is shown and the page opened.
    umgebung.DokumentenVerwaltung = true;
    umgebung.DokumentenHauptverzeichnis = root;
    umgebung.DokumentenDateimaske = QStringLiteral("<nv>\\");
    umgebung.Meldung = [](const QString &) {};
    karte->Einrichten(umgebung);
    zeige(1);
    oeffne("tsDokuVerw");
    auto *seite = inhalt<TDokumentenSeite>("tsDokuVerw");
    ASSERT_NE(seite, nullptr);
    ASSERT_NE(karte->tvDokumente, nullptr);
    EXPECT_TRUE(karte->tvDokumente->acceptDrops());
    EXPECT_EQ(seite->GewaehlterOrdner(), root + QStringLiteral("/Alt, Anna"));

    // dropping: the existing file answered No stays, the other is copied
    antworten[QStringLiteral("Die Datei")] = schuelertest::Nein;
    const TAblageErgebnis r = seite->DateienFallenLassen({tmp.path() + QStringLiteral("/Quelle/Zeugnis.pdf"),
                                                          tmp.path() + QStringLiteral("/Quelle/Brief.odt")});
    EXPECT_EQ(r.Kopiert, QStringList{root + QStringLiteral("/Alt, Anna/Brief.odt")});
    EXPECT_EQ(lies(root + QStringLiteral("/Alt, Anna/Zeugnis.pdf")), QByteArray("alt"));
    EXPECT_TRUE(gefragt.last().startsWith(QStringLiteral("Die Datei \"")));

    // refreshing the folder: No keeps it, Yes renames it to the mask's and stores that
    for (int antwort : {schuelertest::Nein, schuelertest::Ja}) {
        SCOPED_TRACE(antwort);
        antworten[QStringLiteral("Soll der Ordner")] = antwort;
        seite->Act_DokVerwAktualisierenExecute();
        const bool ja = antwort == schuelertest::Ja;
        EXPECT_EQ(wert(QStringLiteral("SELECT Dokumentenverzeichnis FROM Schueler WHERE ID=1")).toString(),
                  ja ? QStringLiteral("Muster, Anna") : QStringLiteral("Alt, Anna"));
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/Muster, Anna/Brief.odt")).isFile(), ja);
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/Alt, Anna")).isDir(), !ja);
    }
    // The page must follow the rename as well; a selection still on "Alt, Anna" would point to a
    // folder that is gone.
    EXPECT_EQ(seite->GewaehlterOrdner(), root + QStringLiteral("/Muster, Anna"));
}

TEST_P(KartenSeitenTest, CareerOrientationEntries)
{
    // Entries 1 and 3 hang on Anna's term row 10, entry 2 on Ben's row 11. Anna's list therefore
    // has 2 rows, and entry 2 serves at the end as the one that must not be deleted in her name.
    exec("INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, Jahrgang, KategorieID, MerkmalID, Bemerkung) "
         "VALUES "
         "(1, 10, '08', 3, 4, 'Praktikum'), (2, 11, '08', 3, 5, NULL), (3, 10, '09', 1, 1, NULL)");
    zeige(1);
    auto *seite = inhalt<TKAoASeite>("tsKAoA");
    ASSERT_NE(seite, nullptr);
    db::Query *q = dm->qrySchuelerKAoADaten;
    // This test does not bring the page to the front, so it opens the page's query itself with the
    // student's ID as parameter.
    q->close();
    q->setParam(QStringLiteral("SID"), 1);
    ASSERT_TRUE(q->open());
    ASSERT_EQ(q->recordCount(), 2);

    // without the entry dialog there is nothing to insert or edit (the program's own one is taken
    // out for the test and put back)
    const TStartDialog programm = StartDialogHolen(QString::fromLatin1(DlgKAoAMerkmaleEingeben));
    StartDialogEntfernen(QString::fromLatin1(DlgKAoAMerkmaleEingeben));
    seite->Zeigen();
    EXPECT_FALSE(seite->navEinfuegen->isVisible());
    QList<QVariantMap> aufrufe;
    StartDialogRegistrieren(QString::fromLatin1(DlgKAoAMerkmaleEingeben), [&](const QVariantMap &a) {
        aufrufe << a;
        return true;
    });
    // The test's dialog writes into the local list aufrufe, so it must be unregistered before that
    // list is gone, also when an ASSERT leaves the test early. The guard is declared after the
    // list and is thus destroyed before it. The program's dialog is put back only if there was
    // one.
    auto guard = qScopeGuard([programm] {
        StartDialogEntfernen(QString::fromLatin1(DlgKAoAMerkmaleEingeben));
        if (programm)
            StartDialogRegistrieren(QString::fromLatin1(DlgKAoAMerkmaleEingeben), programm);
    });
    seite->Zeigen();
    EXPECT_TRUE(seite->navEinfuegen->isVisible());
    // a student without current term gives term 0
    exec("UPDATE Schueler SET Schuljahresabschnitts_ID=NULL WHERE ID=1");
    // The UPDATE went straight to the database, past the open student list. Without re-reading the
    // record the page would still see the old current term.
    liste()->refreshRecord();
    seite->KAoAEintragNeu();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    seite->KAoAEintragBearbeiten();
    // The first call comes from the new entry and carries 0 as ID, term and category; the second
    // comes from the edit and carries the values of record 1, so the same dialog serves both and
    // can tell them apart by the ID.
    ASSERT_EQ(aufrufe.size(), 2);
    EXPECT_EQ(aufrufe[0].value(QStringLiteral("ID")).toInt(), 0);
    EXPECT_EQ(aufrufe[0].value(QStringLiteral("Schuljahresabschnitts_ID")).toInt(), 0);
    EXPECT_EQ(aufrufe[0].value(QStringLiteral("KategorieID")).toInt(), 0);
    EXPECT_EQ(aufrufe[1].value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(aufrufe[1].value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("Praktikum"));
    EXPECT_EQ(aufrufe[1].value(QStringLiteral("MerkmalID")).toInt(), 4);
    EXPECT_EQ(aufrufe[1].value(QStringLiteral("Jahrgang")).toString(), QStringLiteral("08"));

    // deleting: the question, right 12, and only the student's own entries
    struct Fall
    {
        QSet<int> rechte;
        int antwort;
        bool geloescht;
    };
    // Neither the right nor the answer Yes is enough alone; both are needed. The successful case
    // stands last because all three work on entry 1. After it, entry 3 is left and the count falls
    // from 2 to 1.
    const Fall faelle[] = {{{11, 12}, schuelertest::Nein, false},
                           {{11}, schuelertest::Ja, false},
                           {{11, 12}, schuelertest::Ja, true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.antwort << " " << f.rechte.contains(12));
        rechte = f.rechte;
        antworten[QStringLiteral("Datensatz")] = f.antwort;
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        seite->KAoAEintragLoeschenFragen();
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerKAoADaten WHERE ID=1")),
                  f.geloescht ? 0 : 1);
        EXPECT_EQ(q->recordCount(), f.geloescht ? 1 : 2);
    }
    QString meldung;
    // Called without the page, with student 1 and entry 2: the function itself has to notice that
    // the entry belongs to another student, since here no list limits the choice.
    EXPECT_FALSE(KAoAEintragLoeschen(conn(), 1, 2, &meldung)); // Ben's entry
    EXPECT_FALSE(meldung.isEmpty());
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerKAoADaten WHERE ID=2")), 1);
}

TEST_P(KartenSeitenTest, RemarkKindFilterAndContactPersons)
{
    exec("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Gespräch'), (2, 'Ordnungsmaßnahme')");
    exec("INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, Bemerkung) VALUES "
         "(1, 1, 1, '2026-01-10', 'Elterngespräch'), (2, 1, 2, '2026-02-11', 'Verweis'), "
         "(3, 1, 1, '2026-03-12', 'Beratung')");
    exec(
        "INSERT INTO K_AllgAdresse (ID, AllgAdrName1) VALUES (1, 'Bäckerei Schulte'), (2, 'Autohaus Brand')");
    exec(
        "INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name, Vorname) VALUES (1, 1, 'Schulte', 'Eva'), "
        "(2, 2, 'Brand', 'Tom'), (3, 1, 'Schulte', 'Max')");
    // Row 1 has an address and the higher Sortierung, so it leads the descending list. Row 2 has
    // neither address nor contact and provides the refusals tested below.
    exec("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID, Sortierung) VALUES "
         "(1, 1, 1, NULL, 1), (2, 1, NULL, NULL, 0)");
    rechte = {11, 12};
    zeige(1);

    // the remark-kind filter: the kind chosen in the list, the column titled after it
    oeffne("tsVermerke");
    auto *vermerke = inhalt<TVermerkeSeite>("tsVermerke");
    ASSERT_NE(vermerke, nullptr);
    db::Query *v = dm->qrySchuelerVermerke;
    ASSERT_TRUE(v->isActive());
    ASSERT_EQ(v->recordCount(), 3);
    int art = 2;
    // The kind is not returned by the dialog; it is chosen by moving qryVermerkArt, and accepting
    // leaves the query on that row. With art at 0 the dialog is cancelled.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (qobject_cast<TFrm_AuswahlAusListe *>(r.dialog)) {
            if (art == 0)
                return QDialog::Rejected;
            dm->qryVermerkArt->locate(QStringLiteral("ID"), art);
            return QDialog::Accepted;
        }
        auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        gefragt << (box ? box->Msg() : r.text);
        return ui::mrOk;
    });
    // The column is searched by its field name, so the test does not depend on the order of the
    // columns. If it is not found, titel() returns empty text and the title checks fail instead of
    // reading column -1.
    const int spalte = [&] {
        for (int c = 0; c < vermerke->grdVermerkeExt->model()->columnCount(); ++c)
            if (vermerke->grdVermerkeExt->fieldForColumn(c) &&
                vermerke->grdVermerkeExt->fieldForColumn(c)->fieldName() == QLatin1String("VermerkArt"))
                return c;
        return -1;
    }();
    auto titel = [&] {
        return spalte < 0 ? QString()
                          : vermerke->grdVermerkeExt->model()->headerData(spalte, Qt::Horizontal).toString();
    };
    struct Fall
    {
        int art; // 0: cancelled
        bool aus;
        int zeilen;
        const char *titel;
    };
    // Of the three remarks one has kind 2 and two have kind 1. The step to kind 1 shows that a new
    // choice replaces the filter: narrowing the filtered list further would leave 0 rows, not 2.
    // Switching the filter off must restore all 3 rows and the plain title.
    const Fall faelle[] = {{2, false, 1, "Art (gefiltert)"},
                           {0, false, 1, "Art (gefiltert)"}, // cancelled: the filter stays
                           {1, false, 2, "Art (gefiltert)"},
                           {0, true, 3, "Art"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.art << " " << f.aus);
        art = f.art;
        if (f.aus)
            vermerke->FilterAusschalten();
        else
            vermerke->FilterSetzen();
        EXPECT_EQ(v->recordCount(), f.zeilen);
        EXPECT_EQ(titel(), QString::fromUtf8(f.titel));
    }

    // contact persons: only those of the row's address; a row without address refuses
    oeffne("tsWeitereAdressen");
    auto *adressen = inhalt<TWeitereAdressenSeite>("tsWeitereAdressen");
    ASSERT_NE(adressen, nullptr);
    db::Query *a = dm->qrySchueler_AllgAdr;
    ASSERT_TRUE(a->isActive());
    ASSERT_TRUE(a->locate(QStringLiteral("ID"), 2));
    gefragt.clear();
    EXPECT_FALSE(adressen->AnsprechpartnerAufklappen());
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Keine Adresse eingetragen")});
    ASSERT_TRUE(a->locate(QStringLiteral("ID"), 1));
    EXPECT_TRUE(adressen->AnsprechpartnerAufklappen());
    // Address 1 has the contacts 1 and 3, so the drop-down offers two of the three. Index 1 is
    // "Schulte, Max", who has ID 3.
    ASSERT_EQ(adressen->lcbxAnsprechpartner->count(), 2);
    EXPECT_EQ(adressen->lcbxAnsprechpartner->itemText(1), QStringLiteral("Schulte, Max"));
    // The signal is emitted by hand because changing the index in code does not send activated(),
    // which stands for a choice made by the user. Contact 3 must then be stored in row 1.
    emit adressen->lcbxAnsprechpartner->activated(1);
    adressen->AnsprechpartnerZuklappen();
    // Closing the drop-down has to lift the restriction to one address, so that all 3 contacts can
    // be found again by the other rows.
    EXPECT_EQ(dm->qryAlleAnsprechpArtner->recordCount(), 3);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT Ansprechpartner_ID FROM Schueler_AllgAdr WHERE ID=1")), 3);
    // "i" without contact of the address-less row; the buttons show once the contact window is there
    ASSERT_TRUE(a->locate(QStringLiteral("ID"), 2));
    gefragt.clear();
    adressen->AnsprechpartnerInfo();
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Kein Ansprechpartner eingetragen")});
    adressen->Zeigen();
    // isHidden() looks at the button's own state, while isVisible() would also depend on the
    // widgets around it. The button must be hidden exactly when no contact dialog is registered.
    EXPECT_EQ(adressen->btnAnsprechpartnerHinzu->isHidden(),
              !mainwindow::StartDialogRegistriert(QString::fromLatin1(mainwindow::DlgAnsprechpartner)));
    // down moves the first row of the descending list below the second
    ASSERT_TRUE(a->locate(QStringLiteral("ID"), 1));
    // Row 1 starts with Sortierung 1 against 0 in row 2. Down must turn this relation round and up
    // must restore it; the comparison leaves open which numbers are stored.
    adressen->btnAllgAdrRunter->click();
    EXPECT_LT(anzahl(QStringLiteral("SELECT Sortierung FROM Schueler_AllgAdr WHERE ID=1")),
              anzahl(QStringLiteral("SELECT Sortierung FROM Schueler_AllgAdr WHERE ID=2")));
    ASSERT_TRUE(a->locate(QStringLiteral("ID"), 1));
    adressen->btnAllgAdrHoch->click();
    EXPECT_GT(anzahl(QStringLiteral("SELECT Sortierung FROM Schueler_AllgAdr WHERE ID=1")),
              anzahl(QStringLiteral("SELECT Sortierung FROM Schueler_AllgAdr WHERE ID=2")));
}

TEST_P(KartenSeitenTest, LeavingReasonListsAndTermPickLists)
{
    exec("INSERT INTO K_EntlassGrund (ID, Bezeichnung, Sortierung) VALUES (1, 'Umzug', 1), (2, "
         "'Schulwechsel', 2)");
    exec("UPDATE EigeneSchule SET BezAbschnitt1='1. Hj.', BezAbschnitt2='2. Hj.'");
    // The labels were changed directly in the table, so the school object has to read its data
    // again before the pick lists are filled from it.
    EigeneSchuleObj->Lese_Daten(true);
    QWidget kartei;
    auto *ls = new QComboBox(&kartei);
    ls->setObjectName(QStringLiteral("cbxLSBem"));
    auto *entlass = new QComboBox(&kartei);
    entlass->setObjectName(QStringLiteral("cbxEntlassBem"));
    // The old entry shows that the combo box is emptied before it is filled: 2 entries are
    // expected, and 3 would mean that the reasons had merely been appended.
    entlass->addItem(QStringLiteral("alt"));
    FuelleBemCombos(&kartei);
    for (QComboBox *c : {ls, entlass}) {
        ASSERT_EQ(c->count(), 2);
        EXPECT_EQ(c->itemText(0), QStringLiteral("Umzug"));
        EXPECT_EQ(c->itemText(1), QStringLiteral("Schulwechsel"));
    }
    // Filling the boxes runs through the shared query of leaving reasons. If its controls stayed
    // disabled afterwards, widgets bound to it would no longer follow.
    EXPECT_FALSE(dm->qryEntlassgrund->controlsDisabled());
    // The stored value is the number of the term within the year and the shown text is the
    // school's own label. The school has two terms per year, so "3" must be refused as a value.
    const DataGrid::ValueList erwartet = {{QStringLiteral("1"), QStringLiteral("1. Hj.")},
                                          {QStringLiteral("2"), QStringLiteral("2. Hj.")}};
    auto *laufbahn = inhalt<TLaufbahnSeite>("tsLaufbahnInfo");
    ASSERT_NE(laufbahn, nullptr);
    FuelleCombos(laufbahn->grdSprachfolge);
    for (const char *spalte : {"AbschnittVon", "AbschnittBis"}) {
        int c = -1;
        for (int i = 0; i < laufbahn->grdSprachfolge->model()->columnCount(); ++i)
            if (laufbahn->grdSprachfolge->fieldForColumn(i)->fieldName() == QLatin1String(spalte))
                c = i;
        ASSERT_GE(c, 0) << spalte;
        EXPECT_EQ(laufbahn->grdSprachfolge->valueList(c), erwartet) << spalte;
        EXPECT_FALSE(laufbahn->grdSprachfolge->acceptsValue(c, QStringLiteral("3")));
    }
}

// What an office types into the card's date and length-limited fields and the remarks' dates, on
// the card as it stands on this database (the signed-in window runs the same cases on MariaDB).
TEST_P(KartenSeitenTest, TypedDatesAndLengthsAreStoredAsMeantOrRefused)
{
    exec("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Gespräch')");
    exec("INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, Bemerkung) VALUES "
         "(7, 1, 1, '2020-05-05 00:00:00', 'Elterngespräch')");
    admin = true;
    karte->Einrichten(umgebung);
    zeige(1);
    QStringList meldungen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            // Questions are recognised by the question mark at the end, answered with No and not
            // recorded. Only the remaining messages, such as a refusal of an input, reach the list
            // that the cases look into.
            if (m->Msg().endsWith(u'?'))
                return int(ui::mrNo); // the card's questions are not what is tested
            meldungen << m->Msg();
        }
        return int(ui::mrOk);
    });
    // The callback refers to the local list of messages. The guard is declared after that list and
    // so removes the callback first, even if an ASSERT ends the test early.
    auto ohneAntwort = qScopeGuard([] { ui::setModalAnswerer({}); });
    karteitest::KarteiEingabeLauf lauf;
    lauf.wurzel = karte.get();
    lauf.kartei = karte->Kartei;
    lauf.meldungen = &meldungen;
    lauf.speichern = [this] {
        // "Übernehmen" posts the page's data set
        for (db::Dataset *d : std::initializer_list<db::Dataset *>{dm->qrySchueler, dm->qrySchuelerVermerke})
            if (d->state() == db::DatasetState::Edit || d->state() == db::DatasetState::Insert)
                d->post();
    };
    lauf.gespeichert = [this](const QString &tabelle, const QString &feld, qint64 id) {
        // The value is read as text, so that the cases compare what the database holds and not a
        // date or number converted on the way. MariaDB casts to char and does not accept text as a
        // target type. Column and table go in through arg(), because a placeholder can stand for a
        // value but not for a name.
        const QString sql = GetParam() == dm1test::Kind::MariaDB
                                ? QStringLiteral("select cast(%1 as char) from %2 where ID=?")
                                : QStringLiteral("select cast(%1 as text) from %2 where ID=?");
        return conn().scalar(sql.arg(feld, tabelle), {id}).toString();
    };
    // The lower limit keeps the test from passing when the run finds hardly any fields on the card
    // and so has nothing to check.
    EXPECT_GE(lauf.schuelerfelder(), 5);
    lauf.vermerkdatum(7);
}

// The term page's own inputs on a school database of either kind: class kind, vocational
// qualification, prognosis, learning-area grades and next class each land in the term row's
// column; the absence sums are computed both ways; the administrator moves the row to a free term.
TEST_P(KartenSeitenTest, TermPageInputsReachTheTermRow)
{
    exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung) VALUES (1, 'D', 'Deutsch'), "
         "(2, 'E', 'Englisch')");
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID) VALUES (100, 10, 1), (101, 10, 2)");
    exec(
        "UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung='APO-SI', ASDSchulgliederung='***' WHERE ID=10");
    // an earlier term of Anna's: moving the current row there is refused
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (14, 1, 2, 0, 0, 2, 1)");
    {
        // The class kinds come from a catalogue table that the test fills itself with one entry,
        // "GK". It must be there before the card is set up and shown, so that the input has a kind
        // to offer.
        db::Dataset *t = rest::DM_REST->mtblKlassenart;
        ASSERT_TRUE(t->isActive() || t->open());
        t->append();
        t->fieldByName(QStringLiteral("schluessel"))->setValue(QStringLiteral("GK"));
        t->fieldByName(QStringLiteral("text"))->setValue(QStringLiteral("Ganztagsklasse"));
        ASSERT_TRUE(t->post());
    }
    admin = true;
    karte->Einrichten(umgebung);
    zeige(1);
    QStringList meldungen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << m->Msg();
        return int(ui::mrOk);
    });
    auto ohneAntwort = qScopeGuard([] { ui::setModalAnswerer({}); });
    oeffne("tsAktHJ");
    QApplication::processEvents();
    auto *felder = inhalt<TAktAbschnittFelder>("tsAktHJ");
    ASSERT_TRUE(felder);
    db::Dataset *la = DM2->qrySchuelerLernabschnitte;
    ASSERT_TRUE(la->isActive() && la->locate(QStringLiteral("ID"), 10));
    // The term row was located directly in the data set, so the fields are told to adapt to it
    // before anything is typed.
    felder->SchuelerAbschnittAnpassen();

    abschnitttest::TAbschnittsLauf lauf;
    lauf.felder = felder;
    lauf.zeile = 10;
    lauf.meldungen = &meldungen;
    lauf.wert = [this](const QString &sql, const QVariantList &werte) { return conn().scalar(sql, werte); };
    lauf.ausfuehren = [this](const QString &sql, const QVariantList &werte) {
        return conn().execute(sql, werte);
    };
    lauf.eingabenSchreiben();
    lauf.fehlstundenKnoepfe();
    lauf.fehlstundenBerechnen();
    // Term 3 is free for Anna, while term 2 is taken by row 14 inserted above, so moving row 10
    // there has to be refused. This step comes last because it changes the term of the row that
    // the other steps work on.
    lauf.schuljahrWechseln(3, 2);
}

// Runs the TEST_P cases of this fixture once per database kind. GoogleTest combines cases and
// values when the program starts, so the cases written further down are included as well.
INSTANTIATE_TEST_SUITE_P(Kinds, KartenSeitenTest,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace

namespace {

// The card's inputs for vocational students, immigration, special-needs support, the term's
// specialisation and class kind: each typed, clicked or chosen in its widget lands in its column
// (of the student or of the current term row) and shows again after another student.
TEST_P(KartenSeitenTest, FurtherInputsReachTheirColumnsAndComeBack)
{
    exec("INSERT INTO K_Foerderschwerpunkt (ID, Bezeichnung, StatistikKrz) VALUES (1, 'Lernen', 'LE'), "
         "(2, 'Sprache', 'SQ')");
    exec("INSERT INTO K_Schwerpunkt (ID, Bezeichnung) VALUES (1, 'Technik'), (2, 'Soziales')");
    exec("INSERT INTO EigeneSchule_Fachklassen (ID, FKS_AP_SIM, Bezeichnung, Sichtbar, Sortierung) VALUES "
         "(1, '10401', 'Elektroniker/-in', '+', 1)");
    // the program's catalogue object gives the support focuses their statement at sign-in
    if (dm->qryFoerderschwerpunkt->sql().isEmpty())
        dm->qryFoerderschwerpunkt->setSql(QStringLiteral("select * from K_Foerderschwerpunkt"));
    // The rows were inserted past these queries, so they are closed and opened again to contain
    // the new catalogue entries before the card fills its lists.
    for (db::Query *q : std::initializer_list<db::Query *>{dm->qryFoerderschwerpunkt, DM2->qrySchweRPunkt}) {
        q->close();
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    }
    const auto zeile = [](db::Dataset *t,
                          std::initializer_list<std::pair<const char *, const char *>> werte) {
        // An ASSERT in here leaves just the lambda, which is why it returns nothing; the test
        // itself runs on and reports the failure at the end.
        ASSERT_TRUE(t->isActive() || t->open());
        t->append();
        for (const auto &[feld, wert] : werte)
            t->fieldByName(QString::fromLatin1(feld))->setValue(QString::fromUtf8(wert));
        ASSERT_TRUE(t->post());
    };
    zeile(rest::DM_REST->mtblKlassenart, {{"schluessel", "GK"}, {"text", "Ganztagsklasse"}});
    zeile(rest::DM_REST->mtblASDRefPaed, {{"kuerzel", "M"}, {"bezeichnung", "Montessori"}});
    admin = true;
    karte->Einrichten(umgebung);
    zeige(1);
    karteitest::KarteiEingabeLauf lauf;
    QStringList meldungen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << m->Msg();
        return int(ui::mrOk);
    });
    auto ohneAntwort = qScopeGuard([] { ui::setModalAnswerer({}); });
    lauf.wurzel = karte.get();
    lauf.kartei = karte->Kartei;
    lauf.meldungen = &meldungen;
    lauf.speichern = [this] {
        if (dm->qrySchueler->state() == db::DatasetState::Edit)
            dm->qrySchueler->post();
    };
    lauf.gespeichert = [this](const QString &tabelle, const QString &feld, qint64 id) {
        const QString sql = GetParam() == dm1test::Kind::MariaDB
                                ? QStringLiteral("select cast(%1 as char) from %2 where ID=?")
                                : QStringLiteral("select cast(%1 as text) from %2 where ID=?");
        return conn().scalar(sql.arg(feld, tabelle), {id}).toString();
    };
    // Row 10 is the current term row of student 1. Inputs that belong to the term and not to the
    // student are looked up under this ID.
    lauf.abschnittsID = [] { return qint64(10); };
    lauf.schuelerZeigen = [this](qint64 id) { zeige(id); };
    // Student 1 gets the inputs; student 2 is the one to switch to in between, so that the values
    // shown afterwards have been read again and are not just left over in the widgets.
    lauf.zusatzfelderEingeben(1, 2);
}

} // namespace

namespace {

// The info button beside "Berufsabschlussprüfung vorhanden" says what the entry needs.
TEST_P(KartenSeitenTest, VocationalExamInfoButtonExplainsTheEntry)
{
    auto *info = karte->findChild<QPushButton *>(QStringLiteral("btnBAP_VorhandenInfo"));
    ASSERT_TRUE(info);
    QStringList meldungen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << m->Msg();
        return int(ui::mrOk);
    });
    auto ohneAntwort = qScopeGuard([] { ui::setModalAnswerer({}); });
    // One click must give exactly one message. No student is shown beforehand, so the explanation
    // may not depend on a student's data.
    info->click();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].startsWith(
        QStringLiteral("Tragen Sie hier \"Ja\" ein, wenn ein Berufsabschlusszeugnis")))
        << meldungen[0].toStdString();
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("Referenznivieau eingetragen sein muss.")));
}

} // namespace

/*
 * Checks how the settings object turns stored name=value lines, the admin ini, the registry and
 * the school's folders into typed fields with defaults. Most tests put lines straight into the
 * REST handler's application and user lists, run a load method and compare the resulting fields.
 * Folder, plug-in and interface settings go through real files or the registry functions instead.
 * Two tests follow values further, into the signed-in user's password rules and into a second
 * settings object. The last test works on the ini reader alone, without the fixture.
 */
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

#include <gtest/gtest.h>

#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/registry.h"
#include "signin/adminini.h"
#include "signin/mtnuser.h"
#include "signin/passwordchange.h"
#include "signin/settings.h"
#include "signin/tests/testsupport.h"
#include "ui/msgdialog.h"

namespace {

// A settings store whose server scopes are already in memory, as after the one load request.
class SettingsStore : public ::testing::Test
{
protected:
    // The school folders come first because the ini, backup, report and plug-in paths in the tests
    // all lie below them. If they could not be made, the fatal assertion ends the set-up and the
    // test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(school.ok());
        settings.setRESTHandler(&rest);
        settings.setAdminIniReader(&adminIni);
        rest.m_settingsLoaded = true;
        // The line names no setting that a test looks at, so the list has content while the user
        // defaults still apply.
        rest.FUserSettings << QStringLiteral("Dummy=1");
    }

    // Form and school flag are set before the load because some options depend on them: the
    // subject memo on the form, team teaching on the flag. Assigning the list discards the lines
    // of an earlier call, so one test can load several times. The user scope is left as it is.
    void load(const QStringList &app, const QString &schulform = QStringLiteral("GY"),
              const QString &schoolTeamFlag = QStringLiteral("-"))
    {
        rest.FAppSettings = app;
        // Appended after the assignment, so even load({}) leaves one line in the list, and that
        // line matches no checked setting.
        rest.FAppSettings << QStringLiteral("Dummy=1");
        settings.FSchulformKrz = schulform;
        settings.FSchulOptionen.TeamTeachingBeiSchuldaten = schoolTeamFlag;
        settings.ApplikationsKonfigurationLaden();
    }

    // The settings object is declared last and so destroyed first, while the handler and the ini
    // reader it points to are still alive.
    signintest::SchoolFixture school;
    rest::TTessilRESTHandler rest;
    TAdminIniReader adminIni;
    TTessilSettings settings;
};

// Covers both loads: application values after load(), user values after
// BenutzerKonfigurationLaden. These defaults are what a school gets that never stored the value,
// so changing one changes such schools without any edit on their side.
TEST_F(SettingsStore, EmptyStoreGivesEveryDefault)
{
    load({});
    EXPECT_EQ(settings.FWiedervorlageOptionen.UeberfaelligTage, 14);
    EXPECT_EQ(settings.FWiedervorlageOptionen.ErledigtTage, 7);
    EXPECT_EQ(settings.FMaxPixelFoto, 160);
    EXPECT_EQ(settings.FDropDownAnzahl, 15);
    EXPECT_EQ(settings.SieAlter(), 18);
    EXPECT_EQ(settings.FAusweisBeginnNummernbereich, 1);
    EXPECT_EQ(settings.FKennwortLaenge, 8);
    EXPECT_EQ(settings.FKennwortKomplexitaet, 3);
    EXPECT_TRUE(settings.FIgnNichtGemahnte5);
    EXPECT_FALSE(settings.FStaatAdjektiv);
    EXPECT_TRUE(settings.FEmailDaten.UseBCC);
    EXPECT_EQ(settings.FReportOptionen.DokumentenVerwaltung_Dateimaske, QStringLiteral("<nvgd>\\<f>_<d>"));
    EXPECT_EQ(settings.FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis,
              school.groupDir() + QStringLiteral("Dokumentenverwaltung"));
    EXPECT_FALSE(settings.FSchulOptionen.TeamTeaching); // school flag "-"

    // Starts with text so that the check proves the call emptied it; from an empty start the test
    // would also pass if the argument were never touched.
    QString marked = QStringLiteral("alt");
    settings.BenutzerKonfigurationLaden(1, marked);
    EXPECT_TRUE(marked.isEmpty());
    // Field list and display text run in parallel and in the same order: Klassen.Klasse is shown
    // as Klasse, Schueler.Name as Name.
    EXPECT_EQ(settings.FSchuelerSortierung.SortierFelder,
              QStringLiteral("Klassen.Klasse,Schueler.Name,Schueler.Vorname"));
    EXPECT_EQ(settings.FSchuelerSortierung.SortierText, QStringLiteral("Klasse,Name,Vorname"));
    EXPECT_EQ(settings.FPrivateSettings.StatistikFarbe, -16777208);
    EXPECT_TRUE(settings.FPrivateSettings.RowLines);
    EXPECT_TRUE(settings.FFotoOptionen.InHauptfensterZeigen);
}

TEST_F(SettingsStore, OnlyOneReadsAsTrueAndEmptyGivesTheDefault)
{
    // The default counts only for empty text. "2" with default true gives false, because the text
    // is present and is not "1", while "" with default true gives true.
    struct Case
    {
        const char *stored;
        bool defaultValue;
        bool expected;
    } cases[] = {{"1", false, true}, {"0", true, false}, {"true", true, false},
                 {"", true, true},   {"", false, false}, {"2", true, false}};
    for (const Case &c : cases)
        EXPECT_EQ(TTessilSettings::decodeBool(QString::fromLatin1(c.stored), c.defaultValue), c.expected)
            << c.stored;
    EXPECT_EQ(TTessilSettings::decodeInt(QStringLiteral("500"), 0), 500);
    // Unlike booleans, numbers fall back to the default when the text does not parse: "fünf" gives
    // 14, whereas the word "true" read as a boolean gives false.
    EXPECT_EQ(TTessilSettings::decodeInt(QStringLiteral("fünf"), 14), 14);
    EXPECT_EQ(TTessilSettings::decodeInt(QString(), 15), 15);

    // The same rules through a whole load: SchuljahrWarnen=true reads as false, and the empty
    // MaxPixelFoto and the word "viele" end at 160 and 15. The key MaxZeichen_ESF fills FMaxESF,
    // so a field name cannot be derived from its key.
    load({QStringLiteral("SchuljahrWarnen=true"), QStringLiteral("StaatAdjektiv=1"),
          QStringLiteral("MaxZeichen_ESF=500"), QStringLiteral("MaxPixelFoto="),
          QStringLiteral("DropDownAnzahl=viele")});
    EXPECT_FALSE(settings.FSchuljahrWarnen);
    EXPECT_TRUE(settings.FStaatAdjektiv);
    EXPECT_EQ(settings.FMaxESF, 500);
    EXPECT_EQ(settings.FMaxPixelFoto, 160);
    EXPECT_EQ(settings.FDropDownAnzahl, 15);
}

TEST_F(SettingsStore, TextsKeepBackslashesAndSortFieldsStayText)
{
    // The value is taken over character for character, semicolon and blanks included; the load
    // does not interpret it as a list of columns.
    rest.FUserSettings = {QStringLiteral("SchuelerSortierFelder=Schueler.Name; drop table Schueler"),
                          QStringLiteral("SchuelerSortierArt=2")};
    // The directory holds two leading backslashes and one in the middle, doubled here by C++
    // escaping, and must come back unchanged. The mask is rewritten: the outer quotes go, and the
    // separate <n>, <v>, <gd> with their commas become the one placeholder <nvgd>, while \<f>
    // stays.
    load({QStringLiteral("DokumentenverwaltungZeugnisverzeichnis=\\\\server\\zeugnisse"),
          QStringLiteral("DokumentenverwaltungDateimaske=\"'<n>, <v>, <gd>\\<f>'\"")});
    EXPECT_EQ(settings.FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis,
              QStringLiteral("\\\\server\\zeugnisse"));
    EXPECT_EQ(settings.FReportOptionen.DokumentenVerwaltung_Dateimaske, QStringLiteral("<nvgd>\\<f>"));
    QString marked;
    settings.BenutzerKonfigurationLaden(1, marked);
    EXPECT_EQ(settings.FSchuelerSortierung.SortierFelder,
              QStringLiteral("Schueler.Name; drop table Schueler"));
    EXPECT_EQ(settings.FSchuelerSortierung.SortierArt, 2);
}

// The stored line wins in both directions: 0 beats the school's "+", and 1 beats its "-". The flag
// decides only when the store has no line for it.
TEST_F(SettingsStore, TeamTeachingFollowsTheSchoolUnlessStored)
{
    load({}, QStringLiteral("GY"), QStringLiteral("+"));
    EXPECT_TRUE(settings.FSchulOptionen.TeamTeaching);
    load({QStringLiteral("TeamTeaching=0")}, QStringLiteral("GY"), QStringLiteral("+"));
    EXPECT_FALSE(settings.FSchulOptionen.TeamTeaching);
    load({QStringLiteral("TeamTeaching=1")}, QStringLiteral("GY"), QStringLiteral("-"));
    EXPECT_TRUE(settings.FSchulOptionen.TeamTeaching);
}

// Both loads store the same 0 and differ only in the school form, so the different results can
// come from nothing but the form. For "G" the stored value is overruled.
TEST_F(SettingsStore, PrimarySchoolAlwaysShowsTheSubjectMemo)
{
    load({QStringLiteral("ZeigeFachMemo=0")}, QStringLiteral("G"));
    EXPECT_TRUE(settings.FZeigeFachMemo);
    load({QStringLiteral("ZeigeFachMemo=0")}, QStringLiteral("GY"));
    EXPECT_FALSE(settings.FZeigeFachMemo);
}

TEST_F(SettingsStore, MissingBackupFolderBecomesTheGroupsSicherungen)
{
    // The folder does not exist, so the load falls back to Sicherungen below the group folder and
    // creates it. The field ends in a slash.
    load({QStringLiteral("Backupverzeichnis=/gibt/es/nicht")});
    EXPECT_EQ(settings.FBackupVerzeichnis, school.groupDir() + QStringLiteral("Sicherungen/"));
    EXPECT_TRUE(QFileInfo(school.groupDir() + QStringLiteral("Sicherungen")).isDir());
    // Created before the load, which would otherwise take the fallback again. An existing folder
    // is kept and only gets the slash: root/sicher becomes root/sicher/.
    const QString existing = school.root() + QStringLiteral("/sicher");
    QDir().mkpath(existing);
    load({QStringLiteral("Backupverzeichnis=") + existing});
    EXPECT_EQ(settings.FBackupVerzeichnis, existing + QLatin1Char('/'));
}

TEST_F(SettingsStore, AdminIniSmtpServerWinsOverTheStore)
{
    util::IniFile ini(school.root() + QStringLiteral("/program/ADMIN.INI"));
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("SMTPServer"),
                    QStringLiteral("mail.schule.example"));
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("SMTPPort"), QStringLiteral("587"));
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("SMTPSSL"), QStringLiteral("ja"));
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("SMTPStartTLS"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("Statistik"), QStringLiteral("Testmodus"), QStringLiteral("-1"));
    // The entries have to be on disk before Load, because the settings read them through their own
    // reader and not through this object.
    ASSERT_TRUE(ini.save());
    // Both stored lines say the opposite of the expected result: the store turns SMTP off and
    // SimpleMAPI on, and with the ini entries above the load ends with SMTP on and SimpleMAPI off.
    rest.FAppSettings = {QStringLiteral("SMTPMail=0"), QStringLiteral("SimpleMAPI=1")};
    ASSERT_TRUE(settings.Load(nullptr));
    EXPECT_TRUE(settings.FEmailDaten.SMTPMail);
    EXPECT_EQ(settings.FEmailDaten.SMTPServer, QStringLiteral("mail.schule.example"));
    EXPECT_EQ(settings.FEmailDaten.SMTPPort, 587);
    EXPECT_FALSE(settings.FEmailDaten.SMTPSSL); // a word gives the default
    EXPECT_TRUE(settings.FEmailDaten.SMTPStartTLS);
    EXPECT_TRUE(settings.FEmailDaten.SMTP_Login); // missing: default true
    EXPECT_FALSE(settings.FEmailDaten.SimpleMAPI);
    EXPECT_TRUE(settings.FStatistikNachfragen);
}

TEST_F(SettingsStore, ReportFoldersAreSubfoldersAndSetFoldersReadBackWithSlashes)
{
    // No setter has run yet, so these calls compute the paths from the group folder. They come
    // back with forward slashes and without a trailing one.
    const QString reports = school.groupDir() + QStringLiteral("Tessil-Reports");
    EXPECT_EQ(settings.ReportDir(), reports);
    EXPECT_EQ(settings.StandardReportDir(), reports + QStringLiteral("/Standard"));
    EXPECT_EQ(settings.HeaderFooterDir(), reports + QStringLiteral("/Header_Footer"));
    EXPECT_EQ(settings.StandardTexteDir(), reports + QStringLiteral("/Standardtexte"));
    EXPECT_EQ(settings.SubreportsDir(), reports + QStringLiteral("/Subreports"));
    EXPECT_EQ(QFileInfo(settings.StandardReportDir()).fileName(), QStringLiteral("Standard"));

    // Kept once computed; a write in the stored form replaces the kept value.
    settings.setReportDir(QStringLiteral("\\\\server\\reports\\"));
    EXPECT_EQ(settings.ReportDir(), QStringLiteral("//server/reports"));
    // This path was already computed by the calls above, so it keeps its former parent: moving the
    // report folder does not move subfolders that are already known.
    EXPECT_EQ(settings.StandardReportDir(), reports + QStringLiteral("/Standard"));
    struct Case
    {
        // Pointers to member functions let one loop check four setter and getter pairs. The call
        // needs the parentheses around settings.*c.set, because the call operator binds tighter
        // than .* does.
        void (TTessilSettings::*set)(const QString &);
        QString (TTessilSettings::*get)();
    } cases[] = {{&TTessilSettings::setStandardReportDir, &TTessilSettings::StandardReportDir},
                 {&TTessilSettings::setHeaderFooterDir, &TTessilSettings::HeaderFooterDir},
                 {&TTessilSettings::setStandardTexteDir, &TTessilSettings::StandardTexteDir},
                 {&TTessilSettings::setSubreportsDir, &TTessilSettings::SubreportsDir}};
    for (const Case &c : cases) {
        (settings.*c.set)(QStringLiteral("G:\\Reports\\Eigene"));
        EXPECT_EQ((settings.*c.get)(), QStringLiteral("G:/Reports/Eigene"));
    }
}

TEST_F(SettingsStore, PluginDirIsCreatedAndListsThePluginIniValues)
{
    const QString dir = school.root() + QStringLiteral("/program/Tessil-Plugins");
    // The getter has side effects: it creates the folder and fills the plug-in list from the ini
    // inside it. There is no ini yet, so the list stays empty.
    EXPECT_EQ(settings.PluginDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(settings.Plugins().isEmpty());

    // Only the values reach the list, in the order written; the key names Stundenplan and
    // Statistik are dropped.
    util::IniFile ini(dir + QStringLiteral("/Tessilplugins.ini"));
    ini.writeString(QStringLiteral("Plugins"), QStringLiteral("Stundenplan"),
                    QStringLiteral("libstundenplan.so"));
    ini.writeString(QStringLiteral("Plugins"), QStringLiteral("Statistik"),
                    QStringLiteral("libstatistik.so"));
    ASSERT_TRUE(ini.save());
    // Called for its effect on the list, which is still empty and is therefore read from the ini
    // just saved.
    settings.PluginDir();
    EXPECT_EQ(settings.Plugins(),
              (QStringList{QStringLiteral("libstundenplan.so"), QStringLiteral("libstatistik.so")}));
    // Appending again here would give 4 entries instead of 2.
    settings.PluginDir();
    EXPECT_EQ(settings.Plugins().size(), 2) << "read only while the list is empty";
}

TEST_F(SettingsStore, InterfaceSettingsDefaultAndSurviveSaving)
{
    settings.LoadInterfaceSettings();
    EXPECT_EQ(settings.FInterfaceSet, QStringLiteral("Luna"));
    EXPECT_EQ(settings.FIconsStyle, QStringLiteral("Blue"));

    settings.FInterfaceSet = QStringLiteral("Office2016");
    settings.FIconsStyle = QStringLiteral("Green");
    settings.SaveInterfaceSettings();
    util::RegDone();
    // A second object holds none of the values set above, so what it shows after loading can only
    // have come through the registry.
    TTessilSettings other;
    other.LoadInterfaceSettings();
    EXPECT_EQ(other.FInterfaceSet, QStringLiteral("Office2016"));
    EXPECT_EQ(other.FIconsStyle, QStringLiteral("Green"));
}

TEST_F(SettingsStore, ResetRegistryDeletesTheLayoutKeysOnlyAndAsksWhenToldTo)
{
    const QStringList cleared = {QStringLiteral("SOFTWARE\\Tessil3000\\frm_Hauptformular"),
                                 QStringLiteral("SOFTWARE\\Tessil3000\\Reporting"),
                                 QStringLiteral("SOFTWARE\\Tessil3000\\Reporting_neu"),
                                 QStringLiteral("SOFTWARE\\Tessil3000\\Plugins\\RBuilder"),
                                 QStringLiteral("SOFTWARE\\Tessil3000\\AbiGrid"),
                                 QStringLiteral("SOFTWARE\\Tessil3000\\AbschnittGrid")};
    // This key is the parent of a cleared one: Plugins\RBuilder goes, while the value directly
    // under Plugins stays. The reset therefore must not delete the whole Plugins branch.
    const QString kept = QStringLiteral("SOFTWARE\\Tessil3000\\Plugins");
    // Writes the same value under all seven keys, so an empty read later means deleted and not
    // never written.
    auto fill = [&] {
        for (const QString &key : cleared + QStringList{kept})
            util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("Wert"),
                                 QStringLiteral("1"));
        util::RegDone();
    };
    auto stored = [](const QString &key) {
        return util::RegReadString(util::RegRoot::CurrentUser, key, QStringLiteral("Wert"));
    };

    fill();
    signintest::DialogScript script;
    // Queued before the call, because ResetRegistry(true) asks its question and needs the answer
    // before it returns.
    script.boxAnswers({ui::mrCancel});
    settings.ResetRegistry(true);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages.first().startsWith(QStringLiteral("Mit dieser Funktion werden")));
    EXPECT_FALSE(settings.FEraseSettings);
    EXPECT_EQ(stored(cleared.first()), QStringLiteral("1")) << "Cancel changes nothing";
    util::RegDone();

    // With false the keys are deleted without a question, and FEraseSettings, left false by
    // Cancel, becomes true.
    settings.ResetRegistry(false);
    util::RegDone();
    EXPECT_TRUE(settings.FEraseSettings);
    for (const QString &key : cleared)
        EXPECT_TRUE(stored(key).isEmpty()) << key.toStdString();
    EXPECT_EQ(stored(kept), QStringLiteral("1"));
}

TEST_F(SettingsStore, SchoolPasswordRulesReachTheSignedInUserAtLoad)
{
    TMtnUser user;
    // The user is attached before Load, which is the step that hands the two password rules on to
    // it.
    settings.setUser(&user);
    rest.FAppSettings = {QStringLiteral("KennwortLaenge=10"), QStringLiteral("KennwortKomplexitaet=3")};
    ASSERT_TRUE(settings.Load(nullptr));
    EXPECT_EQ(user.MinLengthPW(), 10);
    EXPECT_EQ(user.MinQualityPW(), 3);

    // A password change of that user runs under 10 characters and three character classes.
    signintest::DialogScript script;
    // Kennwort1 has three classes but only 9 characters. kennwortneu has 11 characters of one
    // class, and kennwort12 has 10 characters of two classes. Kennwort12 has exactly 10, with
    // upper case, lower case and digits, so it just passes both rules.
    struct Case
    {
        const char *password;
        bool accepted;
    } cases[] = {{"Kennwort1", false}, {"kennwortneu", false}, {"kennwort12", false}, {"Kennwort12", true}};
    QList<bool> results;
    // Runs inside the change dialog. Each password goes into both fields, so a refusal cannot come
    // from two differing entries.
    script.custom([&](QDialog *d) {
        auto *change = qobject_cast<TFrmPasswordChange *>(d);
        for (const Case &c : cases) {
            change->edNewPW1->setText(QString::fromLatin1(c.password));
            change->edNewPW2->setText(QString::fromLatin1(c.password));
            results << change->Validate();
        }
        // Closes the dialog without a change, which is why KennwortBearbeiten returns false
        // although the last password was accepted.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(
        user.KennwortBearbeiten(1, QString(), QStringLiteral("Admin"), QStringLiteral("Admin"), false));
    // Shows that the handler ran through all cases, and keeps the loop below from indexing a
    // shorter list.
    ASSERT_EQ(results.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(results[i], cases[i].accepted) << cases[i].password;
    ASSERT_GE(script.messages.size(), 1);
    // The cases run in order, so the first message belongs to Kennwort1; it names the school's
    // length of 10.
    EXPECT_EQ(script.messages.first(), QStringLiteral("Das Kennwort muss mindestens 10 Zeichen lang sein."));
}

TEST(AdminIni, FirstFolderStaysInUseAndMissingFileGivesDefaults)
{
    QTemporaryDir a, b;
    // Both folders hold the same entry with different numbers, 25 and 99, so the value read tells
    // which folder is in use.
    util::IniFile ini(a.path() + QStringLiteral("/Admin.ini"));
    ini.writeString(QStringLiteral("EMail"), QStringLiteral("MaxEmails"), QStringLiteral("25"));
    ASSERT_TRUE(ini.save());
    util::IniFile other(b.path() + QStringLiteral("/Admin.ini"));
    other.writeString(QStringLiteral("EMail"), QStringLiteral("MaxEmails"), QStringLiteral("99"));
    ASSERT_TRUE(other.save());

    TAdminIniReader reader;
    reader.Connect(a.path());
    reader.Connect(b.path());
    // Written as EMail and MaxEmails but read in lower case, so the lookup must ignore case. A
    // missed entry would show as the default 0.
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("email"), QStringLiteral("maxemails"), 0), 25);

    // A folder without the file is no error: each read hands back the default its caller passed.
    QTemporaryDir empty;
    TAdminIniReader none;
    none.Connect(empty.path());
    EXPECT_TRUE(none.ReadBool(QStringLiteral("EMail"), QStringLiteral("SMTPLogin"), true));
    EXPECT_EQ(none.ReadString(QStringLiteral("EMail"), QStringLiteral("SMTPServer"), QString()), QString());
}

} // namespace

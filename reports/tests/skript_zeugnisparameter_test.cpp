// The certificate parameters: the dialog driven by the test answerer, the values kept in the
// settings store's in-memory section of the current term and in the registry (read again by a
// second process), defaults and unreadable values, and the three sentences.

#include <QCheckBox>
#include <QLabel>
#include <QGroupBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/util/inifile.h"
#include "core/util/registry.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/skript/zeugnisparameter.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "signin/settings.h"

namespace skriptzeugnisparametertest {

using reports::skript::TfrmRepZeugParams;
using reports::skript::TSprechTag;
using reports::skript::TZeugnisParameter;

// Serves two purposes: being set marks the process as the child, and its value is the folder of
// the registry files to read.
const char *const KindVariable = "TESSIL_ZEUGNISPARAMETER_KIND";

// The group stays open on the returned object, so callers use bare value names. Each call builds a
// new object.
std::unique_ptr<QSettings> registry()
{
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, reports::skript::ZeugnisParameterRegistryKey));
    return s;
}

// Calls the script procedure; the three var parameters as it left them.
QStringList aufrufen(reports::skript::Lauf &lauf)
{
    // The procedure writes its var parameters back into this vector, which is why it has to
    // outlive the call and is read afterwards.
    std::vector<formula::Variant> w(3, formula::Variant(QString()));
    reports::skript::Aufruf a(lauf, w);
    const auto *f = reports::skript::FunktionSuchen(QStringLiteral("ZeugnisParameter"));
    // ASSERT cannot be used in a function that returns a value, so the check is followed by an
    // explicit return.
    EXPECT_TRUE(f);
    if (!f)
        return {};
    f->koerper(a);
    return {w[0].toString(), w[1].toString(), w[2].toString()};
}

class SkriptZeugnisparameter : public ::testing::Test
{
protected:
    // The demo school file is built once for the suite and shared; the connections, the data
    // module and the settings are set up again for each test.
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(reportstest::DemoOptionen(40, 3));
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        // a child process shares the parent's registry folder
        const QString ordner = qEnvironmentVariable(KindVariable);
        // Has to come before the settings are created below and before registry() is called,
        // because QSettings applies a path to objects constructed afterwards. The temporary folder
        // is new for each test, so each starts with an empty registry.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           ordner.isEmpty() ? m_dir.filePath(QStringLiteral("user")) : ordner);
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        QString fehler;
        reportCon = OpenReportConnection(con, &fehler);
        ASSERT_TRUE(reportCon) << qPrintable(fehler);
        dm = std::make_unique<TdmReports>(reportCon.get(), &con);
        dm->Initialisieren();
        // Year 2025 and term 1 determine the section name "20251" that the tests look for in the
        // in-memory settings.
        dm->SetSJA_ID_Aktuell(con.scalar(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE Jahr=2025 AND "
                                                        "Abschnitt=1"))
                                  .toInt());
        ASSERT_GT(dm->SJA_ID_Aktuell(), 0);
        createTessilSettings();
        // A borrowed pointer: dm stays the owner, and the run must not be used once TearDown has
        // reset it.
        lauf.daten = dm.get();
    }
    void TearDown() override
    {
        destroyTessilSettings();
        // The data module works with raw pointers to both connections, so it goes before them. The
        // order of the members below gives the same sequence on destruction.
        dm.reset();
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    db::Connection con;
    std::unique_ptr<db::Connection> reportCon;
    std::unique_ptr<TdmReports> dm;
    reports::skript::Lauf lauf;
};

// Sets the fields as a user would and answers with the result.
struct Eingabe
{
    // The defaults here, with the times set in eingeben, produce exactly the sentences Beginn and
    // Tag1 below; change them together.
    QDate beginn{2025, 1, 7};
    QTime uhrzeit{8, 0};
    QDate tag1{2025, 2, 14};
    bool tag2 = false;
    int ergebnis = QDialog::Accepted;
};

// The input is captured by value and may be a temporary. gezeigt is captured as a pointer, so its
// target must live as long as the answerer.
reportstest::ScopedAnswerer eingeben(const Eingabe &e, TZeugnisParameter *gezeigt = nullptr)
{
    return reportstest::ScopedAnswerer([e, gezeigt](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<TfrmRepZeugParams *>(r.dialog);
        EXPECT_TRUE(d);
        if (!d)
            return QDialog::Rejected;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zeugnisparameter"));
        // Read before the fields are set, so it holds what the dialog offered and not what the
        // test enters.
        if (gezeigt)
            *gezeigt = d->Werte();
        // The restart date comes first because changing it moves both consultation days; set
        // later, it would overwrite the date entered for day one.
        d->dtpBeginn->setDate(e.beginn);
        d->dtpUhrzeit->setTime(e.uhrzeit);
        d->zeile[0].cbTag->setChecked(true);
        d->zeile[0].dtpDatum->setDate(e.tag1);
        d->zeile[0].cbVormittag->setChecked(true);
        d->zeile[0].von1->setTime(QTime(8, 0));
        d->zeile[0].bis1->setTime(QTime(12, 0));
        d->zeile[0].cbNachmittag->setChecked(true);
        d->zeile[0].von2->setTime(QTime(14, 0));
        d->zeile[0].bis2->setTime(QTime(18, 0));
        d->zeile[1].cbTag->setChecked(e.tag2);
        return e.ergebnis;
    });
}

// The two blanks after "um" belong to the expected text.
const QString Beginn = QStringLiteral("Wiederbeginn des Unterrichts am 07. Januar 2025 um  08:00 Uhr.");
const QString Tag1 =
    QStringLiteral("14. Februar 2025 von 08:00 Uhr bis 12:00 Uhr und von 14:00 Uhr bis 18:00 Uhr");


// The dialog's captions as the window's description writes them.
TEST(SkriptZeugnisparameterDialog, Captions)
{
    // Built directly and not executed, so no answerer is needed.
    TfrmRepZeugParams dlg{reports::skript::TZeugnisParameter{}};
    QStringList texte;
    for (const QGroupBox *g : dlg.findChildren<QGroupBox *>())
        texte << g->title();
    for (const QLabel *l : dlg.findChildren<QLabel *>())
        texte << l->text();
    // Capitals and the trailing blank of the last caption count, as contains() compares whole
    // strings.
    for (const char *t : {"WiederBeginn des Unterrichts:", "ElternsprechTag(e):", "VormitTags von - bis",
                          "NachmitTags von - bis "})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(t))) << t << ": " << texte.join(u'|').toStdString();
}

TEST_F(SkriptZeugnisparameter, AbbrechenGibtDieTexteUndSpeichertNichts)
{
    Eingabe e;
    e.ergebnis = QDialog::Rejected;
    const auto antwort = eingeben(e);
    const QStringList texte = aufrufen(lauf);
    // Cancelling still fills the three parameters from the fields as they stood; it is the storing
    // that is left out. The third text is empty because day two is switched off.
    EXPECT_EQ(texte, (QStringList{Beginn, Tag1, QString()}));
    EXPECT_TRUE(registry()->allKeys().isEmpty());
    EXPECT_FALSE(TessilSettings->memini().sectionExists(QStringLiteral("20251")));
}

TEST_F(SkriptZeugnisparameter, OkSpeichertImAbschnittUndInDerRegistry)
{
    {
        // The block ends this answerer before the second one is installed further down.
        const auto antwort = eingeben(Eingabe{});
        EXPECT_EQ(aufrufen(lauf), (QStringList{Beginn, Tag1, QString()}));
    }
    util::IniFile &mem = TessilSettings->memini();
    ASSERT_TRUE(mem.sectionExists(QStringLiteral("20251")));
    EXPECT_EQ(mem.readString(QStringLiteral("20251"), QStringLiteral("WiederBeginn")), QStringLiteral("07.01.2025"));
    // In these names the first number is the day and the second the span, 1 for the morning and 2
    // for the afternoon: Bis1-2 is the end of the first day's afternoon.
    EXPECT_EQ(mem.readString(QStringLiteral("20251"), QStringLiteral("Bis1-2")), QStringLiteral("18:00:00"));
    EXPECT_TRUE(mem.valueExists(QStringLiteral("20251"), QStringLiteral("SprechTag1")));
    // The default is true, so a missing entry would fail here as well as a wrong one.
    EXPECT_FALSE(mem.readBool(QStringLiteral("20251"), QStringLiteral("Tag-2"), true));
    auto reg = registry();
    EXPECT_EQ(reg->value(QStringLiteral("WiederBeginn")).toString(), QStringLiteral("07.01.2025"));
    EXPECT_EQ(reg->value(QStringLiteral("Uhrzeit")).toString(), QStringLiteral("08:00:00"));
    EXPECT_EQ(reg->value(QStringLiteral("Sprechtag1")).toString(), QStringLiteral("14.02.2025"));
    EXPECT_EQ(reg->value(QStringLiteral("Tag-2")).toString(), QStringLiteral("0"));

    // within the run the in-memory section wins over a registry changed meanwhile
    reg->setValue(QStringLiteral("WiederBeginn"), QStringLiteral("01.09.2030"));
    // Writes the change to the file, where other settings objects can see it; without this the
    // check below could pass simply because the new date had not arrived.
    reg->sync();
    TZeugnisParameter gezeigt;
    Eingabe nochmal;
    // Rejected, so this second call does not store anything over the values being compared.
    nochmal.ergebnis = QDialog::Rejected;
    const auto antwort = eingeben(nochmal, &gezeigt);
    aufrufen(lauf);
    // The date of the OK above, not the 01.09.2030 just written to the registry.
    EXPECT_EQ(gezeigt.wiederBeginn, QDate(2025, 1, 7));
    EXPECT_EQ(gezeigt.tag[0].bis2, QTime(18, 0));
    // written as "SprechTag1", read as "Sprechtag1": the same entry
    EXPECT_EQ(gezeigt.tag[0].datum, QDate(2025, 2, 14));
    EXPECT_FALSE(gezeigt.tag[1].an);
}

// A second program run (no in-memory section) is offered the registry values of the last OK.
TEST_F(SkriptZeugnisparameter, ZweiterProzessLiestDieRegistry)
{
    {
        // OK stores the values in this test's temporary folder; the folder exists until the test
        // ends and so is still there while the child runs.
        const auto antwort = eingeben(Eingabe{});
        aufrufen(lauf);
    }
    QProcess kind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Hands over the folder SetUp used for this process, so that both read the same registry file.
    env.insert(QString::fromLatin1(KindVariable), m_dir.filePath(QStringLiteral("user")));
    // Lets the child build its dialog without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child runs the one test its filter names, whatever shard of the run this process is.
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    kind.setProcessEnvironment(env);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=SkriptZeugnisparameter.KindProzess")});
    // Waits up to two minutes, since the child sets up its own demo school before its test starts.
    ASSERT_TRUE(kind.waitForFinished(120000));
    const QString ausgabe = QString::fromUtf8(kind.readAllStandardOutput());
    EXPECT_EQ(kind.exitCode(), 0) << qPrintable(ausgabe);
    // The fields are restart date, first day, end of its afternoon and the switch of day two.
    // contains() is needed because the test framework writes its own lines around this one.
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("GEZEIGT|07.01.2025|14.02.2025|18:00|0|"))) << qPrintable(ausgabe);
}

// Runs only as the child of the test above.
TEST_F(SkriptZeugnisparameter, KindProzess)
{
    // In an ordinary run the variable is not set and there is no stored registry to read, so the
    // test skips itself.
    if (qEnvironmentVariableIsEmpty(KindVariable))
        GTEST_SKIP() << "nur als zweiter Prozess";
    // Rules out the in-memory section as the source: what the dialog shows next must come from the
    // registry.
    EXPECT_FALSE(TessilSettings->memini().sectionExists(QStringLiteral("20251")));
    TZeugnisParameter gezeigt;
    Eingabe e;
    e.ergebnis = QDialog::Rejected;
    const auto antwort = eingeben(e, &gezeigt);
    aufrufen(lauf);
    // The format has to match the line searched for in the parent's output. It prints gezeigt,
    // taken before eingeben set the fields; the values entered there are the same and would prove
    // nothing.
    printf("GEZEIGT|%s|%s|%s|%d|\n", qPrintable(gezeigt.wiederBeginn.toString(QStringLiteral("dd.MM.yyyy"))),
           qPrintable(gezeigt.tag[0].datum.toString(QStringLiteral("dd.MM.yyyy"))),
           qPrintable(gezeigt.tag[0].bis2.toString(QStringLiteral("hh:mm"))), int(gezeigt.tag[1].an));
    // Pushes the line out of the buffer, as stdout is a pipe here.
    fflush(stdout);
}

TEST_F(SkriptZeugnisparameter, TagEinsAusGibtLeerenText)
{
    const auto antwort = reportstest::ScopedAnswerer([](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<TfrmRepZeugParams *>(r.dialog);
        // Both spans of day one are ticked before the day itself is switched off, so the empty
        // text must come from the day's switch and not from missing spans.
        d->zeile[0].cbVormittag->setChecked(true);
        d->zeile[0].cbNachmittag->setChecked(true);
        d->zeile[0].cbTag->setChecked(false);
        d->zeile[1].cbTag->setChecked(true);
        d->zeile[1].cbVormittag->setChecked(true);
        // With the afternoon off, the sentence of day two ends after the morning span, without an
        // "und".
        d->zeile[1].cbNachmittag->setChecked(false);
        d->zeile[1].dtpDatum->setDate(QDate(2025, 3, 3));
        d->zeile[1].von1->setTime(QTime(9, 30));
        d->zeile[1].bis1->setTime(QTime(11, 0));
        return QDialog::Rejected;
    });
    const QStringList texte = aufrufen(lauf);
    EXPECT_EQ(texte.value(1), QString());
    EXPECT_EQ(texte.value(2), QStringLiteral("03. März 2025 von 09:30 Uhr bis 11:00 Uhr"));
}

// Missing and unreadable values of the registry, as the table of defaults gives them.
TEST_F(SkriptZeugnisparameter, VorgabenUndUnlesbareWerte)
{
    // A fixed day passed in as today keeps the expected dates independent of the clock.
    const QDate heute(2025, 5, 20);
    // Without a settings store the registry is the one source left, and it is still empty here, so
    // these are the defaults for missing values: day two a week after today, each time 08:00.
    const TZeugnisParameter leer = reports::skript::ZeugnisParameterLaden(nullptr, QString(), heute);
    EXPECT_EQ(leer.wiederBeginn, heute);
    EXPECT_EQ(leer.uhrzeit, QTime(8, 0));
    EXPECT_EQ(leer.tag[0].datum, heute);
    EXPECT_EQ(leer.tag[1].datum, heute.addDays(7));
    EXPECT_TRUE(leer.tag[0].an && leer.tag[0].vormittag && leer.tag[1].nachmittag);
    for (const TSprechTag &t : leer.tag)
        for (const QTime &z : {t.von1, t.bis1, t.von2, t.bis2})
            EXPECT_EQ(z, QTime(8, 0));

    {
        auto reg = registry();
        for (const char *k : {"WiederBeginn", "Uhrzeit", "Sprechtag1", "Von1-1", "Bis1-1", "Von1-2", "Bis1-2",
                              "Sprechtag2", "Von2-1", "Bis2-1", "Von2-2", "Bis2-2"})
            reg->setValue(QString::fromLatin1(k), QStringLiteral("kaputt"));
        // Written in other capitals than the "Tag-1" style of the stored names; the value must
        // still be found, which the check on tag[0].an below shows.
        reg->setValue(QStringLiteral("TAG-1"), QStringLiteral("0"));
        reg->sync();
    }
    const TZeugnisParameter p = reports::skript::ZeugnisParameterLaden(nullptr, QString(), heute);
    EXPECT_EQ(p.wiederBeginn, heute);
    // Missing and unreadable values differ: a missing time of day gives 08:00, an unreadable one
    // 07:45.
    EXPECT_EQ(p.uhrzeit, QTime(7, 45));
    // An unreadable date falls back to today for day two as well, without the seven days a missing
    // one gets.
    EXPECT_EQ(p.tag[1].datum, heute);
    EXPECT_FALSE(p.tag[0].an);
    const struct
    {
        // Unreadable spans get 08:00 to 12:00 and a start of 14:00, but the end of the afternoon
        // falls back to 08:00. The rule is the same for both days.
        QTime ist, soll;
    } zeiten[] = {{p.tag[0].von1, QTime(8, 0)},  {p.tag[0].bis1, QTime(12, 0)}, {p.tag[0].von2, QTime(14, 0)},
                  {p.tag[0].bis2, QTime(8, 0)},  {p.tag[1].von1, QTime(8, 0)},  {p.tag[1].bis1, QTime(12, 0)},
                  {p.tag[1].von2, QTime(14, 0)}, {p.tag[1].bis2, QTime(8, 0)}};
    for (const auto &z : zeiten)
        EXPECT_EQ(z.ist, z.soll);
}

TEST_F(SkriptZeugnisparameter, SprechtagTexte)
{
    TSprechTag t;
    t.datum = QDate(2025, 2, 14);
    t.von1 = QTime(8, 0);
    t.bis1 = QTime(12, 0);
    t.von2 = QTime(14, 0);
    t.bis2 = QTime(18, 0);
    const struct
    {
        // The day's switch outranks the two spans: when it is off the text is empty even with both
        // ticked. With the day on and no span ticked, the date stands alone.
        bool an, vormittag, nachmittag;
        const char *text;
    } faelle[] = {
        {true, true, true, "14. Februar 2025 von 08:00 Uhr bis 12:00 Uhr und von 14:00 Uhr bis 18:00 Uhr"},
        {true, false, true, "14. Februar 2025 von 14:00 Uhr bis 18:00 Uhr"},
        {true, true, false, "14. Februar 2025 von 08:00 Uhr bis 12:00 Uhr"},
        {true, false, false, "14. Februar 2025"},
        {false, true, true, ""},
    };
    for (const auto &f : faelle) {
        t.an = f.an;
        t.vormittag = f.vormittag;
        t.nachmittag = f.nachmittag;
        EXPECT_EQ(reports::skript::SprechTagText(t), QString::fromUtf8(f.text));
    }
    // The day keeps two digits, "01.", while the month is written out.
    EXPECT_EQ(reports::skript::ZeugnisDatumText(QDate(2024, 12, 1)), QStringLiteral("01. Dezember 2024"));
}

TEST_F(SkriptZeugnisparameter, FreigabeRegelnUndNeuerBeginn)
{
    // Today is 1 January 2025 and the registry is empty, so day two defaults to 8 January, the
    // date checked further down.
    TZeugnisParameter p = reports::skript::ZeugnisParameterLaden(nullptr, QString(), QDate(2025, 1, 1));
    p.tag[1].an = false;
    p.tag[0].nachmittag = false;
    // The switches are changed before the dialog is built, so the next checks cover the state set
    // up by loading, without a click having happened.
    TfrmRepZeugParams d(p);
    EXPECT_FALSE(d.zeile[1].dtpDatum->isEnabled());
    EXPECT_FALSE(d.zeile[1].cbVormittag->isEnabled());
    // A time field needs both its day and its span: day two's morning is ticked by default, yet
    // stays locked while the day is off.
    EXPECT_FALSE(d.zeile[1].von1->isEnabled());
    EXPECT_TRUE(d.zeile[0].von1->isEnabled());
    EXPECT_FALSE(d.zeile[0].von2->isEnabled());
    // From here on the fields must follow the clicks: ticking the afternoon releases its times,
    // ticking day two releases the morning times with it.
    d.zeile[0].cbNachmittag->setChecked(true);
    EXPECT_TRUE(d.zeile[0].bis2->isEnabled());
    d.zeile[1].cbTag->setChecked(true);
    EXPECT_TRUE(d.zeile[1].bis1->isEnabled());
    // loading kept the stored days; a new restart date moves both
    EXPECT_EQ(d.zeile[1].dtpDatum->date(), QDate(2025, 1, 8));
    d.dtpBeginn->setDate(QDate(2025, 8, 27));
    // Both days take the new date itself; the week between them applies to the defaults and not to
    // this change.
    EXPECT_EQ(d.zeile[0].dtpDatum->date(), QDate(2025, 8, 27));
    EXPECT_EQ(d.zeile[1].dtpDatum->date(), QDate(2025, 8, 27));
}

TEST_F(SkriptZeugnisparameter, Registrierung)
{
    // Looked up with a small p, unlike the signature, since names are found regardless of
    // capitals.
    const auto *f = reports::skript::FunktionSuchen(QStringLiteral("Zeugnisparameter"));
    ASSERT_TRUE(f);
    EXPECT_STREQ(f->klasse, "TZeugnisParameterFunction");
    EXPECT_EQ(f->kategorie, reports::skript::Kategorie::EingabeUndAuswahl);
    EXPECT_STREQ(f->signatur, "procedure ZeugnisParameter(var aBeginn, aSprechTag1, aSprechTag2: String);");
}

} // namespace skriptzeugnisparametertest

// The plug-in handler with a real shared library placed under the roles' file names in a
// temporary program folder: what is offered, what is called with what, the unload order, and the
// files that are refused.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "signin/tessildllhandler.h"

namespace dllhandler_test {

// Lives outside the fixture because Qt's message handler is a plain function without access to a
// test object. SetUp empties it, so each test sees only its own warnings.
QStringList warnungen;
// Keeps warnings only; while it is installed, messages of other types are dropped and not printed.
void sammeln(QtMsgType typ, const QMessageLogContext &, const QString &text)
{
    if (typ == QtWarningMsg)
        warnungen << text;
}

class Plugins : public ::testing::Test
{
protected:
    QTemporaryDir ordner;
    QString protokoll;
    QtMessageHandler vorher = nullptr;

    void SetUp() override
    {
        protokoll = ordner.filePath(QStringLiteral("protokoll.txt"));
        // Tells the test library where to log its calls. It is set before a test creates a
        // handler, so the path is known by the time a library is loaded.
        qputenv("TESSIL_TESTPLUGIN_PROTOKOLL", protokoll.toUtf8());
        warnungen.clear();
        vorher = qInstallMessageHandler(&sammeln);
    }
    void TearDown() override
    {
        // Puts the former handler back, so messages from later tests no longer end up in the list.
        qInstallMessageHandler(vorher);
        qunsetenv("TESSIL_TESTPLUGIN_PROTOKOLL");
    }
    // The same library serves for each role, told apart only by its file name. By default only the
    // owner may write it; the refusal test passes other rights. They are set after the copy,
    // because QFile::copy takes over the rights of the source.
    void legen(TPlugin rolle, QFileDevice::Permissions rechte = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                                 QFileDevice::ExeGroup)
    {
        const QString ziel = ordner.filePath(TTessilDLLHandler::Dateiname(rolle));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_TESTPLUGIN), ziel));
        ASSERT_TRUE(QFile::setPermissions(ziel, rechte));
    }
    QStringList aufrufe() const
    {
        QFile f(protokoll);
        // The file appears only once a library function has logged something, so a missing file
        // means no calls and is not a failure.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(Plugins, NurArdune)
{
    legen(TPlugin::ArduneExpOrt);
    {
        TTessilDLLHandler h(ordner.path());
        EXPECT_TRUE(h.ArduneExpOrtAktiv());
        EXPECT_FALSE(h.AbiturExpOrtAktiv());
        EXPECT_FALSE(h.KursAktiv());
        EXPECT_FALSE(h.GUVAktiv());
        // These two roles have no file, so the calls must return without effect; the log below
        // holds the Ardune call alone.
        h.AbiturErgebnisseExpOrtieren(QStringLiteral("geheim"), QStringLiteral("/g/"), 1);
        h.KursplanOeffnen(QStringLiteral("Q1"), 3, 7, true);
        h.ArduneExpOrtieren(QStringLiteral("Server=x;Password=geheim"), QStringLiteral("/gruppe/"), 123456);
        EXPECT_TRUE(h.Geladen(TPlugin::ArduneExpOrt));
        EXPECT_FALSE(h.Geladen(TPlugin::Kurs));
    }
    // Read after the block, when the handler is gone, so calls made on release would show up here
    // too.
    EXPECT_EQ(aufrufe(), QStringList{QStringLiteral("ExpOrtArdune|Server=x;Password=geheim|/gruppe/|123456")});
    EXPECT_TRUE(warnungen.isEmpty()) << warnungen.join('\n').toStdString();
}

TEST_F(Plugins, KonferenzOhnePrognose)
{
    legen(TPlugin::Konferenz);
    TTessilDLLHandler h(ordner.path());
    // Being offered and being loaded are separate: the file is there, so the dialog is active, but
    // Geladen stays false until the first call. The Prognos calls in between must not load this
    // library either.
    EXPECT_TRUE(h.KonferenzDialogAktiv());
    EXPECT_FALSE(h.PrognosAktiv());
    h.PrognosInit();
    EXPECT_TRUE(h.Prognosergebnis().isEmpty());
    EXPECT_FALSE(h.Geladen(TPlugin::Konferenz));
    h.KonferenzdialogZeigen(QStringLiteral("db"), QStringLiteral("intern"), QStringLiteral("/g/"), 42);
    EXPECT_TRUE(h.Geladen(TPlugin::Konferenz));
    EXPECT_EQ(aufrufe(), QStringList{QStringLiteral("KonferenzDialog|db|intern|/g/|42")});
}

// Freed without a call: nothing loaded, nothing called; after a course plan, it is closed first.
TEST_F(Plugins, FreigebenUndSchliessen)
{
    legen(TPlugin::Kurs);
    legen(TPlugin::Prognos);
    { TTessilDLLHandler h(ordner.path()); }
    EXPECT_TRUE(aufrufe().isEmpty());
    {
        TTessilDLLHandler h(ordner.path());
        // The handler adds this folder by itself: it shows up in the log as the third argument of
        // KursPlanOeffnen, and the final false as 0.
        h.setBlockungsverzeichnis(QStringLiteral("/gruppe/Blockungen/"));
        h.KursplanOeffnen(QStringLiteral("EF"), 5, 17, false);
        h.PrognosInit();
        h.PrognoSFachNote("D", "LK", "2+");
        h.PrognosLernbereichsNote("GL", "3");
        EXPECT_EQ(h.Prognosergebnis(), QByteArray("Prognose erstellt"));
    }
    // KursPlanSchliessen stands last although the test never calls it; the destructor sends it for
    // the plan still open.
    EXPECT_EQ(aufrufe(), (QStringList{QStringLiteral("KursPlanOeffnen|EF|5|/gruppe/Blockungen/|17|0"),
                                      QStringLiteral("Prognos_Init"), QStringLiteral("Prognos_FachNote|D|LK|2+"),
                                      QStringLiteral("Prognos_LernbereichsNote|GL|3"),
                                      QStringLiteral("Prognos_Ergebnis"), QStringLiteral("KursPlanSchliessen")}));
}

// A library others could have changed, or a link, is never loaded: named once in the log, never
// with the connection text, and its operations do nothing.
TEST_F(Plugins, UnsichereDateienAbgelehnt)
{
    // Three reasons for refusal, one per role: the group may write, others may write, and the file
    // is a link to a library elsewhere.
    legen(TPlugin::ArduneExpOrt, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    legen(TPlugin::VantrelExpOrt, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    QTemporaryDir anderswo;
    const QString echt = anderswo.filePath(QStringLiteral("lib.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_TESTPLUGIN), echt));
    ASSERT_TRUE(QFile::link(echt, ordner.filePath(TTessilDLLHandler::Dateiname(TPlugin::ZP10ExpOrt))));
    TTessilDLLHandler h(ordner.path());
    // The offer does not depend on the refusal, which comes only when an operation wants to load
    // the file.
    EXPECT_TRUE(h.ArduneExpOrtAktiv());
    // Six calls in two rounds must leave only three warnings, one per file.
    for (int i = 0; i < 2; ++i) {
        h.ArduneExpOrtieren(QStringLiteral("Password=geheim"), QStringLiteral("/g/"), 1);
        h.VantrelExpOrtieren(QStringLiteral("Password=geheim"), QStringLiteral("/g/"), QStringLiteral("select 1"), 1);
        h.ZP10ErgebnisseExpOrtieren(QStringLiteral("Password=geheim"), QStringLiteral("/g/"), 1);
    }
    EXPECT_FALSE(h.Geladen(TPlugin::ArduneExpOrt));
    EXPECT_FALSE(h.Geladen(TPlugin::VantrelExpOrt));
    EXPECT_FALSE(h.Geladen(TPlugin::ZP10ExpOrt));
    EXPECT_TRUE(aufrufe().isEmpty());
    EXPECT_EQ(warnungen.size(), 3) << warnungen.join('\n').toStdString();
    for (const QString &w : warnungen)
        EXPECT_FALSE(w.contains(QStringLiteral("geheim")));
}

} // namespace dllhandler_test

// The shipped primary-school transfer list printed by tessil-report over a demo Gymnasium: the
// transfer codes in words, the students with primary-school data in the order of their average.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reports/tests/demoschuldatei.h"

namespace zusatzvorlagen_test {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Zusatzvorlagen, GrundschuluebergaengeNennenDieCodesInWorten)
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(300, 3);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    reportstest::DemoSchulDatei schule(o);
    ASSERT_TRUE(schule.ok()) << qPrintable(schule.fehler());
    db::Connection con;
    ASSERT_TRUE(schule.oeffnen(con));
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT S.Name, S.Vorname, S.Uebergangsempfehlung_JG5 FROM Schueler S, "
                                          "SchuelerGSDaten GS WHERE GS.Schueler_ID=S.ID ORDER BY "
                                          "GS.Durchschnittsnote_Einfach, S.ID"),
                           rs));
    ASSERT_GE(rs.rows.size(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("gs.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {QStringLiteral("render"), QStringLiteral(TESSIL_REPORT_TEMPLATES "/Grundschulübergänge.rtm"),
             QStringLiteral("--db"), schule.pfad(), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !ordner.isEmpty())
        QFile::copy(pdf, QDir(ordner).filePath(QFileInfo(pdf).fileName()));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Übergänge aus der Grundschule")));
    for (const char *wort : {"Gymnasium", "Realschule / Gymnasium (eingeschränkt)", "versetzt", "vorversetzt",
                             "normal", "vorzeitig"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wort))) << wort << "\n" << text.toStdString();
    // every listed student, in the order of the average
    qsizetype vorher = -1;
    for (const QVariantList &z : rs.rows) {
        const QString name = z[0].toString() + QStringLiteral(", ") + z[1].toString();
        const qsizetype pos = text.indexOf(name);
        EXPECT_GT(pos, vorher) << name.toStdString();
        vorher = pos;
    }
}

} // namespace zusatzvorlagen_test

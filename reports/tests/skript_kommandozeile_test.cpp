// tessil-report has nobody to answer a template's questions: a question is cancelled, the run goes on
// with what the function gives for "Abbrechen", and the error channel names the question.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reports/tests/demoschuldatei.h"

namespace skriptkommandozeiletest {

constexpr char kFrageVorlage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="1" fileName="Frage.rtm" device="Screen">
  <page width="210" height="297" left="20" top="10" right="10" bottom="10"/>
  <globalScript>Antwort := StringInput("Frage", "Vorgabe");</globalScript>
  <body pipeline="Schueler">
    <band kind="title" height="10">
      <component kind="expression" name="Zeile" x="0" y="0" width="180" height="6"><text>"Antwort=" + Antwort</text></component>
    </band>
  </body>
</template>
)";

TEST(SkriptKommandozeile, AQuestionIsCancelledNamedAndTheDefaultPrints)
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(20, 3);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    reportstest::DemoSchulDatei schule(o);
    ASSERT_TRUE(schule.ok()) << schule.fehler().toStdString();
    QTemporaryDir dir;
    const QString vorlage = dir.filePath(QStringLiteral("Frage.rtm"));
    {
        QFile f(vorlage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFrageVorlage);
    }
    const QString pdf = dir.filePath(QStringLiteral("frage.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {vorlage, QStringLiteral("--db"), schule.pfad(), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString fehler = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << fehler.toStdString();
    // the dialog's title alone ("Texteingabe") would not tell which of several questions it was
    EXPECT_TRUE(fehler.contains(QStringLiteral("\"Texteingabe\"")) && fehler.contains(QStringLiteral("\"Frage\"")))
        << fehler.toStdString();
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(t.readAllStandardOutput()).contains(QStringLiteral("Antwort=Vorgabe")));
}

} // namespace skriptkommandozeiletest

#include "exchange/textexport/serienbriefstart.h"

#include <QDir>

#include "core/util/installpaths.h"
#include "masterdata/mailuebergabe.h"
#include "ui/modalhook.h"

bool SerienbriefNachExportStarten(QWidget *parent, const QString &datenquelle, const QString &trennzeichen,
                                  const QString &begrenzer)
{
    const QString vorlage =
        ui::askOpenFileName(parent, QStringLiteral("Serienbriefvorlage auswählen"),
                            QDir(util::GetGroupDir()).filePath(QStringLiteral("WordDoks")),
                            QStringLiteral("Word-Dateien (*.doc *.docx)"));
    if (vorlage.isEmpty())
        return false;
    return WordSerienbriefStarten(datenquelle, vorlage, trennzeichen, begrenzer);
}

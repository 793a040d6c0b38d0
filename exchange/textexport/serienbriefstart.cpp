/*
 * Asks for a mail-merge template and merges it with the exported file, stopping before the merge
 * when no template was chosen.
 */
#include "exchange/textexport/serienbriefstart.h"

#include <QDir>

#include "core/util/installpaths.h"
#include "masterdata/mailuebergabe.h"
#include "ui/modalhook.h"

QString SerienbriefVorlageWaehlen(QWidget *parent, const QString &gruppenOrdner)
{
    return ui::askOpenFileName(parent, QStringLiteral("Serienbriefvorlage auswählen"),
                               QDir(gruppenOrdner).filePath(QStringLiteral("WordDoks")),
                               QStringLiteral("Word-Dateien (*.doc *.docx)"));
}

bool SerienbriefNachExportStarten(QWidget *parent, const QString &datenquelle, const QString &trennzeichen,
                                  const QString &begrenzer)
{
    const QString vorlage = SerienbriefVorlageWaehlen(parent, util::GetGroupDir());
    if (vorlage.isEmpty())
        return false;
    // The separator and delimiter must be those the file was written with, or its columns are
    // split in the wrong places.
    return WordSerienbriefStarten(datenquelle, vorlage, trennzeichen, begrenzer);
}

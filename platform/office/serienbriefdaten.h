#pragma once

// The data source of a mail merge as the text export writes it: a separated text file (UTF-8 with
// byte-order mark or Windows-1252) whose first line holds the field names. Values may stand
// between text delimiters; a doubled delimiter inside them is one delimiter.

#include <QString>
#include <QStringList>

#include "platform/office/mailmerge.h"

namespace office {

// One line split at the separator outside delimiters, delimiters removed.
QStringList TextZeileTeilen(const QString &zeile, const QString &trenner, const QString &begrenzer);

// The header line and the records of a text file; empty lines are skipped, missing values are
// empty. False with *fehler when the file cannot be read or has no header line.
bool SerienbriefDatenLesen(const QString &datei, const QString &trenner, const QString &begrenzer,
                           TSerienbriefDaten &daten, QString *fehler = nullptr);

} // namespace office

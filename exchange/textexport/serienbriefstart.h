#pragma once

// The mail merge after a text export: the template is chosen in the group folder's "WordDoks"
// and merged with the exported file (WordSerienbriefStarten). Cancelling starts nothing.

#include <QString>

class QWidget;

// True when a merged document was made and opened; false after a cancel or a message.
bool SerienbriefNachExportStarten(QWidget *parent, const QString &datenquelle, const QString &trennzeichen,
                                  const QString &begrenzer);

#pragma once

// The mail merge after a text export: the template is chosen in the group folder's "WordDoks"
// and merged with the exported file (WordSerienbriefStarten). Cancelling starts nothing.

#include <QString>

class QWidget;

// The open dialog "Serienbriefvorlage auswählen" in <gruppenOrdner>/WordDoks; empty on cancel.
QString SerienbriefVorlageWaehlen(QWidget *parent, const QString &gruppenOrdner);

// True when a merged document was made and opened; false after a cancel or a message.
bool SerienbriefNachExportStarten(QWidget *parent, const QString &datenquelle, const QString &trennzeichen,
                                  const QString &begrenzer);

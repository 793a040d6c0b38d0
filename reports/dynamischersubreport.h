#pragma once

// The program's side of the dynamic subreport (platform/report/dynamicsubreport.h): registering
// the class at start, the folders of the settings and the printer, the dialogs, and the source
// viewer's context entries on a dynamic subreport's element.

#include <QString>
#include <optional>

#include "platform/report/template.h"

class QMenu;

namespace reports {

class TfrmLister;

// Registers the class with the engine and installs its folders and dialogs; removes both again.
void DynSubreportRegistrieren();
void DynSubreportFreigeben();
// The same for programs without windows: messages go to stderr, no file is asked for.
void DynSubreportOhneFensterRegistrieren();

// The context entries of the source viewer on a dynamic subreport; removed again.
void DynSubreportKontextRegistrieren();
void DynSubreportKontextEntfernen();

// The band kind of its name in a template text ("title", "pageHeader", ...; detail otherwise).
report::BandKind BandArtAusXml(const QString &kind);

// A dynamic subreport's element in a template text: its start tag and the band that holds it.
struct DynSubreportStelle
{
    qsizetype von = 0; // start tag, from "<" to ">" inclusive
    qsizetype bis = 0;
    report::BandKind band = report::BandKind::Detail;
    QString tag;
};

// The dynamic subreport whose element holds the caret (a position in text).
std::optional<DynSubreportStelle> DynSubreportAn(const QString &text, int caret);
// The value of an attribute of the start tag (empty when absent).
QString DynSubreportAttribut(const DynSubreportStelle &stelle, const QString &attribut);
// The start tag with the attribute set (added when absent), the value escaped.
QString DynSubreportAttributSetzen(const DynSubreportStelle &stelle, const QString &attribut,
                                   const QString &wert);
// A chosen path without the folder and its trailing delimiter (folder compared without regard to case).
QString DynSubreportDateiname(const QString &gewaehlt, const QString &ordner);

// The five entries on the element at caret, when there is one ("Subreport-Datei wählen...",
// "Betreff eingeben...", "Versandvermerk 1..3 eingeben..."); they change the editor's text and
// are enabled only while it is editable.
void DynSubreportEintraege(QMenu &menu, TfrmLister &lister, int caret);

} // namespace reports

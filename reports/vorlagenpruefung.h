#pragma once

// Template texts edited by hand are checked before they replace a file: well-formed XML, valid
// against the template format's schema, and loadable by the engine (known pipelines, scripts that
// compile in the restricted profile). A text that fails is never written; one that passes goes to
// a temporary file beside the target, which is then renamed over it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace report {
struct Template;
}

namespace reports {

struct TVorlagenFehler
{
    int Zeile = 0;  // 1-based; 0 when the place is unknown
    int Spalte = 0; // 1-based; 0 when unknown
    QString Text;
};

// The shipped resources of the report module (schema, built-in templates) registered.
void BerichtsRessourcenLaden();

// All failures of a text; empty when it may be saved. pipelines: the names a template may print
// from (any case); empty: not checked.
QList<TVorlagenFehler> VorlagenTextPruefen(const QByteArray &text, const QStringList &pipelines);
// One line per failure: "Zeile 3, Spalte 7: ...".
QString VorlagenFehlerText(const QList<TVorlagenFehler> &fehler);

// Checks the text and writes it to path (temporary file, then rename). False with the failures
// (or the write error as one entry) in *fehler; the file is untouched then.
bool VorlagenTextSpeichern(const QString &path, const QByteArray &text, const QStringList &pipelines,
                           QList<TVorlagenFehler> *fehler);
// Any text (script listings, other files): temporary file, then rename.
bool TextSicherSpeichern(const QString &path, const QByteArray &text, QString *error);

// The pipelines a template may name: those of the report pipelines module when it exists.
QStringList BekanntePipelines();

// The script listing of a template: a separator (80 "-"), the caption, a separator, then the
// global script and every event script, each followed by a separator, the subreports' scripts
// after their name. Empty when the template has no script.
QStringList SkriptListe(const report::Template &tpl, const QString &caption);

} // namespace reports

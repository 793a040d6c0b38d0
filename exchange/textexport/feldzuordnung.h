#pragma once

// The field-mapping file of the text export: an ini file whose section "Felderzuordnung" gives a
// field's display name the column title that an existing mail-merge template expects.

#include <QHash>
#include <QString>

class TFeldzuordnung
{
public:
    // Reads the file once; no name, a missing file or a missing section map nothing.
    explicit TFeldzuordnung(const QString &datei);
    // The title for a display name: the file's value, or the display name itself.
    QString SpaltenTitel(const QString &anzeige) const;

private:
    QHash<QString, QString> FTitel; // display name in lower case -> title
};

// One title without keeping the file (the file is read for this call).
QString SpaltenTitel(const QString &mappingFile, const QString &anzeigeText);

// The text of the help window "Info zu Feldzuordnungsdatei".
QString FeldzuordnungHilfeText();

#pragma once

// The field-mapping file of the text export: an ini file whose section "Felderzuordnung" gives a
// field's display name the column title a mail-merge template expects.

#include <QMap>
#include <QString>

class TFeldzuordnung
{
public:
    // Reads the file once; an empty name, a missing file or a missing section maps nothing.
    explicit TFeldzuordnung(const QString &datei);
    // The title for a display name: the mapped one, else the display name itself.
    QString SpaltenTitel(const QString &anzeigeText) const;

private:
    QMap<QString, QString> m_titel; // keys in lower case
};

// The text of the help window "Info zu Feldzuordnungsdatei".
QString FeldzuordnungHilfeText();

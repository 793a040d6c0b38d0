/*
 * Gives export columns the titles set in an ini file, read once per TFeldzuordnung. Names are
 * trimmed and put in lower case both when stored and when asked for, so " nachname" finds the
 * entry "Nachname".
 */
#include "exchange/textexport/feldzuordnung.h"

#include <QFileInfo>

#include "core/util/inifile.h"

namespace {
const QString &feldzuordnungSektion()
{
    static const QString s = QStringLiteral("Felderzuordnung");
    return s;
}
} // namespace

TFeldzuordnung::TFeldzuordnung(const QString &datei)
{
    if (datei.isEmpty() || !QFileInfo(datei).isFile())
        return;
    // If a name occurs twice, the first entry delivered by the reader stays: after "Nachname=A",
    // "NACHNAME=B" changes nothing.
    const util::IniFile ini(datei);
    // Keys compare without regard to case, as the ini reader does.
    for (const auto &[key, value] : ini.sectionValues(feldzuordnungSektion()))
        if (!FTitel.contains(key.trimmed().toLower()))
            FTitel.insert(key.trimmed().toLower(), value);
}

QString TFeldzuordnung::SpaltenTitel(const QString &anzeige) const
{
    // The fallback is the untrimmed argument, so an unmapped name comes back unchanged.
    return FTitel.value(anzeige.trimmed().toLower(), anzeige);
}

// For several columns one lasting TFeldzuordnung saves repeated reading.
QString SpaltenTitel(const QString &mappingFile, const QString &anzeigeText)
{
    return TFeldzuordnung(mappingFile).SpaltenTitel(anzeigeText);
}

// The section name is written out here again and has to change together with
// feldzuordnungSektion().
QString FeldzuordnungHilfeText()
{
    return QStringLiteral(
        "Mit einer Feldzuordnungsdatei erhalten die Spalten der Exportdatei selbst festgelegte "
        "Überschriften. So können Serienbriefvorlagen, die für andere Schulverwaltungsprogramme erstellt "
        "wurden, weiter verwendet werden.\n"
        "\n"
        "Die Datei muss die Zeile\n"
        "[Felderzuordnung]\n"
        "enthalten und danach Zeilen der Form\n"
        "<FeldBezeichnung aus Tessil-Exportdatei>=<gewünschte Feldbezeichnung>\n"
        "\n"
        "Beispiel:\n"
        "[Felderzuordnung]\n"
        "Nachname=SName\n"
        "Vorname=SVorname\n"
        "Geburtsdatum=SGebDat\n"
        "\n"
        "Im ersten Beispiel ist \"Nachname\" der Spaltenname, den der Export erzeugt, und \"SName\" der "
        "Spaltenname, der in der Exportdatei stehen soll.");
}

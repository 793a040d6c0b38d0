#pragma once

// What one text export is asked to do: the settings of the text-export dialog that a run needs
// and a template stores. The dialog fills it from its controls and sets its controls from it; the
// run, the templates and the command line work on it without a window.

#include <QList>
#include <QString>
#include <QStringList>

// The tab "Zeugnisdaten".
struct TZeugnisEinstellungen
{
    bool aktiv = false;                 // "Zeugnisdaten exportieren"
    int sjaId = 0;                      // chosen school-year section (0: the current one)
    bool nurRelevanteFaecher = true;    // "Nur Zeugnis-relevante Fächer zeigen"
    bool punkte = false;                // "Noten als Punkte exportieren"
    bool notenKlartext = true;          // "Note als Klartext ausgeben"
    bool tendenz = false;               // "Klartext mit Tendenz"
    QList<int> faecher;                 // IDs of the ticked subjects
    QStringList faecherFelder;          // chosen subject details ("Note", "Kursart", ...)
    QStringList abschnittFelder;        // chosen section details ("Konferenzdatum", ...)
};

struct TTextExportEinstellungen
{
    QString datenartKrz = QStringLiteral("Schueler");
    QString trennzeichen = QStringLiteral(";");
    QString textBegrenzer = QStringLiteral("\"");
    QString logischJa = QStringLiteral("Ja");
    QString logischNein = QStringLiteral("Nein");
    QString weiblich = QStringLiteral("w");
    QString maennlich = QStringLiteral("m");
    QString divers = QStringLiteral("d");
    QString ohneAngabe = QStringLiteral("o");
    int datumsFormat = 0; // 0 "DD.MM.YYYY", 1 "DDMMYYYY", 2 "YYYYMMDD", 3 "YYYY-MM-DD"
    bool datumsBegrenzer = false;       // "Datum mit Textbegrenzern ausgeben"
    bool feldnamenZeile1 = true;        // "Kopfzeile ausgeben"
    QString ausgabedatei;
    bool unicode = true;                // "Datei im Unicode-Format erzeugen"
    QString feldzuordnungsdatei;        // field-mapping ini file, may be empty
    bool wordSeriendruck = false;       // "Nach dem Export Word-Seriendruck starten"
    QStringList exportFelder;           // display names of the selected fields, in export order
    TZeugnisEinstellungen zeugnis;
};

// The date format text of a choice index ("DD.MM.YYYY" for anything out of range).
inline QString TextExportDatumsFormat(int index)
{
    static const char *const formate[] = {"DD.MM.YYYY", "DDMMYYYY", "YYYYMMDD", "YYYY-MM-DD"};
    return QString::fromLatin1(index >= 0 && index < 4 ? formate[index] : formate[0]);
}

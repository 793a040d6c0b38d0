/*
 * Stores two named export templates, each as one row whose settings are a single text of key and
 * value lines. The run lists the lines of a template, a helper joins them into the text, and the
 * insert binds name and text as parameters. The two templates do not depend on each other.
 */
#include "server/demo/textexportvorlagendemo.h"

#include <QStringList>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace textexportvorlagendemo_detail {

// The key lines as the program writes them, each ended by CR LF.
QString daten(const QStringList &zeilen)
{
    // The last line gets its CR LF too: "A=1" and "B=2" become two complete lines, and an empty
    // list gives an empty text.
    QString text;
    for (const QString &z : zeilen)
        text += z + QStringLiteral("\r\n");
    return text;
}

class Writer : public DemoWriter
{
public:
    explicit Writer(db::Connection &c) : DemoWriter(c) {}

    void run()
    {
        // The kind in DatenartKrz and the names in ExportFelder belong together and must be
        // changed together. The semicolon stands after each field name, the last one included.
        vorlage(QStringLiteral("Adressliste Schüler"),
                {QStringLiteral("DatenartKrz=Schueler"), QStringLiteral("Trennzeichen=;"),
                 QStringLiteral("TextBegrenzer=\""), QStringLiteral("LogischJa=Ja"),
                 QStringLiteral("LogischNein=Nein"), QStringLiteral("DatumSFormat=0"),
                 QStringLiteral("DatumsBegrenzer=FALSE"), QStringLiteral("FeldnamenZeile1=TRUE"),
                 QStringLiteral("Ausgabedatei="),
                 QStringLiteral(
                     "ExportFelder=Nachname;Vorname;Geburtsdatum;Klasse;Straße;Hausnummer;PLZ;Wohnort;"),
                 QStringLiteral("Maennlich=m"), QStringLiteral("Weiblich=w"),
                 QStringLiteral("ZeugnisDaten=FALSE")});
        // The fields of this kind name the person they belong to: "Nachname 1. Person" is the
        // guardian, "Nachname des Schülers" the student.
        vorlage(QStringLiteral("Serienbrief Erziehungsberechtigte"),
                {QStringLiteral("DatenartKrz=ErzAdr"), QStringLiteral("Trennzeichen=;"),
                 QStringLiteral("TextBegrenzer="), QStringLiteral("LogischJa=Ja"),
                 QStringLiteral("LogischNein=Nein"), QStringLiteral("DatumSFormat=0"),
                 QStringLiteral("DatumsBegrenzer=FALSE"), QStringLiteral("FeldnamenZeile1=TRUE"),
                 QStringLiteral("Ausgabedatei="),
                 QStringLiteral("ExportFelder=Anrede 1. Person;Vorname 1. Person;Nachname 1. Person;Straße;"
                                "Hausnummer;PLZ;Wohnort;Nachname des Schülers;Vorname des Schülers;Klasse;"),
                 QStringLiteral("Maennlich=m"), QStringLiteral("Weiblich=w"),
                 QStringLiteral("ZeugnisDaten=FALSE")});
    }

private:
    // Adds a row on each call and does not look for a template of the same name.
    void vorlage(const QString &name, const QStringList &zeilen)
    {
        exec(QStringLiteral("INSERT INTO TextExportVorlagen (VorlageName, Daten) VALUES (?, ?)"),
             {name, daten(zeilen)});
    }
};

} // namespace textexportvorlagendemo_detail

void writeTextExportTemplates(db::Connection &connection)
{
    textexportvorlagendemo_detail::Writer(connection).run();
}

} // namespace ovrak::demo

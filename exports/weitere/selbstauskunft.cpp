/*
 * Exports the data held on one student to a single workbook. Ausfuehren checks folder, connection
 * and student, fixes the target path, sets up a TTessilExport for this one ID and runs it. It then
 * judges the result in several steps, since a file on disk alone does not prove success. Datei
 * holds the target path, Blaetter the parts written, and Fehler the reason for a false result.
 */
#include "exports/weitere/selbstauskunft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/util/textfunctions.h"
#include "exchange/tessilexport.h"

// Decides which kinds of data the disclosure contains; a kind not listed here is not requested
// from the exporter.
TImportExportDatenarten TSelbstauskunft::Datenarten()
{
    return {ieSchuelerBasisdaten,       ieSchuelerZusatzdaten,     ieSchuelerLernabschnittsdaten,
            ieSchuelerLeistungsdaten,   ieSchuelerSprachenfolgen,  ieSchuelerErzieher,
            ieSchuelerTelefone,         ieSchuelerBetriebe,        ieSchuelerMerkmale,
            ieSchuelerFehlzeiten,       ieSchuelerBisherigeSchulen, ieSchuelerVermerke,
            ieSchuelerZeugnisBem,       ieSchuelerASV,             ieSchuelerAUE,
            ieSchuelerGSDaten,          ieSchuelerAbitur,          ieSchuelerFoerdermassnahmen,
            ieSchuelerZuweisungen,      ieSchuelerFHR,             ieSchuelerTeilleistungen,
            ieSchuelerKAoA,             ieSchuelerDSGVOEinwilligung};
}

QString TSelbstauskunft::DateiName(const QString &schuelerName)
{
    // "/" and the other characters a file name cannot hold become "_"; the fixed prefix keeps
    // ".." and an empty name from ever naming something outside the folder.
    return QStringLiteral("Informationelle_Selbstauskunft_%1.xlsx").arg(SanitizeFileName(schuelerName));
}

bool TSelbstauskunft::Ausfuehren()
{
    Fehler.clear();
    Blaetter.clear();
    if (Ordner.trimmed().isEmpty() || !QFileInfo(Ordner).isDir()) {
        Fehler = QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(Ordner);
        return false;
    }
    if (!FConn || Schueler_ID <= 0) {
        Fehler = QStringLiteral("Kein Schüler gewählt");
        return false;
    }
    const QDir dir(Ordner);
    Datei = dir.filePath(DateiName(SchuelerName));
    // Second guard behind the cleaned name: the file's parent must be the chosen folder itself.
    // For folder "/a/b", the file "/a/b/c.xlsx" passes, while "/a/b/x/c.xlsx" is refused before
    // anything is exported.
    if (QFileInfo(Datei).absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath()) {
        Fehler = QStringLiteral("Der Dateiname \"%1\" ist ungültig.").arg(DateiName(SchuelerName));
        return false;
    }
    TTessilExport e(FConn, DBFormat);
    e.Datenarten = Datenarten();
    e.UTF8 = true;
    e.Schulnr = Schulnr;
    // Spans the section IDs from 1 up to the current one, so earlier sections are included and
    // higher IDs are not.
    e.AbschnittIDvon = 1;
    e.AbschnittIDbis = AktAbschnittID;
    e.Exportart = eaNormal;
    e.Schulform = Schulform;
    e.KlasseZunamenHinzu = false;
    const QVariantMap werte{{QStringLiteral("SID"), Schueler_ID}};
    // our exporter takes the student IDs from the selection by its "Schueler.*"
    e.SchuelerAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.ID=:SID"), werte};
    // Both query settings get the same statement with its bound ID, which limits them to this
    // student.
    e.SQLAbfrage = e.SchuelerAbfrage;
    e.AbfrageTabellen = QStringLiteral("Schueler");
    e.XLSDatei = Datei;
    QString ordner = dir.absolutePath();
    // A root folder already ends in a slash, so one is added only where it is missing.
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    // The result is kept instead of returned at once, so that the permissions and the sheet list
    // are also handled after a failed run.
    const bool ok = e.DatenExportieren(ordner);
    // everything about one child: the owner only
    if (QFileInfo::exists(Datei))
        QFile::setPermissions(Datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const auto &g : e.Geschrieben())
        Blaetter << g.first;
    // An error text counts as failure even if the call returned true. Without one, the collected
    // messages serve as the reason.
    if (!ok || !e.Fehler().isEmpty()) {
        Fehler = e.Fehler().isEmpty() ? e.Meldungen().join(QLatin1Char('\n')) : e.Fehler();
        return false;
    }
    // An earlier workbook of the same name may still be there: only the save tells.
    if (!e.NichtGespeichert().isEmpty()) {
        // Only the first unsaved entry is reported; the second part of the pair is its reason.
        Fehler = e.NichtGespeichert().first().second;
        return false;
    }
    // Last check, for a run that reported no error and yet left no file. The exporter's messages
    // explain it if there are any, otherwise a fixed text does, so Fehler is not empty.
    if (!QFileInfo::exists(Datei)) {
        Fehler = e.Meldungen().join(QLatin1Char('\n'));
        if (Fehler.isEmpty())
            Fehler = QStringLiteral("Die Datei \"%1\" wurde nicht geschrieben.").arg(Datei);
        return false;
    }
    return true;
}

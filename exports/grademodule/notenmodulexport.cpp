/*
 * Runs the grade-file export for a list of teachers. Ausfuehren clears the results of the last
 * run, checks folder, selection and password, and then either hands over to dateiRoute or fetches
 * one JSON document per teacher and encrypts it into the output folder. A teacher that fails adds
 * a line to FehlerMeldungen and the loop goes on with the next. Mails are queued while the files
 * are written and sent after the last one. Options have to be set before the call; counters, file
 * list and messages are read after it.
 */
#include "exports/grademodule/notenmodulexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "core/util/mycryptutils.h"
#include "core/util/secrets.h"
#include "core/util/textfunctions.h"
#include "exports/grademodule/notenexportimport.h"
#include "signin/mailsenden.h"
#include "signin/settings.h"

// Connection and client are held by reference and pointer, not owned, so both have to outlive this
// object.
TNotenmodulExport::TNotenmodulExport(db::Connection &conn, rest::TTessilRESTHandler &client)
    : m_conn(conn), m_client(&client)
{
}

// Leaves m_client null; Ausfuehren then refuses every school form that does not take the file
// route.
TNotenmodulExport::TNotenmodulExport(db::Connection &conn) : m_conn(conn) {}

QString TNotenmodulExport::StandardMailText(const QString &downloadSeite)
{
    // The empty strings become blank lines once the list is joined with CR LF.
    const QStringList zeilen = {
        QStringLiteral("Anbei die Notendatei"),
        QString(),
        QStringLiteral(
            "Falls das externe Notenmodul bei Ihnen nicht installiert ist, gehen Sie wie folgt vor:"),
        QString(),
        QStringLiteral("Besuchen Sie die Seite \"%1\", klicken Sie dort auf \"Downloads\", dann auf "
                       "\"Tessil-Kelv\" und \"Module\".")
            .arg(downloadSeite),
        QString(),
        QStringLiteral(
            "Wenn Sie das ZIP-Paket herutergeladen haben, entpacken Sie dieses an einer gewünschten "
            "Stelle und führen Sie die Datei ZVQ.exe aus."),
        QString(),
        QStringLiteral("Einen direkten Link zur EXE-Datei finden Sie dort auch."),
        QStringLiteral("Diese können Sie speichern und dann ausführen."),
    };
    return zeilen.join(QStringLiteral("\r\n"));
}

bool TNotenmodulExport::IstDateiRoute(const QString &schulform)
{
    // Case does not matter, so "ba" takes the file route just like "BA".
    return schulform.compare(QLatin1String("BA"), Qt::CaseInsensitive) == 0;
}

QString TNotenmodulExport::Zusammenfassung() const
{
    // The wording depends on the current Schulform, so it has to be the one the run was made with.
    // The file route decides by the number of students: with 0 it reports that nothing was found.
    if (DateiRoute())
        return AnzahlSchueler != 0
                   ? QStringLiteral("Es wurden %1 Leistungsdatensätze von %2 Schülern exportiert")
                         .arg(AnzahlLeistungsdaten)
                         .arg(AnzahlSchueler)
                   : QStringLiteral("Es wurden keine Leistungsdatensätze gefunden");
    return QStringLiteral("Es wurden %1 Notendateien erzeugt").arg(AnzahlDateien);
}

bool TNotenmodulExport::standardMail(const TNotenmodulMail &m)
{
    // TessilSettings may be null. The mail then goes through MAPIMailSenden with the simple-MAPI
    // flag false.
    if (TessilSettings && TessilSettings->FEmailDaten.SMTPMail)
        return EMailDirektSenden(m.Adresse, MailBetreff(), MailText, m.Anhang);
    return MAPIMailSenden(QString(), MailBetreff(), MailText, m.Anhang, m.Adresse, true,
                          TessilSettings && TessilSettings->FEmailDaten.SimpleMAPI);
}

// True means only that the teachers were worked through, even if each of them failed. Callers have
// to look at FehlerMeldungen and AnzahlDateien for the outcome.
bool TNotenmodulExport::Ausfuehren(const QList<qint64> &lehrerIds)
{
    // Reset before the first check, so that a run refused below shows no files or counts of an
    // earlier one.
    AnzahlDateien = 0;
    MailsVersendet = 0;
    Dateien.clear();
    FehlerMeldungen.clear();
    Mails.clear();
    AnzahlLeistungsdaten = 0;
    AnzahlSchueler = 0;

    if (Ordner.trimmed().isEmpty()) {
        FehlerMeldungen << QStringLiteral("Bitte wählen Sie ein Ausgabeverzeichnis aus.");
        return false;
    }
    if (!QFileInfo(Ordner).isDir()) {
        FehlerMeldungen << QStringLiteral("Das gewählte Ausgabeverzeichnis existiert nicht.");
        return false;
    }
    if (lehrerIds.isEmpty()) {
        FehlerMeldungen << QStringLiteral("Es wurden keine Lehrkräfte ausgewählt.");
        return false;
    }
    // Checked before the routes part, so a missing password stops the file route too, before any
    // file is begun.
    const QString kennwort = Kennwort.isEmpty() ? util::GradeFilePassword() : Kennwort;
    if (kennwort.isEmpty()) {
        FehlerMeldungen << util::MissingSecretMessage(QStringLiteral("GradeFilePassword"));
        return false;
    }
    if (DateiRoute())
        return dateiRoute(lehrerIds);
    // Tested only after the file route has branched off, since that route needs no server.
    if (!m_client) {
        FehlerMeldungen << QStringLiteral("Ohne Verbindung zum Verwaltungsserver ist kein Export möglich.");
        return false;
    }
    // Owner-only (QTemporaryDir makes it so) and removed with everything in it at the end.
    const QString arbeit = ArbeitsOrdner.isEmpty() ? util::GetPrivateDir() : ArbeitsOrdner;
    // The folder lives as long as this local object, so every return below removes it. If the
    // configured working folder does not exist, the system's temporary folder takes its place.
    QTemporaryDir tmp((QFileInfo(arbeit).isDir() ? arbeit : QDir::tempPath()) +
                      QStringLiteral("/notenmodul-XXXXXX"));
    if (!tmp.isValid()) {
        FehlerMeldungen << QStringLiteral(
                               "Im privaten Ordner \"%1\" kann kein Arbeitsordner angelegt werden.")
                               .arg(QDir::toNativeSeparators(arbeit));
        return false;
    }

    // The teachers, one placeholder per ID.
    QStringList marken;
    // The IDs travel as bound values and the SQL text receives only the marks: three teachers give
    // "in (?,?,?)".
    QVariantList werte;
    for (qint64 id : lehrerIds) {
        marken << QStringLiteral("?");
        werte << id;
    }
    db::ResultSet rs;
    if (!m_conn.select(
            QStringLiteral("select ID, Kuerzel, Nachname, Vorname, Email, EMailDienstlich from K_Lehrer "
                           "where ID in (%1)")
                .arg(marken.join(QLatin1Char(','))),
            rs, werte)) {
        FehlerMeldungen
            << QStringLiteral("Die Lehrkräfte konnten nicht gelesen werden: %1").arg(m_conn.lastErrorText());
        return false;
    }
    // Maps a teacher ID to its row index. The query has no ORDER BY and returns no row for an
    // unknown ID, while the loop below must follow the order of lehrerIds.
    QHash<qint64, int> zeile;
    for (int i = 0; i < rs.rows.size(); ++i)
        zeile.insert(rs.rows[i].value(0).toLongLong(), i);

    const QDir ausgabe(Ordner);
    const QString ausgabePfad = QFileInfo(Ordner).absoluteFilePath();
    int schritt = 0;
    for (qint64 id : lehrerIds) {
        // Counted at the top of the loop so that no "continue" can skip a step. With three
        // teachers the calls are (0,3), (1,3), (2,3) and, after the loop, (3,3).
        if (Fortschritt)
            Fortschritt(schritt++, int(lehrerIds.size()));
        const auto it = zeile.constFind(id);
        if (it == zeile.constEnd()) {
            FehlerMeldungen << QStringLiteral("Die Lehrkraft mit der ID %1 ist nicht vorhanden.").arg(id);
            continue;
        }
        const QVariantList &l = rs.rows[it.value()];
        const QString kuerzel = l.value(1).toString();
        if (Status)
            Status(QStringLiteral("Notendatei für %1").arg(kuerzel));
        // The suffix is joined on before cleaning, so it passes through SanitizeFileName as well.
        const QString name = SanitizeFileName(kuerzel + Suffix).trimmed();
        // If the cleaned name is "ABC", the year 2024 and the section 1, this gives "ABC_2024_1",
        // used for both the JSON and the encrypted file.
        const QString basis = QStringLiteral("%1_%2_%3").arg(name).arg(Schuljahr).arg(Abschnitt);
        const QString ziel = ausgabe.filePath(basis + QStringLiteral(".nm3"));
        // The name is tested by itself because basis is never empty: an empty name would still
        // give "_2024_1". The path comparison makes sure the target lies directly in the output
        // folder; a separator left in the name would shift the parent folder and be refused here.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            QFileInfo(ziel).absolutePath() != ausgabePfad) {
            FehlerMeldungen << QStringLiteral(
                                   "Für die Lehrkraft \"%1\" (ID=%2) lässt sich kein gültiger Dateiname "
                                   "bilden; bitte Kürzel und Suffix prüfen.")
                                   .arg(kuerzel)
                                   .arg(id);
            continue;
        }
        const QString json = QDir(tmp.path()).filePath(basis + QStringLiteral(".json"));
        if (!m_client->ZVQExport(id, json)) {
            // The client's own messages come first; the general line is added only if it left
            // none, so a failed fetch never goes unreported.
            FehlerMeldungen << m_client->FFehlerMeldungen;
            if (m_client->FFehlerMeldungen.isEmpty())
                FehlerMeldungen << QStringLiteral(
                                       "Die Notendatei für %1 (ID=%2) konnte nicht abgerufen werden.")
                                       .arg(kuerzel)
                                       .arg(id);
            // A failed fetch may have left part of the plain JSON behind, so it is deleted at once
            // and not only with the folder.
            QFile::remove(json);
            continue;
        }
        const bool verschluesselt = util::TMyCryptUtils::EncryptFileAES256(json, ziel, kennwort);
        // Deleted before the result is looked at, so the plain text is gone whether or not the
        // encryption worked.
        QFile::remove(json);
        if (!verschluesselt) {
            const QString grund = util::TMyCryptUtils::ErrorMsg();
            // The message ends in a full stop, or in a colon and the reason if ErrorMsg gives one.
            FehlerMeldungen << QStringLiteral(
                                   "Die Notendatei \"%1\" für %2 konnte nicht verschlüsselt werden%3")
                                   .arg(QDir::toNativeSeparators(ziel), kuerzel,
                                        grund.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + grund);
            continue;
        }
        ++AnzahlDateien;
        Dateien << ziel;
        // Only mail preparation follows in this loop, so without mailing the teacher is finished
        // here.
        if (!MailVersenden)
            continue;
        const QString privat = l.value(4).toString().trimmed();
        const QString dienstlich = l.value(5).toString().trimmed();
        // The option sets a preference, not a restriction: if the preferred address is blank after
        // trimming, the other one is used.
        QString adresse = DienstlicheMailAdresseBenutzen ? dienstlich : privat;
        if (adresse.isEmpty())
            adresse = DienstlicheMailAdresseBenutzen ? privat : dienstlich;
        // With neither address the file stays in the folder and in the count, but no mail is
        // queued.
        if (adresse.isEmpty())
            continue;
        Mails << TNotenmodulMail{QStringLiteral("%1, %2").arg(l.value(2).toString(), l.value(3).toString()),
                                 adresse, ziel};
    }
    if (Fortschritt)
        Fortschritt(int(lehrerIds.size()), int(lehrerIds.size()));

    for (const TNotenmodulMail &m : std::as_const(Mails)) {
        if (Status)
            Status(QStringLiteral("Mail versenden an ") + m.Adresse);
        // A MailSenden set by the caller replaces the standard way completely. A failed mail is
        // noted and the remaining ones are still sent; its file stays counted in AnzahlDateien.
        if (MailSenden ? MailSenden(m) : standardMail(m))
            ++MailsVersendet;
        else
            FehlerMeldungen
                << QStringLiteral("Die Notendatei an %1 (%2) wurde nicht versendet.").arg(m.Name, m.Adresse);
    }
    if (Status)
        Status(QString());
    return true;
}

bool TNotenmodulExport::dateiRoute(const QList<qint64> &lehrerIds)
{
    // One exporter serves all teachers, so its options are set once, before the first
    // SetzeLehrer_ID. It gets the absolute folder path, whereas Ordner may be relative.
    TNotenExportImport exp(&m_conn, Schulform, Schulnr, Schuljahr, Abschnitt, AnzahlAbschnitte, AnzJGS_Jahr,
                           QFileInfo(Ordner).absoluteFilePath(), Suffix);
    exp.ProgressBar = ProgressBar;
    exp.StatusBar = StatusBar;
    exp.Jahrgang_IDs = Jahrgang_IDs;
    exp.Klassen = Klassen;
    exp.FachlehrerExport = FachlehrerExport;
    exp.ZuweisungExport = ZuweisungExport;
    exp.KlassenlehrerExport = KlassenlehrerExport;
    exp.StvKlassenlehrerExport = StvKlassenlehrerExport;
    exp.MahnungenSperren = MahnungenSperren;
    exp.ZeugnisVorlagenExportieren = ZeugnisVorlagenExportieren;
    exp.FehlstundenModus = FehlstundenErlaubt ? 1 : 0;
    exp.FehlzeitenBerechnungsmodusS1 = FehlzeitenBerechnungsmodusS1;
    exp.FehlzeitenBerechnungsmodusS2 = FehlzeitenBerechnungsmodusS2;
    exp.ErweiterteNotenSI = ErweiterteNotenSI;
    exp.ZeigefachMemo = ZeigeFachMemo;
    exp.MaxZB = MaxZB;
    exp.MaxLELS = MaxLELS;
    exp.MaxASV = MaxASV;
    exp.MaxESF = MaxESF;
    // These three parts are off by default in the exporter and have no option in this class, so
    // the file route switches them on for every run.
    exp.Teilleistungen_Export = true;
    exp.Foerdermassnahmen_Export = true;
    exp.ZP10_BKA_Export = true;
    exp.Vorlage = Vorlage;
    // Passed on as set, possibly empty. The exporter then uses the installation's password, which
    // Ausfuehren has already found to be present.
    exp.Kennwort = Kennwort;

    int schritt = 0;
    for (qint64 id : lehrerIds) {
        if (Fortschritt)
            Fortschritt(schritt++, int(lehrerIds.size()));
        // Without a KennwortHash callback an empty hash is passed, which stands for no module
        // password.
        exp.SetzeLehrer_ID(int(id), KennwortHash ? KennwortHash(id) : QString());
        // Fehler and DatenExportiert describe the last teacher only, so they are read before the
        // next SetzeLehrer_ID.
        if (!exp.Fehler().isEmpty()) {
            FehlerMeldungen << QStringLiteral("%1 (ID=%2): %3")
                                   .arg(exp.LehrerKuerzel().isEmpty() ? QStringLiteral("?")
                                                                      : exp.LehrerKuerzel())
                                   .arg(id)
                                   .arg(exp.Fehler());
            continue;
        }
        // A teacher without collected students gets no file.
        if (!exp.DatenExportiert()) {
            QFile::remove(exp.Filename());
            continue;
        }
        ++AnzahlDateien;
        Dateien << exp.Filename();
    }
    if (Fortschritt)
        Fortschritt(int(lehrerIds.size()), int(lehrerIds.size()));
    // Taken from the shared exporter once, after the last teacher, not added up per file.
    AnzahlLeistungsdaten = exp.AnzahlLeistungsdaten();
    AnzahlSchueler = exp.AnzahlSchueler();
    if (Status)
        Status(QString());
    return true;
}

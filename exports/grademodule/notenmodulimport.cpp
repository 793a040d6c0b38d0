/*
 * Reads the chosen grade files one after another and passes their content to the administration
 * server. Importieren resets the results and calls datei for each name; datei decrypts where
 * needed, strips the byte-order mark and leaves a reason in Fehler when a file cannot be read,
 * decrypted or imported.
 */
#include "exports/grademodule/notenmodulimport.h"

#include <QFile>
#include <QFileInfo>

#include "core/rest/resthandler.h"
#include "core/util/mycryptutils.h"
#include "core/util/secrets.h"

TNotenmodulImport::TNotenmodulImport(rest::TTessilRESTHandler &client) : m_client(client) {}

QString TNotenmodulImport::Zusammenfassung(int anzahl)
{
    if (anzahl == 0)
        return QStringLiteral("Es wurde keine Notendatei importiert");
    if (anzahl == 1)
        return QStringLiteral("Es wurde eine Notendatei importiert");
    return QStringLiteral("Es wurden %1 Notendateien importiert").arg(anzahl);
}

QByteArray TNotenmodulImport::OhneBOM(const QByteArray &inhalt)
{
    // Removes exactly one mark of three bytes; content without it is returned as it is.
    return inhalt.startsWith("\xEF\xBB\xBF") ? inhalt.mid(3) : inhalt;
}

int TNotenmodulImport::Importieren(const QStringList &dateien)
{
    Anzahl = 0;
    Fehler.clear();
    for (const QString &d : dateien) {
        if (datei(d))
            ++Anzahl;
        // Called for failed and skipped files too, so the steps match the number of chosen files.
        if (Schritt)
            Schritt();
    }
    return Anzahl;
}

bool TNotenmodulImport::datei(const QString &name)
{
    // Lower-cased, so "X.NM3" is accepted as well. Other extensions return false without an entry
    // in Fehler.
    const QString endung = QFileInfo(name).suffix().toLower();
    if (endung != QLatin1String("nm3") && endung != QLatin1String("json"))
        return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        Fehler << QStringLiteral("%1: %2").arg(name, f.errorString());
        return false;
    }
    QByteArray inhalt = f.readAll();
    if (endung == QLatin1String("nm3")) {
        const QString kennwort = Kennwort.isEmpty() ? util::GradeFilePassword() : Kennwort;
        if (kennwort.isEmpty()) {
            Fehler << QStringLiteral("%1: %2").arg(name, util::MissingSecretMessage(QStringLiteral("GradeFilePassword")));
            return false;
        }
        QByteArray klar;
        // The result goes into a separate buffer and replaces the content only on success, so
        // undecrypted bytes are never sent.
        if (!util::TMyCryptUtils::DecryptAES256(inhalt, kennwort, klar)) {
            Fehler << QStringLiteral("%1: %2").arg(name, util::TMyCryptUtils::ErrorMsg());
            return false;
        }
        inhalt = std::move(klar);
    }
    const bool ok = m_client.ZVQImport(OhneBOM(inhalt));
    if (!ok)
        Fehler << QStringLiteral("%1: %2").arg(name, m_client.FFehlerMeldungen.join(QStringLiteral("\r\n")));
    return ok;
}

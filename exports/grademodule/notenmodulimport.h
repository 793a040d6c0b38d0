#pragma once

// Import of the files the teachers send back from the external grade module: ".nm3" files are
// decrypted in memory with the installation's grade-file password, ".json" files are read as they
// are; the bytes go to the administration server's grade-module import unchanged (UTF-8), only a
// leading byte-order mark removed. Nothing is written beside the chosen files. Every failure of one
// file is collected and the run goes on with the next; other extensions are skipped.

#include <QString>
#include <QStringList>
#include <functional>

namespace rest {
class TTessilRESTHandler;
}

class TNotenmodulImport
{
public:
    explicit TNotenmodulImport(rest::TTessilRESTHandler &client);

    // The key of ".nm3" files; empty: the installation's grade-file password.
    QString Kennwort;
    // After each chosen file (the wait window's step).
    std::function<void()> Schritt;

    // Imports the files in order; the number imported.
    int Importieren(const QStringList &dateien);

    int Anzahl = 0;
    // "<file>: <reason>" per failed file; never holds the password.
    QStringList Fehler;

    // "Es wurde keine Notendatei importiert", "... eine ...", "Es wurden %d Notendateien importiert".
    static QString Zusammenfassung(int anzahl);
    // The bytes sent for a file's content: a leading UTF-8 byte-order mark removed.
    static QByteArray OhneBOM(const QByteArray &inhalt);

private:
    bool datei(const QString &name);
    rest::TTessilRESTHandler &m_client;
};

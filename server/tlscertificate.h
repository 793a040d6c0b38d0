#pragma once

// The server's TLS key and self-signed leaf certificate (CN and SAN 127.0.0.1 and localhost).

#include <QString>

namespace ovrak {

struct TlsFiles
{
    QString certificate; // PEM; clients trust exactly this file
    QString key;         // PEM, readable by the owner only
};

// Makes key and certificate in the folder unless both exist and the certificate is no CA;
// false with a message on failure.
bool ensureTlsFiles(const QString &folder, TlsFiles &files, QString *error = nullptr);

} // namespace ovrak

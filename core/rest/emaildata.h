#pragma once

// The school's SMTP server and the signed-in user's mail account as the server keeps them.

#include <QString>
#include <QStringList>

namespace rest {

struct TSchulEmailDaten
{
    QString SMTPServer;
    int SMTPPort = 0;
    bool SMTPSSL = false;
    bool SMTPStartTLS = false;
};

struct TBenutzerEmailDaten
{
    qint64 Benutzer_ID = 0;
    QString BenutzerName;
    QString BenutzerKennwort; // the user's program password, held in memory after sign-in
    QString Adresse;
    QString Name;
    QStringList Signatur;
    QString SMTPUsername;
    QString SMTPPassword;
};

} // namespace rest

#pragma once

// The program's sending operations: make sure the signed-in user has a sender address, then
// open the compose window, send directly by SMTP or hand the mail to the desktop's mail program,
// always through the mail wrapper. Lists are ";"-separated; an empty text means none.

#include <QString>

bool EMailDatenPruefen();
bool EMailSenden(const QString &Empfaenger, bool BCC, const QString &Schueler_IDs, bool FormularZeigen,
                 const QString &Anhaenge, const QString &MailText, const QString &Betreff,
                 const QString &DateiPraefix);
bool EMailFormularZeigen(const QString &Empfaenger, bool BCC);
bool EMailAnSchuelerZeigen(const QString &Empfaenger, bool BCC, const QString &Schueler_IDs,
                           const QString &DateiPraefix);
bool EMailMitAnhangZeigen(const QString &Empfaenger, bool BCC, const QString &Betreff,
                          const QString &MailText, const QString &Anhaenge);
bool EMailDirektSenden(const QString &Empfaenger, const QString &Betreff, const QString &MailText,
                       const QString &Anhaenge);
bool MAPIMailOeffnen(const QString &Absender, const QString &Empfaenger, bool BCC, bool SimpleMAPI);
bool MAPIMailSenden(const QString &Absender, const QString &Betreff, const QString &Text,
                    const QString &Anhaenge, const QString &Empfaenger, bool DirektSenden, bool SimpleMAPI);
bool SMTPVorbereiten();
// Digits of the number (and a leading "+") as a tel: URL for the desktop's telephone program.
bool TelefonnummerWaehlen(const QString &Nummer);

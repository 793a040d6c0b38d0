// E-mail configuration on the administration server: the school's SMTP server and the
// signed-in user's mail account.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/rest/passwordcipher.h"
#include "core/rest/resthandler.h"
#include "core/rest/resttext.h"

namespace rest {

namespace {

// Returns a member as text whether the server sends it as a string, a number or a bool: 587 and
// "587" both give "587", and true gives "true". A missing or null member gives an empty string.
QString text(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isString() ? v.toString() : v.toVariant().toString();
}

} // namespace

bool TTessilRESTHandler::SchuleSMTPDatenHolen(TSchulEmailDaten &data)
{
    if (FFatalError)
        return false;
    HttpResponse response;
    if (!schemaGetOrFatal(QStringLiteral("/email/smtp/server/konfiguration"),
                          QStringLiteral("Fehler beim Laden der Schul-Emaildaten: %1, %2"), response))
        return false;
    // A body that is not a JSON object yields an empty object here, which leaves the host empty
    // and the port 0 without reporting an error.
    const QJsonObject o = QJsonDocument::fromJson(response.content).object();
    data.SMTPServer = UmlauteWiederherstellen(text(o, "host"));
    data.SMTPPort = text(o, "port").toInt();
    data.SMTPStartTLS = TextIstTrue(text(o, "useStartTLS"));
    data.SMTPSSL = TextIstTrue(text(o, "useTLS"));
    return true;
}

bool TTessilRESTHandler::SchuleSMTPDatenSpeichern(const TSchulEmailDaten &data)
{
    QString address;
    if (!schemaPath(QStringLiteral("/email/smtp/server/konfiguration"), address))
        return false;
    // Member order as the server reads it; QJsonObject would sort, so the body is written by hand
    // from escaped JSON values.
    QByteArray body = "{\"id\":1";
    // An empty host is left out of the PATCH rather than sent as an empty value. QJsonDocument
    // takes an array or object as its root, so the string is wrapped in an array for escaping and
    // the two brackets are cut off again: ["abc"] becomes "abc", quotes included.
    if (!data.SMTPServer.isEmpty())
        body += ",\"host\":" + QJsonDocument(QJsonArray{UmlauteErsetzen(data.SMTPServer)})
                                   .toJson(QJsonDocument::Compact)
                                   .mid(1)
                                   .chopped(1);
    // Port 0 is what SchuleSMTPDatenHolen stores when the member is missing or not a number, so
    // such a value does not go back to the server.
    if (data.SMTPPort > 0)
        body += ",\"port\":" + QByteArray::number(data.SMTPPort);
    body += ",\"useStartTLS\":" + BoolAlsText(data.SMTPStartTLS).toLatin1();
    body += ",\"useTLS\":" + BoolAlsText(data.SMTPSSL).toLatin1() + "}";
    return sendWithBody("PATCH", address, body, 204,
                        QStringLiteral("Fehler beim Speichern der Schul-Emaildaten: %1, %2"));
}

// The caller must have filled BenutzerName and BenutzerKennwort in data before the call, because
// decrypting the stored SMTP password needs both.
bool TTessilRESTHandler::BenutzerEmailDatenHolen(TBenutzerEmailDaten &data)
{
    if (FFatalError)
        return false;
    HttpResponse response;
    if (!schemaGetOrFatal(QStringLiteral("/benutzer/angemeldet/daten/email"),
                          QStringLiteral("Fehler beim Laden der Benutzer-Emaildaten: %1, %2"), response))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(response.content).object();
    data.Adresse = UmlauteWiederherstellen(text(o, "address"));
    data.Name = UmlauteWiederherstellen(text(o, "name"));
    data.SMTPUsername = UmlauteWiederherstellen(text(o, "usernameSMTP"));
    QString signatur = UmlauteWiederherstellen(text(o, "signatur"));
    // The signature may carry line breaks as the two characters backslash and n. They become real
    // breaks first, then carriage returns go, so that the split below sees one kind of line end.
    signatur.replace(QLatin1String("\\n"), QLatin1String("\n"));
    signatur.remove(QLatin1Char('\r'));
    // Splitting an empty string would give a list with one empty line, hence the separate case.
    data.Signatur = signatur.isEmpty() ? QStringList() : signatur.split(QLatin1Char('\n'));
    const QString encrypted = text(o, "passwordSMTP");
    if (!encrypted.isEmpty()) {
        TChilkatHandler cipher;
        QString plain;
        // If decryption fails, SMTPPassword keeps the value it had on entry and the method still
        // returns true with the other fields loaded.
        if (cipher.DecryptString(data.BenutzerKennwort, data.BenutzerName, encrypted, plain))
            data.SMTPPassword = plain;
    }
    return true;
}

bool TTessilRESTHandler::BenutzerEmailDatenSpeichern(const TBenutzerEmailDaten &data)
{
    QString address;
    if (!schemaPath(QStringLiteral("/benutzer/angemeldet/daten/email"), address))
        return false;
    auto jsonString = [](const QString &value) {
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    QByteArray body = "{\"id\":" + QByteArray::number(data.Benutzer_ID);
    if (!data.Name.isEmpty())
        body += ",\"name\":" + jsonString(UmlauteErsetzen(data.Name));
    if (!data.Adresse.isEmpty())
        body += ",\"address\":" + jsonString(UmlauteErsetzen(data.Adresse));
    if (!data.SMTPUsername.isEmpty())
        body += ",\"usernameSMTP\":" + jsonString(UmlauteErsetzen(data.SMTPUsername));
    if (!data.SMTPPassword.isEmpty())
        body += ",\"passwordSMTP\":" + jsonString(data.SMTPPassword);
    // The lines are joined and trimmed before the test, so a signature made up of blank lines
    // counts as empty and is left out of the body.
    QString signatur = data.Signatur.join(QLatin1Char('\n'));
    signatur.remove(QLatin1Char('\r'));
    signatur = signatur.trimmed();
    if (!signatur.isEmpty())
        body += ",\"signatur\":" + jsonString(UmlauteErsetzen(signatur));
    body += "}";
    return sendWithBody("PATCH", address, body, 204,
                        QStringLiteral("Fehler beim Speichern der Benutzer-Emaildaten: %1, %2"));
}

} // namespace rest

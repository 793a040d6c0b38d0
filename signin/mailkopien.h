#pragma once

// Text copies of a mail to students, filed in each student's document folder. Every value that
// goes into a folder or file name is made safe first, and a folder that would lie outside the
// document main folder is skipped and listed.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

struct TMailKopienAuftrag
{
    QStringList SchuelerIDs; // in the order of the recipients
    QStringList Empfaenger;
    QString Betreff;
    QStringList Anhaenge;
    QString Text;
    QString DateiPraefix;
    QString Hauptverzeichnis;
    QString Dateimaske;
    QString Abschnitt;
    QString Schuljahr;
    QDateTime Jetzt;
};

struct TMailKopienErgebnis
{
    QStringList Dateien;       // written
    QStringList Uebersprungen; // German lines
};

class TMailKopien
{
public:
    static TMailKopienErgebnis Speichern(db::Connection &conn, const TMailKopienAuftrag &auftrag);
    // The file's text: "An:", "Betreff:", the attachments, an empty line, "Nachricht:", the text.
    static QString Inhalt(const QString &empfaenger, const QString &betreff, const QStringList &anhaenge,
                          const QString &text);
};

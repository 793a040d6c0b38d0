/*
 * Sets up the report settings in the database and copies report templates into a group folder. The
 * two functions do not call each other: writeReportData works on the connection alone,
 * copyReportTemplates on the file system alone. They meet in the template names, since the
 * settings store plain file names. Both can be run again, because settings are deleted before they
 * are inserted and existing files are left alone.
 */
#include "server/demo/berichtedemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

namespace {

// The client's settings are read by this application name.
const QString kApp = QStringLiteral("Tessil3000");

} // namespace

void writeReportData(db::Connection &c)
{
    // The certificate by name: the program looks for it in the standard report folder.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")).toInt() == 0)
        demoAusfuehren(c, QStringLiteral("INSERT INTO Tessil_Verwaltung (DatenGeprueft) VALUES ('-')"));
    // The UPDATE has no WHERE and needs a row to act on, which is why an empty table gets one
    // first.
    demoAusfuehren(c, QStringLiteral("UPDATE Tessil_Verwaltung SET Bescheinigung=?"),
                   {QStringLiteral("Schulbescheinigung.rtm")});

    // Deleting first leaves a single row for this key after a repeated run, and replaces a value
    // stored earlier.
    demoAusfuehren(c,
                   QStringLiteral("DELETE FROM Client_Konfiguration_Global WHERE AppName=? AND Schluessel=?"),
                   {kApp, QStringLiteral("ReportSchnellzugriffAktiv")});
    demoAusfuehren(
        c,
        QStringLiteral(
            "INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES (?, ?, ?)"),
        {kApp, QStringLiteral("ReportSchnellzugriffAktiv"), QStringLiteral("1")});

    db::ResultSet users;
    // The accounts are read here once, so a user created later gets no buttons from this call.
    if (!c.select(QStringLiteral("SELECT ID FROM Benutzer ORDER BY ID"), users))
        throw std::runtime_error(c.lastErrorText().toStdString());
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("Klassenliste"), QStringLiteral("Klassenliste.rtm")},
        {QStringLiteral("Zeugnis"), QStringLiteral("Zeugnis.rtm")}};
    for (const QVariantList &row : std::as_const(users.rows)) {
        const QVariant id = row.value(0);
        for (int i = 0; i < buttons.size(); ++i) {
            // The keys count from 1 while the list counts from 0: "Klassenliste" gets the keys
            // ending in 1 and "Zeugnis" those ending in 2.
            const QString caption = QStringLiteral("ReportSchnellzugriff_Schaltertext%1").arg(i + 1);
            const QString file = QStringLiteral("ReportSchnellzugriff_Vorlage%1").arg(i + 1);
            // Caption and file name are stored as two separate rows, so each user ends up with
            // four rows for the two buttons.
            for (const auto &[key, value] : {QPair<QString, QString>{caption, buttons[i].first},
                                             QPair<QString, QString>{file, buttons[i].second}}) {
                demoAusfuehren(
                    c,
                    QStringLiteral(
                        "DELETE FROM Client_Konfiguration_Benutzer WHERE Benutzer_ID=? AND AppName=? "
                        "AND Schluessel=?"),
                    {id, kApp, key});
                demoAusfuehren(
                    c,
                    QStringLiteral(
                        "INSERT INTO Client_Konfiguration_Benutzer (Benutzer_ID, AppName, Schluessel, "
                        "Wert) VALUES (?, ?, ?, ?)"),
                    {id, kApp, key, value});
            }
        }
    }
}

QStringList copyReportTemplates(const QString &templateFolder, const QString &groupFolder, bool *ok)
{
    // The flag starts as true and is only ever lowered, so one failure remains visible after later
    // successes.
    if (ok)
        *ok = true;
    QStringList written;
    const QDir source(templateFolder);
    const QString standard = QDir(groupFolder).filePath(QStringLiteral("Tessil-Reports/Standard"));
    // The outer folder comes first because the second one lies inside it. Both receive the same
    // set of templates.
    for (const QString &folder : {standard, QDir(standard).filePath(QStringLiteral("Schnellzugriff"))}) {
        if (!makePrivateFolder(folder)) {
            if (ok)
                *ok = false;
            // A folder that cannot be made is skipped, but the remaining one is still tried.
            continue;
        }
        for (const QString &name : source.entryList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name)) {
            const QString target = QDir(folder).filePath(name);
            // A file already there counts neither as written nor as a failure, so a second run can
            // return an empty list with the flag still true.
            if (QFileInfo::exists(target))
                continue;
            if (copyPrivateFile(source.filePath(name), target))
                written << target;
            else if (ok)
                *ok = false;
        }
    }
    return written;
}

} // namespace ovrak::demo

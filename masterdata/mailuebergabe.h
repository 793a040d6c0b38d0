#pragma once

// Hand-over of mails and mail merges to the desktop's own programs: a mailto: link for the mail
// program, xdg-email for attachments where it is there, the default handler for merge files.
// Every address is checked and every part of a link percent-encoded, so no address can add
// headers or recipients.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

using TMapiWerte = QList<QPair<QString, QString>>;

// Results as the callers know them from the mail interface.
inline constexpr int kMapiErfolg = 0;
inline constexpr int kMapiFehler = 2;

bool MailtoAufrufen(const QString &Adressen);
int MAPIAdressenSenden(QWidget *Parent, const QString &Liste, QChar Trenner, bool BlindKopie);
int MAPINachrichtSenden(QWidget *Parent, const TMapiWerte &Werte);
// The mail merge of a .docx template with a separated text file (header line: field names) as data
// source: the merged document goes to the private folder under a new name and opens. Without a
// template the data source opens. False after a message.
bool WordSerienbriefStarten(const QString &Datenquelle, const QString &Vorlage,
                            const QString &Trennzeichen = QStringLiteral(";"),
                            const QString &Begrenzer = QStringLiteral("\""));

// Starts a program with an argument list (never through a shell); replaceable for tests.
using TProgrammStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
TProgrammStarter setProgrammStarter(TProgrammStarter starter);
// Where xdg-email lives (empty: not installed); replaceable for tests.
using TProgrammSucher = std::function<QString(const QString &name)>;
TProgrammSucher setProgrammSucher(TProgrammSucher finder);

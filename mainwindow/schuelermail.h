#pragma once

// E-mail and telephone from the student list and card: the recipient and ID lists of the list
// commands (read from the school database, no grid needed) and their hand-over to the mail
// functions.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

struct TMailEmpfaengerListe
{
    QStringList Adressen;
    QStringList IDs; // student ID per address (teachers: the current student once)
    QString Praefix;
    QString Fehler; // database error; the list is then not to be used
};

// The student's own address: the school address first when the setting says so.
QString SchuelerEmailAdresse(const QString &Email, const QString &SchulEmail, bool SchulMailAdresseBenutzen);

class TSchuelerMailListen
{
public:
    TSchuelerMailListen(db::Connection &conn, bool SchulMailAdresseBenutzen,
                        bool DienstlicheMailAdresseBenutzen);

    TMailEmpfaengerListe Schueler(const QList<qint64> &ids);
    TMailEmpfaengerListe Erzieher(const QList<qint64> &ids);
    TMailEmpfaengerListe Betriebe(const QList<qint64> &ids);
    TMailEmpfaengerListe Betreuer(const QList<qint64> &ids);
    TMailEmpfaengerListe Lehrer(qint64 schuelerId);

private:
    db::Connection &m_conn;
    bool m_schulMail;
    bool m_dienstMail;
};

// Compose window with SMTP, the desktop's mail program otherwise. An empty list of a list command
// shows "Keine E-Mail-Adressen gefunden"; each address is checked before the desktop gets it.
bool MailVersenden(const TMailEmpfaengerListe &liste, bool BCC, bool LeerMelden = true);
// The card's telephone fields: the settings' prefix directly before the stored number.
bool KarteiTelefonWaehlen(const QString &Nummer);

class QMenu;
#include <functional>

// The mail entries of the student list's pop-up menu. markierte: the marked students in the
// grid's order (empty: none marked); aktuell: the current student.
struct TSchuelerMailKontext
{
    std::function<QList<qint64>()> markierte;
    std::function<qint64()> aktuell;
    std::function<db::Connection *()> verbindung;
};
void SchuelerMailMenueEinrichten(QMenu *menu, const TSchuelerMailKontext &kontext);
// The card's e-mail double-clicks: the addresses as they stand, with the student's ID each. Blind
// copies are off, except for the school address handed to the desktop's mail program (schulMail).
bool KarteiEmailSenden(const QStringList &Adressen, qint64 SchuelerID, const QString &Praefix,
                       bool schulMail = false);
// Whether such a double-click asks for blind copies.
bool KarteiMailBCC(bool schulMail, bool smtpMail, bool useBCC);

class QWidget;
namespace optionen {
struct TEmailKontoDaten;
}
// The account dialog of the options: the e-mail settings window (registered there).
bool EmailKontoDialogZeigen(QWidget *parent, optionen::TEmailKontoDaten &daten);

#pragma once

// User names and initial passwords for the consenting persons of a learning platform: the
// generator of the platform hands them out, this run stores each new pair and links it to the
// person's consent row. Teachers: visible, with consent. Students: not deleted, of the chosen
// statuses and classes in their current term, with consent. Persons with a credential get none.
//
// Making, clearing and exporting initial passwords needs the rights 12 (students) and 92
// (teachers); the run tests them again when it starts. Passwords never reach a message.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class QProgressBar;
class TUsernameGenerator;

namespace db {
class Connection;
}

// Rights 12 and 92 of the signed-in user (administrators hold every right); tests replace the check.
bool ZugangsdatenRechte();
void SetZugangsdatenRechtePruefung(std::function<bool()> pruefung);
QString ZugangsdatenKeinRechtText();

class TZugangsdatenLauf
{
public:
    TZugangsdatenLauf(db::Connection &con, TUsernameGenerator &generator);

    QString StatusListe = QStringLiteral("2"); // Schueler.Status, comma-separated
    QString KlassenIDListe;                    // Klassen.ID, comma-separated; empty: all classes
    QProgressBar *ProgressBar = nullptr;
    // The rights test at the start of the run; unset: ZugangsdatenRechte.
    std::function<bool()> RechtePruefung;
    // Called after a new key was taken and before the insert (tests: a second client takes it).
    std::function<void(qint64 id)> NachSchluessel;

    // The run over teachers and students for the platform. The generator must carry the platform
    // and have loaded its credentials. False with Fehler() when the rights are missing or a query
    // failed; a person whose credential could not be stored is listed in Meldungen() and the run
    // goes on.
    bool CredentialsErzeugen(int lernplattformId);
    // One credential and its link in one transaction; the key from the key manager, taken once
    // more when another client took it meanwhile. False with a message in Meldungen().
    bool CredentialSpeichern(QChar typ, qint64 personId, const QString &kennwort, const QString &benutzername,
                             int lernplattformId);

    int Neu() const { return m_neu; }
    QStringList Meldungen() const { return m_meldungen; }
    QString Fehler() const { return m_fehler; }

private:
    qint64 neueId(QString *fehler);

    db::Connection &m_con;
    TUsernameGenerator &m_gen;
    int m_neu = 0;
    QStringList m_meldungen;
    QString m_fehler;
};

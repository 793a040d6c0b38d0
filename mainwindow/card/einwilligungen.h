#pragma once

// The "Einwilligungen" page: the student's consents and learning platforms, and the platform
// credentials (user name and initial password) of the pop-up menu of the platform grid.

#include <QString>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;

namespace db {
class Connection;
}

namespace mainwindow {

// The credential writes; each is one transaction, and only with right 12. The password never
// goes into a message.
class TLernplattformZugaenge
{
public:
    explicit TLernplattformZugaenge(db::Connection &c) : m_c(c) {}

    enum Ergebnis { Geaendert, Unveraendert, Verweigert, OhneBenutzername, Fehler };

    // Empty name: nothing changes. Without a credential the new one is inserted and linked to the
    // student's platform row with its generated key.
    Ergebnis BenutzernameAendern(qint64 schuelerID, qint64 lernplattformID, const QString &name, bool recht12,
                                 QString *meldung = nullptr);
    // Empty password: nothing changes; without a credential: OhneBenutzername.
    Ergebnis InitialkennwortAendern(qint64 schuelerID, qint64 lernplattformID, const QString &kennwort,
                                    bool recht12, QString *meldung = nullptr);
    // The credential linked to the student's platform row (0: none).
    qint64 CredentialID(qint64 schuelerID, qint64 lernplattformID);

private:
    db::Connection &m_c;
};

class TEinwilligungenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TEinwilligungenSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    void Act_Credentials_BenutzernamenAendernExecute();
    void Act_Credentials_InitialkennwortAendernExecute();

    DataGrid *grdDatenschutz = nullptr, *grdLernplattformen = nullptr;
    QAction *Act_Credentials_BenutzernamenAendern = nullptr,
            *Act_Credentials_InitialkennwortAendern = nullptr;

private:
    bool zeile(qint64 &schuelerID, qint64 &plattformID) const;
    void neuLaden();
    TSchuelerKartei *m_kartei = nullptr;
};

} // namespace mainwindow

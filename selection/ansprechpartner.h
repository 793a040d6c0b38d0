#pragma once

// "Informationen zum AnsprechpArtner": one contact person of a company or institution address.
// TAnsprechpartnerDaten reads and stores the row (one transaction, bound values, the key from the
// key manager with one retry when another client took it meanwhile); the window shows and forwards.

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

struct TAnsprechpartner
{
    qint64 ID = 0; // 0: new
    qint64 Adresse_ID = 0;
    QString Anrede, Titel, Name, Vorname, Abteilung, Telefon, EMail;
};

enum class TApErgebnis { Gespeichert, OhneName, KeinRecht, Fehler };

class TAnsprechpartnerDaten
{
public:
    explicit TAnsprechpartnerDaten(db::Connection &c) : m_c(c) {}

    bool Lesen(qint64 id, TAnsprechpartner &ap, QString *fehler = nullptr);
    // Stores the row: without a name nothing is written; a new row gets its key and the address.
    // Needs right 82 (darf82), asked here again.
    TApErgebnis Speichern(TAnsprechpartner &ap, bool darf82, QString *fehler = nullptr);

    // The next key; the key manager's by default (tests hand in their own).
    std::function<qint64()> NeueID;

private:
    db::Connection &m_c;
};

class TFrm_AnsprechpArtner : public QDialog
{
    Q_OBJECT
public:
    TFrm_AnsprechpArtner(TAnsprechpartnerDaten &daten, bool darf82, QWidget *parent = nullptr);

    // Opens an existing row (AP_ID) or starts a new one for the address (Adr_ID).
    bool setAP_ID(qint64 id);
    void setAdr_ID(qint64 adresse);
    qint64 AP_ID() const { return m_ap.ID; }

    // A double click on the e-mail field hands the address on.
    std::function<void(const QString &)> EMailOeffnen;

    QLineEdit *Feld(const char *name) const;
    void accept() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void zeigen();
    void uebernehmen();

    TAnsprechpartnerDaten &m_daten;
    bool m_darf82;
    TAnsprechpartner m_ap;
    QLineEdit *edtAnrede, *edtTitel, *edtName, *edtVorname, *edtAbteilung, *edtTelefon, *edtEMail;
};

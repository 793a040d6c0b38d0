#pragma once

// "Eintrag zur Wiedervorlage": resubmission entries on the administration server, one per person
// (teachers, students, guardians) or one without a person. TWiedervorlageAuftrag carries the
// rules and the server calls; the dialog collects the input and shows what came back.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}
namespace rest {
class TTessilRESTHandler;
}

// The person kind of an entry as the server knows it.
enum TWiedervorlageTyp { wvAllgemein = 0, wvLehrer = 1, wvSchueler = 2, wvErzieher = 3 };

struct TWiedervorlageAngaben
{
    QString Bemerkung;
    QDate Datum;
    bool NichtAutomatischLoeschen = false;
    qint64 Benutzergruppe = 0; // 0: "<keine>"
};

struct TWiedervorlageErgebnis
{
    bool Beenden = false;  // the dialog ends with OK
    QString Fehler;        // one message for the program-wide box (error)
    QStringList Meldungen; // collected messages for the window "Fehlermeldungen"
    int Eintraege = 0;     // entries the server took
};

class TWiedervorlageAuftrag
{
public:
    int Typ = wvAllgemein;
    QList<qint64> Personen;
    int Klassen_ID = 0; // class of a single student, 0 when unknown
    // Whether the user may change the student's master data in the class (unset: never).
    std::function<bool(qint64 schuelerId, int klassenId)> StammdatenErlaubt;
    // The class of a student's current main section (for several students).
    std::function<int(qint64 schuelerId)> KlasseVon;

    // The comma-separated IDs as the callers hand them over; entries that are no number are dropped.
    static QList<qint64> IDsAusText(const QString &text);

    // Checks the input and creates the entries.
    TWiedervorlageErgebnis Ausfuehren(rest::TTessilRESTHandler &rest, const TWiedervorlageAngaben &angaben,
                                      const QDate &heute) const;
};

// The class of the student's main section in the student's current term (0 when none).
int SchuelerKlasse(db::Connection &c, qint64 schuelerId);

class TFrm_EintragWiedervorlage : public QDialog
{
    Q_OBJECT
public:
    // The user groups are read from the connection (none: only "<keine>").
    explicit TFrm_EintragWiedervorlage(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_EintragWiedervorlage() override;

    QString FPersonen_IDs;
    int FKlassen_ID = 0;
    int FTyp = wvAllgemein;
    // The server client (unset: the program's one).
    rest::TTessilRESTHandler *RESTHandler = nullptr;
    // The master-data right for students (unset: refused).
    std::function<bool(qint64 schuelerId, int klassenId)> StammdatenErlaubt;

    QLineEdit *edtBemerkung;
    QDateEdit *dtpDatum;
    QCheckBox *chbxNichtLoeschen;
    QComboBox *cbxBenutzergruppe;
    QPushButton *btnOK, *btnAbbrechen;

    // The OK handler; the group processing calls it for its students without showing the dialog.
    void Button1Click();
    // The date today + 7 and the user groups with "<keine>" first.
    void Vorbereiten();
    // The day the checks take as today (tests set it).
    QDate Heute;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection *m_connection;
    bool m_vorbereitet = false;
};

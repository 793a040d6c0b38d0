#pragma once

// Clean-up of one term: every student whose current term it is and who left ("Abgänger",
// "Abschluss") or carries the deletion mark goes with all dependent rows, then the courses of
// the term that no grade row refers to. Each student goes atomically: a failure leaves that
// student complete and is listed, and the run goes on.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

class QComboBox;
class QProgressBar;
class QPushButton;

namespace masterdata {

struct TAufraeumSchueler
{
    qint64 ID = 0;
    QString Name;
};

class TAufraeumen
{
public:
    explicit TAufraeumen(db::Connection *connection);

    // Students with status 8 or 9 or the deletion mark whose current term is sjaID.
    QList<TAufraeumSchueler> Schueler(qint64 sjaID) const;
    // Deletes the students, each in a transaction of its own; false when one failed (see Fehler).
    bool SchuelerLoeschen(const QList<TAufraeumSchueler> &schueler,
                          const std::function<void(int)> &fortschritt = {});
    // Deletes the term's courses that no grade row refers to; the number deleted, -1 on a failure.
    int KurseBereinigen(qint64 sjaID, const std::function<void(int)> &fortschritt = {});

    // "Name (ID): message" of every student or course that could not be deleted.
    const QStringList &Fehler() const { return m_fehler; }

private:
    db::Connection *m_connection;
    QStringList m_fehler;
};

// The window "Aufräumen": pick a term, confirm, run.
class TFrm_Aufraeumen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Aufraeumen(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_Aufraeumen() override;
    // "Jetzt aufräumen".
    void btnStArtClick();

    QComboBox *edJahr = nullptr;
    QPushButton *btnStArt = nullptr;
    QPushButton *Button2 = nullptr;
    QProgressBar *Progress = nullptr;

private:
    TAufraeumen m_aufraeumen;
};

} // namespace masterdata

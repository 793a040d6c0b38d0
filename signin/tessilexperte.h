#pragma once

// Set-up of a new school database: the administrator picks the school from the state's list,
// gives the first school year and the sections per year; the first term and the own school's
// row are written together or not at all.

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class TTessilSettings;

namespace db {
class Connection;
class Dataset;
} // namespace db

class TTessilExperte
{
public:
    // Splits "Hauptstr. 12" into street and house number.
    using TStrassenTrenner = std::function<void(const QString &zeile, QString &strasse, QString &hausNr)>;

    // kelvSchulen: the state's schools (mtblKelvSchulen), schulformen: the school-form catalogue.
    TTessilExperte(db::Connection *connection, db::Dataset *kelvSchulen, db::Dataset *schulformen,
                   TTessilSettings *settings, TStrassenTrenner strassenTrenner);

    // The first year of the current school year (two sections per year).
    static int VorgabeSchuljahr(const QDate &heute = QDate::currentDate());
    // Short name of the school with that number; empty when there is none.
    QString KurzBez(const QString &schulNr) const;

    // The finish steps; an empty result means done, otherwise the message to show. Nothing is
    // written unless everything is.
    QString Fertigstellen(const QString &schulNr, const QString &schuljahr, int anzAbschnitte);

    // Calendar date the year bounds refer to (tests set it).
    QDate Heute = QDate::currentDate();

private:
    QString schuleSchreiben(const QString &schulNr, int anzAbschnitte);

    db::Connection *m_connection;
    db::Dataset *m_kelvSchulen;
    db::Dataset *m_schulformen;
    TTessilSettings *m_settings;
    TStrassenTrenner m_strassenTrenner;
};

class Tfrm_TessilExperte : public QDialog
{
    Q_OBJECT
public:
    // The lists are fetched from the server into the two tables when the window shows.
    Tfrm_TessilExperte(db::Connection *connection, db::Dataset *kelvSchulen, db::Dataset *schulformen,
                       TTessilSettings *settings, TTessilExperte::TStrassenTrenner strassenTrenner,
                       QWidget *parent = nullptr);
    ~Tfrm_TessilExperte() override;

    // Fetches the lists (when a server client is there) and fills the school lookup.
    void FormShow();
    void FormClose();
    void ledSchulNrChange();
    // "Fertigstellen": runs the finish steps; accepts on success.
    void btnFertigClick();
    // "Abbrechen": asks, then ends with the result Abort.
    void btnAbbrechenClick();

    static constexpr int mrAbort = 3;

    TTessilExperte &Logik() { return m_logik; }

    QLabel *imgBild = nullptr;
    QComboBox *ledSchulNr = nullptr;
    QLineEdit *edKurzBez = nullptr;
    QLineEdit *edSJBeginn = nullptr;
    QComboBox *cbxAnzAbschnitte = nullptr;
    QPushButton *btnFertig = nullptr;
    QPushButton *btnAbbrechen = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void schulListeFuellen();

    TTessilExperte m_logik;
    db::Dataset *m_kelvSchulen;
    db::Dataset *m_schulformen;
    QStandardItemModel *m_schulModell = nullptr;
    bool m_gezeigt = false;
};

#pragma once

// The settings of one subject per school branch and per vocational class (Fach_Gliederungen) beside
// its own defaults in EigeneSchule_Faecher, edited in one in-memory table: loading, adding
// branch and class rows, deleting them at once, and saving every changed row in one transaction.
// The dialog "Gliederung und Fachklasse auswählen" picks a branch and classes for new rows.

#include <QDialog>
#include <QStringList>
#include <memory>

class DataGrid;
class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace db {
class Connection;
class MemTable;
} // namespace db

// The in-memory table and its rules, without a window.
class TFachEinstellungenDaten
{
public:
    TFachEinstellungenDaten(db::Connection &connection, qint64 fachId);
    ~TFachEinstellungenDaten();

    db::MemTable *mdFE() const { return m_md.get(); }
    // Defaults of new rows from the subject's own row.
    const QStringList &slDef() const { return m_def; }

    // Reads the subject's row, its branch rows and its class rows; false with the message.
    bool Laden(QString *fehler);
    // Adds the branch's own row when missing and a row per class that has none yet; the texts of
    // the classes that had one already.
    QStringList Einfuegen(const QString &gliederung, const QList<qint64> &klassenIds,
                          const QStringList &klassenTexte);
    // Deletes the current row's branch (Typ 1, all its rows) or class row (Typ 2) from the
    // table and the database at once; "" or the message.
    QString LoeschenAktuell();
    // Writes every changed row in one transaction; "" or the message (then nothing is stored).
    QString Speichern();

private:
    void zeileAnhaengen(int typ, int wasSet, const QString &gliederung, qint64 fachklasseId,
                        const QString &text, const QString &sortierung, const QVariantList &werte);
    bool hatZeile(const QString &gliederung, qint64 fachklasseId) const;

    db::Connection &m_con;
    qint64 m_fachId;
    std::unique_ptr<db::MemTable> m_md;
    QStringList m_def;
};

class TFrm_GliederungFachKlasseAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GliederungFachKlasseAuswahl(db::Connection &connection, QWidget *parent = nullptr);

    QString Gliederung() const;
    QString FachKlassenIDs() const;
    QString FachKlassenText() const;

    // A branch chosen: the classes of that branch are listed.
    void lcbxGliederungChange();

    QComboBox *lcbxGliederung;
    QListWidget *clbFachklassen;
    QPushButton *btnOK, *btnAbbrechen;

private:
    db::Connection &m_con;
};

class TFrm_FachEinstellungen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FachEinstellungen(QWidget *parent = nullptr);
    ~TFrm_FachEinstellungen() override;

    qint64 FFachID = 0;
    QString FFachText;
    db::Connection *FCon = nullptr;
    bool FWriTelocked = false;

    void FormShow();
    void NavigatorEinfuegen();
    void NavigatorLoeschen();
    void LernfelderBearbeiten();
    // OK: saves; the dialog stays open with its rows when that fails.
    void btnOKClick();
    TFachEinstellungenDaten *Daten() const { return m_daten.get(); }

    DataGrid *grdFE;
    QToolButton *btnEinfuegen, *btnLoeschen;
    QPushButton *btnOK, *btnAbbrechen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TFachEinstellungenDaten> m_daten;
};

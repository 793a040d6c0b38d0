#pragma once

// The student's document folder: built from the report settings' mask or the stored
// Dokumentenverzeichnis, always kept inside the main document folder, and the tree that
// shows it on the card.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <QUrl>
#include <functional>

#include "students/dokumentenordnerregel.h"

class QFileSystemModel;
class QModelIndex;

namespace db {
class Connection;
}

namespace mainwindow {

// What the folder is built from: the student row and the current term.
struct TDokumentenSchueler
{
    int ID = 0;
    QString Name;
    QString Vorname;
    QString Klasse;
    QString Jahrgang; // statistics grade level
    QDate Geburtsdatum;
    QString Dokumentenverzeichnis; // stored relative folder, backslashes
    int Status = 0;
    bool Geloescht = false;
};

struct TDokumentenOrdnerErgebnis
{
    bool ok = false;            // false: Meldung says why; nothing was created or stored
    bool ohneOrdner = false;    // the mask gave no folder: nothing to show
    QString Ordner;             // absolute student folder ("/")
    QString Pfad;               // absolute folder of the documents, at or below Ordner
    QString ErwarteterOrdner;   // absolute folder the mask gives
    bool HinweisZeigen = false; // stored folder differs from the mask's
    bool Gespeichert = false;   // Dokumentenverzeichnis was written
    bool Angelegt = false;      // Pfad was created
    QString Meldung;
};

// The folder rule lives in students/, where the group operations reach it too.
using ::DokumentenOrdnerTeil;
using ::DokumentenPfadImHauptverzeichnis;

class TDokumentenOrdner
{
public:
    TDokumentenOrdner(const QString &hauptverzeichnis, const QString &dateimaske);

    // Works out the folder, stores the mask's folder when none is stored (bound UPDATE on
    // Schueler) and creates a missing path for active and external students.
    TDokumentenOrdnerErgebnis Ermitteln(db::Connection &conn, const TDokumentenSchueler &schueler,
                                        const QString &abschnitt, const QString &schuljahr) const;

    const QString &Hauptverzeichnis() const { return m_root; }

private:
    QString m_root;
    QString m_maske;
};

// The card's document tree. Opening goes through a replaceable opener so tests open nothing.
class TDokumentenBaum : public QObject
{
    Q_OBJECT
public:
    using Oeffner = std::function<bool(const QUrl &)>;

    explicit TDokumentenBaum(QTreeView *view, QObject *parent = nullptr);
    ~TDokumentenBaum() override;

    // Roots the tree at the student folder and selects it.
    void WurzelSetzen(const QString &ordner);
    QString Wurzel() const { return m_wurzel; }
    QFileSystemModel *model() const { return m_model; }

    // Opens the item when it is a file with an extension inside the shown folder.
    bool DokumentOeffnen(const QModelIndex &index) const;
    bool DokumentOeffnen(const QString &datei) const;

    static void setOeffner(Oeffner oeffner); // empty restores QDesktopServices

private:
    QPointer<QTreeView> m_view;
    QFileSystemModel *m_model;
    QString m_wurzel;
};

} // namespace mainwindow

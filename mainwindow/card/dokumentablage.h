#pragma once

// Files dropped onto the student's document tree, and "Verzeichnis aktualisieren": the student's
// folder renamed to, or created as, the folder the mask gives.

#include <QString>
#include <QStringList>
#include <functional>

#include "mainwindow/karteiseiten.h"

class QAction;
class QToolButton;

namespace db {
class Connection;
}

namespace mainwindow {

struct TDokumentenSchueler;

struct TAblageErgebnis
{
    QStringList Kopiert;       // target files
    QStringList Uebersprungen; // existing targets the user kept
    QStringList Fehler;        // messages of files not copied
};

// Copies the files into the folder. Each keeps only its base name; the folder must lie inside the
// student's folder, else nothing is copied. An existing target is replaced only when
// `ueberschreiben` (asked with the target) says so.
TAblageErgebnis DateienAblegen(const QStringList &dateien, const QString &zielordner,
                               const QString &schuelerOrdner,
                               const std::function<bool(const QString &ziel)> &ueberschreiben);

struct TOrdnerAktualisierung
{
    bool ok = false;
    bool Umbenannt = false;
    bool Angelegt = false;
    QString Ordner; // the student's folder afterwards
    QString Meldung;
};

// Brings the student's folder to the mask's: a stored folder that differs is renamed (after
// `umbenennen` agreed) unless the mask's exists already; the relative folder is stored.
TOrdnerAktualisierung
DokumentenOrdnerAktualisieren(db::Connection &conn, const QString &hauptverzeichnis, const QString &maske,
                              const TDokumentenSchueler &s, const QString &abschnitt,
                              const QString &schuljahr,
                              const std::function<bool(const QString &alt, const QString &neu)> &umbenennen);

// The commands of the document page and the drop target of the card's tree.
class TDokumentenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TDokumentenSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    void Act_DokVerwAktualisierenExecute();
    // The folder the tree has selected (a file's folder; the root when nothing is selected).
    QString GewaehlterOrdner() const;
    TAblageErgebnis DateienFallenLassen(const QStringList &dateien);

    QAction *Act_DokVerwAktualisieren = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString wurzel() const;
    TSchuelerKartei *m_kartei = nullptr;
    QObject *m_ziel = nullptr;
};

} // namespace mainwindow

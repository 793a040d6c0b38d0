#pragma once

// What the selection dialogs and grids of the group window read from the engine: the database,
// the selection, the permitted students, the school's frame and the user's rights, and how a
// piece of work over the selection runs (the run frame, then the closing list or "Fertig").
// Tests fill it directly; the registrations take it from the engine.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "groups/gruppeneigenschaften.h"
#include "groups/gruppenoperationen.h"
#include "students/markierteschueler.h"

class QProgressBar;
class QWidget;

namespace db {
class Connection;
}

namespace groups {

class TGruppenAktion;

struct TGruppenKontext
{
    db::Connection *con = nullptr;
    QList<qint64> schueler;   // the selection, in its order
    // The engine's selection as it is now, built anew when it was emptied (a mark changed);
    // unset: `schueler`.
    std::function<QList<qint64>()> aktuelleAuswahl;
    QList<qint64> erlaubte;   // master data may be changed
    QList<qint64> erlaubteLD; // grade data may be changed
    TSchulRahmen rahmen;
    TBenutzerRechte rechte;
    TGruppenEigenschaften eigenschaften;
    bool istZP10Jahrgang = false;
    bool teamTeaching = false;  // school option
    bool zeigeFachMemo = false; // user setting
    // Grade-data right of a student for a class (-1: the class the engine knows).
    std::function<bool(qint64 schuelerId, int klassenId)> ldErlaubt;
    std::function<QString(qint64 schuelerId)> namen;
    // Closing messages; unset: the program's message list, "Fertig" when there are none.
    std::function<void(const QString &caption, const QStringList &zeilen)> meldungen;
    QPointer<QProgressBar> progress;

    static TGruppenKontext AusEngine(TGruppenAktion &engine);

    bool LeistungsdatenAendernErlaubt(qint64 schuelerId, int klassenId = -1) const;
    // Runs the work in a run frame over this selection for the term; shows what it found.
    // `fertig`: "Fertig" when nothing is to be said.
    TLaufErgebnis laufen(int sjaId, const std::function<TLaufErgebnis(TGruppenAufruf &)> &arbeit,
                         const QString &caption, bool fertig = true) const;
};

// The registration pair of a dialog over the selection: created on the engine's context; the
// group window's run button hands it the context of that moment and starts it.
template <class D> std::unique_ptr<QWidget> KontextDialogErzeugen(TGruppenAktion &engine)
{
    return std::make_unique<D>(TGruppenKontext::AusEngine(engine));
}

template <class D, void (D::*Start)()> void KontextDialogStarten(QWidget &dialog, TGruppenAktion &engine)
{
    if (auto *d = qobject_cast<D *>(&dialog)) {
        d->Kontext() = TGruppenKontext::AusEngine(engine);
        (d->*Start)();
    }
}

} // namespace groups

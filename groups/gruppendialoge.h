#pragma once

// The dialogs that kinds of group action open, registered by kind from the files that build
// them (later parts of the program), and the calls the engine makes into the windows above it:
// the main window's dialog registry, its ribbon entries, its student grid and the group window.
// Nothing registered: the kind does nothing and its button stays hidden.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "groups/gruppenaktionsart.h"

class QWidget;

namespace groups {

class TGruppenAktion;
struct TRibbonGruppenEintraege;

struct TGruppenDialog
{
    // The dialog's class ("TFrm_GruppenAendern"): messages and the freeing order.
    QString klasse;
    // Creates the dialog. Embedded dialogs carry a child "layMain" (the bulk change: "Kartei").
    std::function<std::unique_ptr<QWidget>(TGruppenAktion &engine)> erzeugen;
    // Embedded kinds: the confirm handler that "Prozess ausführen" runs. Modal kinds: runs after
    // the dialog ended with OK (modal dialogs without a QDialog run here as a whole).
    std::function<void(QWidget &dialog, TGruppenAktion &engine)> bestaetigen;
};

// Registers the dialog of a kind; a later registration of the same kind replaces it.
bool GruppenDialogRegistrieren(TGruppenAktionsArt art, TGruppenDialog dialog);
void GruppenDialogAbmelden(TGruppenAktionsArt art);
// The kind's dialog, nullptr when none is registered.
const TGruppenDialog *GruppenDialog(TGruppenAktionsArt art);

#define TESSIL_GRUPPEN_DIALOG_CAT2(a, b) a##b
#define TESSIL_GRUPPEN_DIALOG_CAT(a, b) TESSIL_GRUPPEN_DIALOG_CAT2(a, b)
#define TESSIL_GRUPPEN_DIALOG(Art, Klasse, Erzeugen, Bestaetigen)                                            \
    [[maybe_unused]] static const bool TESSIL_GRUPPEN_DIALOG_CAT(tessilGruppenDialog_, __COUNTER__) =        \
        ::groups::GruppenDialogRegistrieren(                                                                 \
            ::groups::TGruppenAktionsArt::Art,                                                               \
            ::groups::TGruppenDialog{QStringLiteral(#Klasse), Erzeugen, Bestaetigen})

// Option dialogs of the group window's sequences, by class: the answers, nothing when cancelled.
using TGruppenOptionen = std::function<std::optional<QVariantMap>(const QVariantMap &vorgaben)>;
// An empty function removes the class.
bool GruppenOptionenRegistrieren(const QString &klasse, TGruppenOptionen dialog);
const TGruppenOptionen *GruppenOptionen(const QString &klasse);

// Calls upward, installed by the main window (and the group window); unset ones are skipped.
struct TGruppenHooks
{
    // The main window's dialog registry by name.
    std::function<bool(const QString &name)> dialogRegistriert;
    std::function<bool(const QString &name, const QVariantMap &args)> dialogAufrufen;
    // Shows or hides the ribbon entries "Abitur" and "BK-Abschluss".
    std::function<void(const TRibbonGruppenEintraege &eintraege)> ribbonEintraege;
    // The student grid: select exactly these students' rows (empty: clear and go to the first row).
    std::function<void(const QList<qint32> &ids)> gridMarkierungen;
    // The main window's student list read again (after students were removed from the database).
    std::function<void()> schuelerListeNeuLesen;
    // The current student's card read again: a run changed rows it shows (photos, remarks, ...).
    std::function<void()> karteiErneuern;
    // Creates the group window (kind gaUnknown); the group window installs it.
    std::function<QWidget *(TGruppenAktion &engine)> fensterErzeugen;
    // The remark editor on a subject remark (subject, text, primary school): the new text, nothing
    // when cancelled. The main window installs both once an editor has registered; until then
    // "Bearb." of the subject dialog stays hidden.
    std::function<bool()> fachBemerkungVerfuegbar;
    std::function<std::optional<QString>(const QString &fach, const QString &text, bool grundschule)>
        fachBemerkungBearbeiten;
};
TGruppenHooks &GruppenHooks();

} // namespace groups

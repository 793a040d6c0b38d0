// The editors of the school's organisation as the mode switcher docks them: departments, the own
// school in its three views, the timetables and the vocational classes (both also modally, through
// their table objects; the vocational classes there in take-over mode).

#include "mainwindow/stammdatenmodi_schulorganisation.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/stammdatenmodi.h"
#include "masterdata/abteilungenbearbeiten.h"
#include "masterdata/eigeneschulebearbeiten.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "masterdata/stundentafelbearbeiten.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"

namespace mainwindow {

namespace {

QAction *schulorgAktion(QWidget *fenster, const char *name)
{
    return fenster ? fenster->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// One form for the overview, the basic and the additional data; the logo actions follow its logo.
bool EigeneSchuleModusRegistrieren()
{
    return StammdatenModusRegistrieren(QStringLiteral("TFrm_EigeneSchule"), [](const TModusKontext &k) {
        auto e = std::make_unique<TFrm_EigeneSchule>();
        e->AktuelleAnsicht = [] {
            const TMainFormMode m = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_Schule_EDIT_BASISDATEN;
            return m == MODE_Schule_VIEW               ? TEigeneSchuleAnsicht::Uebersicht
                   : m == MODE_Schule_EDIT_ZUSATZDATEN ? TEigeneSchuleAnsicht::Zusatzdaten
                                                       : TEigeneSchuleAnsicht::Basisdaten;
        };
        QPointer<QWidget> fenster = k.fenster;
        // A changed current term shows in the title at once.
        e->OnTitelErneuern = [fenster] {
            if (auto *h = qobject_cast<Tfrm_Hauptformular *>(fenster ? fenster->window() : nullptr))
                h->FensterTitelSetzen();
        };
        e->OnLogoAktionen = [fenster](bool loeschenSichtbar) {
            if (QAction *a = schulorgAktion(fenster, "Act_Schulverwaltung_LogoLoeschen"))
                a->setVisible(loeschenSichtbar);
            if (QAction *a = schulorgAktion(fenster, "Act_Schulverwaltung_LogoLaden"))
                a->setVisible(true);
        };
        return e;
    });
}

namespace {

// Export and renumbering mean nothing for the departments while their editor is open.
[[maybe_unused]] const bool abteilungenRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_AbteilungenBearbeiten"), [](const TModusKontext &k) {
        auto e = std::make_unique<TFrm_AbteilungenBearbeiten>();
        QPointer<QWidget> fenster = k.fenster;
        e->OnHauptAktionenFreigeben = [fenster](bool frei) {
            for (const char *name : {"Act_Katalog_ExcelExport", "Act_Katalog_Reorganise"})
                if (QAction *a = schulorgAktion(fenster, name))
                    a->setEnabled(frei);
        };
        return e;
    });

[[maybe_unused]] const bool eigeneSchuleRegistriert = EigeneSchuleModusRegistrieren();

// "Logo löschen" only while the own-school editor exists.
[[maybe_unused]] const bool logoLoeschenRegistriert =
    AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_LogoLoeschen"), [](QAction *) {
        if (auto *e =
                dynamic_cast<TFrm_EigeneSchule *>(StammdatenEditor(QStringLiteral("TFrm_EigeneSchule"))))
            e->LogoLoeschen();
    });

[[maybe_unused]] const bool stundentafelRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_Stundentafel"),
                                [](const TModusKontext &) { return std::make_unique<TFrm_Stundentafel>(); });

// The timetable object's "Bearbeiten" opens the editor in a window of its own.
[[maybe_unused]] const bool stundentafelModalRegistriert = [] {
    KatalogEditorRegistrieren(QStringLiteral("Stundentafel"),
                              [](TBasisObjekt &objekt, TKatalogEditorModus, const QString &) {
                                  QDialog dlg;
                                  dlg.setWindowTitle(QStringLiteral("Stundentafeln bearbeiten"));
                                  dlg.resize(1000, 600);
                                  auto *lay = new QVBoxLayout(&dlg);
                                  auto *e = new TFrm_Stundentafel(&dlg);
                                  lay->addWidget(e);
                                  e->setListe(&objekt);
                                  e->FormShow();
                                  ui::execModal(&dlg);
                                  // A pending row is saved; what cannot be saved is shown and dropped.
                                  if (!e->FormCloseQuery() && objekt.Datenquelle())
                                      objekt.Datenquelle()->cancel();
                                  e->FormClose();
                                  return true;
                              });
    return true;
}();

[[maybe_unused]] const bool fachklassenRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("Tfrm_Fachklassen_Bearbeiten"), [](const TModusKontext &) {
        return std::make_unique<Tfrm_Fachklassen_Bearbeiten>();
    });

// Picking or entering a vocational class from elsewhere: the editor in take-over mode; true when a
// row was taken over (the object stands on it).
[[maybe_unused]] const bool fachklassenModalRegistriert = [] {
    KatalogEditorRegistrieren(
        QStringLiteral("EigeneSchule_Fachklassen"),
        [](TBasisObjekt &objekt, TKatalogEditorModus modus, const QString &) {
            QDialog dlg;
            dlg.resize(1000, 650);
            auto *lay = new QVBoxLayout(&dlg);
            auto *e = new Tfrm_Fachklassen_Bearbeiten(&dlg);
            lay->addWidget(e);
            e->UebernahmeAktiv = modus != TKatalogEditorModus::Bearbeiten;
            e->OnSchliessen = [&dlg](bool ok) { dlg.done(ok ? QDialog::Accepted : QDialog::Rejected); };
            e->setListe(&objekt);
            e->FormShow();
            dlg.setWindowTitle(e->windowTitle());
            if (modus == TKatalogEditorModus::NeuEingeben)
                e->NeueFachklasse();
            const bool ok = ui::execModal(&dlg) == QDialog::Accepted && !e->UebernahmeWert.isEmpty();
            const QString wert = e->UebernahmeWert;
            if (!e->FormCloseQuery() && objekt.Datenquelle())
                objekt.Datenquelle()->cancel();
            e->FormClose();
            if (ok && objekt.Datenquelle())
                objekt.Datenquelle()->locate(objekt.IDFeld.isEmpty() ? QStringLiteral("ID") : objekt.IDFeld,
                                             wert);
            return ok;
        });
    return true;
}();

} // namespace

} // namespace mainwindow

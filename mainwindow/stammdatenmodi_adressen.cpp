// The general addresses: the editor as the mode switcher docks it, the address object's modal
// ways of editing, the address search for the student card and group processing, and the
// students of an address.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSharedPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/card/allgadrbefehle.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/adressesuchen.h"
#include "masterdata/allgadressenbearbeiten.h"
#include "signin/mtnuser.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Null until TransactionHandler exists; the dialogs below receive the pointer as it is.
db::Connection *adrVerbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// Students' links are student data: right 12 (or administrator), checked where the move runs.
bool adrSchuelerAendern()
{
    return MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(12));
}

// Returns 0 both when the search is cancelled and when it is accepted without an address, so
// callers only test for an ID below 1. The two text lines are written on success only; after a 0
// the caller's strings are unchanged.
qint64 adresseWaehlen(QWidget *parent, bool neueingabe, QString *zeile1 = nullptr, QString *zeile2 = nullptr)
{
    TFrm_AdresseSuchen dlg(adrVerbindung(), parent);
    dlg.setNeueingabeErlaubt(neueingabe);
    if (neueingabe)
        dlg.NeueAdresseEingeben = [] {
            // The address object is looked up when a new address is asked for, not when the dialog
            // is built. A missing or read-only object yields an empty string instead of opening
            // its entry.
            auto *o = KatalogObjektAls<TAllgemeinAdresse>(QStringLiteral("AllgAdresseObjekt"));
            return o && !o->NURLesen() ? o->NeuerWert() : QString();
        };
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.Adresse_ID() < 1)
        return 0;
    if (zeile1)
        *zeile1 = dlg.AdressE1();
    if (zeile2)
        *zeile2 = dlg.AdressE2();
    return dlg.Adresse_ID();
}

void schuelerZeigen(QWidget *parent, qint64 adresse)
{
    TFrm_AllgAdrSchueler dlg(adrVerbindung(), parent);
    dlg.DarfAendern = &adrSchuelerAendern;
    // The search for a target address is parented to this dialog and offers no new entry.
    // Capturing dlg by reference holds because the callback lives in dlg itself.
    dlg.AdresseWaehlen = [&dlg] { return adresseWaehlen(&dlg, false); };
    dlg.setAdress_ID(adresse);
    ui::execModal(&dlg);
}

std::unique_ptr<Tfrm_AllgAdressen_Bearbeiten> neuerEditor()
{
    auto e = std::make_unique<Tfrm_AllgAdressen_Bearbeiten>();
    // The callback keeps the raw pointer because ownership moves to the caller with the return. It
    // is stored in the editor, so it does not outlive it, and window() is asked at call time, when
    // the editor already sits in its final window.
    Tfrm_AllgAdressen_Bearbeiten *roh = e.get();
    e->OnSchuelerZeigen = [roh](qint64 adresse) { schuelerZeigen(roh->window(), adresse); };
    return e;
}

// The address object's editing as a modal window with a navigator of its own.
QString adressenModal(TBasisObjekt &objekt, int modus, qint64 adresseId, const QString &caption)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("dlgAllgAdressen"));
    dlg.setWindowTitle(caption);
    auto *lay = new QVBoxLayout(&dlg);
    auto *nav = new QToolBar(&dlg);
    nav->setObjectName(QStringLiteral("navAdressen"));
    lay->addWidget(nav);
    std::unique_ptr<Tfrm_AllgAdressen_Bearbeiten> e = neuerEditor();
    Tfrm_AllgAdressen_Bearbeiten *ed = e.get();
    // The editor now has two owners, the unique_ptr and its Qt parent. As e is declared after dlg
    // it is destroyed first and leaves the dialog's child list, so dlg does not delete it a second
    // time. Moving e above dlg would break this.
    ed->setParent(&dlg);
    lay->addWidget(ed, 1);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), &dlg);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    unten->addWidget(schliessen);
    lay->addLayout(unten);
    ed->setListe(&objekt);
    ed->setAdresse_ID(adresseId);
    // Take-over is switched on for new entry only; in the other modes the editor is merely shown
    // on the given address.
    ed->setUebernahmeAktiv(modus == int(TKatalogEditorModus::NeuEingeben));
    // Builds one navigator button. The query is fetched at each click, and the step runs only if
    // there is one and NavigatorBeforeAction agrees. The action and the step are captured by
    // value, since they are gone once this helper returns, while the object outlives the modal
    // run.
    const auto aktion = [&](const char *text, TEditorNavAktion a, std::function<void(db::Query &)> tun) {
        QObject::connect(nav->addAction(QString::fromUtf8(text)), &QAction::triggered, &dlg,
                         [ed, a, tun, &objekt] {
                             db::Query *q = objekt.Datenquelle();
                             if (q && ed->NavigatorBeforeAction(a))
                                 tun(*q);
                         });
    };
    aktion("Neu", TEditorNavAktion::Einfuegen, [](db::Query &q) { q.append(); });
    // Nothing is left to do after NavigatorBeforeAction here, hence the empty step.
    aktion("Löschen", TEditorNavAktion::Loeschen, [](db::Query &) {});
    aktion("Speichern", TEditorNavAktion::Uebernehmen, [](db::Query &q) {
        // In Browse state there is no pending row, so "Speichern" does nothing then.
        if (q.state() != db::DatasetState::Browse && !q.post())
            ui::MessageDlg(q.lastError(), ui::mtError, ui::mbOK);
    });
    aktion("Abbrechen", TEditorNavAktion::Abbrechen, [](db::Query &q) {
        if (q.state() != db::DatasetState::Browse)
            q.cancel();
    });
    // Taking a row over accepts the dialog, while "Schließen" rejects it; only acceptance leads to
    // a returned value.
    ed->OnUebernommen = [&dlg] { dlg.accept(); };
    QObject::connect(schliessen, &QPushButton::clicked, &dlg, [&dlg] { dlg.reject(); });
    dlg.resize(1000, 640);
    ed->FormShow();
    // Closing posts a pending row first; a failure keeps the window open.
    int ergebnis = ui::execModal(&dlg);
    // The check runs after the dialog has closed, so keeping it open means executing it again. The
    // last run decides: a take-over whose row cannot be saved, followed by "Schließen", returns an
    // empty string. With a modal answerer installed the loop ends at once, as its unattended
    // answers could repeat forever.
    while (!ed->FormCloseQuery() && !ui::hasModalAnswerer())
        ergebnis = ui::execModal(&dlg);
    ed->FormClose();
    return ergebnis == QDialog::Accepted ? ed->UebernahmeWert() : QString();
}

[[maybe_unused]] const bool adressenRegistriert = [] {
    StammdatenModusRegistrieren(
        QStringLiteral("Tfrm_AllgAdressen_Bearbeiten"),
        [](const TModusKontext &) -> std::unique_ptr<TStammdatenEditor> { return neuerEditor(); });
    KatalogHooks().allgAdressenBearbeiten = &adressenModal;
    // The student card and group processing pick an address; the card takes it from "Ergebnis".
    StartDialogRegistrieren(QString::fromLatin1(DlgAdresseSuchen), [](const QVariantMap &args) {
        QString e1, e2;
        // New entry is allowed unless the caller passes NeueingabeErlaubt as false.
        const qint64 id =
            adresseWaehlen(QApplication::activeWindow(),
                           args.value(QStringLiteral("NeueingabeErlaubt"), true).toBool(), &e1, &e2);
        if (id < 1)
            return false;
        // The arguments are const, so the choice goes back through the map "Ergebnis" points to.
        // Without one the call still returns true, but the address is lost to the caller.
        if (auto ergebnis = args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>()) {
            ergebnis->insert(QStringLiteral("Adresse_ID"), id);
            ergebnis->insert(QStringLiteral("AdressE1"), e1);
            ergebnis->insert(QStringLiteral("AdressE2"), e2);
        }
        return true;
    });
    StartDialogRegistrieren(QStringLiteral("TFrm_AllgAdrSchueler"), [](const QVariantMap &args) {
        const qint64 adresse = args.value(QStringLiteral("Adress_ID")).toLongLong();
        // A missing or unreadable Adress_ID converts to 0 and ends here without a window.
        if (adresse < 1)
            return false;
        schuelerZeigen(QApplication::activeWindow(), adresse);
        return true;
    });
    return true;
}();

} // namespace

} // namespace mainwindow

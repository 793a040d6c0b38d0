/*
 * Lets the master data editors run as mode forms of the main window. Each editor is registered by
 * its form name with a factory during static initialisation; when a mode form is wanted, the
 * factory's editor is wrapped in an adapter that forwards showing, closing, actions and navigator
 * buttons to it. The adapter also keeps the window's auto-width action in step with the editor.
 * Window and session can end before an adapter does, so it checks for both before relying on them.
 */
#include "mainwindow/stammdatenmodi.h"

#include <QAction>
#include <QWidget>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/aktionstabelle.h"
#include "masterdata/jahrgaengebearbeiten.h"
#include "masterdata/klassenbearbeiten.h"
#include "masterdata/stammdateneditor.h"
#include "masterdata/zeugnisvorlagenzuweisen.h"
#include "students/dm2.h"

namespace mainwindow {

namespace {

// Finds the action by its object name, at any depth below the window. The result is null without a
// window or without such an action, so callers test it.
QAction *fensterAktion(QWidget *fenster, const char *name)
{
    return fenster ? fenster->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

class TStammdatenModusFormular : public TModusFormular, public TAktionsEmpfaenger
{
public:
    // The factory must deliver an editor, as the other methods use m_editor without a test.
    // Whether a session was open is recorded now, because Schliessen later needs to know if it has
    // ended since.
    TStammdatenModusFormular(const TModusKontext &k, TStammdatenEditorFabrik fabrik)
        : m_editor(fabrik(k)), m_fenster(k.fenster), m_inSitzung(sitzungOffen())
    {
    }
    ~TStammdatenModusFormular() override
    {
        // "Autobreite" belongs to the window and outlives the editor.
        if (QAction *a = fensterAktion(m_fenster, "Act_Katalog_AutoBreite"))
            a->setChecked(false);
    }

    QWidget *Formular() override { return m_editor.get(); }
    void Einrichten(const TModusKontext &k) override
    {
        m_fenster = k.fenster;
        m_editor->setListe(k.objekt);
        // The callbacks hold a guarded pointer that turns null when the window is destroyed, so a
        // late call from the editor finds no action instead of a dead window.
        QPointer<QWidget> fenster = k.fenster;
        m_editor->OnAutoWidthChanged = [fenster](bool on) {
            if (QAction *a = fensterAktion(fenster, "Act_Katalog_AutoBreite"))
                a->setChecked(on);
        };
        // Without the action only visible entries are listed, the same as when it is checked.
        m_editor->NurSichtbareEintraege = [fenster] {
            QAction *a = fensterAktion(fenster, "Act_Katalog_NurSichtbar");
            return !a || a->isChecked();
        };
    }
    void FormShow() override
    {
        // The editor is shown first and the action then takes over its auto-width state; the
        // window's action may still carry the state of another editor.
        m_editor->FormShow();
        if (QAction *a = fensterAktion(m_fenster, "Act_Katalog_AutoBreite"))
            a->setChecked(m_editor->AutoWidth());
    }
    db::Dataset *NavigatorQuelle() override { return m_editor->NavigatorQuelle(); }
    bool Schliessen(QString *grund) override
    {
        // Made in a session that has ended since (program end): nothing left to save or read, and
        // the own school's close would reopen the branch list on a connection that is gone.
        if (m_inSitzung && !sitzungOffen())
            return true;
        // FormCloseQuery may refuse, and then the editor stays open with FormClose not called. A
        // caller that passes no grund gets only the false.
        if (!m_editor->FormCloseQuery()) {
            if (grund)
                *grund = QStringLiteral("Der Datensatz konnte nicht gespeichert werden.");
            return false;
        }
        m_editor->FormClose();
        return true;
    }
    bool AktionAusfuehren(const QString &aktion) override { return m_editor->AktionAusfuehren(aktion); }
    bool NavigatorBeforeAction(int knopf) override
    {
        // The button arrives as a plain number and is cast by value, which holds only while both
        // enumerations count alike; the static_assert below compares Einfuegen and Abbrechen.
        return m_editor->NavigatorBeforeAction(TEditorNavAktion(knopf));
    }

    TStammdatenEditor *editor() const { return m_editor.get(); }

private:
    static bool sitzungOffen() { return dmProvider && dmProvider->conTessil.isOpen(); }

    // The adapter owns the editor; Formular() and editor() hand out borrowed pointers that must
    // not be deleted.
    std::unique_ptr<TStammdatenEditor> m_editor;
    QPointer<QWidget> m_fenster;
    bool m_inSitzung;
};

// The editors of the school's master data, one line each.
[[maybe_unused]] const bool jahrgaengeRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_JahrgaengeBearbeiten"), [](const TModusKontext &) {
        return std::make_unique<TFrm_JahrgaengeBearbeiten>();
    });
[[maybe_unused]] const bool klassenRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_KlassenBearbeiten"), [](const TModusKontext &) {
        return std::make_unique<TFrm_KlassenBearbeiten>();
    });
// The assignments are the student detail module's query when the session has one.
[[maybe_unused]] const bool zeugnisvorlagenRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"), [](const TModusKontext &) {
        // DM2 is read when the editor is made, not at registration, when no session exists yet.
        // Without it the editor gets a null query.
        return std::make_unique<TFrm_ZeugnisvorlagenZuweisen>(DM2 ? DM2->qryZRV : nullptr);
    });

static_assert(int(TNavKnopf::Einfuegen) == int(TEditorNavAktion::Einfuegen) &&
              int(TNavKnopf::Abbrechen) == int(TEditorNavAktion::Abbrechen));

} // namespace

// The factory is copied into the registered function and runs only when a form is made, so
// registering creates no widget.
bool StammdatenModusRegistrieren(const QString &formArt, TStammdatenEditorFabrik fabrik)
{
    return ModusFormularRegistrieren(formArt,
                                     [fabrik](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                         return std::make_unique<TStammdatenModusFormular>(k, fabrik);
                                     });
}

// Null when there is no mode switcher yet, or when the form of that name is missing or is not one
// of these adapters. The pointer is valid only as long as that form lives.
TStammdatenEditor *StammdatenEditor(const QString &formArt)
{
    auto *f = ModeSwitcher() ? dynamic_cast<TStammdatenModusFormular *>(ModeSwitcher()->Formular(formArt))
                             : nullptr;
    return f ? f->editor() : nullptr;
}

} // namespace mainwindow

/*
 * Makes the teacher editor available as a form of the mode switcher and decides which teacher
 * rights allow what. At program start a factory is registered under the name in kLehrerForm; it
 * builds a TLehrerModusFormular, which owns the editor and passes ribbon actions and navigator
 * buttons on to it. Record actions must pass LehrerDatensatzErlaubt first and the editor's own
 * check second. LehrerEditor finds the running editor again through the switcher.
 */
#include "mainwindow/lehrermodus.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QTabWidget>
#include <memory>

#include "core/db/provider.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/modusumgebung.h"
#include "masterdata/dml.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "signin/mtnuser.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

constexpr const char *kLehrerForm = "TFrm_LehrerBearbeiten";

class TLehrerModusFormular : public TModusFormular, public TAktionsEmpfaenger
{
public:
    // Expects LehrerObjekt() and DML to exist, which the factory below checks. No parent is
    // passed, so m_editor alone owns the editor.
    explicit TLehrerModusFormular(const TModusKontext &k)
        : m_editor(std::make_unique<TFrm_LehrerBearbeiten>(LehrerObjekt(), DML))
    {
        // The window docks the list and the detail pages by these names; the editor itself stays hidden.
        m_editor->grdLehrer->setObjectName(QStringLiteral("grdList"));
        m_editor->pcDetails->setObjectName(QStringLiteral("pcLehrerDetails"));
        m_editor->hide();
        m_editor->Fortschritt = modusumgebung::Fortschrittsbalken(k.fenster);
    }
    ~TLehrerModusFormular() override
    {
        // Program end may free the session's teacher object before the form.
        if (LehrerObjekt() != m_editor->Logik().liste())
            m_editor->Loslassen();
    }

    QWidget *Formular() override { return m_editor.get(); }
    void FormShow() override { m_editor->FormShow(); }
    db::Dataset *NavigatorQuelle() override { return m_editor->Logik().lehrer(); }
    bool Schliessen(QString *grund) override
    {
        // Without the school's connection (program end) there is nothing left to save or read.
        if (!dmProvider || !dmProvider->conTessil.isOpen()) {
            // Answering true without asking CanClose keeps program end from being held up.
            m_editor->Loslassen();
            return true;
        }
        if (!m_editor->CanClose()) {
            if (grund)
                *grund = QStringLiteral("Die Lehrkraft konnte nicht gespeichert werden.");
            return false;
        }
        m_editor->FormClose();
        return true;
    }

    // Returns true when the name was one of those listed, whatever the editor made of the call;
    // false means the name is unknown here.
    bool AktionAusfuehren(const QString &aktion) override
    {
        if (aktion == QLatin1String("Act_Lehrer_DatenImportieren"))
            m_editor->ImpOrtData();
        else if (aktion == QLatin1String("Act_Lehrer_Export"))
            m_editor->ExpOrtData();
        else if (aktion == QLatin1String("Act_Lehrer_UVDErzeugen"))
            m_editor->UVDErzeugen();
        else if (aktion == QLatin1String("Act_Lehrer_Search"))
            m_editor->Search();
        else if (aktion == QLatin1String("Act_Lehrer_StundenBerechnen"))
            m_editor->RecalculateHours();
        else if (aktion == QLatin1String("Act_Lehrer_ShowVisible"))
            filter(true, false);
        else if (aktion == QLatin1String("Act_Lehrer_ShowErrors"))
            filter(false, true);
        else if (aktion == QLatin1String("Act_Lehrer_ShowAll"))
            filter(false, false);
        else
            return false;
        return true;
    }
    bool NavigatorBeforeAction(int knopf) override
    {
        static const TLehrerNavAktion arten[] = {TLehrerNavAktion::Einfuegen, TLehrerNavAktion::Bearbeiten,
                                                 TLehrerNavAktion::Loeschen, TLehrerNavAktion::Speichern,
                                                 TLehrerNavAktion::Abbrechen};
        // Keeps the index inside arten; buttons beyond the five are refused without a message.
        if (knopf < 0 || knopf >= int(std::size(arten)))
            return false;
        // Without a user every right counts as missing, and without a school object the site does
        // not count as the main one, so right 62 then gives nothing.
        if (!LehrerDatensatzErlaubt(
                TNavKnopf(knopf), [](int r) { return MtnUser && MtnUser->Darf(r); },
                EigeneSchuleObj && EigeneSchuleObj->IstHauptsitz())) {
            ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
            return false;
        }
        return m_editor->NavigatorBeforeAction(arten[knopf]);
    }

    TFrm_LehrerBearbeiten *editor() const { return m_editor.get(); }

private:
    // The boxes are set first, then their handlers run as a click would.
    void filter(bool sichtbare, bool fehler)
    {
        if (m_editor->cbxSichtbar->isChecked() != sichtbare) {
            m_editor->cbxSichtbar->setChecked(sichtbare);
            m_editor->cbxSichtbarClick();
        }
        if (m_editor->cbxStatistikFehler->isChecked() != fehler) {
            m_editor->cbxStatistikFehler->setChecked(fehler);
            m_editor->cbxStatistikFehlerClick();
        }
    }

    std::unique_ptr<TFrm_LehrerBearbeiten> m_editor;
};

// knopf indexes arten and is also cast to TNavKnopf, so the enum must run from 0 to 4 in the order
// of that table; this guards the two ends.
static_assert(int(TNavKnopf::Einfuegen) == 0 && int(TNavKnopf::Abbrechen) == 4);

// Runs during static initialisation; the variable exists only for the side effect of registering.
// The factory itself is called later.
[[maybe_unused]] const bool lehrerRegistriert = ModusFormularRegistrieren(
    QString::fromLatin1(kLehrerForm), [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
        if (!LehrerObjekt() || !DML)
            return nullptr; // before the sign-in there is nothing to edit
        return std::make_unique<TLehrerModusFormular>(k);
    });

} // namespace

bool LehrerDatensatzErlaubt(TNavKnopf knopf, const std::function<bool(int)> &darf, bool hauptsitz)
{
    const auto d = [&darf](int r) { return darf && darf(r); };
    // With rights 62 and 93 at the main site schreiben is true and deleting is allowed; at another
    // site the same user has schreiben false and may only cancel.
    const bool schreiben = d(92) || (hauptsitz && d(62));
    switch (knopf) {
    case TNavKnopf::Abbrechen:
        return true;
    case TNavKnopf::Loeschen:
        return schreiben && d(93);
    default:
        return schreiben;
    }
}

bool LehrkraefteErlaubt(const std::function<bool(int)> &darf)
{
    // An empty function counts as having no rights.
    return darf && (darf(91) || darf(92) || darf(94) || darf(95));
}

TFrm_LehrerBearbeiten *LehrerEditor()
{
    // The cast gives null both when the switcher returns no form and when the form is of another
    // class.
    auto *f =
        ModeSwitcher()
            ? dynamic_cast<TLehrerModusFormular *>(ModeSwitcher()->Formular(QString::fromLatin1(kLehrerForm)))
            : nullptr;
    return f ? f->editor() : nullptr;
}

} // namespace mainwindow

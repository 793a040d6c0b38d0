// The exchange import docked in its mode: the dialog gets the own school, the settings, the
// signed-in user's rights, the student list and the catalogue objects to re-read afterwards.

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/tessilimportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace tessilimportmodus_detail {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TImportDialogUmgebung umgebung()
{
    TImportDialogUmgebung u;
    u.darf = [](int recht) { return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(recht); };
    u.keineNeueingabe = [] { return TessilSettings && TessilSettings->FKeineNeueingabe; };
    u.schulnr = [] {
        if (TessilSettings && TessilSettings->Schulnr() > 0)
            return TessilSettings->Schulnr();
        db::Connection *c = verbindung();
        return c ? c->scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt() : 0;
    };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.teamTeaching = [] { return TessilSettings && TessilSettings->FSchulOptionen.TeamTeaching; };
    u.dbFormat = [] { return TessilSettings ? TessilSettings->FDBFormat : QString(); };
    u.schuelerNeuLesen = [] {
        if (AktSchueler)
            AktSchueler->RefreshDatenQuelle();
    };
    u.katalogeNeuLesen = ImportKatalogeNeuLesen;
    return u;
}

class TTessilImportModusFormular : public TModusFormular
{
public:
    explicit TTessilImportModusFormular(const TModusKontext &)
        : m_form(std::make_unique<TFrm_TessilImport>(verbindung(), umgebung()))
    {
    }
    ~TTessilImportModusFormular() override
    {
        // The docked content goes back to its dialog, which frees it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_TessilImport> m_form;
};

} // namespace tessilimportmodus_detail

TESSIL_MODUS_FORMULAR(TFrm_TessilImport, tessilimportmodus_detail::TTessilImportModusFormular);

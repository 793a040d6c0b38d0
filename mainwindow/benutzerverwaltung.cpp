// The user administration docked in its mode: the data module is made with the form on the
// first entry and freed with it, that is with the main window.

#include "core/datamodule/dm1.h"
#include "core/db/transactionhandler.h"
#include "mainwindow/modeswitcher.h"
#include "signin/dmuseradmin.h"
#include "signin/mtnuser.h"
#include "signin/useradminwindow.h"

namespace {

class TBenutzerverwaltungModusFormular : public TModusFormular
{
public:
    explicit TBenutzerverwaltungModusFormular(const TModusKontext &)
    {
        // Each form has the data module of its own connection; the global names the current one.
        m_dm =
            std::make_unique<TDMUserAdmin>(TransactionHandler ? TransactionHandler->Connection() : nullptr);
        DMUserAdmin = m_dm.get();
        m_form = std::make_unique<TFrmUserAdmin>(*m_dm);
        m_form->Zurueck = [] {
            if (TModeSwitcher *s = ModeSwitcher())
                s->setMode(MODE_UNDEFINED);
        };
    }
    ~TBenutzerverwaltungModusFormular() override
    {
        m_form.reset();
        if (DMUserAdmin == m_dm.get())
            DMUserAdmin = nullptr;
        m_dm.reset();
    }

    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override
    {
        // Only administrators: the action asks for the password, the form checks again.
        if (!MtnUser || !MtnUser->IsAdmin()) {
            m_form->setEnabled(false);
            return;
        }
        m_form->setEnabled(true);
        m_form->Lehrer = DM1 ? DM1->qryLehrer : nullptr;
        m_form->FormShow();
    }
    void ModusVerlassen(TMainFormMode) override { m_form->FormClose(); }

private:
    std::unique_ptr<TDMUserAdmin> m_dm;
    std::unique_ptr<TFrmUserAdmin> m_form;
};

} // namespace

TESSIL_MODUS_FORMULAR(TFrmUserAdmin, TBenutzerverwaltungModusFormular);

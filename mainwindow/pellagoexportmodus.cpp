// The Pellago export docked in its mode: the dialog gets the folders, the school number, the main
// student list (its condition with the bound values), the program's version, the namespace
// setting, the server's school lists and the main window's progress bar. While a run lasts the
// mode cannot be left.

#include <QProgressBar>

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "exports/platform/pellagoexportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace pellagoexportmodus_detail {

class TPellagoExportModusFormular : public TModusFormular
{
public:
    explicit TPellagoExportModusFormular(const TModusKontext &k)
    {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        m_form = std::make_unique<TFrm_Pellago_Export>(c ? *c : m_ohne);
        m_form->GroupDir = util::GetGroupDir();
        m_form->PrivateDir = util::GetPrivateDir();
        m_form->Schulnr = TessilSettings ? TessilSettings->Schulnr() : 0;
        if (AktSchueler)
            m_form->SQLString = {AktSchueler->Bedingung, AktSchueler->BedingungWerte};
        m_form->TessilVersion = util::GetExeVersionString();
        if (rest::RESTHandler)
            rest::RESTHandler->AppKonfigurationLaden(QStringLiteral("PellagoNamespace"), m_form->Namespace);
        m_form->Schullisten = PellagoSchullistenVomServer(rest::RESTHandler, rest::DM_REST);
        if (k.fenster)
            m_form->MainProgressBar = k.fenster->findChild<QProgressBar *>(QStringLiteral("MainProgressBar"));
    }
    ~TPellagoExportModusFormular() override
    {
        if (m_form)
            m_form->FormClose();
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }
    bool Beschaeftigt() const override { return m_form && m_form->Laeuft(); }

private:
    db::Connection m_ohne; // no school database: every read fails and the dialog shows nothing
    std::unique_ptr<TFrm_Pellago_Export> m_form;
};

} // namespace pellagoexportmodus_detail

TESSIL_MODUS_FORMULAR(TFrm_Pellago_Export, pellagoexportmodus_detail::TPellagoExportModusFormular);

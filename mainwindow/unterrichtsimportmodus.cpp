// The two lesson imports: the workbook import docked in its mode, the "UVD.TXT" import as a
// modal dialog. Both get the own school, the settings and the signed-in user's rights.

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/excelunterrichtsimport.h"
#include "exchange/uvdimportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace unterrichtsimportmodus_detail {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TImportDialogUmgebung umgebung()
{
    TImportDialogUmgebung u;
    u.darf = [](int recht) { return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(recht); };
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
    return u;
}

class TExcelUnterrichtsImportModusFormular : public TModusFormular
{
public:
    explicit TExcelUnterrichtsImportModusFormular(const TModusKontext &)
        : m_form(std::make_unique<TFrm_ExcelUnterrichtsImport>(verbindung(), umgebung()))
    {
    }
    ~TExcelUnterrichtsImportModusFormular() override
    {
        // The docked content goes back to its dialog, which frees it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_ExcelUnterrichtsImport> m_form;
};

class TUVDImportModusFormular : public TModusFormular
{
public:
    explicit TUVDImportModusFormular(const TModusKontext &k)
        : m_form(std::make_unique<TFrm_UVDImpOrt>(verbindung(), umgebung(), k.fenster))
    {
    }
    QWidget *Formular() override { return m_form.get(); }
    void ModalAusfuehren() override { ui::execModal(m_form.get()); }

private:
    std::unique_ptr<TFrm_UVDImpOrt> m_form;
};

} // namespace unterrichtsimportmodus_detail

TESSIL_MODUS_FORMULAR(TFrm_ExcelUnterrichtsImport,
                      unterrichtsimportmodus_detail::TExcelUnterrichtsImportModusFormular);
TESSIL_MODUS_FORMULAR(TFrm_UVDImpOrt, unterrichtsimportmodus_detail::TUVDImportModusFormular);

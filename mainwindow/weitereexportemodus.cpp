// The further-exports dialog docked for the modes of IServ, Pellago LMS and School Data Sync: the
// kind from the mode, the current term, the school number and e-mail choices of the settings and
// the program's connection. While an export runs the mode cannot be left.

#include "core/db/connection.h"
#include "core/db/providertype.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exports/platform/weitereexportedialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/settings.h"

namespace weitereexportemodus_detail {

TLernplattformArt artFuer(TMainFormMode mode)
{
    return mode == MODE_EXPORT_PELLAGO_LMS ? lpPellagoLMS : mode == MODE_EXPORT_MSTEAMS ? lpTeams : lpIServ;
}

class TWeitereExporteModusFormular : public TModusFormular
{
public:
    explicit TWeitereExporteModusFormular(const TModusKontext &k)
    {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        m_form = std::make_unique<TFrmWeitereExporte>(c ? *c : m_ohne);
        m_form->SetLernplattformArt(artFuer(k.mode));
        m_form->SJA_ID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
        m_form->DBFormat = c ? GetDBFormat(c) : QString();
        if (TessilSettings) {
            m_form->Schulnr = TessilSettings->Schulnr();
            m_form->SchulEmailVerwenden = TessilSettings->FEmailDaten.SchulMailAdresseBenutzen;
            m_form->DienstEmailVerwenden = TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
        }
    }
    ~TWeitereExporteModusFormular() override
    {
        if (m_form)
            m_form->FormCloseQuery();
    }
    void Einrichten(const TModusKontext &k) override { m_form->SetLernplattformArt(artFuer(k.mode)); }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }
    bool Beschaeftigt() const override { return m_form && m_form->Laeuft(); }

private:
    db::Connection m_ohne; // no school database: every read fails and the dialog shows nothing
    std::unique_ptr<TFrmWeitereExporte> m_form;
};

} // namespace weitereexportemodus_detail

TESSIL_MODUS_FORMULAR(TFrmWeitereExporte, weitereexportemodus_detail::TWeitereExporteModusFormular);

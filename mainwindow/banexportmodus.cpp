// The BAN export as a modal mode: the dialog gets the sections newest first, the own school's
// form, the signed-in user's rights and the server's regulation options, and is freed at once.

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "exchange/banexportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "signin/mtnuser.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace banexportmodus {

TBanDialogUmgebung banUmgebung()
{
    TBanDialogUmgebung u;
    u.abschnitte = [] { return modusumgebung::Abschnitte(true); };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.darf = modusumgebung::Darf;
    u.berufskolleg = [] {
        return EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB);
    };
    u.abgangsartB = [](const QString &krz) -> std::optional<QString> {
        // Every option counts, whatever filter the table carries elsewhere.
        db::Dataset *op = rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr;
        if (!op || !op->isActive())
            return std::nullopt;
        const bool gefiltert = op->isFiltered();
        op->setFiltered(false);
        std::optional<QString> art;
        if (op->locate(QStringLiteral("OP_Krz"), krz)) {
            db::Field *f = op->findField(QStringLiteral("OP_Abgangsart_B"));
            art = f ? f->asString() : QString();
        }
        op->setFiltered(gefiltert);
        return art;
    };
    return u;
}

class TBanExportModusFormular : public TModalesFormular<TFrm_ExportBAN>
{
public:
    explicit TBanExportModusFormular(const TModusKontext &k)
        : TModalesFormular(std::make_unique<TFrm_ExportBAN>(modusumgebung::Verbindung(), banUmgebung(), k.fenster))
    {
    }
};

} // namespace banexportmodus

TESSIL_MODUS_FORMULAR(TFrm_ExportBAN, banexportmodus::TBanExportModusFormular);

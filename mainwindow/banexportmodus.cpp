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
#include "mainwindow/modeswitcher.h"
#include "signin/mtnuser.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace banexportmodus {

db::Connection *banVerbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TBanDialogUmgebung banUmgebung()
{
    TBanDialogUmgebung u;
    u.abschnitte = [] {
        QList<QPair<int, QString>> l;
        db::ResultSet rs;
        if (db::Connection *c = banVerbindung();
            c && c->select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte "
                                          "order by Jahr desc, Abschnitt desc, ID desc"),
                           rs))
            for (const QVariantList &r : rs.rows)
                l.append({r.at(0).toInt(), ui::SchuljahrAlsText(r.at(1).toInt(), r.at(2).toInt())});
        return l;
    };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.darf = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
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

class TBanExportModusFormular : public TModusFormular
{
public:
    explicit TBanExportModusFormular(const TModusKontext &k)
        : m_dialog(std::make_unique<TFrm_ExportBAN>(banVerbindung(), banUmgebung(), k.fenster))
    {
    }
    QWidget *Formular() override { return m_dialog.get(); }
    void ModalAusfuehren() override { ui::execModal(m_dialog.get()); }

private:
    std::unique_ptr<TFrm_ExportBAN> m_dialog;
};

} // namespace banexportmodus

TESSIL_MODUS_FORMULAR(TFrm_ExportBAN, banexportmodus::TBanExportModusFormular);

// The window of the duplicate records, docked into the main window in its mode.

#include <QDir>
#include <QVBoxLayout>

#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "mainwindow/modeswitcher.h"
#include "signin/duplikate.h"
#include "signin/settings.h"

namespace {

TDuplikatUmgebung umgebung()
{
    TDuplikatUmgebung u;
    if (TessilSettings && TessilSettings->Schulnr() > 0)
        u.Schulnr = QString::number(TessilSettings->Schulnr());
    if (EigeneSchuleObj)
        u.SchulformKrz = EigeneSchuleObj->SchulformKrz();
    if (rest::DM_REST) {
        u.OrgFormen = rest::DM_REST->mtblOrgForm;
        u.Abgangsarten = rest::DM_REST->mtblASDAbgangsartenES;
    }
    u.HierarchieDatei = QDir(util::GetExeDir()).filePath(QStringLiteral("BKAbschlussHierarchie.txt"));
    return u;
}

// Made once for its mode and kept; the candidates are read each time it is shown. The window
// comes with the first showing on a connection.
class TDuplikateModusFormular : public TModusFormular
{
public:
    explicit TDuplikateModusFormular(const TModusKontext &) : layMain(new QWidget(&m_form))
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        auto *lay = new QVBoxLayout(layMain);
        lay->setContentsMargins(0, 0, 0, 0);
    }

    QWidget *Formular() override { return &m_form; }
    void FormShow() override
    {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        if (!c)
            return;
        if (!m_fenster) {
            m_fenster = new TFrmDuplikate(c, umgebung(), layMain);
            layMain->layout()->addWidget(m_fenster);
            m_fenster->Zurueck = [] {
                if (ModeSwitcher())
                    ModeSwitcher()->setMode(MODE_UNDEFINED);
            };
        }
        m_fenster->FormShow();
    }

private:
    QWidget m_form;
    QWidget *layMain;
    TFrmDuplikate *m_fenster = nullptr;
};

} // namespace

TESSIL_MODUS_FORMULAR(TFrmDuplikate, TDuplikateModusFormular);

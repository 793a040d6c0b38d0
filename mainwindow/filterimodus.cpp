// The individual filter as the mode MODE_FILTER_1 docks it: the dialog in the right pane, lent
// the student list of the main window.

#include <QVBoxLayout>
#include <QWidget>

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"
#include "selection/filteri.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace {

TDBProviderType providerTyp()
{
    return DM1 && DM1->connection() && DM1->connection()->kind() == db::DriverKind::MariaDB ? dbpMySQL
                                                                                            : dbpSQLite;
}

class TFilterIModusFormular : public TModusFormular
{
public:
    explicit TFilterIModusFormular(const TModusKontext &k)
        : layMain(new QWidget(&form)), m_fenster(qobject_cast<Tfrm_Hauptformular *>(k.fenster))
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        auto *lay = new QVBoxLayout(layMain);
        lay->setContentsMargins(0, 0, 0, 0);
        dialog = new TFrm_FilterI(layMain);
        lay->addWidget(dialog);
    }

    QWidget *Formular() override { return &form; }

    void FormShow() override
    {
        if (AktSchueler) {
            m_alt.Bedingung = AktSchueler->Bedingung;
            m_alt.Werte = AktSchueler->BedingungWerte;
            m_alt.Text = AktSchueler->BedingungText();
            m_alt.Typ = AktSchueler->FilterTyp();
        }
        dialog->setHost(host());
        dialog->FormShow();
    }

private:
    TFilterIHost host()
    {
        TFilterIHost h;
        h.Darf = [](int recht) {
            return MtnUser && MtnUser->LoggedIn() && (MtnUser->IsAdmin() || MtnUser->Darf(recht));
        };
        h.SchulForm = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
        h.ExterneWieAktive = TessilSettings && TessilSettings->FExterneWieAktive;
        h.Verbindung = DM1 ? DM1->connection() : nullptr;
        h.Status = rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr;
        h.Testen = [this](const selection::SqlBedingung &b, const QString &text) {
            if (!AktSchueler || !m_fenster)
                return -1;
            b.setzeIn(*AktSchueler);
            AktSchueler->setBedingungText(text);
            AktSchueler->setFilterTyp(ftIndivIDual);
            return m_fenster->ZeigeSchuelerListe();
        };
        h.Uebernehmen = [this] {
            if (m_fenster)
                m_fenster->ZeigeSchuelerSeite(false);
        };
        h.Speichern = [this] {
            if (!AktSchueler || !DM1)
                return;
            // The stored text is the condition with its values written as literals (other
            // clients read it); the save dialog checks it like every stored filter.
            const TDBProviderType typ = providerTyp();
            const QString text =
                selection::SqlBedingung(AktSchueler->Bedingung, AktSchueler->BedingungWerte).alsSqlText(typ);
            QVariantMap args{{QStringLiteral("fMode"), 1},
                             {QStringLiteral("fSQLText"), text},
                             {QStringLiteral("fArt"), QStringLiteral("A")},
                             {QStringLiteral("fSQLTabellen"), QStringLiteral("Schueler")}};
            mainwindow::StartDialogAufrufen(QStringLiteral("Tfrm_FilterSpeichern"), args);
        };
        h.ListenSQL = [] {
            if (!AktSchueler || !DM1)
                return QString();
            const TDBProviderType typ = providerTyp();
            // The statement with the values written in, as a reader of the file would run it.
            return selection::SqlBedingung(DM1->qrySchueler->sql(), AktSchueler->BedingungWerte)
                .alsSqlText(typ);
        };
        h.StandardFilter = [this] {
            if (!AktSchueler || !m_fenster)
                return;
            AktSchueler->setFilterTyp(ftStandard);
            m_fenster->ZeigeSchuelerListe();
        };
        h.Wiederherstellen = [this] {
            if (!AktSchueler || !m_fenster || AktSchueler->Bedingung == m_alt.Bedingung)
                return;
            AktSchueler->Bedingung = m_alt.Bedingung;
            AktSchueler->BedingungWerte = m_alt.Werte;
            AktSchueler->setBedingungText(m_alt.Text);
            AktSchueler->setFilterTyp(m_alt.Typ);
            m_fenster->ZeigeSchuelerListe();
        };
        return h;
    }

    QWidget form;
    QWidget *layMain;
    TFrm_FilterI *dialog = nullptr;
    Tfrm_Hauptformular *m_fenster;
    struct
    {
        QString Bedingung;
        QVariantMap Werte;
        QString Text;
        TFilterTyp Typ = ftStandard;
    } m_alt;
};

} // namespace

TESSIL_MODUS_FORMULAR(TFrm_FilterI, TFilterIModusFormular);

// The generic catalogue editor as the catalogue modes dock it: its arrows and grid in the window's
// right pane, bound to the catalogue object of the mode.

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"
#include "ui/basislistebearbeiten.h"

namespace {

class TBasisListeModusFormular : public TModusFormular, public mainwindow::TAktionsEmpfaenger
{
public:
    explicit TBasisListeModusFormular(const TModusKontext &k) : layMain(new QWidget(&form)), fenster(k.fenster)
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        auto *lay = new QVBoxLayout(layMain);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    ~TBasisListeModusFormular() override
    {
        // The editor outlives the form and the session's catalogue objects: it lets go of both.
        Tfrm_BasisListe_Bearbeiten *editor = Tfrm_BasisListe_Bearbeiten::embedded();
        editor->ContentZurueckholen();
        editor->setListe(nullptr);
    }

    QWidget *Formular() override { return &form; }
    void Einrichten(const TModusKontext &k) override
    {
        objekt = k.objekt;
        Tfrm_BasisListe_Bearbeiten::embedded()->setListe(objekt);
    }
    void FormShow() override
    {
        Tfrm_BasisListe_Bearbeiten *editor = Tfrm_BasisListe_Bearbeiten::embedded();
        editor->Anzeigen();
        layMain->layout()->addWidget(editor->Content());
    }
    db::Dataset *NavigatorQuelle() override { return objekt ? objekt->Datenquelle() : nullptr; }
    bool Schliessen(QString *grund) override
    {
        // A row the object refuses to save keeps the mode open.
        if (objekt && !Tfrm_BasisListe_Bearbeiten::embedded()->FormCloseQuery()) {
            if (grund)
                *grund = QStringLiteral("Der Datensatz konnte nicht gespeichert werden.");
            return false;
        }
        return true;
    }

    // The catalogue tool bar's export, search, renumbering and visible-only switch.
    bool AktionAusfuehren(const QString &aktion) override
    {
        if (aktion == QLatin1String("Act_Katalog_ExcelExport")) {
            Tfrm_BasisListe_Bearbeiten::embedded()->ExportToExcel();
            return true;
        }
        if (!objekt)
            return false;
        if (aktion == QLatin1String("Act_Katalog_Search1")) {
            objekt->SearchByField();
            return true;
        }
        if (aktion == QLatin1String("Act_Katalog_Reorganise")) {
            objekt->Reorganisieren(QStringLiteral("Sortierung"));
            return true;
        }
        if (aktion == QLatin1String("Act_Katalog_NurSichtbar") && objekt->HasVisibility()) {
            const QAction *a = fenster ? fenster->findChild<QAction *>(aktion) : nullptr;
            objekt->LeseDaten(a && a->isChecked());
            return true;
        }
        return false;
    }

    QWidget form;
    QWidget *layMain;
    QPointer<QWidget> fenster;
    TBasisObjekt *objekt = nullptr;
};

} // namespace

TESSIL_MODUS_FORMULAR(Tfrm_BasisListe_Bearbeiten, TBasisListeModusFormular);

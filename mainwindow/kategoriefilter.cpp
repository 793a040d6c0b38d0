/*
 * Connects the student list's combo box and its drop-down tree with a TSchuelerFilter.
 * KategorieQuellenAusSitzung collects the data sources, the panel's constructor builds the
 * widgets, and Einrichten creates the filter, which until then is missing: before that call
 * IstStandard answers true and AbschnittGewechselt does nothing. A change of term hands in a fresh
 * set of sources, because the callbacks of the old set are bound to the old term.
 */
#include "mainwindow/kategoriefilter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/jahrgang.h"
#include "masterdata/kurs.h"
#include "masterdata/schulklasse.h"
#include "selection/kategoriebedingung.h"

TSchuelerFilterQuellen KategorieQuellenAusSitzung(int aktAbschnittID, TSchulForm schulform,
                                                  bool externeWieAktive)
{
    TSchuelerFilterQuellen q;
    q.SchulForm = schulform;
    q.ExterneWieAktive = externeWieAktive;
    if (rest::DM_REST)
        q.Status = rest::DM_REST->mtblSchuelerStatus;
    // Sources whose object does not exist stay unset. The callbacks fetch the class or course
    // object anew on each call instead of keeping the pointer, so they do nothing once the object
    // is gone.
    if (TSchulKlasse *k = KlassenObjekt()) {
        q.Klassen = k->Datenquelle();
        q.KlassenFiltern = [aktAbschnittID] {
            if (TSchulKlasse *k = KlassenObjekt())
                k->Filtern(aktAbschnittID, 0, true);
        };
        // The class object serves the editors too: its full list comes back after the filling.
        q.KlassenFilterAufheben = [] {
            if (TSchulKlasse *k = KlassenObjekt())
                k->FilterAufheben();
        };
    }
    if (JahrgangObj)
        q.Jahrgaenge = JahrgangObj->Datenquelle();
    if (TKurs *k = KursObjekt()) {
        q.Kurse = k->Datenquelle();
        // The term is captured by value: these callbacks stay with the term they were made for,
        // and only the grade levels vary from call to call.
        q.KurseSetzen = [aktAbschnittID](const QString &jahrgaenge) {
            if (TKurs *k = KursObjekt())
                k->SetzeFilter(aktAbschnittID, jahrgaenge, QString(), QString());
        };
        q.KurseZuruecksetzen = [aktAbschnittID] {
            if (TKurs *k = KursObjekt())
                k->SetzeFilter(aktAbschnittID, QString(), QString(), QString());
        };
    }
    if (DM1) {
        q.Fachklassen = DM1->qryEigeneSchule_Fachklassen;
        q.Abteilungen = DM1->qryEigeneSchule_Abteilung;
        q.Standorte = DM1->qryTSO;
        q.Schulgliederungen = DM1->qryEigeneSchule_SF;
        q.AlleKlassen = DM1->qryAlleKlassen;
    }
    q.SchuelerListeMerken = [](const QString &kurse) { SchoolSettings().SchuelerListe = kurse; };
    return q;
}

TKategorieFilterPanel::TKategorieFilterPanel(QWidget *slot, QWidget *ueber) : QObject(slot)
{
    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(2, 2, 2, 2);
    // A small funnel: the list is narrowed here.
    QPixmap trichter(14, 14);
    // A new pixmap has undefined content, so it is cleared before painting. The inner block then
    // ends the painter before the pixmap is handed to the label.
    trichter.fill(Qt::transparent);
    {
        QPainter p(&trichter);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(60, 90, 140));
        p.setBrush(QColor(120, 160, 220));
        p.drawPolygon(QPolygon(
            {QPoint(1, 2), QPoint(13, 2), QPoint(8, 8), QPoint(8, 13), QPoint(6, 12), QPoint(6, 8)}));
    }
    auto *symbol = new QLabel(slot);
    symbol->setPixmap(trichter);
    layFilterIcons = symbol;
    layFilterIcons->setObjectName(QStringLiteral("layFilterIcons"));
    layFilterIcons->setToolTip(QStringLiteral("Schülerauswahl"));
    layFilterIcons->setFixedWidth(18);
    zeile->addWidget(layFilterIcons);
    cbFilter = new TComboBoxDis(slot);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    zeile->addWidget(cbFilter, 1);
    // Precondition: the slot already has a box layout.
    static_cast<QBoxLayout *>(slot->layout())->addLayout(zeile);

    // A child of the list and in no layout, so it can lie over the list without pushing anything
    // aside.
    pnlFilterTree = new QFrame(ueber);
    pnlFilterTree->setObjectName(QStringLiteral("pnlFilterTree"));
    pnlFilterTree->setFrameShape(QFrame::StyledPanel);
    pnlFilterTree->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(pnlFilterTree);
    l->setContentsMargins(1, 1, 1, 1);
    FilterTree2 = new QTreeView(pnlFilterTree);
    FilterTree2->setObjectName(QStringLiteral("FilterTree2"));
    l->addWidget(FilterTree2);
    pnlFilterTree->resize(260, 360);
    cbFilter->setDeltaX(0);
    cbFilter->setLinkedTree(pnlFilterTree);
}

TKategorieFilterPanel::~TKategorieFilterPanel() = default;

void TKategorieFilterPanel::Einrichten(const TSchuelerFilterQuellen &quellen, std::function<void()> geaendert,
                                       std::function<void()> zu)
{
    // Meant to run once per panel: the filter would be replaced, but the connections below would
    // add up with each further call.
    m_filter = std::make_unique<TSchuelerFilter>(FilterTree2, quellen);
    m_filter->setComboBox(cbFilter);
    m_filter->OnClick = [geaendert](QObject *) {
        if (geaendert)
            geaendert();
    };
    connect(cbFilter, &TComboBoxDis::closeUp, this, [zu] {
        if (zu)
            zu();
    });
    // A grade level clicked: the course category shows that grade level's courses.
    connect(FilterTree2, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        // Reacts to entries directly below the node titled "Jahrgang"; a click on that node itself
        // does not count, as its own parent is not "Jahrgang".
        if (i.parent().isValid() && i.parent().siblingAtColumn(0).data().toString().compare(
                                        QStringLiteral("Jahrgang"), Qt::CaseInsensitive) == 0)
            m_filter->KurseFiltern();
    });
    // The tree fills while its panel is hidden: the tree itself is shown.
    m_filter->Refresh();
    pnlFilterTree->hide();
    // The tree has to be filled before its default statuses can be checked, and applying comes
    // last so that it works with those checks.
    m_filter->SetDefaultStatus();
    m_filter->APply();
}

bool TKategorieFilterPanel::IstStandard() const
{
    if (!m_filter)
        return true;
    QStringList standard;
    for (const QVariant &v : selection::StandardStatusIDs(m_filter->Quellen().ExterneWieAktive))
        standard << v.toString();
    const TSchuelerFilter &f = *m_filter;
    // The comparison is by text and thus by order: if the default IDs were 2 and 6, only "2,6"
    // would match, not "6,2". One selection in another category is enough to make the filter
    // non-standard.
    return f.Get_Status_IDs() == standard.join(u',') && f.Get_Klasse_IDs().isEmpty() &&
           f.Get_Jahrgang_IDs().isEmpty() && f.Get_Kurs_IDs().isEmpty() && f.Get_SchulGlied_IDs().isEmpty() &&
           f.Get_Fachklasse_IDs().isEmpty() && f.Get_Abteilung_IDs().isEmpty() &&
           f.Get_StandOrt_IDs().isEmpty();
}

bool TKategorieFilterPanel::BaumSichtbar() const
{
    return pnlFilterTree && pnlFilterTree->isVisible();
}

void TKategorieFilterPanel::AbschnittGewechselt(const TSchuelerFilterQuellen &quellen)
{
    if (!m_filter)
        return;
    // An open tree is closed first, so the user does not click into it while it is rebuilt.
    BaumVerbergen();
    m_filter->setQuellen(quellen);
    m_filter->Refresh();
    m_filter->APply();
}

void TKategorieFilterPanel::BaumVerbergen()
{
    if (BaumSichtbar())
        cbFilter->DropDown();
}

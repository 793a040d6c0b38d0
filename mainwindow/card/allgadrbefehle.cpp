/*
 * Links general addresses to the current student, and removes, saves or discards those links or
 * opens the linked address in its editor. The commands share one link query, fetched and checked
 * again on every call, and do nothing without a current student. A new link takes its address from
 * a search dialog that is called by its registered name. Inserting, deleting and saving are
 * refused until Einrichten has supplied the card, because the rights are asked there. Einrichten
 * also binds the navigator buttons to the query, and the destructor unbinds them.
 */
#include "mainwindow/card/allgadrbefehle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "signin/navigatorbuttons.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// A closed query is returned as null, so one pointer test in the callers covers both a missing and
// a closed link query.
db::Query *aaVerknuepfungen()
{
    db::Query *q = DM1 ? DM1->qrySchueler_AllgAdr : nullptr;
    return q && q->isActive() ? q : nullptr;
}

// every navigator action waits for a current student
bool aaSchuelerDa()
{
    // The order matters: DM1 is tested before it is used, and emptiness is asked only of an open
    // query.
    return DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty() && AktSchueler;
}

} // namespace

TAllgAdrBefehle::TAllgAdrBefehle(QWidget *seite)
    : TKarteiSeitenInhalt(seite), m_knoepfe(std::make_unique<TDBNavigatorButtons>())
{
    setObjectName(QStringLiteral("pnlAllgAdrBefehle"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    navAllgAdr = new QToolBar(this);
    navAllgAdr->setObjectName(QStringLiteral("navAllgAdr"));
    navAllgAdr->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto knopf = [this](QAction *&a, const char *name, const QString &text, const QString &tipp) {
        a = new QAction(text, navAllgAdr);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tipp);
        navAllgAdr->addAction(a);
    };
    knopf(actEinfuegen, "Einfuegen", QStringLiteral("+"), QStringLiteral("Adresse zuordnen"));
    knopf(actLoeschen, "Loeschen", QStringLiteral("−"), QStringLiteral("Zuordnung löschen"));
    knopf(actSpeichern, "Speichern", QStringLiteral("✓"), QStringLiteral("Speichern"));
    knopf(actAbbrechen, "Abbrechen", QStringLiteral("✗"), QStringLiteral("Abbrechen"));
    btnBetriebBearbeiten = new QPushButton(QStringLiteral("Adressdaten bearbeiten"), this);
    btnBetriebBearbeiten->setObjectName(QStringLiteral("btnBetriebBearbeiten"));
    lay->addWidget(navAllgAdr);
    lay->addWidget(btnBetriebBearbeiten);
    lay->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The navigator object only points at these four actions; the tool bar owns them.
    m_knoepfe->btnInsert = actEinfuegen;
    m_knoepfe->btnDelete = actLoeschen;
    m_knoepfe->btnPost = actSpeichern;
    m_knoepfe->btnCancel = actAbbrechen;
    connect(actEinfuegen, &QAction::triggered, this, [this] { AdresseEinfuegen(); });
    connect(actLoeschen, &QAction::triggered, this, [this] { AdresseLoeschen(); });
    connect(actSpeichern, &QAction::triggered, this, [this] { Speichern(); });
    connect(actAbbrechen, &QAction::triggered, this, [this] { Abbrechen(); });
    connect(btnBetriebBearbeiten, &QPushButton::clicked, this, [this] { AdressdatenBearbeiten(); });
}

bool TAllgAdrBefehle::darf(int recht) const
{
    // Without a card no right is granted, so a call before Einrichten is refused rather than
    // failing on a null card.
    if (!m_kartei)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    return u.Erlaubt(recht);
}

TAllgAdrBefehle::~TAllgAdrBefehle()
{
    // Unbound here while the actions still exist; they go with the child widgets only after this
    // body has run.
    m_knoepfe->setDatasource(nullptr);
}

void TAllgAdrBefehle::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    NavigatorKnoepfeBinden(*m_knoepfe, m_quelle, DM1 ? DM1->qrySchueler_AllgAdr : nullptr, this);
}

void TAllgAdrBefehle::Zeigen()
{
    // the address search comes with a later module
    actEinfuegen->setVisible(StartDialogRegistriert(QString::fromLatin1(DlgAdresseSuchen)));
    btnBetriebBearbeiten->setEnabled(aaSchuelerDa() && KatalogObjektAls<TAllgemeinAdresse>(
                                                           QStringLiteral("AllgAdresseObjekt")) != nullptr);
}

bool TAllgAdrBefehle::AdresseEinfuegen()
{
    db::Query *q = aaVerknuepfungen();
    if (!aaSchuelerDa() || !q || !darf(12))
        return false;
    TDialogErgebnis ergebnis(new QVariantMap);
    if (!StartDialogAufrufen(QString::fromLatin1(DlgAdresseSuchen),
                             {{QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}))
        return false;
    // If the dialog left Adresse_ID out, the empty value converts to 0 and is refused here, so no
    // link without an address is appended.
    const qint64 adresse = ergebnis->value(QStringLiteral("Adresse_ID")).toLongLong();
    if (adresse < 1)
        return false;
    // An unfinished edit on another link is posted first. If that post fails, no new row is
    // started.
    if (q->state() != db::DatasetState::Browse && !q->post())
        return false;
    if (!q->append())
        return false;
    q->fieldByName(QStringLiteral("Adresse_ID"))->setValue(adresse);
    if (q->post())
        return true;
    // The error is shown while the refused row is still pending; the cancel then drops it, so no
    // half-made link stays in the list.
    ui::MessageDialog(q->lastError(), ui::mtError, ui::mbOK);
    q->cancel();
    return false;
}

bool TAllgAdrBefehle::AdresseLoeschen()
{
    db::Query *q = aaVerknuepfungen();
    // Both rights are tested before the question, so a user with right 12 but not 13 is never
    // asked to confirm.
    if (!aaSchuelerDa() || !q || q->isEmpty() || !darf(12) || !darf(13))
        return false;
    if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    if (q->state() != db::DatasetState::Browse)
        q->cancel();
    return q->remove();
}

bool TAllgAdrBefehle::Speichern()
{
    db::Query *q = aaVerknuepfungen();
    if (!aaSchuelerDa() || !q || q->state() == db::DatasetState::Browse)
        return false;
    // Without the right, the pending change is thrown away instead of being left open, and the row
    // shows its stored values again.
    if (!darf(12)) {
        q->cancel();
        return false;
    }
    return q->post();
}

void TAllgAdrBefehle::Abbrechen()
{
    db::Query *q = aaVerknuepfungen();
    if (aaSchuelerDa() && q && q->state() != db::DatasetState::Browse)
        q->cancel();
}

bool TAllgAdrBefehle::AdressdatenBearbeiten()
{
    db::Query *q = aaVerknuepfungen();
    if (!aaSchuelerDa() || !q)
        return false;
    // No link row, no such field and a null value all end as 0, which leads to the one message
    // that no address is entered.
    const db::Field *f = q->isEmpty() ? nullptr : q->findField(QStringLiteral("Adresse_ID"));
    const qint64 adresse = f && !f->isNull() ? f->asLargeInt() : 0;
    if (adresse == 0) {
        ui::MessageDialog(kKeineAdresse, ui::mtError, ui::mbOK);
        return false;
    }
    auto *adressen = KatalogObjektAls<TAllgemeinAdresse>(QStringLiteral("AllgAdresseObjekt"));
    if (!adressen)
        return false;
    // The editor's outcome is not asked for: the link row is refreshed afterwards in either case,
    // and true means only that the editor was called.
    adressen->AdresseBearbeiten(adresse);
    // edit and cancel: the link row reads its looked-up fields again
    if (q->state() == db::DatasetState::Browse && q->edit())
        q->cancel();
    return true;
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsWeitereAdressen", 20, mainwindow::TAllgAdrBefehle);

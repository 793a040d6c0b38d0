// The term change in the main window: the dialog registry's "TFrm_NeuerAbschnittswechsel" (the
// group window's "Versetzung/Übertragung ..." opens it as a group process), the action
// "Schuljahreswechsel durchführen" for the whole school, and the interactive form of its mode,
// reached from the tools through the automatic term change. After a change the lists and the card
// take the new term; when the wizard moved the school, the program ends as it announced.

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "groups/abschnittswechselassistent.h"
#include "groups/dialoge/abschnittswechselinteraktiv.h"
#include "groups/dialoge/abschnittwechselauto.h"
#include "groups/dialoge/neuerabschnittswechsel.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/katalogobjekthilfen.h"
#include "masterdata/kurs.h"
#include "masterdata/schulklasse.h"
#include "masterdata/versetzer.h"
#include "signin/mtnuser.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

Tfrm_Hauptformular *awHauptfenster(QObject *von)
{
    for (QObject *o = von; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

// What the wizard changes of the lists the main window shares with it.
struct TAwKlassenStand
{
    bool gefiltert = false;
    QString filter;
};

void awNeueKlassenOeffnen(int sjaNeu)
{
    db::Query *q = DM1 ? DM1->qryKlassenNA : nullptr;
    if (!q)
        return;
    q->close();
    // No target term (it could not be made): the list stays closed.
    if (sjaNeu > 0) {
        q->setParam(QStringLiteral("SJA"), sjaNeu);
        q->open();
    }
}

TAwKlassenStand awKlassenVorbereiten(int sjaNeu)
{
    TAwKlassenStand stand;
    awNeueKlassenOeffnen(sjaNeu);
    if (TSchulKlasse *k = KlassenObjekt(); k && k->Datenquelle()) {
        stand.gefiltert = k->Datenquelle()->isFiltered();
        stand.filter = k->Datenquelle()->filter();
        k->Filtern(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, 0, true);
    }
    return stand;
}

void awKlassenZuruecksetzen(const TAwKlassenStand &stand, int sjaNeu)
{
    awNeueKlassenOeffnen(sjaNeu);
    if (TSchulKlasse *k = KlassenObjekt(); k && k->Datenquelle()) {
        db::Query *q = k->Datenquelle();
        if (q->isActive())
            QueryNeuOeffnen(q);
        q->setFilter(stand.filter);
        q->setFiltered(stand.gefiltert);
    }
}

// After a change: the course object and its lookup lists when subjects or courses were copied.
void awKatalogeNeuLesen(bool kurseKopiert)
{
    if (!kurseKopiert)
        return;
    if (TKurs *k = KursObjekt(); k && k->Datenquelle() && k->Datenquelle()->isActive()) {
        k->RefreshDatenQuelle();
        masterdata::LookupListenAktualisieren(k->Datenquelle());
    }
}

bool awWizardZeigen(bool gruppenprozess, QObject *von)
{
    using groups::GruppenAktion;
    if (!GruppenAktion || !GruppenAktion->Verbindung())
        return false;
    // The button and the ribbon page are hidden without the right; checked here all the same.
    const bool darf =
        gruppenprozess ? GruppenAktion->Rechte().Darf(22) : BenutzerRechteVon(MtnUser, {61}).Darf(61);
    if (!darf) {
        ui::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für den Abschnittswechsel."),
                          ui::mtError, ui::mbOK);
        return false;
    }
    // The whole school's run starts from an empty group selection.
    if (gruppenprozess)
        GruppenAktion->ListeFuellen();
    else
        GruppenAktion->ListeLeeren();
    const QList<qint64> auswahl = GruppenAktion->SchuelerListe();
    Tfrm_Hauptformular *fenster = awHauptfenster(von);
    bool beenden = false;
    bool ok = false;
    bool kurseKopiert = false;
    {
        groups::TFrm_NeuerAbschnittswechsel dlg(GruppenAktion->Verbindung(), gruppenprozess, auswahl,
                                                fenster);
        dlg.FormShow();
        // The classes offered as new classes, the class object on the current term; put back below.
        const TAwKlassenStand stand = awKlassenVorbereiten(dlg.Assistent().Engine().SJA_ID_Neu());
        ok = ui::execModal(&dlg) == QDialog::Accepted;
        beenden = dlg.FDoTerminate();
        kurseKopiert = dlg.Assistent().FaecherKopieren || dlg.Assistent().KurseKopieren;
        awKlassenZuruecksetzen(stand, dlg.Assistent().Engine().SJA_ID_Neu());
    }
    // From the group window: the group window closes with the wizard.
    if (gruppenprozess && fenster)
        fenster->HideRightSide();
    if (!ok)
        return false;
    if (EigeneSchuleObj)
        EigeneSchuleObj->Lese_Daten(true);
    awKatalogeNeuLesen(kurseKopiert);
    if (fenster) {
        fenster->AbschnittGewechselt();
        if (beenden)
            fenster->close();
    }
    return true;
}

// The automatic term change's engine (writing off) and its choices, for the interactive form.
std::unique_ptr<TTessilVersetzer> awAutoVersetzer;
int awAutoVersetzerNummer = 0; // counts the engines made, so that a form knows its own
QList<qint64> awAutoAuswahl;
bool awAutoMitFaechern = false;
QDate awAutoVon, awAutoBis;
QPointer<groups::TFrm_AbschnittsWechsel> awForm;

void awVersetzerVerwerfen()
{
    if (groups::AktiverVersetzer == awAutoVersetzer.get())
        groups::AktiverVersetzer = nullptr;
    awAutoVersetzer.reset();
}

class TAbschnittsWechselModus : public TModusFormular
{
public:
    explicit TAbschnittsWechselModus(const TModusKontext &k) : m_fenster(k.fenster) {}
    // The engine works on the session's connection and serves only this form: it goes with it, so
    // that no later entry of the mode builds a form on a connection that is gone.
    ~TAbschnittsWechselModus() override
    {
        m_top.reset();
        if (m_versetzerNummer > 0 && m_versetzerNummer == awAutoVersetzerNummer)
            awVersetzerVerwerfen();
    }
    QWidget *Formular() override
    {
        if (!m_top) {
            m_top = std::make_unique<QWidget>();
            new QVBoxLayout(m_top.get());
        }
        if (!awForm && !awAutoVersetzer && !m_leer) {
            // Entered without the road: an empty panel in the form's place.
            m_leer = new QWidget(m_top.get());
            m_leer->setObjectName(QStringLiteral("layMain"));
            m_top->layout()->addWidget(m_leer);
        }
        if (!awForm && awAutoVersetzer) {
            delete m_leer;
            m_versetzerNummer = awAutoVersetzerNummer;
            auto *f = new groups::TFrm_AbschnittsWechsel(*awAutoVersetzer, m_top.get());
            f->setObjectName(QStringLiteral("layMain"));
            m_top->layout()->addWidget(f);
            f->schliessen = [] {
                if (ModeSwitcher())
                    ModeSwitcher()->setMode(MODE_Schule_VIEW);
            };
            QPointer<QWidget> fenster = m_fenster;
            f->abschnittGewechselt = [fenster] {
                if (Tfrm_Hauptformular *h = awHauptfenster(fenster))
                    h->AbschnittGewechselt();
            };
            awForm = f;
        }
        return m_top.get();
    }
    // The whole school's selection, filled when the mode is entered.
    void FormShow() override
    {
        // The mode switcher shows a form before it docks it: the form is made here already.
        Formular();
        if (!awForm)
            return;
        awForm->Auswahl = awAutoAuswahl;
        awForm->setMitFaechern(awAutoMitFaechern);
        awForm->setDatumVon(awAutoVon);
        awForm->setDatumBis(awAutoBis);
        awForm->FGesamteSchule = true;
        awForm->FormActivate();
    }

private:
    QPointer<QWidget> m_fenster;
    std::unique_ptr<QWidget> m_top;
    QPointer<QWidget> m_leer;
    int m_versetzerNummer = 0; // the engine this form was built on
};

void awAbschnittswechselAuto(QAction *aktion)
{
    using groups::GruppenAktion;
    db::Connection *c = GruppenAktion ? GruppenAktion->Verbindung() : nullptr;
    if (!c || !EigeneSchuleObj || !ModeSwitcher())
        return;
    delete awForm; // it holds the previous engine
    awAutoVersetzer = std::make_unique<TTessilVersetzer>(c);
    ++awAutoVersetzerNummer;
    TTessilVersetzer &e = *awAutoVersetzer;
    e.AutoSpeichern = false;
    groups::AktiverVersetzer = &e;
    const QString bez1 = EigeneSchuleObj->BezAbschnitt1(), bez2 = EigeneSchuleObj->BezAbschnitt2();
    const QString von = groups::TAbschnittswechselAssistent::JahrText(e.SchuljahrAktuell()) +
                        QLatin1Char(' ') + (e.AbschnittAktuell() == 1 ? bez1 : bez2);
    const QString nach = groups::TAbschnittswechselAssistent::JahrText(e.SchuljahrNeu()) + QLatin1Char(' ') +
                         (e.AbschnittAktuell() == 1 ? bez2 : bez1);
    groups::TFrm_AbschnittwechselAuto dlg(von, nach, awHauptfenster(aktion));
    // Without the form that would use it the engine goes at once.
    if (ui::execModal(&dlg) != QDialog::Accepted) {
        awVersetzerVerwerfen();
        return;
    }
    // The user goes on: the target term and its base data are made now.
    if (!e.NaechsteSchuljahresabschnittsID_Vorhanden() && e.SJA_ID_Neu() <= 0) {
        ui::MessageDialog(e.MessageText(), ui::mtError, ui::mbOK);
        awVersetzerVerwerfen();
        return;
    }
    awAutoAuswahl.clear();
    db::ResultSet rs;
    if (c->select(QStringLiteral("select ID from Schueler where Status=? and Geloescht=? and "
                                 "Schuljahresabschnitts_ID=?"),
                  rs, {2, QStringLiteral("-"), e.SJA_ID()}))
        for (const QVariantList &r : std::as_const(rs.rows))
            awAutoAuswahl << r.at(0).toLongLong();
    awAutoMitFaechern = dlg.MitFaechern();
    awAutoVon = dlg.DatumVon();
    awAutoBis = dlg.DatumBis();
    ModeSwitcher()->setMode(MODE_ABSCHNITTSWECHSEL_INTERAKTIV);
}

[[maybe_unused]] const bool awRegistriert = [] {
    ModusFormularRegistrieren(QStringLiteral("TFrm_AbschnittsWechsel"), [](const TModusKontext &k) {
        return std::unique_ptr<TModusFormular>(std::make_unique<TAbschnittsWechselModus>(k));
    });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Extras_AbschnittswechselAuto"),
                                           &awAbschnittswechselAuto);
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_NeuerAbschnittswechsel"), [](const QVariantMap &args) {
            return awWizardZeigen(args.value(QStringLiteral("IstGruppenprozess")).toBool(), nullptr);
        });
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Schulverwaltung_AbschnittWechseln"),
                                           [](QAction *aktion) { awWizardZeigen(false, aktion); });
    return true;
}();

} // namespace

/*
 * Decides whether the selected term may be changed, and runs a student's withdrawal within the
 * running school year. Rights, locks and term facts are collected from the card's environment and
 * the data modules, then judged by AbschnittBearbeitbarSetzen. The widget adds a button for the
 * withdrawal, which Einrichten moves into the page's toolbar if there is one and Zeigen shows and
 * enables. Einrichten must come first: without the card the term counts as not editable.
 */
#include "mainwindow/card/abschnittwechsel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "signin/settings.h"
#include "students/abschnittsanzeige.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// A missing module, a closed or empty set and an unknown field all give an invalid variant, which
// the callers read as term 0 or as no class.
QVariant awAbschnittWert(const char *name)
{
    db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
    if (!la || !la->isActive() || la->isEmpty())
        return QVariant();
    const db::Field *f = la->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

} // namespace

TAbschnittErgebnis AktAbschnittZustand(const TSchuelerKartei &kartei)
{
    const TKarteiUmgebung &u = kartei.Umgebung();
    TAbschnittEingabe e;
    // A callback that is not set counts as a right not granted.
    e.IstAdmin = u.IsAdmin && u.IsAdmin();
    e.Recht23 = u.Darf && u.Darf(23);
    e.ZeileAbschnitt = awAbschnittWert("Schuljahresabschnitts_ID").toInt();
    e.AktuellerAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    const QVariant klasse = awAbschnittWert("Klassen_ID");
    // Right 22 alone is not enough: the term needs a class with an ID above 0, and the user must
    // be its class teacher.
    e.LeistungsdatenAendern = u.Darf && u.Darf(22) && !klasse.isNull() && klasse.toLongLong() > 0 &&
                              u.IstKlassenlehrer && u.IstKlassenlehrer(klasse.toLongLong());
    e.NoteneingabeGesperrt = TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    const db::Field *ng = DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty()
                              ? DM1->qrySchueler->findField(QStringLiteral("NotenGesperrt"))
                              : nullptr;
    // Only "+" marks the student as locked; a missing row or field counts as not locked.
    e.NotenGesperrt = ng && ng->asString() == QLatin1String("+");
    return AbschnittBearbeitbarSetzen(e);
}

bool AktAbschnittBearbeitbar(const TSchuelerKartei &kartei)
{
    // without a term row there is nothing to change
    return awAbschnittWert("Schuljahresabschnitts_ID").toInt() != 0 &&
           AktAbschnittZustand(kartei).Bearbeitbar;
}

TAbschnittZusatz::TAbschnittZusatz(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlAbschnittZusatz"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    btNruecktrittAktHJSISII = new QPushButton(QStringLiteral("Rücktritt im laufenden Schuljahr"), this);
    btNruecktrittAktHJSISII->setObjectName(QStringLiteral("btNruecktrittAktHJSISII"));
    lay->addWidget(btNruecktrittAktHJSISII);
    lay->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(btNruecktrittAktHJSISII, &QPushButton::clicked, this,
            [this] { RuecktrittImLaufendenSchuljahr(); });
}

void TAbschnittZusatz::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    // beside the other term commands
    if (auto *leiste = parentWidget()->findChild<QToolBar *>(QStringLiteral("tbAbschnittBefehle"));
        leiste && btNruecktrittAktHJSISII->parentWidget() == this) {
        // The button goes directly behind btnSprungNachOben, that is, before the action following
        // it. The loop stops one short of the end so that i + 1 exists; if the anchor is last or
        // absent, nach stays null and the button is appended.
        QAction *nach = nullptr;
        const QList<QAction *> aktionen = leiste->actions();
        for (int i = 0; i + 1 < aktionen.size(); ++i)
            if (aktionen[i]->objectName() == QLatin1String("btnSprungNachOben"))
                nach = aktionen[i + 1];
        // The toolbar takes over the button as its child, so the parent test above fails on a
        // second call and the button is not inserted twice. The returned action is kept to control
        // visibility.
        m_inLeiste = nach ? leiste->insertWidget(nach, btNruecktrittAktHJSISII)
                          : leiste->addWidget(btNruecktrittAktHJSISII);
        // The button has left this panel, so the panel takes no height on the page.
        setFixedHeight(0);
    }
}

bool TAbschnittZusatz::abschnittBearbeitbar() const
{
    return m_kartei && AktAbschnittBearbeitbar(*m_kartei);
}

void TAbschnittZusatz::Zeigen()
{
    // the class chooser comes with a later module
    const bool da = StartDialogRegistriert(QString::fromLatin1(DlgKlassenAuswahl));
    // A widget in a toolbar is shown and hidden through its action; calling setVisible on the
    // button itself would not work there.
    if (m_inLeiste)
        m_inLeiste->setVisible(da);
    else
        btNruecktrittAktHJSISII->setVisible(da);
    btNruecktrittAktHJSISII->setEnabled(AktSchueler && abschnittBearbeitbar());
    KompetenzStufenAnzeigen();
}

bool TAbschnittZusatz::RuecktrittImLaufendenSchuljahr()
{
    if (!AktSchueler || !m_kartei)
        return false;
    // Tested again at the click, because rights, lock or term may have changed since Zeigen
    // enabled the button.
    if (!abschnittBearbeitbar()) {
        ui::MessageDialog(abschnittsanzeige::kRuecktrittNichtErlaubt, ui::mtError, ui::mbOK);
        return false;
    }
    TDialogErgebnis ergebnis(new QVariantMap);
    const QVariantMap args{{QStringLiteral("Titel"), abschnittsanzeige::kRuecktrittTitel},
                           {QStringLiteral("MitCheckboxen"), false},
                           {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
    if (!StartDialogAufrufen(QString::fromLatin1(DlgKlassenAuswahl), args))
        return false;
    // A missing entry converts to 0, so a dialog that returned no class ends here with nothing
    // changed.
    const qint64 klasse = ergebnis->value(QStringLiteral("Klassen_ID")).toLongLong();
    if (klasse < 1)
        return false;
    if (!AktSchueler->InternerWechsel(klasse, QStringLiteral("+"), false))
        return false;
    // Reached only after the change of class succeeded; each earlier exit leaves the card as it
    // was.
    m_kartei->ResetStandardPage();
    ui::MessageDialog(abschnittsanzeige::kRuecktrittAusgefuehrt, ui::mtInformation, ui::mbOK);
    return true;
}

void TAbschnittZusatz::KompetenzStufenAnzeigen()
{
    QWidget *seite = parentWidget();
    auto *label = seite ? seite->findChild<QLabel *>(QStringLiteral("lblKompStufen")) : nullptr;
    // The text is built once: a filled label ends the call. If the query could not be opened, the
    // label stays empty and the next call tries again.
    if (!label || !label->text().isEmpty() || !DM1)
        return;
    const bool stufe5 = TessilSettings && TessilSettings->FAnkreuzstufe5;
    db::Query *q = DM1->qryAKD;
    if (!q->isActive() && !q->open())
        return;
    QStringList texte;
    if (!q->isEmpty()) {
        q->first();
        for (int i = 1; i <= 5; ++i) {
            const db::Field *f = q->findField(QStringLiteral("TextStufe%1").arg(i));
            // A missing field still adds an empty text, so level i stays at index i - 1.
            texte << (f ? f->asString() : QString());
        }
    }
    label->setText(abschnittsanzeige::KompetenzStufenText(texte, stufe5));
    label->setVisible(!label->text().isEmpty());
    // Column 5 follows the same setting as the label text, so grid and legend agree on whether
    // there is a fifth level.
    if (auto *grdAKF = seite->findChild<QTableWidget *>(QStringLiteral("grdAKF")))
        grdAKF->setColumnHidden(5, !stufe5);
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsAktHJ", 20, mainwindow::TAbschnittZusatz);
